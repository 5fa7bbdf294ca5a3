#!/usr/bin/env python3
"""Whole-process figures of the game, measured in a pseudo-terminal of 120 x 43.

  measure.py path/to/kelvorn [--runs N] [--idle SECONDS]

- time to the first frame (first_frame.cpp, a small pty harness): from just before fork+exec to the
  end of the first frame's bytes (the end of its synchronized update, ESC[?2026l), side by side with
  trivial_frame.cpp compiled here with g++ -O2 (as it comes, and with the C++ runtime linked in
  statically like the game), in turn, median of N runs each;
- idle: from one second after the first frame on, the bytes written and the CPU time used (utime + stime from
  /proc/PID/stat) over SECONDS without a key;
- peak RSS: VmHWM from /proc/PID/status before quitting, and /usr/bin/time -v's figure;
- then `q` `q`, and the exit status (must be 0).
"""
import argparse
import fcntl
import os
import pty
import select
import struct
import subprocess
import sys
import tempfile
import termios
import time

END_OF_FRAME = b"\x1b[?2026l"
WIDTH, HEIGHT = 120, 43
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def spawn(argv):
    """Starts argv on a new pty of WIDTH x HEIGHT; returns (pid, master fd, start time)."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", HEIGHT, WIDTH, 0, 0))
    env = dict(os.environ, LANG="C.UTF-8")
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        for fd in (0, 1, 2):
            os.dup2(slave, fd)
        os.close(master)
        os.close(slave)
        os.execve(argv[0], argv, env)
    os.close(slave)
    return pid, master, start


def read_until(master, marker, timeout=10.0):
    data = b""
    deadline = time.perf_counter() + timeout
    while marker not in data:
        left = deadline - time.perf_counter()
        if left <= 0:
            raise TimeoutError(f"no {marker!r} within {timeout}s")
        ready, _, _ = select.select([master], [], [], left)
        if ready:
            try:
                chunk = os.read(master, 65536)
            except OSError:
                break
            if not chunk:
                break
            data += chunk
    return data, time.perf_counter()


def read_for(master, seconds):
    total = 0
    deadline = time.perf_counter() + seconds
    while True:
        left = deadline - time.perf_counter()
        if left <= 0:
            return total
        ready, _, _ = select.select([master], [], [], left)
        if ready:
            try:
                total += len(os.read(master, 65536))
            except OSError:
                return total


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def peak_rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--idle", type=float, default=30.0)
    args = parser.parse_args()
    game = os.path.abspath(args.game)

    here = os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory() as tmp:
        def build(name, source, *flags):
            out = os.path.join(tmp, name)
            subprocess.run(["g++", "-std=c++20", "-O2", *flags, "-o", out,
                            os.path.join(here, source)], check=True)
            return out
        harness = build("first_frame", "first_frame.cpp")
        trivial = build("trivial_frame", "trivial_frame.cpp")
        trivial_static = build("trivial_frame_static_runtime", "trivial_frame.cpp",
                               "-static-libstdc++", "-static-libgcc")
        subprocess.run([harness, str(args.runs), trivial, trivial_static, game], check=True)

        time_report = os.path.join(tmp, "time.txt")
        run_idle(game, args.idle, time_report)
        with open(time_report) as f:
            for line in f:
                if "Maximum resident set size" in line or "Exit status" in line:
                    print("/usr/bin/time -v:", line.strip())
    return 0


def run_idle(game, idle_seconds, time_report):
    pid, master, _ = spawn(["/usr/bin/time", "-v", "-o", time_report, game])
    first, _ = read_until(master, END_OF_FRAME)
    with open(f"/proc/{pid}/task/{pid}/children") as f:
        game_pid = int(f.read().split()[0])
    pid_for_stats = game_pid
    print(f"first frame: {len(first)} bytes")
    settle = read_for(master, 1.0)
    print(f"first second after it: {settle} bytes")
    cpu_before = cpu_seconds(pid_for_stats)
    wall_before = time.perf_counter()
    idle_bytes = read_for(master, idle_seconds)
    wall = time.perf_counter() - wall_before
    cpu = cpu_seconds(pid_for_stats) - cpu_before
    print(f"idle {wall:.1f} s: {idle_bytes / wall:.1f} bytes/s written, "
          f"CPU {100 * cpu / wall:.3f} % of a core ({cpu * 1000:.0f} ms)")
    rss = peak_rss_kib(pid_for_stats)
    print(f"peak RSS (VmHWM): {rss} KiB = {rss / 1024:.2f} MiB")
    os.write(master, b"q")
    read_until(master, b"Game ended")
    os.write(master, b"q")
    read_for(master, 0.5)
    _, status = os.waitpid(pid, 0)
    print(f"exit status after q q: {os.waitstatus_to_exitcode(status)}")


if __name__ == "__main__":
    sys.exit(main())
