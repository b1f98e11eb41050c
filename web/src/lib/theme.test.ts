import { get } from 'svelte/store';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { followSystemTheme, theme } from './theme';

// A stand-in for the system's dark-mode setting.
function systemSetting(dark: boolean) {
	const listeners = new Set<() => void>();
	const query = {
		get matches() {
			return dark;
		},
		addEventListener: (_: string, listener: () => void) => listeners.add(listener),
		removeEventListener: (_: string, listener: () => void) => listeners.delete(listener)
	};
	vi.stubGlobal('matchMedia', (text: string) => {
		expect(text).toBe('(prefers-color-scheme: dark)');
		return query;
	});
	return {
		listeners,
		change(next: boolean) {
			dark = next;
			for (const listener of listeners) listener();
		}
	};
}

afterEach(() => vi.unstubAllGlobals());

describe('followSystemTheme', () => {
	it.each([
		[true, true, 'dark'],
		[false, false, 'light']
	])('system dark %s: class dark %s', (dark, hasClass, name) => {
		systemSetting(dark);
		const root = document.createElement('html');
		root.classList.add('dark');
		const stop = followSystemTheme(root);
		expect(root.classList.contains('dark')).toBe(hasClass);
		expect(get(theme)).toBe(name);
		stop();
	});

	it('follows every later change at once, until stopped', () => {
		const system = systemSetting(false);
		const root = document.createElement('html');
		const stop = followSystemTheme(root);
		system.change(true);
		expect(root.classList.contains('dark')).toBe(true);
		system.change(false);
		expect(root.className).toBe('');
		stop();
		expect(system.listeners.size).toBe(0);
		system.change(true);
		expect(root.classList.contains('dark')).toBe(false);
	});
});
