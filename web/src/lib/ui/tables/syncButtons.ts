// What the row buttons of both tables show and do, apart from how they are drawn.
import type { EnhancedSavegame, SavegameLocation } from '$lib/sync/records';
import type { SavegameRowState } from '$lib/sync/sync_decision';
import type { EnhancedMod, ModLocation } from './modRows';
import type { TranslateFn } from '$lib/stores/gameStatus.store';

export type ButtonIcon = 'busy' | 'upload' | 'download' | 'synced';

export interface ButtonState {
	icon: ButtonIcon;
	/** Translation key of the accessible label and the tooltip. */
	label: string;
	disabled: boolean;
	/** The amber mark of a savegame whose two copies differ. */
	badge: boolean;
}

// On both sides a download wins over an upload, as the sync itself decides.
function savegameDirection(location: SavegameLocation, state: SavegameRowState) {
	if (location === 'local') return { icon: 'upload', label: 'upload_savegame' } as const;
	if (location === 'remote') return { icon: 'download', label: 'download_savegame' } as const;
	if (state.canDownload) return { icon: 'download', label: 'download_savegame' } as const;
	if (state.canUpload) return { icon: 'upload', label: 'upload_savegame' } as const;
	return { icon: 'synced', label: 'already_synced' } as const;
}

export function savegameButtonState(
	location: SavegameLocation,
	state: SavegameRowState,
	busy: boolean
): ButtonState {
	const direction = savegameDirection(location, state);
	return {
		icon: busy ? 'busy' : direction.icon,
		label: direction.label,
		disabled: busy || state.isSynced,
		badge: location === 'both' && !state.isSynced
	};
}

const modDirections = {
	both: { icon: 'synced', label: 'sync_mod' },
	local: { icon: 'upload', label: 'upload_mod' },
	remote: { icon: 'download', label: 'download_mod' }
} as const;

export function modButtonState(location: ModLocation, busy: boolean): ButtonState {
	const direction = modDirections[location];
	return {
		icon: busy ? 'busy' : direction.icon,
		label: direction.label,
		disabled: busy || location === 'both',
		badge: false
	};
}

/** The ids or names in transfer; rows that share one are busy together. */
interface ProcessingSet {
	add(value: string): unknown;
	delete(value: string): unknown;
}

export interface SavegameTransfers {
	uploadSavegame(savegame: EnhancedSavegame, t: TranslateFn): Promise<unknown>;
	downloadSavegame(key: string, t: TranslateFn): Promise<unknown>;
	syncSavegame(savegame: EnhancedSavegame, t: TranslateFn): Promise<unknown>;
}

/** The savegame button's click: the row's id is busy until its transfer has returned. */
export async function runSavegameAction(
	row: EnhancedSavegame,
	processing: ProcessingSet,
	transfers: SavegameTransfers,
	t: TranslateFn
): Promise<void> {
	processing.add(row.id);
	try {
		if (row.location === 'local') await transfers.uploadSavegame(row, t);
		else if (row.location === 'remote') {
			if (row.info) await transfers.downloadSavegame(row.info.key, t);
		} else await transfers.syncSavegame(row, t);
	} finally {
		processing.delete(row.id);
	}
}

export interface ModTransfers {
	uploadMod(mod: EnhancedMod, t: TranslateFn): Promise<unknown>;
	downloadMod(key: string, mod: EnhancedMod, t: TranslateFn): Promise<unknown>;
}

/** The mod button's click: the mod's name is busy until its transfer has returned. */
export async function runModAction(
	row: EnhancedMod,
	processing: ProcessingSet,
	transfers: ModTransfers,
	t: TranslateFn
): Promise<void> {
	if (row.location === 'both') return;
	processing.add(row.modName);
	try {
		if (row.location === 'local') await transfers.uploadMod(row, t);
		else if (row.remoteFileName !== undefined)
			await transfers.downloadMod(row.remoteFileName, row, t);
	} finally {
		processing.delete(row.modName);
	}
}
