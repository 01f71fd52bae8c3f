#!/usr/bin/env python3
"""The reference for bench_submission: a bare asyncio loop that sends the
requests the program sent, byte for byte, under the program's rules: launch k
is due k x the interval after the first, a late launch does not push back
the ones after it (they follow at nine tenths of the interval until the
schedule is met), at most `window` requests in flight, each on a connection
of its own, closed as soon as the answer's header is in.

    reference.py PORT REQUESTS WINDOW INTERVAL_MS

REQUESTS holds the requests, each as its length in decimal on a line of its
own and then its bytes. Prints one line: wall and cpu seconds from the first
launch until the last answer is in, the mean and shortest launch gap in
milliseconds, the answers that were 302 and the others.
"""

import asyncio
import resource
import sys
import time


def cpu_seconds():
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime


def read_requests(path):
    requests = []
    with open(path, "rb") as f:
        data = f.read()
    at = 0
    while at < len(data):
        end = data.index(b"\n", at)
        size = int(data[at:end])
        requests.append(data[end + 1:end + 1 + size])
        at = end + 1 + size
    return requests


async def submit(port, request):
    reader, writer = await asyncio.open_connection("127.0.0.1", port)
    try:
        writer.write(request)
        head = await reader.readuntil(b"\r\n\r\n")
        return head.split(b" ", 2)[1] == b"302"
    finally:
        writer.close()


async def run(port, requests, window, interval):
    loop = asyncio.get_running_loop()
    shortest = interval * 9 / 10
    free = asyncio.Semaphore(window)
    launches = []
    ok = 0
    tasks = []

    async def one(request):
        nonlocal ok
        try:
            answered = await submit(port, request)
            ok += answered
        finally:
            free.release()

    next_slot = loop.time()
    for request in requests:
        await free.acquire()
        now = loop.time()
        next_slot = max(next_slot, now) if not launches else next_slot
        due = max(next_slot, launches[-1] + shortest) if launches else next_slot
        if due > now:
            await asyncio.sleep(due - now)
        next_slot += interval
        launches.append(loop.time())
        tasks.append(asyncio.ensure_future(one(request)))
    await asyncio.gather(*tasks)
    return launches, ok


def main():
    port, path, window, interval_ms = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
    requests = read_requests(path)
    cpu = cpu_seconds()
    start = time.monotonic()
    launches, ok = asyncio.run(run(int(port), requests, window, interval_ms / 1000))
    wall = time.monotonic() - start
    cpu = cpu_seconds() - cpu
    gaps = [b - a for a, b in zip(launches, launches[1:])]
    mean = (launches[-1] - launches[0]) / len(gaps) if gaps else 0
    print("%.6f %.6f %.4f %.4f %d %d" % (wall, cpu, mean * 1000, min(gaps, default=0) * 1000, ok,
                                         len(requests) - ok))


if __name__ == "__main__":
    main()
