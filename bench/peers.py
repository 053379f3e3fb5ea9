#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: Korvane developers
"""Whole-process timings of Korvane's command-line tools beside the peers a user would compare
them with, in one interleaved run on the same files, all of them real code:

  hl      korvane-hl (runs and --ansi) and KDE's kate-syntax-highlighter (-f ansi) on the first
          50,000 lines of the standard library's modules concatenated, _pydecimal.py,
          pydoc_data/topics.py and an empty file
  find    korvane-find, the window's way (korvane-find --pane: the engine as the find pane drives
          it, the first 20,000 hits made and the others counted), ripgrep (rg -L, which follows
          links as korvane-find does) and grep -rn,
          for "import" and the regular expressions def\\s+_\\w+\\( and [A-Z]\\w+Error (one that
          begins with a class), over copies of the standard library's .py files (on disk and in
          /dev/shm), of the whole /usr/lib/python3.11 (compiled files, libraries and data beside
          the sources) and of ten copies of that tree, and over an empty folder (start-up); the
          hit counts of korvane-find, the window's way and rg are compared
  startup korvane with the sample project and IDLE (idle-python3.11) on a private X server:
          time until the first window is mapped, and the resident memory of the program and
          its children after three seconds of idling; korvane's own resident memory then, by
          what holds it (its mappings as /proc/PID/smaps lists them)
  typing  korvane and IDLE (python3 -m idlelib) on a private X server, each with the first 50,000
          lines of the standard library open and the caret at the end of line 25,000: the
          processor time per typed key of the program and its children (characters typed and
          taken back by xdotool at a steady pace, less what the program spends idling as long)
  shapes  korvane-hl and korvane-parse on hostile shapes (10 MB on one line, an unterminated
          10 MB string, 1,000,000 short lines, 100,000 nested brackets, NUL bytes, lone
          surrogates, invalid UTF-8), beside KDE's highlighter: MB/s and resident memory per
          input byte, also above the tool's resident on an empty file (its floor); a tool still
          running after two minutes is ended and not run again

Each figure is the median of --rounds runs: wall time, processor time (user and system, of the
tool and the threads and children it waited for) and the largest resident set the tool's own
process reached, as /usr/bin/time and the kernel's accounting of it measure them. The tools of one file run one after another in
each round, in an order that turns round every round, so that a change in the machine's load
touches them alike. --load N keeps N processes spinning on the processors while it measures, to
time the tools on a busy machine; the load average is printed before and after. The trees are
built in a temporary folder and removed after.

  python3 bench/peers.py [--build build-release] [--rounds 7] [--load N] [hl] [find] [startup] [typing] [shapes]
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

PYLIB = "/usr/lib/python3.11"


def run(cmd, stdout=None, timeout=600):
    """(wall seconds, max resident KiB, exit status, processor seconds) of one whole process.
    The output goes to a real file: GNU grep stops at the first match when it sees that it
    writes to /dev/null.

    The resident and processor figures are the tool's own, as /usr/bin/time reads them for its
    child: the largest resident set that wait4 reports for a child of this script would include
    the forked copy of Python the tool was started from."""
    if stdout is None:
        stdout = tempfile.TemporaryFile()
    with tempfile.NamedTemporaryFile(mode="r", prefix="korvane-peers-rss-") as rss:
        start = time.perf_counter()
        proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", rss.name, "--"] + cmd, stdout=stdout,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        # A blocking wait (Popen.wait with a timeout polls, in steps of up to 50 ms); a tool that
        # runs past the timeout is ended with everything it started and reported as killed (-9).
        timer = threading.Timer(timeout, os.killpg, (proc.pid, signal.SIGKILL))
        timer.start()
        try:
            # The usage of /usr/bin/time counts the tool it waited for, to the microsecond (its
            # own %U and %S are in hundredths).
            _, status, usage = os.wait4(proc.pid, 0)
        finally:
            timer.cancel()
        wall = time.perf_counter() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
        lines = rss.read().split()
    # GNU time writes "Command exited with non-zero status N" before the figure.
    return wall, int(lines[-1]) if lines else 0, proc.returncode, usage.ru_utime + usage.ru_stime


def count_lines(cmd):
    out = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    return out.count(b"\n")


def pane_hits(cmd):
    """The hits of korvane-find --pane, made or counted, as its --stats line gives them."""
    err = subprocess.run(cmd[:1] + ["--stats"] + cmd[1:], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE).stderr
    for line in err.decode(errors="replace").splitlines():
        if " hits in " in line:
            return int(line.split("korvane-find: ")[-1].split()[0])
    return -1


def ms(values):
    return f"{statistics.median(values) * 1000:.0f} ms ({min(values) * 1000:.0f}–{max(values) * 1000:.0f})"


def table(title, rows):
    print(f"\n## {title}\n")
    print("| work | tool | wall p50 (min–max) | processor p50 (min–max) | resident p50 | exit |")
    print("| --- | --- | --- | --- | --- | --- |")
    for work, tool, walls, rss, codes, cpus in rows:
        print(f"| {work} | {tool} | {ms(walls)} | {ms(cpus)} | {statistics.median(rss) / 1024:.1f} MB | "
              f"{sorted(set(codes))} |")


def interleaved(jobs, rounds, timeout=600):
    """jobs: list of (work, tool, cmd). Runs each round's jobs in alternating order; a job that
    ran past the timeout once is not run again."""
    results = {(w, t): ([], [], [], []) for w, t, _ in jobs}
    for r in range(rounds):
        order = jobs if r % 2 == 0 else list(reversed(jobs))
        for work, tool, cmd in order:
            if -9 in results[(work, tool)][2]:
                continue
            wall, rss, code, cpu = run(cmd, timeout=timeout)
            for values, value in zip(results[(work, tool)], (wall, rss, code, cpu)):
                values.append(value)
    return [(w, t, *results[(w, t)]) for w, t, _ in jobs]


def stdlib_modules():
    """The standard library's .py files (not the installed packages), relative, in order."""
    return sorted(os.path.relpath(os.path.join(d, f), PYLIB) for d, _, names in os.walk(PYLIB) for f in names
                  if f.endswith(".py") and "-packages" not in d)


