// The page's start and error hooks.
import type { ClientInit, HandleClientError } from '@sveltejs/kit';
import { loadAnalytics } from '$lib/analytics';

export const init: ClientInit = () => {
	loadAnalytics();
};

// Page errors are not reported anywhere: the crash reporting of the native
// side has no page client.
export const handleError: HandleClientError = () => {};
