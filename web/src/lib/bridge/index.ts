// The page's bridge to the native side.
export { invoke, type InvokeArgs } from './invoke';
export { emit, listen, type BridgeEvent, type EventHandler, type UnlistenFn } from './events';
export * from './commands';
export { pageSettings, type PageSettings } from './settings';
export type * from './records';
export * as app from './plugins/app';
export * as autostart from './plugins/autostart';
export * as dialog from './plugins/dialog';
export * as fs from './plugins/fs';
export * as log from './plugins/log';
export * as opener from './plugins/opener';
export * as path from './plugins/path';
export * as process from './plugins/process';
export * as updater from './plugins/updater';
export * as appWindow from './plugins/window';
