// Light and dark follow the operating system: the class `dark` on the root
// element carries the dark colours.
import { writable } from 'svelte/store';

export type Theme = 'light' | 'dark';

/** The theme in force, for parts that take it as a setting (the toasts). */
export const theme = writable<Theme>('dark');

/** Applies the system's setting now and on every change; answers the stop. */
export function followSystemTheme(root: HTMLElement = document.documentElement): () => void {
	const query = window.matchMedia('(prefers-color-scheme: dark)');
	const apply = () => {
		root.classList.remove('dark');
		if (query.matches) root.classList.add('dark');
		theme.set(query.matches ? 'dark' : 'light');
	};
	apply();
	query.addEventListener('change', apply);
	return () => query.removeEventListener('change', apply);
}
