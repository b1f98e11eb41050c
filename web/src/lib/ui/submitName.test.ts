import { beforeEach, expect, test, vi } from 'vitest';
import { toast } from 'svelte-sonner';
import { config } from '$lib/stores/config.store';
import { saveConfig } from '$lib/sync/shared.sync';
import { PageState } from './pageState.svelte';
import { submitName } from './submitName';

vi.mock('svelte-sonner', () => ({ toast: { error: vi.fn(), success: vi.fn() } }));
vi.mock('$lib/sync/shared.sync', () => ({ saveConfig: vi.fn() }));

const t = (key: string) => `t:${key}`;
const stored = { savegameMapping: {}, gameDataDirectory: '', teamId: 'farm', inviteCode: 'c0de' };

beforeEach(() => {
	vi.clearAllMocks();
	config.set({ ...stored });
});

test.each(['', '  ', '\n'])('the name %j is refused', (name) => {
	const page = new PageState();
	page.showName = true;
	submitName(page, name, t);
	expect(toast.error).toHaveBeenCalledWith('t:enter_name');
	expect(saveConfig).not.toHaveBeenCalled();
	expect([page.showName, page.isSubmitting]).toEqual([true, false]);
});

test('a name is stored as typed and the team screen opens with its invite area', () => {
	const page = new PageState();
	page.showName = true;
	submitName(page, ' Ann ', t);
	expect(saveConfig).toHaveBeenCalledWith({ ...stored, name: ' Ann ' });
	expect([page.showName, page.showInviteCode, page.isSubmitting]).toEqual([false, true, false]);
	expect(toast.success).toHaveBeenCalledWith('t:name_saved_successfully', { duration: 1500 });
});

test('nothing happens while a submission runs', () => {
	const page = new PageState();
	page.isSubmitting = true;
	submitName(page, 'Ann', t);
	expect(saveConfig).not.toHaveBeenCalled();
	expect(page.isSubmitting).toBe(true);
});
