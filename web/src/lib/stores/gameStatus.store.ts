// The game's process state, and the translate function for code outside the screen.
import { writable } from 'svelte/store';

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
