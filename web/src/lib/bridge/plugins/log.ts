// The page's records, written into the app's own log sinks.
import { invoke } from '../invoke';

export type LogLevel = 'trace' | 'debug' | 'info' | 'warn' | 'error';

export const log = (level: LogLevel, message: string, target?: string) =>
	invoke<null>('plugin:log|log', { level, message, target });

export const trace = (message: string) => log('trace', message);
export const debug = (message: string) => log('debug', message);
export const info = (message: string) => log('info', message);
export const warn = (message: string) => log('warn', message);
export const error = (message: string) => log('error', message);
