#!/usr/bin/env python3
"""Writes tests/scenarios/tap-every-button.scn: a tour of the shipped book that
taps every button of every lesson page once and expects the recording it
starts, a strip or a sound, and on a sample of pages that the button being
heard lights up.

Run it after the pages of the pack change (vt-generate --out content first):

    tools/write-tap-tour.py build/debug/velmi-torvel

It plays the pages in the headless app twice: once to learn where each button
stands as the page scrolls, once to hear what each tap starts. A button whose
tap starts nothing stops it with the page and the button's path.
"""
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PACK = os.path.join(ROOT, "content")
OUT = os.path.join(ROOT, "tests", "scenarios", "tap-every-button.scn")

HEADER_H, NAV_TOP, CUE_H = 112, 1196, 44
CONTAINERS = {"btnCon1", "btnCon2", "btnCon3", "mcBtnCon"}
PANEL = "mcTarjuma6"
# Pages whose first word is checked lit while it is heard, and how: the app's glow
# under the button, or the layout's own indicator strip on its label.
LIGHT_SAMPLE = {3: "glow", 9: "glow", 24: "glow", 28: "indicator", 41: "glow", 53: "indicator",
                58: "glow", 60: "glow", 62: "glow", 54: "glow"}


def library():
    with open(os.path.join(PACK, "library.json"), encoding="utf-8") as f:
        return json.load(f)


def kind(lib, symbol):
    d = symbol if isinstance(symbol, dict) else lib["symbols"].get(symbol, {})
    return d.get("kind")


def page_layout(lib, page):
    for p in lib["symbols"]["mcCon_18"]["children"]:
        if p.get("name") in ("layout", "clip") and p.get("frames", [0, 0])[0] == page:
            return p["name"], p["symbol"]
    return None, None


def buttons_of(lib, page):
    """Paths of the page's buttons below the book, in the layout's order."""
    instance, symbol = page_layout(lib, page)
    if not isinstance(symbol, str) or symbol not in lib["symbols"]:
        return []
    out = []
    for c in lib["symbols"][symbol].get("children", []):
        name = c.get("name")
        if not name or c.get("visible") is False:
            continue
        if name in CONTAINERS:
            box = c["symbol"] if isinstance(c["symbol"], dict) else lib["symbols"][c["symbol"]]
            for b in box.get("children", []):
                if b.get("name") and kind(lib, b["symbol"]) == "button":
                    out.append(f"mcCon/{instance}/{name}/{b['name']}")
        elif kind(lib, c["symbol"]) == "button":
            out.append(f"mcCon/{instance}/{name}")
    # The translation reveal opens a panel over the page: it goes last.
    out.sort(key=lambda path: path.endswith("btnTarguma"))
    return out


