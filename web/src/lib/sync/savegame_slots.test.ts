import { describe, expect, it } from 'vitest';
import { newSlotName } from './savegame_slots';

describe('newSlotName', () => {
	it.each([
		['no folders', [], 'savegame1'],
		['one above the highest', ['savegame1', 'savegame4'], 'savegame5'],
		['a folder the scan skipped counts', ['savegame1', 'savegame4', 'savegame9'], 'savegame10'],
		['listing order does not matter', ['savegame12', 'savegame3'], 'savegame13'],
		['leading digits of a longer name', ['savegame7_old', 'savegame2'], 'savegame8'],
		[
			'names without a number after the prefix',
			['savegameBackup', 'Savegame7', 'mods'],
			'savegame1'
		],
		[
			'numbers past the float range stay exact',
			['savegame99999999999999999999'],
			'savegame100000000000000000000'
		]
	])('%s', (_case, names, expected) => {
		expect(newSlotName(names)).toBe(expected);
	});
});
