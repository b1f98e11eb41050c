// Updates: found, downloaded and verified in the background, installed when
// the user agrees to restart.
import { toast } from 'svelte-sonner';
import { process, updater } from '$lib/bridge';
import { failureText, logError, logInfo } from '$lib/logging';
import type { TranslateFn } from '$lib/stores/gameStatus.store';

/**
 * Checks for a newer release and, when there is one, downloads it and offers
 * the restart that installs it. A failing check or download rejects, with
 * nothing shown: the next page load tries again.
 */
export async function updateApp(t: TranslateFn): Promise<void> {
	const update = await updater.check();
	if (!update) return;
	toast.info(
		t('update_found', { version: update.version, date: update.date ?? '', body: update.body }),
		{
			duration: 5000
		}
	);

	let announced: number | undefined;
	let received = 0;
	await updater.download(update.rid, (event) => {
		switch (event.event) {
			case 'Started':
				announced = event.data.contentLength ?? undefined;
				logInfo(`started downloading ${announced} bytes`);
				break;
			case 'Progress':
				received += event.data.chunkLength;
				logInfo(`downloaded ${received} from ${announced ?? 0}`);
				break;
			case 'Finished':
				logInfo('download finished');
				break;
		}
	});

	toast.info(t('update_success_restart'), {
		action: {
			label: t('update_success_restart_btn'),
			onClick: () => void installAndRestart(update.rid)
		},
		cancel: { label: t('update_success_restart_cancel'), onClick: () => {} }
	});
}

async function installAndRestart(rid: number): Promise<void> {
	try {
		await updater.install(rid);
	} catch (failure) {
		logError('Error installing update: ' + failureText(failure));
		return;
	}
	await process.restart();
}
