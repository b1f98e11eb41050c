// Starts the real croplink-sync-server on 127.0.0.1, a free port and a
// temporary data folder, for one journey.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const repo = path.resolve(import.meta.dirname, '../../..');

export async function startSyncServer() {
  const binary = process.env.CROPLINK_SYNC_SERVER ?? path.join(repo, 'build/bin/croplink-sync-server');
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'croplink-e2e-sync-'));
  const child = spawn(binary, ['--data', data, '--listen', '127.0.0.1:0'], { stdio: ['ignore', 'pipe', 'pipe'] });
  // Everything it prints is kept, for the report of a failing journey.
  let printed = '';
  const take = (chunk) => {
    printed += chunk;
  };
  child.stdout.on('data', take);
  child.stderr.on('data', take);
  const url = await new Promise((resolve, reject) => {
    const look = () => {
      const listening = /Listening on (http:\/\/\S+)/.exec(printed);
      if (listening) resolve(listening[1]);
    };
    child.stdout.on('data', look);
    child.stderr.on('data', look);
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`sync server ended with ${code}: ${printed}`)));
  });
  return {
    url,
    /** The data folder: the index and the stored archives. */
    data,
    output: () => printed,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) {
        const ended = new Promise((resolve) => child.once('exit', resolve));
        child.kill('SIGTERM');
        await ended;
      }
      fs.rmSync(data, { recursive: true, force: true });
    },
  };
}
