// The page's side of the browser backend (src/platform/web/WebPlatform.cpp):
// the canvas, the player's input, boxes and dialogs, the menu, sound, and
// the game's files and saves. Loaded before the engine's tolvarine-web.js.
"use strict";

(function () {
  const screen = document.getElementById("screen");
  const canvas = document.getElementById("picture");
  const overlay = document.getElementById("overlay");
  const menuBar = document.getElementById("menu");
  const context = canvas.getContext("2d");
  let image = null;
  let pictureWidth = 640;
  let pictureHeight = 480;

  // The kinds of InputEvent::Kind, in its order.
  const Kind = { Move: 0, LeftDown: 1, LeftUp: 2, RightDown: 3, RightUp: 4, Key: 5, KeyUp: 6,
    Char: 7, Wheel: 8, Close: 9, Command: 10 };

  const tolv = {
    events: [],
    held: new Set(),
    answer: -1,
    dialogText: "",
    audioPeak: 0, // the loudest sample played since the page asked last (tests)
    framesShown: 0,
    synced: 0, // how often the saves have reached the browser's storage
    // Tests: a virtual clock, and the play recorded as an events file.
    replayable: new URLSearchParams(location.search).has("replayable"),
    waiting: false, // replayable: the engine waits for the player, its clock still
    waits: 0, // replayable: how often it has begun such a wait
    clock: 0, // replayable: the virtual clock then
  };

  // The picture fills the space under the menu with its shape kept.
  function fit() {
    const room = screen.getBoundingClientRect();
    const scale = Math.min(room.width / pictureWidth, room.height / pictureHeight);
    canvas.style.width = Math.floor(pictureWidth * scale) + "px";
    canvas.style.height = Math.floor(pictureHeight * scale) + "px";
  }
  window.addEventListener("resize", fit);

  tolv.window = function (width, height) {
    pictureWidth = width;
    pictureHeight = height;
    canvas.width = width;
    canvas.height = height;
    image = context.createImageData(width, height);
    fit();
  };
  tolv.show = function () {
    canvas.style.visibility = "visible";
    fit();
  };
  tolv.present = function (rgba, width, height, left, top, right, bottom) {
    if (!image || image.width !== width || image.height !== height) tolv.window(width, height);
    image.data.set(rgba);
    context.putImageData(image, 0, 0, left, top, right - left + 1, bottom - top + 1);
    tolv.framesShown++;
  };
  // Whether the engine has asked for full screen: leaving it the browser's
  // own way (Escape) puts the engine back in its window mode too.
  let engineFull = false;
  const kMenuWindow = 40003; // the engine's command for window mode
  document.addEventListener("fullscreenchange", () => {
    if (!document.fullscreenElement && engineFull) {
      engineFull = false;
      push(Kind.Command, 0, 0, kMenuWindow);
    }
    showBar();
  });
  tolv.fullScreen = function (on) {
    engineFull = !!on;
    if (on && !document.fullscreenElement) {
      document.documentElement.requestFullscreen().catch(() => {});
    } else if (!on && document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    }
    return 1;
  };

  // Input: positions in the picture's pixels.
  function at(ev) {
    const r = canvas.getBoundingClientRect();
    return {
      x: Math.floor((ev.clientX - r.left) * pictureWidth / r.width),
      y: Math.floor((ev.clientY - r.top) * pictureHeight / r.height),
    };
  }
  function push(kind, x, y, value, key) {
    tolv.events.push({ kind: kind, x: x || 0, y: y || 0, value: value || 0, key: key || "" });
  }
  function pointer(kind, ev) {
    const p = at(ev);
    tolv.pointer = p; // where a posted move finds the pointer
    push(kind, p.x, p.y);
  }
  canvas.addEventListener("mousemove", ev => pointer(Kind.Move, ev));
  // A release reaches the game only for a press made on the picture (not on
  // the menu or a dialog), wherever the pointer is let go.
  const pressed = new Set();
  canvas.addEventListener("mousedown", ev => {
    resumeAudio();
    if (ev.button === 0) { tolv.held.add("LeftButton"); pointer(Kind.LeftDown, ev); }
    if (ev.button === 2) pointer(Kind.RightDown, ev);
    pressed.add(ev.button);
    ev.preventDefault();
  });
  window.addEventListener("mouseup", ev => {
    if (!pressed.delete(ev.button)) return;
    if (ev.button === 0) { tolv.held.delete("LeftButton"); pointer(Kind.LeftUp, ev); }
    if (ev.button === 2) pointer(Kind.RightUp, ev);
  });
  canvas.addEventListener("contextmenu", ev => ev.preventDefault());
  canvas.addEventListener("wheel", ev => {
    const p = at(ev);
    push(Kind.Wheel, p.x, p.y, ev.deltaY < 0 ? 1 : -1);
    ev.preventDefault();
  }, { passive: false });

  // Touch: a tap is a click, a press of half a second the right click.
  let touchTimer = null;
  let touchPoint = null;
  canvas.addEventListener("touchstart", ev => {
    resumeAudio();
    const t = ev.changedTouches[0];
    touchPoint = tolv.pointer = at(t);
    push(Kind.Move, touchPoint.x, touchPoint.y);
    touchTimer = setTimeout(() => {
      touchTimer = null;
      push(Kind.RightDown, touchPoint.x, touchPoint.y);
      push(Kind.RightUp, touchPoint.x, touchPoint.y);
    }, 500);
    ev.preventDefault();
  }, { passive: false });
  canvas.addEventListener("touchend", ev => {
    if (touchTimer) {
      clearTimeout(touchTimer);
      touchTimer = null;
      push(Kind.LeftDown, touchPoint.x, touchPoint.y);
      push(Kind.LeftUp, touchPoint.x, touchPoint.y);
    }
    ev.preventDefault();
  }, { passive: false });

  // The browser's key names as the engine names keys.
  const named = { Enter: "Return", " ": "Space", Escape: "Escape", Tab: "Tab",
    Backspace: "Backspace", ArrowUp: "Up", ArrowDown: "Down", ArrowLeft: "Left",
    ArrowRight: "Right", PageUp: "PageUp", PageDown: "PageDown", Home: "Home", End: "End",
    Insert: "Insert", Delete: "Delete", Control: "Ctrl", Alt: "Alt", Shift: "Shift" };
  function keyName(ev) {
    if (named[ev.key]) return named[ev.key];
    if (/^F([1-9]|1[0-2])$/.test(ev.key)) return ev.key;
    if (/^Key[A-Z]$/.test(ev.code)) return ev.code.substring(3);
    if (/^Digit[0-9]$/.test(ev.code)) return ev.code.substring(5);
    return "";
  }
  function typing() {
    const focused = document.activeElement;
    return focused && (focused.tagName === "INPUT" || focused.tagName === "BUTTON");
  }
  window.addEventListener("keydown", ev => {
    resumeAudio();
    if (overlay.childElementCount && typing()) return; // a dialog has the keys
    const name = keyName(ev);
    if (name === "Return" && ev.altKey) { push(Kind.Command, 0, 0, 40029); ev.preventDefault(); return; }
    // The player's aids have keys of their own (Shift with a letter), taken
    // before the game sees the key, as the desktop's window shortcuts.
    const shortcut = (ev.shiftKey ? "Shift+" : "") + name;
    if (shortcuts.has(shortcut)) {
      swallowed.add(name);
      push(Kind.Command, 0, 0, shortcuts.get(shortcut));
      ev.preventDefault();
      return;
    }
    if (field && document.activeElement === field && !["Tab", "Return", "Escape"].includes(name)) return;
    if (name) {
      if (!ev.repeat) tolv.held.add(name);
      push(Kind.Key, 0, 0, 0, name);
    }
    if (ev.key.length === 1 && !ev.ctrlKey && !ev.metaKey) push(Kind.Char, 0, 0, ev.key.codePointAt(0));
    if (name || ev.key.length === 1) ev.preventDefault();
  });
  // Keys a shortcut took: their release is the shortcut's too.
  const swallowed = new Set();
  window.addEventListener("keyup", ev => {
    const name = keyName(ev);
    if (!name || swallowed.delete(name)) return;
    tolv.held.delete(name);
    push(Kind.KeyUp, 0, 0, 0, name);
  });
  window.addEventListener("blur", () => tolv.held.clear());

  // Boxes and dialogs: HTML over the picture; `answer` is -1 until the player
  // answers.
  function dialog(title) {
    overlay.replaceChildren();
    tolv.answer = -1;
    const box = document.createElement("div");
    box.className = "dialog";
    const caption = document.createElement("div");
    caption.className = "caption";
    caption.textContent = title;
    box.appendChild(caption);
    overlay.appendChild(box);
    overlay.style.display = "flex";
    return box;
  }
  // Buttons that answer the dialog: what `answerFor` makes of the button's
  // place (the button's place itself without it).
  function buttons(box, labels, answerFor = i => i) {
    const row = document.createElement("div");
    row.className = "buttons";
    labels.forEach((label, i) => {
      const b = document.createElement("button");
      b.textContent = label;
      b.addEventListener("click", () => { tolv.answer = answerFor(i); });
      row.appendChild(b);
    });
    box.appendChild(row);
    row.firstChild.focus();
  }
  tolv.box = function (title, text, kind, icon) {
    const box = dialog(title);
    const body = document.createElement("div");
    body.className = "text";
    body.textContent = text;
    box.appendChild(body);
    buttons(box, [["OK"], ["OK", "キャンセル"], ["はい", "いいえ"]][kind]);
  };
  tolv.list = function (title, items, selected) {
    const box = dialog(title);
    const list = document.createElement("select");
    list.size = Math.min(items.length, 10);
    items.forEach(item => list.add(new Option(item)));
    list.selectedIndex = selected;
    box.appendChild(list);
    // OK: the chosen item; Cancel: the item count.
    buttons(box, ["OK", "キャンセル"], i => (i === 0 ? list.selectedIndex : items.length));
  };
  let sliders = [];
  tolv.sliders = function (title, bars) {
    const box = dialog(title);
    sliders = bars.map(bar => {
      const label = document.createElement("label");
      label.textContent = bar.label;
      const input = document.createElement("input");
      input.type = "range";
      input.min = bar.min;
      input.max = bar.max;
      input.value = bar.value;
      label.appendChild(input);
      box.appendChild(label);
      return input;
    });
    buttons(box, ["OK"]);
  };
  tolv.sliderValue = i => (sliders[i] ? Number(sliders[i].value) : 0);
  tolv.input = function (caption, prompt, text) {
    const box = dialog(caption);
    const label = document.createElement("div");
    label.className = "text";
    label.textContent = prompt;
    const input = document.createElement("input");
    input.type = "text";
    input.value = text;
    box.appendChild(label);
    box.appendChild(input);
    buttons(box, ["OK", "キャンセル"], i => { tolv.dialogText = input.value; return i; });
    input.addEventListener("keydown", ev => {
      if (ev.key === "Enter") { tolv.dialogText = input.value; tolv.answer = 0; }
    });
    input.focus();
  };
  tolv.closeDialog = function () {
    overlay.replaceChildren();
    overlay.style.display = "none";
    canvas.focus();
  };

  // The menu bar: the game's entries, then the player's aids.
  function closeMenus() {
    menuBar.querySelectorAll(".entries").forEach(l => (l.style.display = "none"));
  }
  // A popup on `parent` under `caption`; its list of entries.
  function popup(parent, caption) {
    const group = document.createElement("div");
    group.className = "popup";
    const head = document.createElement("button");
    head.textContent = caption;
    const list = document.createElement("div");
    list.className = "entries";
    head.addEventListener("click", () => {
      const open = list.style.display === "block";
      closeMenus();
      list.style.display = open ? "none" : "block";
    });
    group.appendChild(head);
    group.appendChild(list);
    parent.appendChild(group);
    return list;
  }
  function entry(parent, caption, action) {
    const b = document.createElement("button");
    b.textContent = caption;
    b.addEventListener("click", () => { closeMenus(); action(); });
    parent.appendChild(b);
  }
  function menuEntries(items, parent) {
    for (const item of items) {
      const caption = item.caption.split("\t")[0];
      if (item.popup) menuEntries(item.popup, popup(parent, caption));
      else entry(parent, (item.checked ? "✓ " : "") + caption, () => push(Kind.Command, 0, 0, item.id));
    }
  }
  // Key text (after a tab in a caption) to command, for the aids.
  const shortcuts = new Map();
  function collectShortcuts(items) {
    for (const item of items) {
      if (item.popup) collectShortcuts(item.popup);
      const key = item.caption.split("\t")[1];
      if (key && item.id) shortcuts.set(key, item.id);
    }
  }
  // In full screen the bar lies over the picture and shows only while the
  // engine shows its own (the pointer at the top edge).
  let engineBar = true;
  function showBar() {
    const shown = menuBar.childElementCount && (engineBar || !document.fullscreenElement);
    menuBar.style.display = shown ? "flex" : "none";
    fit();
  }
  tolv.menu = function (menu) {
    shortcuts.clear();
    collectShortcuts(menu.aids);
    menuBar.replaceChildren();
    menuEntries(menu.bar, menuBar);
    menuEntries(menu.aids, menuBar);
    savesMenu();
    engineBar = menu.bar.length > 0;
    showBar();
  };

  // The page's own menu: the saves, settings and global data as one .tar
  // file, to keep or to carry to another browser, and back.
  function savesMenu() {
    const list = popup(menuBar, "保存データ");
    entry(list, "ダウンロード", downloadSaves);
    entry(list, "アップロード…", uploadSaves);
  }

  // A ustar archive of plain files (name, bytes).
  function tar(files) {
    const blocks = [];
    const text = (header, at, length, value) => {
      const bytes = new TextEncoder().encode(value);
      header.set(bytes.subarray(0, length), at);
    };
    for (const { name, bytes } of files) {
      const header = new Uint8Array(512);
      text(header, 0, 100, name);
      text(header, 100, 8, "0000644");
      text(header, 108, 8, "0000000");
      text(header, 116, 8, "0000000");
      text(header, 124, 12, bytes.length.toString(8).padStart(11, "0"));
      text(header, 136, 12, Math.floor(Date.now() / 1000).toString(8).padStart(11, "0"));
      header.fill(32, 148, 156); // the checksum counts itself as spaces
      header[156] = 48; // "0": a file
      text(header, 257, 6, "ustar");
      text(header, 263, 2, "00");
      const sum = header.reduce((a, b) => a + b, 0);
      text(header, 148, 8, sum.toString(8).padStart(6, "0") + "\0 ");
      blocks.push(header, bytes, new Uint8Array((512 - (bytes.length % 512)) % 512));
    }
    blocks.push(new Uint8Array(1024));
    return new Blob(blocks, { type: "application/x-tar" });
  }
  function untar(bytes) {
    const files = [];
    for (let at = 0; at + 512 <= bytes.length;) {
      const header = bytes.subarray(at, at + 512);
      if (header.every(b => b === 0)) break;
      const field = (from, length) =>
        new TextDecoder().decode(header.subarray(from, from + length)).replace(/\0.*$/s, "").trim();
      const name = field(0, 100);
      const size = parseInt(field(124, 12), 8) || 0;
      const type = header[156];
      if ((type === 0 || type === 48) && name && !name.includes("/") && name !== "..") {
        files.push({ name, bytes: bytes.slice(at + 512, at + 512 + size) });
      }
      at += 512 + Math.ceil(size / 512) * 512;
    }
    return files;
  }
  function downloadSaves() {
    const files = FS.readdir("/saves").filter(n => n !== "." && n !== ".." &&
      FS.isFile(FS.stat("/saves/" + n).mode)).map(n => ({ name: n, bytes: FS.readFile("/saves/" + n) }));
    const link = document.createElement("a");
    link.href = URL.createObjectURL(tar(files));
    link.download = (document.title || "game") + "-saves.tar";
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }
  function uploadSaves() {
    const picker = document.createElement("input");
    picker.type = "file";
    picker.accept = ".tar";
    picker.addEventListener("change", () => {
      if (!picker.files.length) return;
      picker.files[0].arrayBuffer().then(buffer => {
        const files = untar(new Uint8Array(buffer));
        if (!files.length) return;
        // The game starts again with them, as after copying a save folder.
        for (const { name, bytes } of files) FS.writeFile("/saves/" + name, bytes);
        FS.syncfs(false, () => location.reload());
      });
    });
    picker.click();
  }

  // The text field of textfield: an input over its place in the picture.
  let field = null;
  tolv.fieldOpen = function (left, top, right, bottom, fontHeight, text) {
    tolv.fieldClose();
    field = document.createElement("input");
    field.type = "text";
    field.className = "field";
    field.value = text;
    const place = () => {
      const r = canvas.getBoundingClientRect();
      const sx = r.width / pictureWidth;
      const sy = r.height / pictureHeight;
      field.style.left = r.left + left * sx + "px";
      field.style.top = r.top + top * sy + "px";
      field.style.width = (right - left + 1) * sx + "px";
      field.style.height = (bottom - top + 1) * sy + "px";
      field.style.fontSize = fontHeight * sy + "px";
    };
    place();
    window.addEventListener("resize", place);
    document.body.appendChild(field);
    field.focus();
  };
  tolv.fieldText = () => (field ? field.value : "");
  tolv.fieldSet = text => { if (field) field.value = text; };
  tolv.fieldFocus = () => { if (field) field.focus(); };
  tolv.fieldClose = () => { if (field) field.remove(); field = null; };

  // Sound: the mixer's frames, 44,100 a second, queued by the engine ahead
  // of their time and played by an audio worklet (sound.js) off the page's
  // thread. Until the worklet is ready the chunks wait here.
  let audio = null;
  let worklet = null;
  let waiting = [];
  let pushed = 0;
  let played = 0;
  function resumeAudio() {
    if (audio && audio.state === "suspended") audio.resume();
  }
  tolv.audioOpen = function () {
    try {
      audio = new AudioContext({ sampleRate: 44100 });
    } catch (e) {
      return 0;
    }
    if (!audio.audioWorklet) return 0; // not a secure context
    pushed = played = 0;
    const context = audio;
    audio.audioWorklet.addModule("sound.js").then(() => {
      if (audio !== context) return;
      worklet = new AudioWorkletNode(audio, "tolvarine-sound", { outputChannelCount: [2] });
      worklet.port.onmessage = event => {
        played = event.data.played;
        tolv.audioPeak = Math.max(tolv.audioPeak, event.data.peak);
      };
      worklet.connect(audio.destination);
      waiting.forEach(chunk => worklet.port.postMessage(chunk, [chunk.buffer]));
      waiting = [];
    });
    return 1;
  };
  tolv.audioClose = function () {
    if (audio) audio.close();
    audio = worklet = null;
    waiting = [];
  };
  // A context not yet running (no gesture yet) plays nothing: nothing more is queued.
  tolv.audioQueued = () =>
    audio && audio.state === "running" && worklet ? pushed - played : 1 << 20;
  tolv.audioPush = function (frames) {
    pushed += frames.length / 2;
    if (worklet) worklet.port.postMessage(frames, [frames.buffer]);
    else waiting.push(frames);
  };

  tolv.openAddress = function (address) {
    if (/^https?:\/\//i.test(address)) window.open(address, "_blank", "noopener");
  };
  tolv.clipboard = text => { if (navigator.clipboard) navigator.clipboard.writeText(text).catch(() => {}); };
  tolv.speak = function (text) {
    if (!window.speechSynthesis) return 0;
    speechSynthesis.cancel();
    if (text) {
      const words = new SpeechSynthesisUtterance(text);
      words.lang = "ja-JP";
      speechSynthesis.speak(words);
    }
    return 1;
  };

  // Saves reach the browser's storage (IndexedDB) a little after they are
  // written, and when the page is left.
  let syncing = false;
  tolv.syncSaves = function () {
    if (syncing || typeof FS === "undefined") return;
    syncing = true;
    FS.syncfs(false, () => { syncing = false; tolv.synced++; });
  };
  window.addEventListener("pagehide", () => tolv.syncSaves());

  // The game's files, listed with their sizes in manifest.json, stay on the
  // server until the engine first reads one (src/platform/web/WebFiles.cpp):
  // until then /game holds a placeholder of the right size, which cannot be
  // read. A small file comes whole; a large one read by the archive reader
  // comes piece by piece as it is read (by HTTP ranges; from a server that
  // sends whole files, whole). The font comes before the start; the saves'
  // folder is read back from the browser.
  const EIO = 29;
  let piece = 1 << 20; // the bytes of a piece (manifest.json may say)
  const kPiecesForLarge = 4; // a file of more pieces is large
  const files = new Map(); // placeholder's path -> { address, size, pieces (large), whole }
  tolv.fetched = []; // what came, in order: a path, or a path and a byte range (tests)
  function placeholder(path, size, address) {
    FS.writeFile(path, new Uint8Array(0));
    const node = FS.lookupPath(path).node;
    node.usedBytes = size;
    const file = { address, size, node, fetchedOps: node.stream_ops, whole: false };
    if (size > kPiecesForLarge * piece) file.pieces = new Map();
    node.stream_ops = Object.assign({}, file.fetchedOps, {
      read(stream, buffer, offset, length, position) {
        // Opened before the whole file came (a server that sends no ranges).
        if (file.whole) return file.fetchedOps.read(stream, buffer, offset, length, position);
        if (!file.pieces) throw new FS.ErrnoError(EIO);
        const end = Math.min(position + length, size);
        let done = 0;
        for (let at = position; at < end;) {
          const index = Math.floor(at / piece), bytes = file.pieces.get(index);
          if (!bytes) throw new FS.ErrnoError(EIO);
          const from = at - index * piece, n = Math.min(bytes.length - from, end - at);
          buffer.set(bytes.subarray(from, from + n), offset + done);
          done += n;
          at += n;
        }
        return done;
      },
      mmap() { throw new FS.ErrnoError(EIO); },
    });
    files.set(path, file);
  }
  // The pieces [first, last] of a large file that are not here.
  function missingPieces(file, at, count) {
    const end = count < 0 ? file.size : Math.min(at + count, file.size);
    const first = Math.floor(at / piece), last = Math.floor((end - 1) / piece);
    let lo = first, hi = last;
    while (lo <= hi && file.pieces.has(lo)) lo++;
    while (hi >= lo && file.pieces.has(hi)) hi--;
    return lo <= hi ? [lo, hi] : null;
  }
  // What a read asks (WebFiles.cpp): count -1 the whole file, -2 opening a
  // file read in pieces (a small one whole, nothing of a large one).
  tolv.missing = function (path, at, count) {
    const file = files.get(path);
    if (!file || file.whole) return false;
    if (!file.pieces) return true;
    if (count === -2) return false;
    return missingPieces(file, at, count) !== null;
  };
  tolv.fetchFile = async function (path, at, count) {
    const file = files.get(path);
    try {
      if (!file.pieces) {
        const bytes = await download(file.address);
        if (!file.whole) keepWhole(path, file, bytes);
        return 1;
      }
      const wanted = missingPieces(file, at, count);
      if (!wanted) return 1;
      const start = wanted[0] * piece, end = Math.min((wanted[1] + 1) * piece, file.size);
      const r = await fetch(file.address, { headers: { Range: `bytes=${start}-${end - 1}` } });
      if (!r.ok) throw new Error(r.status + " " + r.statusText);
      const bytes = new Uint8Array(await r.arrayBuffer());
      if (r.status !== 206) { // the server sent the whole file
        if (!file.whole) keepWhole(path, file, bytes);
        return 1;
      }
      for (let i = wanted[0]; i <= wanted[1]; i++) {
        file.pieces.set(i, bytes.subarray((i - wanted[0]) * piece, (i + 1 - wanted[0]) * piece));
      }
      tolv.fetched.push(`${path} ${start}-${end}`);
      return 1;
    } catch (error) {
      console.error(file.address + ": " + error);
      return 0;
    }
  };
  async function download(address) {
    const r = await fetch(address);
    if (!r.ok) throw new Error(r.status + " " + r.statusText);
    return new Uint8Array(await r.arrayBuffer());
  }
  // The file's bytes all here: an ordinary file from now on.
  function keepWhole(path, file, bytes) {
    file.node.stream_ops = file.fetchedOps;
    FS.writeFile(path, bytes);
    file.whole = true;
    tolv.fetched.push(path);
  }

  function loadGame() {
    addRunDependency("game");
    FS.mkdir("/game");
    FS.mkdir("/tolvarine");
    FS.mkdir("/saves");
    FS.mount(IDBFS, {}, "/saves");
    const saves = new Promise(done => FS.syncfs(true, done));
    const font = fetch("ipag.ttf").then(r => {
      if (!r.ok) throw new Error("ipag.ttf: " + r.status);
      return r.arrayBuffer();
    }).then(bytes => FS.writeFile("/tolvarine/ipag.ttf", new Uint8Array(bytes)));
    const game = fetch("manifest.json").then(r => r.json()).then(manifest => {
      document.title = manifest.title || document.title;
      piece = manifest.piece || piece;
      const made = new Set();
      for (const file of manifest.files) {
        const parts = file.path.split("/");
        for (let i = 1; i < parts.length; i++) {
          const folder = "/game/" + parts.slice(0, i).join("/");
          if (!made.has(folder)) { made.add(folder); FS.mkdir(folder); }
        }
        placeholder("/game/" + file.path, file.size,
          "game/" + parts.map(encodeURIComponent).join("/"));
      }
      // The soundfont comes when the first MIDI song plays.
      if (manifest.soundfont) placeholder("/tolvarine/soundfont.sf2", manifest.soundfont.size, "soundfont.sf2");
    });
    Promise.all([font, game, saves]).then(() => removeRunDependency("game"), error => {
      document.getElementById("status").textContent = String(error);
    });
  }

  window.Module = {
    tolv: tolv,
    canvas: canvas,
    preRun: [loadGame],
    print: text => console.log(text),
    printErr: text => console.error(text),
    // The game has ended (the desktop closes its window here): the last
    // picture stays, dimmed, with a word on how to play again.
    onExit: () => {
      if (tolv.ended) return;
      tolv.syncSaves();
      tolv.ended = true;
      canvas.style.opacity = "0.4";
      document.getElementById("status").textContent =
        "ゲームは終了しました。もう一度遊ぶにはページを読み込み直してください。";
    },
  };
})();
