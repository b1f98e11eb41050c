// Opens mailto:, tel:, http: and https: addresses in the system's program.
import { invoke } from '../invoke';

export const openUrl = (url: string) => invoke<null>('plugin:opener|open_url', { url });
