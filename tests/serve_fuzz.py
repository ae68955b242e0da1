"""Malformed requests to the explorer for a bounded time (FUZZ_SECONDS, 15 by
default), from a few threads on loopback: bad percent-encoding, huge
request lines and headers, titles that are not UTF-8, negative and huge
numbers, broken codes and styles, request bodies, bad or repeated Host
headers, bad methods and plain garbage, each mutated at random from a fixed
seed. Every one must be answered with a 4xx status (a request with no
complete request line may instead be closed unanswered); the server must
never answer 5xx, never die, still answer a good request at the end, and
stop with status 0.

Usage: serve_fuzz.py <glyphmint-serve> [--seconds S]
"""

import argparse
import os
import random
import socket
import tempfile
import threading
import time
import urllib.parse

from serve_support import Server, check, run

parser = argparse.ArgumentParser()
parser.add_argument("serve")
parser.add_argument("--seconds", type=float, default=float(os.environ.get("FUZZ_SECONDS", 15)))
parser.add_argument("--threads", type=int, default=6)
options = parser.parse_args()

CODE = "2.4.1377.5.8812003.4410927.733021.010000000000000000000"


def pct(data):
    return urllib.parse.quote_from_bytes(data, safe="")


def junk(rng, size):
    return bytes(rng.randrange(256) for _ in range(size))


def mutate(rng, text):
    """`text` with a few characters dropped, doubled or replaced."""
    chars = list(text)
    for _ in range(rng.randint(1, 4)):
        at = rng.randrange(len(chars)) if chars else 0
        action = rng.randrange(3)
        if action == 0 and chars:
            del chars[at]
        elif action == 1 and chars:
            chars.insert(at, chars[at])
        else:
            chars.insert(at, rng.choice("~@+.:=,x9-\x00%é"))
    return "".join(chars)


def bad_query(rng):
    """A query string that holds at least one parameter no endpoint takes as
    it stands."""
    choices = [
        lambda: f"count={rng.choice(['-1', '0', '49', '99999999999999999999', '1e3', '0x10', ' 4', '4 ', '', '+3'])}",
        lambda: f"seed={rng.choice(['-5', '4294967296', '1.5', 'abc', '%', '%zz', '18446744073709551617'])}",
        lambda: f"scale={rng.choice(['0', '9', '-2', '2147483648', '%34%', 'four'])}",
        lambda: "title=" + pct(b"\xff" + junk(rng, rng.randint(0, 40))),           # never UTF-8
        lambda: "title=" + pct(rng.choice([b"\xc3", b"\xed\xa0\x80", b"\xf4\x90\x80\x80", b"a\x00b", b"\x1b[31m"])),
        lambda: "title=" + "x" * rng.randint(101, 5000),
        lambda: "title=" + rng.choice(["%", "%4", "%G1", "%%", "%u0041"]) + "%FF",  # bad escapes, then no UTF-8
        lambda: "style=" + pct(mutate(rng, "outline=2:3,fill=gradient:1:6,plate=7:12,canvas=1200x630").encode()) + "x",
        lambda: "nosuch=" + pct(junk(rng, rng.randint(0, 20))),
        lambda: "count=1&count=2",
        lambda: pct(junk(rng, rng.randint(1, 30))) + "=1",
    ]
    parts = [rng.choice(choices)() for _ in range(rng.randint(1, 3))]
    return "&".join(parts)


def bad_logo_query(rng):
    code = mutate(rng, CODE) if rng.random() < 0.5 else CODE + rng.choice(
        ["@../../etc/passwd", "@/etc/passwd", "@Missing.ttf", "~canvas=9999x1", "~outline=0:1", "@", "~", "@a.ttf+a.ttf",
         "~canvas=4096x4096", "\x00"])
    params = {"title": rng.choice(["A", "", "x" * 101, "\x07"]), "code": code,
              "scale": rng.choice(["1", "8", "0", "9", "-1", "99999999999"])}
    # A mutated code may still be a good one: then the title or the scale is
    # made bad, so that the request as a whole never is.
    if rng.random() < 0.5 or params["title"] in ("A", "") and params["scale"] in ("1", "8"):
        params["title"] = "x" * 101
    return urllib.parse.urlencode(params)


