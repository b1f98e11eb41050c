// Mods on the sync server, and the texts a mod is shown with.
import { get } from 'svelte/store';
import { failureText, logError } from '$lib/logging';
import { config } from '$lib/stores/config.store';
import { currentLanguage } from '$lib/stores/language.store';
import type { Mod, ModResponse } from './records';
import { baseAddress, getTeamHeader } from './utils';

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
