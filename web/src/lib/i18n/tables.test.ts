import { describe, expect, it } from 'vitest';
import { availableLanguages, languagesToImportMap, type TranslationTable } from '$lib/utils';
import en from './en.json';

const placeholders = (text: string) =>
	[...text.matchAll(/\{\s*(\w+)\s*\}/g)].map((m) => m[1]).sort();
const tags = (text: string) =>
	[...text.matchAll(/<\/?\w+>/g)].map((m) => m[0].replace(/\w+/, 'tag'));

const loaders = languagesToImportMap(availableLanguages);

describe('translation tables', () => {
	it('English has the 133 keys and bundles with the page; every language has a loader', () => {
		expect(Object.keys(en)).toHaveLength(133);
		expect(Object.keys(loaders).sort()).toEqual([...availableLanguages].sort());
	});

	it.each(availableLanguages)(
		'%s has every key, the same placeholders and markup',
		async (code) => {
			const table: TranslationTable = await loaders[code]();
			expect(Object.keys(table).sort()).toEqual(Object.keys(en).sort());
			for (const [key, english] of Object.entries(en)) {
				const text = table[key];
				expect(text.trim(), key).not.toBe('');
				expect(placeholders(text), key).toEqual(placeholders(english));
				expect(tags(text), key).toEqual(tags(english));
			}
			expect(table.window_title).toBe('Croplink 25');
			expect(table.savegames_loading_error).toContain('%LocalAppData%\\de.croplink-25.app\\logs');
			expect(table.playtime_entry.split('\n')).toHaveLength(2);
		}
	);

	it('languagesToImportMap gives loaders for the codes asked for only', () => {
		expect(Object.keys(languagesToImportMap(['de', 'hu', 'zz']))).toEqual(['de', 'hu']);
	});
});
