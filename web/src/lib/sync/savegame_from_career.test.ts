import { describe, expect, it } from 'vitest';
import type { CareerSavegame } from '$lib/bridge';
import { savegameFromCareer } from './savegames.sync';

const career = (extra: Record<string, unknown>): CareerSavegame => ({
	settings: {
		creationDate: '2024-11-12',
		mapTitle: 'Riverbend Springs',
		savegameName: 'My farm',
		saveDate: '2025-01-02'
	},
	statistics: { money: 1500, playTime: 12.5 },
	farms: null,
	...extra
});

describe('savegameFromCareer', () => {
	it('takes the shown fields, the mods as mod records and each farm with its players', () => {
		const record = career({
			mod: [
				{
					modName: 'FS25_alpha',
					title: 'Alpha',
					version: '1.0.0.0',
					required: true,
					fileHash: 'aa11'
				}
			],
			farms: {
				farm: [
					{
						name: 'North',
						money: 125000.0,
						players: { player: [{ lastNickname: 'Anna' }, { lastNickname: 'Ben' }] }
					},
					{ name: 'South', money: 1234.5, players: null },
					{ name: 'Tiny', money: 0.1 + 0.2 }
				]
			}
		});
		expect(savegameFromCareer('savegame3', record)).toEqual({
			id: 'savegame3',
			creationDate: '2024-11-12',
			map: 'Riverbend Springs',
			mods: [
				{
					filename: 'FS25_alpha.zip',
					description: [{ en: [] }],
					modName: 'FS25_alpha',
					version: '1.0.0.0',
					titles: [{ en: ['Alpha'] }],
					fileHash: 'aa11'
				}
			],
			money: 1500,
			name: 'My farm',
			playTime: 12.5,
			saveDate: '2025-01-02',
			isRemote: false,
			farms: [
				{ money: '125000', name: 'North', players: ['Anna', 'Ben'] },
				{ money: '1234.5', name: 'South', players: [] },
				{ money: '0.30000000000000004', name: 'Tiny', players: [] }
			]
		});
	});

	it.each([
		['absent', {}],
		['null', { mod: null, farms: null }]
	])('mods and farms %s give empty lists', (_case, extra) => {
		const savegame = savegameFromCareer('savegame1', career(extra));
		expect([savegame.mods, savegame.farms]).toEqual([[], []]);
	});
});
