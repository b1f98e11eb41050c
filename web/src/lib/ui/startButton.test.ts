import { beforeEach, describe, expect, test, vi } from 'vitest';
import { toast } from 'svelte-sonner';
import { GameStatus } from '$lib/stores/gameStatus.store';
import { getPlayerStatus, startGame } from '$lib/sync/shared.sync';
import { PageState } from './pageState.svelte';
import { clickStart, startDisabled } from './startButton';

vi.mock('svelte-sonner', () => ({ toast: vi.fn() }));
vi.mock(import('$lib/sync/shared.sync'), async (importOriginal) => ({
	...(await importOriginal()),
	getPlayerStatus: vi.fn(),
	startGame: vi.fn().mockResolvedValue(undefined),
	// The game-status store starts watching the game when it loads.
	watchFarmingSimulator: vi.fn().mockResolvedValue(undefined)
}));

const t = (key: string) => `t:${key}`;

// The server's answer to who is playing; undefined when the question failed.
const playersAnswer = (names: string[] | undefined) =>
	vi.mocked(getPlayerStatus).mockResolvedValue(names);

beforeEach(() => vi.clearAllMocks());

describe('the start button by game status', () => {
	test.each([
		[GameStatus.RUNNING, true],
		[GameStatus.STARTING, true],
		[GameStatus.EXITED, false],
		[GameStatus.NOT_RUNNING, false],
		[GameStatus.UNKNOWN, false]
	])('%s: disabled %s', async (status, disabled) => {
		playersAnswer([]);
		expect(startDisabled(status)).toBe(disabled);
		await clickStart(new PageState(), status, t);
		expect(vi.mocked(startGame).mock.calls.length).toBe(disabled ? 0 : 1);
		expect(vi.mocked(getPlayerStatus).mock.calls.length).toBe(disabled ? 0 : 1);
	});
});

test('team mates playing open the dialog instead of starting', async () => {
	playersAnswer(['Bob', 'Ann']);
	const page = new PageState();
	await clickStart(page, GameStatus.NOT_RUNNING, t);
	expect(page.showOtherPlayersDialog).toBe(true);
	expect(startGame).not.toHaveBeenCalled();
	expect(toast).not.toHaveBeenCalled();
});

test.each([
	['nobody playing', []],
	['a failed question', undefined]
] as [string, string[] | undefined][])('%s starts the game with its toast', async (_, names) => {
	playersAnswer(['Bob']);
	await clickStart(new PageState(), GameStatus.NOT_RUNNING, t);
	vi.clearAllMocks();
	playersAnswer(names);
	const page = new PageState();
	await clickStart(page, GameStatus.EXITED, t);
	expect(page.showOtherPlayersDialog).toBe(false);
	expect(toast).toHaveBeenCalledWith('t:start_game_status_starting');
	expect(startGame).toHaveBeenCalledTimes(1);
});
