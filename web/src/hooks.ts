import type { Reroute } from '@sveltejs/kit';

// The window opens the embedded file index.html by name; it is the page of "/".
export const reroute: Reroute = ({ url }) => (url.pathname === '/index.html' ? '/' : undefined);
