#!/usr/bin/env python3
"""The web pages of `duel --html`, `replay --html` and `tournament --html` in a real browser.

Headless Chromium (found on PATH, or as $KORVANTA_CHROMIUM) opens each page from disk,
driven over the DevTools protocol on a pipe. The battle pages are run to given turns and
what they show is compared with the duel's own trace: the page's state (tank cells and
directions, which cells hold shells) and its screenshot (the pixels where each tank must
stand, against the game's pictures from korvanta.dat). A 10 000-turn duel's page must load
and play; no page may hold an http or https address.

    page_check.py KORVANTA DEMO_DIR DATA_FILE WORK_DIR

Exit status 0 when all holds, 1 on a fault, 77 (a skip for ctest) when no chromium is found.
Python's standard library only.
"""
import base64
import json
import os
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

SKIP = 77
WIDTH, HEIGHT = 1280, 900


def find_chromium():
    given = os.environ.get("KORVANTA_CHROMIUM")
    if given:
        return given if os.access(given, os.X_OK) else None
    for name in ("chromium", "chromium-browser", "google-chrome", "chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Browser:
    """One headless Chromium with one page, spoken to over --remote-debugging-pipe."""

    def __init__(self, chromium, profile):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()

        def arrange():
            # The protocol's pipe is fds 3 (commands in) and 4 (answers out) of the browser.
            a, b = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(a, 3)
            os.dup2(b, 4)

        args = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--remote-debugging-pipe", "--user-data-dir=" + profile,
                "--window-size=%d,%d" % (WIDTH, HEIGHT), "--hide-scrollbars", "about:blank"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium will not start as root without it
        self.proc = subprocess.Popen(args, preexec_fn=arrange, close_fds=False,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        targets = self.call("Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.call("Target.attachToTarget", targetId=page["targetId"],
                                 flatten=True)["sessionId"]
        self.call("Page.enable", session=True)
        self.call("Runtime.enable", session=True)
        self.call("Emulation.setDeviceMetricsOverride", session=True, width=WIDTH,
                  height=HEIGHT, deviceScaleFactor=1, mobile=False)

    def _read_message(self, timeout):
        end = time.monotonic() + timeout
        while b"\0" not in self.buffer:
            left = end - time.monotonic()
            if left <= 0 or not select.select([self.from_browser], [], [], left)[0]:
                raise TimeoutError("the browser did not answer")
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                raise RuntimeError("the browser closed its pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, session=False, timeout=60, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            answer = self._read_message(timeout)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError("%s: %s" % (method, answer["error"]))
                return answer.get("result", {})
            self.events.append(answer)

    def wait_event(self, method, timeout=60):
        end = time.monotonic() + timeout
        while True:
            for i, e in enumerate(self.events):
                if e.get("method") == method:
                    del self.events[i]
                    return e
            self.events.append(self._read_message(max(0.01, end - time.monotonic())))

    def open(self, url):
        """A fresh load of the page: an address that differs only after # would not reload."""
        for address in ("about:blank", url):
            self.events.clear()
            if "loaderId" in self.call("Page.navigate", session=True, url=address):
                self.wait_event("Page.loadEventFired")

    def evaluate(self, expression, timeout=60):
        result = self.call("Runtime.evaluate", session=True, timeout=timeout,
                           expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("page script failed: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def screenshot(self, path):
        data = base64.b64decode(self.call("Page.captureScreenshot", session=True,
                                          format="png")["data"])
        with open(path, "wb") as f:
            f.write(data)
        return read_png(data)

    def close(self):
        try:
            self.call("Browser.close", timeout=10)
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def read_png(data):
    """Width, height and rows of (r, g, b) of an 8-bit RGB or RGBA PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), "unexpected PNG kind"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, channels, rows


class Sheet:
    """The battle's pictures through the battle palette, read from korvanta.dat."""

    def __init__(self, data_file):
        with open(data_file, "rb") as f:
            blob = f.read(4 * 64768)
        self.pixels = blob[:64000]
        pal = blob[3 * 64768 + 64000:3 * 64768 + 64768]
        self.colours = [tuple(v * 255 // 63 for v in pal[3 * i:3 * i + 3]) for i in range(256)]

    def composite(self, layers):
        """A 20 x 20 cell: the first picture opaque, the others over it without colour 0."""
        cell = [[None] * 20 for _ in range(20)]
        for depth, picture in enumerate(layers):
            sx, sy = (picture % 16) * 20, (picture // 16) * 20
            for y in range(20):
                for x in range(20):
                    v = self.pixels[(sy + y) * 320 + sx + x]
                    if depth == 0 or v != 0:
                        cell[y][x] = self.colours[v]
        return cell


class Checks:
    def __init__(self):
        self.faults = []

    def expect(self, ok, what):
        if not ok:
            self.faults.append(what)
            print("FAULT:", what)
        return ok


def run(cmd, cwd):
    done = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (" ".join(cmd), done.returncode, done.stderr))
    return done.stdout


def read_trace(path):
    turns = {}
    with open(path) as f:
        for line in f:
            record = json.loads(line)
            if "turn" in record:
                turns[(record["duel"], record["turn"])] = record
    return turns


def compare_state(checks, label, page, record):
    """The page's tanks and shells against the trace's record of the same turn."""
    for k, (shown, traced) in enumerate(zip(page["tanks"], record["tanks"])):
        for key in ("x", "y", "hullDir", "turretDir", "alive"):
            checks.expect(shown[key] == traced[key], "%s: tank %d %s is %s, the trace says %s"
                          % (label, k + 1, key, shown[key], traced[key]))
        if traced["alive"]:
            drawn = shown["drawn"] or {}
            checks.expect((drawn.get("px"), drawn.get("py")) == (20 * traced["x"], 20 * traced["y"]),
                          "%s: tank %d drawn at %s, not on its cell" % (label, k + 1, drawn))
    cells = sorted((s["slot"], s["x"], s["y"]) for s in page["shells"])
    traced = sorted((s["slot"], s["curX"], s["curY"]) for s in record["shells"])
    checks.expect(cells == traced, "%s: shells %s, the trace has %s" % (label, cells, traced))
    for s in page["shells"]:
        if s["visible"]:
            checks.expect((s["px"], s["py"]) == (20 * s["x"], 20 * s["y"]),
                          "%s: shell %d drawn at (%d, %d), off its cell" % (label, s["slot"],
                                                                           s["px"], s["py"]))


def compare_pixels(checks, label, shot, page, record, sheet, pictures):
    """Where each tank stands the screenshot must show the game's pictures of it."""
    _, _, channels, rows = shot
    view = page["view"]
    scale_x = view["width"] / view["pixels"]
    scale_y = view["height"] / view["pixels"]
    side = next(s for s in range(1, 51) if s * s * 2 == len(record["grid"]))
    blasts = {(b["x"], b["y"]) for b in page["blasts"]}
    for k, tank in enumerate(record["tanks"]):
        if not tank["alive"] or (tank["x"], tank["y"]) in blasts:
            continue
        code = int(record["grid"][2 * (tank["y"] * side + tank["x"]):][:2], 16)
        layers = [pictures["terrain"][code], pictures["hull"][k][tank["hullDir"]],
                  pictures["turret"][tank["turretDir"]]]
        if tank["camouflaged"]:
            layers.append(pictures["camouflage"])
        want = sheet.composite(layers)
        same = 0
        for y in range(20):
            for x in range(20):
                sx = int(view["left"] + (20 * tank["x"] + x + 0.5) * scale_x)
                sy = int(view["top"] + (20 * tank["y"] + y + 0.5) * scale_y)
                got = tuple(rows[sy][sx * channels:sx * channels + 3])
                same += all(abs(a - b) <= 2 for a, b in zip(got, want[y][x]))
        checks.expect(same >= 390, "%s: tank %d's cell (%d, %d) matches its pictures in %d of 400 "
                      "pixels" % (label, k + 1, tank["x"], tank["y"], same))


def page_data(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    body = re.search(r'<script id="korvanta-data" type="application/json">(.*?)</script>',
                     text, re.S).group(1)
    return text, json.loads(body)


def check_no_addresses(checks, path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    found = re.findall(r"https?://[^\s\"'<>]*", text, re.I)
    checks.expect(not found, "%s holds network addresses: %s" % (os.path.basename(path), found[:3]))
    checks.expect(not re.search(r"<(link|img|iframe)\b[^>]*\b(src|href)=", text, re.I) and
                  not re.search(r"<script\b[^>]*\bsrc=", text, re.I),
                  "%s loads a file from outside" % os.path.basename(path))


def battle_cases(trace, duels):
    """Turns worth a look: a shell in the air, a tank mid-move, the end of each duel."""
    cases = []
    shell_turns = [k for k, r in sorted(trace.items()) if k[0] == 1 and
                   any(s["turnNo"] < s["lastTurn"] for s in r["shells"])]
    if shell_turns:
        cases.append(("a shell in flight", shell_turns[len(shell_turns) // 2]))
    moves = [k for k, r in sorted(trace.items()) if k[1] > 0 and (k[0], k[1] - 1) in trace and
             r["tanks"][0]["x"] != trace[(k[0], k[1] - 1)]["tanks"][0]["x"]]
    if moves:
        cases.append(("tank 1 just moved", moves[0]))
    for d in range(1, duels + 1):
        last = max(t for (dd, t) in trace if dd == d)
        cases.append(("the end of duel %d" % d, (d, last)))
    cases.append(("the placement", (1, 0)))
    return cases


def check_battle_page(checks, browser, page, trace, sheet, work, name):
    text, data = page_data(page)
    pictures = data["pictures"]
    duels = len(data["duels"])
    url = "file://" + page
    for label, (duel, turn) in battle_cases(trace, duels):
        label = "%s, %s (duel %d turn %d)" % (name, label, duel, turn)
        # Opened at the moment by its address.
        browser.open(url + "#duel=%d&turn=%d" % (duel, turn))
        state = browser.evaluate("korvantaBattle.state()")
        checks.expect((state["duel"], state["turn"]) == (duel, turn),
                      "%s: #turn opened duel %s turn %s" % (label, state["duel"], state["turn"]))
        compare_state(checks, label + " by address", state, trace[(duel, turn)])
        shot = browser.screenshot(os.path.join(work, "%s-d%d-t%d.png" % (name, duel, turn)))
        compare_pixels(checks, label, shot, state, trace[(duel, turn)], sheet, pictures)
    # Every turn, stepped to through the page's own controls.
    moments = sorted(trace)
    states = browser.evaluate("%s.map(([d, n]) => korvantaBattle.go(d, n))" % json.dumps(moments))
    for (duel, turn), state in zip(moments, states):
        compare_state(checks, "%s duel %d turn %d" % (name, duel, turn), state, trace[(duel, turn)])
    # Played there from a few turns before, frame by frame at the page's top speed.
    duel, turn = battle_cases(trace, duels)[0][1]
    start = max(0, turn - 3)
    browser.open(url + "#duel=%d&turn=%d" % (duel, start))
    browser.evaluate("korvantaBattle.setSpeed(64); korvantaBattle.playTo(%d, %d)" % (duel, turn))
    state = wait_paused(browser)
    checks.expect((state["duel"], state["turn"], state["frame"]) == (duel, turn, None),
                  "%s: playing to turn %d stopped at %s" % (name, turn, state))
    compare_state(checks, "%s played to turn %d" % (name, turn), state, trace[(duel, turn)])
    # Mid-move: half way through a move the tank is half way between its cells.
    moves = [c for c in battle_cases(trace, duels) if c[0] == "tank 1 just moved"]
    if moves:
        duel, turn = moves[0][1]
        before, after = trace[(duel, turn - 1)]["tanks"][0], trace[(duel, turn)]["tanks"][0]
        state = browser.evaluate("korvantaBattle.go(%d, %d, 10)" % (duel, turn))
        step = after["x"] - before["x"]
        if abs(step) == 1:
            checks.expect(state["tanks"][0]["drawn"]["px"] == 20 * before["x"] + 10 * step,
                          "%s: half way through the move of turn %d tank 1 is drawn at %s"
                          % (name, turn, state["tanks"][0]["drawn"]))
    # Mid-flight: a shell flies three pixels a frame from its cell of the turn before.
    flights = [(k, s) for k, r in sorted(trace.items()) for s in r["shells"]
               if s["turnNo"] > 1 and s["turnNo"] <= s["lastTurn"]]
    if flights:
        (duel, turn), shell = flights[0]
        before = next(s for s in trace[(duel, turn - 1)]["shells"] if s["slot"] == shell["slot"])
        state = browser.evaluate("korvantaBattle.go(%d, %d, 10)" % (duel, turn))
        drawn = next(s for s in state["shells"] if s["slot"] == shell["slot"])
        dx, dy = [(0, -1), (1, 0), (0, 1), (-1, 0)][shell["dir"]]
        want = (20 * before["curX"] + 33 * dx, 20 * before["curY"] + 33 * dy)
        checks.expect((drawn["px"], drawn["py"]) == want, "%s: in frame 10 of turn %d shell %d "
                      "is at %s, not %s" % (name, turn, shell["slot"], drawn, want))
    # The mouse: a press on the time line's middle goes to the middle of the series.
    box = browser.evaluate("(() => { const r = document.getElementById('timeline')"
                           ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()")
    x, y = box[0] + box[2] / 2, box[1] + box[3] / 2
    for kind in ("mousePressed", "mouseReleased"):
        browser.call("Input.dispatchMouseEvent", session=True, type=kind, x=x, y=y,
                     button="left", clickCount=1)
    middle = browser.evaluate("korvantaBattle.state().steps") // 2
    step = browser.evaluate("korvantaBattle.step()")
    checks.expect(abs(step - middle) <= 1, "%s: a press on the time line's middle went to step "
                  "%d of %d" % (name, step, 2 * middle))
    # Keys: Right one turn on, Left back, End to the last turn.
    browser.open(url + "#turn=5")
    for key, code, want in (("ArrowRight", 39, 6), ("ArrowLeft", 37, 5), ("End", 35, None)):
        for kind in ("keyDown", "keyUp"):
            browser.call("Input.dispatchKeyEvent", session=True, type=kind, key=key, code=key,
                         windowsVirtualKeyCode=code)
        state = browser.evaluate("korvantaBattle.state()")
        if want is None:
            want = max(t for (d, t) in trace if d == duels)
            checks.expect(state["duel"] == duels, "%s: End went to duel %d" % (name, state["duel"]))
        checks.expect(state["turn"] == want, "%s: %s gave turn %d, not %d"
                      % (name, key, state["turn"], want))


def wait_paused(browser, timeout=60):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        state = browser.evaluate("korvantaBattle.state()")
        if not state["playing"]:
            return state
        time.sleep(0.05)
    raise TimeoutError("the page kept playing")


def check_long_duel(checks, browser, korvanta, demo, work):
    """A duel of 10 000 turns: its page loads, plays and ends where the trace ends."""
    page = os.path.join(work, "long.html")
    trace_file = os.path.join(work, "long.jsonl")
    run([korvanta, "duel", "03RADAR", "01KACZKA", "--max-turns", "10000", "--html", page,
         "--trace", trace_file], demo)
    trace = read_trace(trace_file)
    last = max(t for (_, t) in trace)
    checks.expect(last == 10000, "the long duel lasted %d turns, not 10 000" % last)
    started = time.monotonic()
    browser.open("file://" + page)
    loaded = time.monotonic() - started
    print("long duel: %d bytes, loaded in %.2f s" % (os.path.getsize(page), loaded))
    state = browser.evaluate("korvantaBattle.state()")
    checks.expect(state["steps"] == last + 1, "the long duel's page has %d steps" % state["steps"])
    browser.evaluate("korvantaBattle.setSpeed(64); korvantaBattle.play()")
    end = time.monotonic() + 60
    while time.monotonic() < end and browser.evaluate("korvantaBattle.state().turn") < 50:
        time.sleep(0.05)
    state = browser.evaluate("korvantaBattle.pause(); korvantaBattle.state()")
    checks.expect(state["turn"] >= 50, "the long duel stopped playing at turn %d" % state["turn"])
    for turn in (state["turn"], 5000, last):
        shown = browser.evaluate("korvantaBattle.go(1, %d)" % turn)
        compare_state(checks, "long duel turn %d" % turn, shown, trace[(1, turn)])
    browser.evaluate("korvantaBattle.go(1, %d); korvantaBattle.playTo(1, %d)" % (last - 4, last))
    state = wait_paused(browser)
    checks.expect(state["turn"] == last, "the long duel played to turn %d, not its end"
                  % state["turn"])
    check_no_addresses(checks, page)


def check_tournament_page(checks, browser, korvanta, demo, work):
    page = os.path.join(work, "tournament.html")
    names = ["12MISTRZ", "06WILK", "DEMOFOE", "05ZAULEK"]
    results = json.loads(run([korvanta, "tournament", *names, "--duels", "4", "--ratings",
                              "--json", "--jobs", "2", "--html", page], demo))
    browser.open("file://" + page)
    browser.screenshot(os.path.join(work, "tournament.png"))
    shown = browser.evaluate("""(() => ({
        rows: [...document.querySelectorAll('#table tbody tr')].map(
            (r) => [...r.cells].map((c) => c.textContent)),
        matrix: [...document.querySelectorAll('#matrix tbody tr')].map(
            (r) => [r.cells[0].textContent, ...[...r.cells].slice(1).map(
                (c) => c.dataset.fraction || null)]),
        links: document.querySelectorAll('a[href]').length }))()""")
    checks.expect(len(shown["rows"]) == len(results["programs"]),
                  "the tournament page lists %d programs" % len(shown["rows"]))
    for row, program in zip(shown["rows"], results["programs"]):
        want = [program["name"], program["duels"], program["wins"], program["losses"],
                program["draws"], program["aborted"], round(program["rating"]),
                round(program["ratingMargin"])]
        checks.expect(row == [str(v) for v in want], "tournament row %s, the table says %s"
                      % (row, want))
    # Each cell: the row's points against the column over both pairings, as a fraction.
    order = [r[0] for r in shown["matrix"]]
    for r, line in enumerate(shown["matrix"]):
        for c, fraction in enumerate(line[1:]):
            me, other = order[r], order[c]
            if me == other:
                checks.expect(fraction is None, "the matrix scores %s against itself" % me)
                continue
            points = duels = 0
            for p in results["pairs"]:
                n = p["wins1"] + p["wins2"] + p["draws"] + p["aborted"]
                half = 0.5 * (p["draws"] + p["aborted"])
                if (p["tank1"], p["tank2"]) == (me, other):
                    points, duels = points + p["wins1"] + half, duels + n
                elif (p["tank1"], p["tank2"]) == (other, me):
                    points, duels = points + p["wins2"] + half, duels + n
            checks.expect(abs(float(fraction) - points / duels) < 1e-3,
                          "matrix %s against %s shows %s, the pairs give %.3f"
                          % (me, other, fraction, points / duels))
    checks.expect(shown["links"] == 0, "the tournament page links out")
    check_no_addresses(checks, page)


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    korvanta, demo, data_file, work = (os.path.abspath(a) for a in sys.argv[1:])
    chromium = find_chromium()
    if not chromium:
        print("SKIP: no chromium found on PATH or in KORVANTA_CHROMIUM; the pages were not checked")
        return SKIP
    os.makedirs(work, exist_ok=True)
    checks = Checks()
    sheet = Sheet(data_file)
    profile = tempfile.mkdtemp(prefix="korvanta-chromium-")
    browser = Browser(chromium, profile)
    try:
        # A recorded series and the same series straight from duel.
        trace_file = os.path.join(work, "series.jsonl")
        replay = os.path.join(work, "series.rep")
        duel_page = os.path.join(work, "duel.html")
        replay_page = os.path.join(work, "replay.html")
        series = ["duel", "DEMO", "DEMOFOE", "--field", "DEMO", "--duels", "3"]
        run([korvanta, *series, "--trace", trace_file, "--record", replay, "--html", duel_page],
            demo)
        run([korvanta, "replay", replay, "--html", replay_page], demo)
        trace = read_trace(trace_file)
        for name, page in (("duel", duel_page), ("replay", replay_page)):
            check_no_addresses(checks, page)
            check_battle_page(checks, browser, page, trace, sheet, work, name)
        check_long_duel(checks, browser, korvanta, demo, work)
        check_tournament_page(checks, browser, korvanta, demo, work)
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)
    if checks.faults:
        print("%d faults" % len(checks.faults))
        return 1
    print("the pages show what the trace says")
    return 0


if __name__ == "__main__":
    sys.exit(main())
