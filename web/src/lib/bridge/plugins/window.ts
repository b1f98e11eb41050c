// The window that shows this page.
import { invoke } from '../invoke';

export type AttentionKind = 'critical' | 'informational';

const windowCall = <T = null>(command: string, args = {}) =>
	invoke<T>(`plugin:window|${command}`, args);

export const minimize = () => windowCall('minimize');
export const unminimize = () => windowCall('unminimize');
export const show = () => windowCall('show');
export const setFocus = () => windowCall('set_focus');
export const isVisible = () => windowCall<boolean>('is_visible');
export const setTitle = (title: string) => windowCall('set_title', { title });
/** Flashes the window in the task bar; null stops a request. */
export const requestUserAttention = (kind: AttentionKind | null = null) =>
	windowCall('request_user_attention', { kind });
