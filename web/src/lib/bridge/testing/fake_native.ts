// A stand-in for the native side of the bridge: answers the page's fetch calls
// and records what each call carried.
import { vi } from 'vitest';

export interface RecordedCall {
	url: string;
	command: string;
	method: string;
	headers: Headers;
	/** The body as sent: JSON text, or the bytes of a byte body. */
	body: string | Uint8Array;
	/** The JSON arguments, wherever they travelled. */
	args: Record<string, unknown>;
}

export type Answer = (call: RecordedCall) => Response | Promise<Response>;

export const json = (value: unknown) =>
	new Response(JSON.stringify(value), { headers: { 'Content-Type': 'application/json' } });

export const bytes = (data: Uint8Array) =>
	new Response(data as BodyInit, { headers: { 'Content-Type': 'application/octet-stream' } });

export const rejection = (text: string, status = 400) =>
	new Response(text, { status, headers: { 'Content-Type': 'text/plain; charset=utf-8' } });

function bodyOf(body: unknown): string | Uint8Array {
	if (typeof body === 'string') return body;
	if (body instanceof ArrayBuffer) return new Uint8Array(body);
	if (body instanceof Uint8Array)
		return new Uint8Array(body.buffer, body.byteOffset, body.byteLength);
	throw new Error(`unexpected body type ${Object.prototype.toString.call(body)}`);
}

/**
 * Installs a fetch that answers every bridge call with `answer`; returns the
 * calls seen. Requests to other addresses (a sync server the test started)
 * go out through the real fetch.
 */
export function fakeNative(answer: Answer = () => json(null)): RecordedCall[] {
	const calls: RecordedCall[] = [];
	const realFetch = globalThis.fetch;
	vi.stubGlobal(
		'fetch',
		vi.fn(async (url: string, init: RequestInit = {}) => {
			if (!url.startsWith('/__ipc/')) return realFetch(url, init);
			const headers = new Headers(init.headers);
			const body = bodyOf(init.body);
			const argsHeader = headers.get('X-Croplink-Args');
			const args =
				typeof body === 'string'
					? JSON.parse(body)
					: JSON.parse(decodeURIComponent(argsHeader ?? '{}'));
			const call: RecordedCall = {
				url,
				command: decodeURIComponent(url.replace(/^\/__ipc\//, '')),
				method: init.method ?? 'GET',
				headers,
				body,
				args
			};
			calls.push(call);
			return answer(call);
		})
	);
	return calls;
}
