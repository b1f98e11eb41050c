import { describe, expect, it } from 'vitest';
import {
	decideSync,
	savegameRowState,
	type RowStateInput,
	type SavegameProgress,
	type SyncDirection
} from './sync_decision';

const mods = (n: number) =>
	Array.from({ length: n }, (_, i) => ({ modName: `FS25_m${i}`, version: '1.0' }));
const copy = (saveDate: string, playTime: number, modList: unknown): SavegameProgress => ({
	saveDate,
	playTime,
	mods: modList
});

describe('decideSync', () => {
	// prettier-ignore
	const cases: [string, SavegameProgress, SavegameProgress | undefined, SyncDirection][] = [
		['no server copy', copy('2025-03-14', 10, mods(1)), undefined, 'first-upload'],
		['server later wins over more local play time', copy('2025-03-14', 90, mods(1)), copy('2025-03-15', 10, 1), 'download'],
		['server more play time on the same date', copy('2025-03-14', 10, mods(1)), copy('2025-03-14', 11, 1), 'download'],
		['server more play time though earlier', copy('2025-03-15', 10, mods(1)), copy('2025-03-14', 11, 1), 'download'],
		['all equal', copy('2025-03-14', 10, mods(2)), copy('2025-03-14', 10, 2), 'equal'],
		['equal, server lists its mods', copy('2025-03-14', 10, mods(2)), copy('2025-03-14', 10, mods(2)), 'equal'],
		['equal but mod counts differ', copy('2025-03-14', 10, mods(2)), copy('2025-03-14', 10, 3), 'download'],
		['equal, fewer mods on the server', copy('2025-03-14', 10, mods(2)), copy('2025-03-14', 10, mods(1)), 'download'],
		['more local play time, same mod count', copy('2025-03-14', 12.5, mods(1)), copy('2025-03-14', 10, 1), 'upload'],
		['local later, same play time and mods', copy('2025-03-15', 10, mods(1)), copy('2025-03-14', 10, 1), 'upload'],
		['mods differ, local later: upload', copy('2025-03-15', 10, mods(1)), copy('2025-03-14', 10, 4), 'upload'],
		['mods differ, more local play time: upload', copy('2025-03-14', 11, mods(1)), copy('2025-03-14', 10, 0), 'upload'],
		['unreadable local date, server more play time', copy('14.03.2025', 10, mods(1)), copy('2025-03-20', 11, 1), 'download'],
		['unreadable local date, more local play time', copy('14.03.2025', 12, mods(1)), copy('2025-03-20', 11, 1), 'upload'],
		['unreadable server date, equal play time', copy('2025-03-20', 11, mods(1)), copy('garbage', 11, 1), 'equal'],
		['unreadable dates, mods differ', copy('x', 11, mods(1)), copy('y', 11, 2), 'download'],
		['a date and time against a date alone', copy('2025-03-14', 10, mods(0)), copy('2025-03-14T00:00:01Z', 10, 0), 'download']
	];
	it.each(cases)('%s', (_case, local, remote, expected) => {
		expect(decideSync(local, remote)).toBe(expected);
	});
});

describe('savegameRowState', () => {
	const local = { saveDate: '2025-03-14', playTime: 10, mods: mods(2) };
	const installed = ['FS25_m01.0', 'FS25_m11.0', 'FS25_other1.0'];
	const row = (over: Partial<RowStateInput>): RowStateInput => ({
		local,
		location: 'both',
		counterpart: copy('2025-03-14', 10, 2),
		localModIds: installed,
		...over
	});
	const state = (isSynced: boolean, canUpload: boolean, canDownload: boolean) => ({
		isSynced,
		canUpload,
		canDownload
	});
	// prettier-ignore
	it.each([
		['synced', row({}), state(true, false, false)],
		['a mod not installed', row({ localModIds: ['FS25_m01.0'] }), state(false, false, true)],
		['a mod in another version', row({ localModIds: ['FS25_m01.0', 'FS25_m12.0'] }), state(false, false, true)],
		['server copy older', row({ counterpart: copy('2025-03-13', 10, 2) }), state(false, true, false)],
		['server copy played longer', row({ counterpart: copy('2025-03-14', 11, 2) }), state(false, false, true)],
		['server date unreadable', row({ counterpart: copy('soon', 10, 2) }), state(false, false, false)],
		['a local row is never synced', row({ location: 'local' }), state(false, false, false)],
		['no server copy: against the epoch', row({ location: 'local', counterpart: undefined }), state(false, true, false)],
		['no server copy, no readable date: play time decides', row({ location: 'local', counterpart: undefined, local: { ...local, saveDate: '?' } }), state(false, true, false)],
		['no server copy, no date, no play time', row({ location: 'local', counterpart: undefined, local: { ...local, saveDate: '?', playTime: 0 } }), state(false, false, false)]
	])('%s', (_case, input, expected) => {
		expect(savegameRowState(input)).toEqual(expected);
	});
});
