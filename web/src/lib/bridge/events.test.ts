import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { emit, listen, type BridgeEvent } from './events';
import { fakeNative, json, rejection, type RecordedCall } from './testing/fake_native';

let calls: RecordedCall[];
let nextId: number;

beforeEach(() => {
	nextId = 1;
	calls = fakeNative((call) => {
		if (call.command === 'plugin:event|listen') return json(nextId++);
		return json(null);
	});
});

afterEach(() => {
	vi.unstubAllGlobals();
});

const dispatch = (batch: { event: string; payload: unknown }[]) =>
	window.__CROPLINK_EVENTS__.dispatch(batch);

function collector() {
	const seen: BridgeEvent<unknown>[] = [];
	return { seen, handler: (event: BridgeEvent<unknown>) => void seen.push(event) };
}

describe('events', () => {
	it('registers through the native listen call and delivers a batch in order', async () => {
		const a = collector();
		const b = collector();
		const stopA = await listen('process-running', a.handler);
		const stopB = await listen('process-exited', b.handler);
		expect(calls.map((c) => [c.command, c.args])).toEqual([
			['plugin:event|listen', { event: 'process-running' }],
			['plugin:event|listen', { event: 'process-exited' }]
		]);

		dispatch([
			{ event: 'process-running', payload: null },
			{ event: 'process-exited', payload: { code: 0 } },
			{ event: 'process-running', payload: 'again' },
			{ event: 'nobody-listens', payload: 1 }
		]);
		expect(a.seen).toEqual([
			{ event: 'process-running', payload: null },
			{ event: 'process-running', payload: 'again' }
		]);
		expect(b.seen).toEqual([{ event: 'process-exited', payload: { code: 0 } }]);
		await stopA();
		await stopB();
	});

	it('unlisten drops only its own handler, tells the native side once', async () => {
		const first = collector();
		const second = collector();
		const stopFirst = await listen('process-started', first.handler);
		const stopSecond = await listen('process-started', second.handler);
		await stopFirst();
		await stopFirst();
		const unlistens = calls.filter((c) => c.command === 'plugin:event|unlisten');
		expect(unlistens.map((c) => c.args)).toEqual([{ event: 'process-started', eventId: 1 }]);

		dispatch([{ event: 'process-started', payload: null }]);
		expect(first.seen).toEqual([]);
		expect(second.seen).toEqual([{ event: 'process-started', payload: null }]);

		await stopSecond();
		dispatch([{ event: 'process-started', payload: null }]);
		expect(second.seen).toHaveLength(1);
	});

	it('a handler that unlistens during a batch does not disturb the others', async () => {
		const later = collector();
		let stopSelf: () => Promise<void> = async () => {};
		let selfCalls = 0;
		stopSelf = await listen('tick', () => {
			selfCalls++;
			void stopSelf();
		});
		await listen('tick', later.handler);
		dispatch([
			{ event: 'tick', payload: 1 },
			{ event: 'tick', payload: 2 }
		]);
		expect(selfCalls).toBe(1);
		expect(later.seen.map((e) => e.payload)).toEqual([1, 2]);
	});

	it('a failing handler does not keep the event from the others', async () => {
		const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
		const good = collector();
		await listen('boom', () => {
			throw new Error('handler failed');
		});
		await listen('boom', good.handler);
		dispatch([{ event: 'boom', payload: 7 }]);
		expect(good.seen.map((e) => e.payload)).toEqual([7]);
		expect(errors).toHaveBeenCalledOnce();
		errors.mockRestore();
	});

	it('a refused listen rejects with the refusal and registers nothing', async () => {
		vi.unstubAllGlobals();
		fakeNative(() => rejection('plugin:event|listen not allowed'));
		const refused = collector();
		await expect(listen('secret', refused.handler)).rejects.toBe('plugin:event|listen not allowed');
		dispatch([{ event: 'secret', payload: 1 }]);
		expect(refused.seen).toEqual([]);
	});

	it('an event sent while the listen call is still answering reaches the handler', async () => {
		vi.unstubAllGlobals();
		let answerListen: (response: Response) => void = () => {};
		fakeNative((call) =>
			call.command === 'plugin:event|listen'
				? new Promise<Response>((resolve) => (answerListen = resolve))
				: json(null)
		);
		const early = collector();
		const listening = listen('process-not-running', early.handler);
		expect(fetch).toHaveBeenCalledOnce();
		dispatch([{ event: 'process-not-running', payload: null }]);
		answerListen(json(9));
		const stop = await listening;
		expect(early.seen).toEqual([{ event: 'process-not-running', payload: null }]);
		await stop();
	});

	it.each([
		['a payload', { x: 1 }, { event: 'sync-done', payload: { x: 1 } }],
		['no payload', undefined, { event: 'sync-done', payload: null }]
	])('emit sends the event with %s', async (_, payload, args) => {
		await emit('sync-done', payload);
		expect(calls.map((c) => [c.command, c.args])).toEqual([['plugin:event|emit', args]]);
	});
});
