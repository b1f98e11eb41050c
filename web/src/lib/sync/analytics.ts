// Page analytics through the analytics script's global `umami`, once that
// script has loaded; without it the events are skipped.

interface Umami {
	track(event: string, data?: Record<string, unknown>): unknown;
}

declare global {
	interface Window {
		umami?: Umami;
	}
}

/** Records `event`; never fails the operation it reports on. */
export function trackEvent(event: string, data: Record<string, unknown>): void {
	try {
		window.umami?.track(event, data);
	} catch {
		// An analytics failure is no failure of the sync.
	}
}
