import { get } from 'svelte/store';
import { toast } from 'svelte-sonner';
import { beforeEach, describe, expect, test, vi } from 'vitest';
import { log, path } from '$lib/bridge';
import { localSavegames } from '$lib/stores/savegamesAndMods.store';
import { getLocalMods } from '$lib/sync/mods.sync';
import { getSavegamesFromDir } from '$lib/sync/savegames.sync';
import { loadConfig } from '$lib/sync/shared.sync';
import { PageState } from './pageState.svelte';
import { startUp } from './startUp';

vi.mock('svelte-sonner', () => ({ toast: { error: vi.fn(), success: vi.fn(), dismiss: vi.fn() } }));
vi.mock(import('$lib/sync/shared.sync'), async (importOriginal) => ({
	...(await importOriginal()),
	loadConfig: vi.fn()
}));
vi.mock(import('$lib/sync/savegames.sync'), async (importOriginal) => ({
	...(await importOriginal()),
	getSavegamesFromDir: vi.fn()
}));
vi.mock(import('$lib/sync/mods.sync'), async (importOriginal) => ({
	...(await importOriginal()),
	getLocalMods: vi.fn()
}));

const t = (key: string) => `t:${key}`;
const scanned = [{ id: 'savegame1' }] as never;

beforeEach(() => {
	vi.clearAllMocks();
	localSavegames.set([]);
	vi.spyOn(log, 'error').mockResolvedValue(null);
	vi.spyOn(path, 'resolve').mockResolvedValue('/home/ann/.local/share/de.croplink-25.app/logs');
	vi.mocked(getSavegamesFromDir).mockResolvedValue(scanned);
	vi.mocked(loadConfig).mockResolvedValue({ savegameMapping: {}, gameDataDirectory: '' });
	vi.mocked(getLocalMods).mockResolvedValue([]);
});

const errorToasts = () => vi.mocked(toast.error).mock.calls.map(([text]) => text);
const logLines = () => vi.mocked(log.error).mock.calls.map(([line]) => line);

test('a start-up without failures hands the scan to the settings and ends loading', async () => {
	const page = new PageState();
	await startUp(page, t);
	expect(get(localSavegames)).toBe(scanned);
	expect(loadConfig).toHaveBeenCalledWith(scanned);
	expect(getLocalMods).toHaveBeenCalled();
	expect([page.loading, errorToasts(), logLines()]).toEqual([false, [], []]);
});

describe('each failing step shows its toast, logs, and the next step still runs', () => {
	const failure = new Error('disk gone');
	const cases: [string, () => void, string, string][] = [
		[
			'the savegame scan',
			() => vi.mocked(getSavegamesFromDir).mockRejectedValue(failure),
			't:savegames_loading_error',
			'Error loading local savegames from dir Error: disk gone'
		],
		[
			'the settings',
			() => vi.mocked(loadConfig).mockRejectedValue(failure),
			't:config_loading_error',
			'Error loading config from dir Error: disk gone'
		],
		[
			'the local mods',
			() => vi.mocked(getLocalMods).mockRejectedValue(failure),
			't:mods_loading_error',
			'Error loading mods from dir Error: disk gone'
		]
	];
	test.each(cases)('%s', async (_, fail, shown, logged) => {
		fail();
		const page = new PageState();
		await startUp(page, t);
		expect(errorToasts()).toEqual([shown]);
		expect(logLines()).toEqual([logged]);
		expect(getLocalMods).toHaveBeenCalled();
		expect(page.loading).toBe(false);
	});
});

test('a failed scan keeps the list as it was, and its toast copies the log folder', async () => {
	localSavegames.set(scanned);
	vi.mocked(getSavegamesFromDir).mockRejectedValue(new Error('disk gone'));
	const writeText = vi.fn().mockResolvedValue(undefined);
	vi.stubGlobal('navigator', { clipboard: { writeText } });
	await startUp(new PageState(), t);
	expect(loadConfig).toHaveBeenCalledWith(scanned);

	const options = vi.mocked(toast.error).mock.calls[0][1]!;
	expect(options).toMatchObject({ duration: 20_000, dismissable: false });
	const action = options.action as { label: string; onClick: (event: MouseEvent) => void };
	expect(action.label).toBe('t:copy_path');
	action.onClick(new MouseEvent('click'));
	expect(writeText).toHaveBeenCalledWith('/home/ann/.local/share/de.croplink-25.app/logs');
	expect(toast.dismiss).toHaveBeenCalledWith();
	await vi.waitFor(() =>
		expect(toast.success).toHaveBeenCalledWith('t:copied', { duration: 2000 })
	);
	vi.unstubAllGlobals();
});
