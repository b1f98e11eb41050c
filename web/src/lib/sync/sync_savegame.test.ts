// syncSavegame against the real server and the real native commands: which
// copy wins, what each side holds afterwards, the toasts and the mapping.
import fs from 'node:fs';
import path from 'node:path';
import { get } from 'svelte/store';
import { describe, expect, it, vi } from 'vitest';
import { config } from '$lib/stores/config.store';
import { localSavegames } from '$lib/stores/savegamesAndMods.store';
import { folderContent, type SavegameFiles } from '$lib/testing/game_files';
import { putTestArchive } from '$lib/testing/sync_server';
import { t, useSyncWorld } from '$lib/testing/sync_world';
import { getSavegamesFromDir, syncSavegame } from './savegames.sync';

const world = useSyncWorld();

const mods = (n: number) =>
	Array.from({ length: n }, (_, i) => ({ modName: `pdlc_pack${i}`, version: '1.0.0.0' }));

// A savegame copy: its progress and a data file that tells the copies apart.
const copy = (label: string, saveDate: string, playTime: number, modCount = 0): SavegameFiles => ({
	name: `Farm ${label}`,
	saveDate,
	playTime,
	mods: mods(modCount),
	extra: {
		'vehicles.xml': `<vehicles copy="${label}"/>`,
		'data/terrain.bin': new Uint8Array(4096).fill(label.charCodeAt(0))
	}
});

type Outcome = 'download' | 'upload' | 'equal';

// The server copy wins / the local copy wins / neither: the rules, the
// edge cases they are about, and both choices for differing mod counts.
// prettier-ignore
const table: [string, SavegameFiles, SavegameFiles, Outcome][] = [
	['server later, though local played longer', copy('L', '2025-03-14', 900), copy('R', '2025-03-15', 100), 'download'],
	['same date, server played longer', copy('L', '2025-03-14', 100), copy('R', '2025-03-14', 101), 'download'],
	['same date and play time, mod counts differ', copy('L', '2025-03-14', 100, 1), copy('R', '2025-03-14', 100, 2), 'download'],
	['same date, local played longer, same mod count', copy('L', '2025-03-14', 100.5, 1), copy('R', '2025-03-14', 100, 1), 'upload'],
	['local later, same play time', copy('L', '2025-03-16', 100), copy('R', '2025-03-15', 100), 'upload'],
	['mod counts differ, local later: upload', copy('L', '2025-03-16', 100, 2), copy('R', '2025-03-15', 100, 1), 'upload'],
	['mod counts differ, local played longer: upload', copy('L', '2025-03-15', 120, 0), copy('R', '2025-03-15', 100, 3), 'upload'],
	['local date unreadable, server played longer', copy('L', '14.03.2025', 100), copy('R', '2025-03-01', 150), 'download'],
	['server date unreadable, local played longer', copy('L', '2025-03-01', 150), copy('R', 'someday', 100), 'upload'],
	['everything equal', copy('L', '2025-03-14', 100, 1), copy('R', '2025-03-14', 100, 1), 'equal']
];

// The local savegames as the page's start-up leaves them, and one of them.
async function scanned(id: string) {
	const savegames = (await getSavegamesFromDir()) ?? [];
	localSavegames.set(savegames);
	const savegame = savegames.find((s) => s.id === id);
	if (!savegame) throw new Error(`${id} did not scan`);
	return savegame;
}

