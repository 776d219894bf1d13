// browser.mjs: what the web edition's tests share: the site served on 127.0.0.1, headless
// Chromium through puppeteer-core, and a player's steps on the page (taps, typing, waiting
// for the story's text).
import { after, before } from "node:test";
import { createRequire } from "node:module";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const require = createRequire(path.join(process.env.TELLMOOR_NODE_MODULES || "", "x.js"));
const puppeteer = require("puppeteer-core");

export const site = process.env.TELLMOOR_SITE;
export const fixtures = path.join(path.dirname(fileURLToPath(import.meta.url)), "fixtures");
export const stories = path.join(path.dirname(fileURLToPath(import.meta.url)), "../../stories");
export const phone = { width: 390, height: 844, hasTouch: true, isMobile: true, deviceScaleFactor: 2 };
export const desktop = { width: 1280, height: 800 };

const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm" };

const testsFolder = path.join(path.dirname(fileURLToPath(import.meta.url)), "..");

// The site, the fixtures under /fixtures/ and the other tests' under /tests/; the port is the
// system's choice.
export async function serve() {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://127.0.0.1");
    let file = path.normalize(decodeURIComponent(url.pathname));
    if (file === "/") file = "/index.html";
    let resolved = path.join(site, path.basename(file));
    if (file.startsWith("/fixtures/")) resolved = path.join(fixtures, path.basename(file));
    if (file.startsWith("/tests/")) resolved = path.join(testsFolder, file.slice("/tests/".length));
    fs.readFile(resolved, (error, data) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { "Content-Type": types[path.extname(resolved)] || "application/octet-stream" });
      response.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { server, address: `http://127.0.0.1:${server.address().port}/` };
}

function chromiumPath() {
  if (process.env.TELLMOOR_CHROMIUM) return process.env.TELLMOOR_CHROMIUM;
  return execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();
}

export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tellmoor-chromium-"));
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args, userDataDir: profile });
  // Chromium may still be writing its profile as it goes: the folder goes when the tests end.
  process.on("exit", () => fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5 }));
  return browser;
}

// A page of its own storage, on the viewport, with the story at the prompt.
// The site served and one browser started for the tests of a file, both closed after them;
// openPage opens a page of the site there.
export function servedSite() {
  let served, browser;
  before(async () => {
    served = await serve();
    browser = await launch();
  });
  after(async () => {
    await browser.close();
    served.server.close();
  });
  return {
    address: () => served.address,
    openPage: (viewport, query = "") => open(browser, served.address, viewport, query),
  };
}

// With TELLMOOR_WEB_WITHOUT_JSPI set, pages open as in a browser without JSPI, which plays the
// program built with ASYNCIFY.
export const withoutJspi = Boolean(process.env.TELLMOOR_WEB_WITHOUT_JSPI);

export async function open(browser, address, viewport, query = "", { jspi = !withoutJspi } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  if (!jspi) await page.evaluateOnNewDocument(() => { delete WebAssembly.Suspending; });
  page.errors = [];
  page.on("pageerror", (error) => page.errors.push(error.message));
  page.on("dialog", (dialog) => {
    page.errors.push("a dialog opened: " + dialog.message());
    dialog.dismiss();
  });
  await page.setViewport(viewport);
  await page.goto(address + query);
  return page;
}

// The grid's rows as text, top to bottom.
export function screenRows(page) {
  return page.$$eval("#grid .row", (rows) => rows.map((row) => row.textContent.trimEnd()));
}

export async function waitForText(page, text, timeout = 10000) {
  try {
    await page.waitForFunction((wanted) =>
      [...document.querySelectorAll("#grid .row")].some((row) => row.textContent.includes(wanted)),
    { timeout, polling: 50 }, text);
  } catch (error) {
    throw new Error(`"${text}" never showed; the screen:\n${(await screenRows(page)).join("\n")}`);
  }
}

// The story waits for a command: the caret stands after the prompt, nothing typed yet.
export async function waitForPrompt(page) {
  await page.waitForFunction(() => {
    const caret = document.getElementById("caret");
    if (caret.hidden) return false;
    const rowHeight = caret.getBoundingClientRect().height;
    const row = Math.round(parseFloat(caret.style.top) / rowHeight);
    const text = document.querySelectorAll("#grid .row")[row];
    return text && text.textContent.trimEnd() === ">";
  }, { timeout: 10000, polling: 50 });
}

// A tap (touch) in the middle of the element the selector finds.
export async function tapElement(page, selector) {
  const element = await page.waitForSelector(selector, { visible: true });
  const box = await element.boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// A tap on the visible button of that name (its label, or its text that is not hidden).
export async function tapButton(page, name) {
  const handle = await page.waitForFunction((wanted) => {
    const nameOf = (button) => button.getAttribute("aria-label") || [...button.childNodes]
      .filter((node) => !(node.getAttribute && node.getAttribute("aria-hidden"))).map((node) => node.textContent).join("");
    // Only one that a finger can reach: its middle is not covered or scrolled away.
    const reachable = (button) => {
      const box = button.getBoundingClientRect();
      const hit = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
      return hit && button.contains(hit);
    };
    return [...document.querySelectorAll("button")].find((button) => nameOf(button) === wanted && reachable(button));
  }, { timeout: 10000, polling: 50 }, name);
  const box = await handle.asElement().boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// A tap on the first letter of the last place the text shows on the grid.
export async function tapText(page, text) {
  const point = await page.evaluate((wanted) => {
    const rows = [...document.querySelectorAll("#grid .row")];
    const measure = document.getElementById("measure").getBoundingClientRect();
    for (let r = rows.length - 1; r >= 0; --r) {
      const column = rows[r].textContent.indexOf(wanted);
      if (column < 0) continue;
      const box = rows[r].getBoundingClientRect();
      return { x: box.left + (column + 0.5) * (measure.width / 10), y: box.top + box.height / 2 };
    }
    return null;
  }, text);
  if (!point) throw new Error(`"${text}" is not on the screen`);
  await page.touchscreen.tap(point.x, point.y);
}

// Types a command at the prompt and sends it with Enter.
export async function command(page, line) {
  await waitForPrompt(page);
  await page.keyboard.type(line);
  await page.keyboard.press("Enter");
}

export function walkthrough() {
  return fs.readFileSync(path.join(stories, "lantern.walkthrough"), "utf8").split("\n").filter((line) => line.trim());
}

// Where the tests' screenshots go: $TELLMOOR_SCREENSHOTS, or a temporary folder.
export function screenshotFolder() {
  const folder = process.env.TELLMOOR_SCREENSHOTS || fs.mkdtempSync(path.join(os.tmpdir(), "tellmoor-shots-"));
  fs.mkdirSync(folder, { recursive: true });
  return folder;
}
