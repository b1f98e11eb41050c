// Page analytics: the service's script, loaded only when the native side
// names one. Clicks on elements with `data-umami-event` are recorded by the
// script itself; without it nothing is recorded and `track` does nothing.
import { pageSettings, type PageSettings } from '$lib/bridge';

interface Umami {
	track(event: string, data?: Record<string, unknown>): void;
}

declare global {
	interface Window {
		umami?: Umami;
	}
}

/** Adds the analytics script, deferred, when an address and a site id were handed over. */
export function loadAnalytics(settings: PageSettings = pageSettings()): void {
	if (!settings.analyticsScriptUrl || !settings.analyticsSiteId) return;
	const script = document.createElement('script');
	script.defer = true;
	script.src = settings.analyticsScriptUrl;
	script.dataset.websiteId = settings.analyticsSiteId;
	document.head.append(script);
}

/** Records `event` with `data`; skipped while the script has not loaded. */
export function track(event: string, data: Record<string, unknown>): void {
	try {
		window.umami?.track(event, data);
	} catch {
		// A failing analytics script must never stop what the user is doing.
	}
}
