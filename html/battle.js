// Plays back a duel series written by `korvanta duel --html` or `korvanta replay --html`.
// Every frame of every turn comes from the data the program wrote: the tanks' and shells'
// pictures and positions, the explosions and the cells the battle screen redraws.
"use strict";
(function () {
  const data = JSON.parse(document.getElementById("korvanta-data").textContent);
  const FRAMES = 20;            // frames of a turn
  const TICKS_PER_SECOND = 50;  // one frame a tick at the game's own pace
  const CELL = 20;
  const MARK_SHOT = 1, MARK_BLAST = 2, MARK_DEATH = 4, MARK_HANDLER = 8;
  const FIELDS = data.tankFields;
  const NF = FIELDS.length;
  const F = {};
  FIELDS.forEach((name, i) => { F[name] = i; });
  const DIRS = ["north", "east", "south", "west"];
  const ARROWS = ["\u2191", "\u2192", "\u2193", "\u2190"];
  const pictures = data.pictures;

  function bytes(text) {
    const bin = atob(text);
    const out = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; ++i) out[i] = bin.charCodeAt(i);
    return out;
  }

  // The battle sheet through the battle palette, once opaque (terrain) and once with colour 0
  // left out (everything drawn over it).
  const sheetPixels = bytes(data.sheet);
  const palette = bytes(data.palette);
  function sheetCanvas(transparent) {
    const c = document.createElement("canvas");
    c.width = 320;
    c.height = 200;
    const g = c.getContext("2d");
    const img = g.createImageData(320, 200);
    for (let i = 0; i < 64000; ++i) {
      const v = sheetPixels[i];
      img.data[4 * i] = Math.floor(palette[3 * v] * 255 / 63);
      img.data[4 * i + 1] = Math.floor(palette[3 * v + 1] * 255 / 63);
      img.data[4 * i + 2] = Math.floor(palette[3 * v + 2] * 255 / 63);
      img.data[4 * i + 3] = transparent && v === 0 ? 0 : 255;
    }
    g.putImageData(img, 0, 0);
    return c;
  }
  const opaque = sheetCanvas(false);
  const sprites = sheetCanvas(true);

  // --- the series, decoded once ---
  const CHECKPOINT = 32;  // a copy of the field every so many turns
  const duels = data.duels.map((d, index) => {
    const turns = d.records;
    const count = turns.length;  // turn 0 (placement) .. d.turns
    const values = new Int16Array(count * 2 * NF);
    for (let k = 0; k < 2; ++k) {
      const full = turns[0].t[k];
      for (let i = 0; i < NF; ++i) values[k * NF + i] = full[i];
    }
    for (let n = 1; n < count; ++n) {
      const base = n * 2 * NF;
      values.copyWithin(base, base - 2 * NF, base);
      for (let k = 0; k < 2; ++k) {
        const diff = turns[n].t[k];
        for (let i = 0; i < diff.length; i += 2) values[base + k * NF + diff[i]] = diff[i + 1];
      }
    }
    const side = d.side;
    const grid0 = new Uint8Array(side * side);
    for (let i = 0; i < grid0.length; ++i) grid0[i] = parseInt(d.grid.substr(2 * i, 2), 16);
    const checkpoints = [grid0];
    let grid = grid0.slice();
    for (let n = 1; n < count; ++n) {
      const g = turns[n].g;
      if (g) for (let i = 0; i < g.length; i += 2) grid[g[i]] = g[i + 1];
      if (n % CHECKPOINT === 0) checkpoints.push(grid.slice());
    }
    const before = index > 0 ? data.duels[index - 1] : { wins1: 0, wins2: 0 };
    return { index, turns, count, values, side, checkpoints, end: d.end, played: d.turns,
             wins1: d.wins1, wins2: d.wins2, before1: before.wins1, before2: before.wins2 };
  });

  // Every moment of the series as one line: turn n of duel d is step start[d] + n.
  const starts = [];
  let total = 0;
  for (const d of duels) { starts.push(total); total += d.count; }
  function stepOf(d, n) { return starts[d] + n; }
  function duelOf(step) {
    let d = 0;
    while (d + 1 < duels.length && starts[d + 1] <= step) ++d;
    return d;
  }

  function gridAt(duel, n) {
    const k = Math.floor(n / CHECKPOINT);
    const grid = duel.checkpoints[k].slice();
    for (let m = k * CHECKPOINT + 1; m <= n; ++m) {
      const g = duel.turns[m].g;
      if (g) for (let i = 0; i < g.length; i += 2) grid[g[i]] = g[i + 1];
    }
    return grid;
  }
  function tankValue(duel, n, k, name) { return duel.values[(n * 2 + k) * NF + F[name]]; }
  // The frames turn n animates: twenty, and the explosions' last passes after a duel's end.
  function framesOf(duel, n) {
    if (n === 0) return 0;
    let frames = FRAMES;
    const x = duel.turns[n].x;
    if (x) for (let i = 0; i < x.length; i += 5) frames = Math.max(frames, x[i + 2] + x[i + 4]);
    const c = duel.turns[n].c;
    if (c) for (let i = 0; i < c.length; i += 3) frames = Math.max(frames, c[i] + 1);
    return frames;
  }

  // --- the position: a step, and a frame of its turn (null: at rest after the turn) ---
  let step = 0;
  let frame = null;
  let playing = false;
  let speed = 1;
  let carry = 0;  // ticks owed to the playback
  let stopAt = -1;  // a step where playing stops, once its turn has played

  // --- drawing ---
  const field = document.getElementById("field");
  const g = field.getContext("2d");

  function sprite(source, picture, x, y, w) {
    if (picture < 0) return;
    const sx = (picture % 16) * CELL, sy = Math.floor(picture / 16) * CELL;
    x = ((x % w) + w) % w;
    y = ((y % w) + w) % w;
    // The view wraps like the field: a sprite past an edge shows its rest at the other edge.
    for (const ox of x + CELL > w ? [0, -w] : [0]) {
      for (const oy of y + CELL > w ? [0, -w] : [0]) {
        g.drawImage(source, sx, sy, CELL, CELL, x + ox, y + oy, CELL, CELL);
      }
    }
  }

  // The run of frame f in a flat list of runs of `width` numbers: start, pictures..., x, y,
  // dx, dy; the positions count from (ox, oy).
  function runAt(index, ox, oy, width, f) {
    const runs = data.runs[index];
    let found = -1;
    for (let i = 0; i < runs.length; i += width) {
      if (runs[i] <= f) found = i; else break;
    }
    if (found < 0) return null;
    const np = width - 5;
    const steps = f - runs[found];
    return {
      pictures: runs.slice(found + 1, found + 1 + np),
      x: ox + runs[found + 1 + np] + runs[found + 3 + np] * steps,
      y: oy + runs[found + 2 + np] + runs[found + 4 + np] * steps,
    };
  }

  // What the field shows at the position, as plain facts; the page draws exactly this.
  function scene() {
    const d = duelOf(step);
    const duel = duels[d];
    const n = step - starts[d];
    const turn = duel.turns[n];
    const w = duel.side * CELL;
    const atRest = frame === null || n === 0;
    const f = atRest ? framesOf(duel, n) - 1 : frame;
    let grid;
    if (atRest) {
      grid = gridAt(duel, n);
    } else {
      grid = gridAt(duel, n - 1);
      const c = turn.c;
      if (c) for (let i = 0; i < c.length && c[i] <= f; i += 3) grid[c[i + 1]] = c[i + 2];
    }
    const tanks = [];
    for (let k = 0; k < 2; ++k) {
      const v = (name) => tankValue(duel, n, k, name);
      const t = { number: k + 1, x: v("x"), y: v("y"), hullDir: v("hullDir"),
                  turretDir: v("turretDir"), alive: !!v("alive"), camouflaged: !!v("camouflaged") };
      const runs = turn.f && turn.f[k];
      if (!atRest && runs) {
        const r = runAt(runs[2], runs[0], runs[1], 9, Math.min(f, FRAMES - 1));
        t.drawn = r.pictures[0] < 0 ? null
          : { px: r.x, py: r.y, hull: r.pictures[0], turret: r.pictures[1], overlay: r.pictures[2],
              camouflage: r.pictures[3] === 1 };
      } else {
        t.drawn = !t.alive ? null
          : { px: CELL * t.x, py: CELL * t.y, hull: pictures.hull[k][t.hullDir],
              turret: pictures.turret[t.turretDir], overlay: -1, camouflage: t.camouflaged };
      }
      tanks.push(t);
    }
    const shells = [];
    if (atRest) {
      for (const s of turn.s || []) {
        shells.push({ slot: s[0], x: s[1], y: s[2], dir: s[3], kind: s[4], picture: s[9],
                      px: CELL * s[1], py: CELL * s[2], visible: s[9] >= 0 });
      }
    } else {
      for (const [slot, ox, oy, runs] of turn.p || []) {
        const r = runAt(runs, ox, oy, 6, Math.min(f, FRAMES - 1));
        shells.push({ slot, picture: r.pictures[0], px: r.x, py: r.y, visible: r.pictures[0] >= 0 });
      }
    }
    const blasts = [];
    const x = turn.x || [];
    for (let i = 0; i < x.length; i += 5) {
      if (x[i + 2] <= f && f < x[i + 2] + x[i + 4]) {
        blasts.push({ x: x[i], y: x[i + 1], picture: x[i + 3] + f - x[i + 2] });
      }
    }
    return { d, duel, n, w, f: atRest ? null : f, grid, tanks, shells, blasts };
  }

  function draw(sc) {
    const side = sc.duel.side;
    if (field.width !== sc.w) {
      field.width = field.height = sc.w;
      fit();
    }
    for (let y = 0; y < side; ++y) {
      for (let x = 0; x < side; ++x) {
        sprite(opaque, pictures.terrain[sc.grid[y * side + x]], CELL * x, CELL * y, sc.w);
      }
    }
    for (const t of sc.tanks) {
      const p = t.drawn;
      if (!p) continue;
      sprite(sprites, p.hull, p.px, p.py, sc.w);
      sprite(sprites, p.turret, p.px, p.py, sc.w);
      if (p.camouflage) sprite(sprites, pictures.camouflage, p.px, p.py, sc.w);
      sprite(sprites, p.overlay, p.px, p.py, sc.w);
    }
    for (const s of sc.shells) if (s.visible) sprite(sprites, s.picture, s.px, s.py, sc.w);
    for (const b of sc.blasts) {
      sprite(opaque, pictures.terrain[sc.grid[b.y * side + b.x]], CELL * b.x, CELL * b.y, sc.w);
      sprite(sprites, pictures.explosion[Math.min(b.picture, pictures.explosion.length - 1)],
             CELL * b.x, CELL * b.y, sc.w);
    }
  }

  // The view at the game's 4:3 look: a pixel 1.2 times taller than wide, as large as fits.
  function fit() {
    const w = field.width;
    const room = Math.max(200, Math.min(window.innerWidth - 340, (window.innerHeight - 200) / 1.2));
    const scale = Math.max(1, Math.floor(room / w * 2) / 2);
    field.style.width = w * scale + "px";
    field.style.height = w * scale * 1.2 + "px";
  }

  // --- the panel ---
  const names = data.names;
  function text(tag, content, cls) {
    const e = document.createElement(tag);
    if (cls) e.className = cls;
    e.textContent = content;
    return e;
  }
  function showTank(sc, k) {
    const box = document.getElementById("tank" + (k + 1));
    const v = (name) => tankValue(sc.duel, sc.n, k, name);
    box.replaceChildren();
    const h = text("h2", (k + 1) + ": " + names[k]);
    h.append(text("span", v("alive") ? "(" + v("x") + ", " + v("y") + ") " + ARROWS[v("hullDir")]
                                       : "destroyed", v("alive") ? "" : "dead"));
    box.append(h);
    const ip = v("ip");
    const listing = data.listings[k];
    const line = ip >= 1 && ip <= listing.length ? ip + ": " + listing[ip - 1] : "program ended";
    box.append(text("div", line, "instr"));
    const regs = document.createElement("div");
    regs.className = "regs";
    for (const r of ["X", "Y", "A", "B", "C", "D", "E", "Z"]) {
      const s = document.createElement("span");
      s.append(text("b", r + " "), String(v(r)));
      regs.append(s);
    }
    box.append(regs);
    const facts = document.createElement("div");
    facts.className = "facts";
    const fact = (label, on) => facts.append(text("span", label, on ? "on" : ""), " ");
    fact("carry " + (v("carry") ? 1 : 0), v("carry"));
    fact("zero " + (v("zero") ? 1 : 0), v("zero"));
    fact("atoms " + v("atoms"), v("atoms") > 0);
    fact("hull " + DIRS[v("hullDir")], true);
    fact("turret " + DIRS[v("turretDir")], true);
    if (v("camouflaged")) fact("camouflaged", true);
    if (v("inHandler")) fact("in handler", true);
    for (const e of ["shot", "radar", "see"]) {
      if (v(e + "Vector")) fact(e + " \u2192 " + v(e + "Vector") + (v(e + "Pending") ? " waiting" : ""),
                                v(e + "Pending"));
    }
    fact("stacks " + v("callTop") + "/" + v("dataTop"), false);
    box.append(facts);
  }
  function showShells(sc) {
    const box = document.getElementById("shells");
    box.replaceChildren(text("h2", "Shells in flight"));
    const list = sc.duel.turns[sc.n].s || [];
    if (!list.length) box.append(text("div", "none"));
    for (const s of list) {
      box.append(text("div", "slot " + s[0] + ": " + (s[4] ? "FIRE" : "FILO") + " at (" + s[1] +
                             ", " + s[2] + ") " + ARROWS[s[3]] + ", turn " + s[5] + " of " + s[6]));
    }
  }
  const END_TEXT = { tank1: () => names[0] + " won", tank2: () => names[1] + " won",
                     draw: () => "draw", aborted: () => "broken off" };
  function showScore(sc) {
    const duel = sc.duel;
    const over = sc.n === duel.count - 1 && sc.f === null;
    const w1 = over ? duel.wins1 : duel.before1, w2 = over ? duel.wins2 : duel.before2;
    const score = document.getElementById("score");
    score.replaceChildren(names[0] + " ", text("b", w1 + " : " + w2), " " + names[1]);
    const where = "duel " + (sc.d + 1) + " of " + duels.length + ", turn " + sc.n + " of " +
                  duel.played + (sc.f === null ? "" : ", frame " + (sc.f + 1));
    document.getElementById("where").textContent =
        where + (over ? " \u2014 " + END_TEXT[duel.end]() : "");
  }

  // --- the time line ---
  const timeline = document.getElementById("timeline");
  const tg = timeline.getContext("2d");
  let marksImage = null;
  const MARK_COLOURS = [[MARK_HANDLER, "--handler", 0], [MARK_SHOT, "--shot", 1],
                        [MARK_BLAST, "--blast", 2], [MARK_DEATH, "--death", 3]];
  function colour(name) { return getComputedStyle(document.documentElement).getPropertyValue(name); }
  function drawMarks() {
    const w = timeline.width = timeline.clientWidth * devicePixelRatio;
    const h = timeline.height = 44 * devicePixelRatio;
    marksImage = document.createElement("canvas");
    marksImage.width = w;
    marksImage.height = h;
    const m = marksImage.getContext("2d");
    const lane = (h - 8) / 4;
    for (const [bit, name, row] of MARK_COLOURS) {
      m.fillStyle = colour(name);
      let lastX = -1;
      duels.forEach((duel, d) => {
        for (let n = 1; n < duel.count; ++n) {
          if (!((duel.turns[n].m || 0) & bit)) continue;
          const x = Math.floor(xOf(stepOf(d, n), w));
          if (x === lastX) continue;
          lastX = x;
          m.fillRect(x, 4 + row * lane, Math.max(1, devicePixelRatio), lane - 1);
        }
      });
    }
    m.fillStyle = colour("--duel");
    for (let d = 1; d < duels.length; ++d) m.fillRect(Math.floor(xOf(starts[d], w)), 0, 2, h);
  }
  function xOf(s, w) { return total > 1 ? (s / (total - 1)) * (w - 2) + 1 : w / 2; }
  function drawTimeline() {
    if (!marksImage || marksImage.width !== timeline.clientWidth * devicePixelRatio) drawMarks();
    const w = timeline.width, h = timeline.height;
    tg.clearRect(0, 0, w, h);
    tg.drawImage(marksImage, 0, 0);
    const x = xOf(step + (frame === null ? 0 : (frame + 1) / FRAMES - 1), w);
    tg.fillStyle = "rgba(255,255,255,0.85)";
    tg.fillRect(Math.round(x) - 1, 0, 3, h);
  }
  function stepAt(clientX) {
    const r = timeline.getBoundingClientRect();
    const t = Math.min(1, Math.max(0, (clientX - r.left) / r.width));
    return Math.round(t * (total - 1));
  }
  timeline.addEventListener("pointerdown", (e) => {
    timeline.setPointerCapture(e.pointerId);
    pause();
    go(stepAt(e.clientX));
  });
  const MARK_NAMES = [[MARK_SHOT, "shot"], [MARK_BLAST, "explosion"],
                      [MARK_DEATH, "tank destroyed"], [MARK_HANDLER, "handler entered"]];
  timeline.addEventListener("pointermove", (e) => {
    const s = stepAt(e.clientX);
    if (timeline.hasPointerCapture(e.pointerId)) go(s);
    const d = duelOf(s), n = s - starts[d];
    const marks = duels[d].turns[n].m || 0;
    timeline.title = "duel " + (d + 1) + ", turn " + n +
        MARK_NAMES.filter(([bit]) => marks & bit).map(([, name]) => ", " + name).join("");
  });

  // --- what the page shows, for whoever checks it ---
  let lastScene = null;
  function state() {
    const sc = lastScene;
    const r = field.getBoundingClientRect();
    return {
      duel: sc.d + 1, turn: sc.n, frame: sc.f, playing, speed, steps: total,
      tanks: sc.tanks.map((t) => ({ number: t.number, x: t.x, y: t.y, hullDir: t.hullDir,
                                    turretDir: t.turretDir, alive: t.alive, drawn: t.drawn })),
      shells: sc.shells.map((s) => ({ slot: s.slot, x: s.x, y: s.y, px: s.px, py: s.py,
                                      visible: s.visible })),
      blasts: sc.blasts,
      view: { left: r.left, top: r.top, width: r.width, height: r.height, pixels: sc.w },
    };
  }

  function render() {
    const sc = scene();
    lastScene = sc;
    draw(sc);
    showTank(sc, 0);
    showTank(sc, 1);
    showShells(sc);
    showScore(sc);
    drawTimeline();
    document.getElementById("play").innerHTML = playing ? "&#x275A;&#x275A;" : "&#x25B6;";
    const out = document.getElementById("state");
    out.textContent = JSON.stringify(state());
  }

  function go(s, f = null) {
    step = Math.min(total - 1, Math.max(0, s));
    frame = f;
    render();
    if (!playing) remember();
  }
  function remember() {
    const sc = lastScene;
    const hash = "#" + (duels.length > 1 ? "duel=" + (sc.d + 1) + "&" : "") + "turn=" + sc.n;
    if (location.hash !== hash) history.replaceState(null, "", hash);
  }

  // One frame on or back; a turn's frames lead from the turn before to it.
  function frameOn() {
    const d = duelOf(step), n = step - starts[d];
    if (frame !== null && frame + 1 < framesOf(duels[d], n)) {
      frame += 1;
      return true;
    }
    if (step + 1 >= total) { frame = null; return false; }
    step += 1;
    const m = n + 1 < duels[d].count ? n + 1 : 0;
    frame = m === 0 ? null : 0;
    return true;
  }
  function frameBack() {
    const d = duelOf(step), n = step - starts[d];
    if (frame === null && n > 0) { frame = framesOf(duels[d], n) - 1; return; }
    if (frame !== null && frame > 0) { frame -= 1; return; }
    if (step > 0) { step -= 1; frame = null; }
  }

  let lastTime = null;
  function tick(now) {
    if (!playing) { lastTime = null; return; }
    if (lastTime !== null) carry += (now - lastTime) / 1000 * TICKS_PER_SECOND * speed;
    lastTime = now;
    let moved = false;
    // At high speeds several frames pass between two pictures; only the last is drawn.
    while (carry >= 1) {
      carry -= 1;
      const ended = !frameOn();
      moved = true;
      const d = duelOf(step);
      if (step === stopAt && (frame === null || frame + 1 >= framesOf(duels[d], step - starts[d]))) {
        frame = null;
        stopAt = -1;
        pause();
        break;
      }
      if (ended) { pause(); break; }
    }
    if (moved) render();
    if (playing) requestAnimationFrame(tick);
  }
  function play() {
    if (playing) return;
    if (step >= total - 1 && frame === null) { step = 0; frame = null; }
    playing = true;
    carry = 1;
    lastTime = null;
    render();
    requestAnimationFrame(tick);
  }
  function pause() {
    if (!playing) return;
    playing = false;
    render();
    remember();
  }
  function toggle() { if (playing) pause(); else play(); }
  function setSpeed(value) {
    speed = value;
    document.getElementById("speed").value = String(value);
  }
  function stepTurns(k) { pause(); go(step + k); }
  // The next or previous turn with a mark.
  function seekMark(direction) {
    pause();
    for (let s = step + direction; s >= 0 && s < total; s += direction) {
      const d = duelOf(s);
      if (duels[d].turns[s - starts[d]].m) { go(s); return; }
    }
  }

  document.getElementById("first").onclick = () => { pause(); go(0); };
  document.getElementById("last").onclick = () => { pause(); go(total - 1); };
  document.getElementById("back").onclick = (e) => stepTurns(e.shiftKey ? -10 : -1);
  document.getElementById("forward").onclick = (e) => stepTurns(e.shiftKey ? 10 : 1);
  document.getElementById("play").onclick = toggle;
  field.onclick = toggle;
  const speedBox = document.getElementById("speed");
  speedBox.onchange = () => setSpeed(Number(speedBox.value));
  const SPEEDS = Array.from(speedBox.options, (o) => Number(o.value));
  function changeSpeed(k) {
    const i = SPEEDS.indexOf(speed) + k;
    if (i >= 0 && i < SPEEDS.length) setSpeed(SPEEDS[i]);
  }
  document.addEventListener("keydown", (e) => {
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    if (e.target instanceof HTMLSelectElement && e.key.startsWith("Arrow")) return;
    const actions = {
      " ": toggle, "k": toggle,
      "ArrowRight": () => stepTurns(e.shiftKey ? 10 : 1),
      "ArrowLeft": () => stepTurns(e.shiftKey ? -10 : -1),
      "l": () => stepTurns(1), "j": () => stepTurns(-1),
      ".": () => { pause(); frameOn(); render(); },
      ",": () => { pause(); frameBack(); render(); },
      "PageDown": () => seekMark(1), "PageUp": () => seekMark(-1),
      "Home": () => { pause(); go(0); }, "End": () => { pause(); go(total - 1); },
      "+": () => changeSpeed(1), "=": () => changeSpeed(1), "-": () => changeSpeed(-1),
    };
    const action = actions[e.key];
    if (!action) return;
    e.preventDefault();
    action();
  });

  // #turn=N or #duel=D&turn=N: that moment of the series.
  function fromAddress() {
    const params = new URLSearchParams(location.hash.slice(1));
    if (!params.has("turn") && !params.has("duel")) return false;
    const d = Math.min(duels.length, Math.max(1, parseInt(params.get("duel") || "1", 10) || 1)) - 1;
    const n = Math.min(duels[d].count - 1, Math.max(0, parseInt(params.get("turn") || "0", 10) || 0));
    pause();
    go(stepOf(d, n));
    return true;
  }
  window.addEventListener("hashchange", fromAddress);
  window.addEventListener("resize", () => { fit(); marksImage = null; render(); });

  document.getElementById("title").textContent =
      names[0] + " against " + names[1] + (data.field ? " on " + data.field : "");
  document.title = "Korvanta: " + names[0] + " against " + names[1];

  // For tests and tools: the same moves the keys make, and what is on the field.
  window.korvantaBattle = {
    go: (duel, turn, f = null) => { pause(); go(stepOf(duel - 1, turn), f); return state(); },
    // Plays on from where the page is to the end of that turn, at the speed set.
    playTo: (duel, turn) => { stopAt = stepOf(duel - 1, turn); play(); },
    play, pause, setSpeed, state,
    step: () => step,  // the moment as one number over the whole series
  };

  field.width = field.height = duels[0].side * CELL;
  fit();
  if (!fromAddress()) go(0);
})();
