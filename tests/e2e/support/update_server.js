// A local update server on 127.0.0.1 and a release made for it: a throwaway
// minisign key, a package packed by croplink-package and signed by minisign.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const repo = path.resolve(import.meta.dirname, '../../..');

function run(command, args) {
  const result = spawnSync(command, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  if (result.status !== 0) throw new Error(`${command} failed: ${result.stdout}${result.stderr}`);
}

/**
 * Packs `program` (the new executable) into a release package in `folder` and
 * signs it with a new key. Resolves to the package bytes, the signature text and
 * the public key as the app's setting holds it.
 */
export function makeRelease(folder, program) {
  const tool =
    process.env.CROPLINK_PACKAGE_TOOL ?? path.join(repo, 'build/bin/croplink-package');
  const built = path.join(folder, 'croplink-25');
  const pkg = path.join(folder, 'croplink-25.zip');
  fs.writeFileSync(built, program, { mode: 0o755 });
  run(tool, [built, pkg]);
  const pub = path.join(folder, 'release.pub');
  const key = path.join(folder, 'release.key');
  run('minisign', ['-G', '-W', '-f', '-p', pub, '-s', key]);
  run('minisign', ['-S', '-s', key, '-m', pkg, '-x', `${pkg}.minisig`, '-t', 'croplink-25 e2e']);
  return {
    packageBytes: fs.readFileSync(pkg),
    signature: fs.readFileSync(`${pkg}.minisig`, 'utf8'),
    publicKey: fs.readFileSync(pub).toString('base64'),
  };
}

/** Serves `routes` (path → {body, type}; may be filled later) and records the paths asked for. */
export async function startUpdateServer(routes) {
  const requests = [];
  const server = http.createServer((request, response) => {
    requests.push(request.url);
    const route = routes[request.url];
    if (!route) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': route.type, 'Content-Length': route.body.length });
    response.end(route.body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  return {
    routes,
    requests,
    url: (route) => base + route,
    stop: () => new Promise((resolve) => server.close(resolve)),
  };
}
