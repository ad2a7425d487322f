#!/usr/bin/env python3
"""Keeps taking free loopback ports, the way a busy machine does, to show that
a test run never depends on a port it found free staying free.

Each round binds and listens on COUNT free ports of 127.0.0.1 (half of them
chosen at random over the unprivileged range, half handed out by the kernel
from its ephemeral range), holds them for HOLD seconds, lets them go, waits
GAP seconds and starts again, until it is stopped (SIGINT or SIGTERM) or
DURATION seconds have passed. Prints one line per ROUNDS_PER_LINE rounds.

    scripts/grab-ports.py [--count 256] [--hold 0.5] [--gap 0.1] [--duration 0]
"""
import argparse
import random
import resource
import signal
import socket
import sys
import time

LOW, HIGH = 1024, 65535
ROUNDS_PER_LINE = 100


def take(port):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    try:
        s.bind(("127.0.0.1", port))
        s.listen(1)
        return s
    except OSError:
        s.close()
        return None


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--count", type=int, default=256, help="ports held per round")
    p.add_argument("--hold", type=float, default=0.5, help="seconds a round holds its ports")
    p.add_argument("--gap", type=float, default=0.1, help="seconds between rounds")
    p.add_argument("--duration", type=float, default=0, help="stop after this many seconds (0: never)")
    a = p.parse_args()

    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    wanted = a.count + 64
    if soft < wanted:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(wanted, hard), hard))

    stopping = False

    def stop(*_):
        nonlocal stopping
        stopping = True

    signal.signal(signal.SIGINT, stop)
    signal.signal(signal.SIGTERM, stop)

    start = time.monotonic()
    rounds = taken = 0
    while not stopping and not (a.duration and time.monotonic() - start >= a.duration):
        held = []
        for i in range(a.count):
            s = take(random.randint(LOW, HIGH) if i % 2 == 0 else 0)
            if s is not None:
                held.append(s)
        taken += len(held)
        time.sleep(a.hold)
        for s in held:
            s.close()
        rounds += 1
        if rounds % ROUNDS_PER_LINE == 0:
            print(f"grab-ports: {rounds} rounds, {taken} ports taken in all", flush=True)
        time.sleep(a.gap)
    print(f"grab-ports: stopped after {rounds} rounds, {taken} ports taken in all", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
