// Team mates who are playing now.
import { writable } from 'svelte/store';
import { getPlayerStatus } from '$lib/sync/shared.sync';

function createOtherPlayers() {
	const { subscribe, set } = writable<string[]>([]);
	return {
		subscribe,
		/** Asks the server who plays; nobody when it cannot tell. */
		async updateOtherPlayers(): Promise<void> {
			set((await getPlayerStatus()) ?? []);
		}
	};
}

export const otherPlayers = createOtherPlayers();
