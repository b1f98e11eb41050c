import { describe, expect, test } from 'vitest';
import type { Config } from '$lib/bridge';
import { chooseRegion, PageState, showsLogout, type Region } from './pageState.svelte';

const settings = (fields: Partial<Config>): Config => ({
	savegameMapping: {},
	gameDataDirectory: '',
	...fields
});

describe('the region below the logo', () => {
	const cases: [string, Partial<Config>, boolean, boolean, Region][] = [
		['a team without a name asks for the name', { teamId: 'farm' }, false, false, 'name'],
		['a null name counts as none', { teamId: 'farm', name: null }, false, false, 'name'],
		['a named player sees the team', { teamId: 'farm', name: 'Ann' }, false, false, 'team'],
		[
			'the greeting brings the name form back',
			{ teamId: 'farm', name: 'Ann' },
			true,
			false,
			'name'
		],
		['an empty team name is a team', { teamId: '', name: 'Ann' }, false, false, 'team'],
		[
			'a stored team shows before the scans end',
			{ teamId: 'farm', name: 'A' },
			false,
			true,
			'team'
		],
		['no team while loading', {}, false, true, 'loading'],
		['a null team while loading', { teamId: null, name: 'Ann' }, true, true, 'loading'],
		['no team once loaded', { name: 'Ann' }, true, false, 'join']
	];
	test.each(cases)('%s', (_, fields, showName, loading, region) => {
		expect(chooseRegion(settings(fields), showName, loading)).toBe(region);
	});

	test.each([
		[{ teamId: 'farm' }, true],
		[{ teamId: '' }, false],
		[{ teamId: null }, false],
		[{}, false]
	] as [Partial<Config>, boolean][])('logout shown for %o: %s', (fields, shown) => {
		expect(showsLogout(settings(fields))).toBe(shown);
	});
});

test('a change of step clears the shown reason', () => {
	const page = new PageState();
	page.goToStep('join');
	page.createTeamError = 'wrong_invite_code';
	page.goToStep('choose');
	expect(page.createTeamError).toBeNull();
	expect(page.joinStep).toBe('choose');
});