describe('syncSavegame', () => {
	it.each(table)('%s', async (_case, localFiles, remoteFiles, outcome) => {
		const key = `${world.team.teamId}/savegames/savegame3.zip`;
		const localFolder = world.localSavegame('savegame1', localFiles);
		const sentByTeamMate = await world.remoteSavegame(key, remoteFiles);
		const localBefore = folderContent(localFolder);
		const serverBefore = await world.serverBytes(key);
		config.update((c) => ({ ...c, savegameMapping: { savegame1: key } }));

		await syncSavegame(await scanned('savegame1'), t);

		const localAfter = folderContent(localFolder);
		expect(get(config).savegameMapping).toEqual({ savegame1: key });
		expect(world.standing().filter((toast) => toast.type === 'loading')).toEqual([]);
		expect(world.errors()).toEqual([]);
		if (outcome === 'download') {
			expect(localAfter).toEqual(sentByTeamMate);
			expect(await world.serverBytes(key)).toEqual(serverBefore);
			expect(world.loadingShown()).toEqual(['downloading_savegame', 'unzip_savegame']);
			expect(world.standing()).toEqual([{ type: 'success', title: 'sync_completed' }]);
		} else if (outcome === 'upload') {
			expect(localAfter).toEqual(localBefore);
			expect(await world.serverCopy(key)).toEqual(localBefore);
			expect(world.loadingShown()).toEqual([
				'zip_savegame {"savegame":"savegame1"}',
				'uploading_savegame {"savegame":"savegame1"}'
			]);
			expect(world.standing()).toEqual([{ type: 'success', title: 'sync_completed' }]);
			expect(fs.existsSync(path.join(world.native.appLocalData, 'savegame1.zip'))).toBe(false);
		} else {
			expect(localAfter).toEqual(localBefore);
			expect(await world.serverBytes(key)).toEqual(serverBefore);
			expect(world.loadingShown()).toEqual([]);
			expect(world.standing()).toEqual([{ type: 'info', title: 'already_synced' }]);
		}
		// The settings file holds the mapping once something was written or
		// paired; the page does not wait for that write, so neither does the sync.
		const file = path.join(world.native.config, 'config.json');
		await vi.waitFor(() => expect(fs.existsSync(file)).toBe(true));
		expect(JSON.parse(fs.readFileSync(file, 'utf8')).savegameMapping).toEqual({ savegame1: key });
	});

	it('copies that agree, without notification: no transfer, no toast, no settings written', async () => {
		const key = `${world.team.teamId}/savegames/savegame1.zip`;
		world.localSavegame('savegame1', copy('L', '2025-03-14', 100));
		await world.remoteSavegame(key, copy('R', '2025-03-14', 100));
		config.update((c) => ({ ...c, savegameMapping: { savegame1: key } }));

		await syncSavegame(await scanned('savegame1'), t, false);

		expect(world.loadingShown()).toEqual([]);
		expect(world.standing()).toEqual([]);
		expect(fs.existsSync(path.join(world.native.config, 'config.json'))).toBe(false);
		expect(world.native.nativeOutput.join('\n')).not.toContain('unwrap_and_save_savegame');
	});

	it('a savegame without a mapping is uploaded under a new key, without a completion toast', async () => {
		const taken = `${world.team.teamId}/savegames/savegame4.zip`;
		await world.remoteSavegame(taken, copy('R', '2025-03-14', 100));
		const folder = world.localSavegame('savegame1', copy('L', '2025-03-14', 100));

		await syncSavegame(await scanned('savegame1'), t);

		const key = `${world.team.teamId}/savegames/savegame5.zip`;
		expect(get(config).savegameMapping).toEqual({ savegame1: key });
		expect(await world.serverCopy(key)).toEqual(folderContent(folder));
		expect(await world.serverBytes(taken)).toBeDefined();
		expect(world.standing()).toEqual([]);
	});

	it('a transfer that fails is not reported as a completed sync', async () => {
		const key = `${world.team.teamId}/savegames/savegame1.zip`;
		await world.remoteSavegame(key, copy('R', '2025-03-20', 300));
		// The server's copy is damaged after it was listed as the newer one.
		await putTestArchive(
			{ url: world.serverUrl } as never,
			world.team,
			key,
			'savegameInfo',
			{ id: 'savegame1', saveDate: '2025-03-20', playTime: 300, mods: 0 },
			new Uint8Array([80, 75, 3, 4, 1, 2, 3])
		);
		const folder = world.localSavegame('savegame1', copy('L', '2025-03-10', 100));
		const before = folderContent(folder);
		config.update((c) => ({ ...c, savegameMapping: { savegame1: key } }));

		await syncSavegame(await scanned('savegame1'), t);

		expect(world.standing()).toEqual([{ type: 'default', title: 'error', duration: 5000 }]);
		expect(folderContent(folder)).toEqual(before);
	});

	it('a mapped key the server no longer lists is uploaded again under that key', async () => {
		const key = `${world.team.teamId}/savegames/savegame6.zip`;
		const folder = world.localSavegame('savegame1', copy('L', '2025-03-14', 100));
		config.update((c) => ({ ...c, savegameMapping: { savegame1: key } }));

		await syncSavegame(await scanned('savegame1'), t);

		expect(await world.serverCopy(key)).toEqual(folderContent(folder));
		expect(get(config).savegameMapping).toEqual({ savegame1: key });
		expect(world.standing()).toEqual([]);
	});

	it("pairs through the mapping, whatever folder name the server's entry carries", async () => {
		// A team mate uploaded from savegame7; here it lives in savegame2.
		const key = `${world.team.teamId}/savegames/savegame7.zip`;
		const sent = await world.remoteSavegame(key, copy('R', '2025-03-20', 300));
		const folder = world.localSavegame('savegame2', copy('L', '2025-03-10', 100));
		world.localSavegame('savegame7', copy('X', '2025-01-01', 1));
		const other = folderContent(path.join(world.gameDir, 'savegame7'));
		config.update((c) => ({ ...c, savegameMapping: { savegame2: key } }));

		await syncSavegame(await scanned('savegame2'), t);

		expect(folderContent(folder)).toEqual(sent);
		expect(folderContent(path.join(world.gameDir, 'savegame7'))).toEqual(other);
	});

	it('records the transfer with page analytics once the script has loaded', async () => {
		const track = vi.fn();
		window.umami = { track };
		const key = `${world.team.teamId}/savegames/savegame1.zip`;
		await world.remoteSavegame(key, copy('R', '2025-03-20', 300));
		world.localSavegame('savegame1', copy('L', '2025-03-10', 100));
		world.localSavegame('savegame2', copy('M', '2025-03-10', 100));
		config.update((c) => ({ ...c, savegameMapping: { savegame1: key } }));

		await syncSavegame(await scanned('savegame1'), t);
		await syncSavegame(await scanned('savegame2'), t);

		expect(track.mock.calls).toEqual([['download_savegame', { savegame: key }]]);
		track.mockClear();
		world.localSavegame('savegame1', copy('N', '2025-03-21', 300));
		await syncSavegame(await scanned('savegame1'), t);
		expect(track.mock.calls).toEqual([['upload_savegame', { savegame: 'savegame1' }]]);
	});
});
