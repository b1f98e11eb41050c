import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Config } from '$lib/bridge';
import { fakeNative, json, rejection, type RecordedCall } from '$lib/bridge/testing/fake_native';
import { logLines } from '$lib/bridge/testing/native_log';
import { createTestTeam, pointPageAt, useSyncServer } from '$lib/testing/sync_server';
import { config } from '$lib/stores/config.store';
import type { Savegame } from './records';
import {
	changePlayState,
	createTeam,
	getFS25Dir,
	getPlayerStatus,
	loadConfig,
	saveConfig,
	startGame,
	watchFarmingSimulator
} from './shared.sync';

const settings = (fields: Partial<Config> = {}): Config => ({
	savegameMapping: {},
	gameDataDirectory: '',
	...fields
});

afterEach(() => {
	vi.unstubAllGlobals();
});

// What the native side answers for the folder questions of getFS25Dir.
interface Folders {
	defaultExists: boolean | 'fails';
	confirm?: boolean;
	picked?: string | null | 'fails';
	modsExists?: boolean;
}

function nativeFolders(folders: Folders): RecordedCall[] {
	return fakeNative((call) => {
		if (call.command === 'plugin:fs|exists') {
			if (call.args.options) {
				return folders.defaultExists === 'fails'
					? rejection('forbidden path')
					: json(folders.defaultExists);
			}
			return json(folders.modsExists ?? false);
		}
		if (call.command === 'plugin:dialog|confirm') return json(folders.confirm ?? false);
		if (call.command === 'plugin:dialog|open')
			return folders.picked === 'fails' ? rejection('no display') : json(folders.picked ?? null);
		if (call.command === 'load_config') return json(settings({ gameDataDirectory: 'loaded' }));
		return json(null);
	});
}

const defaultDir = 'My Games/FarmingSimulator2025';

describe('getFS25Dir', () => {
	it.each<[string, boolean, Folders, string | null | undefined, string[]]>([
		['the default folder exists', true, { defaultExists: true }, defaultDir, []],
		['no prompt: the default even when missing', false, { defaultExists: false }, defaultDir, []],
		['declined', true, { defaultExists: false, confirm: false }, '', ['plugin:dialog|confirm']],
		[
			'picker cancelled',
			true,
			{ defaultExists: false, confirm: true, picked: null },
			undefined,
			['plugin:dialog|confirm', 'plugin:dialog|open']
		],
		[
			'a folder with mods',
			true,
			{ defaultExists: false, confirm: true, picked: '/games/FS25', modsExists: true },
			'/games/FS25',
			['plugin:dialog|confirm', 'plugin:dialog|open', 'plugin:fs|exists']
		],
		[
			'a folder without mods',
			true,
			{ defaultExists: false, confirm: true, picked: '/games/other', modsExists: false },
			null,
			['plugin:dialog|confirm', 'plugin:dialog|open', 'plugin:fs|exists']
		],
		[
			'the bridge fails: the picker opens',
			true,
			{ defaultExists: 'fails', picked: '/games/FS25', modsExists: true },
			'/games/FS25',
			['plugin:dialog|open', 'plugin:fs|exists']
		]
	])('%s', async (_, prompt, folders, expected, laterCalls) => {
		const calls = nativeFolders(folders);
		expect(await getFS25Dir(prompt)).toBe(expected);
		expect(calls[0].command).toBe('plugin:fs|exists');
		expect(calls[0].args).toEqual({ path: defaultDir, options: { baseDir: 'Document' } });
		expect(calls.slice(1).map((c) => c.command)).toEqual(laterCalls);
		const confirm = calls.find((c) => c.command === 'plugin:dialog|confirm');
		if (confirm) {
			expect(confirm.args).toEqual({
				message:
					"We couldn't find a data-directory for your Farming Simulator 25 game. Please specify.",
				title: 'No FS25 directory found',
				kind: 'warning'
			});
		}
		const picker = calls.find((c) => c.command === 'plugin:dialog|open');
		if (picker) expect(picker.args).toEqual({ directory: true });
		const mods = calls.slice(1).find((c) => c.command === 'plugin:fs|exists');
		if (mods) expect(mods.args).toEqual({ path: `${folders.picked}/mods` });
	});

	it('a picker that fails after the bridge failed reaches the caller', async () => {
		nativeFolders({ defaultExists: 'fails', picked: 'fails' });
		await expect(getFS25Dir(true)).rejects.toBe('no display');
	});
});

