// desktop.test.mjs: what a screen reader finds on the page (names and roles, the live region
// after a move), and a desktop browser, which gets the keys as at the terminal.
import { test } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import {
  command, desktop, phone, screenshotFolder, servedSite, waitForPrompt, waitForText, withoutJspi,
} from "./browser.mjs";

const web = servedSite();

// Every node of the accessibility tree, as role and name.
function flatten(node, into = []) {
  if (!node) return into;
  into.push({ role: node.role, name: node.name });
  for (const child of node.children || []) flatten(child, into);
  return into;
}

// The page's screenshot once the note has been read, as a file of that name.
async function screenshotOfTheNote(page, name) {
  await command(page, "read note");
  await waitForText(page, "The note reads");
  await waitForPrompt(page);
  await page.screenshot({ path: path.join(screenshotFolder(), name) });
}

// The program whose waits suspend (JSPI) where the browser has it, else the one built with
// ASYNCIFY; only that one is fetched.
test("The page plays the program that the browser can suspend", async () => {
  const page = await web.openPage(desktop);
  await waitForPrompt(page);
  const { jspi, fetched } = await page.evaluate(() => ({
    jspi: typeof WebAssembly.Suspending === "function",
    fetched: performance.getEntriesByType("resource").map((entry) => new URL(entry.name).pathname.slice(1))
      .filter((name) => name.startsWith("tellmoor")).sort(),
  }));
  if (withoutJspi) assert.equal(jspi, false);
  assert.deepEqual(fetched, jspi ? ["tellmoor.js", "tellmoor.wasm"] : ["tellmoor-asyncify.js", "tellmoor-asyncify.wasm"]);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("The page's names and roles, and each turn in the live region", async () => {
  const page = await web.openPage(phone);
  await waitForPrompt(page);
  const nodes = flatten(await page.accessibility.snapshot({ interestingOnly: false }));
  const has = (role, name) => nodes.some((node) => node.role === role && node.name === name);
  assert.ok(has("textbox", "Command"), "the command line");
  for (const name of ["File", "Macro", "Look", "Take", "Drop", "Inventory", "Go To", "Open", "Keyboard"])
    assert.ok(has("button", name), `the button ${name}`);
  for (const name of ["North", "North-east", "East", "South-east", "South", "South-west", "West", "North-west"])
    assert.ok(has("button", name), `the compass's ${name}`);
  assert.ok(nodes.some((node) => node.role === "status"), "the status line");
  assert.match(await page.$eval("[role=status]", (element) => element.textContent), /Kitchen\s+Score: 0\s+Moves: 0/);
  assert.ok(nodes.some((node) => node.role === "log"), "the live region");

  // The opening, then one turn at a time, as plain text.
  await page.waitForFunction(() => document.getElementById("live").textContent.includes("A cold morning"));
  await command(page, "take note");
  await page.waitForFunction(() => document.getElementById("live").textContent.startsWith("Taken."));
  const turn = await page.$eval("#live", (element) => element.textContent);
  assert.equal(turn, "Taken.\n\n>");

  // A popup's items are menu items with their names and check marks.
  await page.click("#bar button.popup");
  const items = flatten(await page.accessibility.snapshot({ interestingOnly: false }));
  assert.ok(items.some((node) => node.role === "menuitemcheckbox" && node.name === "Show Compass" && node.checked !== false));
  assert.ok(items.some((node) => node.role === "menuitem" && node.name === "Save Game"));
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("A desktop browser takes the keys as a terminal does, and its screenshot", async () => {
  const page = await web.openPage(desktop);
  await waitForPrompt(page);
  // Typing needs no tap: the command line has the focus.
  assert.equal(await page.evaluate(() => document.activeElement.id), "command");
  await command(page, "take note");
  await waitForText(page, "Taken.");
  // The history: Up recalls the last line, Escape clears it.
  await waitForPrompt(page);
  await page.keyboard.press("ArrowUp");
  await waitForText(page, ">take note");
  await page.keyboard.press("Escape");
  await waitForPrompt(page);
  await screenshotOfTheNote(page, "web-desktop.png");
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The story's text on a wide page: 100 columns, centred between margins, as in the window; a
// narrower page takes the columns that fit.
test("The text keeps to 100 columns, centred, on a wide page", async () => {
  for (const [viewport, wanted] of [[{ width: 1600, height: 900 }, 100], [{ width: 1280, height: 800 }, 100],
    [{ width: 700, height: 800 }, null]]) {
    const page = await web.openPage(viewport);
    await waitForPrompt(page);
    const layout = await page.evaluate(() => {
      const screen = document.getElementById("screen").getBoundingClientRect();
      const row = document.querySelector("#grid .row").getBoundingClientRect();
      const cell = document.getElementById("measure").getBoundingClientRect().width / 10;
      return { columns: document.querySelector("#grid .row").textContent.length, left: row.left - screen.left,
        right: screen.right - row.right, fit: Math.floor(screen.width / cell), cell };
    });
    const label = `${viewport.width} x ${viewport.height}: ${JSON.stringify(layout)}`;
    assert.equal(layout.columns, wanted ?? layout.fit, label);
    assert.ok(Math.abs(layout.left - layout.right) <= 1, label);
    if (!wanted) assert.ok(layout.left < layout.cell, label);
    if (viewport.width === 1600) {
      await screenshotOfTheNote(page, "web-wide.png");
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  }
});
