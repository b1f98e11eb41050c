import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeNative, json, rejection, type RecordedCall } from '$lib/bridge/testing/fake_native';
import { logLines } from '$lib/bridge/testing/native_log';
import type { ListObjectResponse, Savegame } from '$lib/sync/records';

// The sync engine's own steps stand in here: what is tested is when and with
// what the game-status listener calls them.
const engine = vi.hoisted(() => ({
	getSavegamesFromDir: vi.fn(),
	getSavegamesFromRemote: vi.fn(),
	syncSavegame: vi.fn()
}));
vi.mock('$lib/sync/savegames.sync', () => engine);
const toasts = vi.hoisted(() => ({ success: vi.fn() }));
vi.mock('svelte-sonner', () => ({ toast: toasts }));

const savegame = (id: string) => ({ id, mods: [] }) as unknown as Savegame;
const entry = (key: string) => ({ key, savegameInfo: { id: 'x' } }) as ListObjectResponse;

// The sync waits twice for a second; waitFor moves the fake clock on as it polls.
const longRun = { timeout: 5000, interval: 50 };

let calls: RecordedCall[];
let failing: string | undefined;

async function loadModule() {
	vi.resetModules();
	const status = await import('./gameStatus.store');
	const stores = await import('./savegamesAndMods.store');
	const { config } = await import('./config.store');
	return { ...status, ...stores, config };
}

const dispatch = (...events: string[]) =>
	window.__CROPLINK_EVENTS__.dispatch(events.map((event) => ({ event, payload: null })));
const windowCalls = () =>
	calls.filter((c) => c.command.startsWith('plugin:window')).map((c) => [c.command, c.args]);

beforeEach(() => {
	failing = undefined;
	let id = 1;
	calls = fakeNative((call) => {
		if (call.command === failing) return rejection('window gone');
		if (call.command === 'plugin:event|listen') return json(id++);
		// The watcher runs as long as the page: its answer never comes here.
		if (call.command === 'watch_farming_simulator_25') return new Promise<Response>(() => {});
		return json(null);
	});
	for (const step of Object.values(engine)) step.mockReset();
	toasts.success.mockReset();
	vi.useFakeTimers({ toFake: ['setTimeout'] });
});

afterEach(() => {
	vi.useRealTimers();
	vi.unstubAllGlobals();
});

