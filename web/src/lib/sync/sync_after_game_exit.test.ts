// The automatic sync after the game exits, driven by the real watcher: a
// stand-in game process runs and ends, the watcher reports it, and every
// savegame with a server copy is synced with the server.
import { spawn } from 'node:child_process';
import { get } from 'svelte/store';
import { expect, it } from 'vitest';
import { config } from '$lib/stores/config.store';
import { folderContent } from '$lib/testing/game_files';
import { useSyncWorld } from '$lib/testing/sync_world';

// A name of our own, so that no other test's stand-in counts as the game.
const image = `CroplinkTestGame${process.pid}.exe`;
const world = useSyncWorld({ env: { CROPLINK_GAME_IMAGE: image } });

it(
	'syncs every savegame with a server copy once the game has exited',
	{ timeout: 60_000 },
	async () => {
		const team = world.team.teamId;
		const newerHere = world.localSavegame('savegame1', { saveDate: '2025-03-20', playTime: 300 });
		await world.remoteSavegame(`${team}/savegames/savegame1.zip`, {
			saveDate: '2025-03-10',
			playTime: 100
		});
		const olderHere = world.localSavegame('savegame2', { saveDate: '2025-03-01', playTime: 50 });
		const sent = await world.remoteSavegame(`${team}/savegames/savegame2.zip`, {
			saveDate: '2025-03-18',
			playTime: 80
		});
		world.localSavegame('savegame3', { saveDate: '2025-03-20', playTime: 10 });
		config.update((c) => ({
			...c,
			savegameMapping: {
				savegame1: `${team}/savegames/savegame1.zip`,
				savegame2: `${team}/savegames/savegame2.zip`
			}
		}));
		const localBefore = folderContent(newerHere);
		const game = spawn('sleep', ['600'], { argv0: `C:\\Games\\${image}`, stdio: 'ignore' });
		try {
			const { gameStatus } = await import('$lib/stores/gameStatus.store');
			await expect.poll(() => get(gameStatus), { timeout: 15_000 }).toBe('running');
			game.kill();
			await expect
				.poll(() => world.standing().map((toast) => toast.title), { timeout: 30_000 })
				.toContain('everything_synced');
			// Newest first: the closing toast, then one per transfer.
			expect(world.standing()).toEqual([
				{ type: 'success', title: 'everything_synced', duration: 10_000 },
				{ type: 'success', title: 'sync_completed' },
				{ type: 'success', title: 'sync_completed' }
			]);
			expect(get(gameStatus)).toBe('not_running');
		} finally {
			game.kill();
		}

		expect(await world.serverCopy(`${team}/savegames/savegame1.zip`)).toEqual(localBefore);
		expect(folderContent(olderHere)).toEqual(sent);
		const listed = await (
			await fetch(`${world.serverUrl}/`, { headers: world.team.headers })
		).json();
		expect(listed.map((entry: { key: string }) => entry.key).sort()).toEqual([
			`${team}/savegames/savegame1.zip`,
			`${team}/savegames/savegame2.zip`
		]);
		const windowCalls = world.native.pluginCalls
			.map((call) => call.command)
			.filter((command) => command.startsWith('plugin:window|'));
		expect(windowCalls).toEqual([
			'plugin:window|request_user_attention',
			'plugin:window|show',
			'plugin:window|unminimize',
			'plugin:window|set_focus'
		]);
	}
);
