// page.js: the page's side of Tellmoor on the web. It draws what the program gives it (the
// grid's rows, the caret, the command bar, the compass, dialogs) and queues what the player
// does (keys, taps, commands) for the program, which runs the same front end as at the
// terminal. Story text is only ever set as text. Files live under /data, kept in IndexedDB.
"use strict";

const Tellmoor = (() => {
  const $ = (id) => document.getElementById(id);
  const grid = $("grid"), statusRows = $("status"), storyRows = $("story"), caret = $("caret");
  const command = $("command"), live = $("live"), bar = $("bar"), compass = $("compass");
  const menu = $("menu"), dialogs = $("dialogs"), screen = $("screen");
  const storiesFolder = "/data/stories";
  const touch = matchMedia("(pointer: coarse)").matches;

  // The events the program takes, in the order of platform/web/page.h's EventKind.
  const Kind = { character: 1, key: 2, alt: 3, control: 4, tap: 5, size: 6, command: 7, button: 8,
    selection: 9, close: 10, file: 11, openStory: 12, paste: 13, scroll: 14 };
  const queue = [];
  let wake = null;
  function push(kind, a = 0, b = 0, text) {
    queue.push({ kind, a, b, text });
    if (wake) wake();
  }

  // The cell's size in CSS pixels; the program's cells are 8 x 16 of its own pixels.
  let cellWidth = 8, cellHeight = 16, columns = 0, rows = 0;
  let rowElements = [];
  let caretCell = null;

  function measure() {
    const box = $("measure").getBoundingClientRect();
    cellWidth = box.width / 10;
    cellHeight = box.height;
  }

  // The app fills the visual viewport, and the grid the cells that fit the layout viewport: an
  // on-screen keyboard, which takes its height from the visual viewport alone, leaves the
  // story's screen as it was (slideGrid keeps the command line in view). On a wide screen the
  // grid keeps to widestColumns, centred between margins.
  const widestColumns = 100;
  function layout() {
    const view = window.visualViewport;
    const app = $("app");
    let covered = 0;
    if (view) {
      app.style.top = view.offsetTop + "px";
      app.style.height = view.height + "px";
      app.style.width = view.width + "px";
      covered = Math.max(0, document.documentElement.clientHeight - view.height);
    }
    measure();
    const box = screen.getBoundingClientRect();
    const fit = [Math.max(1, Math.min(widestColumns, Math.floor(box.width / cellWidth))),
      Math.max(1, Math.floor((box.height + covered) / cellHeight))];
    grid.style.left = Math.max(0, Math.floor((box.width - fit[0] * cellWidth) / 2)) + "px";
    if (fit[0] !== fittedSize[0] || fit[1] !== fittedSize[1]) {
      fittedSize = fit;
      push(Kind.size, fit[0], fit[1]);
    }
    placeCaret();
  }
  let fittedSize = [0, 0];

  // The program's colours, and the two that stand for the page's own ink and paper.
  function colour(value) {
    if (value === 0x01000000) return "var(--ink)";
    if (value === 0x02000000) return "var(--paper)";
    return "#" + value.toString(16).padStart(6, "0");
  }

  function drawRow(row, text, foreground, background, style) {
    const element = rowElements[row];
    if (!element) return;
    element.textContent = "";
    for (let start = 0; start < text.length;) {
      let end = start + 1;
      while (end < text.length && foreground[end] === foreground[start] && background[end] === background[start] &&
             style[end] === style[start]) ++end;
      const span = document.createElement("span");
      span.textContent = text.slice(start, end);
      span.style.color = colour(foreground[start]);
      span.style.backgroundColor = colour(background[start]);
      if (style[start] & 1) span.className = "b";
      if (style[start] & 2) span.className += " i";
      element.appendChild(span);
      start = end;
    }
  }

  function setGrid(newColumns, newRows, upper) {
    if (newColumns !== columns || newRows !== rows) {
      columns = newColumns;
      rows = newRows;
      rowElements = [];
      for (let r = 0; r < rows; ++r) {
        const element = document.createElement("div");
        element.className = "row";
        rowElements.push(element);
      }
    }
    statusRows.replaceChildren(...rowElements.slice(0, upper));
    storyRows.replaceChildren(...rowElements.slice(upper));
    placeCaret();
  }

  function setCaret(row, column, visible) {
    caretCell = visible ? [row, column] : null;
    placeCaret();
  }

  function placeCaret() {
    caret.hidden = !caretCell;
    const row = caretCell ? caretCell[0] : Math.max(rows - 1, 0);
    slideGrid(row);
    command.style.top = row * cellHeight + "px";
    command.style.height = cellHeight + "px";
    if (!caretCell) return;
    caret.style.left = caretCell[1] * cellWidth + "px";
    caret.style.top = caretCell[0] * cellHeight + "px";
    caret.style.width = cellWidth + "px";
    caret.style.height = cellHeight + "px";
  }

  // While the screen is shorter than the grid (a keyboard is up), the grid slides up so that
  // the command line's row is the last in view, under the status line, which stays on top.
  function slideGrid(row) {
    const shown = screen.clientHeight;
    const shift = Math.max(0, Math.min((row + 1) * cellHeight - shown, rows * cellHeight - shown));
    grid.style.top = -shift + "px";
    statusRows.style.top = shift + "px";
  }

  // The bar: its popups open a menu of their items; its buttons and the items are commands.
  let barData = { popups: [], buttons: [] };
  let openPopup = -1;
  function setBar(data) {
    barData = data;
    bar.replaceChildren();
    data.popups.forEach((popup, index) => {
      const button = document.createElement("button");
      button.className = "popup";
      button.textContent = popup.title;
      button.setAttribute("aria-haspopup", "menu");
      button.setAttribute("aria-expanded", String(index === openPopup));
      button.addEventListener("click", () => showPopup(index === openPopup ? -1 : index));
      bar.appendChild(button);
    });
    for (const item of data.buttons) {
      const button = document.createElement("button");
      button.textContent = item.label;
      if (item.tip) button.title = item.tip;
      button.addEventListener("click", () => push(Kind.command, item.command));
      bar.appendChild(button);
    }
    const keyboard = document.createElement("button");
    keyboard.textContent = "⌨";
    keyboard.setAttribute("aria-label", "Keyboard");
    keyboard.addEventListener("pointerdown", (event) => event.preventDefault());
    keyboard.addEventListener("click", () => document.activeElement === command ? command.blur() : command.focus());
    bar.appendChild(keyboard);
    showPopup(openPopup < data.popups.length ? openPopup : -1);
  }

  function showPopup(index) {
    openPopup = index;
    [...bar.querySelectorAll("button.popup")].forEach((b, i) => b.setAttribute("aria-expanded", String(i === index)));
    menu.hidden = index < 0;
    menu.replaceChildren();
    if (index < 0) return;
    const popup = barData.popups[index];
    menu.setAttribute("aria-label", popup.title);
    for (const item of popup.items) {
      if (!item.command) {
        const line = document.createElement("div");
        line.setAttribute("role", "separator");
        menu.appendChild(line);
        continue;
      }
      const button = document.createElement("button");
      const mark = document.createElement("span");
      mark.className = "mark";
      mark.setAttribute("aria-hidden", "true");
      mark.textContent = item.checked ? "✓" : "";
      button.append(mark, item.text);
      button.setAttribute("role", item.checked ? "menuitemcheckbox" : "menuitem");
      if (item.checked) button.setAttribute("aria-checked", "true");
      button.addEventListener("click", () => {
        showPopup(-1);
        push(Kind.command, item.command);
      });
      menu.appendChild(button);
    }
    menu.style.bottom = window.innerHeight - $("panel").getBoundingClientRect().top + 4 + "px";
    const first = menu.querySelector("button");
    if (first && !touch) first.focus();
  }

  // The compass picture, 49 x 49 of the program's pixels at (x, y): a tap on a direction is a
  // tap on the middle of its third of the picture.
  const directions = [["North-west", "NW"], ["North", "N"], ["North-east", "NE"], ["West", "W"], null,
    ["East", "E"], ["South-west", "SW"], ["South", "S"], ["South-east", "SE"]];
  let compassAt = [0, 0];
  function buildCompass() {
    directions.forEach((direction, index) => {
      if (!direction) {
        const hub = document.createElement("span");
        hub.className = "hub";
        compass.appendChild(hub);
        return;
      }
      const button = document.createElement("button");
      button.textContent = direction[1];
      button.setAttribute("aria-label", direction[0]);
      button.addEventListener("pointerdown", (event) => event.preventDefault());
      button.addEventListener("click", () => {
        const third = 49 / 3;
        push(Kind.tap, Math.floor(compassAt[0] + third * (index % 3 + 0.5)),
             Math.floor(compassAt[1] + third * (Math.floor(index / 3) + 0.5)));
      });
      compass.appendChild(button);
    });
  }
  function setCompass(shown, x, y) {
    compass.hidden = !shown;
    compassAt = [x, y];
    layout();
  }

  // Dialogs: laid out as their templates say, in dialog units scaled to the screen.
  const dialogStack = [];
  function openDialog(template) {
    showPopup(-1);
    const box = document.createElement("div");
    box.className = "dialog";
    box.setAttribute("role", "dialog");
    box.setAttribute("aria-modal", "true");
    box.setAttribute("aria-label", template.caption);
    const title = document.createElement("h2");
    title.textContent = template.caption;
    const body = document.createElement("div");
    body.className = "body";
    const scale = Math.min(2.4, (window.innerWidth - 16) / (template.width + 8));
    body.style.width = (template.width + 4) * scale + "px";
    body.style.height = (template.height + 4) * scale + "px";
    const controls = new Map();
    let label = "";
    for (const control of template.controls) {
      const element = makeControl(control, label);
      if (control.kind === "label") label = control.text.replace(/:$/, "");
      element.style.left = control.x * scale + "px";
      element.style.top = control.y * scale + "px";
      element.style.width = control.width * scale + "px";
      element.style[control.kind === "label" ? "minHeight" : "height"] = Math.max(control.height * scale, 24) + "px";
      if (control.id) controls.set(control.id, element);
      body.appendChild(element);
    }
    box.append(title, body);
    box.addEventListener("keydown", (event) => {
      event.stopPropagation();
      if (event.key === "Escape") push(Kind.close);
      const chosen = template.controls.find((c) => c.default);
      if (event.key === "Enter" && chosen && event.target.tagName !== "BUTTON") push(Kind.button, chosen.id);
    });
    dialogStack.push({ box, controls });
    dialogs.appendChild(box);
    const focus = box.querySelector("input, select") || box.querySelector("button");
    if (focus) focus.focus();
  }

  function makeControl(control, label) {
    let element;
    if (control.kind === "button") {
      element = document.createElement("button");
      element.textContent = control.text;
      element.addEventListener("click", () => push(Kind.button, control.id));
    } else if (control.kind === "edit") {
      element = document.createElement("input");
      element.type = "text";
      element.value = control.text;
      element.setAttribute("aria-label", label);
    } else if (control.kind === "list") {
      element = document.createElement("select");
      element.size = 4;
      element.setAttribute("aria-label", label || "List");
      element.addEventListener("change", () => push(Kind.selection, control.id));
    } else {
      element = document.createElement("div");
      element.className = "label";
      element.textContent = control.text;
    }
    return element;
  }

  function closeDialog() {
    const top = dialogStack.pop();
    if (top) top.box.remove();
    if (!dialogStack.length && !touch) command.focus();
  }

  function control(id) {
    const top = dialogStack[dialogStack.length - 1];
    return top && top.controls.get(id);
  }
  function dialogText(id) {
    const element = control(id);
    if (!element) return "";
    return element.tagName === "INPUT" ? element.value : element.textContent;
  }
  function setDialogText(id, text) {
    const element = control(id);
    if (!element) return;
    if (element.tagName === "INPUT") element.value = text;
    else element.textContent = text;
  }
  function setDialogItems(id, items) {
    const element = control(id);
    if (!element) return;
    element.replaceChildren(...items.map((item) => {
      const option = document.createElement("option");
      option.textContent = item;
      return option;
    }));
  }
  function dialogSelection(id) {
    const element = control(id);
    return element && element.tagName === "SELECT" ? element.selectedIndex : -1;
  }
  function selectDialogItem(id, index) {
    const element = control(id);
    if (element && element.tagName === "SELECT") element.selectedIndex = index;
  }

  // The file dialog: the files of a folder in the browser's storage, a name, and a way to bring
  // a file from the device (upload) or take one to it (download).
  function openFileDialog(open, defaultName, folder) {
    openDialog({ caption: open ? "Open" : "Save As", width: 0, height: 0, controls: [] });
    const top = dialogStack[dialogStack.length - 1];
    top.box.classList.add("files");
    const body = top.box.querySelector(".body");
    body.removeAttribute("style");
    const list = document.createElement("select");
    list.size = 6;
    list.setAttribute("aria-label", "Files");
    const name = document.createElement("input");
    name.type = "text";
    name.setAttribute("aria-label", "File name");
    name.value = defaultName.slice(defaultName.lastIndexOf("/") + 1);
    const fill = (selected) => {
      list.replaceChildren(...filesIn(folder).map((file) => {
        const option = document.createElement("option");
        option.textContent = file;
        option.selected = file === selected;
        return option;
      }));
    };
    fill(name.value);
    list.addEventListener("change", () => { name.value = list.value; });
    list.addEventListener("dblclick", () => choose(true));
    const choose = (ok) => push(Kind.file, ok ? 1 : 0, 0, ok ? name.value.replace(/[\/\\]/g, "") : "");
    const buttons = document.createElement("div");
    buttons.className = "buttons";
    const button = (text, action) => {
      const b = document.createElement("button");
      b.textContent = text;
      b.addEventListener("click", action);
      buttons.appendChild(b);
    };
    button("OK", () => choose(true));
    button("Cancel", () => choose(false));
    button("Upload", () => pickFile((file, data) => {
      writeFile(folder + "/" + file, data);
      fill(file);
      name.value = file;
    }));
    button("Download", () => {
      const file = list.value || name.value;
      try { download(file, Module.FS.readFile(folder + "/" + file)); } catch (error) { beep(); }
    });
    body.replaceChildren(list, name, buttons);
    top.box.addEventListener("keydown", (event) => {
      if (event.key === "Escape") choose(false);
      if (event.key === "Enter" && event.target.tagName !== "BUTTON") choose(true);
    }, true);
    (open ? list : name).focus();
  }

  function filesIn(folder) {
    try {
      return Module.FS.readdir(folder).filter((file) => file !== "." && file !== ".." &&
        Module.FS.isFile(Module.FS.stat(folder + "/" + file).mode)).sort();
    } catch (error) {
      return [];
    }
  }

  function safeName(name, fallback) {
    const cleaned = (name || "").replace(/[^A-Za-z0-9._ -]/g, "_").replace(/^\.+/, "");
    return cleaned || fallback;
  }

  function pickFile(use) {
    const picker = document.createElement("input");
    picker.type = "file";
    picker.addEventListener("change", async () => {
      const file = picker.files[0];
      if (file) use(safeName(file.name, "file"), new Uint8Array(await file.arrayBuffer()));
    });
    picker.click();
  }

  function download(name, data) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([data], { type: "application/octet-stream" }));
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  function writeFile(path, data) {
    Module.FS.writeFile(path, data);
    store();
  }

  // The browser's storage follows the files as soon as they change: one copy at a time, and
  // one more after it when they changed meanwhile.
  let storing = null, storeAgain = false;
  function store() {
    if (storing) {
      storeAgain = true;
      return storing;
    }
    storing = new Promise((resolve) => Module.FS.syncfs(false, resolve)).then(() => {
      storing = null;
      if (storeAgain) {
        storeAgain = false;
        return store();
      }
    });
    return storing;
  }

  function beep() {
    screen.classList.add("beep");
    setTimeout(() => screen.classList.remove("beep"), 80);
  }

  // Each turn's text replaces the last in the live region, for a screen reader.
  function announce(text) {
    const turn = document.createElement("p");
    turn.textContent = text;
    live.replaceChildren(turn);
  }

  // Keys: those a terminal has, as the program's keys; printable characters as characters.
  const specialKeys = { Enter: 13, Backspace: 8, Tab: 9, Escape: 27 };
  function onKeyDown(event) {
    if (dialogStack.length || event.isComposing || event.keyCode === 229) return;
    if (!menu.hidden) {
      if (event.key === "Escape") showPopup(-1);
      return;
    }
    const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0);
    if (event.key in specialKeys && !event.ctrlKey && !event.altKey) {
      push(Kind.character, specialKeys[event.key]);
    } else if ((event.keyCode >= 0x21 && event.keyCode <= 0x2E && event.key.length > 1) ||
               (event.keyCode >= 0x70 && event.keyCode <= 0x7B)) {
      push(Kind.key, event.keyCode, modifiers);
    } else if (event.key.length === 1 && event.ctrlKey && !event.altKey && /[a-z]/i.test(event.key)) {
      if (event.key.toLowerCase() === "v") return;  // the paste event brings the text
      push(Kind.control, event.key.toLowerCase().charCodeAt(0));
    } else if (event.key.length === 1 && event.altKey && !event.ctrlKey && /[a-z]/i.test(event.key)) {
      push(Kind.alt, event.key.toLowerCase().charCodeAt(0));
    } else if ([...event.key].length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey) {
      push(Kind.character, event.key.codePointAt(0));
    } else {
      return;
    }
    event.preventDefault();
  }

  // An on-screen keyboard often sends no keys, only the text it changed: the command line
  // holds one blank, so that a backspace has something to delete.
  const keep = " ";
  function onInput() {
    if (command.value === keep) return;
    if (!command.value.startsWith(keep)) push(Kind.character, 8);
    for (const character of command.value.slice(command.value.startsWith(keep) ? 1 : 0))
      push(Kind.character, character === "\n" ? 13 : character.codePointAt(0));
    resetCommand();
  }
  function resetCommand() {
    command.value = keep;
    command.setSelectionRange(1, 1);
  }

  // A tap on the grid: on the caret's row it opens the keyboard; elsewhere it is a tap on the cell.
  function onGridClick(event) {
    if (!menu.hidden) return showPopup(-1);
    const box = grid.getBoundingClientRect();
    const column = Math.floor((event.clientX - box.left) / cellWidth);
    const row = Math.floor((event.clientY - box.top) / cellHeight);
    if (row < 0 || column < 0 || row >= rows || column >= columns) return;
    if (event.target === command) return;
    push(Kind.tap, column * 8 + 4, row * 16 + 8);
  }

  async function storyFromUrl(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(url + ": " + response.status);
    const name = safeName(decodeURIComponent(new URL(url, location.href).pathname.split("/").pop()), "story.z5");
    writeFile(storiesFolder + "/" + name, new Uint8Array(await response.arrayBuffer()));
    return storiesFolder + "/" + name;
  }

  function ensureFolder(path) {
    try { Module.FS.mkdir(path); } catch (error) { /* there already */ }
  }

  async function start() {
    const FS = Module.FS;
    ensureFolder("/data");
    FS.mount(FS.filesystems.IDBFS, {}, "/data");
    await new Promise((resolve) => FS.syncfs(true, resolve));
    ensureFolder(storiesFolder);
    ensureFolder("/data/config");
    let story = storiesFolder + "/lantern.z5";
    const linked = new URLSearchParams(location.search).get("story");
    try {
      if (linked) story = await storyFromUrl(linked);
      else if (!filesIn(storiesFolder).includes("lantern.z5")) await storyFromUrl("lantern.z5");
    } catch (error) {
      announce(String(error));
    }
    $("loading").remove();
    layout();
    if (!touch) command.focus();
    if (suspends) {
      // main runs on a stack of its own that a wait suspends; its end needs no answer.
      const main = WebAssembly.promising(Module.asm.main);
      Module._main = (argc, argv) => {
        main(argc, argv);
        return 0;
      };
    }
    Module.callMain([story]);
  }

  function listen() {
    buildCompass();
    resetCommand();
    document.addEventListener("keydown", onKeyDown);
    command.addEventListener("input", onInput);
    command.addEventListener("focus", resetCommand);
    document.addEventListener("paste", (event) => {
      if (dialogStack.length) return;
      event.preventDefault();
      push(Kind.paste, 0, 0, event.clipboardData.getData("text"));
    });
    grid.addEventListener("click", onGridClick);
    screen.addEventListener("wheel", (event) => push(Kind.scroll, event.deltaY < 0 ? 3 : -3), { passive: true });
    window.addEventListener("resize", layout);
    if (window.visualViewport) window.visualViewport.addEventListener("resize", layout);
    window.addEventListener("dragover", (event) => {
      event.preventDefault();
      $("drop").hidden = false;
    });
    window.addEventListener("dragleave", () => { $("drop").hidden = true; });
    window.addEventListener("drop", async (event) => {
      event.preventDefault();
      $("drop").hidden = true;
      const file = event.dataTransfer.files[0];
      if (!file) return;
      const path = storiesFolder + "/" + safeName(file.name, "story.z5");
      writeFile(path, new Uint8Array(await file.arrayBuffer()));
      push(Kind.openStory, 0, 0, path);
    });
  }

  const yielder = new MessageChannel();
  yielder.port1.onmessage = () => wake && wake();
  listen();

  return {
    // The program's waits: until an event is queued or the time is up (negative: no limit).
    wait(timeout) {
      if (queue.length) return Promise.resolve();
      return new Promise((resolve) => {
        let timer = 0;
        wake = () => {
          wake = null;
          clearTimeout(timer);
          resolve();
        };
        // A wait of no time lets the browser run at once: timers that follow one another wait
        // 4 ms each, messages do not.
        if (timeout === 0) yielder.port2.postMessage(0);
        else if (timeout > 0) timer = setTimeout(wake, timeout);
      });
    },
    nextEvent: () => queue.shift(),
    // Resolves when the browser's storage holds the files as they are now.
    stored: () => storing || Promise.resolve(),
    drawRow, setGrid, setCaret, setCompass, setBar, beep, announce, store,
    setTitle: (title) => { document.title = title; },
    openDialog, closeDialog, dialogText, setDialogText, setDialogItems, dialogSelection, selectDialogItem,
    openFileDialog, start,
  };
})();

// The program: with JSPI where the browser has it, its waits suspending on Tellmoor.wait's
// promise, else the one built with ASYNCIFY.
const suspends = typeof WebAssembly.Suspending === "function" && typeof WebAssembly.promising === "function";

// The settings under /data/config and the stories' kept positions under /data/state, both in
// the browser's storage; the environment is read as the runtime starts.
var Module = {
  preRun: [() => {
    ENV.XDG_CONFIG_HOME = "/data/config";
    ENV.XDG_STATE_HOME = "/data/state";
  }],
  onRuntimeInitialized: () => Tellmoor.start(),
};
if (suspends) {
  Module.instantiateWasm = (imports, receive) => {
    imports.env.js_wait = new WebAssembly.Suspending(imports.env.js_wait);
    fetch("tellmoor.wasm").then((response) => response.arrayBuffer())
      .then((binary) => WebAssembly.instantiate(binary, imports))
      .then((result) => receive(result.instance, result.module));
    return {};
  };
}
document.body.appendChild(Object.assign(document.createElement("script"),
  { src: suspends ? "tellmoor.js" : "tellmoor-asyncify.js", async: true }));
