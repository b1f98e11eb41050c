// The savegame and mod tables in the real window against the real sync server:
// the row buttons move savegames and mods between the two sides, and each
// table keeps its search and its page across tab changes.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { By, until } from 'selenium-webdriver';

import { startApp } from '../support/app.js';
import { gameFolder, installMod, modArchive, writeSavegame, zipFolder } from '../support/farm.js';
import { startSyncServer } from '../support/sync_server.js';
import {
  WAIT,
  clickInView,
  clickRowButton,
  openTab,
  readRows,
  rowOf,
  searchBox,
  waitForRows,
} from '../support/table_rows.js';
import { createTeam, listed, putMod, putSavegame } from '../support/team_mate.js';

const repo = path.resolve(import.meta.dirname, '../../..');
const translations = (code) => JSON.parse(fs.readFileSync(path.join(repo, 'web/src/lib/i18n', `${code}.json`), 'utf8'));
const en = translations('en');
const shotsDir = process.env.CROPLINK_E2E_SHOTS ?? path.join(repo, 'build/e2e-screenshots');

const savegameInfo = (id, fields) => ({
  id,
  creationDate: '2025-01-01',
  map: 'Riverbend Springs',
  mods: 0,
  money: 0,
  name: id,
  playTime: 0,
  saveDate: '2025-03-01',
  isRemote: false,
  farms: [{ money: '125000', name: 'Farm', players: ['Anna'] }],
  ...fields,
});

// Settings of a member of `team` with a name, so the team screen opens at once.
function writeTeamSettings(home, team, savegameMapping) {
  const settings = {
    savegameMapping,
    gameDataDirectory: '',
    teamId: team.teamId,
    inviteCode: team.inviteCode,
    name: 'Tester',
    lang: 'en',
  };
  fs.mkdirSync(path.join(home, '.config'), { recursive: true });
  fs.writeFileSync(path.join(home, '.config', 'config.json'), JSON.stringify(settings));
}

