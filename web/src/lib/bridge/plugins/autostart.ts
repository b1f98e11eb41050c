// Starting the app when the user logs in.
import { invoke } from '../invoke';

export const enable = () => invoke<null>('plugin:autostart|enable');
export const disable = () => invoke<null>('plugin:autostart|disable');
export const isEnabled = () => invoke<boolean>('plugin:autostart|is_enabled');
