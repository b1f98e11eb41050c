import { get } from 'svelte/store';
import { describe, expect, it, vi } from 'vitest';
import { createTranslator, formatSimple } from './runtime';

describe('formatSimple', () => {
	it.each<[string, string, Record<string, unknown>, string]>([
		['one placeholder', 'Mods: {number}', { number: 4 }, 'Mods: 4'],
		['blanks inside the braces', 'Mods: { local }/{number }', { local: 1, number: 2 }, 'Mods: 1/2'],
		['the same placeholder twice', '{a} and {a}', { a: 'x' }, 'x and x'],
		['a missing value', 'Mod {mod} synced', {}, 'invalid'],
		['one of two missing', 'Mods: {local}/{number}', { local: 1 }, 'invalid'],
		['null is a value', 'Hi {name}', { name: null }, 'Hi null'],
		['no placeholders', 'Plain text', {}, 'Plain text'],
		['braces that are no placeholder', 'a {b-c} { }', {}, 'a {b-c} { }'],
		['markup stays', '<b>Team</b> {teamId}', { teamId: 'Farmers' }, '<b>Team</b> Farmers'],
		['a value that looks like a placeholder', '{a}{b}', { a: '{b}', b: 'B' }, '{b}B']
	])('%s', (_, text, params, expected) => expect(formatSimple(text, params)).toBe(expected));
});

describe('createTranslator', () => {
	const tables = () => ({
		en: { hello: 'Hello {name}', only_en: 'English only', team_header: '<b>Team</b> {teamId}' },
		de: vi.fn(async () => ({ hello: 'Hallo {name}', team_header: '<b>Team</b> {teamId}' })),
		broken: vi.fn(async () => {
			throw new Error('chunk failed');
		})
	});
	const make = (data = tables()) => ({
		data,
		translator: createTranslator({
			defaultLanguage: 'en',
			availableLanguages: ['en', 'de', 'broken'],
			staticData: data
		})
	});

	it('translates in the default language without loading anything', () => {
		const { data, translator } = make();
		expect(translator.translate('hello', { name: 'Anna' })).toBe('Hello Anna');
		expect(get(translator.t)('only_en')).toBe('English only');
		expect(get(translator.language)).toBe('en');
		expect(data.de).not.toHaveBeenCalled();
	});

	it('loads a table once, switches, and shows keys the table lacks as the key', async () => {
		const { data, translator } = make();
		const seen: string[] = [];
		const stop = translator.t.subscribe((t) => seen.push(t('hello', { name: 'x' })));
		await translator.changeLanguage('de');
		expect(get(translator.language)).toBe('de');
		expect(translator.translate('hello', { name: 'Bert' })).toBe('Hallo Bert');
		expect(translator.translate('only_en')).toBe('only_en');
		expect(translator.translate('hello')).toBe('invalid');
		await translator.changeLanguage('en');
		await translator.changeLanguage('de');
		expect(data.de).toHaveBeenCalledOnce();
		expect(seen).toEqual(['Hello x', 'Hallo x', 'Hello x', 'Hallo x']);
		stop();
	});

	it('of two changes in flight the later one wins', async () => {
		const { translator } = make();
		const toGerman = translator.changeLanguage('de');
		const back = translator.changeLanguage('en');
		await Promise.all([toGerman, back]);
		expect(get(translator.language)).toBe('en');
	});

	it.each([['broken'], ['xx']])(
		'a language whose table cannot be had (%s) keeps the current one',
		async (code) => {
			const { translator } = make();
			await expect(translator.changeLanguage(code)).rejects.toThrow();
			expect(get(translator.language)).toBe('en');
			expect(translator.translate('only_en')).toBe('English only');
		}
	);

	it('escapes the parameters of a text with markup, and only those', () => {
		const { translator } = make();
		const attack = '<img src=x onerror=alert(1)> & "Co"';
		expect(translator.translateMarkup('team_header', { teamId: attack })).toBe(
			'<b>Team</b> &lt;img src=x onerror=alert(1)&gt; &amp; &quot;Co&quot;'
		);
		expect(translator.translateMarkup('team_header')).toBe('invalid');
	});
});

describe('markup from a translation shown in the page', () => {
	it('holds one bold element and the team name as plain text', () => {
		const translator = createTranslator({
			defaultLanguage: 'en',
			availableLanguages: ['en'],
			staticData: { en: { team_header: '<b>Team</b> {teamId}' } }
		});
		const name = '<img src=x onerror="window.hacked=1">';
		const shown = document.createElement('div');
		shown.innerHTML = translator.translateMarkup('team_header', { teamId: name });
		expect(shown.querySelectorAll('*')).toHaveLength(1);
		expect(shown.querySelector('b')?.textContent).toBe('Team');
		expect(shown.textContent).toBe('Team ' + name);
	});
});
