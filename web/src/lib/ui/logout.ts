// Leaving the team: the name and the language stay for the next one.
import { get } from 'svelte/store';
import { config } from '$lib/stores/config.store';
import { saveConfig } from '$lib/sync/shared.sync';

export function logout() {
	saveConfig({ ...get(config), teamId: undefined, inviteCode: undefined, savegameMapping: {} });
}
