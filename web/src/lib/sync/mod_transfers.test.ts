// Mods against the real server and the real native commands: the local mod
// list, transfers in both directions, and the mods that travel with a savegame.
import fs from 'node:fs';
import path from 'node:path';
import { get } from 'svelte/store';
import { toast } from 'svelte-sonner';
import { describe, expect, it, vi } from 'vitest';
import {
	localMods,
	localSavegames,
	processingMods,
	remoteMods
} from '$lib/stores/savegamesAndMods.store';
import { config } from '$lib/stores/config.store';
import { pointPageAt } from '$lib/testing/sync_server';
import { t, useSyncWorld } from '$lib/testing/sync_world';
import { downloadMod, getLocalMods, uploadMod } from './mods.sync';
import type { Mod } from './records';
import { downloadSavegame, getSavegamesFromDir, syncSavegame } from './savegames.sync';
import { saveConfig } from './shared.sync';
import { documentsDefaultDir } from './utils';

const world = useSyncWorld();

const tractor = { modName: 'FS25_Tractor', version: '1.0.0.0', title: 'Tractor' };
const baler = { modName: 'FS25_Baler', version: '2.1.0.0', title: 'Baler' };
const loadingStanding = () => world.standing().filter((toast) => toast.type === 'loading');

async function scan() {
	const savegames = (await getSavegamesFromDir()) ?? [];
	localSavegames.set(savegames);
	return savegames;
}

// The page's start-up: local mods, then the server's list.
async function startUp() {
	await getLocalMods();
	await remoteMods.current();
	return scan();
}

describe('getLocalMods', () => {
	it('lists the mods folder sorted by name and keys the store by name and version', async () => {
		world.localMod({ ...tractor, modName: 'FS25_zetor' });
		world.localMod(baler);
		world.localMod(tractor);

		const mods = await getLocalMods();

		expect(mods.map((mod) => mod.modName)).toEqual(['FS25_Baler', 'FS25_Tractor', 'FS25_zetor']);
		expect([...get(localMods).keys()]).toEqual([
			'FS25_Baler2.1.0.0',
			'FS25_Tractor1.0.0.0',
			'FS25_zetor1.0.0.0'
		]);
		expect(mods[1]).toMatchObject({ filename: 'FS25_Tractor.zip', titles: [{ en: ['Tractor'] }] });
	});

	it('rejects when the mods folder cannot be read', async () => {
		fs.rmSync(world.modsDir, { recursive: true });
		await expect(getLocalMods()).rejects.toThrow();
	});
});

describe('the server mod list', () => {
	it('a refused invite code clears team, code and mappings in the store, not in the file', async () => {
		const key = `${world.team.teamId}/savegames/savegame1.zip`;
		saveConfig({ ...get(config), savegameMapping: { savegame1: key } });
		const file = path.join(world.native.config, 'config.json');
		await vi.waitFor(() => expect(fs.existsSync(file)).toBe(true));
		const written = fs.readFileSync(file, 'utf8');
		config.update((c) => ({ ...c, inviteCode: 'not the code' }));

		expect(await remoteMods.current()).toEqual([]);

		expect(get(config)).toEqual({
			savegameMapping: {},
			gameDataDirectory: documentsDefaultDir,
			name: 'Anna'
		});
		expect(fs.readFileSync(file, 'utf8')).toBe(written);
		expect(JSON.parse(written)).toMatchObject({
			teamId: world.team.teamId,
			savegameMapping: { savegame1: key }
		});
	});
});

