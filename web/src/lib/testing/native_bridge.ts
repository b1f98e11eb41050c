// The real native side for integration tests: every app command runs through
// build/bin/croplink-invoke (the app's own dispatcher) under a temporary HOME,
// and the fs plugin's operations act on that HOME's folders with node's fs.
// It takes the place of the page's IPC transport (a fetch to /__ipc/), so the
// page's bridge code runs unchanged; every other fetch goes out for real.
import { spawn, type ChildProcess } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { vi } from 'vitest';

const webDir = path.resolve(import.meta.dirname, '../../..');

/** The tool the commands run through: the worktree's build, or CROPLINK_INVOKE_BIN. */
export const invokeBinary =
	process.env.CROPLINK_INVOKE_BIN ?? path.resolve(webDir, '../build/bin/croplink-invoke');

export interface PageLogLine {
	level: string;
	message: string;
}

export interface PluginCall {
	command: string;
	args: Record<string, unknown>;
}

/** Answers a plugin command that the bridge does not perform itself (dialogs, window). */
export type PluginAnswer = (args: Record<string, unknown>) => unknown;

export interface NativeBridge {
	home: string;
	/** The three base folders as the native side resolves them for this HOME. */
	documents: string;
	config: string;
	appLocalData: string;
	/** Lines the page wrote through the log plugin. */
	pageLog: PageLogLine[];
	/** Everything the native commands printed (log lines, events, answers). */
	nativeOutput: string[];
	/** Calls of plugin commands other than fs and log, in order. */
	pluginCalls: PluginCall[];
	/** Answers `command` (a plugin command) with `answer` from now on. */
	answerPlugin(command: string, answer: PluginAnswer): void;
	/** Stops running commands, restores fetch and removes the HOME. */
	close(): Promise<void>;
}

class Rejection extends Error {}

// jsdom brings typed arrays of its own realm: instanceof does not reach
// node's, ArrayBuffer.isView reaches both.
function bytesOf(body: unknown): Uint8Array {
	if (ArrayBuffer.isView(body)) return body as Uint8Array;
	if (body instanceof ArrayBuffer) return new Uint8Array(body);
	throw new Error(`unexpected IPC body ${Object.prototype.toString.call(body)}`);
}

// The call as the native IPC handler reads it: JSON arguments in the body, or
// one byte argument as the body and the others in a header.
function readCall(url: string, init: RequestInit) {
	const command = decodeURIComponent(url.slice('/__ipc/'.length));
	const headers = new Headers(init.headers);
	const bytesKey = headers.get('X-Croplink-Bytes-Key');
	if (bytesKey === null) {
		return { command, args: JSON.parse(String(init.body ?? '{}')), bytes: undefined };
	}
	const args = JSON.parse(decodeURIComponent(headers.get('X-Croplink-Args') ?? '{}'));
	return { command, args, bytes: { key: bytesKey, data: bytesOf(init.body) } };
}

const jsonAnswer = (value: unknown) =>
	new Response(JSON.stringify(value ?? null), {
		headers: { 'Content-Type': 'application/json' }
	});

export interface BridgeOptions {
	/** More environment for the native commands (test settings such as CROPLINK_GAME_IMAGE). */
	env?: Record<string, string>;
}

