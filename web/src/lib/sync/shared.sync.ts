// Services the sync engine and the screen share: the game data folder, the
// settings, the team request, the playing status and the game commands.
import { get } from 'svelte/store';
import {
	dialog,
	fs,
	loadConfig as loadConfigCommand,
	saveConfig as saveConfigCommand,
	startFarmingSimulator25,
	watchFarmingSimulator25,
	type Config
} from '$lib/bridge';
import { failureText, logError } from '$lib/logging';
import { config, configLoaded } from '$lib/stores/config.store';
import type { Savegame, TeamReply } from './records';
import { baseAddress, documentsDefaultDir, getTeamHeader, joinPath } from './utils';

/**
 * A folder the user picks in the native picker: its path when it holds a
 * "mods" folder, null when it does not, undefined when the user cancelled.
 */
export async function openDir(): Promise<string | null | undefined> {
	const chosen = await dialog.open({ directory: true });
	if (chosen == null) return undefined;
	return (await fs.exists(joinPath(chosen, 'mods'))) ? chosen : null;
}

/**
 * The game data folder: `documentsDefaultDir` (relative to Documents), a
 * folder the user picked, the empty text when the user declined to pick one,
 * or null/undefined (see openDir). Only with `prompt` does a missing default
 * folder lead to a question.
 */
export async function getFS25Dir(prompt = false): Promise<string | null | undefined> {
	try {
		const found = await fs.exists(documentsDefaultDir, { baseDir: 'Document' });
		if (!found && prompt) {
			const accepted = await dialog.confirm(
				"We couldn't find a data-directory for your Farming Simulator 25 game. Please specify.",
				{ title: 'No FS25 directory found', kind: 'warning' }
			);
			return accepted ? await openDir() : '';
		}
		return documentsDefaultDir;
	} catch {
		return openDir();
	}
}

/**
 * Writes the settings and sets the store. Members whose value is undefined are
 * left out of the file, null ones stay; the order is the record's.
 */
export function saveConfig(record: Config): void {
	saveConfigCommand(JSON.stringify(record)).catch(() => {});
	config.set(record);
}

/**
 * Loads the settings for the game data folder (asking for it when the default
 * is missing) and drops mappings of savegames that the scan did not find. The
 * file keeps them until the next save.
 */
export async function loadConfig(savegames: Pick<Savegame, 'id'>[]): Promise<Config> {
	const directory = (await getFS25Dir(true)) ?? '';
	const loaded = await loadConfigCommand(directory);
	const ids = new Set(savegames.map((savegame) => savegame.id));
	const mapping: Record<string, string> = {};
	for (const [id, key] of Object.entries(loaded.savegameMapping ?? {})) {
		if (ids.has(id)) mapping[id] = key;
	}
	loaded.savegameMapping = mapping;
	configLoaded.set(true);
	config.set(loaded);
	return loaded;
}

/**
 * Creates (`isCreate`) or joins a team. Answers the server's reply whatever
 * its status; a transport failure or a reply that is not JSON rejects.
 */
export async function createTeam(
	teamId: string,
	inviteCode: string,
	isCreate: boolean
): Promise<TeamReply> {
	const form = new FormData();
	form.append('teamId', teamId);
	form.append('inviteCode', inviteCode);
	if (isCreate) form.append('isCreate', 'true');
	const response = await fetch(baseAddress() + '/', { method: 'POST', body: form });
	return (await response.json()) as TeamReply;
}

/** Names of the team mates who play now; undefined without a team or on failure. */
export async function getPlayerStatus(): Promise<string[] | undefined> {
	const headers = getTeamHeader();
	if (!headers) return undefined;
	try {
		const response = await fetch(baseAddress() + '/_playerStatus', { headers });
		const names: unknown = await response.json();
		return Array.isArray(names) ? (names as string[]) : [];
	} catch (failure) {
		logError('Error fetching player status ' + failureText(failure));
		return undefined;
	}
}

/** Tells the team whether this player plays now; needs a team and a name. */
export async function changePlayState(playing: boolean): Promise<void> {
	const headers = getTeamHeader();
	const { name } = get(config);
	if (!headers || name == null) return;
	try {
		await fetch(baseAddress() + '/_playerStatus', {
			method: 'POST',
			headers: { ...headers, 'content-type': 'application/json' },
			body: JSON.stringify({ playing, name })
		});
	} catch (failure) {
		logError('Error changing play state ' + failureText(failure));
	}
}

/** Watches the game's process; resolves once the native watcher has seen the game end. */
export async function watchFarmingSimulator(): Promise<void> {
	try {
		await watchFarmingSimulator25();
	} catch (failure) {
		logError('Error watching FS25: ' + failureText(failure));
	}
}

export async function startGame(): Promise<void> {
	try {
		await startFarmingSimulator25();
	} catch (failure) {
		logError('Error starting game: ' + failureText(failure));
	}
}
