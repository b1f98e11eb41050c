// Both forms are handled inside the page: a submission never reloads it.

/** Keeps the page where it is and answers the submitted form's fields. */
export function takeSubmission(event: SubmitEvent): FormData {
	event.preventDefault();
	return new FormData(event.currentTarget as HTMLFormElement);
}
