"""The explorer under load, on loopback only, bounded in clients and time:
CLIENTS clients (200) each keep one connection and ask, as fast as they are
answered, for grid tiles at the export scale (cache hits after the grids),
HD downloads at scale 8 and now and then a zip, for two rounds of SECONDS
seconds (20) each.

It fails on any answer but 200 or a 503 with Retry-After (which the client
honours), on more 503s than a tenth of the answers, on any file that is not
byte for byte the CLI's render of its code (every distinct file is also
decoded), and when the server's memory after the second round exceeds that
after the first by more than a set margin (the cache being warm by then, a
second round must not need more). It prints requests a second, the tiles'
and the downloads' latency and the memory before and after.

Usage: serve_load.py <glyphmint-cli> <glyphmint-serve> [--seconds S] [--clients N] [--rounds R]
"""

import argparse
import http.client
import io
import json
import multiprocessing
import os
import random
import sys
import tempfile
import threading
import time
import zipfile

from PIL import Image

from serve_support import Server, check, cli_renders, run

parser = argparse.ArgumentParser()
parser.add_argument("cli")
parser.add_argument("serve")
parser.add_argument("--seconds", type=float, default=20)
parser.add_argument("--clients", type=int, default=200)
parser.add_argument("--rounds", type=int, default=2)
options = parser.parse_args()

# The memory a second round may add to the first's: a tenth, at least 24 MiB.
MARGIN_FRACTION = 0.10
MARGIN_KIB = 24 * 1024
# At most this share of the answers may be 503s.
MAX_BUSY_SHARE = 0.10

work = tempfile.mkdtemp(prefix="serve-load-")


def percentile(values, fraction):
    ordered = sorted(values)
    if not ordered:
        return 0.0
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


class Client(threading.Thread):
    def __init__(self, number, server, jobs, expected, deadline, tally):
        super().__init__(daemon=True)
        # Each client's choices repeat from run to run.
        self.random = random.Random(number)
        self.server = server
        self.jobs = jobs
        self.expected = expected
        self.deadline = deadline
        self.tally = tally
        self.connection = None

    def request(self, target):
        """(status, headers, body); a kept connection the server closed
        between two requests is opened again once, as browsers do."""
        for attempt in (0, 1):
            fresh = self.connection is None
            if fresh:
                self.connection = http.client.HTTPConnection("127.0.0.1", self.server.port, timeout=60)
            try:
                self.connection.request("GET", target, headers={"Host": self.server.host})
                response = self.connection.getresponse()
                body = response.read()
                if response.getheader("Connection", "").lower() == "close":
                    self.connection.close()
                    self.connection = None
                return response.status, response, body
            except (http.client.RemoteDisconnected, ConnectionResetError, BrokenPipeError):
                self.connection.close()
                self.connection = None
                if fresh or attempt == 1:
                    raise
                self.tally.count("reconnects")

    def run(self):
        try:
            while time.monotonic() < self.deadline:
                roll = self.random.random()
                kind = "tile" if roll < 0.85 else "hd" if roll < 0.98 else "zip"
                title, code, scale, target = self.random.choice(self.jobs[kind])
                started = time.monotonic()
                status, response, body = self.request(target)
                elapsed = time.monotonic() - started
                if status == 503:
                    retry = response.getheader("Retry-After")
                    if retry is None:
                        self.tally.fail(f"a 503 without Retry-After for {target}")
                        return
                    self.tally.count("busy")
                    time.sleep(float(retry))
                    continue
                if status != 200:
                    self.tally.fail(f"{status} for {target}: {body[:200]!r}")
                    return
                if kind == "zip":
                    self.tally.check_zip(code, body)
                elif body != self.expected[(title, code, scale)]:
                    self.tally.fail(f"{target}: not the CLI's render ({len(body)} bytes)")
                    return
                self.tally.record(kind, elapsed)
        except Exception as error:  # a failed request of any kind fails the test
            self.tally.fail(f"{type(error).__name__}: {error}")
        finally:
            if self.connection is not None:
                self.connection.close()


class Tally:
    def __init__(self, zips):
        self.lock = threading.Lock()
        self.latencies = {"tile": [], "hd": [], "zip": []}
        self.counts = {"busy": 0, "reconnects": 0}
        self.failures = []
        self.zips = zips  # code: the expected entries, then the first bytes seen

    def record(self, kind, seconds):
        with self.lock:
            self.latencies[kind].append(seconds)

    def count(self, what):
        with self.lock:
            self.counts[what] += 1

    def fail(self, message):
        with self.lock:
            self.failures.append(message)

    def check_zip(self, code, body):
        with self.lock:
            known = self.zips[code]
            if "bytes" in known:
                if body != known["bytes"]:
                    self.failures.append(f"zip of {code} changed between requests")
                return
            archive = zipfile.ZipFile(io.BytesIO(body))
            entries = [archive.read(name) for name in archive.namelist()]
            if entries != known["entries"]:
                self.failures.append(f"zip of {code}: entries are not the CLI's renders")
            known["bytes"] = body


def client_process(server, jobs, expected, zips, deadline, numbers, results):
    """One process's share of the clients: Python threads share one
    interpreter lock, so the clients are spread over a few processes to
    keep the client from being what the latencies measure."""
    tally = Tally(zips)
    workers = [Client(number, server, jobs, expected, deadline, tally) for number in numbers]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join(timeout=max(0, deadline - time.monotonic()) + 120)
        if worker.is_alive():
            tally.fail("a client is stuck on a request")
    results.put((tally.latencies, tally.counts, tally.failures[:5]))


