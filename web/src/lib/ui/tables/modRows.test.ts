import { expect, test } from 'vitest';
import type { Mod } from '$lib/sync/records';
import { buildModRows, shownVersion } from './modRows';

const mod = (modName: string, version = '1.0.0.0'): Mod => ({ modName, version });

test('remote, then local, then both, with title and description of the moment', () => {
	let language = 'en';
	const texts = {
		title: (m: Mod) => `${m.modName} title ${language}`,
		description: (m: Mod) => `${m.modName} text ${language}`
	};
	const rows = buildModRows(
		[mod('FS25_R')],
		[mod('FS25_L1'), mod('FS25_L2')],
		[mod('FS25_B')],
		texts
	);
	expect(rows.map((row) => [row.modName, row.location, row.title, row._description])).toEqual([
		['FS25_R', 'remote', 'FS25_R title en', 'FS25_R text en'],
		['FS25_L1', 'local', 'FS25_L1 title en', 'FS25_L1 text en'],
		['FS25_L2', 'local', 'FS25_L2 title en', 'FS25_L2 text en'],
		['FS25_B', 'both', 'FS25_B title en', 'FS25_B text en']
	]);
	language = 'de';
	expect(buildModRows([], [], [mod('FS25_B')], texts)[0].title).toBe('FS25_B title de');
});

test.each([
	['1.0.0.0-BETA', '1.0.0.0-beta'],
	['1.2.0.0', '1.2.0.0'],
	['Ä1', 'ä1']
])('version %s shows as %s', (version, shown) => {
	expect(shownVersion({ version })).toBe(shown);
});
