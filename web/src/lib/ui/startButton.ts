// What the start button does: warn when team mates play, else start the game.
import { get } from 'svelte/store';
import { toast } from 'svelte-sonner';
import { GameStatus } from '$lib/stores/gameStatus.store';
import { otherPlayers } from '$lib/stores/playersStatus.store';
import { startGame } from '$lib/sync/shared.sync';
import type { PageState } from './pageState.svelte';
import type { TranslateFn } from '$lib/stores/gameStatus.store';

/** The game is on its way or running: a second start would do nothing good. */
export const startDisabled = (status: string) =>
	status === GameStatus.RUNNING || status === GameStatus.STARTING;

/** Starts the game, unless team mates play: then the page's dialog asks first. */
export async function clickStart(page: PageState, status: string, t: TranslateFn) {
	if (startDisabled(status)) return;
	await otherPlayers.updateOtherPlayers();
	if (get(otherPlayers).length > 0) {
		page.showOtherPlayersDialog = true;
		return;
	}
	startAnyway(t);
}

/** The start itself, also after the user dismissed the warning. */
export function startAnyway(t: TranslateFn) {
	toast(t('start_game_status_starting'));
	void startGame();
}
