import { get } from 'svelte/store';
import { beforeEach, describe, expect, it } from 'vitest';
import { fakeNative } from '$lib/bridge/testing/fake_native';
import {
	createTestTeam,
	pointPageAt,
	putTestArchive,
	useSyncServer
} from '$lib/testing/sync_server';
import { modIdentity, type ListObjectResponse, type Mod, type Savegame } from '$lib/sync/records';
import { config } from './config.store';
import { currentLanguage } from './language.store';
import { otherPlayers } from './playersStatus.store';
import {
	allLocalMods,
	localMods,
	localOnlySavegames,
	localSavegames,
	otherRemoteMods,
	remoteMods,
	remoteModsFromSavegames,
	remoteOnlySavegames,
	remoteSavegames,
	savegamesWithRemote,
	syncedMods,
	type ModMap
} from './savegamesAndMods.store';

const mod = (modName: string, title?: string, version = '1.0'): Mod => ({
	modName,
	version,
	...(title ? { titles: [{ en: [title], de: [title + ' DE'] }] } : {})
});
const savegame = (id: string, mods: Mod[] = []) => ({ id, mods }) as Savegame;
const entry = (key: string) => ({ key, savegameInfo: { id: 'x' } }) as ListObjectResponse;
const mapOf = (...mods: Mod[]): ModMap => new Map(mods.map((m) => [modIdentity(m), m]));
const names = (mods: Mod[]) => mods.map((m) => m.modName);
const ids = (savegames: Savegame[]) => savegames.map((s) => s.id);

beforeEach(() => {
	fakeNative();
	currentLanguage.set('en');
	localSavegames.set([]);
	localMods.set(new Map());
	remoteMods.set(new Map());
	remoteSavegames.set([]);
	config.set({ savegameMapping: {}, gameDataDirectory: '' });
});

describe('savegame lists', () => {
	it('split the local savegames by a mapping to a listed key, and the rest of the list', () => {
		localSavegames.set([
			savegame('savegame1'),
			savegame('savegame2'),
			savegame('savegame3'),
			savegame('savegame4')
		]);
		config.set({
			savegameMapping: {
				savegame1: 'T/savegames/savegame1.zip',
				savegame3: 'T/savegames/gone.zip',
				savegame4: 'T/savegames/savegame4.zip'
			},
			gameDataDirectory: ''
		});
		remoteSavegames.set([
			entry('T/savegames/savegame4.zip'),
			entry('T/savegames/savegame9.zip'),
			entry('T/savegames/savegame1.zip')
		]);
		expect(ids(get(savegamesWithRemote))).toEqual(['savegame1', 'savegame4']);
		expect(ids(get(localOnlySavegames))).toEqual(['savegame2', 'savegame3']);
		expect(get(remoteOnlySavegames).map((e) => e.key)).toEqual(['T/savegames/savegame9.zip']);
	});

	it('follow a change of the mapping inside the same settings object', () => {
		const settings = { savegameMapping: {} as Record<string, string>, gameDataDirectory: '' };
		config.set(settings);
		localSavegames.set([savegame('savegame1')]);
		remoteSavegames.set([entry('T/savegames/savegame1.zip')]);
		expect(ids(get(savegamesWithRemote))).toEqual([]);
		settings.savegameMapping.savegame1 = 'T/savegames/savegame1.zip';
		config.set(settings);
		expect(ids(get(savegamesWithRemote))).toEqual(['savegame1']);
		expect(get(remoteOnlySavegames)).toEqual([]);
	});
});