def stdlib_lines(work, count=50000):
    """The first `count` lines of the standard library's modules, one after another."""
    lines = []
    for rel in stdlib_modules():
        with open(os.path.join(PYLIB, rel), "rb") as f:
            lines += f.read().splitlines(keepends=True)
        if len(lines) >= count:
            break
    path = os.path.join(work, "stdlib50k.py")
    with open(path, "wb") as f:
        f.writelines(lines[:count])
    return path


def bench_hl(args, work):
    real = stdlib_lines(work)
    empty = os.path.join(work, "empty.py")
    open(empty, "w").close()
    files = [("50,000 lines of the standard library", real), ("_pydecimal.py", f"{PYLIB}/_pydecimal.py"),
             ("pydoc_data/topics.py", f"{PYLIB}/pydoc_data/topics.py"), ("empty file", empty)]
    hl = os.path.join(args.build, "tools/korvane-hl/korvane-hl")
    jobs = []
    for name, path in files:
        jobs.append((name, "korvane-hl --ansi", [hl, "--ansi", path]))
        jobs.append((name, "korvane-hl (runs)", [hl, path]))
        jobs.append((name, "kate-syntax-highlighter -f ansi", ["kate-syntax-highlighter", "-s", "Python", "-f", "ansi", path]))
    rows = interleaved(jobs, args.rounds)
    table("Whole-process highlighting", rows)
    print("\nratio (kate p50 / korvane-hl --ansi p50), wall and processor:")
    by = {(w, t): (walls, cpus) for w, t, walls, _, _, cpus in rows}
    for name, _ in files:
        k = by[(name, "korvane-hl --ansi")]
        p = by[(name, "kate-syntax-highlighter -f ansi")]
        print(f"  {name}: {statistics.median(p[0]) / statistics.median(k[0]):.2f}x wall, "
              f"{statistics.median(p[1]) / max(statistics.median(k[1]), 1e-9):.2f}x processor")


