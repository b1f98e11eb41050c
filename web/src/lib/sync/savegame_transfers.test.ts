// Savegame uploads and downloads against the real server and the real native
// commands: the slot a download lands in, damaged archives, and every way a
// transfer can fail.
import fs from 'node:fs';
import path from 'node:path';
import { get } from 'svelte/store';
import { describe, expect, it } from 'vitest';
import { config } from '$lib/stores/config.store';
import { localSavegames, processingSavegames } from '$lib/stores/savegamesAndMods.store';
import { folderContent, type SavegameFiles } from '$lib/testing/game_files';
import { pointPageAt, putTestArchive } from '$lib/testing/sync_server';
import { t, useSyncWorld, type SyncWorld } from '$lib/testing/sync_world';
import { downloadSavegame, getSavegamesFromDir, uploadSavegame } from './savegames.sync';

const world = useSyncWorld();

const files = (label: string, big = 0): SavegameFiles => ({
	name: `Farm ${label}`,
	saveDate: '2025-03-14',
	playTime: 100,
	extra: {
		'vehicles.xml': `<vehicles copy="${label}"/>`,
		// Random bytes do not compress: the middle of the archive lies in them.
		...(big ? { 'data/density.gdm': new Uint8Array(big).map(() => Math.random() * 256) } : {})
	}
});

async function scan() {
	const savegames = (await getSavegamesFromDir()) ?? [];
	localSavegames.set(savegames);
	return savegames;
}

const listing = (w: SyncWorld) => fs.readdirSync(w.gameDir).sort();
const loadingStanding = () => world.standing().filter((toast) => toast.type === 'loading');
const errorToast = { type: 'default', title: 'error', duration: 5000 };
const mapTo = (key: string) =>
	config.update((c) => ({ ...c, savegameMapping: { savegame1: key } }));

describe('downloadSavegame', () => {
	it.each([
		['one above the highest local number', ['savegame1', 'savegame4'], [], 'savegame5'],
		['a folder the scan skips counts too', ['savegame1', 'savegame4'], ['savegame9'], 'savegame10'],
		['no savegames yet', [], [], 'savegame1']
	])('a key no savegame is mapped to: %s', async (_case, readable, stray, slot) => {
		for (const id of readable) world.localSavegame(id, files(id));
		for (const id of stray) {
			fs.mkdirSync(path.join(world.gameDir, id));
			fs.writeFileSync(path.join(world.gameDir, id, 'notes.txt'), 'half a savegame');
		}
		const before = folderContent(world.gameDir);
		const key = `${world.team.teamId}/savegames/savegame2.zip`;
		const sent = await world.remoteSavegame(key, files('R'));
		await scan();

		expect(await downloadSavegame(key, t)).toBe(true);

		expect(folderContent(path.join(world.gameDir, slot))).toEqual(sent);
		const untouched = folderContent(world.gameDir);
		for (const name of Object.keys(untouched)) {
			if (name.startsWith(slot + path.sep)) delete untouched[name];
		}
		expect(untouched).toEqual(before);
		expect(get(config).savegameMapping).toEqual({ [slot]: key });
		expect(get(localSavegames).map((s) => s.id)).toContain(slot);
		expect(world.standing()).toEqual([]);
	});

	it('a key mapped to a savegame replaces that savegame, in its own slot', async () => {
		const key = `${world.team.teamId}/savegames/savegame8.zip`;
		world.localSavegame('savegame1', files('other'));
		const other = folderContent(path.join(world.gameDir, 'savegame1'));
		world.localSavegame('savegame2', files('old'));
		const sent = await world.remoteSavegame(key, files('new'));
		config.update((c) => ({ ...c, savegameMapping: { savegame2: key } }));
		await scan();

		expect(await downloadSavegame(key, t)).toBe(true);

		expect(listing(world)).toEqual(['mods', 'savegame1', 'savegame2']);
		expect(folderContent(path.join(world.gameDir, 'savegame2'))).toEqual(sent);
		expect(folderContent(path.join(world.gameDir, 'savegame1'))).toEqual(other);
		expect(get(localSavegames).find((s) => s.id === 'savegame2')?.name).toBe('Farm new');
	});

	// A damaged archive from the server leaves the savegame exactly as it was.
	it.each([
		['bytes that are no archive', () => Buffer.from('this is no zip archive')],
		['an archive cut short', (archive: Buffer) => archive.subarray(0, archive.length >> 1)],
		[
			'an archive damaged in the middle of an entry',
			(archive: Buffer) => {
				const damaged = Buffer.from(archive);
				damaged.fill(0x55, damaged.length >> 1, (damaged.length >> 1) + 64);
				return damaged;
			}
		]
	])('%s: the local savegame stays byte for byte, "error" is shown', async (_case, damage) => {
		const good = `${world.team.teamId}/savegames/savegame1.zip`;
		await world.remoteSavegame(good, files('R', 256 * 1024));
		const archive = await world.serverBytes(good);
		const key = `${world.team.teamId}/savegames/savegame2.zip`;
		const reply = await putTestArchive(
			{ url: world.serverUrl } as never,
			world.team,
			key,
			'savegameInfo',
			{ id: 'savegame1' },
			new Uint8Array(damage(archive))
		);
		expect(reply).toMatchObject({ status: 'success' });
		const folder = world.localSavegame('savegame1', files('L', 64 * 1024));
		const before = folderContent(folder);
		config.update((c) => ({ ...c, savegameMapping: { savegame1: key } }));
		await scan();

		expect(await downloadSavegame(key, t)).toBe(false);

		expect(folderContent(folder)).toEqual(before);
		expect(listing(world)).toEqual(['mods', 'savegame1']);
		expect(get(config).savegameMapping).toEqual({ savegame1: key });
		expect(world.standing()).toEqual([errorToast]);
	});
});

