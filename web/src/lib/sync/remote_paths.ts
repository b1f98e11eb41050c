// Request paths of the server's archives. Keys go into the path as they
// stand, slashes separating segments; every other character that a path
// segment cannot carry as it is (a blank, "#", "?", "%") is percent-encoded.

/** The path of `key` below the server's base address, with its leading "/". */
export const keyPath = (key: string) => '/' + key.split('/').map(encodeURIComponent).join('/');

/** Where a savegame archive is fetched from: the team's folder and the key's last segment. */
export const savegameDownloadPath = (teamId: string, key: string) =>
	keyPath(`${teamId}/savegames/${key.slice(key.lastIndexOf('/') + 1)}`);

/** Where a mod archive is fetched from: its key, below "_mods/" when it is not already. */
export const modDownloadPath = (key: string) =>
	keyPath(key.startsWith('_mods/') ? key : `_mods/${key}`);
