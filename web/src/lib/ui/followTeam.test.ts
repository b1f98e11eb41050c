import { beforeEach, expect, test, vi } from 'vitest';
import { remoteMods, remoteSavegames } from '$lib/stores/savegamesAndMods.store';
import { followTeam } from './followTeam';
import { PageState } from './pageState.svelte';

beforeEach(() => {
	vi.restoreAllMocks();
	vi.spyOn(remoteMods, 'current').mockResolvedValue([]);
	vi.spyOn(remoteSavegames, 'current').mockResolvedValue([]);
});

const fetches = () => [
	vi.mocked(remoteMods.current).mock.calls.length,
	vi.mocked(remoteSavegames.current).mock.calls.length
];

test.each([
	['a new team fetches both lists', ['farm'], [1, 1]],
	['the same team again fetches nothing more', ['farm', 'farm'], [1, 1]],
	['another team fetches again', ['farm', 'other'], [2, 2]],
	['leaving a team fetches nothing', ['farm', undefined], [1, 1]],
	['an empty team name fetches nothing', [''], [0, 0]],
	['a null team fetches nothing', [null], [0, 0]],
	['coming back after a logout fetches again', ['farm', undefined, 'farm'], [2, 2]]
] as [string, (string | null | undefined)[], number[]][])('%s', (_, teams, counts) => {
	const page = new PageState();
	for (const team of teams) followTeam(page, team);
	expect(fetches()).toEqual(counts);
	expect(page.lastTeamId).toBe(teams.at(-1));
});