describe('mods of a savegame', () => {
	it('a downloaded savegame brings the mods only the server has, each in transfer only while it downloads', async () => {
		const tractorBytes = await world.remoteMod(tractor);
		const key = `${world.team.teamId}/savegames/savegame1.zip`;
		await world.remoteSavegame(key, {
			saveDate: '2025-03-20',
			playTime: 10,
			mods: [tractor, { modName: 'pdlc_forestryPack', version: '1.0.0.0' }]
		});
		await startUp();
		const seen: boolean[] = [];
		const outside = globalThis.fetch;
		vi.stubGlobal('fetch', (input: string, init?: RequestInit) => {
			if (String(input).includes('/_mods/FS25_Tractor'))
				seen.push(processingMods.has('FS25_Tractor'));
			return outside(input, init);
		});

		expect(await downloadSavegame(key, t)).toBe(true);

		expect(seen).toEqual([true]);
		expect(processingMods.has('FS25_Tractor')).toBe(false);
		expect(fs.readFileSync(path.join(world.modsDir, 'FS25_Tractor.zip'))).toEqual(tractorBytes);
		expect(get(localMods).has('FS25_Tractor1.0.0.0')).toBe(true);
		expect(world.standing()).toEqual([
			{ type: 'success', title: 'sync_mod_completed {"mod":"Tractor"}' },
			{ type: 'success', title: 'download_mod_completed {"mod":"Tractor"}' }
		]);
		expect(loadingStanding()).toEqual([]);
	});

	it('an uploaded savegame sends the mods only this computer has, described as the savegame lists them', async () => {
		const balerBytes = world.localMod(baler);
		world.localSavegame('savegame1', { saveDate: '2025-03-20', playTime: 10, mods: [baler] });
		const [savegame] = await startUp();

		await syncSavegame(savegame, t);

		const listed = await remoteMods.current();
		expect(listed).toEqual([
			{
				key: '_mods/FS25_Baler.zip',
				modInfo: {
					filename: 'FS25_Baler.zip',
					description: [{ en: [] }],
					modName: 'FS25_Baler',
					version: '2.1.0.0',
					titles: [{ en: ['Baler'] }],
					fileHash: 'ff00'
				}
			}
		]);
		expect(await world.serverBytes('_mods/FS25_Baler.zip')).toEqual(balerBytes);
		expect(world.standing()).toEqual([
			{ type: 'success', title: 'sync_mod_completed {"mod":"Baler"}' }
		]);
	});

	it('a mod the server no longer has is reported by its name, a little later', async () => {
		const key = `${world.team.teamId}/savegames/savegame1.zip`;
		const gone = { modName: 'FS25_Gone', version: '1.0.0.0', title: 'Gone for good' };
		await world.remoteSavegame(key, { saveDate: '2025-03-20', playTime: 10, mods: [gone] });
		await startUp();
		// The list as the page fetched it earlier, before the server lost the mod.
		remoteMods.set(
			new Map([
				[
					'FS25_Gone1.0.0.0',
					{ filename: 'FS25_Gone.zip', ...gone, remoteFileName: '_mods/FS25_Gone.zip' }
				]
			])
		);

		expect(await downloadSavegame(key, t)).toBe(true);

		await vi.waitFor(() =>
			expect(world.standing()).toEqual([
				{ type: 'info', title: 'mod_not_found_remote {"mod":"FS25_Gone"}', duration: 7000 }
			])
		);
		expect(fs.readdirSync(world.modsDir)).not.toContain('FS25_Gone.zip');
	});
});

describe('mod transfers', () => {
	const installed = (modName: string): Mod => ({
		modName,
		version: '1.0.0.0',
		filename: `${modName}.zip`,
		titles: [{ en: ['Tractor'] }]
	});

	it('a failed download leaves the installed archive as it was', async () => {
		const old = world.localMod(tractor);
		const cases: [string, () => void, object[]][] = [
			[
				'the server lacks the key',
				() => {},
				[{ type: 'error', title: 'download_mod_failed {"modName":"Tractor"}' }]
			],
			[
				'the server cannot be reached',
				() => pointPageAt('http://127.0.0.1:9'),
				[{ type: 'default', title: 'error', duration: 5000 }]
			]
		];
		for (const [name, breakIt, standing] of cases) {
			breakIt();
			expect(await downloadMod('_mods/FS25_Tractor.zip', installed('FS25_Tractor'), t), name).toBe(
				false
			);
			expect(fs.readFileSync(path.join(world.modsDir, 'FS25_Tractor.zip')), name).toEqual(old);
			expect(world.standing(), name).toEqual(standing);
			expect(processingMods.has('FS25_Tractor'), name).toBe(false);
			toast.dismiss();
		}
	});

	it('a download replaces the installed archive once it has arrived whole', async () => {
		world.localMod(tractor);
		const newer = await world.remoteMod({ ...tractor, title: 'Tractor, newer' });

		expect(await downloadMod('FS25_Tractor.zip', installed('FS25_Tractor'), t)).toBe(true);

		expect(fs.readFileSync(path.join(world.modsDir, 'FS25_Tractor.zip'))).toEqual(newer);
		expect(fs.readdirSync(world.modsDir)).toEqual(['FS25_Tractor.zip']);
	});

	it('an upload the server refuses shows "error"; one it stores refreshes the list', async () => {
		// A name the server does not take as a file name.
		const odd = { ...tractor, modName: 'FS25_Back\\slash' };
		world.localMod(odd);
		expect(await uploadMod(installed(odd.modName), t, true)).toBe(false);
		world.refusal('Error uploading mod: ');
		expect(await remoteMods.current()).toEqual([]);
		toast.dismiss();
		world.native.pageLog.length = 0;

		world.localMod(tractor);
		expect(await uploadMod(installed('FS25_Tractor'), t)).toBe(true);
		expect([...get(remoteMods).keys()]).toEqual(['FS25_Tractor1.0.0.0']);
		expect(world.standing()).toEqual([]);
		expect(world.loadingShown()).toEqual([
			'uploading_mod {"title":"Tractor"}',
			'uploading_mod {"title":"Tractor"}'
		]);
	});

	it('an archive that cannot be read is logged, and nothing is sent', async () => {
		expect(await uploadMod(installed('FS25_Missing'), t, true)).toBe(false);
		expect(world.errors()).toEqual([expect.stringMatching(/^Error uploading mod: /)]);
		expect(world.standing()).toEqual([]);
		expect(await remoteMods.current()).toEqual([]);
	});
});
