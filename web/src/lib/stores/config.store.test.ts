import { get } from 'svelte/store';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fakeNative, json, rejection } from '$lib/bridge/testing/fake_native';
import { logLines } from '$lib/bridge/testing/native_log';

afterEach(() => {
	vi.unstubAllGlobals();
});

describe('appVersion, asked once when the module loads', () => {
	it.each<[string, () => Response, string | undefined, [string, string]]>([
		['a version text', () => json('0.5.5'), '0.5.5', ['info', 'App version:0.5.5']],
		['an answer that is no text', () => json(null), undefined, ['info', 'App version:null']],
		[
			'a failure',
			() => rejection('Command get_version_number not found'),
			'Unknown',
			['error', 'Error fetching app version: Command get_version_number not found']
		]
	])('%s', async (_, answer, version, line) => {
		const calls = fakeNative(answer);
		vi.resetModules();
		const { appVersion, config } = await import('./config.store');
		expect(get(config)).toEqual({ savegameMapping: {}, gameDataDirectory: '' });
		await vi.waitFor(() => expect(logLines(calls)).toEqual([line]));
		expect(get(appVersion)).toBe(version);
		expect(calls.filter((c) => c.command === 'get_version_number')).toHaveLength(1);
	});
});
