// Starting the app at login, switched from the top bar.
import { autostart } from '$lib/bridge';
import type { PageState } from './pageState.svelte';

/** Reads whether the app starts at login; a failing question leaves the toggle off. */
export async function readAutostart(page: PageState) {
	try {
		page.autostartEnabled = await autostart.isEnabled();
	} catch {
		// stays as it was
	}
}

/** Switches start at login over and reads back what holds now. */
export async function toggleAutostart(page: PageState) {
	try {
		await (page.autostartEnabled ? autostart.disable() : autostart.enable());
		page.autostartEnabled = await autostart.isEnabled();
	} catch {
		// a failed switch leaves the toggle as it was, without a message
	}
}
