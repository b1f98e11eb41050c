// The page's log lines, written into the native log.
import { log } from '$lib/bridge';

/** A failure's text in log lines: "Kind: message" for errors, the text itself for native refusals. */
export const failureText = (failure: unknown) => String(failure);

// A log call that fails has nowhere better to report to.
export const logInfo = (text: string) => void log.info(text).catch(() => {});
export const logError = (text: string) => void log.error(text).catch(() => {});
