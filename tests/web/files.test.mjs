// files.test.mjs: files in the browser's storage: a game saved and restored through the file
// dialog, downloaded, and a Quetzal save from the desktop uploaded and restored; stories from a
// URL, the file picker and a dropped file, kept and listed; story text that looks like HTML.
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {
  command, desktop, fixtures, phone, screenRows, servedSite, stories, tapButton, waitForPrompt, waitForText,
} from "./browser.mjs";

const web = servedSite();

const fileDialog = (page, caption) => page.waitForSelector(`[role=dialog][aria-label="${caption}"]`);
const storedFiles = (page) => page.evaluate(() => Module.FS.readdir("/data/stories").filter((f) => !f.startsWith(".")));

async function chooseFile(page, name) {
  await page.select("[role=dialog] select", name);
  await tapButton(page, "OK");
}

test("A game is saved, restored, downloaded, and a Quetzal save from the desktop restores", async () => {
  const page = await web.openPage(phone);
  await command(page, "take note");
  await waitForText(page, "Taken.");
  await command(page, "save");
  await fileDialog(page, "Save As");
  assert.equal(await page.$eval('[role=dialog] input[aria-label="File name"]', (input) => input.value), "lantern.sav");
  await tapButton(page, "OK");
  await waitForText(page, "Ok.");
  await command(page, "drop note");
  await waitForText(page, "Dropped.");

  await command(page, "restore");
  await fileDialog(page, "Open");
  await chooseFile(page, "lantern.sav");
  await command(page, "inventory");
  await waitForText(page, "You are carrying a note.");

  // Download: the file that the browser saves is the one in its storage.
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "tellmoor-downloads-"));
  const session = await page.target().createCDPSession();
  await session.send("Page.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  await command(page, "restore");
  await fileDialog(page, "Open");
  await page.select("[role=dialog] select", "lantern.sav");
  await tapButton(page, "Download");
  const downloaded = path.join(downloads, "lantern.sav");
  for (let i = 0; i < 100 && !fs.existsSync(downloaded); ++i) await new Promise((resolve) => setTimeout(resolve, 50));
  const kept = await page.evaluate(() => [...Module.FS.readFile("/data/stories/lantern.sav")]);
  assert.deepEqual([...fs.readFileSync(downloaded)], kept);

  // Upload: a save made on the desktop, in Quetzal's format, takes the game to the shed.
  const [chooser] = await Promise.all([page.waitForFileChooser(), tapButton(page, "Upload")]);
  await chooser.accept([path.join(fixtures, "desktop.qzl")]);
  await page.waitForFunction(() => document.querySelector("[role=dialog] select").value === "desktop.qzl");
  await tapButton(page, "OK");
  await command(page, "inventory");
  await waitForText(page, "You are carrying a brass lantern and a note.");
  assert.deepEqual(page.errors, []);
  fs.rmSync(downloads, { recursive: true, force: true });
  await page.close();
});

