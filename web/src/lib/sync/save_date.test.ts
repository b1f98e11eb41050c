import { describe, expect, it } from 'vitest';
import { saveDatePoint } from './save_date';

describe('saveDatePoint', () => {
	// Expected moments come from the platform's own reading of full ISO texts.
	it.each([
		['a date alone is midnight UTC', '2025-03-14', Date.parse('2025-03-14T00:00:00Z')],
		['a leap day', '2024-02-29', Date.parse('2024-02-29T00:00:00Z')],
		['a year before 100', '0050-01-01', Date.parse('0050-01-01T00:00:00Z')],
		['UTC time', '2025-03-14T10:30:00Z', Date.parse('2025-03-14T10:30:00Z')],
		['an offset', '2025-03-14T10:30:00+02:00', Date.parse('2025-03-14T08:30:00Z')],
		[
			'an offset without colon',
			'2025-03-14T10:30:15.250-0130',
			Date.parse('2025-03-14T12:00:15.250Z')
		],
		['minutes only, UTC', '2025-03-14T10:30Z', Date.parse('2025-03-14T10:30:00Z')],
		['local time without offset', '2025-03-14T10:30', new Date(2025, 2, 14, 10, 30).getTime()],
		['local time with seconds', '2025-12-31T23:59:59', new Date(2025, 11, 31, 23, 59, 59).getTime()]
	])('%s: %s', (_case, text, expected) => {
		expect(saveDatePoint(text)).toBe(expected);
	});

	it.each([
		['another date form', '14.03.2025'],
		['unpadded month', '2025-3-14'],
		['a day the month lacks', '2025-02-30'],
		['a leap day in a common year', '2025-02-29'],
		['month 13', '2025-13-01'],
		['hour 24', '2025-03-14T24:00'],
		['a blank instead of T', '2025-03-14 10:30'],
		['trailing text', '2025-03-14x'],
		['an empty text', ''],
		['no text at all', undefined],
		['a number', 20250314]
	])('%s gives no point in time', (_case, text) => {
		expect(saveDatePoint(text)).toBeUndefined();
	});
});
