// Savegames on the sync server.
import { failureText, logError } from '$lib/logging';
import type { ListObjectResponse } from './records';
import { baseAddress, getTeamHeader } from './utils';

const listFailure = 'Failed to fetch save games from remote';

/**
 * The team's savegames on the server, each marked remote: an empty list
 * without a team, undefined when the list could not be fetched.
 */
export async function getSavegamesFromRemote(): Promise<ListObjectResponse[] | undefined> {
	const headers = getTeamHeader();
	if (!headers) return [];
	try {
		const response = await fetch(baseAddress() + '/', { headers });
		if (response.status !== 200) {
			logError(listFailure);
			throw new Error(listFailure);
		}
		const list = (await response.json()) as ListObjectResponse[];
		return list.map((entry) => ({
			...entry,
			savegameInfo: { ...entry.savegameInfo, isRemote: true }
		}));
	} catch (failure) {
		logError(listFailure + ': ' + failureText(failure));
		return undefined;
	}
}
