// The translation runtime: flat tables of `{name}` texts, English bundled, the
// other languages fetched the first time they are chosen. A key missing from
// the active table shows as the key; there is no fallback language.
import { derived, get, writable, type Readable } from 'svelte/store';
import type { TranslateFn, TranslateParams } from '$lib/stores/gameStatus.store';
import type { TableLoader, TranslationTable } from '$lib/utils';

const placeholder = /\{\s*(\w+)\s*\}/g;

/**
 * Puts each parameter's string form in place of its `{name}`. A text whose
 * placeholder gets no value gives "invalid" in place of the whole text.
 */
export function formatSimple(text: string, params: TranslateParams = {}): string {
	let missing = false;
	const formatted = text.replace(placeholder, (_, name: string) => {
		const value = params[name];
		if (value === undefined) missing = true;
		return String(value);
	});
	return missing ? 'invalid' : formatted;
}

const markupEscapes: Record<string, string> = {
	'&': '&amp;',
	'<': '&lt;',
	'>': '&gt;',
	'"': '&quot;',
	"'": '&#39;'
};

/** The text as HTML that shows it literally. */
export const escapeHtml = (text: string) => text.replace(/[&<>"']/g, (c) => markupEscapes[c]);

export interface TranslatorOptions {
	defaultLanguage: string;
	availableLanguages: readonly string[];
	/** A table, or the loader of one, per language; the default language's must be a table. */
	staticData: Record<string, TranslationTable | TableLoader>;
}

export interface Translator {
	/** The active language's code. */
	language: Readable<string>;
	/** The translate function of the active language; a new one after each change. */
	t: Readable<TranslateFn>;
	/** Translates in whatever language is active at the call. */
	translate: TranslateFn;
	/** As translate, for a text with markup: the parameters are escaped, so they show as text. */
	translateMarkup: TranslateFn;
	/**
	 * Loads the language's table if needed, then makes it active. Of several
	 * changes in flight the last one asked for wins. Rejects when the table
	 * cannot be loaded; the active language then stays.
	 */
	changeLanguage(code: string): Promise<void>;
}

export function createTranslator(options: TranslatorOptions): Translator {
	const tables = new Map<string, TranslationTable>();
	const loading = new Map<string, Promise<TranslationTable>>();
	for (const [code, data] of Object.entries(options.staticData)) {
		if (typeof data !== 'function') tables.set(code, data);
	}
	if (!tables.has(options.defaultLanguage)) {
		throw new Error(`no table for the default language ${options.defaultLanguage}`);
	}

	const language = writable(options.defaultLanguage);
	let latest = 0;

	const lookup = (key: string, params?: TranslateParams) => {
		const text = tables.get(get(language))?.[key];
		return text === undefined ? key : formatSimple(text, params);
	};
	const translate: TranslateFn = (key, params) => lookup(key, params);
	const translateMarkup: TranslateFn = (key, params = {}) => {
		const escaped: TranslateParams = {};
		for (const [name, value] of Object.entries(params)) {
			escaped[name] = value === undefined ? undefined : escapeHtml(String(value));
		}
		return lookup(key, escaped);
	};

	async function tableOf(code: string): Promise<TranslationTable> {
		const known = tables.get(code);
		if (known) return known;
		const data = options.staticData[code];
		if (typeof data !== 'function' || !options.availableLanguages.includes(code)) {
			throw new Error(`no translations for language ${code}`);
		}
		let pending = loading.get(code);
		if (!pending) {
			pending = data().finally(() => loading.delete(code));
			loading.set(code, pending);
		}
		const table = await pending;
		tables.set(code, table);
		return table;
	}

	return {
		language: { subscribe: language.subscribe },
		t: derived(language, () => (key: string, params?: TranslateParams) => lookup(key, params)),
		translate,
		translateMarkup,
		async changeLanguage(code) {
			const request = ++latest;
			await tableOf(code);
			if (request === latest) language.set(code);
		}
	};
}
