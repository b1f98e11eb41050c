// Copying a text and confirming it only once the copy has succeeded.
import { toast } from 'svelte-sonner';
import type { TranslateFn } from '$lib/stores/gameStatus.store';

/** True once the text is on the clipboard; a refused or missing clipboard gives false. */
export async function copyText(text: string): Promise<boolean> {
	try {
		await navigator.clipboard.writeText(text);
		return true;
	} catch {
		return false;
	}
}

/** Copies the text; "copied" follows a successful copy, a failed one shows nothing. */
export async function copyWithToast(text: string, t: TranslateFn) {
	if (await copyText(text)) toast.success(t('copied'), { duration: 2000 });
}
