// Calls into the native side: one POST per call on the page's own origin.
// JSON arguments travel as JSON text; one byte-array argument travels as the raw
// body. Bodies are strings or byte arrays only: WebKitGTK's scheme handler
// crashes on Blob and FormData bodies.

/** Arguments of a call: a JSON object whose members may hold byte arrays. */
export type InvokeArgs = Record<string, unknown>;

const IPC_PATH = '/__ipc/';

function isBytes(value: unknown): value is Uint8Array | ArrayBuffer {
	return value instanceof Uint8Array || value instanceof ArrayBuffer;
}

// Only one byte argument fits the raw body; any other byte array, also one
// nested in an object, goes as a JSON number array, which the native side
// accepts as well. Left to JSON.stringify, a Uint8Array would become an object.
function bytesAsArrays(_key: string, value: unknown): unknown {
	if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value));
	if (value instanceof Uint8Array) return Array.from(value);
	return value;
}

function buildRequest(args: InvokeArgs): RequestInit {
	const bytesKey = Object.keys(args).find((key) => isBytes(args[key]));
	if (bytesKey === undefined) {
		return {
			method: 'POST',
			headers: { 'Content-Type': 'application/json' },
			body: JSON.stringify(args, bytesAsArrays)
		};
	}
	const rest = { ...args };
	delete rest[bytesKey];
	return {
		method: 'POST',
		headers: {
			'Content-Type': 'application/octet-stream',
			'X-Croplink-Bytes-Key': bytesKey,
			'X-Croplink-Args': encodeURIComponent(JSON.stringify(rest, bytesAsArrays))
		},
		body: args[bytesKey] as BodyInit
	};
}

async function readAnswer(command: string, response: Response): Promise<unknown> {
	const type = response.headers.get('Content-Type') ?? '';
	if (response.status === 200) {
		if (type.startsWith('application/octet-stream')) {
			return new Uint8Array(await response.arrayBuffer());
		}
		const text = await response.text();
		try {
			return JSON.parse(text);
		} catch {
			throw `IPC call ${command} answered with invalid JSON`;
		}
	}
	if (response.status === 400) {
		throw await response.text();
	}
	throw `IPC call ${command} failed with HTTP status ${response.status}`;
}

/**
 * Calls the native command `command` with `args`. Resolves with the JSON answer,
 * or a Uint8Array when the answer is bytes; rejects with a plain string: the
 * native side's rejection text, or a description of a transport failure.
 */
export async function invoke<T = unknown>(command: string, args: InvokeArgs = {}): Promise<T> {
	let response: Response;
	try {
		response = await fetch(IPC_PATH + encodeURIComponent(command), buildRequest(args));
	} catch (error) {
		throw `IPC call ${command} could not be sent: ${error instanceof Error ? error.message : String(error)}`;
	}
	return (await readAnswer(command, response)) as T;
}

declare global {
	interface Window {
		__CROPLINK_INVOKE__: typeof invoke;
	}
}

// Scripts from outside the bundle (the end-to-end tests, run through WebDriver)
// call through the same bridge as the page.
window.__CROPLINK_INVOKE__ = invoke;
