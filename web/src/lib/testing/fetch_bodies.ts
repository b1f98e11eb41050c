// Test setup: jsdom's Blob, File and FormData are not the ones Node's fetch
// sends, so a file part would never arrive at a real server. The web view's
// own fetch takes its own classes; Node's classes give the tests the same.
import { Blob, File } from 'node:buffer';

const form = await new Response('a=1', {
	headers: { 'content-type': 'application/x-www-form-urlencoded' }
}).formData();

Object.assign(globalThis, { Blob, File, FormData: form.constructor });
