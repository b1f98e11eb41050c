import { afterEach, describe, expect, it } from 'vitest';
import { defaultPageSettings } from '$lib/bridge/settings';
import { loadAnalytics } from './analytics';

afterEach(() => {
	document.head.innerHTML = '';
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
