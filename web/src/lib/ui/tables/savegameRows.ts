// The savegame table's rows and the texts of their cells.
import type { Config } from '$lib/bridge';
import {
	type EnhancedSavegame,
	type ListObjectResponse,
	type Mod,
	type Savegame,
	type SavegameFarm
} from '$lib/sync/records';
import type { TranslateFn } from '$lib/stores/gameStatus.store';
import { findCounterpart } from '$lib/sync/savegames.sync';
import { presentModCount } from '$lib/sync/sync_decision';

/** Rows in table order: savegames on both sides, then local ones, then the server's others. */
export function buildSavegameRows(
	withRemote: Savegame[],
	localOnly: Savegame[],
	remoteOnly: ListObjectResponse[]
): EnhancedSavegame[] {
	return [
		...withRemote.map((savegame): EnhancedSavegame => ({ ...savegame, location: 'both' })),
		...localOnly.map((savegame): EnhancedSavegame => ({ ...savegame, location: 'local' })),
		...remoteOnly.map(({ key, size, uploaded, savegameInfo }): EnhancedSavegame => ({
			...savegameInfo,
			info: { key, size, uploaded },
			location: 'remote'
		}))
	];
}

/** Minutes as whole hours and minutes, such as "2h 5m". */
export function formatPlayTime(minutes: number): string {
	return `${Math.floor(minutes / 60)}h ${Math.floor(minutes % 60)}m`;
}

/** The local and the server's play time of a row, in minutes. */
export function rowPlayTimes(
	row: EnhancedSavegame,
	mapping: Config['savegameMapping'],
	remoteSavegames: ListObjectResponse[]
): { local: number; remote: number } {
	if (row.location === 'remote') return { local: 0, remote: row.playTime };
	const counterpart = findCounterpart(row, mapping, remoteSavegames);
	return { local: row.playTime, remote: counterpart?.savegameInfo.playTime ?? 0 };
}

/** The mods cell: a server count as it stands, or a local list against the local mods. */
export function modsCellText(
	mods: Savegame['mods'],
	localMods: Map<string, Mod>,
	t: TranslateFn
): string {
	if (typeof mods === 'number') return t('mods_no', { number: mods });
	return t('mods_no_compare', {
		local: presentModCount(mods, localMods.keys()),
		number: mods.length
	});
}

/** A farm's money in euro, in the number format of the settings' language. */
export function formatMoney(money: string | undefined, lang: string | null | undefined): string {
	const amount = Number(money ?? 0);
	const options = { style: 'currency', currency: 'EUR' } as const;
	try {
		return new Intl.NumberFormat(lang || 'en-US', options).format(amount);
	} catch {
		// A hand-edited settings file may name no valid locale.
		return new Intl.NumberFormat('en-US', options).format(amount);
	}
}

/** One part per farm, "name (money)", joined by a comma and a line break. */
export function farmsCellText(farms: SavegameFarm[], lang: string | null | undefined): string {
	return farms.map((farm) => `${farm.name} (${formatMoney(farm.money, lang)})`).join(',\n');
}

/** Where a row's cells look: the settings, the server's list, the local mods and the translator. */
export interface CellContext {
	config: Config;
	remoteSavegames: ListObjectResponse[];
	localMods: Map<string, Mod>;
	t: TranslateFn;
}

/** The texts of a row's cells by column, in column order, the status column left out. */
export function savegameCells(row: EnhancedSavegame, context: CellContext) {
	const { config, remoteSavegames, localMods, t } = context;
	const playTimes = rowPlayTimes(row, config.savegameMapping, remoteSavegames);
	return {
		savegame_id: row.id,
		savegame_name: row.name,
		map: row.map,
		mods: modsCellText(row.mods, localMods, t),
		game_time: t('playtime_entry', {
			local: formatPlayTime(playTimes.local),
			remote: formatPlayTime(playTimes.remote)
		}),
		farms: farmsCellText(row.farms, config.lang)
	};
}
