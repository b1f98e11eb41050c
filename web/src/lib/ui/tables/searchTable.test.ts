import { describe, expect, test } from 'vitest';
import { SearchTable } from './searchTable';

interface Row {
	name: string;
	hidden: string;
	count: number;
	note: string;
}

const columns = [
	{ id: 'name', searchValue: (row: Row) => row.name },
	{ id: 'count', searchValue: (row: Row) => row.count },
	{ id: 'note' },
	{ id: 'status', searchValue: (row: Row) => row.hidden }
];

const rows = (count: number, name = (i: number) => `Farm ${i}`): Row[] =>
	Array.from({ length: count }, (_, i) => ({
		name: name(i),
		hidden: i % 2 ? 'local' : 'remote',
		count: 100 + i,
		note: 'Secret note'
	}));

const names = (table: SearchTable<Row>) => table.view().pageRows.map((row) => row.name);

describe('search', () => {
	test.each([
		['', 4, 'empty text keeps every row'],
		['FARM 2', 1, 'compared in lower case on both sides'],
		['local', 2, 'the hidden value is searched'],
		['102', 1, 'a number is searched as text'],
		['secret', 0, 'an unsearched column is skipped'],
		['nothing like it', 0, 'no match keeps no row']
	])('%j keeps %i rows (%s)', (search, kept) => {
		const table = new SearchTable<Row>(columns);
		table.setRows(rows(4));
		table.setSearch(search);
		expect(table.view().pageRows).toHaveLength(kept);
		expect(table.view().search).toBe(search);
	});

	test('rows keep their given order', () => {
		const table = new SearchTable<Row>(columns);
		table.setRows(rows(3, (i) => ['Zeta', 'Alpha', 'Mid'][i]));
		expect(names(table)).toEqual(['Zeta', 'Alpha', 'Mid']);
	});
});

describe('paging', () => {
	test('eleven rows make two pages, each with only its own button', () => {
		const table = new SearchTable<Row>(columns);
		table.setRows(rows(11));
		expect(table.view()).toMatchObject({ pageIndex: 0, canPrevious: false, canNext: true });
		expect(table.view().pageRows).toHaveLength(10);
		table.nextPage();
		expect(table.view()).toMatchObject({ pageIndex: 1, canPrevious: true, canNext: false });
		expect(names(table)).toEqual(['Farm 10']);
		table.nextPage();
		expect(table.view().pageIndex).toBe(1);
		table.previousPage();
		table.previousPage();
		expect(table.view().pageIndex).toBe(0);
	});

	test('a search narrowed to one page moves the second page to the last one', () => {
		const table = new SearchTable<Row>(columns);
		table.setRows(rows(11));
		table.nextPage();
		table.setSearch('farm 1'); // Farm 1 and Farm 10
		expect(table.view()).toMatchObject({ pageIndex: 0, canPrevious: false, canNext: false });
		expect(names(table)).toEqual(['Farm 1', 'Farm 10']);
	});

	test('a search without a match keeps the index, and widening it returns the page', () => {
		const table = new SearchTable<Row>(columns);
		table.setRows(rows(25));
		table.nextPage();
		table.nextPage();
		table.setSearch('no such farm');
		expect(table.view()).toMatchObject({ pageIndex: 2, pageRows: [], canNext: false });
		table.setSearch('');
		expect(table.view().pageIndex).toBe(2);
		expect(names(table)).toEqual(['Farm 20', 'Farm 21', 'Farm 22', 'Farm 23', 'Farm 24']);
	});

	test('fewer rows from the stores move the index to the last page', () => {
		const table = new SearchTable<Row>(columns);
		table.setRows(rows(31));
		table.nextPage();
		table.nextPage();
		table.nextPage();
		expect(table.view().pageIndex).toBe(3);
		table.setRows(rows(15));
		expect(table.view()).toMatchObject({ pageIndex: 1, canNext: false });
		table.setRows(rows(31));
		expect(table.view().pageIndex).toBe(1);
	});
});
