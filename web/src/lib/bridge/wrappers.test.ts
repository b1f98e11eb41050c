import { afterEach, describe, expect, it, vi } from 'vitest';
import * as bridge from './index';
import { fakeNative } from './testing/fake_native';

afterEach(() => {
	vi.unstubAllGlobals();
});

const bytes = new Uint8Array([80, 75, 3, 4]);
const doc = { baseDir: 'Document' } as const;

// Each wrapper, the command it must call and the arguments the native side reads.
const jsonCalls: [string, () => Promise<unknown>, string, Record<string, unknown>][] = [
	['getVersionNumber', () => bridge.getVersionNumber(), 'get_version_number', {}],
	[
		'loadConfig',
		() => bridge.loadConfig('My Games\\FS'),
		'load_config',
		{ gameDataDirectory: 'My Games\\FS' }
	],
	['saveConfig', () => bridge.saveConfig('{"a":1}'), 'save_config', { config: '{"a":1}' }],
	['getFolderContent', () => bridge.getFolderContent('dir'), 'get_folder_content', { dir: 'dir' }],
	[
		'convertXmlToJson',
		() => bridge.convertXmlToJson('<a/>'),
		'convert_xml_to_json',
		{ xml: '<a/>' }
	],
	['readModDescFiles', () => bridge.readModDescFiles(), 'read_mod_desc_files', {}],
	[
		'parseLocalSavegameData',
		() => bridge.parseLocalSavegameData('s1'),
		'parse_local_savegame_data',
		{ savegamePath: 's1' }
	],
	[
		'readFilesAsZip',
		() => bridge.readFilesAsZip('p', 'f'),
		'read_files_as_zip',
		{ path: 'p', filename: 'f' }
	],
	[
		'watchFarmingSimulator25',
		() => bridge.watchFarmingSimulator25(),
		'watch_farming_simulator_25',
		{}
	],
	[
		'startFarmingSimulator25',
		() => bridge.startFarmingSimulator25(),
		'start_farming_simulator_25',
		{}
	],
	['fs.exists', () => bridge.fs.exists('a', doc), 'plugin:fs|exists', { path: 'a', options: doc }],
	[
		'fs.exists absolute',
		() => bridge.fs.exists('/a/mods'),
		'plugin:fs|exists',
		{ path: '/a/mods' }
	],
	[
		'fs.readFile',
		() => bridge.fs.readFile('a', doc),
		'plugin:fs|read_file',
		{ path: 'a', options: doc }
	],
	[
		'fs.remove',
		() => bridge.fs.remove('a', { baseDir: 'AppLocalData', recursive: true }),
		'plugin:fs|remove',
		{ path: 'a', options: { baseDir: 'AppLocalData', recursive: true } }
	],
	[
		'fs.mkdir',
		() => bridge.fs.mkdir('a', { baseDir: 'Config' }),
		'plugin:fs|mkdir',
		{ path: 'a', options: { baseDir: 'Config' } }
	],
	[
		'fs.readDir',
		() => bridge.fs.readDir('a', doc),
		'plugin:fs|read_dir',
		{ path: 'a', options: doc }
	],
	[
		'dialog.ask',
		() => bridge.dialog.ask('m', { title: 't', kind: 'warning' }),
		'plugin:dialog|ask',
		{ message: 'm', title: 't', kind: 'warning' }
	],
	[
		'dialog.confirm',
		() => bridge.dialog.confirm('m', { title: 't', kind: 'warning' }),
		'plugin:dialog|confirm',
		{ message: 'm', title: 't', kind: 'warning' }
	],
	[
		'dialog.message',
		() => bridge.dialog.message('m', { kind: 'error' }),
		'plugin:dialog|message',
		{ message: 'm', kind: 'error' }
	],
	[
		'dialog.open',
		() => bridge.dialog.open({ directory: true, title: 't' }),
		'plugin:dialog|open',
		{ directory: true, title: 't' }
	],
	[
		'log.info',
		() => bridge.log.info('App version:0.5.5'),
		'plugin:log|log',
		{ level: 'info', message: 'App version:0.5.5' }
	],
	[
		'log.error',
		() => bridge.log.error('Error x: y'),
		'plugin:log|log',
		{ level: 'error', message: 'Error x: y' }
	],
	[
		'log.log with target',
		() => bridge.log.log('warn', 'm', 'page'),
		'plugin:log|log',
		{ level: 'warn', message: 'm', target: 'page' }
	],
	['process.exit', () => bridge.process.exit(3), 'plugin:process|exit', { code: 3 }],
	['process.restart', () => bridge.process.restart(), 'plugin:process|restart', {}],
	['appWindow.minimize', () => bridge.appWindow.minimize(), 'plugin:window|minimize', {}],
	['appWindow.unminimize', () => bridge.appWindow.unminimize(), 'plugin:window|unminimize', {}],
	['appWindow.show', () => bridge.appWindow.show(), 'plugin:window|show', {}],
	['appWindow.setFocus', () => bridge.appWindow.setFocus(), 'plugin:window|set_focus', {}],
	['appWindow.isVisible', () => bridge.appWindow.isVisible(), 'plugin:window|is_visible', {}],
	[
		'appWindow.setTitle',
		() => bridge.appWindow.setTitle('Croplink 25'),
		'plugin:window|set_title',
		{ title: 'Croplink 25' }
	],
	[
		'appWindow.requestUserAttention',
		() => bridge.appWindow.requestUserAttention('critical'),
		'plugin:window|request_user_attention',
		{ kind: 'critical' }
	],
	[
		'appWindow.requestUserAttention stop',
		() => bridge.appWindow.requestUserAttention(),
		'plugin:window|request_user_attention',
		{ kind: null }
	],
	[
		'path.resolve',
		() => bridge.path.resolve('Document', 'My Games'),
		'plugin:path|resolve',
		{ baseDir: 'Document', path: 'My Games' }
	],
	[
		'path.join',
		() => bridge.path.join('a', 'b', 'c'),
		'plugin:path|join',
		{ paths: ['a', 'b', 'c'] }
	],
	[
		'opener.openUrl',
		() => bridge.opener.openUrl('https://ko-fi.com/x'),
		'plugin:opener|open_url',
		{ url: 'https://ko-fi.com/x' }
	],
	['autostart.enable', () => bridge.autostart.enable(), 'plugin:autostart|enable', {}],
	['autostart.disable', () => bridge.autostart.disable(), 'plugin:autostart|disable', {}],
	['autostart.isEnabled', () => bridge.autostart.isEnabled(), 'plugin:autostart|is_enabled', {}],
	['updater.check', () => bridge.updater.check(), 'plugin:updater|check', {}],
	['updater.install', () => bridge.updater.install(3), 'plugin:updater|install', { rid: 3 }],
	['app.getName', () => bridge.app.getName(), 'plugin:app|name', {}],
	['app.getVersion', () => bridge.app.getVersion(), 'plugin:app|version', {}]
];

