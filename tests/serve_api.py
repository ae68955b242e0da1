"""The explorer's API through a real server started by `glyphmint-cli serve`:
each endpoint against the CLI command that makes the same logos, each bad
parameter, the Host check, paths that must not reach the file system, the
busy answer, and a clean stop with a request under way.

Usage: serve_api.py <glyphmint-cli> <glyphmint-serve>
"""

import io
import json
import os
import subprocess
import sys
import tempfile
import threading
import time
import zipfile

from serve_support import Server, check, cli_render, cli_renders, run

cli, serve = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
# An empty working folder: the server and the CLI then both take the assets
# a binary of the build tree finds, and nothing may appear in it.
work = tempfile.mkdtemp(prefix="serve-api-")
scratch = tempfile.mkdtemp(prefix="serve-api-out-")


def cli_lines(*arguments):
    """The list lines a sheet or vary command prints: (title, code) each."""
    done = subprocess.run([cli, *arguments, "--output", os.path.join(scratch, "sheet.png"), "--force"], cwd=work,
                          capture_output=True)
    check(done.returncode == 0, f"{arguments}: {done.stderr.decode(errors='replace')}")
    lines = [line.split("\t") for line in done.stdout.decode().splitlines() if line]
    return [(fields[1], fields[2]) for fields in lines]


def get_json(server, path, params):
    status, headers, body = server.get(path, params)
    check(headers.get("content-type", "").startswith("application/json"), f"{path} {params}: not JSON: {headers}")
    return status, json.loads(body)


def test_grid_is_the_sheet(server):
    """A grid holds the logos of `sheet` with the same seed, each tile's file
    is a cache hit under its code, and that file is the CLI's render of it."""
    for params, sheet in [
        ({"seed": 20240, "count": 6}, ["--seed", "20240", "--count", "6"]),
        ({"seed": 7, "count": 4, "style": "random"}, ["--seed", "7", "--count", "4", "--random-style"]),
        # Faces beyond the font: the drawn code names them and draws them again.
        ({"seed": 3, "count": 4, "title": "Tokyo 東京 😀"}, ["--seed", "3", "--count", "4", "--title", "Tokyo 東京 😀"]),
    ]:
        status, reply = get_json(server, "/api/grid", {**params, "scale": 2})
        check(status == 200, f"grid {params}: {status} {reply}")
        tiles = [(tile["title"], tile["code"]) for tile in reply["tiles"]]
        expected = cli_lines("sheet", *sheet, "--export-scale", "2")
        check(tiles == expected, f"grid {params} differs from sheet {sheet}:\n{tiles}\n{expected}")
        check(reply["seed"] == params["seed"] and reply["scale"] == 2, f"grid {params}: {reply['seed']} {reply['scale']}")
        references = cli_renders(cli, [(title, code, 2) for title, code in tiles], cwd=work)
        for title, code in tiles:
            status, headers, body = server.get("/api/logo.png", {"title": title, "code": code, "scale": 2})
            check(status == 200 and headers["content-type"] == "image/png", f"tile {code}: {status}")
            check(headers.get("x-glyphmint-cache") == "hit", f"tile {code} was not cached by its grid: {headers}")
            check(body == references[(title, code, 2)], f"tile {title!r} {code} differs from the CLI's render")
    fallbacks = [tile for tile in reply["tiles"] if "+" in tile["code"]]
    check(fallbacks, f"no tile of a CJK and emoji title named a fallback face: {reply['tiles']}")
    # Without a seed the server picks one and says which: asked again, it gives the same grid.
    status, first = get_json(server, "/api/grid", {"count": 2, "scale": 1})
    status, again = get_json(server, "/api/grid", {"count": 2, "scale": 1, "seed": first["seed"]})
    check(first["tiles"] == again["tiles"], "a grid asked again with its seed differs")


