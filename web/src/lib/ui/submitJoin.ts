// Joining or creating a team from the join form.
import { get } from 'svelte/store';
import { toast } from 'svelte-sonner';
import { config } from '$lib/stores/config.store';
import { createTeam, saveConfig } from '$lib/sync/shared.sync';
import type { PageState } from './pageState.svelte';
import type { TranslateFn } from '$lib/stores/gameStatus.store';

export interface JoinFields {
	teamId: string;
	/** Absent in the "create" step, which has no such field. */
	inviteCode?: string;
}

function isRecord(value: unknown): value is Record<string, unknown> {
	return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Sends the form's fields as typed; the form stays unlocked whatever happens. */
export async function submitJoin(page: PageState, fields: JoinFields, t: TranslateFn) {
	if (page.isSubmitting) return;
	page.isSubmitting = true;
	try {
		const { teamId } = fields;
		const inviteCode = fields.inviteCode ?? '';
		const joining = page.joinStep === 'join';
		if (teamId.trim() === '' || (joining && inviteCode.trim() === '')) {
			toast.error(t('missing_fields'));
			return;
		}
		try {
			const reply: unknown = await createTeam(teamId, inviteCode, page.joinStep === 'create');
			page.createTeamError = null;
			if (!isRecord(reply)) throw new TypeError('the team reply is not a record');
			if (reply.status === 'success') {
				const answeredCode = typeof reply.inviteCode === 'string' ? reply.inviteCode : undefined;
				saveConfig({
					...get(config),
					teamId,
					inviteCode: inviteCode !== '' ? inviteCode : answeredCode
				});
				page.showName = true;
				page.showInviteCode = true;
				toast.success(t('team_saved_successfully'), { duration: 1500 });
			} else {
				page.createTeamError = typeof reply.reason === 'string' ? reply.reason : 'error';
			}
		} catch {
			toast.error(t('team_save_error'));
		}
	} finally {
		page.isSubmitting = false;
	}
}
