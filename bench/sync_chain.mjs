// The savegame chain in the real window: pack, read through the bridge and
// PUT to the sync server; GET and unpack through the bridge. Run by
// bench/sync_chain.sh with SERVER_URL, TEAM_ID, INVITE_CODE, SIZE_MB and
// WORK set. Leaves the folder and its archive in WORK for the tools' run and
// prints one JSON line of timings in seconds and the page's longest stall.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { startApp } from '../tests/e2e/support/app.js';

const { SERVER_URL, TEAM_ID, INVITE_CODE, SIZE_MB, WORK } = process.env;
const app = await startApp();
try {
  const game = path.join(app.home, 'Documents', 'My Games', 'FarmingSimulator2025');
  execFileSync('python3', [path.join(import.meta.dirname, 'make_savegame.py'), path.join(game, 'savegame1'), SIZE_MB]);
  await app.waitForText('#app-version');
  const result = await app.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const [url, teamId, inviteCode] = arguments;
     const invoke = window.__CROPLINK_INVOKE__;
     const headers = { teamId, inviteCode };
     const dir = 'My Games/FarmingSimulator2025';
     // The longest time the page's script thread was busy between two ticks.
     // Per phase, so a long stall can be told apart from the work around it.
     let last = performance.now(), stall = 0, phase = 'pack';
     const stalls = {};
     const ticker = setInterval(() => {
       const now = performance.now();
       stall = Math.max(stall, now - last);
       stalls[phase] = Math.max(stalls[phase] ?? 0, Math.round(now - last));
       last = now;
     }, 5);
     (async () => {
       const t0 = performance.now();
       if ((await invoke('read_files_as_zip', { path: dir, filename: 'savegame1' })) === null) throw 'not packed';
       const packed = performance.now();
       phase = 'read';
       const archive = await invoke('plugin:fs|read_file', { path: 'savegame1.zip', options: { baseDir: 'AppLocalData' } });
       const read = performance.now();
       phase = 'put';
       const body = new FormData();
       body.append('file', new Blob([archive]));
       body.append('savegameInfo', JSON.stringify({ id: 'savegame1' }));
       const key = teamId + '/savegames/savegame1.zip';
       const reply = await (await fetch(url + '/' + key, { method: 'PUT', headers, body })).json();
       if (reply.status !== 'success') throw 'upload: ' + JSON.stringify(reply);
       const uploaded = performance.now();
       phase = 'get';
       const response = await fetch(url + '/' + key, { headers });
       const bytes = new Uint8Array(await response.arrayBuffer());
       const fetched = performance.now();
       phase = 'unpack';
       const unpacked = await invoke('unwrap_and_save_savegame', { data: bytes, dir: dir + '/savegame2' });
       if (unpacked !== true) throw 'not unpacked';
       const end = performance.now();
       return {
         archiveBytes: archive.length,
         pack: (packed - t0) / 1000,
         read: (read - packed) / 1000,
         put: (uploaded - read) / 1000,
         up: (uploaded - t0) / 1000,
         get: (fetched - uploaded) / 1000,
         unpack: (end - fetched) / 1000,
         down: (end - uploaded) / 1000,
         stalls,
       };
     })().then(
       (timings) => { clearInterval(ticker); done({ ...timings, stall: stall / 1000 }); },
       (error) => { clearInterval(ticker); done({ error: String(error) }); });`,
    SERVER_URL,
    TEAM_ID,
    INVITE_CODE,
  );
  if (result.error) throw new Error(result.error);
  const same = execFileSync('diff', ['-rq', path.join(game, 'savegame1'), path.join(game, 'savegame2')], { encoding: 'utf8' });
  fs.renameSync(path.join(game, 'savegame1'), path.join(WORK, 'folder'));
  fs.renameSync(path.join(app.home, '.local/share/de.croplink-25.app/savegame1.zip'), path.join(WORK, 'archive.zip'));
  console.log(JSON.stringify({ ...result, same: same === '' }));
} finally {
  await app.stop();
}
