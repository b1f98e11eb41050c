import { afterEach, describe, expect, it, vi } from 'vitest';
import { invoke } from './invoke';
import { bytes, fakeNative, json, rejection } from './testing/fake_native';

afterEach(() => {
	vi.unstubAllGlobals();
});

// A plain loop: a deep equality over a megabyte takes seconds.
function sameBytes(a: unknown, b: Uint8Array): boolean {
	if (!(a instanceof Uint8Array) || a.length !== b.length) return false;
	for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
	return true;
}

function pattern(size: number): Uint8Array {
	const data = new Uint8Array(size);
	for (let i = 0; i < size; i++) data[i] = (i * 31 + (i >> 8)) & 0xff;
	return data;
}

describe('invoke, JSON form', () => {
	it.each([
		['get_version_number', {}, '/__ipc/get_version_number'],
		['load_config', { gameDataDirectory: 'My Games\\FarmingSimulator2025' }, '/__ipc/load_config'],
		[
			'plugin:fs|read_file',
			{ path: 'a b/ü.txt', options: { baseDir: 'Document' } },
			'/__ipc/plugin%3Afs%7Cread_file'
		],
		['Load_config ', { x: [1, 2, 3] }, '/__ipc/Load_config%20']
	])('posts %s with its arguments as JSON text', async (command, args, url) => {
		const calls = fakeNative();
		await invoke(command, args);
		expect(calls).toHaveLength(1);
		const [call] = calls;
		expect(call.url).toBe(url);
		expect(call.method).toBe('POST');
		expect(call.headers.get('Content-Type')).toBe('application/json');
		expect(call.headers.has('X-Croplink-Bytes-Key')).toBe(false);
		expect(typeof call.body).toBe('string');
		expect(JSON.parse(call.body as string)).toEqual(args);
	});

	it.each([
		['null', null],
		['a text', '0.5.5'],
		['true', true],
		['an object in member order', { savegameMapping: {}, gameDataDirectory: 'x', teamId: null }],
		['an array', ['savegame1', 'savegame2']]
	])('resolves with the JSON answer: %s', async (_, answer) => {
		fakeNative(() => json(answer));
		const result = await invoke('any');
		expect(result).toEqual(answer);
		if (answer && typeof answer === 'object')
			expect(Object.keys(result as object)).toEqual(Object.keys(answer));
	});
});

describe('invoke, bytes form', () => {
	it.each([
		['a Uint8Array', (d: Uint8Array) => d],
		['an ArrayBuffer', (d: Uint8Array) => d.slice().buffer],
		[
			'a view into a larger buffer',
			(d: Uint8Array) => {
				const larger = new Uint8Array(d.length + 20).fill(0xee);
				larger.set(d, 10);
				return larger.subarray(10, 10 + d.length);
			}
		]
	])('sends %s raw, the other arguments in a header', async (_, wrap) => {
		const data = pattern(70_000);
		const calls = fakeNative(() => json(true));
		const answer = await invoke('unwrap_and_save_savegame', {
			data: wrap(data),
			dir: 'savegame 1/ä "x"'
		});
		expect(answer).toBe(true);
		const [call] = calls;
		expect(call.url).toBe('/__ipc/unwrap_and_save_savegame');
		expect(call.headers.get('Content-Type')).toBe('application/octet-stream');
		expect(call.headers.get('X-Croplink-Bytes-Key')).toBe('data');
		expect(call.args).toEqual({ dir: 'savegame 1/ä "x"' });
		expect(sameBytes(call.body, data)).toBe(true);
	});

	it('sends an empty byte array as an empty raw body', async () => {
		const calls = fakeNative();
		await invoke('unwrap_and_save_savegame', { data: new Uint8Array(0), dir: 'd' });
		expect(calls[0].headers.get('X-Croplink-Bytes-Key')).toBe('data');
		expect(calls[0].body).toEqual(new Uint8Array(0));
	});

	it('sends further byte arrays, nested ones too, as JSON number arrays', async () => {
		const calls = fakeNative();
		await invoke('two', {
			first: new Uint8Array([1, 2]),
			second: new Uint8Array([0, 255]),
			options: { salt: new Uint8Array([7]).buffer }
		});
		expect(calls[0].headers.get('X-Croplink-Bytes-Key')).toBe('first');
		expect(calls[0].body).toEqual(new Uint8Array([1, 2]));
		expect(calls[0].args).toEqual({ second: [0, 255], options: { salt: [7] } });
	});

	it('sends a nested byte array of a JSON call as a number array', async () => {
		const calls = fakeNative();
		await invoke('nested', { options: { data: new Uint8Array([3, 4]) } });
		expect(calls[0].headers.get('Content-Type')).toBe('application/json');
		expect(calls[0].args).toEqual({ options: { data: [3, 4] } });
	});

	it('resolves a byte answer as a Uint8Array with identical content', async () => {
		const data = pattern(1 << 20);
		fakeNative(() => bytes(data));
		const answer = await invoke<Uint8Array>('plugin:fs|read_file', { path: '/x' });
		expect(answer).toBeInstanceOf(Uint8Array);
		expect(sameBytes(answer, data)).toBe(true);
	});
});

describe('invoke, failures', () => {
	it.each([
		[
			'a rejection text exactly',
			() => rejection('Command Load_config not found'),
			'Command Load_config not found'
		],
		[
			'an argument error with quotes and colons',
			() =>
				rejection(
					'invalid args `dir` for command `get_folder_content`: invalid type: integer `5`, expected a string'
				),
			'invalid args `dir` for command `get_folder_content`: invalid type: integer `5`, expected a string'
		],
		[
			'a UTF-8 rejection',
			() => rejection('Pfad außerhalb erlaubter Ordner'),
			'Pfad außerhalb erlaubter Ordner'
		],
		[
			'a refused origin',
			() => rejection('forbidden', 403),
			'IPC call cmd failed with HTTP status 403'
		],
		['a server error', () => rejection('', 500), 'IPC call cmd failed with HTTP status 500'],
		[
			'an answer that is not JSON',
			() => new Response('{oops', { headers: { 'Content-Type': 'application/json' } }),
			'IPC call cmd answered with invalid JSON'
		],
		[
			'a network failure',
			() => {
				throw new TypeError('Load failed');
			},
			'IPC call cmd could not be sent: Load failed'
		]
	])('rejects with a plain string: %s', async (_, answer, text) => {
		fakeNative(answer);
		const outcome = invoke('cmd').then(
			() => 'resolved',
			(reason: unknown) => reason
		);
		const reason = await outcome;
		expect(typeof reason).toBe('string');
		expect(reason).toBe(text);
	});
});
