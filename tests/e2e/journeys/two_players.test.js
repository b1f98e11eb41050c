// Two team mates, each with the real app and a HOME of their own, and one real
// sync server: Ann creates the team and Bea joins it; Ann's savegame and its
// mods go to Bea; Bea plays, and the sync after the game brings her progress to
// the server and from there to Ann; a damaged server copy leaves Ann's savegame
// as it was. Each step leaves screenshots of both windows in the build folder; a
// failing step prints both apps' logs and the server's.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { By, Key } from 'selenium-webdriver';

import { startApp } from '../support/app.js';
import { gameFolder, installMod, writeSavegame, zipFolder } from '../support/farm.js';
import { pageOf } from '../support/page.js';
import { startSyncServer } from '../support/sync_server.js';
import { clickRowButton, openTab, rowOf, waitForRows } from '../support/table_rows.js';
import { listed, putSavegame } from '../support/team_mate.js';

const repo = path.resolve(import.meta.dirname, '../../..');
const en = JSON.parse(fs.readFileSync(path.join(repo, 'web/src/lib/i18n/en.json'), 'utf8'));
const shotsDir = path.join(process.env.CROPLINK_E2E_SHOTS ?? path.join(repo, 'build/e2e-screenshots'), 'two-players');
const teamId = 'riverbend-friends';
const savegameName = 'Team Farm';
const teamMods = [
  { modName: 'FS25_BigHarvester', version: '1.0.0.0', title: 'Big Harvester' },
  { modName: 'FS25_TallSilo', version: '2.1.0.0', title: 'Tall Silo' },
];
// What the game writes when Bea stops playing: a later day, more minutes.
const played = { saveDate: '2025-03-12', playTime: 185.5 };

// Stands in for the game: runs under the watched image name until told to quit,
// then saves into the savegame folder it was told, as the game saves on exit.
// Each player watches a name of their own, unique to this run: every app sees every process of
// this machine.
function fakeGame(dir, gameImage) {
  const script = path.join(dir, 'fake-game.sh');
  fs.writeFileSync(
    script,
    `#!/bin/bash
if [ -z "$CROPLINK_FAKE_GAME" ]; then CROPLINK_FAKE_GAME=1 exec -a ${gameImage} /bin/bash "$0"; fi
echo $$ > "${dir}/pid"
while [ ! -e "${dir}/quit" ]; do sleep 0.1; done
sed -i -e 's#<saveDate>[^<]*</saveDate>#<saveDate>${played.saveDate}</saveDate>#' \\
       -e 's#<playTime>[^<]*</playTime>#<playTime>${played.playTime}</playTime>#' "$(cat "${dir}/quit")/careerSavegame.xml"
`,
    { mode: 0o755 },
  );
  return script;
}

// A few MB of the files a savegame holds beside its two XML files.
function writeDataFiles(folder) {
  fs.writeFileSync(path.join(folder, 'terrain.heightmap.png'), crypto.randomBytes(2 << 20));
  fs.writeFileSync(path.join(folder, 'densityMap_fruits.gdm'), crypto.randomBytes(1 << 20));
  const placeables = ['<placeables>'];
  for (let n = 0; n < 12_000; n++) placeables.push(`  <placeable id="${n}" type="silo" position="${n * 3.5} 0 ${n * 1.25}"/>`);
  fs.writeFileSync(path.join(folder, 'placeables.xml'), placeables.concat('</placeables>\n').join('\n'));
}

/** Every file under `folder` by its relative path, with its bytes. */
function filesIn(folder, keep = () => true) {
  const files = new Map();
  for (const entry of fs.readdirSync(folder, { recursive: true, withFileTypes: true })) {
    if (!entry.isFile()) continue;
    const full = path.join(entry.parentPath ?? entry.path, entry.name);
    const name = path.relative(folder, full);
    if (keep(name)) files.set(name, fs.readFileSync(full));
  }
  return files;
}

function assertSameFiles(actual, expected, what) {
  assert.deepEqual([...actual.keys()].sort(), [...expected.keys()].sort(), `${what}: the same files`);
  for (const [name, bytes] of expected) assert.ok(actual.get(name).equals(bytes), `${what}: ${name} is byte-identical`);
}

