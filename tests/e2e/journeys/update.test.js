// Self-update in the real window: the page finds a newer release on a local
// update server, downloads and verifies it, and the restart action installs it
// and runs the new program.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { By, until } from 'selenium-webdriver';

import { appBinary, startApp } from '../support/app.js';
import { makeRelease, startUpdateServer } from '../support/update_server.js';

const logFile = (home) => path.join(home, '.local/share/de.croplink-25.app/logs/Croplink 25.log');
const readLog = (home) => (fs.existsSync(logFile(home)) ? fs.readFileSync(logFile(home), 'utf8') : '');

async function waitFor(condition, what, timeout = 60_000) {
  const end = Date.now() + timeout;
  while (!(await condition())) {
    if (Date.now() > end) throw new Error(`gave up waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

// Ends the driver's session even though its browser is gone or became another program.
async function stopQuietly(app) {
  try {
    await app.stop();
  } catch {
    // the app the session drove has been replaced by the new program
  }
}

// Presses the prompt's Restart button once it has slid in. Answers 'gone' when the
// prompt closed first.
async function pressRestart(driver) {
  const restart = await driver.wait(
    until.elementLocated(By.xpath("//button[normalize-space()='Restart']")),
    60_000,
  );
  let rect = '';
  try {
    await driver.wait(until.elementIsVisible(restart), 10_000);
    await driver.wait(async () => rect === (rect = JSON.stringify(await restart.getRect())), 10_000, 'settle', 100);
    if (process.env.CROPLINK_E2E_SCREENSHOT) {
      fs.writeFileSync(process.env.CROPLINK_E2E_SCREENSHOT, await driver.takeScreenshot(), 'base64');
    }
  } catch (error) {
    if (error.name === 'StaleElementReferenceError') return 'gone';
    throw error;
  }
  try {
    await restart.click();
  } catch (error) {
    // The click restarts the app, which may end the session before it answers.
    if (error.name === 'StaleElementReferenceError') return 'gone';
  }
  return 'pressed';
}

describe('self-update', () => {
  let work;
  before(() => {
    work = fs.mkdtempSync(path.join(os.tmpdir(), 'croplink-update-e2e-'));
  });
  after(() => fs.rmSync(work, { recursive: true, force: true }));

  test('a newer release is shown, downloaded, and the restart runs the new program', async () => {
    // The installed program: a copy of the build in a folder of its own.
    const installed = path.join(work, 'app', 'croplink-25');
    fs.mkdirSync(path.dirname(installed));
    fs.copyFileSync(appBinary(), installed);
    fs.chmodSync(installed, 0o755);
    // The new program records the arguments it was started with.
    const marker = path.join(work, 'new-program-ran.txt');
    const newProgram = `#!/bin/sh\nprintf '%s\\n' "$@" > '${marker}'\n`;
    fs.mkdirSync(path.join(work, 'release'));
    const release = makeRelease(path.join(work, 'release'), newProgram);
    const server = await startUpdateServer({});
    const manifest = {
      version: '0.6.0',
      notes: 'Faster sync',
      pub_date: '2026-12-24T18:30:00Z',
      platforms: {
        'linux-x86_64': { url: server.url('/croplink-25.zip'), signature: release.signature },
      },
    };
    Object.assign(server.routes, {
      '/latest.json': { type: 'application/json', body: Buffer.from(JSON.stringify(manifest)) },
      '/croplink-25.zip': { type: 'application/zip', body: release.packageBytes },
    });

    const app = await startApp({
      binary: installed,
      env: {
        CROPLINK_UPDATER_ENDPOINT: server.url('/latest.json'),
        CROPLINK_UPDATER_PUBKEY: release.publicKey,
        CROPLINK_UPDATER_LOOPBACK_HTTP: '1',
      },
    });
    try {
      const found = await app.driver.wait(
        until.elementLocated(By.xpath("//*[contains(text(), 'Version update found: 0.6.0')]")),
        60_000,
      );
      // Read from the page, not from the screen: the restart prompt may already cover it.
      assert.equal(
        await found.getAttribute('textContent'),
        'Version update found: 0.6.0 from 2026-12-24T18:30:00Z. Changes: Faster sync.',
      );
      await waitFor(() => readLog(app.home).includes('download finished'), 'the download');
      const size = release.packageBytes.length;
      const log = readLog(app.home);
      assert.match(log, new RegExp(`\\[INFO\\] started downloading ${size} bytes\\n`));
      assert.match(log, new RegExp(`\\[INFO\\] downloaded ${size} from ${size}\\n`));
      assert.match(log, /\[INFO\] download finished\n/);
      assert.deepEqual(server.requests.slice(0, 2), ['/latest.json', '/croplink-25.zip']);
      const waiting = fs.readdirSync(path.dirname(installed)).filter((name) => name !== 'croplink-25');
      assert.equal(waiting.length, 1, 'the package waits beside the program');
      assert.match(waiting[0], /^\.croplink-25\.update-/);

      // The prompt closes by itself after four seconds; on a busy machine it may be
      // gone before the click lands, and then a reload offers the update again.
      for (let attempt = 1; !fs.existsSync(marker); attempt++) {
        assert.ok(attempt <= 3, 'the restart prompt could not be pressed in three page loads');
        if (attempt > 1) await app.driver.navigate().refresh();
        if ((await pressRestart(app.driver)) === 'pressed') {
          await waitFor(() => fs.existsSync(marker), 'the new program to run', 15_000).catch(() => {});
        }
      }
      assert.equal(fs.readFileSync(installed, 'utf8'), newProgram);
      assert.deepEqual(fs.readdirSync(path.dirname(installed)), ['croplink-25']);
      assert.ok(fs.readFileSync(marker, 'utf8').split('\n').includes('--automation'), 'started with the same arguments');
    } finally {
      await stopQuietly(app);
      await server.stop();
    }
  });

  test('without an endpoint nothing is fetched and nothing about updates is logged', async () => {
    const app = await startApp();
    try {
      // The page checks five seconds after it loads; wait until that has passed.
      await app.waitForText('#app-version');
      await app.driver.wait(async () => app.driver.executeScript('return performance.now() > 8000'), 60_000);
      const log = readLog(app.home);
      assert.doesNotMatch(log, /download|update/i);
      const toasts = await app.driver.findElements(By.xpath("//*[contains(text(), 'Version update found')]"));
      assert.equal(toasts.length, 0);
    } finally {
      await app.stop();
    }
  });
});
