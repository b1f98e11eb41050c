// The real app window, driven through WebKitWebDriver: the page, the bridge
// and the permission set as a user's page meets them.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { startApp } from '../support/app.js';

describe('the app window', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app?.stop();
  });

  // Calls the bridge the page itself uses; resolves to {ok, value} or {ok: false, error}.
  const call = (command, args) =>
    app.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       window.__CROPLINK_INVOKE__(arguments[0], arguments[1]).then(
         (value) => done({ ok: true, value }),
         (error) => done({ ok: false, error: String(error) }));`,
      command,
      args,
    );

  test('opens with the title and shows the version from the real command', async () => {
    assert.equal(await app.driver.getTitle(), 'Croplink 25');
    const version = await app.waitForText('#app-version');
    assert.equal(version, '0.5.5');
    if (process.env.CROPLINK_E2E_SCREENSHOT) {
      fs.writeFileSync(process.env.CROPLINK_E2E_SCREENSHOT, await app.driver.takeScreenshot(), 'base64');
    }
  });

  test('64 MiB of bytes go through the bridge and back unchanged', async () => {
    const result = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const size = 64 * 1024 * 1024;
      const data = new Uint8Array(size);
      for (let i = 0; i < size; i++) data[i] = (i * 131 + (i >>> 13)) & 255;
      const options = { baseDir: 'Document' };
      window.__CROPLINK_INVOKE__('plugin:fs|write_file', { path: 'round-trip.bin', data, options })
        .then(() => window.__CROPLINK_INVOKE__('plugin:fs|read_file', { path: 'round-trip.bin', options }))
        .then((back) => {
          let same = back instanceof Uint8Array && back.length === size;
          for (let i = 0; same && i < size; i++) same = back[i] === data[i];
          done({ same, length: back.length });
        }, (error) => done({ error: String(error) }));`);
    assert.deepEqual(result, { same: true, length: 64 * 1024 * 1024 });
    const onDisk = fs.readFileSync(path.join(app.home, 'Documents', 'round-trip.bin'));
    assert.equal(onDisk.length, 64 * 1024 * 1024);
    for (const i of [0, 1, 8191, 8192, 1 << 20, onDisk.length - 1]) {
      assert.equal(onDisk[i], (i * 131 + (i >>> 13)) & 255, `byte ${i}`);
    }
  });

  test('rejections reach the page as their texts', async () => {
    const cases = [
      ['Load_config', {}, /^Command Load_config not found$/],
      ['plugin:window|close', {}, /^plugin:window\|close not allowed/],
      ['plugin:opener|open_url', { url: 'file:///etc/passwd' }, /^Not allowed to open url file:/],
      ['plugin:fs|read_file', { path: path.join(app.home, 'secret.txt') }, /^forbidden path/],
      ['plugin:fs|read_file', { path: '../secret.txt', options: { baseDir: 'Document' } }, /^forbidden path/],
      ['plugin:fs|read_file', { path: '/etc/hostname' }, /^forbidden path/],
    ];
    for (const [command, args, expected] of cases) {
      const answer = await call(command, args);
      assert.equal(answer.ok, false, `${command} ${JSON.stringify(args)} was admitted`);
      assert.match(answer.error, expected);
    }
  });

  test('a file under Documents is read', async () => {
    const answer = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      window.__CROPLINK_INVOKE__('plugin:fs|read_file', { path: 'My Games/hello.txt', options: { baseDir: 'Document' } })
        .then((bytes) => done(new TextDecoder().decode(bytes)), (error) => done('rejected: ' + error));`);
    assert.equal(answer, 'hello from Documents');
  });

  test('a second start hands over to the running app and ends', async () => {
    const second = spawnSync(app.binary, [], { env: app.env, timeout: 60_000 });
    assert.equal(second.status, 0, String(second.stderr));
    assert.equal(await app.driver.getTitle(), 'Croplink 25', 'the first window is still there');
  });
});