def test_vary_is_vary(server):
    code = "2.4.1377.5.8812003.4410927.733021.010000000000000000000@FiraCode-Bold.ttf~outline=2:3"
    for parts in ["font", "palette,colours,layout", "all-but:font", "style"]:
        status, reply = get_json(server, "/api/vary",
                                 {"title": "Night Cuts", "code": code, "parts": parts, "seed": 11, "count": 5, "scale": 1})
        check(status == 200, f"vary {parts}: {status} {reply}")
        expected = cli_lines("vary", "--title", "Night Cuts", "--settings", code, "--vary", parts, "--seed", "11",
                             "--count", "5", "--export-scale", "1")
        tiles = [(tile["title"], tile["code"]) for tile in reply["tiles"]]
        check(expected[0] == ("Night Cuts", code), f"vary's logo 1 is not the original: {expected[0]}")
        check(tiles == expected[1:], f"vary {parts} differs from the CLI's logos 2..6:\n{tiles}\n{expected[1:]}")
    title, drawn = tiles[2]
    status, headers, body = server.get("/api/logo.png", {"title": title, "code": drawn, "scale": 1})
    check(headers.get("x-glyphmint-cache") == "hit" and body == cli_render(cli, title, drawn, 1, cwd=work),
          "a variation's file is not the CLI's render of its code")


def test_logo_and_zip(server):
    title, code = "Café Ωmega", "1.3.7.4.100.200.300.010000000000000000000@Vollkorn-Black.ttf"
    for scale in [1, 8]:
        status, headers, body = server.get("/api/logo.png", {"title": title, "code": code, "scale": scale})
        check(status == 200, f"logo scale {scale}: {status} {body[:200]}")
        check(body == cli_render(cli, title, code, scale, cwd=work), f"logo scale {scale} differs from the CLI's")
    status, headers, body = server.get("/api/logo.png", {"title": title, "code": code, "scale": 3, "download": 1})
    disposition = headers.get("content-disposition", "")
    check(disposition == f'attachment; filename="Cafe-mega_{code}_3x.png"', f"download name: {disposition}")
    # A code that leaves the font to the index draws what the CLI draws of it.
    bare = code.split("@")[0]
    status, headers, body = server.get("/api/logo.png", {"title": title, "code": bare, "scale": 2})
    check(status == 200 and body == cli_render(cli, title, bare, 2, cwd=work), "a code without its font differs")

    status, headers, body = server.get("/api/logo.zip", {"title": title, "code": code})
    check(status == 200 and headers["content-type"] == "application/zip", f"zip: {status} {headers}")
    check(headers.get("content-disposition") == f'attachment; filename="Cafe-mega_{code}.zip"',
          f"zip name: {headers.get('content-disposition')}")
    archive = zipfile.ZipFile(io.BytesIO(body))
    check(archive.testzip() is None, "the zip is damaged")
    names = archive.namelist()
    check(names == [f"Cafe-mega_{code}_{scale}x.png" for scale in (1, 4, 8)], f"zip entries: {names}")
    for scale, name in zip((1, 4, 8), names):
        check(archive.read(name) == cli_render(cli, title, code, scale, cwd=work), f"zip's {name} differs")
    # A card's zip holds the scales its frame allows: 1200 x 630 times 8 is too wide.
    card = code + "~canvas=1200x630"
    status, headers, body = server.get("/api/logo.zip", {"title": title, "code": card})
    check(status == 200, f"card zip: {status} {body[:200]}")
    check(len(zipfile.ZipFile(io.BytesIO(body)).namelist()) == 2, "a card's zip should hold scales 1 and 4")