describe('saveConfig', () => {
	it('writes the members in their order, leaves out undefined ones, keeps nulls', () => {
		const calls = fakeNative();
		const record: Config = {
			savegameMapping: { savegame1: 'T/savegames/savegame1.zip' },
			gameDataDirectory: defaultDir,
			teamId: undefined,
			inviteCode: undefined,
			name: 'Anna',
			lang: null
		};
		saveConfig(record);
		expect(calls.map((c) => c.command)).toEqual(['save_config']);
		expect(calls[0].args.config).toBe(
			'{"savegameMapping":{"savegame1":"T/savegames/savegame1.zip"},' +
				'"gameDataDirectory":"My Games/FarmingSimulator2025","name":"Anna","lang":null}'
		);
		expect(get(config)).toBe(record);
	});

	it('sets the store even when the native side refuses the write', async () => {
		fakeNative(() => rejection('disk full'));
		const record = settings({ teamId: 'T' });
		expect(() => saveConfig(record)).not.toThrow();
		expect(get(config)).toBe(record);
	});
});

describe('loadConfig', () => {
	const scanned = (...ids: string[]) => ids.map((id) => ({ id }) as Savegame);

	it.each<[string, Record<string, string> | undefined, Savegame[], Record<string, string>]>([
		[
			'keeps the mappings of scanned savegames only',
			{ savegame1: 'T/a.zip', savegame2: 'T/b.zip', savegame7: 'T/c.zip' },
			scanned('savegame2', 'savegame7', 'savegame9'),
			{ savegame2: 'T/b.zip', savegame7: 'T/c.zip' }
		],
		['an empty scan drops every mapping', { savegame1: 'T/a.zip' }, [], {}],
		['a missing mapping becomes empty', undefined, scanned('savegame1'), {}]
	])('%s', async (_, mapping, savegames, expected) => {
		const stored = { savegameMapping: mapping, gameDataDirectory: defaultDir, teamId: 'T' };
		const calls = fakeNative((call) => {
			if (call.command === 'plugin:fs|exists') return json(true);
			if (call.command === 'load_config') return json(stored);
			return json(null);
		});
		const loaded = await loadConfig(savegames);
		expect(loaded.savegameMapping).toEqual(expected);
		expect(loaded.teamId).toBe('T');
		expect(get(config)).toBe(loaded);
		expect(calls.map((c) => c.command)).toEqual(['plugin:fs|exists', 'load_config']);
		expect(calls[1].args).toEqual({ gameDataDirectory: defaultDir });
	});

	it.each<[string, Folders, string]>([
		['a declined prompt', { defaultExists: false, confirm: false }, ''],
		['a cancelled picker', { defaultExists: false, confirm: true, picked: null }, ''],
		[
			'a picked folder',
			{ defaultExists: false, confirm: true, picked: '/games/FS25', modsExists: true },
			'/games/FS25'
		]
	])('asks the native side with the folder of %s', async (_, folders, directory) => {
		const calls = nativeFolders(folders);
		await loadConfig([]);
		expect(calls.find((c) => c.command === 'load_config')?.args).toEqual({
			gameDataDirectory: directory
		});
	});

	it('a failing load reaches the caller and leaves the store', async () => {
		const before = settings({ teamId: 'kept' });
		config.set(before);
		fakeNative((call) =>
			call.command === 'load_config' ? rejection('Error reading config file: x') : json(true)
		);
		await expect(loadConfig([])).rejects.toBe('Error reading config file: x');
		expect(get(config)).toBe(before);
	});
});

describe('game commands', () => {
	it.each([
		[
			'watchFarmingSimulator',
			watchFarmingSimulator,
			'watch_farming_simulator_25',
			'Error watching FS25: '
		],
		['startGame', startGame, 'start_farming_simulator_25', 'Error starting game: ']
	])('%s calls its command and logs a failure', async (_, run, command, prefix) => {
		let calls = fakeNative();
		await run();
		expect(calls.map((c) => c.command)).toEqual([command]);
		vi.unstubAllGlobals();
		calls = fakeNative((call) =>
			call.command === command ? rejection('no game here') : json(null)
		);
		await run();
		expect(logLines(calls)).toEqual([['error', prefix + 'no game here']]);
	});
});