describe('two players, one sync server', () => {
  let server;
  let ann;
  let bea;
  const gameDirs = {};
  const players = [];
  let step = 0;
  let failed;
  let team;

  const startPlayer = async (name, prepareHome) => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), `croplink-e2e-game-${name}-`));
    gameDirs[name] = dir;
    const gameImage = `CroplinkJourneyGame-${name}-${process.pid}.exe`;
    const app = await startApp({
      env: { CROPLINK_SYNC_SERVER_URL: server.url, CROPLINK_GAME_IMAGE: gameImage, CROPLINK_GAME_EXE: fakeGame(dir, gameImage) },
      prepareHome,
    });
    const player = { name, app, driver: app.driver, page: pageOf(app.driver), slot: (id) => path.join(gameFolder(app.home), id) };
    players.push(player);
    return player;
  };

  before(async () => {
    server = await startSyncServer();
    fs.rmSync(shotsDir, { recursive: true, force: true });
    fs.mkdirSync(shotsDir, { recursive: true });
    // Two windows at once, each with its own HOME, driver and single-instance lock.
    [ann, bea] = await Promise.all([
      startPlayer('ann', (home) => {
        const slot = path.join(gameFolder(home), 'savegame1');
        writeSavegame(slot, { name: savegameName, saveDate: '2025-03-10', playTime: 120, mods: teamMods, farmName: 'Riverbend' });
        writeDataFiles(slot);
        for (const mod of teamMods) installMod(home, mod);
      }),
      // Bea has a savegame of her own in slot 1.
      startPlayer('bea', (home) => {
        writeSavegame(path.join(gameFolder(home), 'savegame1'), { name: 'Solo Farm', saveDate: '2025-02-01', playTime: 30 });
      }),
    ]);
    // Side by side on the display, as two players' screens would be.
    await ann.driver.manage().window().setRect({ x: 0, y: 0 });
    await bea.driver.manage().window().setRect({ x: 640, y: 0 });
  });

  after(async () => {
    for (const dir of Object.values(gameDirs)) {
      try {
        process.kill(Number(fs.readFileSync(path.join(dir, 'pid'), 'utf8')));
      } catch {
        // never started, or already ended
      }
    }
    await Promise.allSettled(players.map((player) => player.app.stop()));
    await server?.stop();
    for (const dir of Object.values(gameDirs)) fs.rmSync(dir, { recursive: true, force: true });
  });

  // A window hidden in the tray may have no picture to take: that is written down instead.
  async function screenshots(name) {
    for (const player of players) {
      const file = path.join(shotsDir, `${String(step).padStart(2, '0')}-${name}-${player.name}.png`);
      try {
        fs.writeFileSync(file, await player.driver.takeScreenshot(), 'base64');
      } catch (error) {
        fs.writeFileSync(`${file}.txt`, `no screenshot: ${error.message}\n`);
      }
    }
  }

  // One step of the journey: its screenshots whatever happens, every log when it fails.
  const journeyStep = (name, body) =>
    test(name, async (t) => {
      step += 1;
      // Each step builds on the one before.
      if (failed) return t.skip(`after the failed step "${failed}"`);
      try {
        await body();
      } catch (error) {
        failed = name;
        for (const player of players) console.log(`\n===== ${player.name}'s app log =====\n${player.app.log()}`);
        console.log(`\n===== sync server =====\n${server.output()}`);
        throw error;
      } finally {
        await screenshots(name.replace(/\W+/g, '-'));
      }
    });

  const settingsOf = (player) => JSON.parse(fs.readFileSync(path.join(player.app.home, '.config', 'config.json'), 'utf8'));
  const savegameRows = (player, check, what) => waitForRows(player.driver, 'savegame-table', check, what);
  const teamRow = (rows) => rowOf(rows, 'savegame_name', savegameName);
  const annSlot = () => ann.slot('savegame1');
  // Bea's own savegame holds slot 1, so the download makes slot 2.
  const beaSlot = () => bea.slot('savegame2');
  const modArchives = (player) => filesIn(path.join(gameFolder(player.app.home), 'mods'), (name) => name.startsWith('FS25_'));
  // The top bar's reload button: the page starts afresh and fetches the server's lists.
  const reload = async (player) => {
    await player.driver.executeScript('window.__beforeReload = true');
    // Pressed from the keyboard: WebKitWebDriver's pointer click on this spinning icon reaches
    // the page only now and then.
    await (await player.page.find('reload')).sendKeys(Key.ENTER);
    await player.driver.wait(async () => (await player.driver.executeScript('return window.__beforeReload')) === null, 60_000, 'the page reloaded');
    await player.page.find('team-screen');
  };
  // The join form sent, then the player's name: the team screen opens.
  const submitTeamAndName = async (player, name) => {
    await player.page.click('join-submit');
    await player.page.find('name-form');
    await player.page.typeInto('name', name);
    await player.page.clickBelowToasts('name-submit');
    await player.page.find('team-screen');
  };
  const playing = async () => (await fetch(`${server.url}/_playerStatus`, { headers: team })).json();
  const serverEntry = async () => {
    const entries = await listed(server.url, team, 'savegames');
    assert.equal(entries.length, 1, JSON.stringify(entries));
    return entries[0];
  };

  journeyStep('Ann creates the team, Bea joins with the invite code from Ann’s screen', async () => {
    await ann.page.click('choose-create');
    await ann.page.typeInto('teamId', teamId);
    await submitTeamAndName(ann, 'Ann');
    const inviteCode = await ann.page.textOf('invite-code');
    assert.ok(inviteCode.length >= 3, `invite code ${inviteCode}`);
    team = { teamId, inviteCode };

    await bea.page.click('choose-join');
    await bea.page.typeInto('teamId', teamId);
    await bea.page.typeInto('inviteCode', inviteCode);
    await submitTeamAndName(bea, 'Bea');

    for (const [player, name] of [
      [ann, 'Ann'],
      [bea, 'Bea'],
    ]) {
      assert.deepEqual(
        (({ teamId: id, inviteCode: code, name: saved }) => ({ id, code, saved }))(settingsOf(player)),
        { id: teamId, code: inviteCode, saved: name },
      );
    }
  });

  journeyStep('Ann uploads her savegame from the table, and its two mods go up with it', async () => {
    let rows = await savegameRows(ann, (r) => teamRow(r)?.location === 'local', 'Ann’s savegame as a local row');
    assert.equal(teamRow(rows).label, en.upload_savegame);
    await clickRowButton(ann.driver, 'savegame-table', 'savegame_name', savegameName);
    rows = await savegameRows(ann, (r) => teamRow(r)?.location === 'both' && teamRow(r).icon === 'synced', 'Ann’s savegame on both sides');
    assert.equal(teamRow(rows).disabled, true);

    const entry = await serverEntry();
    assert.equal(settingsOf(ann).savegameMapping.savegame1, entry.key);
    assert.equal(entry.savegameInfo.name, savegameName);
    // The mods follow the savegame one after the other.
    await ann.driver.wait(async () => (await listed(server.url, team, 'mods')).length === teamMods.length, 60_000, 'both mods on the server');
    const onServer = (await listed(server.url, team, 'mods')).map((mod) => [mod.modInfo.modName, mod.modInfo.version]).sort();
    assert.deepEqual(onServer, teamMods.map((mod) => [mod.modName, mod.version]).sort());
  });

  journeyStep('Bea downloads the savegame into a new slot; it and its mods are byte-identical to Ann’s', async () => {
    // Bea's screen was built before the upload: the reload fetches the server's lists.
    await reload(bea);
    let rows = await savegameRows(bea, (r) => teamRow(r)?.location === 'remote', 'the team savegame as a server row');
    assert.equal(teamRow(rows).label, en.download_savegame);
    await clickRowButton(bea.driver, 'savegame-table', 'savegame_name', savegameName);
    rows = await savegameRows(bea, (r) => teamRow(r)?.location === 'both' && teamRow(r).icon === 'synced', 'the savegame on both sides');
    assert.equal(teamRow(rows).cells.savegame_id, 'savegame2');
    assert.equal(rowOf(rows, 'savegame_name', 'Solo Farm')?.location, 'local');
    assert.equal(settingsOf(bea).savegameMapping.savegame2, (await serverEntry()).key);

    await bea.driver.wait(() => modArchives(bea).size === teamMods.length, 60_000, 'both mods in Bea’s mods folder');
    assertSameFiles(filesIn(beaSlot()), filesIn(annSlot()), 'Bea’s slot');
    assert.ok(filesIn(beaSlot()).get('terrain.heightmap.png').length >= 2 << 20, 'the data files came along');
    // mods.json is each app's own cache of its folder; the archives are the team's.
    assertSameFiles(modArchives(bea), modArchives(ann), 'Bea’s mods');
    await openTab(bea.driver, en.mods);
    await waitForRows(
      bea.driver,
      'mods-table',
      (r) => r.length === teamMods.length && r.every((row) => row.location === 'both'),
      'both mods on both sides for Bea',
    );
    await openTab(bea.driver, en.savegames);
  });

  journeyStep('Bea starts the game; Ann presses start and is warned that Bea is playing', async () => {
    await bea.page.clickBelowToasts('start-game');
    await bea.page.textBecomes('start-game', en.start_game_status_running);
    assert.deepEqual(await playing(), ['Bea']);

    await ann.page.clickBelowToasts('start-game');
    await ann.page.textBecomes('other-players', 'Bea');
    await screenshots('warning');
    await ann.driver.findElement(By.xpath(`//button[normalize-space()=${JSON.stringify(en.cancel)}]`)).click();
    await ann.page.gone('other-players-dialog');
    assert.equal(fs.existsSync(path.join(gameDirs.ann, 'pid')), false, 'Ann’s game was not started');
  });

  journeyStep('Bea’s game saves and exits; the sync after it uploads her progress', async () => {
    const quit = path.join(gameDirs.bea, 'quit');
    fs.writeFileSync(`${quit}.part`, beaSlot());
    fs.renameSync(`${quit}.part`, quit);
    await bea.page.toastWith(en.everything_synced);
    await bea.page.textBecomes('start-game', en.start_game_status_not_running);

    const career = fs.readFileSync(path.join(beaSlot(), 'careerSavegame.xml'), 'utf8');
    assert.match(career, new RegExp(`<playTime>${played.playTime}</playTime>`));
    const entry = await serverEntry();
    assert.deepEqual([entry.savegameInfo.saveDate, entry.savegameInfo.playTime], [played.saveDate, played.playTime]);
    assert.deepEqual(await playing(), [], 'nobody plays any more');
  });

  journeyStep('Ann syncs the savegame’s row: her copy becomes Bea’s progress', async () => {
    await reload(ann);
    const rows = await savegameRows(ann, (r) => teamRow(r)?.icon === 'download', 'the newer server copy for Ann');
    assert.deepEqual([teamRow(rows).label, teamRow(rows).badge], [en.download_savegame, true]);
    await clickRowButton(ann.driver, 'savegame-table', 'savegame_name', savegameName);
    await ann.page.toastWith(en.sync_completed);
    await savegameRows(ann, (r) => teamRow(r)?.icon === 'synced', 'Ann’s savegame synced again');
    assertSameFiles(filesIn(annSlot()), filesIn(beaSlot()), 'Ann’s slot');
  });

  journeyStep('A damaged server copy downloaded by Ann leaves her savegame as it was', async () => {
    // A team mate's later save, whose stored bytes are then damaged on the server.
    const staging = fs.mkdtempSync(path.join(os.tmpdir(), 'croplink-e2e-later-'));
    fs.cpSync(annSlot(), staging, { recursive: true });
    const archive = zipFolder(staging);
    fs.rmSync(staging, { recursive: true, force: true });
    const { key, savegameInfo } = await serverEntry();
    await putSavegame(server.url, team, key, archive, { ...savegameInfo, saveDate: '2025-03-20', playTime: 240 });
    const objects = path.join(server.data, 'objects');
    const [stored] = fs.readdirSync(objects).filter((name) => fs.readFileSync(path.join(objects, name)).equals(archive));
    assert.ok(stored, 'the stored archive is among the server’s objects');
    const damaged = Buffer.from(archive);
    damaged.fill(0x5a, damaged.length >> 2, (damaged.length * 3) >> 2);
    fs.writeFileSync(path.join(objects, stored), damaged);

    const before = filesIn(annSlot());
    await reload(ann);
    await savegameRows(ann, (r) => teamRow(r)?.icon === 'download', 'the later server copy for Ann');
    await clickRowButton(ann.driver, 'savegame-table', 'savegame_name', savegameName);
    await ann.page.toastWith(en.error);
    await savegameRows(ann, (r) => teamRow(r)?.icon === 'download' && !teamRow(r).disabled, 'the row ready again');
    assertSameFiles(filesIn(annSlot()), before, 'Ann’s slot after the damaged download');
    assert.deepEqual(fs.readdirSync(gameFolder(ann.app.home)).sort(), ['mods', 'savegame1'], 'no half-written slot is left');
  });
});