describe('failed transfers', () => {
	// Each way out of a failed transfer: the toasts left standing (never a
	// loading toast), what was logged, and that nothing on disk or in the
	// mapping changed. A setup answers the call to make.
	type Setup = (w: SyncWorld) => Promise<() => Promise<boolean>>;
	// 'refused': the server turns the upload down (see SyncWorld.refusal).
	const cases: [string, Setup, object[] | 'refused', RegExp | undefined][] = [
		[
			'upload: the savegame folder is gone before packing',
			async (w) => {
				const [savegame] = await scan();
				fs.rmSync(path.join(w.gameDir, savegame.id), { recursive: true });
				return () => uploadSavegame(savegame, t);
			},
			[],
			undefined
		],
		[
			'upload: the server refuses a key of another team',
			async () => {
				const [savegame] = await scan();
				mapTo('Other team/savegames/savegame1.zip');
				return () => uploadSavegame(savegame, t);
			},
			'refused',
			undefined
		],
		[
			'upload: the server cannot be reached',
			async () => {
				const [savegame] = await scan();
				mapTo('x/savegames/savegame1.zip');
				pointPageAt('http://127.0.0.1:9');
				return () => uploadSavegame(savegame, t);
			},
			[],
			/^Error uploading savegame: TypeError: fetch failed/
		],
		[
			'download: the key is not on the server',
			async (w) => () => downloadSavegame(`${w.team.teamId}/savegames/savegame77.zip`, t),
			[errorToast],
			undefined
		],
		[
			'download: the server cannot be reached',
			async (w) => {
				pointPageAt('http://127.0.0.1:9');
				return () => downloadSavegame(`${w.team.teamId}/savegames/savegame1.zip`, t);
			},
			[errorToast],
			/^Error downloading savegame: TypeError: fetch failed/
		]
	];
	it.each(cases)('%s', async (_case, setup, standing, logged) => {
		world.localSavegame('savegame1', files('L'));
		const call = await setup(world);
		const mapping = get(config).savegameMapping;
		const folder = folderContent(world.gameDir);

		expect(await call()).toBe(false);

		expect(loadingStanding()).toEqual([]);
		if (standing === 'refused') {
			world.refusal('Error uploading savegame: ');
		} else {
			expect(world.standing()).toEqual(standing);
			expect(world.errors()).toEqual(logged ? [expect.stringMatching(logged)] : []);
		}
		expect(folderContent(world.gameDir)).toEqual(folder);
		expect(get(config).savegameMapping).toEqual(mapping);
	});

	it('a successful upload takes the savegame out of the transfer set and deletes its archive', async () => {
		world.localSavegame('savegame1', files('L'));
		const [savegame] = await scan();
		processingSavegames.add('savegame1');

		expect(await uploadSavegame(savegame, t)).toBe(true);

		expect(processingSavegames.has('savegame1')).toBe(false);
		expect(fs.readdirSync(world.native.appLocalData)).not.toContain('savegame1.zip');
		expect(get(config).savegameMapping).toEqual({
			savegame1: `${world.team.teamId}/savegames/savegame1.zip`
		});
	});

	it('a failed upload keeps the archive for the next attempt', async () => {
		world.localSavegame('savegame1', files('L'));
		const [savegame] = await scan();
		mapTo('Other/savegames/savegame1.zip');

		expect(await uploadSavegame(savegame, t)).toBe(false);

		expect(fs.readdirSync(world.native.appLocalData)).toContain('savegame1.zip');
	});
});
