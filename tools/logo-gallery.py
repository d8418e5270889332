#!/usr/bin/env python3
"""Renders every built-in text logo with its identifier in Konsole and saves docs/logos.png.

Usage: tools/logo-gallery.py [--program PATH] [--out FILE] [--columns N] [--text] [ID...]

Each logo is printed by the built program itself (`--distro=ID` with an empty layout file in a
private HOME, so the banner is the logo column alone), the logos are set side by side in a grid
with their identifiers below, and the grid is shown in Konsole on a private headless X display
and captured. `--text` prints the grid instead. Naming identifiers renders only those.

Needs (Debian 12): apt-get install --no-install-recommends xvfb x11-utils imagemagick
fonts-dejavu-core konsole
"""
import argparse, os, shutil, subprocess, sys, tempfile, time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CELL = 20  # logo width (at most 18) and two blanks between columns

# Toolbars hidden through a saved window state: Konsole 22.12 ignores the Hidden keys alone.
KONSOLERC = """[General]
ConfigVersion=1
[KonsoleWindow]
RememberWindowSize=false
ShowMenuBarByDefault=false
[MainWindow]
MenuBar=Disabled
StatusBar=Disabled
ToolBarsMovable=Disabled
RestorePositionForNextInstance=false
State=AAAA/wAAAAD9AAAAAQAAAAAAAAAAAAAAAPwCAAAAAvsAAAAiAFEAdQBpAGMAawBDAG8AbQBtAGEAbgBkAHMARABvAGMAawAAAAAA/////wAAATcA////+wAAABwAUwBTAEgATQBhAG4AYQBnAGUAcgBEAG8AYwBrAAAAAAD/////AAAA5gD///8AAAMqAAACHgAAAAQAAAAEAAAACAAAAAj8AAAAAQAAAAIAAAACAAAAFgBtAGEAaQBuAFQAbwBvAGwAQgBhAHIAAAAAAP////8AAAAAAAAAAAAAABwAcwBlAHMAcwBpAG8AbgBUAG8AbwBsAGIAYQByAAAAAKD/////AAAAAAAAAAA=
[MainWindow][Toolbar mainToolBar]
Hidden=true
[MainWindow][Toolbar sessionToolbar]
Hidden=true
[TabBar]
TabBarVisibility=AlwaysHideTabBar
"""


def identifiers():
    names = sorted(os.listdir(os.path.join(ROOT, "src", "asciiarts")))
    return [n[:-4] for n in names if n.endswith(".txt")]


def logo_rows(program, home, ident):
    """The logo column as the program prints it, trailing blanks and empty end rows dropped."""
    out = subprocess.run([program, "--distro=" + ident], cwd=home, capture_output=True,
                         env={"HOME": home, "PATH": "/usr/bin:/bin", "TERM": "xterm-256color"},
                         timeout=20, check=True).stdout.decode("utf-8")
    rows = [r.rstrip() for r in out.split("\n")]
    while rows and not rows[-1]:
        rows.pop()
    return rows


def grid(program, idents, columns):
    with tempfile.TemporaryDirectory() as home:
        os.makedirs(os.path.join(home, ".config", "glimmerpaw"))
        open(os.path.join(home, ".config", "glimmerpaw", "conf"), "w").close()
        logos = [(i, logo_rows(program, home, i)) for i in idents]
    lines = []
    for start in range(0, len(logos), columns):
        band = logos[start:start + columns]
        height = max(len(rows) for _, rows in band)
        for r in range(height):
            cells = [(rows[r] if r < len(rows) else "") for _, rows in band]
            lines.append("".join(c.ljust(CELL) for c in cells).rstrip())
        lines.append("".join(("-- " + i + " ").ljust(CELL - 2, "-") + "  " for i, _ in band).rstrip())
        lines.append("")
    return lines


