// The log lines a page sent through a fake native side.
import type { RecordedCall } from './fake_native';

/** [level, message] of each log call among `calls`, in order. */
export const logLines = (calls: RecordedCall[]) =>
	calls
		.filter((call) => call.command === 'plugin:log|log')
		.map((call) => [call.args.level, call.args.message] as [string, string]);
