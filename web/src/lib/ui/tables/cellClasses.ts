// Classes the cells of both tables share.

/** A body cell: start-aligned, vertically centred, medium weight. */
export const bodyCell = 'p-4 text-start align-middle font-medium';

/** Cell content cut to two lines with an ellipsis. */
export const twoLines = 'line-clamp-2';

/**
 * The row action's cell stays at the right edge while the table scrolls
 * sideways; its fill fades in from the left so the button stays readable.
 */
export const statusCell =
	'sticky right-0 bg-linear-to-r from-transparent to-background to-[0.75rem] py-4 pr-4 pl-3 align-middle';
