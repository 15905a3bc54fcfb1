#!/usr/bin/env python3
"""A whole session of scripted play against a content server that fails. Serves a copy of
content/release with `pixelgem-tool serve`, puts flaky_proxy.py in front of it (drops, delays past
the time-out, truncated bodies, 500s, wrong types), points a copy of the assets' configuration at
the proxy and plays (--fixed-step, online): tabs, scrolling the library (picture images come on
demand), opening and painting pictures, new sessions: a first start against the failing server,
a start once it works again (every library page must arrive then), and a later start against the
failing server again with the whole library known.

    tools/reliability/flaky-server.py [--build DIR] [--rounds 6] [--rate 0.5] [--seed N]
                                      [--faults drop,delay,truncate,500,type] [--budget-ms 1000]

Checks: the program runs to the end and quits with status 0; the menu is reachable after every
round and its library is never empty; once the faults stop every page arrives; every file in the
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
    parser.add_argument("--rounds", type=int, default=6)
    parser.add_argument("--rate", type=float, default=0.5)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--faults", default="drop,delay,truncate,500,type")
    parser.add_argument("--delay", type=float, default=15)
    parser.add_argument("--budget-ms", type=float, default=1000)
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
        stats = {"longest": 0.0, "frames": 0, "opened": 0, "failed_open": 0}
        faults_on = [True]

        def set_faults(on):
            if faults_on[0] != on:
                proxy.send_signal(10)  # SIGUSR1 toggles the faults
                faults_on[0] = on

        def frame_check(state, when):
            f = state.get("frames") or {}
            stats["frames"] += f.get("count", 0)
            ms = f.get("longestMs", 0)
            stats["longest"] = max(stats["longest"], ms)
            if ms > args.budget_ms:
                problems.append("a frame took %.0f ms (%s)" % (ms, when))

        def session(name, rounds):
            """One program run of `rounds` rounds of play; false when it did not end well."""
            with play.Program(os.path.join(build, "pixelgem"), private, [], env={"PIXELGEM_ASSETS": assets},
                              stderr_path=os.path.join(work, "program.log")) as p:
                p.start_up(real_seconds=180)
                frame_check(p.state(), name + " start-up")
                for rnd in range(1, rounds + 1):
                    where = "%s round %d" % (name, rnd)
                    for tab in ("Daily", "MyWorks", "Library"):
                        p.tab(tab)
                        p.ok("wait 1")
                    frame_check(p.state(), where + " tabs")
                    # The library's newest pictures come first; deeper down are the shipped ones.
                    if rnd % 2 == 0:
                        p.tab("Daily")
                    for _ in range(rnd % 4):
                        p.scroll(500)
                        p.ok("wait 1")
                    frame_check(p.state(), where + " scrolling")
                    try:
                        p.open_picture(rnd, real_seconds=40)
                        stats["opened"] += 1
                        p.paint(3)
                        frame_check(p.state(), where + " painting")
                        p.leave_game()
                    except play.PlayError:
                        # A picture whose image could not be fetched does not open; the menu must.
                        stats["failed_open"] += 1
                        p.back_to_menu(real_seconds=60)
                    s = p.state()
                    frame_check(s, where + " back")
                    if not play.Program.menu_shown(s):
                        problems.append("%s: the menu is not usable: %s" % (where, s.get("windows")))
                    if rnd % 3 == 0:
                        p.new_session()
                        frame_check(p.state(), where + " new session")
                    if p.proc.poll() is not None:
                        problems.append("the program ended during " + where)
                        return False
                status = p.quit()
                if status != 0:
                    problems.append("%s: the program ended with status %s" % (name, status))
                    return False
            return True

        def pages_cached():
            with open(os.path.join(release, "library", "pages.json")) as f:
                ids = list(json.load(f).keys())
            # A page is there when it was downloaded or ships with the game (this month's daily one).
            missing = [i for i in ids if not any(os.path.exists(os.path.join(folder, "page_%s.json" % i))
                                                 for folder in (os.path.join(private, "Downloads", "Pages"),
                                                                os.path.join(assets, "Pages")))]
            return ids, missing

        # A first start against the failing server, then a start once it works again (every page
        # must arrive then), then play against the failing server with the whole library known (the
        # newest pictures' images come from the server).
        if session("first start", args.rounds):
            set_faults(False)
            session("healthy", 1)
            ids, missing = pages_cached()
            if missing:
                problems.append("once the server worked again %d of %d pages were still missing: %s"
                                % (len(missing), len(ids), ", ".join(missing)))
            set_faults(True)
            session("later start", args.rounds)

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
        print("rounds %d + 1 + %d, pictures opened %d, not opened %d, images kept %d (all compared), frames %d, "
              "longest %.0f ms" % (args.rounds, args.rounds, stats["opened"], stats["failed_open"], images,
                                   stats["frames"], stats["longest"]))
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
