// The mod table's rows.
import type { Mod } from '$lib/sync/records';

export type ModLocation = 'both' | 'local' | 'remote';

/** One row of the mod table: the mod with its title and description in the language of the moment. */
export interface EnhancedMod extends Mod {
	title: string;
	_description: string;
	location: ModLocation;
}

/** Rows in table order: the server's other mods, then local ones, then mods on both sides. */
export function buildModRows(
	otherRemote: Mod[],
	allLocal: Mod[],
	synced: Mod[],
	texts: { title: (mod: Mod) => string; description: (mod: Mod) => string }
): EnhancedMod[] {
	const rows = (mods: Mod[], location: ModLocation) =>
		mods.map((mod): EnhancedMod => ({
			...mod,
			title: texts.title(mod),
			_description: texts.description(mod),
			location
		}));
	return [...rows(otherRemote, 'remote'), ...rows(allLocal, 'local'), ...rows(synced, 'both')];
}

/** The version as the table shows and searches it. */
export const shownVersion = (mod: Pick<Mod, 'version'>) => mod.version.toLowerCase();
