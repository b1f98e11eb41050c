// Savegames: the local scan, the server's list, which copy wins, and the
// transfers in both directions with the mods a savegame needs.
import { get } from 'svelte/store';
import { toast } from 'svelte-sonner';
import {
	fs,
	getFolderContent,
	parseLocalSavegameData,
	readFilesAsZip,
	unwrapAndSaveSavegame,
	type CareerSavegame
} from '$lib/bridge';
import { failureText, logError, logInfo } from '$lib/logging';
import { config } from '$lib/stores/config.store';
import type { TranslateFn } from '$lib/stores/gameStatus.store';
import {
	allLocalMods,
	localSavegames,
	processingSavegames,
	remoteMods,
	remoteModsFromSavegames,
	remoteSavegames
} from '$lib/stores/savegamesAndMods.store';
import { trackEvent } from './analytics';
import { downloadMod, getTitleFromMod, modArchiveName, uploadMod } from './mods.sync';
import type { ListObjectResponse, Mod, Savegame, SavegameUploadReply } from './records';
import { keyPath, savegameDownloadPath } from './remote_paths';
import { newSlotName } from './savegame_slots';
import { getFS25Dir, saveConfig } from './shared.sync';
import { decideSync, modCount } from './sync_decision';
import { baseAddress, getTeamHeader, newSavegameKey } from './utils';

const listFailure = 'Failed to fetch save games from remote';

/**
 * The team's savegames on the server, each marked remote: an empty list
 * without a team, undefined when the list could not be fetched.
 */
export async function getSavegamesFromRemote(): Promise<ListObjectResponse[] | undefined> {
	const headers = getTeamHeader();
	if (!headers) return [];
	try {
		const response = await fetch(baseAddress() + '/', { headers });
		if (response.status !== 200) {
			logError(listFailure);
			throw new Error(listFailure);
		}
		const list = (await response.json()) as ListObjectResponse[];
		return list.map((entry) => ({
			...entry,
			savegameInfo: { ...entry.savegameInfo, isRemote: true }
		}));
	} catch (failure) {
		logError(listFailure + ': ' + failureText(failure));
		return undefined;
	}
}

// The parts of a career savegame record that the front end shows and compares.
interface CareerFields {
	settings: { creationDate: string; mapTitle: string; savegameName: string; saveDate: string };
	statistics: { money: number; playTime: number };
	mod?: { modName: string; title: string; version: string; fileHash: string }[] | null;
	farms?: {
		farm?: { money: number; name: string; players?: { player?: { lastNickname: string }[] } }[];
	} | null;
}

/** The savegame of folder `id` from its career record. */
export function savegameFromCareer(id: string, career: CareerSavegame): Savegame {
	const { settings, statistics, mod, farms } = career as unknown as CareerFields;
	return {
		id,
		creationDate: settings.creationDate,
		map: settings.mapTitle,
		mods: (mod ?? []).map((entry) => ({
			filename: entry.modName + '.zip',
			description: [{ en: [] }],
			modName: entry.modName,
			version: entry.version,
			titles: [{ en: [entry.title] }],
			fileHash: entry.fileHash
		})),
		money: statistics.money,
		name: settings.savegameName,
		playTime: statistics.playTime,
		saveDate: settings.saveDate,
		isRemote: false,
		farms: (farms?.farm ?? []).map((farm) => ({
			// String() writes the shortest text that reads back as the same number.
			money: String(farm.money),
			name: farm.name,
			players: (farm.players?.player ?? []).map((player) => player.lastNickname)
		}))
	};
}

/**
 * The savegames of the game data folder, in folder order, skipping folders
 * that hold no readable savegame; undefined without a game data folder.
 * Rejects when the folder cannot be listed or a command fails.
 */
export async function getSavegamesFromDir(): Promise<Savegame[] | undefined> {
	const dir = await getFS25Dir();
	if (!dir) return undefined;
	const names = await getFolderContent(dir);
	if (names === null) throw new Error(`the savegame folders of ${dir} could not be listed`);
	const savegames: Savegame[] = [];
	for (const name of names) {
		const career = await parseLocalSavegameData(`${dir}/${name}`);
		if (career !== null) savegames.push(savegameFromCareer(name, career));
	}
	return savegames;
}