describe('the savegame and mod tables', () => {
  let server;
  before(async () => {
    server = await startSyncServer();
  });
  after(async () => {
    await server?.stop();
  });

  test('row buttons move savegames and mods between the app and the server', async () => {
    const team = await createTeam(server.url, 'movers');
    const mappedKey = `${team.teamId}/savegames/savegame1.zip`;

    // The server's copy of "Beta" is newer than the local one.
    const staging = fs.mkdtempSync(path.join(process.env.TMPDIR ?? '/tmp', 'croplink-beta-'));
    writeSavegame(staging, {
      name: 'Beta',
      saveDate: '2025-03-14',
      playTime: 200,
      farmName: 'Server Farm',
    });
    const stored = await putSavegame(
      server.url,
      team,
      mappedKey,
      zipFolder(staging),
      savegameInfo('savegame2', {
        name: 'Beta',
        saveDate: '2025-03-14',
        playTime: 200,
      }),
    );
    fs.rmSync(staging, { recursive: true, force: true });
    assert.equal(stored, mappedKey);
    const both = {
      modName: 'FS25_Both',
      version: '1.0.0.0',
      title: 'Both Sides',
    };
    const serverOnly = {
      modName: 'FS25_ServerOnly',
      version: '2.0.0.0-BETA',
      title: 'Server Only',
    };
    const localOnly = {
      modName: 'FS25_LocalOnly',
      version: '1.1.0.0',
      title: 'Local Only',
    };
    const archives = new Map([both, serverOnly].map((mod) => [mod, modArchive(mod)]));
    for (const [mod, archive] of archives) {
      await putMod(server.url, team, archive, {
        modName: mod.modName,
        version: mod.version,
        filename: `${mod.modName}.zip`,
        titles: [{ en: [mod.title] }],
        description: [{ en: ['From the server'] }],
      });
    }

    const app = await startApp({
      env: { CROPLINK_SYNC_SERVER_URL: server.url },
      prepareHome(home) {
        const game = gameFolder(home);
        writeSavegame(path.join(game, 'savegame1'), {
          name: 'Alpha',
          saveDate: '2025-03-01',
          playTime: 90.5,
        });
        writeSavegame(path.join(game, 'savegame2'), {
          name: 'Beta',
          saveDate: '2025-03-10',
          playTime: 100,
        });
        installMod(home, both);
        installMod(home, localOnly);
        writeTeamSettings(home, team, { savegame2: mappedKey });
      },
    });
    try {
      const { driver } = app;
      const game = gameFolder(app.home);
      const savegames = 'savegame-table';
      const mods = 'mods-table';

      // Both rows read "local" until the server's list has arrived.
      let rows = await waitForRows(
        driver,
        savegames,
        (r) => r.length === 2 && r[0].location === 'both',
        'two savegames, one on both sides',
      );
      assert.deepEqual(
        rows.map((r) => [r.cells.savegame_id, r.location, r.icon, r.label, r.badge, r.disabled]),
        [
          ['savegame2', 'both', 'download', en.download_savegame, true, false],
          ['savegame1', 'local', 'upload', en.upload_savegame, false, false],
        ],
      );
      assert.match(rowOf(rows, 'savegame_id', 'savegame1').cells.game_time, /1h 30m[\s\S]*0h 0m/);
      assert.match(rowOf(rows, 'savegame_id', 'savegame2').cells.game_time, /1h 40m[\s\S]*3h 20m/);

      // Upload the local savegame: it pairs with its new server copy.
      await clickRowButton(driver, savegames, 'savegame_id', 'savegame1');
      rows = await waitForRows(
        driver,
        savegames,
        (r) => r.length === 2 && rowOf(r, 'savegame_id', 'savegame1')?.location === 'both',
        'savegame1 on both sides',
      );
      assert.deepEqual(
        (({ icon, disabled, badge }) => ({ icon, disabled, badge }))(rowOf(rows, 'savegame_id', 'savegame1')),
        { icon: 'synced', disabled: true, badge: false },
      );
      const serverList = await listed(server.url, team, 'savegames');
      assert.deepEqual(serverList.map((entry) => entry.savegameInfo.id).sort(), ['savegame1', 'savegame2']);

      // Download the newer copy of the savegame on both sides.
      await clickRowButton(driver, savegames, 'savegame_id', 'savegame2');
      rows = await waitForRows(
        driver,
        savegames,
        (r) => rowOf(r, 'savegame_id', 'savegame2')?.icon === 'synced',
        'savegame2 synced',
      );
      assert.match(rowOf(rows, 'savegame_id', 'savegame2').cells.game_time, /3h 20m[\s\S]*3h 20m/);
      assert.equal(rowOf(rows, 'savegame_id', 'savegame2').badge, false);
      const career = fs.readFileSync(path.join(game, 'savegame2', 'careerSavegame.xml'), 'utf8');
      assert.match(career, /<playTime>200<\/playTime>/);

      await openTab(driver, en.mods);
      rows = await waitForRows(driver, mods, (r) => r.length === 3, 'three mods');
      assert.deepEqual(
        rows.map((r) => [r.cells.mod_name, r.cells.mod_version, r.location, r.icon, r.label, r.disabled]),
        [
          ['Server Only', '2.0.0.0-beta', 'remote', 'download', en.download_mod, false],
          ['Local Only', '1.1.0.0', 'local', 'upload', en.upload_mod, false],
          ['Both Sides', '1.0.0.0', 'both', 'synced', en.sync_mod, true],
        ],
      );

      await clickRowButton(driver, mods, 'mod_name', 'Local Only');
      await clickRowButton(driver, mods, 'mod_name', 'Server Only');
      rows = await waitForRows(
        driver,
        mods,
        (r) => r.length === 3 && r.every((row) => row.location === 'both' && row.icon === 'synced'),
        'every mod on both sides',
      );
      const onServer = (await listed(server.url, team, 'mods')).map((entry) => entry.modInfo.modName).sort();
      assert.deepEqual(onServer, ['FS25_Both', 'FS25_LocalOnly', 'FS25_ServerOnly']);
      const downloaded = fs.readFileSync(path.join(game, 'mods', 'FS25_ServerOnly.zip'));
      assert.ok(downloaded.equals(archives.get(serverOnly)), 'the downloaded mod is the uploaded archive');
    } finally {
      await app.stop();
    }
  });

  test('each table pages by ten and keeps its search and page across tab changes', async () => {
    const team = await createTeam(server.url, 'pagers');
    const staging = fs.mkdtempSync(path.join(process.env.TMPDIR ?? '/tmp', 'croplink-remote-'));
    writeSavegame(staging, {
      name: 'Remote',
      saveDate: '2025-03-01',
      playTime: 10,
    });
    const archive = zipFolder(staging);
    fs.rmSync(staging, { recursive: true, force: true });
    const maps = ['Riverbend Springs', 'Hutan Pantai', 'Zielonka'];
    // The copies of savegame1 (newer) and savegame2 (the same), then nine the app does not have.
    const key = (n) => `${team.teamId}/savegames/savegame${n}.zip`;
    await putSavegame(
      server.url,
      team,
      key(1),
      archive,
      savegameInfo('savegame1', { saveDate: '2025-03-05', mods: 1 }),
    );
    await putSavegame(
      server.url,
      team,
      key(2),
      archive,
      savegameInfo('savegame2', { saveDate: '2025-03-02', playTime: 60, mods: 1 }),
    );
    for (let n = 3; n <= 11; n++) {
      await putSavegame(
        server.url,
        team,
        key(n),
        archive,
        savegameInfo(`savegame${n}`, {
          name: `Remote Farm ${n}`,
          map: maps[n % 3],
          mods: n,
          playTime: n * 75.5,
          farms: [
            {
              money: String(n * 12500.5),
              name: `Farm ${n}`,
              players: ['Anna'],
            },
            { money: '-300', name: 'Neighbours', players: ['Ben'] },
          ],
        }),
      );
    }
    const description =
      'Adds a machine to the shop. It works in every season and on every map, and its long text wraps.';
    for (let n = 1; n <= 12; n++) {
      const mod = {
        modName: `FS25_Mod${n}`,
        version: `1.${n}.0.0`,
        title: `Mod ${n}`,
      };
      await putMod(server.url, team, modArchive(mod), {
        modName: mod.modName,
        version: mod.version,
        filename: `${mod.modName}.zip`,
        titles: [{ en: [mod.title] }],
        description: [{ en: [`${mod.title}: ${description}`] }],
      });
    }

    const app = await startApp({
      env: { CROPLINK_SYNC_SERVER_URL: server.url },
      prepareHome(home) {
        const game = gameFolder(home);
        for (let n = 1; n <= 3; n++) {
          writeSavegame(path.join(game, `savegame${n}`), {
            name: `Home Farm ${n}`,
            saveDate: '2025-03-02',
            playTime: 30 * n,
            mods: [{ modName: 'FS25_Mod1', version: '1.1.0.0', title: 'Mod 1' }],
          });
        }
        installMod(home, {
          modName: 'FS25_Mod1',
          version: '1.1.0.0',
          title: 'Mod 1',
        });
        installMod(home, {
          modName: 'FS25_Workshop',
          version: '2.0.0.0',
          title: 'Workshop',
          description: 'Only here.',
        });
        writeTeamSettings(home, team, { savegame1: key(1), savegame2: key(2) });
      },
    });
    try {
      const { driver } = app;
      const savegames = 'savegame-table';
      const mods = 'mods-table';
      const pagingButtons = (table) =>
        driver.executeScript(
          `return [...document.querySelectorAll('[data-table="' + arguments[0] + '"] [data-role$="-page"]')].map((b) => b.textContent.trim());`,
          table,
        );
      const clickPaging = async (table, role) =>
        clickInView(driver, await driver.findElement(By.css(`[data-table="${table}"] [data-role="${role}"]`)));
      fs.mkdirSync(shotsDir, { recursive: true });
      // The top of a page, its end with the paging row, and its top scrolled
      // sideways to the last columns, in both themes.
      async function screenshots(name) {
        for (const theme of ['light', 'dark']) {
          for (const end of ['top', 'bottom', 'side']) {
            await driver.executeAsyncScript(
              `const [theme, end, table, done] = arguments;
               document.documentElement.classList.toggle('dark', theme === 'dark');
               window.scrollTo(0, end === 'bottom' ? document.documentElement.scrollHeight : 0);
               const box = document.querySelector('[data-table="' + table + '"] table').parentElement;
               box.scrollLeft = end === 'side' ? box.scrollWidth : 0;
               // Colours ease into the other theme: shoot once they have settled.
               requestAnimationFrame(() =>
                 Promise.all(document.getAnimations().map((a) => a.finished)).then(() => requestAnimationFrame(done)));`,
              theme,
              end,
              name,
            );
            fs.writeFileSync(
              path.join(shotsDir, `${name}-${theme}-${end}.png`),
              await driver.takeScreenshot(),
              'base64',
            );
          }
        }
        await driver.executeScript(
          `document.documentElement.classList.remove('dark'); window.scrollTo(0, 0);
          document.querySelector('[data-table="' + arguments[0] + '"] table').parentElement.scrollLeft = 0;`,
          name,
        );
      }

      // Two on both sides, one local, then the server's other nine: ten on the first page.
      let rows = await waitForRows(
        driver,
        savegames,
        (r) => r.length === 10 && r[0].location === 'both',
        'a first page of ten savegames',
      );
      assert.deepEqual(
        rows.slice(0, 4).map((r) => [r.cells.savegame_name, r.location, r.icon, r.badge, r.disabled]),
        [
          ['Home Farm 1', 'both', 'download', true, false],
          ['Home Farm 2', 'both', 'synced', false, true],
          ['Home Farm 3', 'local', 'upload', false, false],
          // The server lists its keys in text order.
          ['Remote Farm 10', 'remote', 'download', false, false],
        ],
      );
      const remote4 = rowOf(rows, 'savegame_name', 'Remote Farm 4');
      assert.equal(remote4.cells.mods, en.mods_no.replace('{number}', '4'));
      assert.equal(remote4.cells.farms, 'Farm 4 (€50,002.00),\nNeighbours (-€300.00)');
      assert.deepEqual(await pagingButtons(savegames), [en.next_page]);
      await driver.manage().window().setRect({ width: 500, height: 750 });
      await screenshots('savegame-table');

      // The hidden location word finds the rows on both sides.
      await (await searchBox(driver, savegames)).sendKeys('BOTH');
      rows = await waitForRows(driver, savegames, (r) => r.length === 2, 'the two savegames on both sides');
      assert.ok(rows.every((r) => r.location === 'both'));
      assert.deepEqual(await pagingButtons(savegames), []);

      await openTab(driver, en.mods);
      rows = await waitForRows(driver, mods, (r) => r.length === 10, 'a first page of ten mods');
      assert.deepEqual(
        rows.slice(0, 2).map((r) => [r.cells.mod_name, r.location]),
        [
          ['Mod 10', 'remote'],
          ['Mod 11', 'remote'],
        ],
      );
      await screenshots('mods-table');
      await clickPaging(mods, 'next-page');
      rows = await waitForRows(driver, mods, (r) => r.length === 3, 'the second page of mods');
      assert.deepEqual(
        rows.map((r) => [r.cells.mod_name, r.location]),
        [
          ['Mod 9', 'remote'],
          ['Workshop', 'local'],
          ['Mod 1', 'both'],
        ],
      );
      assert.deepEqual(await pagingButtons(mods), [en.previous_page]);

      await openTab(driver, en.savegames);
      assert.equal(await (await searchBox(driver, savegames)).getAttribute('value'), 'BOTH');
      rows = await readRows(driver, savegames);
      assert.deepEqual(
        rows.map((r) => r.cells.savegame_name),
        ['Home Farm 1', 'Home Farm 2'],
      );

      await openTab(driver, en.mods);
      rows = await readRows(driver, mods);
      assert.deepEqual(
        rows.map((r) => r.cells.mod_name),
        ['Mod 9', 'Workshop', 'Mod 1'],
      );

      // Narrowed to one page while on the second: the table shows the first.
      await (await searchBox(driver, mods)).sendKeys('1.1');
      rows = await waitForRows(driver, mods, (r) => r.length === 4, 'the mods of version 1.1x');
      assert.deepEqual(
        rows.map((r) => r.cells.mod_version),
        ['1.10.0.0', '1.11.0.0', '1.12.0.0', '1.1.0.0'],
      );
      assert.deepEqual(await pagingButtons(mods), []);

      // Another language reaches both tables at once: headers, texts and money.
      const de = translations('de');
      const headers = (table) =>
        driver.executeScript(
          `return [...document.querySelectorAll('[data-table="' + arguments[0] + '"] th')].map((th) => th.textContent.trim());`,
          table,
        );
      await clickInView(driver, await driver.findElement(By.id('language-switch-button')));
      const german = await driver.wait(until.elementLocated(By.css('[data-language="de"]')), WAIT);
      await driver.wait(until.elementIsVisible(german), WAIT);
      await clickInView(driver, german);
      await driver.wait(async () => (await headers(mods))[0] === de.mod_name, WAIT, 'mod headers in German');
      assert.deepEqual(await headers(mods), [de.mod_name, de.mod_version, de.mod_description, de.status]);
      await openTab(driver, de.savegames);
      assert.deepEqual(
        await headers(savegames),
        ['savegame_id', 'savegame_name', 'map', 'mods', 'game_time', 'farms', 'status'].map((key) => de[key]),
      );
      rows = await readRows(driver, savegames);
      assert.equal(rowOf(rows, 'savegame_name', 'Home Farm 1').cells.farms, 'Farm (125.000,00\u00a0€)');
      assert.equal(rowOf(rows, 'savegame_name', 'Home Farm 1').label, de.download_savegame);
    } finally {
      await app.stop();
    }
  });
});
