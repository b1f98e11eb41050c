// Numbers of savegame slots ("savegame" followed by a number).

/** The number a name holds in its leading digits after `prefix`, if it has one. */
export function numberAfter(name: string, prefix: string): bigint | undefined {
	if (!name.startsWith(prefix)) return undefined;
	const digits = /^[0-9]+/.exec(name.slice(prefix.length));
	return digits ? BigInt(digits[0]) : undefined;
}

/**
 * The slot a download goes into when no local savegame is paired with it:
 * one above the highest number of every savegame folder, whether the scan
 * could read it or not, so that no folder that holds files is written into.
 */
export function newSlotName(folderNames: Iterable<string>): string {
	let highest = 0n;
	for (const name of folderNames) {
		const number = numberAfter(name, 'savegame');
		if (number !== undefined && number > highest) highest = number;
	}
	return `savegame${highest + 1n}`;
}
