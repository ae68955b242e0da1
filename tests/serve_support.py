"""What the explorer's end-to-end tests share: a server of their own on a
free loopback port, requests to it, and the CLI's render of a code to hold
its pictures to.

Every server is started with --port 0 and its printed address read back, so
that tests running at the same time on one machine never share a port, and
it only ever listens on, and is only ever sent traffic to, 127.0.0.1.
"""

import http.client
import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse


class TestFailure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


class Server:
    """glyphmint-serve (or `glyphmint-cli serve`) on a free port of 127.0.0.1,
    stopped with SIGTERM at the end of a `with` block; its exit status must
    then be 0."""

    def __init__(self, command, cwd=None, env=None):
        # Programs named by a relative path are found from here, whatever
        # folder the server runs in.
        self.command = [os.path.abspath(command[0])] + list(command[1:]) + ["--port", "0"]
        self.cwd = cwd
        self.env = env
        self.process = None
        self.stderr = b""

    def __enter__(self):
        self.errors = tempfile.TemporaryFile()
        self.process = subprocess.Popen(self.command, cwd=self.cwd, env=self.env, stdout=subprocess.PIPE,
                                        stderr=self.errors)
        line = self.process.stdout.readline().decode("utf-8", "replace")
        match = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        if not match:
            self.process.kill()
            self.process.wait()
            self.errors.seek(0)
            raise TestFailure(f"the server printed no address: {line!r} {self.errors.read()!r}")
        self.port = int(match.group(1))
        self.host = f"127.0.0.1:{self.port}"
        return self

    def alive(self):
        return self.process.poll() is None

    def stop(self, timeout=60):
        """SIGTERM, then the exit status."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            status = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise TestFailure(f"the server did not stop within {timeout} s of SIGTERM")
        self.errors.seek(0)
        self.stderr = self.errors.read()
        return status

    def __exit__(self, kind, value, traceback):
        status = self.stop()
        if kind is None:
            check(status == 0, f"the server exited with status {status}: {self.stderr.decode(errors='replace')}")

    def rss_kib(self):
        with open(f"/proc/{self.process.pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def get(self, path, params=None, headers=None, method="GET", timeout=60, body=None):
        """(status, headers as a dict with lower-case names, body bytes)."""
        target = path + ("?" + urllib.parse.urlencode(params) if params else "")
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        try:
            connection.putrequest(method, target, skip_host=True, skip_accept_encoding=True)
            sent = {"Host": self.host}
            sent.update(headers or {})
            for name, value in sent.items():
                if value is not None:
                    connection.putheader(name, value)
            if body is not None:
                connection.putheader("Content-Length", str(len(body)))
            connection.endheaders(body)
            response = connection.getresponse()
            return response.status, {k.lower(): v for k, v in response.getheaders()}, response.read()
        finally:
            connection.close()


def cli_render(cli, title, code, scale, cwd=None):
    """The bytes `glyphmint-cli render --title T --settings CODE --scale S
    --output -` writes."""
    done = subprocess.run([os.path.abspath(cli), "render", "--title", title, "--settings", code, "--scale", str(scale), "--output", "-"],
                          cwd=cwd, capture_output=True)
    check(done.returncode == 0, f"the CLI failed on {title!r} {code}: {done.stderr.decode(errors='replace')}")
    return done.stdout


def cli_renders(cli, jobs, cwd=None, threads=8):
    """cli_render for every (title, code, scale) of `jobs`, a few at a time;
    a dict by job."""
    results = {}
    lock = threading.Lock()
    pending = list(dict.fromkeys(jobs))

    def work():
        while True:
            with lock:
                if not pending:
                    return
                job = pending.pop()
            data = cli_render(cli, *job, cwd=cwd)
            with lock:
                results[job] = data

    workers = [threading.Thread(target=work) for _ in range(threads)]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    missing = [job for job in jobs if job not in results]
    check(not missing, f"the CLI rendered none of {missing[:3]}")
    return results


def run(test):
    """Runs `test()`, printing a failure instead of a traceback for the
    expected kind; the exit status says which."""
    try:
        test()
    except TestFailure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)
