// web_bench.mjs: the web edition's goals, measured in one run on this machine: zbench.z5 in
// headless Chromium, with JSPI and as in a browser without it, against Tellmoor's native program
// and against two web interpreters from npm (emglken and ifvms, run under node as they come);
// the site's size compressed with gzip; and the time from loading the page to Lantern's first
// screen. bench/web_bench runs it.
//   node bench/web_bench.mjs SITE NATIVE_TELLMOOR PEERS_NODE_MODULES
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";

process.env.TELLMOOR_SITE = process.argv[2];
const native = process.argv[3];
const peers = process.argv[4];
const here = path.dirname(fileURLToPath(import.meta.url));
const zbench = path.join(here, "../../shared/bench/zbench.z5");
const checksum = "442416119";
const { launch, open, desktop, phone, serve } = await import("../tests/web/browser.mjs");
const siteZbench = path.join(process.env.TELLMOOR_SITE, "zbench.z5");

// Seconds that a command takes, checked for the benchmark's checksum.
function timed(command, args) {
  const start = process.hrtime.bigint();
  const run = spawnSync(command, args, { input: "", encoding: "utf8", maxBuffer: 1 << 24 });
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  if (!run.stdout.includes(checksum)) throw new Error(`${command} ${args.join(" ")}: no checksum\n${run.stdout}${run.stderr}`);
  return seconds;
}

// Milliseconds from the page's navigation to the moment its grid shows the text, with JSPI or
// as in a browser without it.
async function pageTime(browser, address, viewport, query, text, jspi = true) {
  const page = await open(browser, address, viewport, query, { jspi });
  const handle = await page.waitForFunction((wanted) =>
    [...document.querySelectorAll("#grid .row")].some((row) => row.textContent.includes(wanted)) && performance.now(),
  { polling: "mutation", timeout: 300000 }, text);
  const ms = await handle.jsonValue();
  await page.close();
  return ms;
}

function gzipSize(file) {
  return zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
}

const results = [];
const report = (name, value, unit) => {
  results.push([name, value, unit]);
  console.log(`${name.padEnd(44)} ${typeof value === "number" ? value.toFixed(3) : value} ${unit}`);
};

// Size: what a browser fetches to show the first screen, Lantern aside, with either program,
// and the whole site with both.
const site = (file) => path.join(process.env.TELLMOOR_SITE, file);
const page = ["index.html", "page.js", "page.css"].reduce((sum, file) => sum + gzipSize(site(file)), 0);
report("gzip index.html, page.js and page.css", page / 1024, "KB");
let whole = page + gzipSize(site("lantern.z5"));
for (const program of ["tellmoor", "tellmoor-asyncify"]) {
  const size = gzipSize(site(program + ".js")) + gzipSize(site(program + ".wasm"));
  whole += size;
  report(`gzip ${program}.js and .wasm`, size / 1024, "KB");
  report(`  fetched with it`, (page + size) / 1024, "KB");
}
report("gzip whole site (goal: at most 400 KB)", whole / 1024, "KB");

const served = await serve();
const browser = await launch();
fs.copyFileSync(zbench, siteZbench);
try {
  for (const [label, jspi] of [["with JSPI", true], ["without JSPI", false]]) {
    await pageTime(browser, served.address, phone, "", "You can see a note here.", jspi);  // the browser's caches warm
    report(`Lantern's first screen ${label} (goal: within 500 ms)`, await pageTime(browser, served.address, phone, "",
      "You can see a note here.", jspi), "ms");
  }
  const nativeSeconds = timed(native, ["--batch", zbench]);
  report("zbench.z5 native", nativeSeconds, "s");
  const peerSeconds = {};
  for (const [name, bin] of [["emglken", "emglken"], ["ifvms", "zvm"]]) {
    peerSeconds[name] = timed("node", ["--no-experimental-fetch", path.join(peers, ".bin", bin), zbench]);
    report(`zbench.z5 ${name} under node`, peerSeconds[name], "s");
  }
  for (const [label, jspi] of [["with JSPI", true], ["without JSPI (ASYNCIFY)", false]]) {
    const webSeconds = await pageTime(browser, served.address, desktop, "?story=zbench.z5", checksum, jspi) / 1000;
    report(`zbench.z5 in Chromium ${label}, from the page's load`, webSeconds, "s");
    report("  / native (goal: at most 2)", webSeconds / nativeSeconds, "x");
    for (const name of Object.keys(peerSeconds))
      report(`  / ${name} (goal: at most 0.2)`, webSeconds / peerSeconds[name], "x");
  }
} finally {
  fs.rmSync(siteZbench, { force: true });
  await browser.close();
  served.server.close();
}
