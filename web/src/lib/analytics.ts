// Page analytics: the service's script, loaded only when the native side
// names one. Clicks on elements with `data-umami-event` are recorded by the
// script itself; the sync engine's own events go through trackEvent.
import { pageSettings, type PageSettings } from '$lib/bridge';

/** Adds the analytics script, deferred, when an address and a site id were handed over. */
export function loadAnalytics(settings: PageSettings = pageSettings()): void {
	if (!settings.analyticsScriptUrl || !settings.analyticsSiteId) return;
	const script = document.createElement('script');
	script.defer = true;
	script.src = settings.analyticsScriptUrl;
	script.dataset.websiteId = settings.analyticsSiteId;
	document.head.append(script);
}
