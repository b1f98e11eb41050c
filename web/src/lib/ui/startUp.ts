// The page's start-up: local savegames, settings and mods, each step on its own.
import { get } from 'svelte/store';
import { toast } from 'svelte-sonner';
import { path } from '$lib/bridge';
import { failureText, logError } from '$lib/logging';
import { localSavegames } from '$lib/stores/savegamesAndMods.store';
import { loadConfig } from '$lib/sync/shared.sync';
import { getSavegamesFromDir } from '$lib/sync/savegames.sync';
import { getLocalMods } from '$lib/sync/mods.sync';
import { copyWithToast } from './clipboard';
import type { PageState } from './pageState.svelte';
import type { TranslateFn } from '$lib/stores/gameStatus.store';

/** The Windows log folder the message names, copied where this system's own is unknown. */
const windowsLogFolder = '%LocalAppData%\\de.croplink-25.app\\logs';

// The folder the log is really in on this system, worked out before the
// toast shows, so that its button copies at once, inside the click.
async function logFolder(): Promise<string> {
	try {
		return await path.resolve('AppLocalData', 'logs');
	} catch {
		return windowsLogFolder;
	}
}

async function showSavegamesError(t: TranslateFn) {
	const folder = await logFolder();
	toast.error(t('savegames_loading_error'), {
		duration: 20_000,
		dismissable: false,
		action: {
			label: t('copy_path'),
			onClick: () => {
				void copyWithToast(folder, t);
				toast.dismiss();
			}
		}
	});
}

/** Runs the start-up steps; each failing step shows its toast and logs, and the next runs. */
export async function startUp(page: PageState, t: TranslateFn) {
	try {
		localSavegames.set((await getSavegamesFromDir()) ?? []);
	} catch (failure) {
		logError('Error loading local savegames from dir ' + failureText(failure));
		await showSavegamesError(t);
	}
	try {
		await loadConfig(get(localSavegames));
	} catch (failure) {
		toast.error(t('config_loading_error'));
		logError('Error loading config from dir ' + failureText(failure));
	}
	try {
		await getLocalMods();
	} catch (failure) {
		toast.error(t('mods_loading_error'));
		logError('Error loading mods from dir ' + failureText(failure));
	}
	page.loading = false;
}
