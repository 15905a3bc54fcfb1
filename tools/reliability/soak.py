#!/usr/bin/env python3
"""Soak: one program plays for a long time (scripted, --fixed-step, offline): every round switches
tab, scrolls, opens a picture, paints a few diamonds and leaves; every fourth round starts a new
session (away longer than a session), every sixth finishes its picture through the win window.
After every round, back on the library tab, it samples the resident memory and what is alive
(game objects, textures, textures on the renderer) and writes them to a CSV file; at the end it
prints the curve (one line per few minutes) and compares the start with the end.

    tools/reliability/soak.py [--build DIR] [--minutes 30] [--csv FILE]

Exit status 1 when resident memory grew beyond noise (more than 8 MiB and 5 % between the median
of the first and the last fifth of the run after the first three minutes) or when the objects or
the textures besides the menu's cell cache (a bounded cache of 256) keep growing at the menu (the
last fifth's smallest count above the first fifth's largest).
"""
import argparse
import csv
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import play  # noqa: E402

TABS = ["MyWorks", "Daily", "Camera", "Library"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--minutes", type=float, default=30)
    parser.add_argument("--csv", default=None)
    args = parser.parse_args()
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    game = os.path.join(root, args.build, "pixelgem")
    work = tempfile.mkdtemp(prefix="pixelgem-soak.")
    out = args.csv or os.path.join(work, "soak.csv")
    samples = []
    errors = 0
    start = time.monotonic()
    try:
        with play.Program(game, os.path.join(work, "private"), ["--offline", "--developer"],
                          stderr_path=os.path.join(work, "program.log")) as p, open(out, "w", newline="") as f:
            writer = csv.writer(f)
            writer.writerow(["seconds", "round", "rss_kib", "objects", "textures", "device_textures", "thumbnails"])
            p.start_up()
            rnd = 0
            failed_in_a_row = 0
            while time.monotonic() - start < args.minutes * 60:
                rnd += 1
                try:
                    play_round(p, rnd)
                    failed_in_a_row = 0
                except play.PlayError as e:
                    errors += 1
                    failed_in_a_row += 1
                    print("round %d: %s" % (rnd, e), flush=True)
                    if failed_in_a_row >= 5:
                        print("five rounds in a row failed; stopping")
                        return 1
                    p.back_to_menu(real_seconds=120)
                if p.proc.poll() is not None:
                    print("the program ended (status %s)" % p.proc.returncode)
                    return 1
                if p.state()["menu"]["tab"] != "Library":
                    p.tab("Library")
                s = p.state()
                memory = s.get("memory") or {}
                row = [round(time.monotonic() - start, 1), rnd, p.rss_kib(), memory.get("objects", -1),
                       memory.get("textures", -1), memory.get("deviceTextures", -1),
                       (s.get("menu") or {}).get("thumbnails", 0)]
                samples.append(row)
                writer.writerow(row)
                f.flush()
            status = p.quit()
            if status != 0:
                print("the program ended with status %d" % status)
                return 1
    finally:
        shutil.rmtree(os.path.join(work, "private"), ignore_errors=True)
    return report(samples, errors, out, args.minutes)


def play_round(p, rnd):
    p.tab(TABS[rnd % len(TABS)])
    p.scroll(250)
    p.scroll(-250)
    p.tab("Library")
    # Scroll further down every round (back up after 8) so the rounds meet different pictures.
    for _ in range(rnd % 8):
        p.scroll(350)
    p.open_picture(rnd)
    p.paint(6)
    if rnd % 6 == 0 and p.tap_widget("force_win"):
        p.ok("wait 4")
        p.back_to_menu()
    else:
        p.leave_game()
    for _ in range(rnd % 8):
        p.scroll(-350)
    if rnd % 4 == 0:
        p.new_session()


def report(samples, errors, out, minutes):
    warm = [s for s in samples if s[0] >= min(180, minutes * 60 / 5)]
    print("soak: %d rounds in %.1f min, %d rounds with a play error; samples in %s"
          % (samples[-1][1] if samples else 0, (samples[-1][0] / 60) if samples else 0, errors, out))
    print("%8s %7s %10s %8s %9s %15s %11s" % ("minute", "round", "rss MiB", "objects", "textures", "device textures",
                                              "thumbnails"))
    step = max(1, len(samples) // 12)
    for s in samples[::step] + ([samples[-1]] if samples and (len(samples) - 1) % step else []):
        print("%8.1f %7d %10.1f %8d %9d %15d %11d" % (s[0] / 60, s[1], s[2] / 1024, s[3], s[4], s[5], s[6]))
    if len(warm) < 10:
        print("too few samples after warming up")
        return 1
    fifth = max(2, len(warm) // 5)
    first, last = warm[:fifth], warm[-fifth:]
    rss0, rss1 = statistics.median(r[2] for r in first), statistics.median(r[2] for r in last)
    noise = max(r[2] for r in warm) - min(r[2] for r in warm)
    growth = rss1 - rss0
    print("resident memory: median %.1f MiB at the start, %.1f MiB at the end (%+.1f MiB, %+.1f %%); range %.1f MiB"
          % (rss0 / 1024, rss1 / 1024, growth / 1024, 100 * growth / rss0, noise / 1024))
    bad = growth > 8 * 1024 and growth > 0.05 * rss0
    # The menu's cell textures are a bounded cache (least recently used out first): they fill up
    # to its capacity as the run meets pictures and picture states, so they are counted apart.
    for r in warm:
        r.append(r[4] - r[6])
    for name, col in (("objects", 3), ("textures besides the cell cache", 7), ("cell textures cached", 6),
                      ("textures on the renderer", 5)):
        lo, hi = min(r[col] for r in last), max(r[col] for r in first)
        print("%s at the menu: %d..%d at the start, %d..%d at the end"
              % (name, min(r[col] for r in first), hi, lo, max(r[col] for r in last)))
        if col in (3, 7):
            bad = bad or lo > hi
    print("growth beyond noise" if bad else "no growth beyond noise")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
