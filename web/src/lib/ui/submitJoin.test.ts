import { beforeEach, describe, expect, test, vi } from 'vitest';
import { toast } from 'svelte-sonner';
import { config } from '$lib/stores/config.store';
import { createTeam, saveConfig } from '$lib/sync/shared.sync';
import { PageState, type JoinStep } from './pageState.svelte';
import { submitJoin, type JoinFields } from './submitJoin';

vi.mock('svelte-sonner', () => ({ toast: { error: vi.fn(), success: vi.fn() } }));
vi.mock('$lib/sync/shared.sync', () => ({ createTeam: vi.fn(), saveConfig: vi.fn() }));

const t = (key: string) => `t:${key}`;
const stored = {
	savegameMapping: { savegame1: 'farm/savegames/savegame1.zip' },
	gameDataDirectory: '',
	name: 'Ann',
	lang: 'de'
};

function pageAt(step: JoinStep) {
	const page = new PageState();
	page.goToStep(step);
	return page;
}

beforeEach(() => {
	vi.clearAllMocks();
	config.set({ ...stored });
});

describe('fields that stop a submission before it is sent', () => {
	const cases: [string, JoinStep, JoinFields][] = [
		['an empty team name', 'create', { teamId: '' }],
		['a team name of blanks', 'create', { teamId: ' \t ' }],
		['a join without a code', 'join', { teamId: 'farm', inviteCode: '' }],
		['a join with a code of blanks', 'join', { teamId: 'farm', inviteCode: '   ' }]
	];
	test.each(cases)('%s gives missing_fields', async (_, step, fields) => {
		const page = pageAt(step);
		await submitJoin(page, fields, t);
		expect(toast.error).toHaveBeenCalledWith('t:missing_fields');
		expect(createTeam).not.toHaveBeenCalled();
		expect(page.isSubmitting).toBe(false);
	});
});

describe('a successful reply', () => {
	const cases: [string, JoinStep, JoinFields, object, unknown[], string | undefined][] = [
		[
			'a join stores the names as typed',
			'join',
			{ teamId: ' farm ', inviteCode: ' code1 ' },
			{ status: 'success' },
			[' farm ', ' code1 ', false],
			' code1 '
		],
		[
			'a create sends an empty code and stores the answered one',
			'create',
			{ teamId: 'farm' },
			{ status: 'success', inviteCode: 'answered' },
			['farm', '', true],
			'answered'
		],
		[
			'a create answered without a code stores none',
			'create',
			{ teamId: 'farm' },
			{ status: 'success' },
			['farm', '', true],
			undefined
		]
	];
	test.each(cases)('%s', async (_, step, fields, reply, sent, storedCode) => {
		vi.mocked(createTeam).mockResolvedValue(reply as never);
		const page = pageAt(step);
		await submitJoin(page, fields, t);
		expect(createTeam).toHaveBeenCalledWith(...sent);
		expect(saveConfig).toHaveBeenCalledWith({
			...stored,
			teamId: fields.teamId,
			inviteCode: storedCode
		});
		expect([page.showName, page.showInviteCode, page.isSubmitting]).toEqual([true, true, false]);
		expect(toast.success).toHaveBeenCalledWith('t:team_saved_successfully', { duration: 1500 });
	});
});

describe('what the error line shows after a reply or a failure', () => {
	const cases: [string, () => Promise<unknown>, string | null, boolean][] = [
		[
			'a reason key',
			() => Promise.resolve({ status: 'error', reason: 'wrong_invite_code' }),
			'wrong_invite_code',
			false
		],
		[
			'another reason',
			() => Promise.resolve({ status: 'error', reason: 'server says no' }),
			'server says no',
			false
		],
		['no reason', () => Promise.resolve({ status: 'error' }), 'error', false],
		['a reply that is no record', () => Promise.resolve('ok'), null, true],
		['a null reply', () => Promise.resolve(null), null, true],
		[
			'a failed request keeps the former line',
			() => Promise.reject(new TypeError('Load failed')),
			'earlier',
			true
		]
	];
	test.each(cases)('%s', async (_, reply, line, failureToast) => {
		vi.mocked(createTeam).mockImplementation(reply as never);
		const page = pageAt('join');
		page.createTeamError = 'earlier';
		await submitJoin(page, { teamId: 'farm', inviteCode: 'code1' }, t);
		expect(page.createTeamError).toBe(line);
		expect(saveConfig).not.toHaveBeenCalled();
		expect(vi.mocked(toast.error).mock.calls).toEqual(failureToast ? [['t:team_save_error']] : []);
		expect(page.isSubmitting).toBe(false);
		expect(page.showName).toBe(false);
	});
});

test('a second submission while one runs does nothing', async () => {
	let answer: (reply: unknown) => void = () => {};
	vi.mocked(createTeam).mockReturnValue(new Promise((resolve) => (answer = resolve)) as never);
	const page = pageAt('create');
	const first = submitJoin(page, { teamId: 'farm' }, t);
	await submitJoin(page, { teamId: 'other' }, t);
	expect(createTeam).toHaveBeenCalledTimes(1);
	answer({ status: 'success' });
	await first;
	expect(page.isSubmitting).toBe(false);
});