def copy_sources(sources):
    for rel in stdlib_modules():
        os.makedirs(os.path.dirname(os.path.join(sources, rel)), exist_ok=True)
        shutil.copyfile(os.path.join(PYLIB, rel), os.path.join(sources, rel))


def stdlib_trees(work, memory):
    """(name, folder) of the trees the find part searches, made in `work`: the standard
    library's .py files, the same in memory (in `memory`, a folder in /dev/shm, so that each
    round reads them from the page cache alone), the whole library folder (links kept as links),
    and ten copies of it."""
    sources = os.path.join(work, "stdlib-py")
    copy_sources(sources)
    cached = os.path.join(memory, "stdlib-py")
    copy_sources(cached)
    whole = os.path.join(work, "python3.11")
    shutil.copytree(PYLIB, whole, symlinks=True)
    ten = os.path.join(work, "ten")
    for i in range(10):
        shutil.copytree(whole, os.path.join(ten, f"copy{i}"), symlinks=True)
    files = lambda root: sum(len(f) for _, _, f in os.walk(root))
    size = lambda root: sum(os.path.getsize(os.path.join(d, f)) for d, _, names in os.walk(root) for f in names
                            if not os.path.islink(os.path.join(d, f)))
    return [(f"{name} ({files(root)} files, {size(root) / 1e6:.0f} MB)", root)
            for name, root in (("the library's .py files", sources),
                               ("the library's .py files in /dev/shm", cached),
                               ("the whole library folder", whole), ("ten copies of the library folder", ten))]


def bench_find(args, work):
    with tempfile.TemporaryDirectory(prefix="korvane-peers-", dir="/dev/shm") as memory:
        find_in_trees(args, work, memory)


def find_in_trees(args, work, memory):
    trees = stdlib_trees(work, memory)
    find = os.path.join(args.build, "tools/korvane-find/korvane-find")
    patterns = [("\"import\"", "import", False), ("regex def\\s+_\\w+\\(", r"def\s+_\w+\(", True),
                ("regex [A-Z]\\w+Error", r"[A-Z]\w+Error", True)]
    jobs = []
    for tree, root in trees:
        for name, pattern, regex in patterns:
            work_name = f"{name}, {tree}"
            jobs.append((work_name, "korvane-find", [find] + (["--regex"] if regex else []) + [pattern, root]))
            jobs.append((work_name, "korvane-find --pane",
                         [find, "--pane"] + (["--regex"] if regex else []) + [pattern, root]))
            jobs.append((work_name, "rg -L -n", ["rg", "-L", "-n", "--no-heading", "-e", pattern, root]))
            jobs.append((work_name, "grep -rn", ["grep", "-rn"] + (["-E"] if regex else ["-F"]) + ["-e", pattern, root]))
    empty = os.path.join(work, "empty-folder")
    os.makedirs(empty, exist_ok=True)
    startup = [("empty folder", "korvane-find", [find, "import", empty]),
               ("empty folder", "rg -L -n", ["rg", "-L", "-n", "--no-heading", "-e", "import", empty]),
               ("empty folder", "grep -rn", ["grep", "-rn", "-F", "-e", "import", empty])]
    rows = interleaved(jobs + startup, args.rounds)
    table("Find in copies of the standard library", rows)
    print("\nhits (lines printed, one per match; the window's way counts those it does not make) and "
          "ratios to rg -L (p50 wall, p50 processor) of korvane-find and of the window's way:")
    by = {(w, t): (walls, cpus) for w, t, walls, _, _, cpus in rows}
    ratio = lambda work_name, tool, k: (statistics.median(by[(work_name, tool)][k])
                                        / max(statistics.median(by[(work_name, "rg -L -n")][k]), 1e-9))
    both = lambda work_name, tool: f"{ratio(work_name, tool, 0):.2f}x wall, {ratio(work_name, tool, 1):.2f}x processor"
    print(f"  start-up (empty folder): {both('empty folder', 'korvane-find')}")
    for i in range(0, len(jobs), 4):
        work_name = jobs[i][0]
        counts = [count_lines(jobs[i][2]), pane_hits(jobs[i + 1][2])] + [
            count_lines(jobs[i + k][2][:1] + ["-o"] + jobs[i + k][2][1:]) for k in (2, 3)]
        same = "equal" if counts[0] == counts[1] == counts[2] else "DIFFERENT"
        print(f"  {work_name}: korvane-find {counts[0]}, window's way {counts[1]}, rg {counts[2]} ({same}), "
              f"grep {counts[3]}; korvane-find {both(work_name, 'korvane-find')}; "
              f"window's way {both(work_name, 'korvane-find --pane')}")


