// Native message boxes and the folder picker.
import { invoke } from '../invoke';

export type DialogKind = 'info' | 'warning' | 'error';

export interface MessageOptions {
	title?: string;
	kind?: DialogKind;
}

export interface OpenOptions {
	directory?: boolean;
	title?: string;
	defaultPath?: string;
}

/** A yes/no question; true for yes. */
export const ask = (message: string, options: MessageOptions = {}) =>
	invoke<boolean>('plugin:dialog|ask', { message, ...options });

/** An ok/cancel question; true for ok. */
export const confirm = (message: string, options: MessageOptions = {}) =>
	invoke<boolean>('plugin:dialog|confirm', { message, ...options });

export const message = (text: string, options: MessageOptions = {}) =>
	invoke<null>('plugin:dialog|message', { message: text, ...options });

/** The chosen path, or null when the user cancelled. */
export const open = (options: OpenOptions = {}) =>
	invoke<string | null>('plugin:dialog|open', { ...options });
