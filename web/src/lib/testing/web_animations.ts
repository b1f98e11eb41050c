// Test setup: jsdom has no Web Animations, which Svelte's transitions run on.
// An animation here finishes at once, so components show their end state.
if (!Element.prototype.animate) {
	Element.prototype.animate = function () {
		const animation = {
			onfinish: null as null | (() => void),
			oncancel: null,
			currentTime: 0,
			playState: 'finished',
			cancel() {},
			finish() {},
			pause() {},
			play() {}
		};
		queueMicrotask(() => animation.onfinish?.());
		return animation as unknown as Animation;
	};
}
