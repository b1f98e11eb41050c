// Records the front end exchanges with the sync server and shows in its tables.

/** One farm of a savegame, as the tables show it. */
export interface SavegameFarm {
	/** The farm's money as the shortest decimal text that reads back as the same number. */
	money: string;
	name: string;
	/** Each player's last nickname. */
	players: string[];
}

/** Texts by language code; a mod lists one or more of these for its titles and descriptions. */
export type LocalizedTexts = Record<string, string[]>;

/** One mod: as the native side reads it, as a savegame lists it, or as the server lists it. */
export interface Mod {
	modName: string;
	version: string;
	/** Archive file name; where absent, `modName` + ".zip". */
	filename?: string;
	titles?: unknown[];
	description?: unknown[];
	/** The hash the savegame records for the mod. */
	fileHash?: string;
	/** Only on mods taken from the server's list: the entry's key. */
	remoteFileName?: string;
}

/** One savegame as the front end scans, shows and uploads it. */
export interface Savegame {
	/** Folder name of the local savegame; on a server entry, the uploader's folder name. */
	id: string;
	creationDate: string;
	map: string;
	/** The savegame's mods; on server entries also just their number. */
	mods: Mod[] | number;
	money: number;
	name: string;
	/** Minutes played, may have a fraction. */
	playTime: number;
	saveDate: string;
	isRemote: boolean;
	farms: SavegameFarm[];
}

/** One entry of the server's savegame list. */
export interface ListObjectResponse {
	key: string;
	size: unknown;
	uploaded: unknown;
	savegameInfo: Savegame;
}

export type SavegameLocation = 'both' | 'local' | 'remote';

/** One row of the savegame table. */
export interface EnhancedSavegame extends Savegame {
	location: SavegameLocation;
	/** Only on "remote" rows, copied from the list entry. */
	info?: { key: string; size: unknown; uploaded: unknown };
}

/** One entry of the server's mod list. */
export interface ModResponse {
	/** The mod's remote key; may begin with "_mods/". */
	key: string;
	modInfo: Mod;
}

/** Answer of creating or joining a team. */
export interface TeamReply {
	status: string;
	/** A translation key naming why the server refused. */
	reason?: string;
	/** Only for a newly created team whose code the server chose. */
	inviteCode?: string;
}

/** Answer of a savegame upload. */
export interface SavegameUploadReply {
	status: string;
	/** The key the server stored the archive under. */
	path: string;
}

/** Answer of a mod upload. */
export interface ModUploadReply {
	status: string;
}

/** The text every map and comparison of the front end knows a mod by. */
export const modIdentity = (mod: Pick<Mod, 'modName' | 'version'>) => mod.modName + mod.version;
