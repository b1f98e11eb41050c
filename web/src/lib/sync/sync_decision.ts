// Which copy of a savegame wins, and what a savegame row offers, decided from
// save date, play time and mod count alone.
import { modIdentity, type Mod } from './records';
import { saveDatePoint } from './save_date';

/** What the comparison reads of a savegame, local or as the server lists it. */
export interface SavegameProgress {
	saveDate: string;
	playTime: number;
	/** The mods, or (in server entries) just their number. */
	mods: unknown;
}

/**
 * The outcome of comparing a local savegame with its server copy:
 * "first-upload" when there is no server copy, "download" or "upload" when
 * one side wins, "equal" when neither does.
 */
export type SyncDirection = 'first-upload' | 'download' | 'upload' | 'equal';

/** The number of mods a savegame lists: a number as it stands, a list by its length. */
export function modCount(mods: unknown): number {
	if (Array.isArray(mods)) return mods.length;
	return typeof mods === 'number' && Number.isFinite(mods) ? mods : 0;
}

// Comparisons of save dates are false when either side has no point in time.
const later = (a: number | undefined, b: number | undefined) =>
	a !== undefined && b !== undefined && a > b;

/**
 * Decides the sync of `local` against its server copy `remote`. The server
 * copy wins when it is later or has more play time. Otherwise a different
 * mod count decides for the side that is newer: the server copy unless the
 * local copy is later or has more play time, so newer progress is never
 * overwritten by an older copy. With equal mod counts a local copy that is
 * later or differs in play time is sent.
 */
export function decideSync(local: SavegameProgress, remote?: SavegameProgress): SyncDirection {
	if (remote === undefined) return 'first-upload';
	const dl = saveDatePoint(local.saveDate);
	const dr = saveDatePoint(remote.saveDate);
	const pl = local.playTime;
	const pr = remote.playTime;
	if (later(dr, dl) || pr > pl) return 'download';
	const localNewer = later(dl, dr) || pl > pr;
	if (modCount(remote.mods) !== modCount(local.mods)) return localNewer ? 'upload' : 'download';
	return localNewer || pr !== pl ? 'upload' : 'equal';
}

/** What a savegame row shows and offers. */
export interface SavegameRowState {
	isSynced: boolean;
	canUpload: boolean;
	canDownload: boolean;
}

export interface RowStateInput {
	local: SavegameProgress & { mods: { modName: string; version: string }[] };
	/** Where the row stands: "both", "local" or "remote". */
	location: string;
	/** The server copy the settings pair the savegame with, if the server list holds it. */
	counterpart?: SavegameProgress;
	/** Identities (modName + version) of the mods installed locally. */
	localModIds: Iterable<string>;
}

/** How many of the savegame's mods the local mod identities (modName + version) name. */
export function presentModCount(
	mods: Pick<Mod, 'modName' | 'version'>[],
	localModIds: Iterable<string>
): number {
	const needed = new Set(mods.map(modIdentity));
	let present = 0;
	for (const id of localModIds) if (needed.has(id)) present++;
	return present;
}

/**
 * The row's state from the lists as they stand, without asking the server.
 * Without a server copy it compares against the epoch and no play time.
 */
export function savegameRowState({
	local,
	location,
	counterpart,
	localModIds
}: RowStateInput): SavegameRowState {
	const modsMissing = presentModCount(local.mods, localModIds) !== local.mods.length;
	const dl = saveDatePoint(local.saveDate);
	const dr = counterpart ? saveDatePoint(counterpart.saveDate) : 0;
	const pr = counterpart?.playTime ?? 0;
	const pl = local.playTime;
	const sameDate = dl !== undefined && dr !== undefined && dl === dr;
	return {
		isSynced:
			location === 'both' && counterpart !== undefined && sameDate && pr === pl && !modsMissing,
		canUpload: later(dl, dr) || pr < pl,
		canDownload: later(dr, dl) || pr > pl || modsMissing
	};
}
