// phone.test.mjs: Tellmoor on a phone (390 x 844, touch only): Lantern won by taps and typed
// keys, word taps, the compass, macros, the keyboard that opens only when asked and leaves the
// status line and the command line in view, a rotation, and the page's screenshots.
import { test } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import {
  command, phone, screenRows, screenshotFolder, servedSite, tapButton, tapElement, tapText, waitForPrompt, waitForText, walkthrough,
} from "./browser.mjs";

const web = servedSite();

const focused = (page) => page.evaluate(() => document.activeElement && document.activeElement.id);

test("Lantern is won on a phone by taps and typed keys", async () => {
  const page = await web.openPage(phone);
  await waitForText(page, "A cold morning");
  await waitForText(page, "You can see a note here.");
  await waitForPrompt(page);
  // No keyboard until the player asks for one: a tap on a button leaves it closed.
  assert.notEqual(await focused(page), "command");
  await tapButton(page, "Look");
  await waitForText(page, ">Look");
  await tapText(page, "note here");
  await waitForText(page, "Someone left you a note");
  assert.notEqual(await focused(page), "command");

  // A tap on the command line opens it.
  await waitForPrompt(page);
  await tapElement(page, "#command");
  assert.equal(await focused(page), "command");
  // The keyboard button closes it and opens it again.
  await tapButton(page, "Keyboard");
  assert.notEqual(await focused(page), "command");
  await tapButton(page, "Keyboard");
  assert.equal(await focused(page), "command");
  for (const line of walkthrough()) await command(page, line);
  await waitForText(page, "You have scored 50 out of a possible 50");
  assert.deepEqual(page.errors, []);
  await page.close();
});

// An on-screen keyboard as a phone's browser shows one: the visual viewport loses the keyboard's
// height and scrolls down by `scroll`, the layout viewport stays as it was. Without one
// (null) the visual viewport is the layout viewport again.
function emulateKeyboard(page, keyboard) {
  return page.evaluate((keyboard) => {
    const view = window.visualViewport;
    if (keyboard) {
      const height = document.documentElement.clientHeight - keyboard.height;
      Object.defineProperty(view, "height", { configurable: true, get: () => height });
      Object.defineProperty(view, "offsetTop", { configurable: true, get: () => keyboard.scroll });
    } else {
      delete view.height;
      delete view.offsetTop;
    }
    view.dispatchEvent(new Event("resize"));
  }, keyboard);
}

// Where the status line, the command line and the caret are, against the visible part of the page.
function placesInView(page) {
  return page.evaluate(() => {
    const view = window.visualViewport;
    const box = (element) => {
      const { top, bottom } = element.getBoundingClientRect();
      return { top, bottom, inView: top >= view.offsetTop - 0.5 && bottom <= view.offsetTop + view.height + 0.5 };
    };
    return { status: box(document.querySelector("[role=status]")), command: box(document.getElementById("command")),
      caret: box(document.getElementById("caret")), rows: document.querySelectorAll("#grid .row").length };
  });
}

// The story's screen keeps its size: the keyboard only hides rows, and the page slides the grid
// up beneath the status line so that the command line's row stays above the keyboard.
test("While the keyboard is up, the status line and the command line stay in view", async () => {
  const page = await web.openPage(phone);
  await waitForPrompt(page);
  const before = await placesInView(page);
  await tapElement(page, "#command");
  assert.equal(await focused(page), "command");
  for (const keyboard of [{ height: 336, scroll: 0 }, { height: 336, scroll: 200 }, { height: 560, scroll: 90 }]) {
    const screen = await screenRows(page);
    await emulateKeyboard(page, keyboard);
    await waitForPrompt(page);
    assert.deepEqual(await screenRows(page), screen, "the story's screen is as it was");
    const places = await placesInView(page);
    const label = `${JSON.stringify(keyboard)}: ${JSON.stringify(places)}`;
    assert.ok(places.status.inView && places.command.inView && places.caret.inView, label);
    assert.equal(places.rows, before.rows, label);
    // A command typed meanwhile is answered where the player sees it, down to the new prompt.
    await command(page, "look");
    await waitForText(page, "A low kitchen");
    await waitForPrompt(page);
    assert.ok((await placesInView(page)).caret.inView, label);
    await emulateKeyboard(page, null);
    await page.waitForFunction(() => document.getElementById("grid").style.top === "0px");
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("Words, the compass and a macro are tapped", async () => {
  const page = await web.openPage(phone);
  await waitForPrompt(page);
  await tapButton(page, "Take");
  await waitForText(page, ">Take");
  await tapText(page, "note here");
  await waitForText(page, "Taken.");

  await waitForPrompt(page);
  await tapButton(page, "North");
  await waitForText(page, ">North");
  await waitForText(page, "An overgrown garden");
  await waitForPrompt(page);
  await tapButton(page, "South");
  await waitForText(page, ">South");

  // A macro made in the Macros dialog, by taps and the dialog's own fields, then tapped.
  await waitForPrompt(page);
  await tapButton(page, "Macro");
  await tapButton(page, "Edit Macros");
  await page.waitForSelector('[role=dialog][aria-label="Macros"]');
  await page.type('[role=dialog] input[aria-label="Name"]', "Inv");
  await page.type('[role=dialog] input[aria-label="Action"]', "inventory");
  await tapButton(page, "Add");
  await page.waitForFunction(() => [...document.querySelector("[role=dialog] select").options].some((o) => o.text === "Inv"));
  await tapButton(page, "OK");
  await page.waitForSelector("[role=dialog]", { hidden: true });
  await tapButton(page, "Macro");
  await tapButton(page, "Inv");
  await waitForText(page, ">inventory");
  await waitForText(page, "You are carrying a note.");

  // Kept in the browser: after a reload the macro is there, and the compass's setting too.
  await waitForPrompt(page);
  await tapButton(page, "File");
  await tapButton(page, "Show Compass");
  await page.waitForSelector("#compass", { hidden: true });
  await page.evaluate(() => Tellmoor.stored());
  await page.reload();
  await waitForPrompt(page);
  assert.equal(await page.$eval("#compass", (compass) => compass.hidden), true);
  await tapButton(page, "Macro");
  await tapButton(page, "Inv");
  await waitForText(page, ">inventory");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("A rotation lays the grid out again, and the screenshots are taken", async () => {
  const page = await web.openPage(phone);
  await waitForPrompt(page);
  const folder = screenshotFolder();
  await command(page, "read note");
  await waitForPrompt(page);
  await page.screenshot({ path: path.join(folder, "web-phone.png") });
  const portrait = (await screenRows(page))[0].length;
  const cell = await page.$eval("#measure", (element) => element.getBoundingClientRect().height);
  assert.ok(cell >= 14, `cells of ${cell} CSS pixels`);
  assert.ok(portrait >= 40 && portrait <= 48, `${portrait} columns in portrait`);

  await page.setViewport({ ...phone, width: phone.height, height: phone.width });
  await page.waitForFunction((before) => document.querySelector("#grid .row").textContent.length > before + 20,
    { timeout: 10000 }, portrait);
  // The grid keeps its bottom rows, where the prompt was not: the read goes on there all the same.
  await page.keyboard.type("look");
  await page.keyboard.press("Enter");
  await waitForText(page, "A low kitchen");
  await waitForPrompt(page);
  const status = await page.$eval("[role=status]", (element) => {
    const box = element.getBoundingClientRect();
    return { top: box.top, height: box.height };
  });
  assert.ok(status.top >= 0 && status.height > 0, `the status line shows: ${JSON.stringify(status)}`);
  assert.deepEqual(page.errors, []);
  await page.close();
});
