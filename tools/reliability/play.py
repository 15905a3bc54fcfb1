"""Scripted play of the real program for the reliability harnesses (soak.py, flaky-server.py,
kill.sh's painting trials): starts `pixelgem --script -`, sends one command at a time, reads the
state JSON and plays like a player would (menu tabs, scrolling, opening pictures, painting,
leaving, new sessions).

    with Program(game, data_dir, ["--offline"]) as p:
        p.start_up()                 # consent on the first start, then the menu
        p.open_picture(index=0)
        p.paint(5)                   # five diamonds, opening a zone first when needed
        p.leave_game()

Run as a script it plays one painting session and prints what it has done (kill.sh uses it to
kill the program around the painting's save points; see main).
"""
import json
import os
import subprocess
import sys
import time


def centre(rect):
    return rect[0] + rect[2] // 2, rect[1] + rect[3] // 2


class PlayError(RuntimeError):
    pass


class Program:
    def __init__(self, game, data_dir, extra=(), env=None, stderr_path=None):
        self.data_dir = os.path.abspath(data_dir)
        os.makedirs(self.data_dir, exist_ok=True)
        self.state_file = os.path.join(self.data_dir, "..", os.path.basename(self.data_dir) + "-state.json")
        full_env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
        if env:
            full_env.update(env)
        err = open(stderr_path or os.devnull, "ab")
        self.proc = subprocess.Popen(
            [game, "--data-dir", self.data_dir, "--fixed-step", "--script", "-", *extra],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=err, env=full_env, text=True, bufsize=1)
        err.close()
        self.line = 0
        self.last_state = {}

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    @property
    def pid(self):
        return self.proc.pid

    # ---- commands ---------------------------------------------------------------------------
    def run(self, command):
        """Sends one command; the answer line ("ok N" / "error N: ..."), "" when the program ended."""
        try:
            self.proc.stdin.write(command + "\n")
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            return ""
        self.line += 1
        while True:
            answer = self.proc.stdout.readline()
            if not answer:
                return ""
            answer = answer.rstrip("\r\n")
            if answer.startswith("ok ") or answer.startswith("error "):
                return answer

    def ok(self, command):
        answer = self.run(command)
        if answer != "ok %d" % self.line:
            raise PlayError("%s: %s" % (command, answer or "the program ended"))

    def state(self):
        self.ok("state " + self.state_file)
        with open(self.state_file) as f:
            self.last_state = json.load(f)
        return self.last_state

    def wait_until(self, done, real_seconds=60, step=0.25):
        end = time.monotonic() + real_seconds
        while time.monotonic() < end:
            s = self.state()
            if done(s):
                return s
            self.ok("wait %g" % step)
            time.sleep(0.02)
        s = self.state()
        return s if done(s) else None

    def tap(self, x, y):
        self.ok("tap %d %d" % (x, y))

    def rss_kib(self):
        try:
            with open("/proc/%d/status" % self.proc.pid) as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return 0

    def quit(self):
        self.run("quit")
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        return self.proc.wait(timeout=120)

    # ---- the state --------------------------------------------------------------------------
    @staticmethod
    def widget(state, path_end):
        for w in state.get("widgets", []):
            if w["path"].endswith(path_end):
                return w
        return None

    def tap_widget(self, path_end, state=None):
        w = self.widget(state or self.state(), path_end)
        if not w or not w["interactable"]:
            return False
        self.tap(*centre(w["rect"]))
        return True

    @staticmethod
    def menu_shown(state):
        menu = state.get("menu")
        if state.get("windows") != ["MenuWindow"] or not isinstance(menu, dict):
            return False
        # An interstitial card covers the screen outside the window stack.
        if (state.get("ads") or {}).get("interstitial"):
            return False
        return menu["tab"] != "Library" or bool(menu["cells"])

    @staticmethod
    def game_ready(state):
        game = state.get("game")
        return isinstance(game, dict) and game.get("ready") is True

    # ---- play -------------------------------------------------------------------------------
    def start_up(self, real_seconds=120):
        """The consent window on a first start, then the menu (or the game, with --open)."""
        def up(s):
            return self.menu_shown(s) or self.game_ready(s) or self.widget(s, "acceptButton")
        s = self.wait_until(up, real_seconds)
        if s is None:
            raise PlayError("neither the consent window nor the menu came up")
        if self.widget(s, "acceptButton"):
            self.wait_until(lambda s: (self.widget(s, "acceptButton") or {}).get("interactable"), real_seconds)
            self.tap_widget("acceptButton")
        if self.wait_until(lambda s: self.menu_shown(s) or self.game_ready(s), real_seconds) is None:
            raise PlayError("the menu did not come up")

    def back_to_menu(self, real_seconds=60):
        """Escape until the menu alone is on screen (dialogs, win window, the game)."""
        end = time.monotonic() + real_seconds
        while time.monotonic() < end:
            s = self.state()
            if self.menu_shown(s):
                return s
            # A card between screens closes with its × button; everything else with back.
            if not self.tap_widget("houseAdClose", s):
                self.ok("key Escape")
            self.ok("wait 0.5")
        raise PlayError("could not get back to the menu: %s" % self.state().get("windows"))

    def tab(self, name):
        button = {"Library": "libraryButton", "MyWorks": "myWorksButton", "Daily": "dailyButton",
                  "Camera": "cameraButton"}[name]
        if not self.tap_widget("tabBar/" + button):
            raise PlayError("no %s tab button" % name)
        self.ok("wait 0.5")

    def scroll(self, pixels, seconds=0.4):
        """Drags the menu's list up by `pixels` (negative: down)."""
        y0 = 600 if pixels > 0 else 200
        self.ok("drag 270 %d 270 %d %g" % (y0, y0 - pixels, seconds))
        self.ok("wait 0.6")

    def open_picture(self, index=0, real_seconds=60):
        s = self.state()
        cells = [c for c in (s.get("menu") or {}).get("cells", []) if c["rect"][3] > 60]
        if not cells:
            raise PlayError("no picture cell on screen")
        cell = cells[index % len(cells)]
        self.tap(*centre(cell["rect"]))
        s = self.wait_until(self.game_ready, real_seconds)
        if s is None:
            raise PlayError("the picture %s did not open" % cell["key"])
        self.ok("wait 0.6")
        return cell["key"]

    def open_zone(self, real_seconds=30):
        game = self.state()["game"]
        if game.get("openZone") is not None:
            return True
        for z in game["zones"]:
            if not z["complete"]:
                self.tap(*centre(z["rect"]))
                # The camera flies in; the pen lands a little later.
                return self.wait_until(lambda s: self.game_ready(s) and s["game"]["openZone"] is not None
                                       and s["game"]["pen"]["cell"] is not None, real_seconds, step=0.5) is not None
        return False

    def paint(self, count, on_placed=None, on_placing=None):
        """Places up to `count` diamonds as a player would: press at the pen, move onto a lit cell,
        let go. Returns how many the state shows placed."""
        placed = 0
        game = None
        for _ in range(count * 3):
            if placed >= count:
                break
            if game is None:
                game = self.state().get("game")
            if not isinstance(game, dict):
                break
            if game.get("openZone") is None:
                if not self.open_zone():
                    break
                game = self.state()["game"]
            free = [c for c in game["cells"] if c["selected"] and not c["filled"]]
            if not free:
                # The number is done in this zone: pick one that still has cells here.
                here = {c["number"] for c in game["cells"] if not c["filled"]}
                left = [p for p in game["palette"] if p["number"] in here and p["number"] != game["selectedNumber"]]
                if left:
                    self.tap(*centre(left[0]["rect"]))
                self.ok("wait 0.5")
                game = None
                continue
            filled = sum(1 for c in game["cells"] if c["filled"])
            pen = game["pen"]["screen"]
            # The lit cell nearest the pen: cells near the edges may lie under the bars.
            cell = min((centre(c["rect"]) for c in free), key=lambda m: (m[0] - pen[0]) ** 2 + (m[1] - pen[1]) ** 2)
            if on_placing:
                on_placing(placed + 1)
            self.ok("down %d %d" % (pen[0], pen[1]))
            self.ok("move %d %d" % (pen[0] + 14, pen[1]))
            self.ok("move %d %d" % cell)
            self.ok("wait 0.12")
            self.ok("up %d %d" % cell)
            self.ok("wait 0.05")
            game = self.state().get("game")
            if isinstance(game, dict) and sum(1 for c in game["cells"] if c["filled"]) > filled:
                placed += 1
                if on_placed:
                    on_placed(placed)
        return placed

    @staticmethod
    def saves_done(state):
        """No progress save is still on its way to the disk (saves are written in the background)."""
        return (state.get("saves") or {}).get("pending", 0) == 0

    def wait_saved(self, real_seconds=60):
        return self.wait_until(self.saves_done, real_seconds, step=0.02) is not None

    def leave_game(self):
        self.ok("key Escape")
        self.ok("wait 1")
        return self.back_to_menu()

    def new_session(self, seconds=1900):
        """Away longer than a session lasts: the splash covers the screen and the menu returns."""
        self.ok("background %d" % seconds)
        self.ok("wait 1")
        return self.back_to_menu(real_seconds=120)