def run(app, lines):
    with tempfile.TemporaryDirectory() as tmp:
        scn = os.path.join(tmp, "probe.scn")
        with open(scn, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")
        done = subprocess.run([app, "--headless", "--trace", "--scenario", scn, "--content", PACK, "--data",
                               os.path.join(tmp, "data"), "--fresh-data", "--shots", tmp],
                              env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if done.returncode != 0:
            sys.exit("the probe failed:\n" + done.stdout[-3000:])
        # One stream, in the order the runner wrote it: the dumps and the effects they frame.
        return done.stdout.splitlines()


def start():
    return ["launch", "tap mcPlay", "wait 1100"]


def scroll():
    """A slow drag up by 500 on the page's left margin, then the content settles."""
    lines = ["press 20 1000"]
    for i in range(1, 11):
        lines += [f"move 20 {1000 - 50 * i}", "wait 30"]
    # Held still before the release, so the content does not fly on.
    return lines + ["wait 500", "move 20 500", "wait 500", "release 20 500", "wait 2500"]


def bounds(lines, name):
    """Stage bounds of the dumped object `name`: the four numbers after its visibility."""
    for line in lines:
        parts = line.strip().split()
        if parts and parts[0] == name:
            for i, p in enumerate(parts):
                if p in ("yes", "no") and len(parts) >= i + 5:
                    return tuple(map(float, parts[i + 1:i + 5]))
    return None


def plan_page(app, lib, page, buttons):
    """For each button, how many scrolls put its centre inside the window."""
    instance, _ = page_layout(lib, page)
    if instance == "layout":
        return {b: 0 for b in buttons}
    probe = start() + goto(page) + ["wait 1500"]
    drags = 10
    for d in range(drags + 1):
        if d:
            probe += scroll()
        probe += [f"dump {b}" for b in buttons] + ["dump mcCon/mcMask"]
    out, block, blocks = run(app, probe), [], []
    for line in out:
        block.append(line)
        if line.startswith("mcMask "):
            blocks.append(block)
            block = []
    window = bounds(blocks[0], "mcMask")
    bottom = window[1] + window[3] - 24
    plan = {}
    for d, lines in enumerate(blocks):
        # Each dump begins with its button's own line, in the order the dumps were asked.
        j = 0
        for line in lines:
            if j == len(buttons):
                break
            name = buttons[j].split("/")[-1]
            box = bounds([line], name)
            if not box:
                continue
            if buttons[j] not in plan and HEADER_H + 24 < box[1] + box[3] / 2 < bottom:
                plan[buttons[j]] = d
            j += 1
    missing = [b for b in buttons if b not in plan]
    if missing:
        sys.exit(f"page {page}: no scroll brings these into the window: {missing}")
    return plan


def goto(page, previous=1):
    """On from page `previous` to `page`, a tap of the next button a page."""
    return ["tap btnNext", "wait 100"] * (page - previous)


def tour(lib, pages, plans):
    lines, previous = start(), 1
    for page in pages:
        # A page that scrolls eases back from where the page before was left: let it settle.
        lines += [f"# page {page}"] + goto(page, previous) + ["wait 1500"]
        previous = page
        lines.append(f"expect frame mcCon {page}")
        at = 0
        for b in sorted(pages[page], key=lambda b: plans[page][b]):
            while at < plans[page][b]:
                lines += scroll()
                at += 1
            lines.append(("tap", b))
    return lines


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    app = sys.argv[1]
    lib = library()
    pages, plans = {}, {}
    for page in range(2, 64):
        buttons = buttons_of(lib, page)
        if buttons:
            pages[page] = buttons
            plans[page] = plan_page(app, lib, page, buttons)
    steps = tour(lib, pages, plans)
    # Hear what each tap starts: a dump of the button marks where its effects begin.
    probe = []
    for s in steps:
        probe += [f"dump {s[1]}", f"tap {s[1]}", "wait 50"] if isinstance(s, tuple) else [s]
    taps = [s[1] for s in steps if isinstance(s, tuple)]
    heard, current, k = {}, None, 0
    for line in run(app, probe):
        first = line.split(" ")[0] if line and not line.startswith(" ") else ""
        if k < len(taps) and first == taps[k].split("/")[-1] and bounds([line], first):
            current, k = k, k + 1
        elif current is not None and (line.startswith("sound ") or line.startswith("strip ")):
            heard.setdefault(current, []).append(line)
    write(steps, heard)


def write(steps, heard):
    out = ["# Every button of every lesson page, tapped once: each starts a recording, a",
           "# strip at its label or a sound asset; on a sample of pages the button being",
           "# heard lights up. Written by tools/write-tap-tour.py; rerun it after the pages change."]
    page, lit_done, silent, k = 0, set(), [], -1
    for s in steps:
        if not isinstance(s, tuple):
            if s.startswith("# page "):
                page = int(s.split()[2])
            out.append(s)
            continue
        path = s[1]
        name = path.split("/")[-1]
        k += 1
        effects = heard.get(k, [])
        if not effects:
            silent.append(f"page {page}: {path}")
            continue
        out += ["mark", f"tap {path}", f"expect effect \"{effects[0]}\""]
        if name == "btnTarguma":
            out += ["wait 100", f"expect visible {path.rsplit('/', 1)[0]}/{PANEL} yes",
                    f"tap {path.rsplit('/', 1)[0]}/{PANEL}", f"expect visible {path.rsplit('/', 1)[0]}/{PANEL} no"]
        how = LIGHT_SAMPLE.get(page)
        in_container = path.split("/")[2] in CONTAINERS
        if how and page not in lit_done and (in_container or how == "glow"):
            lit_done.add(page)
            if how == "glow":
                out += ["wait 100", f"expect visible {path}Glow yes"]
                if page == min(LIGHT_SAMPLE):
                    # Loop mode is on at start, so the word repeats: the pause puts it out.
                    out += ["wait 3000", f"expect visible {path}Glow yes", "tap btnPause", "wait 100",
                            f"expect visible {path}Glow no"]
            else:
                layout = "/".join(path.split("/")[:2])
                label = "_" + name.replace("btn", "", 1)
                indicator = {28: "mcIndi1", 53: "mcInd"}.get(page, "mcIndi")
                out += ["# the layout's own indicator stands on the word's label",
                        f"expect frame {layout}/{indicator} {label}"]
    if silent:
        sys.exit("these buttons start nothing:\n" + "\n".join(silent))
    with open(OUT, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    print(f"{OUT}: {sum(1 for l in out if l.startswith('tap mcCon/'))} taps")


if __name__ == "__main__":
    main()
