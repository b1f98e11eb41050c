// The app's translator: English bundled, every other language loaded on first use.
import { availableLanguages, languagesToImportMap } from '$lib/utils';
import en from './en.json';
import { createTranslator, type Translator } from './runtime';

export { escapeHtml, formatSimple, type Translator } from './runtime';
export { useLanguageChoice, useTranslator } from './context';

export function createAppTranslator(): Translator {
	const others = availableLanguages.filter((code) => code !== 'en');
	return createTranslator({
		defaultLanguage: 'en',
		availableLanguages,
		staticData: { en, ...languagesToImportMap(others) }
	});
}
