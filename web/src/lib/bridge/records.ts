// Records the native commands answer, as the page reads them.

/** The user's settings (config.json). Absent optional fields arrive as null. */
export interface Config {
	savegameMapping: Record<string, string>;
	gameDataDirectory: string;
	teamId?: string | null;
	inviteCode?: string | null;
	name?: string | null;
	lang?: string | null;
}

/** One mod of the game's mods folder, from its modDesc.xml. */
export interface SimplifiedModDesc {
	filename: string;
	version: string;
	modName: string;
	titles: unknown;
	description: unknown;
}

/**
 * One career savegame: careerSavegame.xml with farms.xml merged in as `farms`.
 * Its many fields are read where the savegame tables need them.
 */
export type CareerSavegame = { farms: unknown } & Record<string, unknown>;
