import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Config } from '$lib/bridge';
import { config } from '$lib/stores/config.store';
import { fakeNative } from '$lib/bridge/testing/fake_native';
import { baseAddress, getTeamHeader, newSavegameKey } from './utils';

fakeNative();

const settings = (fields: Partial<Config>): Config => ({
	savegameMapping: {},
	gameDataDirectory: '',
	...fields
});

afterEach(() => {
	delete window.__CROPLINK_SETTINGS__;
});

describe('getTeamHeader', () => {
	it.each([
		['no team', {}, null],
		['a language but no team', { lang: 'de' }, null],
		['an empty team name', { teamId: '', inviteCode: 'abc' }, null],
		['a null team', { teamId: null, lang: 'de' }, null],
		['a team without code', { teamId: 'Farmers' }, { teamId: 'Farmers' }],
		[
			'a team and its code',
			{ teamId: 'Farmers', inviteCode: 'k3y' },
			{ teamId: 'Farmers', inviteCode: 'k3y' }
		],
		[
			'team, code and language',
			{ teamId: 'Farmers', inviteCode: 'k3y', lang: 'uk' },
			{ lang: 'uk', teamId: 'Farmers', inviteCode: 'k3y' }
		],
		['a null language', { teamId: 'Farmers', lang: null }, { teamId: 'Farmers' }]
	])('%s', (_, fields, expected) => {
		config.set(settings(fields));
		expect(getTeamHeader()).toEqual(expected);
	});

	it('reads the settings afresh at each call', () => {
		config.set(settings({ teamId: 'A', inviteCode: 'one' }));
		expect(getTeamHeader()).toEqual({ teamId: 'A', inviteCode: 'one' });
		config.set(settings({}));
		expect(getTeamHeader()).toBeNull();
	});
});

describe('newSavegameKey', () => {
	const listed = (...keys: string[]) => keys.map((key) => ({ key }));
	it.each([
		['an empty list', [], 'T/savegames/savegame1.zip'],
		[
			'keys 2 and 7',
			listed('T/savegames/savegame2.zip', 'T/savegames/savegame7.zip'),
			'T/savegames/savegame8.zip'
		],
		[
			'a key of another team name',
			listed('Old/savegames/savegame4.zip'),
			'T/savegames/savegame5.zip'
		],
		['a key without a number', listed('T/savegames/backup.zip'), 'T/savegames/savegame1.zip'],
		[
			'a number followed by text',
			listed('T/savegames/savegame12b.zip', 'T/savegames/savegame3.zip'),
			'T/savegames/savegame13.zip'
		],
		['leading zeros', listed('T/savegames/savegame009.zip'), 'T/savegames/savegame10.zip'],
		[
			'numbers past double precision',
			listed('T/savegames/savegame99999999999999999999.zip'),
			'T/savegames/savegame100000000000000000000.zip'
		]
	])('%s', (_, entries, expected) => {
		const key = newSavegameKey(entries, 'T');
		expect(key).toBe(expected);
		expect(entries.map((e) => e.key)).not.toContain(key);
	});

	it.each([[undefined], [null], ['']])('fails without a team (%s)', (teamId) => {
		expect(() => newSavegameKey([], teamId)).toThrow('No teamId found in config');
	});
});

describe('baseAddress', () => {
	it.each([
		[undefined, 'http://127.0.0.1:8787'],
		[{ syncServerUrl: 'https://sync.example.org' }, 'https://sync.example.org'],
		[{ syncServerUrl: 'http://127.0.0.1:4000/' }, 'http://127.0.0.1:4000'],
		[{ syncServerUrl: 42 as unknown as string }, 'http://127.0.0.1:8787']
	])('settings %j give %s', (handed, expected) => {
		window.__CROPLINK_SETTINGS__ = handed;
		expect(baseAddress()).toBe(expected);
	});
});

describe('paths', () => {
	it.each([
		[
			'Linux',
			'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15',
			'My Games/FarmingSimulator2025'
		],
		[
			'Windows',
			'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Edg/120.0',
			'My Games\\FarmingSimulator2025'
		]
	])('use the separator of %s', async (_, userAgent, expected) => {
		vi.resetModules();
		vi.stubGlobal('navigator', { userAgent });
		const fresh = await import('./utils');
		vi.unstubAllGlobals();
		expect(fresh.documentsDefaultDir).toBe(expected);
	});
});
