import { describe, expect, it } from 'vitest';
import { keyPath, modDownloadPath, savegameDownloadPath } from './remote_paths';

describe('remote paths', () => {
	// prettier-ignore
	it.each([
		['a key as it stands', keyPath('Team/savegames/savegame3.zip'), '/Team/savegames/savegame3.zip'],
		['a mod file name', keyPath('FS25_Example.zip'), '/FS25_Example.zip'],
		['characters a path cannot carry', keyPath('My Team/savegames/a#b?c%d.zip'), '/My%20Team/savegames/a%23b%3Fc%25d.zip'],
		['a savegame under the header team, whatever the key names', savegameDownloadPath('Ours', 'Theirs/savegames/savegame2.zip'), '/Ours/savegames/savegame2.zip'],
		['a savegame key without folders', savegameDownloadPath('Ours', 'savegame7.zip'), '/Ours/savegames/savegame7.zip'],
		['a mod key with its folder', modDownloadPath('_mods/FS25_Example.zip'), '/_mods/FS25_Example.zip'],
		['a mod key without it', modDownloadPath('FS25_Example.zip'), '/_mods/FS25_Example.zip']
	])('%s', (_case, path, expected) => {
		expect(path).toBe(expected);
	});
});
