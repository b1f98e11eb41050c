// The active language, for code that picks texts outside the translation runtime (mod titles).
import { writable } from 'svelte/store';

/** Code of the language the page speaks now; kept equal to the runtime's language by the page. */
export const currentLanguage = writable<string>('en');
