import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeNative, type RecordedCall } from '$lib/bridge/testing/fake_native';
import { config, configLoaded } from '$lib/stores/config.store';
import { createAppTranslator } from '$lib/i18n';
import { createLanguageChoice } from '$lib/i18n/language_choice';
import LanguageSwitch from './LanguageSwitch.svelte';
import WithTranslation from './testing/WithTranslation.svelte';

let calls: RecordedCall[];
let stopChoice = () => {};

beforeEach(() => {
	calls = fakeNative();
	configLoaded.set(true);
	config.set({ savegameMapping: {}, gameDataDirectory: '', teamId: 'Farmers' });
});

afterEach(() => {
	stopChoice();
	vi.unstubAllGlobals();
});

function mount() {
	const translator = createAppTranslator();
	const choice = createLanguageChoice(translator);
	stopChoice = choice.stop;
	render(WithTranslation, { translator, choice, component: LanguageSwitch });
	return translator;
}

const names = () => screen.getAllByRole('option').map((option) => option.textContent?.trim());

describe('LanguageSwitch', () => {
	it('lists the eleven languages by their names in the active language, with their click events', async () => {
		mount();
		const button = screen.getByRole('button', { name: 'English' });
		await fireEvent.click(button);
		expect(names()).toEqual([
			'German',
			'Czech',
			'English',
			'Spanish',
			'French',
			'Dutch',
			'Russian',
			'Ukrainian',
			'Italian',
			'Polish',
			'Hungarian'
		]);
		const events = screen
			.getAllByRole('option')
			.map((option) => option.querySelector('button')?.dataset.umamiEvent);
		expect(events[0]).toBe('change_language_de');
		expect(events[10]).toBe('change_language_hu');
	});

	it('choosing Hungarian saves it, closes the list and names the languages in Hungarian', async () => {
		const translator = mount();
		await fireEvent.click(screen.getByRole('button', { name: 'English' }));
		await fireEvent.click(screen.getByRole('button', { name: 'Hungarian' }));
		const saved = calls.filter((c) => c.command === 'save_config');
		expect(saved.map((c) => JSON.parse(c.args.config as string).lang)).toEqual(['hu']);
		await waitFor(() => expect(screen.queryByRole('listbox')).toBeNull());
		const button = await screen.findByRole('button', { name: 'Magyar' });
		await fireEvent.click(button);
		expect(names()[0]).toBe('Német');
		expect(translator.translate('sync_mod')).toBe('Mod szinkronizálása');
	});
});
