// A single prerendered page that runs entirely in the web view.
export const prerender = true;
export const ssr = false;
