import { describe, expect, test } from 'vitest';
import type { Config } from '$lib/bridge';
import type { ListObjectResponse, Mod, Savegame } from '$lib/sync/records';
import {
	buildSavegameRows,
	farmsCellText,
	formatMoney,
	formatPlayTime,
	modsCellText,
	savegameCells
} from './savegameRows';

const mod = (modName: string, version = '1.0.0.0'): Mod => ({ modName, version });

const savegame = (id: string, fields: Partial<Savegame> = {}): Savegame => ({
	id,
	creationDate: '2025-01-01',
	map: 'Riverbend Springs',
	mods: [],
	money: 0,
	name: `Farm of ${id}`,
	playTime: 0,
	saveDate: '2025-03-14',
	isRemote: false,
	farms: [],
	...fields
});

const entry = (key: string, info: Savegame): ListObjectResponse => ({
	key,
	size: 1234,
	uploaded: '2025-03-14T10:00:00Z',
	savegameInfo: { ...info, isRemote: true }
});

// Shows which key was looked up with which values.
const t = (key: string, params?: Record<string, unknown>) => `${key} ${JSON.stringify(params)}`;

const localMods = (...mods: Mod[]) => new Map(mods.map((m) => [m.modName + m.version, m]));

describe('rows', () => {
	test('both, then local, then remote, each in its own order', () => {
		const server = entry('team/savegames/savegame3.zip', savegame('savegame1', { name: 'Server' }));
		const rows = buildSavegameRows(
			[savegame('savegame2'), savegame('savegame1')],
			[savegame('savegame4')],
			[server]
		);
		expect(rows.map((row) => [row.id, row.location])).toEqual([
			['savegame2', 'both'],
			['savegame1', 'both'],
			['savegame4', 'local'],
			['savegame1', 'remote']
		]);
		expect(rows[0].info).toBeUndefined();
		expect(rows[3]).toMatchObject({
			name: 'Server',
			isRemote: true,
			info: { key: server.key, size: 1234, uploaded: server.uploaded }
		});
		expect(rows[3]).not.toHaveProperty('savegameInfo');
	});
});

describe('play time', () => {
	test.each([
		[90.5, '1h 30m'],
		[59.9, '0h 59m'],
		[0, '0h 0m'],
		[125, '2h 5m'],
		[600.99, '10h 0m']
	])('%d minutes read %s', (minutes, text) => {
		expect(formatPlayTime(minutes)).toBe(text);
	});

	const config: Config = {
		savegameMapping: {
			savegame1: 'team/savegames/savegame1.zip',
			savegame2: 'team/savegames/gone.zip'
		},
		gameDataDirectory: ''
	};
	const remote = [entry('team/savegames/savegame1.zip', savegame('savegame1', { playTime: 300 }))];
	const context = { config, remoteSavegames: remote, localMods: new Map(), t };
	const gameTime = (row: ReturnType<typeof buildSavegameRows>[number]) =>
		savegameCells(row, context).game_time;

	test('each row reads its own side, also when a remote row shares the local id', () => {
		const [both, local, remoteRow] = buildSavegameRows(
			[savegame('savegame1', { playTime: 90.5 })],
			[savegame('savegame2', { playTime: 61 })],
			[entry('team/savegames/savegame9.zip', savegame('savegame1', { playTime: 59.9 }))]
		);
		expect(gameTime(both)).toBe('playtime_entry {"local":"1h 30m","remote":"5h 0m"}');
		// Mapped to a key that the server no longer lists.
		expect(gameTime(local)).toBe('playtime_entry {"local":"1h 1m","remote":"0h 0m"}');
		expect(gameTime(remoteRow)).toBe('playtime_entry {"local":"0h 0m","remote":"0h 59m"}');
	});
});

describe('mods', () => {
	test.each([
		[
			'two of three present',
			[mod('FS25_A'), mod('FS25_B'), mod('FS25_C')],
			localMods(mod('FS25_A'), mod('FS25_C'), mod('FS25_Other')),
			'mods_no_compare {"local":2,"number":3}'
		],
		[
			'another version is not present',
			[mod('FS25_A', '1.0.0.1')],
			localMods(mod('FS25_A', '1.0.0.0')),
			'mods_no_compare {"local":0,"number":1}'
		],
		[
			'a mod listed twice counts once as present',
			[mod('FS25_A'), mod('FS25_A')],
			localMods(mod('FS25_A')),
			'mods_no_compare {"local":1,"number":2}'
		],
		['no mods', [], localMods(mod('FS25_A')), 'mods_no_compare {"local":0,"number":0}'],
		['a server count', 7, localMods(mod('FS25_A')), 'mods_no {"number":7}']
	])('%s', (_, mods, local, text) => {
		expect(modsCellText(mods, local, t)).toBe(text);
	});
});

describe('money', () => {
	test.each([
		['1234.5', 'de', '1.234,50\u00a0€'],
		['1234.5', null, '€1,234.50'],
		['1234.5', undefined, '€1,234.50'],
		['125000', 'en-US', '€125,000.00'],
		['125000', 'fr', '125\u202f000,00\u00a0€'],
		[undefined, 'en-US', '€0.00'],
		['-50', 'en-US', '-€50.00'],
		['1234.5', 'not a locale!', '€1,234.50']
	])('%s in %s reads %s', (money, lang, text) => {
		expect(formatMoney(money, lang)).toBe(text);
	});

	test('farms are joined by a comma and a line break', () => {
		const farms = [
			{ name: 'North', money: '125000', players: ['anna'] },
			{ name: '<b>South</b>', money: '-1.5', players: [] }
		];
		expect(farmsCellText(farms, 'en-US')).toBe('North (€125,000.00),\n<b>South</b> (-€1.50)');
		expect(farmsCellText([], 'en-US')).toBe('');
	});
});