def request(rng, host):
    """(bytes to send, whether the request line is complete)."""
    kind = rng.randrange(12)
    endpoint = rng.choice(["/api/grid", "/api/vary", "/api/logo.png", "/api/logo.zip", "/api/status"])
    good_host = f"Host: {host}\r\n"
    if kind == 0:
        target = f"{endpoint}?{bad_query(rng)}"
        return f"GET {target} HTTP/1.1\r\n{good_host}\r\n".encode("latin-1", "replace"), True
    if kind == 1:
        target = f"/api/logo.png?{bad_logo_query(rng)}"
        return f"GET {target} HTTP/1.1\r\n{good_host}\r\n".encode(), True
    if kind == 2:  # a huge request line
        return f"GET /api/grid?title={'a' * rng.randint(9000, 70000)} HTTP/1.1\r\n{good_host}\r\n".encode(), True
    if kind == 3:  # a huge header, or many of them with a bad query
        if rng.random() < 0.5:
            return (f"GET / HTTP/1.1\r\n{good_host}X-Big: {'b' * rng.randint(9000, 70000)}\r\n\r\n").encode(), True
        headers = "".join(f"X-{i}: {'c' * rng.randint(0, 200)}\r\n" for i in range(rng.randint(50, 400)))
        return f"GET /api/grid?count=0 HTTP/1.1\r\n{good_host}{headers}\r\n".encode(), True
    if kind == 4:  # a Host this server does not serve, none, or two
        choice = rng.randrange(4)
        hosts = ["Host: evil.example\r\n", "", f"{good_host}Host: evil.example\r\n",
                 f"Host: {mutate(rng, host)}x\r\n"][choice]
        return f"GET /api/status HTTP/1.1\r\n{hosts}\r\n".encode("utf-8", "replace"), True
    if kind == 5:  # a body, which no endpoint takes
        length = rng.choice(["5000", "abc", "-1", "1", "99999999999999999999"])
        body = junk(rng, rng.randint(0, 64))
        return f"GET {endpoint} HTTP/1.1\r\n{good_host}Content-Length: {length}\r\n\r\n".encode() + body, True
    if kind == 6:
        return (f"GET {endpoint} HTTP/1.1\r\n{good_host}Transfer-Encoding: chunked\r\n\r\n"
                f"{rng.choice(['zz', 'ffffffffffffffff', '-1', '5'])}\r\nhello\r\n").encode(), True
    if kind == 7:  # a method that is no HTTP one, or one the explorer does not answer
        method = rng.choice(["POST", "PUT", "DELETE", "BREW", "G\x00T", "get", "TRACE", "CONNECT"])
        return f"{method} {endpoint} HTTP/1.1\r\n{good_host}Content-Length: 0\r\n\r\n".encode("latin-1"), True
    if kind == 8:  # a bad version or request line
        line = rng.choice([f"GET {endpoint} HTTP/9.9", f"GET {endpoint}", "GET  HTTP/1.1", f"GET {endpoint} HTTP/1.1 x",
                           f"GET\t{endpoint}\tHTTP/1.1", f"GET {endpoint}?{'%' * 50} HTTP/1.0"])
        return f"{line}\r\n{good_host}\r\n".encode(), True
    if kind == 9:  # paths that must not reach the file system
        path = rng.choice(["/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/..%2f..%2fetc%2fpasswd",
                           "/fonts/" + pct(junk(rng, 8)), "/%00", "/api/../README.md", "/" + "a/" * 200])
        return f"GET {path} HTTP/1.1\r\n{good_host}\r\n".encode(), True
    if kind == 10:  # garbage, now and then without an end, which the server waits for until its read timeout
        data = junk(rng, rng.randint(1, 3000))
        return data + (b"\r\n\r\n" if rng.random() < 0.9 else b""), False
    # A good request made bad by one flipped byte in its query.
    raw = bytearray(f"GET /api/grid?count=0&{bad_query(rng)} HTTP/1.1\r\n{good_host}\r\n".encode("latin-1", "replace"))
    at = rng.randrange(len("GET /api/grid?count=0&"), raw.index(b" HTTP/"))
    raw[at] = rng.randrange(1, 256)
    return bytes(raw), True


def answer(port, data):
    """The status of the answer to `data`, or None for a connection closed
    without one."""
    with socket.create_connection(("127.0.0.1", port), timeout=30) as connection:
        try:
            connection.sendall(data)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the server may answer and close before it has read everything
        received = b""
        try:
            while b"\r\n" not in received:
                chunk = connection.recv(4096)
                if not chunk:
                    break
                received += chunk
        except ConnectionResetError:
            pass
    if not received.startswith(b"HTTP/1."):
        return None
    return int(received.split(b" ", 2)[1])


def main():
    work = tempfile.mkdtemp(prefix="serve-fuzz-")
    with Server([options.serve], cwd=work) as server:
        deadline = time.monotonic() + options.seconds
        failures, counts, lock = [], {}, threading.Lock()

        def fuzz(number):
            rng = random.Random(20240 + number)
            while time.monotonic() < deadline and not failures:
                data, complete = request(rng, server.host)
                status = answer(server.port, data)
                with lock:
                    counts[status] = counts.get(status, 0) + 1
                    if status is None and complete or status is not None and not 400 <= status < 500:
                        failures.append(f"{status} for {data[:160]!r}")
                    if not server.alive():
                        failures.append(f"the server died after {data[:160]!r}")

        threads = [threading.Thread(target=fuzz, args=(n,)) for n in range(options.threads)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        check(not failures, f"{failures[:5]}")
        status, _, _ = server.get("/api/status")
        check(status == 200, f"a good request after the fuzzing: {status}")
        check(os.listdir(work) == [], f"files appeared in the server's folder: {os.listdir(work)}")
    total = sum(counts.values())
    shown = ", ".join(f"{'closed' if k is None else k}: {v}" for k, v in sorted(counts.items(), key=lambda i: str(i[0])))
    print(f"serve_fuzz: ok, {total} malformed requests in {options.seconds:g} s ({shown})")


run(main)
