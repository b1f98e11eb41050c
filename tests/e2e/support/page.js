// The page's controls as a journey finds, reads and presses them in one window.
import { By, until } from 'selenium-webdriver';

const WAIT = 60_000;

export function pageOf(driver) {
  const byTestId = (id) => By.css(`[data-testid="${id}"]`);
  const find = (id) => driver.wait(until.elementLocated(byTestId(id)), WAIT);
  // A question about elements the page may be redrawing: asked again on the next try.
  const unlessRedrawn = async (ask) => {
    try {
      return await ask();
    } catch (error) {
      if (error.name === 'StaleElementReferenceError') return undefined;
      throw error;
    }
  };
  // Toasts sit over the bottom of the window, where the submit and start buttons are.
  const toastsGone = () =>
    driver.wait(
      () => unlessRedrawn(async () => (await driver.findElements(By.css('[data-sonner-toast]'))).length === 0),
      WAIT,
    );
  // The element's text now; undefined while it is missing or being redrawn.
  const currentText = (id) =>
    unlessRedrawn(async () => {
      const [element] = await driver.findElements(byTestId(id));
      return element && (await element.getText());
    });
  return {
    find,
    toastsGone,
    click: async (id) => (await find(id)).click(),
    clickBelowToasts: async (id) => {
      await toastsGone();
      await (await find(id)).click();
    },
    textOf: async (id) => (await find(id)).getText(),
    textBecomes: (id, expected) =>
      driver.wait(async () => (await currentText(id)) === expected, WAIT, `${id} should read ${expected}`),
    gone: (id) => driver.wait(async () => (await driver.findElements(byTestId(id))).length === 0, WAIT),
    toastWith: (text) =>
      driver.wait(
        until.elementLocated(By.xpath(`//li[@data-sonner-toast]//*[normalize-space()=${JSON.stringify(text)}]`)),
        WAIT,
        `a toast reading ${text}`,
      ),
    typeInto: async (name, text) => {
      const input = await driver.wait(until.elementLocated(By.css(`input[name="${name}"]`)), WAIT);
      await input.clear();
      await input.sendKeys(text);
    },
  };
}