def write_shapes(work):
    mb = 1 << 20
    shapes = {
        "10 MB on one line": b"x = 1; " * (10 * mb // 7),
        "unterminated 10 MB string": b"s = \"" + b"a" * (10 * mb),
        "1,000,000 short lines": b"x = 1\n" * 1_000_000,
        "100,000 nested brackets": b"x = " + b"(" * 100_000 + b")" * 100_000 + b"\n",
        "NUL bytes": b"x = \x00\x00 + 1\n" * 500_000,
        "lone surrogates": ("s = '\ud800' + \"\udfff\"\n" * 300_000).encode("utf-8", "surrogatepass"),
        "invalid UTF-8": b"x = '\xff\xfe\xc3' # \x80\x80\n" * 300_000,
    }
    paths = []
    for name, data in shapes.items():
        path = os.path.join(work, name.replace(" ", "_").replace(",", "") + ".py")
        with open(path, "wb") as f:
            f.write(data)
        paths.append((name, path, len(data)))
    return paths


def bench_shapes(args, work):
    hl = os.path.join(args.build, "tools/korvane-hl/korvane-hl")
    parse = os.path.join(args.build, "tools/korvane-parse/korvane-parse")
    shapes = write_shapes(work)
    # An empty file gives each tool's floor (its libraries and start): a small shape's resident
    # is mostly that, so each row also says what the shape holds above it.
    empty = os.path.join(work, "empty.py")
    open(empty, "wb").close()
    shapes.append(("empty file", empty, 0))
    jobs = []
    for name, path, _ in shapes:
        jobs.append((name, "korvane-hl", [hl, path]))
        jobs.append((name, "korvane-parse", [parse, path]))
        jobs.append((name, "kate-syntax-highlighter -f ansi", ["kate-syntax-highlighter", "-s", "Python", "-f", "ansi", path]))
    # KDE's highlighter takes many minutes on a long line; what runs past two minutes is cut off.
    rows = interleaved(jobs, max(1, args.rounds // 2), timeout=120)
    table("Hostile shapes", rows)
    print("\n| shape | size | tool | MB/s | resident / input | (resident − empty file's) / input |")
    print("| --- | --- | --- | --- | --- | --- |")
    sizes = {name: size for name, _, size in shapes}
    floors = {tool: statistics.median(rss) for work_name, tool, _, rss, codes, _ in rows
              if work_name == "empty file" and rss and -9 not in codes}
    for work_name, tool, walls, rss, codes, _ in rows:
        size = sizes[work_name]
        if size == 0:
            print(f"| {work_name} | 0 | {tool} | {statistics.median(walls) * 1000:.0f} ms | "
                  f"{statistics.median(rss) / 1024:.1f} MB | — |")
            continue
        if -9 in codes:
            print(f"| {work_name} | {size / 1e6:.1f} MB | {tool} | under {size / 1e6 / max(walls):.2f} "
                  f"(not done in {max(walls):.0f} s) | — | — |")
            continue
        above = (f"{(statistics.median(rss) - floors[tool]) * 1024 / size:.1f}x" if tool in floors else "—")
        print(f"| {work_name} | {size / 1e6:.1f} MB | {tool} | {size / 1e6 / statistics.median(walls):.1f} | "
              f"{statistics.median(rss) * 1024 / size:.1f}x | {above} |")


def tree_rss_kib(pid):
    """Resident memory of a process and its descendants, in KiB."""
    total = 0
    pids = [pid]
    while pids:
        p = pids.pop()
        try:
            with open(f"/proc/{p}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1])
            with open(f"/proc/{p}/task/{p}/children") as f:
                pids += [int(c) for c in f.read().split()]
        except OSError:
            pass
    return total


# What holds a process's resident memory, by its mappings: (share, test on the mapping's path).
SHARES = [
    ("the program", lambda path, program: path == program),
    ("Python's library", lambda path, program: os.path.basename(path).startswith("libpython")),
    ("Python's extension modules, OpenSSL", lambda path, program: "/lib-dynload/" in path or "-packages/" in path
     or os.path.basename(path).startswith(("libcrypto.", "libssl."))),
    ("Qt's libraries and plug-ins", lambda path, program: os.path.basename(path).startswith("libQt6")
     or "/qt6/plugins/" in path),
    ("other libraries", lambda path, program: ".so" in os.path.basename(path)),
    ("the X server's image of the window (shared)",
     lambda path, program: "memfd:xorg" in path or path.startswith("/SYSV")),
    ("heap, stacks, Python's objects (anonymous)", lambda path, program: path in ("", "[heap]", "[stack]")
     or path.startswith("[anon")),
    ("fonts and other files", lambda path, program: True),
]


def resident_shares_kib(pid):
    """{share: resident KiB} of one process, by SHARES."""
    program = os.path.realpath(f"/proc/{pid}/exe")
    totals = dict.fromkeys((name for name, _ in SHARES), 0)
    share = None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            fields = line.split()
            if fields and "-" in fields[0] and not fields[0].endswith(":"):
                path = " ".join(fields[5:])
                share = next(name for name, test in SHARES if test(path, program))
            elif fields and fields[0] == "Rss:":
                totals[share] += int(fields[1])
    return totals


def first_window(cmd, name, env, timeout=30, shares=None):
    """(seconds until a window whose title holds `name` is mapped, resident KiB after idling);
    the program's own resident memory by share is added to the dict `shares`, if given."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    mapped = None
    try:
        while time.perf_counter() - start < timeout:
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], env=env,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
            if out.strip():
                mapped = time.perf_counter() - start
                break
            time.sleep(0.005)
        time.sleep(3)
        rss = tree_rss_kib(proc.pid)
        if shares is not None:
            for share, kib in resident_shares_kib(proc.pid).items():
                shares.setdefault(share, []).append(kib)
    finally:
        proc.kill()
        proc.wait()
    return mapped, rss


def bench_startup(args, work):
    display = ":%d" % (200 + os.getpid() % 500)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1)
        home = os.path.join(work, "home")
        os.makedirs(home, exist_ok=True)
        env = dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        env.pop("QT_QPA_PLATFORM", None)
        project = os.path.join(work, "Hello")
        shutil.copytree(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "Hello"), project)
        korvane = os.path.join(args.app_build or args.build, "app/korvane")
        jobs = [("korvane examples/Hello", "Hello", [korvane, os.path.join(project, "Hello.korvane")])]
        if shutil.which("idle-python3.11"):
            jobs.append(("IDLE (idle-python3.11)", "IDLE Shell", ["idle-python3.11"]))
        results = {name: ([], []) for name, _, _ in jobs}
        shares = {}
        for r in range(max(1, args.rounds // 2)):
            for name, title, cmd in (jobs if r % 2 == 0 else list(reversed(jobs))):
                mapped, rss = first_window(cmd, title, env, shares=shares if cmd[0] == korvane else None)
                if mapped is not None:
                    results[name][0].append(mapped)
                results[name][1].append(rss)
        print("\n## Start-up to the first window, and memory after idling\n")
        print("| program | first window mapped p50 (min–max) | resident after 3 s p50 |")
        print("| --- | --- | --- |")
        for name, (maps, rss) in results.items():
            shown = (f"{statistics.median(maps) * 1000:.0f} ms ({min(maps) * 1000:.0f}–{max(maps) * 1000:.0f})"
                     if maps else "no window")
            print(f"| {name} | {shown} | {statistics.median(rss) / 1024:.0f} MB |")
        print("\n### korvane's own resident memory after 3 s, by what holds it (p50)\n")
        print("| share | resident p50 (min–max) |")
        print("| --- | --- |")
        for share, kibs in shares.items():
            print(f"| {share} | {statistics.median(kibs) / 1024:.1f} MB ({min(kibs) / 1024:.1f}–{max(kibs) / 1024:.1f}) |")
        totals = [sum(round_kibs) for round_kibs in zip(*shares.values())]
        if totals:
            print(f"| all | {statistics.median(totals) / 1024:.1f} MB |")
    finally:
        xvfb.kill()
        xvfb.wait()


def tree_cpu_seconds(pid):
    """Processor time (user and system) of a process and its descendants so far, in seconds."""
    ticks = os.sysconf("SC_CLK_TCK")
    total = 0
    pids = [pid]
    while pids:
        p = pids.pop()
        try:
            with open(f"/proc/{p}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
            for task in os.listdir(f"/proc/{p}/task"):
                with open(f"/proc/{p}/task/{task}/children") as f:
                    pids += [int(c) for c in f.read().split()]
        except OSError:
            pass
    return total / ticks


def xdotool(env, *args):
    return subprocess.run(["xdotool", *args], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          text=True).stdout.strip()


def settled(pid, at_least, limit=90):
    """Waits `at_least` seconds, then until the process tree has spent under 2% of a processor
    over a second (a large file's colouring done), at most `limit` seconds."""
    time.sleep(at_least)
    start = time.perf_counter()
    while time.perf_counter() - start < limit:
        before = tree_cpu_seconds(pid)
        time.sleep(1)
        if tree_cpu_seconds(pid) - before < 0.02:
            return


def typing_round(cmd, title, env, goto_line, keys, settle=3.0, idle=4.0, shot=None):
    """Starts `cmd`, waits for its window titled `title` and `settle` seconds more, puts the caret
    in place (goto_line(window, pid)), then answers (processor seconds per key, keys typed): the
    processor time of typing `keys` less that of idling as long. `shot`: a screenshot's path."""
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = ""
        start = time.perf_counter()
        while not window and time.perf_counter() - start < 60:
            window = xdotool(env, "search", "--onlyvisible", "--name", title).split("\n")[0]
            time.sleep(0.1)
        if not window:
            return None
        settled(proc.pid, settle)
        xdotool(env, "windowfocus", "--sync", window)
        goto_line(window, proc.pid)
        settled(proc.pid, 2)
        before = tree_cpu_seconds(proc.pid)
        time.sleep(idle)
        idle_rate = (tree_cpu_seconds(proc.pid) - before) / idle
        began = time.perf_counter()
        before = tree_cpu_seconds(proc.pid)
        # Ten characters typed and taken back with Backspace, over and over: single letters between
        # operators (no word grows long enough to ask for completions), and a line that never
        # outgrows the view, so that neither window scrolls.
        typed = 0
        while typed < keys:
            text = "".join(f"{chr(ord('a') + (typed // 2 + i) % 26)}{'+-*'[i % 3]}" for i in range(5))
            subprocess.run(["xdotool", "type", "--delay", "40", text], env=env, stderr=subprocess.DEVNULL)
            subprocess.run(["xdotool", "key", "--delay", "40", "--repeat", str(len(text)), "BackSpace"], env=env,
                           stderr=subprocess.DEVNULL)
            typed += 2 * len(text)
        time.sleep(1.0)  # the last keys' deferred work
        spent = tree_cpu_seconds(proc.pid) - before - idle_rate * (time.perf_counter() - began)
        if shot:
            subprocess.run(["import", "-window", "root", shot], env=env, stderr=subprocess.DEVNULL)
        return spent / typed, typed
    finally:
        proc.kill()
        proc.wait()


def bench_typing(args, work):
    display = ":%d" % (700 + os.getpid() % 200)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1)
        home = os.path.join(work, "typing-home")
        os.makedirs(home, exist_ok=True)
        env = dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        env.pop("QT_QPA_PLATFORM", None)
        project = os.path.join(work, "Typing")
        here = os.path.dirname(os.path.abspath(__file__))
        shutil.copytree(os.path.join(here, "..", "examples", "Hello"), project)
        big = os.path.join(project, "source", "main.py")
        shutil.copyfile(stdlib_lines(work), big)
        korvane_file = os.path.join(project, "Hello.korvane")
        with open(big, "rb") as f:
            line = f.read().splitlines()[24999].decode("utf-8", "replace")
        print(f"\n## Typing at the end of line 25,000 of 50,000 (the line: {line.strip()[:60]!r})\n")

        def korvane_goto(window, pid):
            # Korvane has no Go to Line: from the first line, 24,999 lines down.
            xdotool(env, "key", "ctrl+Home")
            xdotool(env, "key", "--delay", "0", "--repeat", "24999", "Down")
            settled(pid, 1)
            xdotool(env, "key", "End")

        def idle_goto(window, pid):
            # IDLE's Go to Line (Ctrl+G in its keys for Unix) asks in a window of its own.
            xdotool(env, "key", "ctrl+g")
            dialog = xdotool(env, "search", "--sync", "--onlyvisible", "--name", "Go To Line").split("\n")[0]
            xdotool(env, "windowfocus", "--sync", dialog)
            subprocess.run(["xdotool", "type", "--delay", "30", "25000"], env=env, stderr=subprocess.DEVNULL)
            xdotool(env, "key", "Return")
            time.sleep(1.5)
            xdotool(env, "windowfocus", "--sync", window)
            xdotool(env, "key", "End")

        korvane = os.path.join(args.app_build or args.build, "app/korvane")
        jobs = [("korvane", [korvane, korvane_file], "main.py", korvane_goto),
                ("IDLE (/usr/bin/python3 -m idlelib)", ["/usr/bin/python3", "-m", "idlelib", big], "main.py",
                 idle_goto)]
        results = {name: [] for name, *_ in jobs}
        for r in range(max(1, args.rounds // 2)):
            for name, cmd, title, goto in (jobs if r % 2 == 0 else list(reversed(jobs))):
                shot = (os.path.join(args.shots, f"typing-{name.split()[0]}-{r}.png") if args.shots else None)
                got = typing_round(cmd, title, env, goto, 200, shot=shot)
                if got:
                    results[name].append(got[0])
        print("| program | processor per key p50 (min–max) | rounds |")
        print("| --- | --- | --- |")
        for name, values in results.items():
            shown = ms(values) if values else "no window"
            print(f"| {name} | {shown} | {len(values)} |")
    finally:
        xvfb.kill()
        xvfb.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build-release")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--app-build", help="the build tree whose app/korvane the start-up part runs (default --build)")
    parser.add_argument("--shots", help="a folder for a screenshot of each typing round's window after typing")
    parser.add_argument("--load", type=int, default=0, help="processes kept spinning while measuring")
    parser.add_argument("parts", nargs="*", default=["hl", "find", "startup", "typing", "shapes"])
    args = parser.parse_args()
    for tool in ("kate-syntax-highlighter", "rg", "grep", "/usr/bin/time"):
        if not shutil.which(tool):
            sys.exit(f"peers.py: {tool} is not installed (scripts/install-deps installs the peers)")
    spinners = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(args.load)]
    try:
        print(f"load average before: {os.getloadavg()}; {args.load} spinning processes")
        with tempfile.TemporaryDirectory(prefix="korvane-peers-") as work:
            for part in args.parts:
                {"hl": bench_hl, "find": bench_find, "startup": bench_startup, "typing": bench_typing,
                 "shapes": bench_shapes}[part](args, work)
        print(f"\nload average after: {os.getloadavg()}")
    finally:
        for spinner in spinners:
            spinner.kill()
            spinner.wait()


if __name__ == "__main__":
    main()
