import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeNative, type RecordedCall } from '$lib/bridge/testing/fake_native';
import { logLines } from '$lib/bridge/testing/native_log';
import {
	createTestTeam,
	pointPageAt,
	putTestArchive,
	useSyncServer,
	type TestTeam
} from '$lib/testing/sync_server';
import { config } from '$lib/stores/config.store';
import type { Savegame } from './records';
import { getSavegamesFromRemote } from './savegames.sync';

const live = useSyncServer();
let calls: RecordedCall[];

beforeEach(() => {
	calls = fakeNative();
	pointPageAt(live.server.url);
});

const info = (id: string, name: string): Savegame => ({
	id,
	creationDate: '2025-01-02',
	map: 'Riverbend Springs',
	mods: 2,
	money: 125000,
	name,
	playTime: 90.5,
	saveDate: '2025-03-14',
	isRemote: false,
	farms: [{ money: '125000', name: 'My farm', players: ['Anna'] }]
});

async function upload(team: TestTeam, key: string, savegame: Savegame, bytes: number) {
	const reply = await putTestArchive(
		live.server,
		team,
		key,
		'savegameInfo',
		savegame,
		new Uint8Array(bytes)
	);
	expect(reply).toEqual({ status: 'success', path: key });
}

const useTeam = (team: TestTeam, inviteCode = team.inviteCode) =>
	config.set({ savegameMapping: {}, gameDataDirectory: '', teamId: team.teamId, inviteCode });

describe('getSavegamesFromRemote', () => {
	it('gives an empty list without a team, and sends nothing', async () => {
		config.set({ savegameMapping: {}, gameDataDirectory: '', lang: 'de' });
		expect(await getSavegamesFromRemote()).toEqual([]);
		expect(vi.mocked(fetch)).not.toHaveBeenCalled();
	});

	it("lists the team's savegames, each marked remote", async () => {
		const team = await createTestTeam(live.server, 'Listing');
		useTeam(team);
		expect(await getSavegamesFromRemote()).toEqual([]);
		await upload(team, 'Listing/savegames/savegame1.zip', info('savegame3', 'First'), 10);
		await upload(team, 'Listing/savegames/savegame2.zip', info('savegame1', 'Second'), 2048);
		const other = await createTestTeam(live.server, 'Others');
		await upload(other, 'Others/savegames/savegame1.zip', info('savegame1', 'Theirs'), 1);

		const list = await getSavegamesFromRemote();
		expect(list?.map((e) => [e.key, e.size, e.savegameInfo])).toEqual([
			['Listing/savegames/savegame1.zip', 10, { ...info('savegame3', 'First'), isRemote: true }],
			['Listing/savegames/savegame2.zip', 2048, { ...info('savegame1', 'Second'), isRemote: true }]
		]);
		for (const entry of list!) expect(Date.parse(String(entry.uploaded))).not.toBeNaN();
		expect(logLines(calls)).toEqual([]);
	});

	it('a refused list (wrong invite code) logs two lines and gives no value', async () => {
		const team = await createTestTeam(live.server, 'Refusing');
		useTeam(team, 'not-the-code');
		expect(await getSavegamesFromRemote()).toBeUndefined();
		expect(logLines(calls)).toEqual([
			['error', 'Failed to fetch save games from remote'],
			[
				'error',
				'Failed to fetch save games from remote: Error: Failed to fetch save games from remote'
			]
		]);
	});

	it('a server that cannot be reached logs one line and gives no value', async () => {
		const team = await createTestTeam(live.server, 'Unreached');
		useTeam(team);
		pointPageAt('http://127.0.0.1:9');
		expect(await getSavegamesFromRemote()).toBeUndefined();
		expect(logLines(calls)).toEqual([
			['error', 'Failed to fetch save games from remote: TypeError: fetch failed']
		]);
	});
});