const bytesCalls: [string, () => Promise<unknown>, string, string, Record<string, unknown>][] = [
	[
		'unwrapAndSaveSavegame',
		() => bridge.unwrapAndSaveSavegame(bytes, 'savegame3'),
		'unwrap_and_save_savegame',
		'data',
		{ dir: 'savegame3' }
	],
	[
		'fs.writeFile',
		() => bridge.fs.writeFile('mods/FS25_x.zip', bytes, doc),
		'plugin:fs|write_file',
		'data',
		{ path: 'mods/FS25_x.zip', options: doc }
	]
];

describe('typed wrappers', () => {
	it.each(jsonCalls)('%s calls its command with its keys', async (_, call, command, args) => {
		const calls = fakeNative();
		await call();
		expect(calls.map((c) => [c.command, c.headers.get('Content-Type'), c.args])).toEqual([
			[command, 'application/json', args]
		]);
	});

	it.each(bytesCalls)(
		'%s sends its bytes raw under their key',
		async (_, call, command, key, args) => {
			const calls = fakeNative();
			await call();
			expect(calls).toHaveLength(1);
			expect(calls[0].command).toBe(command);
			expect(calls[0].headers.get('X-Croplink-Bytes-Key')).toBe(key);
			expect(calls[0].args).toEqual(args);
			expect(calls[0].body).toEqual(bytes);
		}
	);
});