def load_round(server, jobs, expected, zips, seconds, clients):
    processes = max(1, min(4, (os.cpu_count() or 1) // 2, clients))
    context = multiprocessing.get_context("fork")
    results = context.Queue()
    deadline = time.monotonic() + seconds
    started = time.monotonic()
    workers = [context.Process(target=client_process,
                               args=(server, jobs, expected, zips, deadline, range(p, clients, processes), results))
               for p in range(processes)]
    for worker in workers:
        worker.start()
    latencies = {"tile": [], "hd": [], "zip": []}
    counts = {"busy": 0, "reconnects": 0}
    failures = []
    for _ in workers:
        got_latencies, got_counts, got_failures = results.get(timeout=seconds + 300)
        for kind, values in got_latencies.items():
            latencies[kind] += values
        for what, value in got_counts.items():
            counts[what] += value
        failures += got_failures
    for worker in workers:
        worker.join()
    elapsed = time.monotonic() - started
    check(not failures, f"{len(failures)} failed requests (or more), the first: {failures[:3]}")
    answered = sum(len(values) for values in latencies.values())
    busy = counts["busy"]
    check(answered > 0, "no request was answered")
    check(busy <= MAX_BUSY_SHARE * (answered + busy), f"{busy} busy answers of {answered + busy}")
    return {
        "requests": answered,
        "per_second": answered / elapsed,
        "busy": busy,
        "reconnects": counts["reconnects"],
        "tile": (percentile(latencies["tile"], 0.5), percentile(latencies["tile"], 0.99)),
        "hd": (percentile(latencies["hd"], 0.5), percentile(latencies["hd"], 0.99)),
    }


def main():
    with Server([options.serve], cwd=work) as server:
        # Two grids make the tiles; eight of them are also asked for in HD
        # and two as zips.
        tiles = []
        for seed in (20240, 777):
            status, _, body = server.get("/api/grid", {"seed": seed, "count": 24, "scale": 4})
            check(status == 200, f"grid {seed}: {status} {body[:200]!r}")
            tiles += [(tile["title"], tile["code"]) for tile in json.loads(body)["tiles"]]
        quote = lambda params: "&".join(f"{k}={urllib_quote(str(v))}" for k, v in params.items())
        jobs = {
            "tile": [(t, c, 4, "/api/logo.png?" + quote({"title": t, "code": c, "scale": 4})) for t, c in tiles],
            "hd": [(t, c, 8, "/api/logo.png?" + quote({"title": t, "code": c, "scale": 8, "download": 1}))
                   for t, c in tiles[::6]],
            "zip": [(t, c, 0, "/api/logo.zip?" + quote({"title": t, "code": c})) for t, c in tiles[1::24]],
        }
        references = [(t, c, s) for kind in ("tile", "hd") for t, c, s, _ in jobs[kind]]
        references += [(t, c, s) for t, c, _, _ in jobs["zip"] for s in (1, 4, 8)]
        expected = cli_renders(options.cli, references, cwd=work)
        for (title, code, scale), data in expected.items():
            image = Image.open(io.BytesIO(data))
            image.load()
            check(image.size == (256 * scale, 128 * scale) and image.mode == "RGBA",
                  f"{title!r} {code} at scale {scale}: {image.size} {image.mode}")
        zips = {c: {"entries": [expected[(t, c, s)] for s in (1, 4, 8)]} for t, c, _, _ in jobs["zip"]}

        memory = [("after the grids", server.rss_kib())]
        results = []
        for number in range(1, options.rounds + 1):
            results.append(load_round(server, jobs, expected, zips, options.seconds, options.clients))
            memory.append((f"after round {number}", server.rss_kib()))
            check(server.alive(), "the server died under load")
        status, _, body = server.get("/api/status")
        stats = json.loads(body)

    for number, result in enumerate(results, 1):
        print(f"round {number}: {options.clients} clients, {options.seconds:g} s: {result['requests']} requests, "
              f"{result['per_second']:.0f} a second, {result['busy']} busy (503), {result['reconnects']} reconnects; "
              f"tile p50 {result['tile'][0] * 1000:.1f} ms, p99 {result['tile'][1] * 1000:.1f} ms; "
              f"HD download p50 {result['hd'][0] * 1000:.1f} ms, p99 {result['hd'][1] * 1000:.1f} ms")
    print("memory (RSS): " + ", ".join(f"{what} {kib / 1024:.1f} MiB" for what, kib in memory))
    print(f"server: {stats['renders']['done']} renders, cache {stats['cache']['entries']} files "
          f"({stats['cache']['bytes'] / 1048576:.1f} MiB), {stats['cache']['hits']} hits, "
          f"{stats['cache']['misses']} misses")
    if len(memory) >= 3:
        first, last = memory[1][1], memory[-1][1]
        allowed = first + max(MARGIN_KIB, first * MARGIN_FRACTION)
        check(last <= allowed, f"memory grew from {first / 1024:.1f} MiB after round 1 to {last / 1024:.1f} MiB, "
              f"more than the margin ({allowed / 1024:.1f} MiB)")
    print("serve_load: ok")


def urllib_quote(text):
    import urllib.parse
    return urllib.parse.quote(text, safe="")


run(main)
