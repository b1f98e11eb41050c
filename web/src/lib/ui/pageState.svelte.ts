// What the main screen holds for itself: reset at every page load.
import type { Config } from '$lib/bridge';

export type JoinStep = 'choose' | 'join' | 'create';

export class PageState {
	/** The start-up scans and the settings have not all arrived yet. */
	loading = $state(true);
	/** A submission of the join form or the name form runs: one flag for both. */
	isSubmitting = $state(false);
	joinStep = $state<JoinStep>('choose');
	/** The reason the join form shows, as a translation key or a plain text. */
	createTeamError = $state<string | null>(null);
	showInviteCode = $state(false);
	/** The name form is shown although a name is stored. */
	showName = $state(false);
	showOtherPlayersDialog = $state(false);
	autostartEnabled = $state(false);
	/** The team for which the server lists were last fetched. */
	lastTeamId: string | null | undefined = undefined;

	/** Every change of step clears the reason the last step showed. */
	goToStep(step: JoinStep) {
		this.joinStep = step;
		this.createTeamError = null;
	}
}

export type Region = 'name' | 'team' | 'loading' | 'join';

const holdsValue = <T>(value: T | null | undefined): value is T => value != null;

/** The one region below the logo: the first whose condition holds. An empty team name counts. */
export function chooseRegion(config: Config, showName: boolean, loading: boolean): Region {
	if (holdsValue(config.teamId) && (!holdsValue(config.name) || showName)) return 'name';
	if (holdsValue(config.teamId)) return 'team';
	if (loading) return 'loading';
	return 'join';
}

/** The logout button shows only for a team with a name. */
export const showsLogout = (config: Config) =>
	typeof config.teamId === 'string' && config.teamId !== '';
