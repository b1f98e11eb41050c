// Fetches the server lists whenever the settings name another team.
import { remoteMods, remoteSavegames } from '$lib/stores/savegamesAndMods.store';
import type { PageState } from './pageState.svelte';

/**
 * Call with the settings' team at each change of the settings. Leaving a team
 * fetches and clears nothing: the lists stay until the next team's arrive.
 */
export function followTeam(page: PageState, teamId: string | null | undefined) {
	if (teamId === page.lastTeamId) return;
	page.lastTeamId = teamId;
	if (typeof teamId !== 'string' || teamId === '') return;
	void remoteMods.current();
	void remoteSavegames.current();
}