describe('mod lists', () => {
	const tractor = mod('FS25_Tractor', 'Tractor');
	const bale = mod('FS25_Bale', 'bale wrapper');
	const seeder = mod('FS25_Seeder', 'Seeder');
	const plough = mod('FS25_Plough', 'Plough');
	const basegame = mod('pdlc_expansion', 'Expansion');

	it('split local and server mods, sorted by title', () => {
		localMods.set(mapOf(tractor, bale, mod('FS25_Own', 'Zebra')));
		remoteMods.set(mapOf(seeder, tractor, plough, bale));
		expect(names(get(syncedMods))).toEqual(['FS25_Bale', 'FS25_Tractor']);
		expect(names(get(allLocalMods))).toEqual(['FS25_Own']);
		expect(names(get(otherRemoteMods))).toEqual(['FS25_Plough', 'FS25_Seeder']);
	});

	it('tell mods apart by name and version', () => {
		localMods.set(mapOf(mod('FS25_Tractor', 'Tractor', '1.0')));
		remoteMods.set(mapOf(mod('FS25_Tractor', 'Tractor', '1.1')));
		expect(get(syncedMods)).toEqual([]);
		expect(get(allLocalMods).map((m) => m.version)).toEqual(['1.0']);
		expect(get(otherRemoteMods).map((m) => m.version)).toEqual(['1.1']);
	});

	it('pick the server copies of the mods the savegames need and that are not installed', () => {
		const serverSeeder = { ...seeder, remoteFileName: '_mods/FS25_Seeder.zip' };
		const serverBasegame = { ...basegame, remoteFileName: '_mods/pdlc_expansion.zip' };
		localSavegames.set([
			savegame('savegame1', [seeder, tractor, basegame]),
			savegame('savegame2', [plough, seeder, mod('FS25_Missing')]),
			{ ...savegame('savegame3'), mods: 4 }
		]);
		localMods.set(mapOf(tractor));
		remoteMods.set(mapOf(serverSeeder, tractor, serverBasegame, plough));
		expect(get(remoteModsFromSavegames)).toEqual([plough, serverSeeder]);
		expect(names(get(otherRemoteMods))).toEqual(['pdlc_expansion', 'FS25_Plough', 'FS25_Seeder']);
	});

	it('sort by the title of the language active at the time, equal titles in their order', () => {
		const first = mod('FS25_A', 'Same');
		const second = mod('FS25_B', 'Same');
		const third = { modName: 'FS25_C', version: '1', titles: [{ en: ['Zulu'], de: ['Alpha'] }] };
		currentLanguage.set('de');
		localMods.set(mapOf(first, third, second));
		expect(names(get(allLocalMods))).toEqual(['FS25_C', 'FS25_A', 'FS25_B']);
		currentLanguage.set('en');
		localMods.set(mapOf(first, third, second));
		expect(names(get(allLocalMods))).toEqual(['FS25_A', 'FS25_B', 'FS25_C']);
	});
});

describe('lists fetched from the sync server', () => {
	const live = useSyncServer();

	beforeEach(() => pointPageAt(live.server.url));

	it('give empty lists without a team', async () => {
		remoteSavegames.set([entry('stale')]);
		expect(await remoteSavegames.current()).toEqual([]);
		expect(get(remoteSavegames)).toEqual([]);
		expect(await remoteMods.current()).toEqual([]);
		expect(get(remoteMods).size).toBe(0);
		await otherPlayers.updateOtherPlayers();
		expect(get(otherPlayers)).toEqual([]);
	});

	it("keep the server's lists, the mods by identity with their keys", async () => {
		const team = await createTestTeam(live.server, 'Stores');
		const put = (path: string, field: 'savegameInfo' | 'modInfo', info: object) =>
			putTestArchive(live.server, team, path, field, info);
		await put('Stores/savegames/savegame1.zip', 'savegameInfo', { id: 'savegame1', mods: 0 });
		await put('FS25_Old.zip', 'modInfo', mod('FS25_Tractor', 'Tractor', '1.0'));
		await put('FS25_New.zip', 'modInfo', mod('FS25_Tractor', 'Tractor', '2.0'));
		await put('FS25_Same.zip', 'modInfo', mod('FS25_Tractor', 'Tractor', '2.0'));
		config.set({ savegameMapping: {}, gameDataDirectory: '', ...team.headers, name: 'Anna' });

		const savegames = await remoteSavegames.current();
		expect(savegames.map((e) => [e.key, e.savegameInfo.isRemote])).toEqual([
			['Stores/savegames/savegame1.zip', true]
		]);
		expect(get(remoteSavegames)).toBe(savegames);

		const list = await remoteMods.current();
		expect(list).toHaveLength(3);
		const byIdentity = get(remoteMods);
		expect([...byIdentity.keys()].sort()).toEqual(['FS25_Tractor1.0', 'FS25_Tractor2.0']);
		expect(byIdentity.get('FS25_Tractor1.0')?.remoteFileName).toBe('_mods/FS25_Old.zip');
		const later = list.filter((e) => e.modInfo.version === '2.0').at(-1)!.key;
		expect(byIdentity.get('FS25_Tractor2.0')?.remoteFileName).toBe(later);

		await fetch(`${live.server.url}/_playerStatus`, {
			method: 'POST',
			headers: { ...team.headers, 'content-type': 'application/json' },
			body: JSON.stringify({ playing: true, name: 'Bert' })
		});
		await otherPlayers.updateOtherPlayers();
		expect(get(otherPlayers)).toEqual(['Bert']);
	});
});
