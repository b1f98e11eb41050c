import { describe, expect, test, vi } from 'vitest';
import { SvelteSet } from 'svelte/reactivity';
import type { EnhancedSavegame, SavegameLocation } from '$lib/sync/records';
import type { EnhancedMod, ModLocation } from './modRows';
import {
	modButtonState,
	runModAction,
	runSavegameAction,
	savegameButtonState,
	type ButtonState
} from './syncButtons';
import type { SavegameRowState } from '$lib/sync/sync_decision';

const rowState = (flags: Partial<SavegameRowState>): SavegameRowState => ({
	isSynced: false,
	canUpload: false,
	canDownload: false,
	...flags
});

describe('savegame button', () => {
	const cases: [string, SavegameLocation, Partial<SavegameRowState>, boolean, ButtonState][] = [
		[
			'local',
			'local',
			{ canUpload: true },
			false,
			{ icon: 'upload', label: 'upload_savegame', disabled: false, badge: false }
		],
		[
			'local, no counterpart to compare',
			'local',
			{},
			false,
			{ icon: 'upload', label: 'upload_savegame', disabled: false, badge: false }
		],
		[
			'remote',
			'remote',
			{},
			false,
			{ icon: 'download', label: 'download_savegame', disabled: false, badge: false }
		],
		[
			'both, server newer',
			'both',
			{ canDownload: true },
			false,
			{ icon: 'download', label: 'download_savegame', disabled: false, badge: true }
		],
		[
			'both, download wins over upload',
			'both',
			{ canDownload: true, canUpload: true },
			false,
			{ icon: 'download', label: 'download_savegame', disabled: false, badge: true }
		],
		[
			'both, local newer',
			'both',
			{ canUpload: true },
			false,
			{ icon: 'upload', label: 'upload_savegame', disabled: false, badge: true }
		],
		[
			'both, synced',
			'both',
			{ isSynced: true },
			false,
			{ icon: 'synced', label: 'already_synced', disabled: true, badge: false }
		],
		[
			'both, differs but neither way',
			'both',
			{},
			false,
			{ icon: 'synced', label: 'already_synced', disabled: false, badge: true }
		],
		[
			'both, busy',
			'both',
			{ canDownload: true },
			true,
			{ icon: 'busy', label: 'download_savegame', disabled: true, badge: true }
		],
		[
			'local, busy',
			'local',
			{},
			true,
			{ icon: 'busy', label: 'upload_savegame', disabled: true, badge: false }
		],
		[
			'remote, busy',
			'remote',
			{},
			true,
			{ icon: 'busy', label: 'download_savegame', disabled: true, badge: false }
		]
	];
	test.each(cases)('%s', (_, location, flags, busy, expected) => {
		expect(savegameButtonState(location, rowState(flags), busy)).toEqual(expected);
	});
});

describe('mod button', () => {
	const cases: [ModLocation, boolean, ButtonState][] = [
		['both', false, { icon: 'synced', label: 'sync_mod', disabled: true, badge: false }],
		['local', false, { icon: 'upload', label: 'upload_mod', disabled: false, badge: false }],
		['remote', false, { icon: 'download', label: 'download_mod', disabled: false, badge: false }],
		['local', true, { icon: 'busy', label: 'upload_mod', disabled: true, badge: false }],
		['remote', true, { icon: 'busy', label: 'download_mod', disabled: true, badge: false }]
	];
	test.each(cases)('%s, busy %s', (location, busy, expected) => {
		expect(modButtonState(location, busy)).toEqual(expected);
	});
});

// A transfer that runs until the test lets it end.
function pending() {
	let finish!: () => void;
	let fail!: (error: Error) => void;
	const done = new Promise<void>((resolve, reject) => {
		finish = resolve;
		fail = reject;
	});
	return { transfer: vi.fn(() => done), finish, fail };
}

const t = (key: string) => key;

const savegameRow = (id: string, location: SavegameLocation): EnhancedSavegame => ({
	id,
	creationDate: '2025-01-01',
	map: 'Map',
	mods: [],
	money: 0,
	name: id,
	playTime: 0,
	saveDate: '2025-01-01',
	isRemote: location === 'remote',
	farms: [],
	location,
	...(location === 'remote'
		? { info: { key: 'team/savegames/savegame7.zip', size: 1, uploaded: 1 } }
		: {})
});