def main(argv):
    """play.py GAME DATA_DIR KEY DIAMONDS [--kill EVENT MS]

    Prints "pid N" (the program's), opens the picture KEY, paints, prints "placed N" after each
    diamond the state shows placed (the first one is a save point) and "left" once the picture was
    left (the next save point), each once no save is still on its way to the disk, then quits. With --kill the program gets SIGKILL MS milliseconds
    after EVENT: "start" (the launch), "placingN" (the commands that place the Nth diamond are
    about to go out) or "leaving" (the back key is about to go out); it then prints "killed"."""
    import signal
    import threading
    game, data_dir, key, diamonds = argv[1], argv[2], argv[3], int(argv[4])
    kill_event, kill_ms = (argv[6], float(argv[7])) if len(argv) > 7 and argv[5] == "--kill" else (None, 0)
    with Program(game, data_dir, ["--offline", "--open", key]) as p:
        print("pid %d" % p.pid, flush=True)
        timers = []

        def at(event):
            if event == kill_event and not timers:
                t = threading.Timer(kill_ms / 1000.0, lambda: os.kill(p.pid, signal.SIGKILL))
                timers.append(t)
                t.start()
        try:
            at("start")
            p.start_up()
            p.wait_until(Program.game_ready, 120)
            def placed(n):
                p.wait_saved()
                print("placed %d" % n, flush=True)
            p.paint(diamonds, on_placed=placed, on_placing=lambda n: at("placing%d" % n))
            at("leaving")
            p.ok("key Escape")
            p.ok("wait 1")
            p.wait_saved()
            print("left", flush=True)
            p.quit()
        except (PlayError, OSError, ValueError):
            if not timers:
                raise
        for t in timers:
            t.join()
        if timers:
            p.proc.wait()
            print("killed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
