// The app's own identity.
import { invoke } from '../invoke';

export const getName = () => invoke<string>('plugin:app|name');
export const getVersion = () => invoke<string>('plugin:app|version');