describe('the team and playing requests against the sync server', () => {
	const live = useSyncServer();
	let calls: RecordedCall[];

	beforeEach(() => {
		calls = fakeNative();
		pointPageAt(live.server.url);
	});

	it('creates a team with a chosen or a generated code and joins it', async () => {
		const generated = await createTeam('Generated Farm', '', true);
		expect(generated.status).toBe('success');
		expect(generated.inviteCode).toMatch(/^\S{6,}$/);
		expect(await createTeam('Generated Farm', generated.inviteCode!, false)).toEqual({
			status: 'success'
		});
		expect(await createTeam('Chosen Farm', 'our-secret', true)).toEqual({ status: 'success' });
		expect(await createTeam('Chosen Farm', 'our-secret', false)).toEqual({ status: 'success' });
	});

	it.each([
		['a taken name', 'Taken', '', true, 'teamid_not_available'],
		['a short name', 'ab', '', true, 'teamId_or_inviteCode_too_short'],
		['a short code', 'Short code', 'xy', true, 'teamId_or_inviteCode_too_short'],
		['no name', '', '', true, 'no_team_id'],
		['a wrong code', 'Taken', 'wrong code', false, 'teamid_not_available_or_wrong_password'],
		['joining without code', 'Taken', '', false, 'no_teamId_or_inviteCode'],
		['the name untrimmed', 'Taken ', 'secret', true, 'teamid_not_available']
	])('answers the reason for %s', async (_, teamId, code, isCreate, reason) => {
		await createTeam('Taken', 'secret', true);
		expect(await createTeam(teamId, code, isCreate)).toEqual({ status: 'error', reason });
	});

	it('a server that cannot be reached fails createTeam', async () => {
		pointPageAt('http://127.0.0.1:9');
		await expect(createTeam('Nowhere', '', true)).rejects.toThrow();
	});

	it('sets and reads who is playing, with the team headers', async () => {
		const team = await createTestTeam(live.server, 'Players');
		config.set(settings({ teamId: team.teamId, inviteCode: team.inviteCode, name: 'Anna' }));
		expect(await getPlayerStatus()).toEqual([]);
		await changePlayState(true);
		expect(await getPlayerStatus()).toEqual(['Anna']);
		await changePlayState(false);
		expect(await getPlayerStatus()).toEqual([]);
		expect(logLines(calls)).toEqual([]);
	});

	it('sends no playing state without a name, and nothing at all without a team', async () => {
		const team = await createTestTeam(live.server, 'Nameless');
		const mate = settings({ teamId: team.teamId, inviteCode: team.inviteCode, name: 'Mate' });
		config.set(mate);
		await changePlayState(true);
		config.set({ ...mate, name: null });
		await changePlayState(false);
		config.set(mate);
		expect(await getPlayerStatus()).toEqual(['Mate']);

		const sent = vi.mocked(fetch).mock.calls.length;
		config.set(settings({ name: 'Mate', lang: 'de' }));
		await changePlayState(false);
		expect(await getPlayerStatus()).toBeUndefined();
		expect(vi.mocked(fetch).mock.calls.length).toBe(sent);
	});

	it('a refused status request (wrong code) reads as nobody playing', async () => {
		const team = await createTestTeam(live.server, 'Refused');
		config.set(settings({ teamId: team.teamId, inviteCode: 'not the code', name: 'X' }));
		expect(await getPlayerStatus()).toEqual([]);
	});

	it('a server that cannot be reached is logged and gives no value', async () => {
		config.set(settings({ teamId: 'T', inviteCode: 'code', name: 'X' }));
		pointPageAt('http://127.0.0.1:9');
		expect(await getPlayerStatus()).toBeUndefined();
		await changePlayState(true);
		expect(logLines(calls)).toEqual([
			['error', 'Error fetching player status TypeError: fetch failed'],
			['error', 'Error changing play state TypeError: fetch failed']
		]);
	});
});
