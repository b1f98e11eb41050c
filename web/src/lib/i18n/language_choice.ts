// Choosing the page's language and keeping the choice in the settings. A
// choice made before the settings have loaded is shown at once but written
// only once they have, into the loaded record, so the stored team, name and
// mappings survive; the stored language then does not override it.
import { get } from 'svelte/store';
import { failureText, logError } from '$lib/logging';
import { config, configLoaded } from '$lib/stores/config.store';
import { saveConfig } from '$lib/sync/shared.sync';
import type { Translator } from './runtime';

export interface LanguageChoice {
	/** What the user does in the language switch. */
	choose(code: string): void;
	/** Stops following the settings. */
	stop(): void;
}

export function createLanguageChoice(translator: Translator): LanguageChoice {
	// The language last asked for; the runtime's own changes once its table has loaded.
	let requested = get(translator.language);
	let held: string | undefined;

	function choose(code: string) {
		requested = code;
		translator
			.changeLanguage(code)
			.catch((failure) => logError('Error changing language: ' + failureText(failure)));
		if (get(configLoaded)) saveConfig({ ...get(config), lang: code });
		else held = code;
	}

	const stop = config.subscribe((settings) => {
		if (!get(configLoaded)) return;
		if (held !== undefined) {
			const code = held;
			held = undefined;
			saveConfig({ ...settings, lang: code });
		} else if (settings.lang != null && settings.lang !== requested) {
			choose(settings.lang);
		}
	});

	return { choose, stop };
}
