// The page's services in the real window against the real sync server:
// translations, the language switch and the settings it writes.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { By, until } from 'selenium-webdriver';

import { startApp } from '../support/app.js';
import { startSyncServer } from '../support/sync_server.js';

// The watcher takes a process for the game when its first argument ends in this name.
const gameImage = `CroplinkE2eGame${process.pid}.exe`;

describe('page services', () => {
  let app;
  let server;
  let game;
  before(async () => {
    server = await startSyncServer();
    app = await startApp({
      env: { CROPLINK_SYNC_SERVER_URL: server.url, CROPLINK_GAME_IMAGE: gameImage },
    });
  });
  after(async () => {
    game?.kill();
    await app?.stop();
    await server?.stop();
  });

  const logFile = () => path.join(app.home, '.local/share/de.croplink-25.app/logs/Croplink 25.log');
  const logged = (line) => {
    try {
      return fs.readFileSync(logFile(), 'utf8').includes(line);
    } catch {
      return false;
    }
  };

  test('the page is handed its settings before its scripts run, read-only', async () => {
    await app.waitForText('#app-version');
    const settings = await app.driver.executeScript(
      `const handed = window.__CROPLINK_SETTINGS__;
       try { window.__CROPLINK_SETTINGS__ = { syncServerUrl: 'http://evil.example' }; } catch {}
       try { handed.syncServerUrl = 'http://evil.example'; } catch {}
       return window.__CROPLINK_SETTINGS__;`,
    );
    assert.deepEqual(settings, {
      syncServerUrl: server.url,
      analyticsScriptUrl: '',
      analyticsSiteId: '',
      donationUrl: '',
    });
    const scripts = await app.driver.executeScript(
      `return [...document.scripts].filter((s) => s.src.includes('umami') || s.dataset.websiteId).length;`,
    );
    assert.equal(scripts, 0, 'no analytics script without an address');
    const toaster = await app.driver.executeScript(
      `return document.querySelector('section[aria-label^="Notifications"]')?.getAttribute('aria-label');`,
    );
    assert.match(toaster ?? '', /^Notifications alt\+T$/i, 'the toast host is there, reachable by Alt+T');
  });

  test('the page reaches the sync server with multipart bodies', async () => {
    const reply = await app.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const form = new FormData();
       form.append('teamId', 'Window Farm');
       form.append('inviteCode', '');
       form.append('isCreate', 'true');
       const base = window.__CROPLINK_SETTINGS__.syncServerUrl;
       fetch(base + '/', { method: 'POST', body: form })
         .then((r) => r.json())
         .then(async (team) => {
           const upload = new FormData();
           upload.append('file', new Blob([new Uint8Array([80, 75, 5, 6])]), 'blob');
           upload.append('savegameInfo', JSON.stringify({ id: 'savegame1', mods: 0 }));
           const headers = { teamId: 'Window Farm', inviteCode: team.inviteCode };
           const put = await fetch(base + '/Window Farm/savegames/savegame1.zip',
             { method: 'PUT', headers, body: upload });
           const list = await fetch(base + '/', { headers });
           done({ team: team.status, put: await put.json(), list: await list.json() });
         }, (error) => done({ error: String(error) }));`,
    );
    assert.equal(reply.team, 'success', JSON.stringify(reply));
    assert.deepEqual(reply.put, { status: 'success', path: 'Window Farm/savegames/savegame1.zip' });
    assert.deepEqual(reply.list.map((e) => e.key), ['Window Farm/savegames/savegame1.zip']);
  });

  test('English first; German after switching, written into config.json', async () => {
    const heading = '[data-testid="join-form"] h2';
    assert.equal(await app.waitForText(heading), 'Join or create a team?');
    assert.equal(await app.waitForText('#app-version'), '0.5.5');
    await app.driver.findElement(By.css('#language-switch-button')).click();
    const german = await app.driver.wait(until.elementLocated(By.css('[data-language="de"]')), 10_000);
    await app.driver.wait(until.elementIsVisible(german), 10_000);
    await german.click();
    await app.driver.wait(async () => (await app.driver.findElement(By.css(heading)).getText()) === 'Team beitreten oder erstellen?', 20_000);
    assert.equal(await app.driver.findElement(By.css('#language-switch-button')).getText(), 'Deutsch');
    await app.driver.wait(async () => (await app.driver.findElements(By.css('[role="listbox"]'))).length === 0, 10_000, 'the list closes');
    const configFile = path.join(app.home, '.config', 'config.json');
    let stored;
    await app.driver.wait(async () => {
      try {
        stored = JSON.parse(fs.readFileSync(configFile, 'utf8'));
        return stored.lang === 'de';
      } catch {
        return false;
      }
    }, 20_000);
    assert.equal(stored.lang, 'de');
  });

  test('the game status follows the game from not running to running', async () => {
    await app.driver.wait(() => logged('Farming simulator is not running'), 30_000);
    game = spawn('sleep', ['600'], { argv0: `/opt/game/${gameImage}`, stdio: 'ignore' });
    // The label that shows the status belongs to the team screen, tested with it.
    await app.driver.wait(() => logged('Farming simulator is running'), 30_000);
    if (process.env.CROPLINK_E2E_SCREENSHOT) {
      fs.writeFileSync(process.env.CROPLINK_E2E_SCREENSHOT, await app.driver.takeScreenshot(), 'base64');
    }
  });
});
