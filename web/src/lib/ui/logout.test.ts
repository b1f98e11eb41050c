import { expect, test, vi } from 'vitest';
import { config } from '$lib/stores/config.store';
import { saveConfig } from '$lib/sync/shared.sync';
import { logout } from './logout';

vi.mock('$lib/sync/shared.sync', () => ({ saveConfig: vi.fn() }));

test('the logout drops the team and the mappings and keeps the name and the language', () => {
	config.set({
		savegameMapping: { savegame1: 'farm/savegames/savegame1.zip' },
		gameDataDirectory: 'My Games',
		teamId: 'farm',
		inviteCode: 'c0de',
		name: 'Ann',
		lang: 'uk'
	});
	logout();
	const saved = vi.mocked(saveConfig).mock.calls[0][0];
	expect(saved).toEqual({
		savegameMapping: {},
		gameDataDirectory: 'My Games',
		name: 'Ann',
		lang: 'uk'
	});
	// Absent, not null: the settings file then holds no team at all.
	expect(JSON.parse(JSON.stringify(saved))).not.toHaveProperty('teamId');
});