describe('savegame click', () => {
	test.each([
		['local', 'uploadSavegame'],
		['remote', 'downloadSavegame'],
		['both', 'syncSavegame']
	] as const)(
		'%s calls %s and keeps rows of the same id busy until it returns',
		async (location, called) => {
			const processing = new SvelteSet<string>();
			const run = pending();
			const transfers = {
				uploadSavegame: vi.fn(),
				downloadSavegame: vi.fn(),
				syncSavegame: vi.fn(),
				[called]: run.transfer
			};
			const row = savegameRow('savegame1', location);
			const click = runSavegameAction(row, processing, transfers, t);

			expect(run.transfer).toHaveBeenCalledWith(location === 'remote' ? row.info!.key : row, t);
			const others = Object.entries(transfers).filter(([name]) => name !== called);
			for (const [, other] of others) expect(other).not.toHaveBeenCalled();
			// Every row of that id shows the spinner and cannot be clicked; another id can.
			const idle = rowState({ canUpload: true });
			for (const other of ['local', 'remote', 'both'] as const) {
				const state = savegameButtonState(other, idle, processing.has('savegame1'));
				expect(state).toMatchObject({ icon: 'busy', disabled: true });
			}
			expect(savegameButtonState('local', idle, processing.has('savegame2')).disabled).toBe(false);

			run.finish();
			await click;
			expect(processing.has('savegame1')).toBe(false);
		}
	);

	test('a failing transfer still frees the row, and its failure is not swallowed', async () => {
		const processing = new SvelteSet<string>();
		const run = pending();
		const transfers = {
			uploadSavegame: run.transfer,
			downloadSavegame: vi.fn(),
			syncSavegame: vi.fn()
		};
		const click = runSavegameAction(savegameRow('savegame3', 'local'), processing, transfers, t);
		run.fail(new Error('boom'));
		await expect(click).rejects.toThrow('boom');
		expect(processing.has('savegame3')).toBe(false);
	});
});

const modRow = (location: ModLocation, version = '1.0.0.0'): EnhancedMod => ({
	modName: 'FS25_Tractor',
	version,
	title: 'Tractor',
	_description: '',
	location,
	...(location === 'remote' ? { remoteFileName: '_mods/FS25_Tractor.zip' } : {})
});

describe('mod click', () => {
	test('an upload keeps every version of that mod busy until it returns', async () => {
		const processing = new SvelteSet<string>();
		const run = pending();
		const transfers = { uploadMod: run.transfer, downloadMod: vi.fn() };
		const row = modRow('local');
		const click = runModAction(row, processing, transfers, t);
		expect(run.transfer).toHaveBeenCalledWith(row, t);
		// The server's other version of the mod is busy too.
		const otherVersion = modRow('remote', '2.0.0.0');
		expect(modButtonState('remote', processing.has(otherVersion.modName))).toMatchObject({
			icon: 'busy',
			disabled: true
		});
		run.finish();
		await click;
		expect(processing.size).toBe(0);
	});

	test('a download asks for the server key with the row as mod', async () => {
		const processing = new SvelteSet<string>();
		const transfers = { uploadMod: vi.fn(), downloadMod: vi.fn(async () => {}) };
		const row = modRow('remote');
		await runModAction(row, processing, transfers, t);
		expect(transfers.downloadMod).toHaveBeenCalledWith('_mods/FS25_Tractor.zip', row, t);
		expect(transfers.uploadMod).not.toHaveBeenCalled();
		expect(processing.size).toBe(0);
	});

	test('a mod on both sides starts nothing', async () => {
		const processing = new SvelteSet<string>();
		const transfers = { uploadMod: vi.fn(), downloadMod: vi.fn() };
		await runModAction(modRow('both'), processing, transfers, t);
		expect(transfers.uploadMod).not.toHaveBeenCalled();
		expect(transfers.downloadMod).not.toHaveBeenCalled();
	});
});
