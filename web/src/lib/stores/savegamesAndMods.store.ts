// Local and server savegames and mods, the lists the tables show, and the
// rows in transfer.
import { derived, get, writable } from 'svelte/store';
import { SvelteSet } from 'svelte/reactivity';
import { getModsFromRemote, getTitleFromMod } from '$lib/sync/mods.sync';
import {
	modIdentity,
	type ListObjectResponse,
	type Mod,
	type ModResponse,
	type Savegame
} from '$lib/sync/records';
import { getSavegamesFromRemote } from '$lib/sync/savegames.sync';
import { config } from './config.store';
import { currentLanguage } from './language.store';

/** Mods by identity (`modName` + `version`). */
export type ModMap = Map<string, Mod>;

export const localSavegames = writable<Savegame[]>([]);
export const localMods = writable<ModMap>(new Map());

function createRemoteSavegames() {
	const { subscribe, set, update } = writable<ListObjectResponse[]>([]);
	return {
		subscribe,
		set,
		update,
		/** Fetches the server's list afresh, keeps it and answers it. */
		async current(): Promise<ListObjectResponse[]> {
			const list = (await getSavegamesFromRemote()) ?? [];
			set(list);
			return list;
		}
	};
}

function createRemoteMods() {
	const { subscribe, set, update } = writable<ModMap>(new Map());
	return {
		subscribe,
		set,
		update,
		/** Fetches the server's mod list afresh, keeps it as a map and answers the list. */
		async current(): Promise<ModResponse[]> {
			const list = (await getModsFromRemote()) ?? [];
			const mods: ModMap = new Map();
			for (const { key, modInfo } of list) {
				mods.set(modIdentity(modInfo), { ...modInfo, remoteFileName: key });
			}
			set(mods);
			return list;
		}
	};
}

export const remoteSavegames = createRemoteSavegames();
export const remoteMods = createRemoteMods();

/** Ids of the savegames in transfer. */
export const processingSavegames = new SvelteSet<string>();
/** Names (`modName`) of the mods in transfer. */
export const processingMods = new SvelteSet<string>();

// Sorted by title in the language active now; equal titles keep their order.
function byTitle(mods: Mod[]): Mod[] {
	const language = get(currentLanguage);
	const titled = mods.map((mod) => ({ mod, title: getTitleFromMod(mod) }));
	titled.sort((a, b) => a.title.localeCompare(b.title, language));
	return titled.map(({ mod }) => mod);
}

/** Mods the local savegames use that only the server has. */
export const remoteModsFromSavegames = derived(
	[localSavegames, localMods, remoteMods],
	([$savegames, $local, $remote]) => {
		const identities = new Set<string>();
		for (const savegame of $savegames) {
			if (!Array.isArray(savegame.mods)) continue;
			for (const mod of savegame.mods) identities.add(modIdentity(mod));
		}
		const needed: Mod[] = [];
		for (const identity of identities) {
			const remote = $remote.get(identity);
			if (identity.startsWith('FS25_') && !$local.has(identity) && remote) needed.push(remote);
		}
		return byTitle(needed);
	}
);

/** Server mods that are not installed. */
export const otherRemoteMods = derived(
	[localSavegames, localMods, remoteMods],
	([, $local, $remote]) =>
		byTitle([...$remote].filter(([id]) => !$local.has(id)).map(([, mod]) => mod))
);

/** Installed mods the server lacks. */
export const allLocalMods = derived([localMods, remoteMods], ([$local, $remote]) =>
	byTitle([...$local].filter(([id]) => !$remote.has(id)).map(([, mod]) => mod))
);

/** Installed mods the server has too. */
export const syncedMods = derived([localMods, remoteMods], ([$local, $remote]) =>
	byTitle([...$local].filter(([id]) => $remote.has(id)).map(([, mod]) => mod))
);

// Keys the server lists, and whether the settings map a savegame to one of them.
const hasServerCopy = (
	savegame: Savegame,
	mapping: Record<string, string>,
	listed: Set<string>
) => {
	const key = mapping[savegame.id];
	return key !== undefined && listed.has(key);
};

/** Local savegames whose mapped copy the server lists ("both" rows). */
export const savegamesWithRemote = derived(
	[localSavegames, config, remoteSavegames],
	([$savegames, $config, $remote]) => {
		const listed = new Set($remote.map((entry) => entry.key));
		return $savegames.filter((s) => hasServerCopy(s, $config.savegameMapping, listed));
	}
);

/** Local savegames without a listed copy ("local" rows). */
export const localOnlySavegames = derived(
	[localSavegames, config, remoteSavegames],
	([$savegames, $config, $remote]) => {
		const listed = new Set($remote.map((entry) => entry.key));
		return $savegames.filter((s) => !hasServerCopy(s, $config.savegameMapping, listed));
	}
);

/** Server savegames that no local savegame maps to ("remote" rows). */
export const remoteOnlySavegames = derived([config, remoteSavegames], ([$config, $remote]) => {
	const mapped = new Set(Object.values($config.savegameMapping));
	return $remote.filter((entry) => !mapped.has(entry.key));
});
