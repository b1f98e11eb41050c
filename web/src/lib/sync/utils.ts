// The sync server's address, the team headers and the conventions every
// request function shares.
import { get } from 'svelte/store';
import { pageSettings } from '$lib/bridge';
import { config } from '$lib/stores/config.store';

/** Separator of the paths the front end builds: the platform's own. */
export const pathSeparator = /Windows/.test(globalThis.navigator?.userAgent ?? '') ? '\\' : '/';

/** Joins path parts with the platform's separator. */
export const joinPath = (...parts: string[]) => parts.join(pathSeparator);

/** The game's data folder, relative to the user's Documents folder. */
export const documentsDefaultDir = joinPath('My Games', 'FarmingSimulator2025');

/** The sync server's base address: scheme, host and port, no trailing slash. */
export function baseAddress(): string {
	return pageSettings().syncServerUrl.replace(/\/+$/, '');
}

export type TeamHeaders = Record<string, string>;

/**
 * Headers of every team request, from the settings as they are now; null while
 * the settings name no team. The invite code goes along whenever the settings
 * hold one: the server checks it on every team request.
 */
export function getTeamHeader(): TeamHeaders | null {
	const { lang, teamId, inviteCode } = get(config);
	const headers: TeamHeaders = {};
	if (lang != null) headers.lang = lang;
	if (teamId == null || teamId === '') return null;
	headers.teamId = teamId;
	if (inviteCode != null && inviteCode !== '') headers.inviteCode = inviteCode;
	return headers;
}

const savegameNumber = (key: string): bigint => {
	const segment = key
		.slice(key.lastIndexOf('/') + 1)
		.replace('savegame', '')
		.replace('.zip', '');
	const digits = /^\d+/.exec(segment);
	return digits ? BigInt(digits[0]) : 0n;
};

/**
 * The key of a savegame's first upload: the team's folder and a number one
 * above every number the listed keys carry (a key without one counts as 0),
 * so no listed key is reused.
 */
export function newSavegameKey(listed: { key: string }[], teamId: string | null | undefined) {
	let highest = 0n;
	for (const { key } of listed) {
		const number = savegameNumber(key);
		if (number > highest) highest = number;
	}
	if (teamId == null || teamId === '') throw new Error('No teamId found in config');
	return `${teamId}/savegames/savegame${highest + 1n}.zip`;
}
