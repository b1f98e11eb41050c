import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Config } from '$lib/bridge';
import { fakeNative, type RecordedCall } from '$lib/bridge/testing/fake_native';
import { config, configLoaded } from '$lib/stores/config.store';
import { createAppTranslator } from './index';
import { createLanguageChoice, type LanguageChoice } from './language_choice';
import type { Translator } from './runtime';

const stored: Config = {
	savegameMapping: { savegame1: 'Farmers/savegames/savegame1.zip' },
	gameDataDirectory: 'My Games/FarmingSimulator2025',
	teamId: 'Farmers',
	inviteCode: 'k3y',
	name: 'Anna'
};

let calls: RecordedCall[];
let translator: Translator;
let choice: LanguageChoice;

const saved = () =>
	calls.filter((c) => c.command === 'save_config').map((c) => JSON.parse(c.args.config as string));
const asked = () => vi.mocked(translator.changeLanguage).mock.calls.map(([code]) => code);
const languageBecomes = (code: string) =>
	vi.waitFor(() => expect(get(translator.language)).toBe(code));

// What loadConfig does once the file is read.
function settingsArrive(record: Config) {
	configLoaded.set(true);
	config.set(record);
}

beforeEach(() => {
	calls = fakeNative();
	configLoaded.set(false);
	config.set({ savegameMapping: {}, gameDataDirectory: '' });
	translator = createAppTranslator();
	vi.spyOn(translator, 'changeLanguage');
	choice = createLanguageChoice(translator);
});

afterEach(() => {
	choice.stop();
	vi.unstubAllGlobals();
});

describe('the language choice', () => {
	it('a choice before the settings load shows at once and is written into them once they arrive', async () => {
		choice.choose('de');
		await languageBecomes('de');
		expect(saved()).toEqual([]);

		settingsArrive({ ...stored, lang: 'uk' });
		expect(saved()).toEqual([{ ...stored, lang: 'de' }]);
		expect(get(config)).toEqual({ ...stored, lang: 'de' });
		expect(asked()).toEqual(['de']);
		expect(translator.translate('logout')).toBe('Abmelden');
	});

	it('a choice after the settings loaded is saved with everything else kept', async () => {
		settingsArrive(stored);
		expect(saved()).toEqual([]);
		choice.choose('hu');
		expect(saved()).toEqual([{ ...stored, lang: 'hu' }]);
		await languageBecomes('hu');
		expect(translator.translate('sync_mod')).toBe('Mod szinkronizálása');
	});

	it('a stored language is applied once the settings arrive and saved once more', async () => {
		settingsArrive({ ...stored, lang: 'uk' });
		expect(get(translator.language)).toBe('en');
		await languageBecomes('uk');
		expect(saved()).toEqual([{ ...stored, lang: 'uk' }]);
	});

	it.each<[string, Config]>([
		['no stored language', stored],
		['English stored', { ...stored, lang: 'en' }],
		['a null language', { ...stored, lang: null }]
	])('%s: English stays and nothing is written', async (_, record) => {
		settingsArrive(record);
		expect(asked()).toEqual([]);
		expect(saved()).toEqual([]);
	});

	it('a later change of the settings with another language follows it', async () => {
		settingsArrive({ ...stored, lang: 'de' });
		await languageBecomes('de');
		config.set({ ...stored, lang: 'fr', teamId: undefined });
		await languageBecomes('fr');
		expect(saved().map((record) => record.lang)).toEqual(['de', 'fr']);
	});
});