BAD = [
    # endpoint, parameters, the parameter the 400 must name
    ("/api/grid", {"count": "0"}, "count"),
    ("/api/grid", {"count": "49"}, "count"),
    ("/api/grid", {"count": "-3"}, "count"),
    ("/api/grid", {"count": "2.5"}, "count"),
    ("/api/grid", {"count": "99999999999999999999"}, "count"),
    ("/api/grid", {"seed": "-1"}, "seed"),
    ("/api/grid", {"seed": "4294967296"}, "seed"),
    ("/api/grid", {"seed": "0x10"}, "seed"),
    ("/api/grid", {"scale": "9"}, "scale"),
    ("/api/grid", {"scale": ""}, "scale"),
    ("/api/grid", {"style": "outline=9:1"}, "style"),
    ("/api/grid", {"style": "canvas=4096x4096", "scale": "4"}, "scale"),
    ("/api/grid", {"style": "canvas=1200x630", "count": "24", "scale": "4"}, "scale"),
    ("/api/grid", {"title": "x" * 101}, "title"),
    ("/api/grid", {"title": "tab\there"}, "title"),
    ("/api/grid", {"colour": "red"}, "'colour'"),
    ("/api/vary", {"title": "A", "code": "1.1.1.1.1.1.1.000000000000000000000", "seed": "1"}, "parts"),
    ("/api/vary", {"title": "A", "code": "1.1.1.1.1.1.1.000000000000000000000", "parts": "fonts"}, "parts"),
    ("/api/vary", {"title": "A", "code": "1.1.1.1.1.1.1.000000000000000000000", "parts": "all-but:all"}, "parts"),
    ("/api/vary", {"title": "A", "code": "1.1.1.1.1.1.1.000000000000000000000", "parts": "font", "count": "48"}, "count"),
    ("/api/vary", {"code": "1.1.1.1.1.1.1.000000000000000000000", "parts": "font"}, "title"),
    ("/api/vary", {"title": "A", "parts": "font"}, "code"),
    ("/api/logo.png", {"title": "A", "code": "1.1.1.1.1.1.1.000000000000000000000", "scale": "0"}, "scale"),
    ("/api/logo.png", {"title": "A", "code": "1.1.1.1.1.1.1.000000000000000000000", "scale": "8", "download": "2"}, "download"),
    ("/api/logo.png", {"title": "A", "code": "9.1.1.1.1.1.1.0"}, "code"),
    ("/api/logo.png", {"title": "A", "code": "1.1.1.1.1.1.1.000000000000000000000~plate=1"}, "code"),
    ("/api/logo.png", {"title": "A", "code": "1.1.1.1.1.1.1.000000000000000000000@../../etc/passwd"}, "code"),
    ("/api/logo.png", {"title": "A", "code": "1.1.1.1.1.1.1.000000000000000000000@Missing.ttf"}, "code"),
    ("/api/logo.png", {"title": "A", "code": "1.1.1.1.1.1.1.000000000000000000000@FiraCode-Bold.ttf+Nowhere.ttf"}, "code"),
    ("/api/logo.png", {"title": "A", "code": "1.1.1.1.1.1.1.000000000000000000000~canvas=4096x4096", "scale": "2"}, "scale"),
    ("/api/logo.png", {"code": "1.1.1.1.1.1.1.000000000000000000000"}, "title"),
    ("/api/logo.zip", {"title": "A", "code": "1.1.1.1.1.1.1.000000000000000000000", "scale": "4"}, "'scale'"),
    ("/api/status", {"x": "1"}, "x"),
]


def test_bad_parameters(server):
    for path, params, name in BAD:
        status, body = get_json(server, path, params)
        check(status == 400, f"{path} {params}: {status} {body}")
        check(body.get("parameter") == name.strip("'") and body["error"].startswith(name),
              f"{path} {params}: the message does not name {name}: {body}")
    # Raw query strings: a parameter twice, bad percent-encoding, bad UTF-8.
    for query, name in [("count=2&count=3", "count"), ("title=%FF%FE", "title"), ("title=%C3", "title"),
                        ("title=a%00b", "title"), ("count=%", "count"), ("count=%zz", "count")]:
        status, headers, body = server.get("/api/grid?" + query)
        reply = json.loads(body)
        check(status == 400 and reply.get("parameter") == name, f"grid?{query}: {status} {reply}")


def test_hosts_and_methods(server):
    port = server.port
    for host, expected in [(f"127.0.0.1:{port}", 200), (f"localhost:{port}", 200), (f"LOCALHOST:{port}", 200),
                           (f"evil.example:{port}", 403), ("evil.example", 403), (f"127.0.0.1:{port + 1}", 403),
                           (f"127.0.0.1.evil.example:{port}", 403), ("", 400), (None, 400)]:
        status, headers, body = server.get("/api/status", headers={"Host": host})
        check(status == expected, f"Host {host!r}: {status} {body[:200]}")
        if expected == 403:
            check(json.loads(body).get("header") == "Host", f"Host {host!r}: {body}")
    # A rebinding page's request for a picture is refused like any other.
    status, _, _ = server.get("/api/logo.png", {"title": "A", "code": "1.1.1.1.1.1.1.000000000000000000000"},
                              headers={"Host": "attacker.example"})
    check(status == 403, f"a picture for another host: {status}")
    for method in ["POST", "PUT", "DELETE", "OPTIONS", "PATCH"]:
        status, headers, body = server.get("/api/grid", method=method, body=b"")
        check(status == 405 and headers.get("allow") == "GET, HEAD", f"{method}: {status} {headers}")
    # A body the server does not read must not be taken for the next
    # request on the connection: it is closed after the answer.
    status, headers, body = server.get("/api/grid", method="POST", body=b"GET /api/status HTTP/1.1\r\n\r\n")
    check(status == 405 and headers.get("connection") == "close", f"POST with a body: {status} {headers}")
    status, headers, body = server.get("/", method="HEAD")
    check(status == 200 and body == b"", f"HEAD /: {status} {body[:50]}")


