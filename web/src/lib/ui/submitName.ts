// Storing the player name from the name form.
import { get } from 'svelte/store';
import { toast } from 'svelte-sonner';
import { config } from '$lib/stores/config.store';
import { saveConfig } from '$lib/sync/shared.sync';
import type { PageState } from './pageState.svelte';
import type { TranslateFn } from '$lib/stores/gameStatus.store';

/** Stores the name as typed, then the team screen follows with its invite area open. */
export function submitName(page: PageState, name: string, t: TranslateFn) {
	if (page.isSubmitting) return;
	page.isSubmitting = true;
	try {
		if (name.trim() === '') {
			toast.error(t('enter_name'));
			return;
		}
		saveConfig({ ...get(config), name });
		page.showInviteCode = true;
		page.showName = false;
		toast.success(t('name_saved_successfully'), { duration: 1500 });
	} finally {
		page.isSubmitting = false;
	}
}
