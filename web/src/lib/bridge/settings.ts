// Settings the native side hands to the page before any of its scripts run:
// it defines `window.__CROPLINK_SETTINGS__` in a script of its own. Nothing
// secret travels this way.

export interface PageSettings {
	/** Scheme, host and port of the sync server, without a path. */
	syncServerUrl: string;
	/** Address of the page-analytics script; empty: no analytics. */
	analyticsScriptUrl: string;
	/** Site id the analytics script reports under. */
	analyticsSiteId: string;
	/** Page the donation link opens; empty: no link. */
	donationUrl: string;
}

declare global {
	interface Window {
		__CROPLINK_SETTINGS__?: Partial<PageSettings>;
	}
}

/** What a page gets when the native side hands nothing over (a bare dev server). */
export const defaultPageSettings: PageSettings = {
	syncServerUrl: 'http://127.0.0.1:8787',
	analyticsScriptUrl: '',
	analyticsSiteId: '',
	donationUrl: ''
};

/** The handed-over settings, each missing one at its default. */
export function pageSettings(): PageSettings {
	const given = window.__CROPLINK_SETTINGS__ ?? {};
	const settings = { ...defaultPageSettings };
	for (const name of Object.keys(settings) as (keyof PageSettings)[]) {
		const value = given[name];
		if (typeof value === 'string') settings[name] = value;
	}
	return settings;
}
