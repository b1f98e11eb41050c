// Savegame folders and mod archives as the game leaves them, for journeys that
// sync them. Savegames start from the native tests' sample files.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const repo = path.resolve(import.meta.dirname, '../../..');
const sample = path.join(repo, 'native/tests/data/savegame');

/** The game's data folder under a HOME. */
export const gameFolder = (home) => path.join(home, 'Documents', 'My Games', 'FarmingSimulator2025');

const escapeXml = (text) =>
  String(text).replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);

const replaceElement = (xml, name, value) =>
  xml.replace(new RegExp(`<${name}>[^<]*</${name}>`), `<${name}>${escapeXml(value)}</${name}>`);

/**
 * Writes a savegame folder: careerSavegame.xml and farms.xml from the samples
 * with the given name, map, save date, play time and mods, plus one data file.
 */
export function writeSavegame(
  folder,
  { name, map = 'Riverbend Springs', saveDate, playTime, mods = [], farmName = 'Farm', money = 125000 },
) {
  fs.mkdirSync(folder, { recursive: true });
  let career = fs.readFileSync(path.join(sample, 'careerSavegame.xml'), 'utf8');
  career = replaceElement(career, 'savegameName', name);
  career = replaceElement(career, 'mapTitle', map);
  career = replaceElement(career, 'saveDate', saveDate);
  career = replaceElement(career, 'playTime', playTime);
  const modLines = mods
    .map(
      (mod) =>
        `    <mod modName="${escapeXml(mod.modName)}" title="${escapeXml(mod.title)}" version="${escapeXml(mod.version)}" required="true" fileHash="${mod.modName.length}"/>`,
    )
    .join('\n');
  career = career.replace(/( *<mod [^\n]*\n)+/, modLines ? modLines + '\n' : '');
  fs.writeFileSync(path.join(folder, 'careerSavegame.xml'), career);
  let farms = fs.readFileSync(path.join(sample, 'farms.xml'), 'utf8');
  farms = farms.replace(/(<farm farmId="1" name=")[^"]*(")/, `$1${escapeXml(farmName)}$2`);
  farms = farms.replace(/(<farm farmId="1"[^>]* money=")[^"]*(")/, `$1${money}$2`);
  fs.writeFileSync(path.join(folder, 'farms.xml'), farms);
  fs.writeFileSync(path.join(folder, 'vehicles.xml'), `<vehicles note="${escapeXml(name)}"/>\n`);
}

// Zips with python3's zipfile (deflate), an archiver independent of ours.
function zip(entries) {
  const staging = fs.mkdtempSync(path.join(os.tmpdir(), 'croplink-zip-'));
  try {
    const list = [];
    entries.forEach(([name, content], index) => {
      const file = path.join(staging, String(index));
      fs.writeFileSync(file, content);
      list.push([name, file]);
    });
    const out = path.join(staging, 'out.zip');
    const script = `import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for name, file in json.load(sys.stdin):
        z.write(file, name)`;
    const run = spawnSync('python3', ['-c', script, out], {
      input: JSON.stringify(list),
    });
    if (run.status !== 0) throw new Error(`zipping failed: ${run.stderr}`);
    return fs.readFileSync(out);
  } finally {
    fs.rmSync(staging, { recursive: true, force: true });
  }
}

/** A savegame folder's files as a ZIP archive, as the server keeps savegames. */
export function zipFolder(folder) {
  return zip(fs.readdirSync(folder).map((name) => [name, fs.readFileSync(path.join(folder, name))]));
}

/** A mod archive with its modDesc.xml. */
export function modArchive({ title, version, description = 'A mod.' }) {
  const desc = `<?xml version="1.0" encoding="utf-8"?>
<modDesc descVersion="92">
    <author>Someone</author>
    <version>${escapeXml(version)}</version>
    <title><en>${escapeXml(title)}</en></title>
    <description><en><![CDATA[${description}]]></en></description>
</modDesc>
`;
  return zip([
    ['modDesc.xml', desc],
    ['icon.txt', title],
  ]);
}

/** Writes a mod archive into the game's mods folder; answers its path. */
export function installMod(home, mod) {
  const folder = path.join(gameFolder(home), 'mods');
  fs.mkdirSync(folder, { recursive: true });
  const file = path.join(folder, `${mod.modName}.zip`);
  fs.writeFileSync(file, modArchive(mod));
  return file;
}
