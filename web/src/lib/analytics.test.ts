import { afterEach, describe, expect, it, vi } from 'vitest';
import { defaultPageSettings } from '$lib/bridge/settings';
import { loadAnalytics, track } from './analytics';

afterEach(() => {
	document.head.innerHTML = '';
	delete window.umami;
});

describe('loadAnalytics', () => {
	const siteId = '4e1d2c8a-0b7f-4f4e-9a53-2d8f0c6b1a11';
	it.each([
		['no address', '', siteId, false],
		['no site id', 'https://stats.example.org/script.js', '', false],
		['both', 'https://stats.example.org/script.js', siteId, true]
	])('%s', (_, analyticsScriptUrl, analyticsSiteId, loads) => {
		loadAnalytics({ ...defaultPageSettings, analyticsScriptUrl, analyticsSiteId });
		const scripts = document.head.querySelectorAll('script');
		expect(scripts).toHaveLength(loads ? 1 : 0);
		if (loads) {
			expect(scripts[0].src).toBe(analyticsScriptUrl);
			expect(scripts[0].defer).toBe(true);
			expect(scripts[0].getAttribute('data-website-id')).toBe(siteId);
		}
	});
});

describe('track', () => {
	it('hands the event to the loaded script', () => {
		const seen = vi.fn();
		window.umami = { track: seen };
		track('upload_savegame', { savegame: 'savegame1' });
		expect(seen).toHaveBeenCalledWith('upload_savegame', { savegame: 'savegame1' });
	});

	it('is skipped without the script, and a failing script does not throw', () => {
		expect(() =>
			track('download_savegame', { savegame: 'T/savegames/savegame1.zip' })
		).not.toThrow();
		window.umami = {
			track: () => {
				throw new Error('blocked');
			}
		};
		expect(() => track('download_savegame', {})).not.toThrow();
	});
});
