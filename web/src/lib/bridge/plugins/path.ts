// Path resolution against the app's base folders.
import { invoke } from '../invoke';
import type { BaseDirectory } from './fs';

/** The absolute path of `path` below `baseDir`. */
export const resolve = (baseDir: BaseDirectory, path: string) =>
	invoke<string>('plugin:path|resolve', { baseDir, path });

/** The parts joined by the system's path rules. */
export const join = (...paths: string[]) => invoke<string>('plugin:path|join', { paths });
