import { toast } from 'svelte-sonner';
import { afterEach, expect, test, vi } from 'vitest';
import { copyWithToast } from './clipboard';

vi.mock('svelte-sonner', () => ({ toast: { success: vi.fn() } }));

afterEach(() => {
	vi.clearAllMocks();
	vi.unstubAllGlobals();
});

test.each([
	['a copy that succeeds', { writeText: vi.fn().mockResolvedValue(undefined) }, true],
	[
		'a copy the web view refuses',
		{ writeText: vi.fn().mockRejectedValue(new Error('NotAllowed')) },
		false
	],
	['a web view without a clipboard', undefined, false]
])('%s: "copied" shown %s', async (_, clipboard, shown) => {
	vi.stubGlobal('navigator', { clipboard });
	await copyWithToast('abc123', (key) => `t:${key}`);
	expect(vi.mocked(toast.success).mock.calls).toEqual(
		shown ? [['t:copied', { duration: 2000 }]] : []
	);
	if (clipboard) expect(clipboard.writeText).toHaveBeenCalledWith('abc123');
});
