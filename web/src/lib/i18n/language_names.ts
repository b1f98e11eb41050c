// Languages by their names in the language the page speaks.
import { capitalize } from '$lib/utils';

/** The name of `code` in the language `speaking`, first letter upper-cased; the code where the web view cannot name it. */
export function languageName(code: string, speaking: string): string {
	let name: string | undefined;
	try {
		name = new Intl.DisplayNames([speaking], { type: 'language' }).of(code);
	} catch {
		name = undefined;
	}
	return capitalize(name ?? code);
}
