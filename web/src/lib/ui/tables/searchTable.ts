// Search and paging of a table's rows on @tanstack/table-core. The rows keep
// the order they are given in: nothing sorts.
import {
	createTable,
	getCoreRowModel,
	getFilteredRowModel,
	getPaginationRowModel,
	type ColumnDef,
	type FilterFn,
	type Table,
	type TableState
} from '@tanstack/table-core';

export const PAGE_SIZE = 10;

/** One column: its id and, for searched columns, the value the search looks at. */
export interface SearchColumn<Row> {
	id: string;
	/** The value searched, taken as text; absent for columns the search skips. */
	searchValue?: (row: Row) => unknown;
}

/** What one moment of the table shows. */
export interface TableView<Row> {
	search: string;
	pageIndex: number;
	/** The rows of the current page, at most PAGE_SIZE. */
	pageRows: Row[];
	canPrevious: boolean;
	canNext: boolean;
}

// A row stays when one searched value contains the search text, both in lower case.
const containsText: FilterFn<unknown> = (row, columnId, search: string) =>
	String(row.getValue(columnId)).toLowerCase().includes(search.toLowerCase());

/** Holds one table's rows, search text and page index. */
export class SearchTable<Row> {
	private readonly table: Table<Row>;
	private state: TableState;
	private rows: Row[] = [];

	constructor(columns: SearchColumn<Row>[]) {
		const columnDefs: ColumnDef<Row>[] = columns.map((column) => ({
			id: column.id,
			accessorFn: column.searchValue ?? (() => ''),
			enableGlobalFilter: column.searchValue !== undefined
		}));
		this.table = createTable<Row>({
			data: this.rows,
			columns: columnDefs,
			state: {},
			onStateChange: () => {},
			renderFallbackValue: '',
			getCoreRowModel: getCoreRowModel(),
			getFilteredRowModel: getFilteredRowModel(),
			getPaginationRowModel: getPaginationRowModel(),
			globalFilterFn: containsText as FilterFn<Row>,
			// Every searched column counts, whatever the type of its first value.
			getColumnCanGlobalFilter: () => true,
			// The index follows our own rule (settle), not table-core's reset to 0.
			autoResetPageIndex: false
		});
		this.state = {
			...this.table.initialState,
			globalFilter: '',
			pagination: { pageIndex: 0, pageSize: PAGE_SIZE }
		};
		this.apply();
	}

	setRows(rows: Row[]): void {
		this.rows = rows;
		this.apply();
		this.settle();
	}

	setSearch(search: string): void {
		this.state = { ...this.state, globalFilter: search };
		this.apply();
		this.settle();
	}

	previousPage(): void {
		if (this.table.getCanPreviousPage()) this.setPageIndex(this.state.pagination.pageIndex - 1);
	}

	nextPage(): void {
		if (this.table.getCanNextPage()) this.setPageIndex(this.state.pagination.pageIndex + 1);
	}

	view(): TableView<Row> {
		return {
			search: this.state.globalFilter,
			pageIndex: this.state.pagination.pageIndex,
			pageRows: this.table.getRowModel().rows.map((row) => row.original),
			canPrevious: this.table.getCanPreviousPage(),
			canNext: this.table.getCanNextPage()
		};
	}

	private setPageIndex(pageIndex: number): void {
		this.state = { ...this.state, pagination: { ...this.state.pagination, pageIndex } };
		this.apply();
	}

	// Fewer pages than the index needs: show the last page. No row kept: the
	// index stays, so the page comes back when the search widens again.
	private settle(): void {
		const pageCount = this.table.getPageCount();
		if (pageCount > 0 && this.state.pagination.pageIndex > pageCount - 1) {
			this.setPageIndex(pageCount - 1);
		}
	}

	private apply(): void {
		this.table.setOptions((options) => ({
			...options,
			data: this.rows,
			state: this.state,
			onStateChange: (updater) => {
				this.state = typeof updater === 'function' ? updater(this.state) : updater;
			}
		}));
	}
}
