// Ending or restarting the app.
import { invoke } from '../invoke';

export const exit = (code = 0) => invoke<null>('plugin:process|exit', { code });
export const restart = () => invoke<null>('plugin:process|restart');
