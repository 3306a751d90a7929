#!/usr/bin/env python3
"""Processor time of GITTRON waiting idle at its prompt in the real window.

Starts a private Xvfb, starts the built program on it in a fresh user folder with a window
of 800 x 600 pixels, presses Continue, and counts the clock ticks of processor time (user +
system, from /proc) and the wake-ups (voluntary context switches) in 5 seconds at the prompt;
then the same with the control panel shown (Z M 0). Given a sleeper time, it then sets the
sleeper to that many seconds (Sleeper dialog of the start dialog, through the window
settings file) and says how long after the last key of Z M 0 the sleep window opened at the
panel's prompt. Needs Xvfb and xdotool.

    python3 bench/idle_prompt.py [build-folder] [seconds] [sleeper-seconds]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
SETTINGS = ("width        804\nheight       632\nframe          0\nreserved       0\n"
            "sleeper %8d\n# no external editor\n")


def start_xvfb():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


def windows(display):
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=dict(os.environ, DISPLAY=display),
                          capture_output=True, text=True).stdout
    return re.findall(r'"GITTRON 99": .*?(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)', tree)


def wait_for(predicate, seconds=60):
    end = time.time() + seconds
    while time.time() < end:
        found = predicate()
        if found:
            return found
        time.sleep(0.2)
    return None


def xdotool(display, *words):
    subprocess.run(["xdotool", *words], env=dict(os.environ, DISPLAY=display), check=False)


def usage(pid):
    """Clock ticks of processor time and voluntary context switches so far."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    with open("/proc/%d/status" % pid) as f:
        switches = int(re.search(r"^voluntary_ctxt_switches:\s*(\d+)", f.read(), re.M).group(1))
    return int(fields[11]) + int(fields[12]), switches


def measure(pid, seconds):
    ticks, switches = usage(pid)
    time.sleep(seconds)
    ticks_after, switches_after = usage(pid)
    return ticks_after - ticks, switches_after - switches


def start_program(binary, display, folder, sleeper):
    """The program in its graphics window, clicked so that it takes the keys (None on failure)."""
    shutil.copy(os.path.join(SOURCE, "data", "gtn99.ini"), folder)
    with open(os.path.join(folder, "gtn99win.ini"), "w") as f:
        f.write(SETTINGS % sleeper)
    env = dict(os.environ, DISPLAY=display)
    program = subprocess.Popen([binary, "-u" + folder + "/"], cwd=folder, env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    dialog = wait_for(lambda: windows(display))
    if not dialog:
        print("no start dialog")
        return program, None
    w, h, x, y = (int(v) for v in dialog[0])
    # Continue is the start dialog's default button.
    xdotool(display, "mousemove", str(x + w // 2), str(y + h // 2), "key", "Return")
    window = wait_for(lambda: [r for r in windows(display) if r[0] == "800"])
    if not window:
        print("no graphics window")
        return program, None
    w, h, x, y = (int(v) for v in window[0])
    xdotool(display, "mousemove", str(x + w // 2), str(y + h // 2), "click", "1")
    return program, window[0]


def quit_program(display, program):
    xdotool(display, "type", "Q")
    xdotool(display, "key", "Return")
    program.wait(timeout=60)


def idle_use(binary, display, folder, seconds):
    program, window = start_program(binary, display, folder, 0)
    try:
        if not window:
            return 1
        time.sleep(3)
        ticks, switches = measure(program.pid, seconds)
        print("prompt:      %3d clock ticks, %6d wake-ups in %.0f s (%s)" % (ticks, switches, seconds, binary))
        xdotool(display, "type", "Z M 0")
        xdotool(display, "key", "Return")
        time.sleep(3)
        ticks, switches = measure(program.pid, seconds)
        print("panel shown: %3d clock ticks, %6d wake-ups in %.0f s" % (ticks, switches, seconds))
        quit_program(display, program)
        return 0
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


def sleeper_delay(binary, display, folder, sleeper):
    program, window = start_program(binary, display, folder, sleeper)
    try:
        if not window:
            return 1
        time.sleep(2)
        xdotool(display, "type", "Z M 0")
        xdotool(display, "key", "Return")
        typed = time.time()
        # The sleep window has the program's caption and another size.
        opened = wait_for(lambda: [r for r in windows(display) if r[:2] != window[:2]], 300)
        if opened:
            print("sleeper %d s: the sleep window opened %.1f s after the last key" % (sleeper, time.time() - typed))
        else:
            print("sleeper %d s: no sleep window in 300 s" % sleeper)
        return 0
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(SOURCE, "build")
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 5.0
    sleeper = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    binary = os.path.join(os.path.abspath(build), "gittron")
    server, display = start_xvfb()
    folder = tempfile.mkdtemp(prefix="gittron-idle-")
    try:
        status = idle_use(binary, display, folder, seconds)
        if status == 0 and sleeper > 0:
            shutil.rmtree(folder, ignore_errors=True)
            os.makedirs(folder)
            status = sleeper_delay(binary, display, folder, sleeper)
        return status
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
