// The game's process state, the automatic sync after the game exits, and the
// translate function for code outside the screen.
import { get, writable } from 'svelte/store';
import { toast } from 'svelte-sonner';
import { appWindow, listen } from '$lib/bridge';
import { failureText, logError, logInfo } from '$lib/logging';
import { getSavegamesFromDir, syncSavegame } from '$lib/sync/savegames.sync';
import { changePlayState, watchFarmingSimulator } from '$lib/sync/shared.sync';
import { sleep } from '$lib/utils';
import {
	localSavegames,
	processingSavegames,
	remoteSavegames,
	savegamesWithRemote
} from './savegamesAndMods.store';

/** The game's process state; the start button's label key is "start_game_status_" + value. */
export const GameStatus = {
	RUNNING: 'running',
	EXITED: 'exited',
	NOT_RUNNING: 'not_running',
	STARTING: 'starting',
	UNKNOWN: 'unknown'
} as const;
export type GameStatus = (typeof GameStatus)[keyof typeof GameStatus];

/** Translation parameters: each `{name}` of a text takes the string form of its member. */
export type TranslateParams = Record<string, unknown>;
export type TranslateFn = (key: string, params?: TranslateParams) => string;

/** Changed only by the game-process events. */
export const gameStatus = writable<GameStatus>(GameStatus.UNKNOWN);

/** The runtime's translate function once the layout has set it; until then each key answers itself. */
export const cachedT = writable<TranslateFn>((key) => String(key));

/**
 * After the game has exited: tell the team, bring the window back, scan the
 * savegames afresh and sync each that has a server copy. A savegame the user
 * is syncing at this moment is left to that sync.
 */
export async function syncAfterGameExit(): Promise<void> {
	await changePlayState(false);
	await appWindow.requestUserAttention('informational');
	await sleep(1000);
	await appWindow.show();
	await appWindow.unminimize();
	await appWindow.setFocus();
	localSavegames.set((await getSavegamesFromDir()) ?? []);
	await remoteSavegames.current();
	await sleep(1000);
	for (const savegame of get(savegamesWithRemote)) {
		if (processingSavegames.has(savegame.id)) continue;
		processingSavegames.add(savegame.id);
		try {
			await syncSavegame(savegame, get(cachedT), false);
		} finally {
			processingSavegames.delete(savegame.id);
		}
	}
	toast.success(get(cachedT)('everything_synced'), { dismissable: true, duration: 10000 });
}

async function gameStarted() {
	logInfo('Farming simulator started');
	await changePlayState(true);
	// The shell sends a minimised window to the tray.
	await appWindow.minimize();
}

// Each event moves the state once; a repeat while the state holds is ignored.
const transitions: [string, GameStatus, () => unknown][] = [
	['process-running', GameStatus.RUNNING, () => logInfo('Farming simulator is running')],
	['process-started', GameStatus.STARTING, gameStarted],
	[
		'process-not-running',
		GameStatus.NOT_RUNNING,
		() => logInfo('Farming simulator is not running')
	],
	['process-exited', GameStatus.EXITED, syncAfterGameExit]
];

for (const [event, state, act] of transitions) {
	listen(event, () => {
		if (get(gameStatus) === state) return;
		gameStatus.set(state);
		Promise.resolve()
			.then(act)
			.catch((failure) => logError(`Error after ${event}: ` + failureText(failure)));
	}).catch((failure) => logError(`Error listening to ${event}: ` + failureText(failure)));
}
void watchFarmingSimulator();
