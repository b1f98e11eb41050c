// The savegame and mod tables as journeys read and press them.
import { By, until } from 'selenium-webdriver';

export const WAIT = 60_000;

// Each table's rows as the page shows them: cell texts and the row button.
export function readRows(driver, table) {
  return driver.executeScript(
    `return [...document.querySelectorAll('[data-table="' + arguments[0] + '"] tr[data-role=row]')].map((tr) => {
       const cells = {};
       for (const td of tr.querySelectorAll('td[data-column]')) cells[td.dataset.column] = td.textContent.trim();
       const button = tr.querySelector('[data-role=sync-button]');
       return {
         cells,
         location: tr.querySelector('[data-location]').dataset.location,
         icon: button.dataset.icon,
         label: button.getAttribute('aria-label'),
         disabled: button.disabled,
         badge: tr.querySelector('[data-role=badge]') !== null,
       };
     });`,
    table,
  );
}

export async function waitForRows(driver, table, check, what) {
  let last;
  try {
    await driver.wait(async () => {
      last = await readRows(driver, table);
      return check(last);
    }, WAIT);
  } catch (error) {
    throw new Error(`${table}: ${what}; last seen ${JSON.stringify(last, null, 1)}`, { cause: error });
  }
  return last;
}

export const rowOf = (rows, column, text) => rows.find((row) => row.cells[column] === text);

export async function clickRowButton(driver, table, column, text) {
  const button = await driver.findElement(
    By.xpath(
      `//*[@data-table="${table}"]//tr[td[@data-column="${column}"][normalize-space()="${text}"]]//button[@data-role="sync-button"]`,
    ),
  );
  await driver.wait(until.elementIsEnabled(button), WAIT);
  await clickInView(driver, button);
}

// The start button and the top bar stay over the page: click in the middle of the window.
export async function clickInView(driver, element) {
  await driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', element);
  await element.click();
}

export async function openTab(driver, text) {
  const tab = await driver.wait(until.elementLocated(By.xpath(`//*[@role="tab"][normalize-space()="${text}"]`)), WAIT);
  await tab.click();
  await driver.wait(async () => (await tab.getAttribute('aria-selected')) === 'true', WAIT);
}

export const searchBox = (driver, table) => driver.findElement(By.css(`[data-table="${table}"] [data-role=search]`));
