// The main screen in the real window against a real sync server: team, name,
// invite code, logout and join, the start button with a stand-in game, the
// warning about team mates, the language switch and the reload. Screenshots of
// each form in both themes and at two window sizes go into the build folder.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { By, until } from 'selenium-webdriver';

import { startApp } from '../support/app.js';
import { pageOf } from '../support/page.js';
import { startSyncServer } from '../support/sync_server.js';

const repo = path.resolve(import.meta.dirname, '../../..');
const table = (code) =>
  JSON.parse(fs.readFileSync(path.join(repo, 'web/src/lib/i18n', `${code}.json`), 'utf8'));
const en = table('en');
const de = table('de');
const shotsDir = process.env.CROPLINK_E2E_SHOTS ?? path.join(repo, 'build/e2e-screenshots');

// A team name that would run script if it were inserted as markup.
const markupTeam = '<img src=x onerror=window.__injected=1>Farm';
// Its own per run: a stand-in game left over from another run must not count as running.
const gameImage = `CroplinkFakeGame${process.pid}.exe`;
const donationUrl = 'https://ko-fi.com/croplink-e2e';

describe('the main screen', () => {
  let server;
  let app;
  let driver;
  let gameDir;

  before(async () => {
    server = await startSyncServer();
    // Stands in for the game: a process whose first argument is the watched image name.
    gameDir = fs.mkdtempSync(path.join(os.tmpdir(), 'croplink-e2e-game-'));
    const game = path.join(gameDir, 'fake-game.sh');
    fs.writeFileSync(game, `#!/bin/bash\necho $$ >> "${gameDir}/pids"\nexec -a ${gameImage} sleep 600\n`, { mode: 0o755 });
    app = await startApp({
      env: {
        CROPLINK_SYNC_SERVER_URL: server.url,
        CROPLINK_GAME_IMAGE: gameImage,
        CROPLINK_GAME_EXE: game,
        CROPLINK_DONATION_URL: donationUrl,
      },
    });
    driver = app.driver;
    fs.mkdirSync(shotsDir, { recursive: true });
  });

  after(async () => {
    for (const pid of gameDir && fs.existsSync(path.join(gameDir, 'pids')) ? gamePids() : []) {
      try {
        process.kill(pid);
      } catch {
        // already ended
      }
    }
    await app?.stop();
    await server?.stop();
    if (gameDir) fs.rmSync(gameDir, { recursive: true, force: true });
  });

  const byTestId = (id) => By.css(`[data-testid="${id}"]`);
  const find = (id) => driver.wait(until.elementLocated(byTestId(id)), 30_000);
  // Asked again when a toast is redrawn while it is looked up.
  const toastsGone = () => pageOf(driver).toastsGone();
  const click = async (id) => (await find(id)).click();
  // The buttons at the bottom of the window lie under the toasts while those show.
  const clickBelowToasts = async (id) => {
    await toastsGone();
    await click(id);
  };
  const textOf = async (id) => (await find(id)).getText();
  const gone = (id) => driver.wait(async () => (await driver.findElements(byTestId(id))).length === 0, 30_000);
  // The element's text now; undefined while it is missing or being redrawn.
  const currentText = async (id) => {
    try {
      const [element] = await driver.findElements(byTestId(id));
      return element && (await element.getText());
    } catch (error) {
      if (error.name === 'StaleElementReferenceError') return undefined;
      throw error;
    }
  };
  const textBecomes = async (id, expected) => {
    let last;
    await driver.wait(
      async () => (last = await currentText(id)) === expected,
      30_000,
      () => `${id} should read ${expected}, reads ${last}`,
    );
  };
  const toastWith = (text) =>
    driver.wait(until.elementLocated(By.xpath(`//li[@data-sonner-toast]//*[normalize-space()=${JSON.stringify(text)}]`)), 30_000);
  const typeInto = async (name, text) => {
    const input = await driver.wait(until.elementLocated(By.css(`input[name="${name}"]`)), 30_000);
    await input.clear();
    await input.sendKeys(text);
  };
  // Every start of the stand-in game adds its process id.
  const gamePids = () => fs.readFileSync(path.join(gameDir, 'pids'), 'utf8').split('\n').filter(Boolean).map(Number);
  // Tells the server that a team mate plays, as the team mate's app would.
  const setPlaying = async (team, inviteCode, name, playing) => {
    const response = await fetch(`${server.url}/_playerStatus`, {
      method: 'POST',
      headers: { teamId: team, inviteCode, 'content-type': 'application/json' },
      body: JSON.stringify({ playing, name }),
    });
    assert.equal(response.status, 200, await response.text());
  };
  const heading = () => driver.findElement(By.css('[data-testid="join-form"] h2')).getText();
  const settingsFile = () => JSON.parse(fs.readFileSync(path.join(app.home, '.config', 'config.json'), 'utf8'));
  const clipboard = () => execFileSync('xclip', ['-selection', 'clipboard', '-o'], { encoding: 'utf8' });

  // Both themes at the window's default size and at its smallest.
  async function screenshots(name) {
    await toastsGone();
    const dark = await driver.executeScript('return document.documentElement.classList.contains("dark")');
    for (const [width, height] of [
      [500, 750],
      [400, 400],
    ]) {
      await driver.manage().window().setRect({ width, height });
      for (const theme of ['light', 'dark']) {
        // Colours change through transitions: the picture waits until they have ended.
        await driver.executeAsyncScript(
          `const done = arguments[arguments.length - 1];
           document.documentElement.classList.toggle('dark', arguments[0] === 'dark');
           requestAnimationFrame(() => {
             const transitions = document.getAnimations().filter((a) => a instanceof CSSTransition);
             Promise.allSettled(transitions.map((a) => a.finished)).then(() => requestAnimationFrame(done));
           });`,
          theme,
        );
        const file = path.join(shotsDir, `${name}-${theme}-${width}x${height}.png`);
        fs.writeFileSync(file, await driver.takeScreenshot(), 'base64');
        // The smaller window scrolls: its lower part too.
        if (height < 750) {
          await driver.executeScript('window.scrollTo(0, document.body.scrollHeight)');
          const lower = path.join(shotsDir, `${name}-${theme}-${width}x${height}-scrolled.png`);
          fs.writeFileSync(lower, await driver.takeScreenshot(), 'base64');
          await driver.executeScript('window.scrollTo(0, 0)');
        }
      }
    }
    await driver.manage().window().setRect({ width: 500, height: 750 });
    await driver.executeScript('document.documentElement.classList.toggle("dark", arguments[0])', dark);
  }

  test('a fresh start offers to join or create a team', async () => {
    await find('join-form');
    assert.equal(await heading(), en.join_title_choose);
    const donation = await find('donation-link');
    assert.equal(await donation.getAttribute('href'), donationUrl);
    assert.equal(await donation.getText(), en.support_us);
    await screenshots('join-choose');
  });

  test('a wrong invite code shows its translated reason and keeps the form', async () => {
    await click('choose-join');
    await typeInto('teamId', 'nobody-has-this-team');
    await typeInto('inviteCode', 'not-the-code');
    await click('join-submit');
    await textBecomes('join-error', en.teamid_not_available_or_wrong_password);
    await screenshots('join-join');
    await click('join-back');
    await gone('join-error');
  });

  test('creating a team asks for a name, then shows the invite code, which copies', async () => {
    await click('choose-create');
    await typeInto('teamId', markupTeam);
    await click('join-submit');
    await find('name-form');
    await toastWith(en.team_saved_successfully);
    await screenshots('name-form');
    await typeInto('name', 'Ann');
    await clickBelowToasts('name-submit');
    await find('team-screen');

    const code = await textOf('invite-code');
    assert.equal(code, settingsFile().inviteCode);
    assert.ok(code.length >= 3, `invite code ${code}`);
    await click('invite-code');
    await toastWith(en.copied);
    assert.equal(clipboard(), code);
    await screenshots('team-screen');
  });

  test('the team name shows as typed in the header, never as markup', async () => {
    const header = await find('team-header');
    assert.equal(await header.getText(), en.team_header.replace('<b>', '').replace('</b>', '').replace('{teamId}', markupTeam));
    assert.equal((await header.findElements(By.css('img'))).length, 0);
    assert.equal((await header.findElements(By.css('b'))).length, 1);
    assert.equal(await driver.executeScript('return window.__injected'), null);
  });

  test('logging out keeps the name; joining with the code opens the name form filled in', async () => {
    const { inviteCode } = settingsFile();
    await click('logout');
    await find('join-form');
    // The form is back at the step it showed last.
    await find('join-submit');
    assert.equal(await heading(), en.join_title_create);
    const afterLogout = settingsFile();
    assert.equal(afterLogout.teamId, undefined);
    assert.equal(afterLogout.name, 'Ann');

    await click('join-back');
    await click('choose-join');
    await typeInto('teamId', markupTeam);
    await typeInto('inviteCode', inviteCode);
    await clickBelowToasts('join-submit');
    const name = await driver.wait(until.elementLocated(By.css('input[name="name"]')), 30_000);
    assert.equal(await name.getAttribute('value'), 'Ann');
    await clickBelowToasts('name-submit');
    await find('team-screen');
    assert.equal(settingsFile().teamId, markupTeam);
  });

  test('a team mate who plays opens the warning before the game starts', async () => {
    const { inviteCode } = settingsFile();
    await setPlaying(markupTeam, inviteCode, 'Bob', true);
    await clickBelowToasts('start-game');
    await textBecomes('other-players', 'Bob');
    await driver.findElement(By.xpath(`//button[normalize-space()=${JSON.stringify(en.cancel)}]`)).click();
    await gone('other-players-dialog');
    assert.equal(fs.existsSync(path.join(gameDir, 'pids')), false, 'the game was not started');
    await setPlaying(markupTeam, inviteCode, 'Bob', false);
  });

  test('the start button starts the game and its label follows the game', async () => {
    await textBecomes('start-game', en.start_game_status_not_running);
    await clickBelowToasts('start-game');
    await textBecomes('start-game', en.start_game_status_running);
    assert.equal(await (await find('start-game')).isEnabled(), false);
    const started = gamePids();
    assert.equal(started.length, 1);
    process.kill(started[0]);
    await textBecomes('start-game', en.start_game_status_not_running);
    assert.equal(await (await find('start-game')).isEnabled(), true);
    // The sync after the game brings the window back (it went to the tray when the game started).
    await toastWith(en.everything_synced);
  });

  test('the top bar switches start at login on and off', async () => {
    const entry = path.join(app.home, '.config', 'autostart', 'de.croplink-25.app.desktop');
    const toggle = await find('autostart-toggle');
    await driver.wait(async () => (await toggle.getText()) !== '', 30_000);
    assert.equal(fs.existsSync(entry), false);
    // The pointer rests on it while it is clicked, so it shows what a click does.
    await toggle.click();
    await textBecomes('autostart-toggle', en.deactivate_autostart_action);
    assert.equal(fs.existsSync(entry), true);
    await toggle.click();
    await textBecomes('autostart-toggle', en.activate_autostart_action);
    assert.equal(fs.existsSync(entry), false);
  });

  test('choosing a language stores it and translates the screen', async () => {
    await driver.findElement(By.css('#language-switch-button')).click();
    const german = await driver.wait(until.elementLocated(By.css('[data-language="de"]')), 30_000);
    // The list slides open first.
    await driver.wait(until.elementIsVisible(german), 30_000);
    await german.click();
    await textBecomes('start-game', de.start_game_status_not_running);
    await driver.wait(() => settingsFile().lang === 'de', 30_000);
  });

  test('reload starts the page afresh in the stored language', async () => {
    await driver.executeScript('window.__beforeReload = true');
    await click('reload');
    await driver.wait(async () => (await driver.executeScript('return window.__beforeReload')) === null, 30_000);
    await textBecomes('start-game', de.start_game_status_not_running);
    // The invite area starts closed again.
    assert.equal((await driver.findElements(byTestId('invite-code'))).length, 0);
  });
});
