import { get } from 'svelte/store';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeNative, type RecordedCall } from '$lib/bridge/testing/fake_native';
import { logLines } from '$lib/bridge/testing/native_log';
import {
	createTestTeam,
	pointPageAt,
	putTestArchive,
	useSyncServer
} from '$lib/testing/sync_server';
import { config } from '$lib/stores/config.store';
import { currentLanguage } from '$lib/stores/language.store';
import { getDescriptionFromMod, getModsFromRemote, getTitleFromMod } from './mods.sync';
import type { Mod } from './records';

describe('getTitleFromMod', () => {
	const mod = (titles: unknown[] | undefined, modName = 'FS25_Tractor'): Mod => ({
		modName,
		version: '1.0.0.0',
		titles
	});
	it.each<[string, Mod, string, string]>([
		['the active language', mod([{ en: ['Tractor'], de: ['Traktor'] }]), 'de', 'Traktor'],
		[
			'a later element with the language',
			mod([{ en: ['Tractor'] }, { fr: ['Tracteur'] }]),
			'fr',
			'Tracteur'
		],
		[
			'no entry in the language: the first one',
			mod([{ en: ['Tractor'], de: ['Traktor'] }]),
			'pl',
			'Tractor'
		],
		['an empty list: the name', mod([]), 'en', 'FS25_Tractor'],
		['a list of empties: the name', mod([{ en: [] }]), 'en', 'FS25_Tractor'],
		['a text element stops the search', mod(['odd', { de: ['Traktor'] }]), 'de', 'FS25_Tractor'],
		['no titles: the name', mod(undefined), 'en', 'FS25_Tractor'],
		['no titles and no name', mod(undefined, ''), 'en', 'Unknown']
	])('%s', (_, given, language, expected) => {
		currentLanguage.set(language);
		expect(getTitleFromMod(given)).toBe(expected);
	});
});

describe('getDescriptionFromMod', () => {
	it.each<[string, unknown[] | undefined, string, string]>([
		['trimmed, in the active language', [{ en: ['  Big  '], de: ['\n Groß \n'] }], 'de', 'Groß'],
		['the first one when the language lacks', [{ en: [' Big '] }], 'cs', 'Big'],
		['none', undefined, 'en', ''],
		['an empty list', [], 'en', '']
	])('%s', (_, description, language, expected) => {
		currentLanguage.set(language);
		expect(getDescriptionFromMod({ description })).toBe(expected);
	});
});

describe('getModsFromRemote against the sync server', () => {
	const live = useSyncServer();
	let calls: RecordedCall[];

	beforeEach(() => {
		calls = fakeNative();
		pointPageAt(live.server.url);
	});

	it('gives no value without a team, and sends nothing', async () => {
		config.set({ savegameMapping: {}, gameDataDirectory: '', lang: 'de' });
		expect(await getModsFromRemote()).toBeUndefined();
		expect(vi.mocked(fetch)).not.toHaveBeenCalled();
	});

	it("lists the team's mods sorted by name", async () => {
		const team = await createTestTeam(live.server, 'Modders');
		for (const modName of ['FS25_Zetor', 'FS25_alpine', 'FS25_Bale']) {
			const mod = { modName, version: '1.0.0.0' };
			const reply = await putTestArchive(live.server, team, `${modName}.zip`, 'modInfo', mod);
			expect(reply).toEqual({ status: 'success' });
		}
		config.set({ savegameMapping: {}, gameDataDirectory: '', ...team.headers });
		const list = await getModsFromRemote();
		expect(list?.map((e) => [e.key, e.modInfo.modName])).toEqual([
			['_mods/FS25_alpine.zip', 'FS25_alpine'],
			['_mods/FS25_Bale.zip', 'FS25_Bale'],
			['_mods/FS25_Zetor.zip', 'FS25_Zetor']
		]);
		expect(logLines(calls)).toEqual([]);
	});

	it('a 401 drops the team, its code and the mappings from the store only', async () => {
		const team = await createTestTeam(live.server, 'Expired');
		config.set({
			savegameMapping: { savegame1: 'Expired/savegames/savegame1.zip' },
			gameDataDirectory: 'My Games/FarmingSimulator2025',
			teamId: team.teamId,
			inviteCode: 'changed meanwhile',
			name: 'Anna',
			lang: 'de'
		});
		expect(await getModsFromRemote()).toEqual([]);
		expect(get(config)).toEqual({
			savegameMapping: {},
			gameDataDirectory: 'My Games/FarmingSimulator2025',
			name: 'Anna',
			lang: 'de'
		});
		expect(calls.map((c) => c.command)).not.toContain('save_config');
		expect(logLines(calls)).toEqual([['error', 'Unauthorized to get mods from remote']]);
	});

	it('a server that cannot be reached is logged and gives no value', async () => {
		config.set({ savegameMapping: {}, gameDataDirectory: '', teamId: 'T', inviteCode: 'c' });
		pointPageAt('http://127.0.0.1:9');
		expect(await getModsFromRemote()).toBeUndefined();
		expect(logLines(calls)).toEqual([
			['error', 'Error getting mods from remote: TypeError: fetch failed']
		]);
	});
});