export async function startNativeBridge(options: BridgeOptions = {}): Promise<NativeBridge> {
	const home = fs.mkdtempSync(path.join(os.tmpdir(), 'croplink-sync-test-'));
	const documents = path.join(home, 'Documents');
	const config = path.join(home, '.config');
	const appLocalData = path.join(home, '.local/share/de.croplink-25.app');
	for (const folder of [documents, config, appLocalData]) fs.mkdirSync(folder, { recursive: true });
	const env: NodeJS.ProcessEnv = { ...process.env, ...options.env, HOME: home };
	for (const name of ['XDG_CONFIG_HOME', 'XDG_DATA_HOME', 'XDG_DOCUMENTS_DIR']) delete env[name];

	const pageLog: PageLogLine[] = [];
	const nativeOutput: string[] = [];
	const pluginCalls: PluginCall[] = [];
	const pluginAnswers = new Map<string, PluginAnswer>();
	const running = new Set<ChildProcess>();
	let stagedBytes = 0;

	const bases: Record<string, string> = {
		Document: documents,
		Config: config,
		AppLocalData: appLocalData
	};
	const scopes = [documents, config, appLocalData];

	// The path an fs call names, refused outside the three trees as the
	// native scope check refuses it.
	function fsPath(args: Record<string, unknown>): string {
		const given = String(args.path);
		const baseDir = (args.options as { baseDir?: string } | undefined)?.baseDir;
		if (baseDir !== undefined && !(baseDir in bases)) {
			throw new Rejection(`unknown base directory: ${baseDir}`);
		}
		if (baseDir === undefined && !path.isAbsolute(given)) {
			throw new Rejection(
				`forbidden path: ${given} (a path without a base directory must be absolute)`
			);
		}
		const full = baseDir === undefined ? path.resolve(given) : path.resolve(bases[baseDir], given);
		if (!scopes.some((scope) => full === scope || full.startsWith(scope + path.sep))) {
			throw new Rejection(`forbidden path: ${full}`);
		}
		return full;
	}

	function runFs(command: string, args: Record<string, unknown>, bytes?: Uint8Array): unknown {
		const file = fsPath(args);
		const recursive = (args.options as { recursive?: boolean } | undefined)?.recursive === true;
		try {
			switch (command) {
				case 'exists':
					try {
						fs.lstatSync(file);
						return true;
					} catch {
						return false;
					}
				case 'read_file':
					return fs.readFileSync(file);
				case 'write_file': {
					// Replaced only once the whole content is written, as the app does.
					const temporary = `${file}.croplink-partial`;
					fs.writeFileSync(temporary, bytes ?? new Uint8Array());
					fs.renameSync(temporary, file);
					return null;
				}
				case 'remove':
					if (recursive) fs.rmSync(file, { recursive: true, force: true });
					else fs.rmSync(file);
					return null;
				case 'mkdir':
					fs.mkdirSync(file, { recursive });
					return null;
				case 'read_dir':
					return fs.readdirSync(file, { withFileTypes: true }).map((entry) => {
						const target = fs.statSync(path.join(file, entry.name), { throwIfNoEntry: false });
						return {
							name: entry.name,
							isDirectory: target?.isDirectory() ?? false,
							isFile: target?.isFile() ?? false,
							isSymlink: entry.isSymbolicLink()
						};
					});
			}
		} catch (error) {
			throw new Rejection(`failed to ${command} ${file}: ${(error as Error).message}`);
		}
		throw new Rejection(`unknown command plugin:fs|${command}`);
	}

	// One app command through the real dispatcher. The answer is the last
	// line printed; "rejected: TEXT" is a rejection.
	async function runCommand(
		command: string,
		args: Record<string, unknown>,
		bytes?: { key: string; data: Uint8Array }
	): Promise<unknown> {
		const argv = [command, JSON.stringify(args)];
		let staged: string | undefined;
		if (bytes) {
			staged = path.join(home, `.ipc-bytes-${stagedBytes++}`);
			fs.writeFileSync(staged, bytes.data);
			argv.push('--bytes', `${bytes.key}=${staged}`);
		}
		const child = spawn(invokeBinary, argv, {
			env,
			cwd: home,
			stdio: ['ignore', 'pipe', 'pipe']
		});
		running.add(child);
		child.on('close', () => running.delete(child));
		let pending = '';
		let last = '';
		let stderr = '';
		child.stdout.setEncoding('utf8');
		child.stdout.on('data', (chunk: string) => {
			pending += chunk;
			const lines = pending.split('\n');
			pending = lines.pop() ?? '';
			for (const line of lines) {
				nativeOutput.push(line);
				last = line;
				const event = /^event: (.+)$/.exec(line);
				if (event) window.__CROPLINK_EVENTS__?.dispatch([{ event: event[1], payload: null }]);
			}
		});
		child.stderr.setEncoding('utf8');
		child.stderr.on('data', (chunk: string) => (stderr += chunk));
		const code = await new Promise<number | null>((resolve, reject) => {
			child.on('error', reject);
			child.on('close', resolve);
		});
		if (staged) fs.rmSync(staged, { force: true });
		if (pending !== '') {
			nativeOutput.push(pending);
			last = pending;
		}
		if (last.startsWith('rejected: ')) throw new Rejection(last.slice('rejected: '.length));
		if (code !== 0) throw new Error(`croplink-invoke ${command} ended with ${code}: ${stderr}`);
		return JSON.parse(last);
	}

	async function answerIpc(url: string, init: RequestInit): Promise<Response> {
		const { command, args, bytes } = readCall(url, init);
		try {
			let answer: unknown;
			const plugin = /^plugin:([^|]+)\|(.+)$/.exec(command);
			if (plugin?.[1] === 'fs') {
				answer = runFs(plugin[2], args, bytes?.data);
			} else if (plugin?.[1] === 'log') {
				pageLog.push({ level: String(args.level), message: String(args.message) });
				answer = null;
			} else if (plugin) {
				pluginCalls.push({ command, args });
				answer = pluginAnswers.get(command)?.(args) ?? null;
			} else {
				answer = await runCommand(command, args, bytes);
			}
			if (ArrayBuffer.isView(answer)) {
				return new Response(answer as BodyInit, {
					headers: { 'Content-Type': 'application/octet-stream' }
				});
			}
			return jsonAnswer(answer);
		} catch (error) {
			if (!(error instanceof Rejection)) throw error;
			return new Response(error.message, {
				status: 400,
				headers: { 'Content-Type': 'text/plain; charset=utf-8' }
			});
		}
	}

	const outsideFetch = globalThis.fetch;
	vi.stubGlobal('fetch', (input: string | URL | Request, init: RequestInit = {}) => {
		const url = String(input);
		return url.startsWith('/__ipc/') ? answerIpc(url, init) : outsideFetch(input, init);
	});

	return {
		home,
		documents,
		config,
		appLocalData,
		pageLog,
		nativeOutput,
		pluginCalls,
		answerPlugin: (command, answer) => void pluginAnswers.set(command, answer),
		async close() {
			const children = [...running];
			await Promise.all(
				children.map((child) => {
					const closed = new Promise((resolve) => child.once('close', resolve));
					child.kill();
					return closed;
				})
			);
			vi.unstubAllGlobals();
			fs.rmSync(home, { recursive: true, force: true });
		}
	};
}
