import { describe, expect, it } from 'vitest';
import { capitalize, cn, flyAndScale } from './utils';

describe('capitalize', () => {
	it.each([
		['deutsch', 'Deutsch'],
		['čeština', 'Čeština'],
		['українська', 'Українська'],
		['', ''],
		['ALREADY', 'ALREADY'],
		['a b', 'A b']
	])('%j gives %j', (text, expected) => expect(capitalize(text)).toBe(expected));
});

describe('cn', () => {
	it.each<[unknown[], string]>([
		[['px-2', 'px-4'], 'px-4'],
		[['text-sm font-bold', false, undefined, 'text-lg'], 'font-bold text-lg'],
		[['bg-primary', { 'bg-muted': true, hidden: false }], 'bg-muted'],
		[[['rounded', 'p-1'], 'p-3'], 'rounded p-3']
	])('%j gives %j', (inputs, expected) => expect(cn(...(inputs as string[]))).toBe(expected));
});

describe('flyAndScale', () => {
	const element = (transform: string) => {
		const node = document.createElement('div');
		node.style.transform = transform;
		document.body.append(node);
		return node;
	};

	it('moves from -8px and 0.95 to its place over 200 ms, keeping its own transform first', () => {
		const transition = flyAndScale(element('rotate(45deg)'));
		expect(transition.duration).toBe(200);
		expect(transition.easing!(0.5)).toBeCloseTo(0.875);
		expect(transition.css!(0, 1)).toBe(
			'transform: rotate(45deg) translate3d(0, -8px, 0) scale(0.95); opacity: 0'
		);
		expect(transition.css!(1, 0)).toBe(
			'transform: rotate(45deg) translate3d(0, 0px, 0) scale(1); opacity: 1'
		);
	});

	it('takes its offset, start scale and duration from the parameters', () => {
		const transition = flyAndScale(element(''), { y: 20, start: 0.5, duration: 100 });
		expect(transition.duration).toBe(100);
		expect(transition.css!(0.5, 0.5)).toBe(
			'transform: translate3d(0, 10px, 0) scale(0.75); opacity: 0.5'
		);
	});
});
