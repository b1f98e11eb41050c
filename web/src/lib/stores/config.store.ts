// The user's settings and the program's version.
import { writable } from 'svelte/store';
import { getVersionNumber, type Config } from '$lib/bridge';
import { failureText, logError, logInfo } from '$lib/logging';

/** The settings as last loaded or saved; written only by saveConfig, loadConfig and the mod list's 401. */
export const config = writable<Config>({ savegameMapping: {}, gameDataDirectory: '' });

/** True once the settings have been loaded from the file; before that, saving them would erase them. */
export const configLoaded = writable(false);

/** The program's version text; "Unknown" when the native side could not tell. */
export const appVersion = writable<string | undefined>(undefined);

getVersionNumber().then(
	(answer) => {
		logInfo('App version:' + answer);
		if (typeof answer === 'string') appVersion.set(answer);
	},
	(failure) => {
		logError('Error fetching app version: ' + failureText(failure));
		appVersion.set('Unknown');
	}
);