const archiveName = (id: string) => id + '.zip';

/** The savegame packed for upload, as a file named `id`.zip; undefined when it could not be packed. */
export async function getSavegameFilesForUpload(id: string): Promise<File | undefined> {
	const dir = await getFS25Dir();
	if (!dir) return undefined;
	if ((await readFilesAsZip(dir, id)) === null) return undefined;
	const bytes = await fs.readFile(archiveName(id), { baseDir: 'AppLocalData' });
	return new File([bytes as BlobPart], archiveName(id));
}

/** Removes the packed archive of savegame `id` after its upload. */
export async function deleteSavegameZip(id: string): Promise<void> {
	if (!(await getFS25Dir())) return;
	await fs.remove(archiveName(id), { baseDir: 'AppLocalData' });
}

const showError = (t: TranslateFn) => toast(t('error'), { duration: 5000 });

function mapSavegame(id: string, key: string): void {
	const settings = get(config);
	saveConfig({ ...settings, savegameMapping: { ...settings.savegameMapping, [id]: key } });
}

/**
 * Packs and sends the savegame, under its mapped key or a new one, then maps
 * it to the key the server answers and brings its mods along. True once the
 * server has stored it. `saveGame` may be a table row: its fields go along.
 */
export async function uploadSavegame(saveGame: Savegame, t: TranslateFn): Promise<boolean> {
	const headers = getTeamHeader();
	if (!headers) return false;
	const { id } = saveGame;
	let loading = toast.loading(t('zip_savegame', { savegame: id }));
	try {
		const settings = get(config);
		const key =
			settings.savegameMapping[id] ??
			newSavegameKey(await remoteSavegames.current(), settings.teamId);
		const archive = await getSavegameFilesForUpload(id);
		if (!archive) {
			toast.dismiss(loading);
			return false;
		}
		const body = new FormData();
		// A Blob, not the File: the part goes as "blob", whatever the archive's name.
		body.append('file', new Blob([archive]));
		body.append('savegameInfo', JSON.stringify({ ...saveGame, mods: modCount(saveGame.mods) }));
		toast.dismiss(loading);
		loading = toast.loading(t('uploading_savegame', { savegame: id }));
		const response = await fetch(baseAddress() + keyPath(key), { method: 'PUT', headers, body });
		const reply = (await response.json()) as Partial<SavegameUploadReply>;
		const stored =
			reply.status === 'success' && typeof reply.path === 'string' && reply.path !== '';
		if (stored) {
			mapSavegame(id, reply.path!);
			await remoteSavegames.current();
			processingSavegames.delete(id);
			await deleteSavegameZip(id);
			await syncModsForSavegame(saveGame, t);
		} else {
			showError(t);
		}
		toast.dismiss(loading);
		return stored;
	} catch (failure) {
		logError('Error uploading savegame: ' + failureText(failure));
		toast.dismiss(loading);
		return false;
	}
}

/**
 * Fetches the archive of `saveGameKey` and unpacks it into the savegame
 * mapped to that key, or into a new slot; then maps the slot to the key and
 * fetches the savegame's mods. True once the savegame is unpacked.
 */
export async function downloadSavegame(saveGameKey: string, t: TranslateFn): Promise<boolean> {
	const headers = getTeamHeader();
	if (!headers) return false;
	let loading = toast.loading(t('downloading_savegame'));
	try {
		const response = await fetch(
			baseAddress() + savegameDownloadPath(headers.teamId, saveGameKey),
			{ headers }
		);
		const bytes = new Uint8Array(await response.arrayBuffer());
		toast.dismiss(loading);
		loading = toast.loading(t('unzip_savegame'));
		const { savegameMapping } = get(config);
		const known = get(localSavegames);
		const mapped = known.find((savegame) => savegameMapping[savegame.id] === saveGameKey)?.id;
		const dir = await getFS25Dir();
		if (!dir) {
			toast.dismiss(loading);
			return false;
		}
		// Folders the scan skipped count too: a new slot never lands in one.
		const slot =
			mapped ??
			newSlotName([
				...known.map((savegame) => savegame.id),
				...((await getFolderContent(dir)) ?? [])
			]);
		const unpacked = (await unwrapAndSaveSavegame(bytes, `${dir}/${slot}`)) === true;
		if (unpacked) {
			const scanned = (await getSavegamesFromDir()) ?? known;
			localSavegames.set(scanned);
			mapSavegame(slot, saveGameKey);
			const saved = scanned.find((savegame) => savegame.id === slot);
			if (saved) await syncModsForSavegame(saved, t);
		} else {
			showError(t);
		}
		toast.dismiss(loading);
		return unpacked;
	} catch (failure) {
		showError(t);
		toast.dismiss(loading);
		logError('Error downloading savegame: ' + failureText(failure));
		return false;
	}
}

