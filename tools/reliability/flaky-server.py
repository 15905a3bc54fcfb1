#!/usr/bin/env python3
"""A whole session of scripted play against a content server that fails. Serves a copy of
content/release with `pixelgem-tool serve`, puts flaky_proxy.py in front of it (drops, delays past
the time-out, truncated bodies, 500s, wrong types), points a copy of the assets' configuration at
the proxy and plays (--fixed-step, online): tabs, scrolling the library (picture images come on
demand), opening and painting pictures, new sessions. Then the faults stop, a new session starts
and the library must work again.

    tools/reliability/flaky-server.py [--build DIR] [--rounds 12] [--rate 0.5] [--seed N]
                                      [--faults drop,delay,truncate,500,type] [--budget-ms 250]

Checks: the program runs to the end and quits with status 0; the menu is reachable after every
round and its library is never empty; after the faults stop a picture opens; every file in the
private folder decodes (pixelgem-reliability check) and every downloaded picture image is exactly
the served one; no frame took longer than the budget (a request that blocked the frame loop
would, for its whole time-out). Prints the requests per fault, the pictures opened, the longest
frame, and "ok" or the problems; exit status 1 on any problem.
"""
import argparse
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import play  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--rounds", type=int, default=12)
    parser.add_argument("--rate", type=float, default=0.5)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--faults", default="drop,delay,truncate,500,type")
    parser.add_argument("--delay", type=float, default=15)
    parser.add_argument("--budget-ms", type=float, default=250)
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    args = parser.parse_args()
    build = os.path.join(ROOT, args.build)
    work = tempfile.mkdtemp(prefix="pixelgem-flaky.")
    problems = []
    procs = []
    try:
        # The content and the configuration, pointed at the proxy.
        proxy_port = free_port()
        base = "http://127.0.0.1:%d/" % proxy_port
        release = os.path.join(work, "www", "release")
        shutil.copytree(os.path.join(ROOT, "content", "release"), release)
        with open(os.path.join(release, "servers.json"), "w") as f:
            json.dump({"servers": [base]}, f)
        assets = os.path.join(work, "assets")
        shutil.copytree(os.path.join(ROOT, "assets"), assets)
        config_path = os.path.join(assets, "config", "game_config.json")
        with open(config_path) as f:
            config = json.load(f)
        config["DefaultServerApiUrl"] = base
        with open(config_path, "w") as f:
            json.dump(config, f, indent=2)
        if os.path.exists(os.path.join(assets, "servers.json")):
            with open(os.path.join(assets, "servers.json"), "w") as f:
                json.dump({"servers": [base]}, f)

        server_port = free_port()
        server = subprocess.Popen([os.path.join(build, "pixelgem-tool"), "serve", release, "--port", str(server_port)],
                                  stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "serve.log"), "w"))
        procs.append(server)
        proxy = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(__file__), "flaky_proxy.py"),
                                  "--upstream", "http://127.0.0.1:%d" % server_port, "--port", str(proxy_port),
                                  "--rate", str(args.rate), "--seed", str(args.seed), "--faults", args.faults,
                                  "--delay", str(args.delay), "--log", os.path.join(work, "requests.log")],
                                 stdout=subprocess.PIPE, text=True)
        procs.append(proxy)
        if not proxy.stdout.readline().startswith("listening"):
            problems.append("the proxy did not start")
            return finish(problems, work, args)
        time.sleep(0.5)

        private = os.path.join(work, "private")
        longest = 0.0
        frames = 0
        opened = failed_open = 0
        with play.Program(os.path.join(build, "pixelgem"), private, [],
                          env={"PIXELGEM_ASSETS": assets}, stderr_path=os.path.join(work, "program.log")) as p:

            def frame_check(state, when):
                nonlocal longest, frames
                f = state.get("frames") or {}
                frames += f.get("count", 0)
                ms = f.get("longestMs", 0)
                longest = max(longest, ms)
                if ms > args.budget_ms:
                    problems.append("a frame took %.0f ms (%s)" % (ms, when))

            p.start_up(real_seconds=180)
            frame_check(p.state(), "start-up")
            for rnd in range(1, args.rounds + 1):
                for tab in ("Daily", "MyWorks", "Library"):
                    p.tab(tab)
                    p.ok("wait 1")
                frame_check(p.state(), "round %d tabs" % rnd)
                for _ in range(rnd % 5):
                    p.scroll(400)
                    p.ok("wait 1")
                frame_check(p.state(), "round %d scrolling" % rnd)
                try:
                    p.open_picture(rnd, real_seconds=40)
                    opened += 1
                    p.paint(3)
                    frame_check(p.state(), "round %d painting" % rnd)
                    p.leave_game()
                except play.PlayError:
                    # A picture whose image could not be fetched does not open; the menu must.
                    failed_open += 1
                    p.back_to_menu(real_seconds=60)
                s = p.state()
                frame_check(s, "round %d back" % rnd)
                if not play.Program.menu_shown(s):
                    problems.append("round %d: the menu is not usable: %s" % (rnd, s.get("windows")))
                if rnd % 3 == 0:
                    p.new_session()
                    frame_check(p.state(), "round %d new session" % rnd)
                if p.proc.poll() is not None:
                    problems.append("the program ended during round %d" % rnd)
                    break
            # The server heals: a new session, and the library must work again.
            proxy.send_signal(10)  # SIGUSR1: faults off
            p.new_session()
            recovered = False
            for attempt in range(4):
                try:
                    p.open_picture(attempt, real_seconds=60)
                    p.paint(2)
                    p.leave_game()
                    recovered = True
                    break
                except play.PlayError:
                    p.back_to_menu(real_seconds=60)
            if not recovered:
                problems.append("no picture opened once the server was healthy again")
            frame_check(p.state(), "healthy again")
            status = p.quit()
            if status != 0:
                problems.append("the program ended with status %s" % status)

        # Nothing damaged kept.
        check = subprocess.run([os.path.join(build, "pixelgem-reliability"), "check", private],
                               capture_output=True, text=True)
        if check.returncode != 0:
            problems.extend("check: " + l for l in check.stdout.splitlines() if l.startswith("bad"))
        served = os.path.join(release, "images")
        images = 0
        for folder, _, names in os.walk(private):
            for name in names:
                if not name.endswith(".png") or not os.path.exists(os.path.join(served, name)):
                    continue
                images += 1
                with open(os.path.join(folder, name), "rb") as a, open(os.path.join(served, name), "rb") as b:
                    if a.read() != b.read():
                        problems.append("downloaded image %s differs from the served one" % name)
        proxy.terminate()
        counts = proxy.communicate(timeout=30)[0].strip()
        print("flaky server (rate %g, seed %d): %s" % (args.rate, args.seed, counts))
        print("rounds %d, pictures opened %d, not opened %d, images kept %d (all compared), frames %d, longest %.0f ms"
              % (args.rounds, opened, failed_open, images, frames, longest))
    except play.PlayError as e:
        problems.append("play: %s" % e)
    finally:
        for proc in procs:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
    return finish(problems, work, args)


def finish(problems, work, args):
    for problem in problems:
        print("PROBLEM " + problem)
    print("ok" if not problems else "%d problems (work folder %s)" % (len(problems), work))
    if not problems and not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
