// A world for sync tests: the real sync server, the real native commands
// under a fresh HOME, a team of our own, empty stores, and a team mate who
// puts savegames and mods on the server the way the app does.
import fs from 'node:fs';
import path from 'node:path';
import { toast } from 'svelte-sonner';
import { afterEach, beforeEach, expect, vi } from 'vitest';
import * as bridge from '$lib/bridge';
import { config } from '$lib/stores/config.store';
import {
	localMods,
	localSavegames,
	processingMods,
	processingSavegames,
	remoteMods,
	remoteSavegames
} from '$lib/stores/savegamesAndMods.store';
import { savegameFromCareer } from '$lib/sync/savegames.sync';
import { modCount } from '$lib/sync/sync_decision';
import { documentsDefaultDir } from '$lib/sync/utils';
import type { ModArchive, SavegameFiles } from './game_files';
import { folderContent, writeModArchive, writeSavegame } from './game_files';
import { startNativeBridge, type BridgeOptions, type NativeBridge } from './native_bridge';
import {
	createTestTeam,
	pointPageAt,
	putTestArchive,
	useSyncServer,
	type TestTeam
} from './sync_server';

/** A translate function whose texts show the key and its parameters. */
export const t = (key: string, params?: Record<string, unknown>) =>
	params ? `${key} ${JSON.stringify(params)}` : key;

export interface StandingToast {
	type: string;
	title: unknown;
	duration?: number;
}

export interface SyncWorld {
	native: NativeBridge;
	team: TestTeam;
	serverUrl: string;
	/** The game data folder on disk. */
	gameDir: string;
	modsDir: string;
	/** The loading toasts shown so far, by text, in order. */
	loadingShown(): string[];
	/** Toasts that stand now (shown, not dismissed; newest first), without a Toaster to time them out. */
	standing(): StandingToast[];
	/** Page log lines at level error. */
	errors(): string[];
	/**
	 * Checks what the page was left with after the server refused an upload,
	 * and answers which way the refusal reached it. The server refuses from
	 * the headers, before it reads the body, and closes the connection; node's
	 * fetch then either reads the answer ("error" is shown) or fails writing
	 * the rest of the body (`logPrefix` with the failure is logged).
	 */
	refusal(logPrefix: string): 'answer' | 'reset';
	/** Writes local savegame folder `id`. */
	localSavegame(id: string, files: SavegameFiles): string;
	/** A team mate's upload of `files` under `key`; answers the folder content it sent. */
	remoteSavegame(key: string, files: SavegameFiles): Promise<Record<string, Buffer>>;
	/** The files of the server's archive under `key`, unpacked by the app's own command. */
	serverCopy(key: string): Promise<Record<string, Buffer>>;
	/** The raw bytes the server holds under `key` (a savegame key or a mod key). */
	serverBytes(requestPath: string): Promise<Buffer>;
	/** A team mate's upload of a mod archive; answers its bytes. */
	remoteMod(mod: ModArchive): Promise<Buffer>;
	/** Writes a mod archive into the local mods folder; answers its bytes. */
	localMod(mod: ModArchive): Buffer;
}

let teams = 0;
let scratch = 0;