const sameArchive = (a: Mod, b: Mod) =>
	modArchiveName(a) === modArchiveName(b) && a.version === b.version;

/**
 * Brings the savegame's mods in step: fetches those only the server has and
 * sends those only this computer has, one after the other.
 */
export async function syncModsForSavegame(saveGame: Savegame, t: TranslateFn): Promise<void> {
	logInfo('Syncing mods for savegame ' + saveGame.id);
	const mods = Array.isArray(saveGame.mods) ? saveGame.mods : [];
	const onServerOnly = get(remoteModsFromSavegames);
	const onComputerOnly = get(allLocalMods);
	const toFetch = mods.filter((mod) => onServerOnly.some((remote) => sameArchive(remote, mod)));
	const toSend = mods.filter((mod) => onComputerOnly.some((local) => sameArchive(local, mod)));
	for (const mod of toFetch) {
		const listed = await remoteMods.current();
		const entry = listed.find(
			({ modInfo }) => modInfo.modName === mod.modName && modInfo.version === mod.version
		);
		if (entry) {
			logInfo('Downloading mod ' + entry.key);
			if (await downloadMod(entry.key, mod, t)) {
				toast.success(t('sync_mod_completed', { mod: getTitleFromMod(mod) }));
			}
		} else {
			setTimeout(
				() => toast.info(t('mod_not_found_remote', { mod: mod.modName }), { duration: 7000 }),
				10
			);
		}
	}
	for (const mod of toSend) {
		logInfo('Uploading mod ' + mod.filename);
		await uploadMod(mod, t, true);
	}
}

/**
 * The server's copy of a local savegame: the listed entry under the key the
 * settings map the savegame to. None without a mapping, or when the list
 * lacks the mapped key.
 */
export function findCounterpart(
	savegame: Pick<Savegame, 'id'>,
	savegameMapping: Record<string, string>,
	listed: ListObjectResponse[]
): ListObjectResponse | undefined {
	const key = savegameMapping[savegame.id];
	return key === undefined ? undefined : listed.find((entry) => entry.key === key);
}

/**
 * Syncs one savegame with its server copy: the side that wins is copied over
 * the other (see decideSync). Copies that agree are only paired, and only
 * reported with `notifyOnMostRecent`. Never rejects.
 */
export async function syncSavegame(
	savegame: Savegame,
	t: TranslateFn,
	notifyOnMostRecent = true
): Promise<void> {
	try {
		const listed = await remoteSavegames.current();
		const counterpart = findCounterpart(savegame, get(config).savegameMapping, listed);
		switch (decideSync(savegame, counterpart?.savegameInfo)) {
			case 'first-upload':
				await uploadSavegame(savegame, t);
				return;
			case 'download':
				trackEvent('download_savegame', { savegame: counterpart!.key });
				if (await downloadSavegame(counterpart!.key, t)) toast.success(t('sync_completed'));
				return;
			case 'upload':
				trackEvent('upload_savegame', { savegame: savegame.id });
				if (await uploadSavegame(savegame, t)) toast.success(t('sync_completed'));
				return;
			case 'equal':
				if (!notifyOnMostRecent) return;
				mapSavegame(savegame.id, counterpart!.key);
				toast.info(t('already_synced'));
		}
	} catch (failure) {
		logError('Error syncing savegame: ' + failureText(failure));
	}
}