def test_page_and_no_file_access(server):
    status, headers, body = server.get("/")
    check(status == 200 and headers["content-type"].startswith("text/html") and b'type="module"' in body,
          f"/: {status} {headers}")
    check("frame-ancestors 'none'" in headers.get("content-security-policy", ""), f"/: no CSP: {headers}")
    for path, kind in [("/explorer.js", "text/javascript"), ("/api.js", "text/javascript"),
                       ("/url_state.js", "text/javascript"), ("/explorer.css", "text/css")]:
        status, headers, body = server.get(path)
        check(status == 200 and headers["content-type"].startswith(kind), f"{path}: {status} {headers}")
    for path in ["/../../../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/web/index.html", "/index.html/..",
                 "/api/../CMakeLists.txt", "/./explorer.js", "//explorer.js",
                 "/fonts/FiraCode-Bold.ttf", "/colours.png", "/server/main.cpp", "/EXPLORER.JS", "/%00"]:
        status, headers, body = server.get(path)
        check(status in (400, 404) and b"root:" not in body, f"{path}: {status} {body[:100]}")
    status, headers, body = server.get("/index.html")
    check(status == 200, "/index.html is the page too")


def test_busy(cli):
    """One render thread and a queue of two: a grid of four cannot be queued
    and is refused at once with 503 and Retry-After, while the server stays
    up and answers the next request."""
    with Server([serve, "--render-threads", "1", "--queue", "2"], cwd=work) as busy:
        status, headers, body = busy.get("/api/grid", {"count": 4, "seed": 1, "scale": 1})
        check(status == 503 and headers.get("retry-after") == "1", f"a grid beyond the queue: {status} {headers}")
        check("busy" in json.loads(body)["error"], f"503 body: {body}")
        status, _, _ = busy.get("/api/grid", {"count": 2, "seed": 1, "scale": 1})
        check(status == 200, f"a grid that fits: {status}")
        status, _, body = busy.get("/api/status")
        check(json.loads(body)["renders"]["refused"] == 4, f"status after a refusal: {body}")


def test_stop_finishes_requests():
    """SIGTERM while a grid renders: the grid is still answered, then the
    server exits 0."""
    with Server([serve, "--render-threads", "1", "--queue", "16"], cwd=work) as server:
        answers = []
        request = threading.Thread(target=lambda: answers.append(
            server.get("/api/grid", {"count": 12, "seed": 5, "scale": 4})))
        request.start()
        deadline = time.time() + 30
        while time.time() < deadline:
            status, _, body = server.get("/api/status")
            if json.loads(body)["renders"]["done"] >= 1:
                break
            time.sleep(0.02)
        status = server.stop()
        request.join()
        check(status == 0, f"exit status {status} after SIGTERM")
        check(answers and answers[0][0] == 200 and len(json.loads(answers[0][2])["tiles"]) == 12,
              f"the grid under way was not answered: {answers[:1]}")
        check(b"stopped" in server.stderr, f"no word of the stop: {server.stderr}")


def test_start_refusals():
    for arguments, expected in [(["--host", "0.0.0.0"], "--allow-host"), (["--fonts", "/nonexistent"], "nonexistent"),
                                (["--port", "70000"], "70000")]:
        done = subprocess.run([cli, "serve", *arguments], cwd=work, capture_output=True, timeout=30)
        check(done.returncode == 2 and expected in done.stderr.decode(), f"serve {arguments}: {done.returncode} "
              f"{done.stderr.decode(errors='replace')}")


def main():
    with Server([cli, "serve"], cwd=work) as server:
        test_page_and_no_file_access(server)
        test_hosts_and_methods(server)
        test_bad_parameters(server)
        test_grid_is_the_sheet(server)
        test_vary_is_vary(server)
        test_logo_and_zip(server)
        check(server.alive(), "the server died")
    test_busy(cli)
    test_stop_finishes_requests()
    test_start_refusals()
    check(os.listdir(work) == [], f"files appeared in the server's folder: {os.listdir(work)}")
    print("serve_api: ok")


run(main)
