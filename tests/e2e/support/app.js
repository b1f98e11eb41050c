// Starts WebKitWebDriver and, through it, the app with a fresh HOME.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { Builder, By, until } from 'selenium-webdriver';

const repo = path.resolve(import.meta.dirname, '../../..');

export function appBinary() {
  return process.env.CROPLINK_APP ?? path.join(repo, 'build/bin/croplink-25');
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on('error', reject);
  });
}

async function waitForDriver(port, driverProcess) {
  for (;;) {
    if (driverProcess.exitCode !== null) throw new Error('WebKitWebDriver ended before it listened');
    try {
      const response = await fetch(`http://127.0.0.1:${port}/status`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// `env`: further variables for the app (test settings such as CROPLINK_GAME_IMAGE).
// `prepareHome(home)`: fills the fresh HOME (settings, savegames, mods) before the app starts.
// `binary`: the program to start, by default the build's.
export async function startApp({ env: extra = {}, prepareHome = () => {}, binary = appBinary() } = {}) {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'croplink-e2e-'));
  // The game's data folder, as on a machine where the game is installed.
  fs.mkdirSync(path.join(home, 'Documents', 'My Games', 'FarmingSimulator2025', 'mods'), { recursive: true });
  fs.writeFileSync(path.join(home, 'Documents', 'My Games', 'hello.txt'), 'hello from Documents');
  fs.writeFileSync(path.join(home, 'secret.txt'), 'outside the three trees');
  prepareHome(home);
  const env = { ...process.env, ...extra, HOME: home };
  for (const name of ['XDG_CONFIG_HOME', 'XDG_DATA_HOME', 'XDG_DOCUMENTS_DIR', 'XDG_RUNTIME_DIR']) delete env[name];

  const port = await freePort();
  // Its own process group, so that stop() can end the driver and the app it started
  // together: a survivor would hold the test runner's output pipe open and hang the run.
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], { env, stdio: 'inherit', detached: true });
  const endDriver = () => {
    try {
      process.kill(-driverProcess.pid, 'SIGKILL');
    } catch {
      // the group has ended already
    }
  };
  let driver;
  try {
    await waitForDriver(port, driverProcess);
    driver = await new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({
        browserName: 'croplink-25',
        'webkitgtk:browserOptions': { binary, args: ['--automation'] },
      })
      .build();
  } catch (error) {
    endDriver();
    fs.rmSync(home, { recursive: true, force: true });
    throw error;
  }

  return {
    driver,
    home,
    binary,
    env,
    async waitForText(selector) {
      const element = await driver.wait(until.elementLocated(By.css(selector)), 60_000);
      await driver.wait(async () => (await element.getText()) !== '', 60_000);
      return element.getText();
    },
    /** The app's log file, for the report of a failing journey. */
    log() {
      try {
        return fs.readFileSync(path.join(home, '.local/share/de.croplink-25.app/logs/Croplink 25.log'), 'utf8');
      } catch (error) {
        return `(no log: ${error.message})`;
      }
    },
    async stop() {
      try {
        await driver.quit();
      } catch (error) {
        // Closing the last window ends the app, which the driver may report
        // as a window it can no longer find.
        if (error.name !== 'NoSuchWindowError') throw error;
      } finally {
        endDriver();
        fs.rmSync(home, { recursive: true, force: true });
      }
    },
  };
}