def shoot(lines, out, font):
    cols = max(len(l) for l in lines) + 1
    rows = len(lines) + 1
    tmp = tempfile.mkdtemp(prefix="logo-gallery.")
    procs = []
    try:
        text = os.path.join(tmp, "grid.txt")
        with open(text, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
        env = dict(os.environ)
        for key in ("XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
            env[key] = os.path.join(tmp, key.lower())
            os.makedirs(env[key], mode=0o700)
        with open(os.path.join(env["XDG_CONFIG_HOME"], "konsolerc"), "w") as f:
            f.write(KONSOLERC)
        r, w = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0",
                                 f"{cols * 16 + 200}x{rows * 32 + 200}x24", "-nolisten", "tcp"],
                                pass_fds=(w,), stderr=subprocess.DEVNULL)
        procs.append(xvfb)
        os.close(w)
        env["DISPLAY"] = ":" + os.read(r, 64).decode().strip()
        os.close(r)
        done = os.path.join(tmp, "done")
        script = os.path.join(tmp, "show.sh")
        with open(script, "w") as f:
            f.write(f"printf '\\033[?25l'; cat '{text}'; touch '{done}'; exec sleep 1000\n")
        env["QT_QPA_PLATFORM"] = "xcb"
        term = subprocess.Popen(
            ["konsole", "--nofork", "--hide-menubar", "--hide-tabbar",
             "-p", f"TerminalColumns={cols}", "-p", f"TerminalRows={rows}",
             "-p", "ShowTerminalSizeHint=false", "-p", "ScrollBarPosition=2",
             "-p", "BlinkingCursorEnabled=false", "-p", "ColorScheme=Breeze",
             "-p", f"Font=DejaVu Sans Mono,{font},-1,5,50,0,0,0,0,0", "-e", "bash", script],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        procs.append(term)
        deadline = time.time() + 30
        while not os.path.exists(done):
            if time.time() > deadline or term.poll() is not None:
                return False
            time.sleep(0.1)
        time.sleep(1.0)
        tree = subprocess.run(["xwininfo", "-root", "-children"], env=env, capture_output=True,
                              text=True, check=True).stdout
        best, geometry = 0, None
        for word in tree.split():
            parts = word.replace("+", "x").split("x")
            if len(parts) == 4 and all(p.lstrip("-").isdigit() for p in parts):
                area = int(parts[0]) * int(parts[1])
                if area > best:
                    best, geometry = area, word
        shot = os.path.join(tmp, "root.png")
        subprocess.run(["import", "-window", "root", shot], env=env, check=True)
        subprocess.run(["/usr/bin/convert", shot, "-crop", geometry, "+repage", "-strip", out],
                       check=True)
        return True
    finally:
        for p in reversed(procs):
            p.terminate()
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--program", help="the built program (default: the newer of build/release "
                    "and build/debug)")
    ap.add_argument("--out", default=os.path.join(ROOT, "docs", "logos.png"))
    ap.add_argument("--columns", type=int, default=8)
    ap.add_argument("--font", type=int, default=10, help="Konsole font size in points")
    ap.add_argument("--text", action="store_true", help="print the grid instead of shooting it")
    ap.add_argument("ids", nargs="*")
    args = ap.parse_args()
    program = args.program
    if program is None:
        # The most recent build, so that a drawing just edited and rebuilt is the one shown.
        built = [os.path.join(ROOT, "build", preset, "glimmerpaw") for preset in ("release", "debug")]
        built = [p for p in built if os.access(p, os.X_OK)]
        if not built:
            sys.exit("logo-gallery: build the program first (cmake --preset release)")
        program = max(built, key=os.path.getmtime)
    lines = grid(os.path.abspath(program), args.ids or identifiers(), args.columns)
    if args.text:
        print("\n".join(lines))
    else:
        # Konsole now and then fails to start on a fresh display; one more try settles it.
        if not any(shoot(lines, os.path.abspath(args.out), args.font) for _ in range(2)):
            sys.exit("logo-gallery: Konsole did not show the grid")
        print(f"logo-gallery: wrote {args.out}")


if __name__ == "__main__":
    main()
