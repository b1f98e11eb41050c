// Typed calls of the app's own commands.
import { invoke } from './invoke';
import type { CareerSavegame, Config, SimplifiedModDesc } from './records';

/** The program's version text, for example "0.5.5". */
export const getVersionNumber = () => invoke<string>('get_version_number');

/** The stored settings, or defaults built around `gameDataDirectory`. */
export const loadConfig = (gameDataDirectory: string) =>
	invoke<Config>('load_config', { gameDataDirectory });

/** Writes `config` (the whole settings as JSON text) to config.json. */
export const saveConfig = (config: string) => invoke<null>('save_config', { config });

/** Names of the savegame folders in `dir` (below Documents unless absolute); null on failure. */
export const getFolderContent = (dir: string) =>
	invoke<string[] | null>('get_folder_content', { dir });

/** The JSON form of an XML text; null on failure. */
export const convertXmlToJson = (xml: string) => invoke<unknown>('convert_xml_to_json', { xml });

/** The mods of the game's mods folder; null on failure. */
export const readModDescFiles = () => invoke<SimplifiedModDesc[] | null>('read_mod_desc_files');

/** Unpacks a savegame archive into the folder `dir`; true on success, null on failure. */
export const unwrapAndSaveSavegame = (data: Uint8Array, dir: string) =>
	invoke<true | null>('unwrap_and_save_savegame', { data, dir });

/** The savegame in the folder `savegamePath`; null on failure. */
export const parseLocalSavegameData = (savegamePath: string) =>
	invoke<CareerSavegame | null>('parse_local_savegame_data', { savegamePath });

/** Packs the folder `path` into `filename`.zip in the app's data folder; its path, or null. */
export const readFilesAsZip = (path: string, filename: string) =>
	invoke<string | null>('read_files_as_zip', { path, filename });

/** Watches the game's process; resolves once the game has run and ended. */
export const watchFarmingSimulator25 = () => invoke<null>('watch_farming_simulator_25');

/** Starts the game without waiting for it. */
export const startFarmingSimulator25 = () => invoke<null>('start_farming_simulator_25');