describe('the game-status listener', () => {
	it('after the version request, listens to the four events in order, then starts the watcher', async () => {
		const { gameStatus, cachedT } = await loadModule();
		const bridgeCalls = calls.filter((c) => c.command !== 'plugin:log|log');
		expect(bridgeCalls.map((c) => [c.command, c.args.event])).toEqual([
			['get_version_number', undefined],
			['plugin:event|listen', 'process-running'],
			['plugin:event|listen', 'process-started'],
			['plugin:event|listen', 'process-not-running'],
			['plugin:event|listen', 'process-exited'],
			['watch_farming_simulator_25', undefined]
		]);
		expect(get(gameStatus)).toBe('unknown');
		expect(get(cachedT)('everything_synced')).toBe('everything_synced');
	});

	it('moves through the states and logs each change once', async () => {
		const { gameStatus } = await loadModule();
		const seen: string[] = [];
		gameStatus.subscribe((state) => seen.push(state));
		dispatch('process-not-running', 'process-not-running', 'process-running', 'process-running');
		expect(seen).toEqual(['unknown', 'not_running', 'running']);
		await vi.waitFor(() =>
			expect(logLines(calls)).toEqual([
				['info', 'App version:null'],
				['info', 'Farming simulator is not running'],
				['info', 'Farming simulator is running']
			])
		);
	});

	it('a started game tells the team and sends the window to the tray', async () => {
		const { gameStatus, config } = await loadModule();
		config.set({ savegameMapping: {}, gameDataDirectory: '', name: 'Anna' });
		dispatch('process-started');
		expect(get(gameStatus)).toBe('starting');
		await vi.waitFor(() => expect(windowCalls()).toEqual([['plugin:window|minimize', {}]]));
		expect(logLines(calls)).toContainEqual(['info', 'Farming simulator started']);
	});

	it('an exit followed at once by not running still syncs every savegame with a server copy', async () => {
		const m = await loadModule();
		m.cachedT.set((key) => `T:${key}`);
		m.config.set({
			savegameMapping: { savegame1: 'T/s1.zip', savegame2: 'T/gone.zip', savegame3: 'T/s3.zip' },
			gameDataDirectory: ''
		});
		engine.getSavegamesFromDir.mockResolvedValue([
			savegame('savegame3'),
			savegame('savegame2'),
			savegame('savegame1')
		]);
		engine.getSavegamesFromRemote.mockResolvedValue([entry('T/s1.zip'), entry('T/s3.zip')]);
		const busyDuringSync: boolean[] = [];
		engine.syncSavegame.mockImplementation(async (s: Savegame) => {
			busyDuringSync.push(m.processingSavegames.has(s.id));
		});

		dispatch('process-exited', 'process-not-running');
		expect(get(m.gameStatus)).toBe('not_running');
		await vi.waitFor(() => expect(toasts.success).toHaveBeenCalled(), longRun);

		expect(toasts.success).toHaveBeenCalledWith('T:everything_synced', {
			dismissable: true,
			duration: 10000
		});
		expect(windowCalls()).toEqual([
			['plugin:window|request_user_attention', { kind: 'informational' }],
			['plugin:window|show', {}],
			['plugin:window|unminimize', {}],
			['plugin:window|set_focus', {}]
		]);
		expect(get(m.localSavegames).map((s) => s.id)).toEqual(['savegame3', 'savegame2', 'savegame1']);
		expect(engine.syncSavegame.mock.calls.map(([s, t, notify]) => [s.id, t('x'), notify])).toEqual([
			['savegame3', 'T:x', false],
			['savegame1', 'T:x', false]
		]);
		expect(busyDuringSync).toEqual([true, true]);
		expect([...m.processingSavegames]).toEqual([]);
	});

	it('no scan result and no team: nothing to sync, the toast still comes', async () => {
		await loadModule();
		engine.getSavegamesFromDir.mockResolvedValue(undefined);
		engine.getSavegamesFromRemote.mockResolvedValue([]);
		dispatch('process-exited');
		await vi.waitFor(() => expect(toasts.success).toHaveBeenCalledOnce(), longRun);
		expect(engine.syncSavegame).not.toHaveBeenCalled();
	});

	it('leaves a savegame the user is syncing right now to that sync', async () => {
		const m = await loadModule();
		m.config.set({
			savegameMapping: { savegame1: 'T/s1.zip', savegame2: 'T/s2.zip' },
			gameDataDirectory: ''
		});
		engine.getSavegamesFromDir.mockResolvedValue([savegame('savegame1'), savegame('savegame2')]);
		engine.getSavegamesFromRemote.mockResolvedValue([entry('T/s1.zip'), entry('T/s2.zip')]);
		m.processingSavegames.add('savegame1');
		dispatch('process-exited');
		await vi.waitFor(() => expect(toasts.success).toHaveBeenCalled(), longRun);
		expect(engine.syncSavegame.mock.calls.map(([s]) => s.id)).toEqual(['savegame2']);
		expect(m.processingSavegames.has('savegame1')).toBe(true);
	});

	it('a failing window step ends the run there, without a toast, and is logged', async () => {
		failing = 'plugin:window|show';
		await loadModule();
		dispatch('process-exited');
		await vi.waitFor(
			() =>
				expect(logLines(calls)).toContainEqual([
					'error',
					'Error after process-exited: window gone'
				]),
			longRun
		);
		expect(engine.getSavegamesFromDir).not.toHaveBeenCalled();
		expect(toasts.success).not.toHaveBeenCalled();
	});
});
