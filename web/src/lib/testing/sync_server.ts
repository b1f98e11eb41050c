// Starts the real croplink-sync-server for a test: 127.0.0.1, a free port and
// a temporary data folder. The executable is the one the worktree built
// (build/bin beside web/), or CROPLINK_SYNC_SERVER_BIN.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll } from 'vitest';

const webDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');

/** The executable the tests run. */
export const syncServerBinary =
	process.env.CROPLINK_SYNC_SERVER_BIN ?? path.resolve(webDir, '../build/bin/croplink-sync-server');

export interface SyncServer {
	/** Base address, for example "http://127.0.0.1:40123". */
	url: string;
	/** The server's data folder (removed by stop). */
	dataDir: string;
	/** What the server has printed so far. */
	output(): string;
	/** Stops the server and removes its data folder. */
	stop(): Promise<void>;
}

function exited(child: ChildProcess): Promise<void> {
	if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
	return new Promise((resolve) => child.once('exit', () => resolve()));
}

// The tests create many teams and send wrong codes from one address, past
// what the server lets one client do; its own tests cover those limits.
const testLimits = ['--team-creations-per-hour', '100000', '--code-failures-per-address', '100000'];

/** Starts a server; `args` are passed on (for example `--max-mod-size`). */
export async function startSyncServer(args: string[] = []): Promise<SyncServer> {
	const dataDir = mkdtempSync(path.join(tmpdir(), 'croplink-sync-'));
	const argv = ['--data', dataDir, '--listen', '127.0.0.1:0', ...testLimits, ...args];
	const child = spawn(syncServerBinary, argv, { stdio: ['ignore', 'pipe', 'pipe'] });
	let printed = '';
	const url = await new Promise<string>((resolve, reject) => {
		const take = (chunk: Buffer) => {
			printed += chunk.toString();
			const listening = /Listening on (https?:\/\/\S+)/.exec(printed);
			if (listening) resolve(listening[1]);
		};
		child.stdout!.on('data', take);
		child.stderr!.on('data', take);
		child.once('error', reject);
		child.once('exit', (code) =>
			reject(new Error(`${syncServerBinary} ended with ${code} before listening:\n${printed}`))
		);
	}).catch((failure) => {
		rmSync(dataDir, { recursive: true, force: true });
		throw failure;
	});
	return {
		url,
		dataDir,
		output: () => printed,
		async stop() {
			child.kill('SIGTERM');
			await exited(child);
			rmSync(dataDir, { recursive: true, force: true });
		}
	};
}

/** Points the page's settings at `url`, as the native side would hand them over. */
export function pointPageAt(url: string): void {
	window.__CROPLINK_SETTINGS__ = { ...window.__CROPLINK_SETTINGS__, syncServerUrl: url };
}

/**
 * One server for the test file: started before its tests, with the page
 * pointed at it, and stopped after them. Read `server` inside tests only.
 */
export function useSyncServer(args: string[] = []): { readonly server: SyncServer } {
	let running: SyncServer | undefined;
	beforeAll(async () => {
		running = await startSyncServer(args);
		pointPageAt(running.url);
	});
	afterAll(async () => {
		await running?.stop();
		delete window.__CROPLINK_SETTINGS__;
	});
	return {
		get server() {
			if (!running) throw new Error('the sync server runs only inside the tests');
			return running;
		}
	};
}

export interface TestTeam {
	teamId: string;
	inviteCode: string;
	/** The headers a team request carries. */
	headers: Record<string, string>;
}

/** Creates a team with a server-chosen invite code, straight through HTTP. */
export async function createTestTeam(server: SyncServer, teamId: string): Promise<TestTeam> {
	const form = new FormData();
	form.append('teamId', teamId);
	form.append('inviteCode', '');
	form.append('isCreate', 'true');
	const reply = await (await fetch(server.url + '/', { method: 'POST', body: form })).json();
	if (reply.status !== 'success')
		throw new Error(`creating team ${teamId}: ${JSON.stringify(reply)}`);
	return {
		teamId,
		inviteCode: reply.inviteCode,
		headers: { teamId, inviteCode: reply.inviteCode }
	};
}

/**
 * Uploads an archive straight through HTTP, the way the app does: `path` below
 * the server (a savegame key, or a mod's file name), `field` "savegameInfo" or
 * "modInfo" with `info` as its JSON text. Answers the server's JSON reply.
 */
export async function putTestArchive(
	server: SyncServer,
	team: TestTeam,
	path: string,
	field: 'savegameInfo' | 'modInfo',
	info: object,
	bytes: Uint8Array = new Uint8Array([80, 75, 5, 6]),
	fileName = 'blob'
): Promise<unknown> {
	const form = new FormData();
	form.append('file', new Blob([bytes as BlobPart]), fileName);
	form.append(field, JSON.stringify(info));
	const response = await fetch(`${server.url}/${path}`, {
		method: 'PUT',
		headers: team.headers,
		body: form
	});
	return response.json();
}
