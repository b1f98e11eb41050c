// Save dates compared as points in time. The game writes a date alone
// ("2025-03-14"); a date with a time of day is read too, with or without
// an offset. Any other text has no point in time.

const isoDate =
	/^(\d{4})-(\d{2})-(\d{2})(?:T(\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?(Z|[+-]\d{2}(?::?\d{2})?)?)?$/;

const isLeap = (year: number) => year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0);
const monthDays = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
const daysInMonth = (year: number, month: number) =>
	month === 2 && isLeap(year) ? 29 : monthDays[month - 1];

// Date.UTC and the Date constructor read years 0 to 99 as 1900 to 1999.
function moment(utc: boolean, y: number, mo: number, d: number, h = 0, mi = 0, s = 0, ms = 0) {
	const date = new Date(0);
	if (utc) {
		date.setUTCFullYear(y, mo - 1, d);
		date.setUTCHours(h, mi, s, ms);
	} else {
		date.setFullYear(y, mo - 1, d);
		date.setHours(h, mi, s, ms);
	}
	return date.getTime();
}

function offsetMinutes(zone: string): number {
	if (zone === 'Z') return 0;
	const sign = zone[0] === '-' ? -1 : 1;
	const digits = zone.slice(1).replace(':', '');
	return sign * (Number(digits.slice(0, 2)) * 60 + Number(digits.slice(2) || '0'));
}

/**
 * Milliseconds since the epoch of a save date: a date alone is midnight UTC,
 * a date and time without offset is local time. Undefined for any other text
 * and for dates that do not exist (2025-02-30, 24:00).
 */
export function saveDatePoint(text: unknown): number | undefined {
	if (typeof text !== 'string') return undefined;
	const match = isoDate.exec(text);
	if (!match) return undefined;
	const [, y, mo, d, h, mi, s, fraction, zone] = match;
	const year = Number(y);
	const month = Number(mo);
	const day = Number(d);
	if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return undefined;
	if (h === undefined) return moment(true, year, month, day);
	const hour = Number(h);
	const minute = Number(mi);
	const second = Number(s ?? '0');
	if (hour > 23 || minute > 59 || second > 59) return undefined;
	if (zone !== undefined && Math.abs(offsetMinutes(zone)) > 18 * 60) return undefined;
	const millis = Math.floor(Number(`0.${fraction ?? '0'}`) * 1000);
	if (zone === undefined) return moment(false, year, month, day, hour, minute, second, millis);
	const utc = moment(true, year, month, day, hour, minute, second, millis);
	return utc - offsetMinutes(zone) * 60_000;
}
