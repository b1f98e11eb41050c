// The language list and small helpers the screen shares.
import { clsx, type ClassValue } from 'clsx';
import { cubicOut } from 'svelte/easing';
import type { TransitionConfig } from 'svelte/transition';
import { twMerge } from 'tailwind-merge';

/** Translation table: key to text with `{name}` placeholders. */
export type TranslationTable = Record<string, string>;
export type TableLoader = () => Promise<TranslationTable>;

export const availableLanguages = [
	'de',
	'cs',
	'en',
	'es',
	'fr',
	'nl',
	'ru',
	'uk',
	'it',
	'pl',
	'hu'
] as const;
export type Language = (typeof availableLanguages)[number];

// Each table is a file of its own in the build, fetched the first time it is needed.
const tableModules = import.meta.glob<TranslationTable>('./i18n/*.json', { import: 'default' });

/** The loader of each given language's table. */
export function languagesToImportMap(codes: readonly string[]): Record<string, TableLoader> {
	const loaders: Record<string, TableLoader> = {};
	for (const code of codes) {
		const load = tableModules[`./i18n/${code}.json`];
		if (load) loaders[code] = load;
	}
	return loaders;
}

/** The text with its first character upper-cased. */
export const capitalize = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

/** Joins class names; of two conflicting utility classes the later one wins. */
export const cn = (...inputs: ClassValue[]) => twMerge(clsx(inputs));

export interface FlyAndScaleParams {
	y?: number;
	start?: number;
	duration?: number;
}

/** Dialogs and tooltips: slide down into place while growing and fading in. */
export function flyAndScale(
	node: Element,
	{ y = -8, start = 0.95, duration = 200 }: FlyAndScaleParams = {}
): TransitionConfig {
	const own = getComputedStyle(node).transform;
	const kept = own === 'none' || own === '' ? '' : own + ' ';
	return {
		duration,
		delay: 0,
		easing: cubicOut,
		css: (t) => {
			const offset = (1 - t) * y;
			const scale = start + (1 - start) * t;
			return `transform: ${kept}translate3d(0, ${offset}px, 0) scale(${scale}); opacity: ${t}`;
		}
	};
}

export const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));
