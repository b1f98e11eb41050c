// Mods: the local mods folder, the server's mod list, the transfers in both
// directions, and the texts a mod is shown with.
import { get } from 'svelte/store';
import { toast } from 'svelte-sonner';
import { fs, readModDescFiles } from '$lib/bridge';
import { failureText, logError } from '$lib/logging';
import { config } from '$lib/stores/config.store';
import type { TranslateFn } from '$lib/stores/gameStatus.store';
import { currentLanguage } from '$lib/stores/language.store';
import { localMods, processingMods, remoteMods } from '$lib/stores/savegamesAndMods.store';
import { modIdentity, type Mod, type ModResponse, type ModUploadReply } from './records';
import { keyPath, modDownloadPath } from './remote_paths';
import { getFS25Dir } from './shared.sync';
import { baseAddress, getTeamHeader, joinPath } from './utils';

/** The mods folder's archives as the native side reads them, sorted by name; sets `localMods`. */
export async function getLocalMods(): Promise<Mod[]> {
	const found = await readModDescFiles();
	if (found === null) throw new Error('the mods folder could not be read');
	const mods = [...(found as Mod[])].sort((a, b) => a.modName.localeCompare(b.modName));
	localMods.set(new Map(mods.map((mod) => [modIdentity(mod), mod])));
	return mods;
}

/** The name of a mod's archive in the mods folder and on the server. */
export const modArchiveName = (mod: Mod) => mod.filename ?? mod.modName + '.zip';

// The archive's place below Documents; undefined without a game data folder.
async function modArchivePath(mod: Mod): Promise<string | undefined> {
	const dir = await getFS25Dir();
	return dir ? joinPath(dir, 'mods', modArchiveName(mod)) : undefined;
}

/** The mod's archive from the mods folder, as a file of its name; undefined without a game data folder. */
export async function getLocalModForUpload(mod: Mod): Promise<File | undefined> {
	const archive = await modArchivePath(mod);
	if (!archive) return undefined;
	const bytes = await fs.readFile(archive, { baseDir: 'Document' });
	return new File([bytes as BlobPart], modArchiveName(mod));
}

/**
 * Sends the mod's archive with `mod` as its description, then refreshes the
 * server's mod list. With `notifySuccess` a success is shown. True once the
 * server has stored it.
 */
export async function uploadMod(mod: Mod, t: TranslateFn, notifySuccess = false): Promise<boolean> {
	const headers = getTeamHeader();
	if (!headers) return false;
	let loading: string | number | undefined;
	try {
		const archive = await getLocalModForUpload(mod);
		if (!archive) return false;
		const title = getTitleFromMod(mod);
		loading = toast.loading(t('uploading_mod', { title }));
		const body = new FormData();
		body.append('file', archive, archive.name);
		body.append('modInfo', JSON.stringify(mod));
		const response = await fetch(baseAddress() + keyPath(archive.name), {
			method: 'PUT',
			headers,
			body
		});
		const reply = (await response.json()) as Partial<ModUploadReply>;
		toast.dismiss(loading);
		if (reply.status !== 'success') {
			toast(t('error'), { duration: 5000 });
			return false;
		}
		await remoteMods.current();
		if (notifySuccess) toast.success(t('sync_mod_completed', { mod: title }));
		return true;
	} catch (failure) {
		logError('Error uploading mod: ' + failureText(failure));
		toast.dismiss(loading);
		return false;
	}
}

/**
 * Fetches the archive under `key` into the mods folder, named as `mod`
 * names it, and adds `mod` to the local mods. An existing archive is
 * replaced only by a complete download. True once the archive is written.
 */
export async function downloadMod(key: string, mod: Mod, t: TranslateFn): Promise<boolean> {
	const headers = getTeamHeader();
	if (!headers) return false;
	const title = getTitleFromMod(mod);
	const loading = toast.loading(t('downloading_mod', { title }));
	try {
		const archive = await modArchivePath(mod);
		if (!archive) {
			toast.dismiss(loading);
			return false;
		}
		processingMods.add(mod.modName);
		try {
			const response = await fetch(baseAddress() + modDownloadPath(key), { headers });
			if (response.status !== 200) {
				toast.error(t('download_mod_failed', { modName: title }));
				toast.dismiss(loading);
				return false;
			}
			const bytes = new Uint8Array(await response.arrayBuffer());
			await fs.writeFile(archive, bytes, { baseDir: 'Document' });
			localMods.update((mods) => new Map(mods).set(modIdentity(mod), mod));
			toast.dismiss(loading);
			toast.success(t('download_mod_completed', { mod: title }));
			return true;
		} finally {
			processingMods.delete(mod.modName);
		}
	} catch (failure) {
		toast(t('error'), { duration: 5000 });
		toast.dismiss(loading);
		logError('Error downloading mod: ' + failureText(failure));
		return false;
	}
}

/**
 * The team's mods on the server, sorted by name; undefined without a team or
 * when the list could not be read. A 401 means the team or its code is no
 * longer valid: the team is dropped from the settings store (not the file).
 */
export async function getModsFromRemote(): Promise<ModResponse[] | undefined> {
	const headers = getTeamHeader();
	if (!headers) return undefined;
	try {
		const response = await fetch(baseAddress() + '/_mods', { headers });
		let list: ModResponse[];
		if (response.status === 401) {
			const kept = { ...get(config), savegameMapping: {} };
			delete kept.teamId;
			delete kept.inviteCode;
			config.set(kept);
			logError('Unauthorized to get mods from remote');
			list = [];
		} else {
			list = (await response.json()) as ModResponse[];
		}
		return [...list].sort((a, b) => a.modInfo.modName.localeCompare(b.modInfo.modName));
	} catch (failure) {
		logError('Error getting mods from remote: ' + failureText(failure));
		return undefined;
	}
}

const isObject = (value: unknown): value is Record<string, unknown> =>
	typeof value === 'object' && value !== null;

// The first text of `texts` for the active language, else the first text of
// the first language of its first element.
function pickText(texts: unknown[]): string | undefined {
	const language = get(currentLanguage);
	const element = texts.find((entry) =>
		isObject(entry) ? language in entry : entry !== '' && entry != null
	);
	const own = isObject(element) ? element[language] : undefined;
	const first = Array.isArray(own) ? own[0] : undefined;
	if (typeof first === 'string' && first !== '') return first;
	const fallback = isObject(texts[0]) ? Object.values(texts[0])[0] : undefined;
	const second = Array.isArray(fallback) ? fallback[0] : undefined;
	return typeof second === 'string' && second !== '' ? second : undefined;
}

/** A mod's title in the active language, else its first title, else its name, else "Unknown". */
export function getTitleFromMod(mod: Pick<Mod, 'titles' | 'modName'>): string {
	if (!Array.isArray(mod.titles)) return mod.modName ? mod.modName : 'Unknown';
	return pickText(mod.titles) ?? mod.modName;
}

/** A mod's description in the active language, else its first one, trimmed; else empty. */
export function getDescriptionFromMod(mod: Pick<Mod, 'description'>): string {
	if (!Array.isArray(mod.description)) return '';
	return (pickText(mod.description) ?? '').trim();
}
