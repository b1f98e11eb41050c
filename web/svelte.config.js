import adapter from '@sveltejs/adapter-static';
import { vitePreprocess } from '@sveltejs/vite-plugin-svelte';

const out = process.env.CROPLINK_WEB_OUT ?? 'build';

/** @type {import('@sveltejs/kit').Config} */
const config = {
	preprocess: vitePreprocess(),
	kit: {
		// One prerendered page; the native asset server answers every other path with it.
		// The CMake build puts its output into the build tree.
		adapter: adapter({ pages: out, assets: out, fallback: undefined, precompress: false }),
		// Root-relative asset paths: the page is answered for any path, whatever its depth.
		paths: { relative: false }
	}
};

export default config;
