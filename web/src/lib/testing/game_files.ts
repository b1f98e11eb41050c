// The game's files for tests: savegame folders and mod archives, written the
// way the game writes them.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const templates = path.resolve(import.meta.dirname, '../../../../native/tests/data/savegame');

export interface SavegameMod {
	modName: string;
	version: string;
	title?: string;
	fileHash?: string;
}

export interface SavegameFiles {
	name?: string;
	saveDate: string;
	playTime: number;
	money?: number;
	mods?: SavegameMod[];
	/** Other files of the folder (relative name to content). */
	extra?: Record<string, string | Uint8Array>;
}

const escapeXml = (text: string) =>
	text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/"/g, '&quot;');

function element(xml: string, name: string, value: string): string {
	const pattern = new RegExp(`<${name}>[^<]*</${name}>`);
	if (!pattern.test(xml)) throw new Error(`the savegame template lacks <${name}>`);
	return xml.replace(pattern, `<${name}>${escapeXml(value)}</${name}>`);
}

/** careerSavegame.xml of a savegame with these values (the rest from the template). */
export function careerSavegameXml(files: SavegameFiles): string {
	let xml = fs.readFileSync(path.join(templates, 'careerSavegame.xml'), 'utf8');
	xml = element(xml, 'savegameName', files.name ?? 'My farm');
	xml = element(xml, 'saveDate', files.saveDate);
	xml = element(xml, 'playTime', String(files.playTime));
	xml = element(xml, 'money', String(files.money ?? 1500));
	const mods = (files.mods ?? [])
		.map(
			(mod) =>
				`    <mod modName="${escapeXml(mod.modName)}" title="${escapeXml(mod.title ?? mod.modName)}"` +
				` version="${escapeXml(mod.version)}" required="true" fileHash="${escapeXml(mod.fileHash ?? 'ff00')}"/>\n`
		)
		.join('');
	return xml
		.replace(/ {4}<mod [^\n]*\n/g, '')
		.replace('</careerSavegame>', mods + '</careerSavegame>');
}

/** Writes a savegame folder `folder`: careerSavegame.xml, farms.xml and the extra files. */
export function writeSavegame(folder: string, files: SavegameFiles): void {
	fs.mkdirSync(folder, { recursive: true });
	fs.writeFileSync(path.join(folder, 'careerSavegame.xml'), careerSavegameXml(files));
	fs.copyFileSync(path.join(templates, 'farms.xml'), path.join(folder, 'farms.xml'));
	for (const [name, content] of Object.entries(files.extra ?? {})) {
		fs.mkdirSync(path.dirname(path.join(folder, name)), { recursive: true });
		fs.writeFileSync(path.join(folder, name), content);
	}
}

/** Every file below `folder`, relative name to bytes, for comparing folders. */
export function folderContent(folder: string): Record<string, Buffer> {
	const content: Record<string, Buffer> = {};
	const walk = (dir: string) => {
		for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
			const full = path.join(dir, entry.name);
			if (entry.isDirectory()) walk(full);
			else content[path.relative(folder, full)] = fs.readFileSync(full);
		}
	};
	walk(folder);
	return content;
}

export interface ModArchive {
	modName: string;
	version: string;
	title: string;
	description?: string;
}

/** Writes a mod archive holding modDesc.xml (and a script), through python3's zipfile. */
export function writeModArchive(file: string, mod: ModArchive): void {
	const modDesc =
		'<?xml version="1.0" encoding="utf-8" standalone="no"?>\n' +
		`<modDesc descVersion="92">\n    <version>${escapeXml(mod.version)}</version>\n` +
		`    <title>\n        <en>${escapeXml(mod.title)}</en>\n        <de>${escapeXml(mod.title)} (de)</de>\n    </title>\n` +
		`    <description>\n        <en>${escapeXml(mod.description ?? 'A test mod')}</en>\n    </description>\n` +
		'</modDesc>\n';
	const script = [
		'import sys, zipfile',
		'with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:',
		'    z.writestr("modDesc.xml", sys.argv[2])',
		'    z.writestr("scripts/main.lua", "-- " + sys.argv[3] + "\\n" * 200)'
	].join('\n');
	fs.mkdirSync(path.dirname(file), { recursive: true });
	execFileSync('python3', ['-c', script, file, modDesc, mod.modName]);
}
