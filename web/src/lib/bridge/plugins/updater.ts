// The native self-updater: checks the release manifest, downloads and
// verifies the package, installs it.
import { listen } from '../events';
import { invoke } from '../invoke';

/** An update the check found; `rid` names it in the later calls. */
export interface Update {
	rid: number;
	currentVersion: string;
	version: string;
	/** Release date as the manifest gives it, if it gives one. */
	date: string | null;
	/** Release notes. */
	body: string;
}

export type DownloadEvent =
	| { event: 'Started'; data: { contentLength?: number | null } }
	| { event: 'Progress'; data: { chunkLength: number } }
	| { event: 'Finished' };

/** The newer release, or null when this one is the newest. */
export const check = () => invoke<Update | null>('plugin:updater|check');

let nextChannel = 1;

// Runs a downloading command with its progress going to `onEvent`. The events
// travel apart from the answer, so a successful download also waits for its
// "Finished" event before it stops listening.
async function withProgress(
	command: string,
	rid: number,
	onEvent: (event: DownloadEvent) => void
): Promise<void> {
	const channel = `updater-download-${nextChannel++}`;
	let finished: () => void = () => {};
	const seenFinish = new Promise<void>((resolve) => (finished = resolve));
	const stop = await listen<DownloadEvent>(channel, ({ payload }) => {
		onEvent(payload);
		if (payload.event === 'Finished') finished();
	});
	try {
		await invoke(command, { rid, onEvent: channel });
		await seenFinish;
	} finally {
		await stop();
	}
}

/** Downloads and verifies the update's package; it stays until `install`. */
export const download = (rid: number, onEvent: (event: DownloadEvent) => void = () => {}) =>
	withProgress('plugin:updater|download', rid, onEvent);

export const downloadAndInstall = (
	rid: number,
	onEvent: (event: DownloadEvent) => void = () => {}
) => withProgress('plugin:updater|download_and_install', rid, onEvent);

/** Installs the downloaded package; the program runs on until it restarts. */
export const install = (rid: number) => invoke<null>('plugin:updater|install', { rid });