test("Story text that looks like HTML shows as text; stories come from a URL, a drop and the picker", async () => {
  const page = await web.openPage(phone, "?story=fixtures/html_text.z5");
  await waitForText(page, "<img src=x onerror=alert(1)> and <b>not");
  await waitForText(page, "bold</b> &amp;");
  assert.equal(await page.$$eval("#grid img, #grid b, #live img", (elements) => elements.length), 0);
  await page.waitForFunction(() => document.getElementById("live").textContent.includes("<img src=x"));
  await page.keyboard.type("x");
  await waitForText(page, "Typed: x");
  await page.keyboard.type("y");
  await waitForText(page, "[MORE]");
  await page.keyboard.type(" ");
  await waitForText(page, "[MORE]", 1000).then(() => assert.fail("still at [MORE]"), () => {});

  // Idle: a story dropped on the page opens.
  await tapButton(page, "File");
  await page.waitForFunction(() => [...document.querySelectorAll("#menu button")].some((b) => b.textContent.endsWith("Open Story File")));
  await tapButton(page, "File");
  const bytes = [...fs.readFileSync(path.join(stories, "lantern.z5"))];
  await page.evaluate((data) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(data)], "dropped.z5"));
    window.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, bytes);
  await waitForText(page, "You can see a note here.");
  await command(page, "quit");
  await waitForText(page, "[MORE]");
  await page.keyboard.type(" ");

  // And one from the device's file picker, through Open Story File.
  await tapButton(page, "File");
  await tapButton(page, "Open Story File");
  await fileDialog(page, "Open");
  const listed = await page.$$eval("[role=dialog] select option", (options) => options.map((o) => o.textContent));
  assert.ok(listed.includes("html_text.z5") && listed.includes("dropped.z5"), listed.join());
  const [chooser] = await Promise.all([page.waitForFileChooser(), tapButton(page, "Upload")]);
  await chooser.accept([path.join(stories, "lantern.z5")]);
  await page.waitForFunction(() => document.querySelector("[role=dialog] select").value === "lantern.z5");
  await tapButton(page, "OK");
  await waitForPrompt(page);
  await page.evaluate(() => Tellmoor.stored());

  // Kept in the browser's storage, for the page without a story named.
  await page.goto(web.address());
  await waitForPrompt(page);
  const kept = await storedFiles(page);
  for (const name of ["html_text.z5", "dropped.z5", "lantern.z5"]) assert.ok(kept.includes(name), kept.join());
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The position that the story keeps at each wait is in the browser's storage too.
test("A reloaded page resumes the game where it stood; Alt+N starts anew", async () => {
  const page = await web.openPage(desktop);
  const status = () => page.$eval("[role=status]", (element) => element.textContent);
  for (const line of ["take note", "read note", "north"]) await command(page, line);
  await waitForPrompt(page);
  assert.match(await status(), /Moves: 3/);
  const screen = await screenRows(page);
  await page.evaluate(() => Tellmoor.stored());

  await page.reload();
  await waitForPrompt(page);
  assert.deepEqual(await screenRows(page), screen);
  assert.equal(await page.title(), "Resumed. Alt+N starts anew.");
  await command(page, "inventory");
  await waitForText(page, "You are carrying a note.");
  assert.match(await status(), /Moves: 4/);

  await page.keyboard.down("Alt");
  await page.keyboard.press("n");
  await page.keyboard.up("Alt");
  await waitForText(page, "Do you wish to restart? (y/n)");
  await page.keyboard.type("y");
  await page.waitForFunction(() => /Moves: 0/.test(document.querySelector("[role=status]").textContent));
  await waitForPrompt(page);
  await page.evaluate(() => Tellmoor.stored());
  await page.reload();
  await waitForPrompt(page);
  assert.match(await status(), /Kitchen\s+Score: 0\s+Moves: 0/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// A game quit from the menu keeps no position: opening the story again starts it anew.
test("A story quit and opened again in the same page starts anew", async () => {
  const page = await web.openPage(desktop);
  const status = () => page.$eval("[role=status]", (element) => element.textContent);
  for (const line of ["take note", "read note"]) await command(page, line);
  await waitForPrompt(page);
  assert.match(await status(), /Moves: 2/);
  await tapButton(page, "File");
  await tapButton(page, "Quit Story File");
  await waitForText(page, "Do you wish to quit? (y/n)");
  await page.keyboard.type("y");
  await page.waitForFunction(() => [...document.querySelectorAll("#bar button")].some((b) => b.textContent === "Help"));
  await tapButton(page, "File");
  await tapButton(page, "Open Story File");
  await fileDialog(page, "Open");
  await chooseFile(page, "lantern.z5");
  await waitForPrompt(page);
  assert.match(await status(), /Moves: 0/);
  assert.notEqual(await page.title(), "Resumed. Alt+N starts anew.");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("A Blorb story plays as on the desktop", async () => {
  const page = await web.openPage(phone, "?story=tests/fixtures/blorb/lantern5.zblorb");
  await waitForText(page, "You can see a note here.");
  await command(page, "take note");
  await waitForText(page, "Taken.");
  assert.deepEqual(page.errors, []);
  await page.close();
});
