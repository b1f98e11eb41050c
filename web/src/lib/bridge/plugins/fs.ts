// File access, limited by the native side to the Documents, Config and
// AppLocalData trees.
import { invoke } from '../invoke';

/** Base folder of a relative path; without one the path must be absolute. */
export type BaseDirectory = 'Document' | 'Config' | 'AppLocalData';

export interface FsOptions {
	baseDir?: BaseDirectory;
}

export interface FsTreeOptions extends FsOptions {
	recursive?: boolean;
}

export interface DirEntry {
	name: string;
	isDirectory: boolean;
	isFile: boolean;
	isSymlink: boolean;
}

export const exists = (path: string, options?: FsOptions) =>
	invoke<boolean>('plugin:fs|exists', { path, options });

/** The whole file's bytes. */
export const readFile = (path: string, options?: FsOptions) =>
	invoke<Uint8Array>('plugin:fs|read_file', { path, options });

/** Creates or replaces the file with `data`. */
export const writeFile = (path: string, data: Uint8Array, options?: FsOptions) =>
	invoke<null>('plugin:fs|write_file', { data, path, options });

export const remove = (path: string, options?: FsTreeOptions) =>
	invoke<null>('plugin:fs|remove', { path, options });

export const mkdir = (path: string, options?: FsTreeOptions) =>
	invoke<null>('plugin:fs|mkdir', { path, options });

export const readDir = (path: string, options?: FsOptions) =>
	invoke<DirEntry[]>('plugin:fs|read_dir', { path, options });
