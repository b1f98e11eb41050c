// Hands the layout's translator and language choice to every component below it.
import { getContext, setContext } from 'svelte';
import type { LanguageChoice } from './language_choice';
import type { Translator } from './runtime';

const translatorKey = Symbol('translator');
const choiceKey = Symbol('language choice');

export function provideTranslation(translator: Translator, choice: LanguageChoice): void {
	setContext(translatorKey, translator);
	setContext(choiceKey, choice);
}

/** The translator: `$t(key, params)` in markup; `translateMarkup` for texts with markup. */
export function useTranslator(): Translator {
	const translator = getContext<Translator | undefined>(translatorKey);
	if (!translator) throw new Error('useTranslator needs the TranslationProvider above it');
	return translator;
}

/** Choosing a language the way the language switch does. */
export function useLanguageChoice(): LanguageChoice {
	const choice = getContext<LanguageChoice | undefined>(choiceKey);
	if (!choice) throw new Error('useLanguageChoice needs the TranslationProvider above it');
	return choice;
}
