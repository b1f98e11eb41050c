import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeNative, json, rejection, type RecordedCall } from '$lib/bridge/testing/fake_native';
import { logLines } from '$lib/bridge/testing/native_log';
import { createAppTranslator } from '$lib/i18n';

const toasts = vi.hoisted(() => ({ info: vi.fn() }));
vi.mock('svelte-sonner', () => ({ toast: toasts }));

const { updateApp } = await import('./updater');
const t = createAppTranslator().translate;

const update = {
	rid: 7,
	currentVersion: '0.5.5',
	version: '0.6.0',
	date: '2025-04-01T10:00:00Z',
	body: 'Faster sync'
};

interface Native {
	check?: () => Response;
	/** The progress the download reports before it answers. */
	progress?: unknown[];
	download?: () => Response;
	install?: () => Response;
}

function native({ check = () => json(update), progress = [], download, install }: Native) {
	let listenId = 1;
	return fakeNative((call) => {
		switch (call.command) {
			case 'plugin:updater|check':
				return check();
			case 'plugin:event|listen':
				return json(listenId++);
			case 'plugin:updater|download': {
				const channel = call.args.onEvent as string;
				window.__CROPLINK_EVENTS__.dispatch(
					progress.map((payload) => ({ event: channel, payload }))
				);
				return download ? download() : json(null);
			}
			case 'plugin:updater|install':
				return install ? install() : json(null);
			default:
				return json(null);
		}
	});
}

const commands = (calls: RecordedCall[]) =>
	calls
		.map((c) => c.command)
		.filter((c) => !c.startsWith('plugin:event') && c !== 'plugin:log|log');
const started = (contentLength?: number | null) => ({
	event: 'Started',
	data: contentLength === undefined ? {} : { contentLength }
});
const chunk = (chunkLength: number) => ({ event: 'Progress', data: { chunkLength } });
const finished = { event: 'Finished' };

beforeEach(() => toasts.info.mockReset());
afterEach(() => vi.unstubAllGlobals());

describe('updateApp', () => {
	it('without a newer release shows and logs nothing', async () => {
		const calls = native({ check: () => json(null) });
		await updateApp(t);
		expect(commands(calls)).toEqual(['plugin:updater|check']);
		expect(toasts.info).not.toHaveBeenCalled();
		expect(logLines(calls)).toEqual([]);
	});

	it.each([
		[
			'an announced length',
			[started(300), chunk(100), chunk(200), finished],
			['started downloading 300 bytes', 'downloaded 100 from 300', 'downloaded 300 from 300']
		],
		[
			'no announced length',
			[started(), chunk(64), chunk(64), finished],
			['started downloading undefined bytes', 'downloaded 64 from 0', 'downloaded 128 from 0']
		],
		[
			'a null length',
			[started(null), chunk(10), finished],
			['started downloading undefined bytes', 'downloaded 10 from 0']
		]
	])(
		'with %s: announces, downloads with a log line per event, then offers the restart',
		async (_, progress, lines) => {
			const calls = native({ progress });
			await updateApp(t);
			expect(commands(calls)).toEqual(['plugin:updater|check', 'plugin:updater|download']);
			expect(calls.find((c) => c.command === 'plugin:updater|download')?.args.rid).toBe(7);
			expect(logLines(calls)).toEqual(
				[...lines, 'download finished'].map((line) => ['info', line])
			);
			expect(toasts.info.mock.calls[0]).toEqual([
				'Version update found: 0.6.0 from 2025-04-01T10:00:00Z. Changes: Faster sync.',
				{ duration: 5000 }
			]);
			const [text, options] = toasts.info.mock.calls[1];
			expect(text).toBe('Update successful. A restart is needed.');
			expect(options.duration).toBeUndefined();
			expect(options.action.label).toBe('Restart');
			expect(options.cancel.label).toBe('Later');
		}
	);

	it('the restart button installs, then restarts; later leaves the package', async () => {
		const calls = native({ progress: [started(1), chunk(1), finished] });
		await updateApp(t);
		const { action, cancel } = toasts.info.mock.calls[1][1];
		cancel.onClick();
		expect(commands(calls)).not.toContain('plugin:updater|install');
		action.onClick();
		await vi.waitFor(() => expect(commands(calls)).toContain('plugin:process|restart'));
		expect(commands(calls).slice(2)).toEqual(['plugin:updater|install', 'plugin:process|restart']);
		expect(calls.find((c) => c.command === 'plugin:updater|install')?.args).toEqual({ rid: 7 });
	});

	it('a failed install keeps the program running and says why in the log', async () => {
		const calls = native({
			progress: [started(1), chunk(1), finished],
			install: () => rejection('cannot replace the executable')
		});
		await updateApp(t);
		toasts.info.mock.calls[1][1].action.onClick();
		await vi.waitFor(() =>
			expect(logLines(calls)).toContainEqual([
				'error',
				'Error installing update: cannot replace the executable'
			])
		);
		expect(commands(calls)).not.toContain('plugin:process|restart');
	});

	it.each<[string, Native, number]>([
		['a failing check', { check: () => rejection('no network') }, 0],
		[
			'a failing download',
			{ progress: [started(5)], download: () => rejection('bad signature') },
			1
		]
	])('%s rejects and offers no restart', async (_, answers, toastsShown) => {
		const calls = native(answers);
		await expect(updateApp(t)).rejects.toBeTruthy();
		expect(toasts.info).toHaveBeenCalledTimes(toastsShown);
		expect(logLines(calls).filter(([level]) => level === 'error')).toEqual([]);
	});
});