/** Sets up a fresh world before each test of the file; read `world` inside tests only. */
export function useSyncWorld(options: BridgeOptions = {}): SyncWorld {
	const live = useSyncServer();
	const world = {} as SyncWorld;
	let loading: ReturnType<typeof vi.spyOn>;

	beforeEach(async () => {
		const native = await startNativeBridge(options);
		pointPageAt(live.server.url);
		const team = await createTestTeam(live.server, `Team ${++teams} ${process.pid}`);
		config.set({
			savegameMapping: {},
			gameDataDirectory: documentsDefaultDir,
			teamId: team.teamId,
			inviteCode: team.inviteCode,
			name: 'Anna'
		});
		localSavegames.set([]);
		localMods.set(new Map());
		remoteSavegames.set([]);
		remoteMods.set(new Map());
		processingSavegames.clear();
		processingMods.clear();
		toast.dismiss();
		loading = vi.spyOn(toast, 'loading');
		delete window.umami;

		const gameDir = path.join(native.documents, documentsDefaultDir);
		const modsDir = path.join(gameDir, 'mods');
		fs.mkdirSync(modsDir, { recursive: true });
		const server = live.server;

		Object.assign(world, {
			native,
			team,
			serverUrl: server.url,
			gameDir,
			modsDir,
			loadingShown: () => loading.mock.calls.map((call: unknown[]) => String(call[0])),
			standing: () =>
				toast.getActiveToasts().map(({ type, title, duration }) => ({
					type: type ?? 'default',
					title,
					...(duration === undefined ? {} : { duration })
				})),
			errors: () =>
				native.pageLog.filter((line) => line.level === 'error').map((line) => line.message),
			refusal(logPrefix: string) {
				const errors = world.errors();
				if (errors.length === 0) {
					expect(world.standing()).toEqual([{ type: 'default', title: 'error', duration: 5000 }]);
					return 'answer';
				}
				expect(errors).toEqual([
					expect.stringMatching(new RegExp('^' + logPrefix + 'TypeError: fetch failed'))
				]);
				expect(world.standing()).toEqual([]);
				return 'reset';
			},
			localSavegame(id: string, files: SavegameFiles) {
				const folder = path.join(gameDir, id);
				writeSavegame(folder, files);
				return folder;
			},
			async remoteSavegame(key: string, files: SavegameFiles) {
				// Packed and described by the app's own commands, in a folder of
				// its own so that nothing of ours is touched.
				const id = `savegame${900 + ++scratch}`;
				const source = path.join(native.documents, 'teammate', id);
				writeSavegame(source, files);
				const sent = folderContent(source);
				const career = await bridge.parseLocalSavegameData(`teammate/${id}`);
				if (career === null) throw new Error('the team mate savegame does not read');
				if ((await bridge.readFilesAsZip('teammate', id)) === null) throw new Error('not packed');
				const archive = fs.readFileSync(path.join(native.appLocalData, `${id}.zip`));
				const info = { ...savegameFromCareer(id, career), location: 'local' };
				const reply = await putTestArchive(
					server,
					team,
					key,
					'savegameInfo',
					{
						...info,
						mods: modCount(info.mods)
					},
					archive
				);
				if ((reply as { status?: string }).status !== 'success') {
					throw new Error(`upload of ${key}: ${JSON.stringify(reply)}`);
				}
				fs.rmSync(source, { recursive: true });
				fs.rmSync(path.join(native.appLocalData, `${id}.zip`));
				return sent;
			},
			async serverBytes(requestPath: string) {
				const response = await fetch(`${server.url}/${requestPath}`, { headers: team.headers });
				if (response.status !== 200) throw new Error(`GET ${requestPath}: ${response.status}`);
				return Buffer.from(await response.arrayBuffer());
			},
			async serverCopy(key: string) {
				const bytes = await world.serverBytes(key);
				const target = `check${++scratch}`;
				if ((await bridge.unwrapAndSaveSavegame(new Uint8Array(bytes), target)) !== true) {
					throw new Error(`the server copy of ${key} does not unpack`);
				}
				const content = folderContent(path.join(native.documents, target));
				fs.rmSync(path.join(native.documents, target), { recursive: true });
				return content;
			},
			async remoteMod(mod: ModArchive) {
				const file = path.join(native.home, 'teammate-mods', `${mod.modName}.zip`);
				writeModArchive(file, mod);
				const bytes = fs.readFileSync(file);
				const info = {
					filename: `${mod.modName}.zip`,
					modName: mod.modName,
					version: mod.version,
					titles: [{ en: [mod.title] }],
					description: [{ en: [] }]
				};
				const reply = await putTestArchive(
					server,
					team,
					`${mod.modName}.zip`,
					'modInfo',
					info,
					bytes,
					`${mod.modName}.zip`
				);
				if ((reply as { status?: string }).status !== 'success') {
					throw new Error(`upload of ${mod.modName}: ${JSON.stringify(reply)}`);
				}
				return bytes;
			},
			localMod(mod: ModArchive) {
				const file = path.join(modsDir, `${mod.modName}.zip`);
				writeModArchive(file, mod);
				return fs.readFileSync(file);
			}
		});
	});

	afterEach(async () => {
		loading.mockRestore();
		await world.native.close();
	});

	return world;
}
