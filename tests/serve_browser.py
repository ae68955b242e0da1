"""The explorer in a real browser: Debian's Chromium, headless, driven by
Selenium through chromedriver, against a server started by `glyphmint-cli
serve`. It checks that the 24 tiles load and are the CLI sheet's logos,
moves between tiles with the arrow keys, opens one with Enter and closes it
with Escape, clicks a tile, locks the font, presses Vary and checks that
every new tile keeps the font, steps back and forward through the URL
states, downloads a scale-4 PNG and compares it with the CLI's render of
the same code, and saves a screenshot of the grid as docs/explorer.png.

Usage: serve_browser.py <glyphmint-cli> <source dir>
"""

import io
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

from PIL import Image, ImageChops
from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

from serve_support import Server, TestFailure, check, cli_render, run

cli, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
work = tempfile.mkdtemp(prefix="serve-browser-")
downloads = tempfile.mkdtemp(prefix="serve-browser-downloads-")
SEED = 20240


def browser():
    chromium = os.environ.get("CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
    driver = os.environ.get("CHROMEDRIVER") or shutil.which("chromedriver")
    check(chromium and driver, "not installed: chromium and chromium-driver (scripts/setup-tests.sh installs them)")
    options = Options()
    options.binary_location = chromium
    # No connection beyond loopback: the browser's own background traffic is
    # turned off, as this machine's network would refuse it.
    for flag in ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--window-size=1400,940", "--hide-scrollbars", f"--user-data-dir={tempfile.mkdtemp(prefix='chromium-')}"]:
        options.add_argument(flag)
    # Chromium will not start as root with its sandbox; users are not root.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                              "download.prompt_for_download": False})
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    chrome = webdriver.Chrome(service=Service(driver), options=options)
    chrome.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
    return chrome


def wait_for(what, condition, seconds=60):
    deadline = time.time() + seconds
    while time.time() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(0.1)
    raise TestFailure(f"timed out waiting for {what}")


def tiles_loaded(chrome, count):
    """The tiles' (title, code) once `count` of them show a loaded picture."""
    return chrome.execute_script("""
        const tiles = [...document.querySelectorAll('#grid .tile')];
        if (tiles.length !== arguments[0] || document.getElementById('grid').hasAttribute('aria-busy')) return null;
        if (!tiles.every((tile) => { const img = tile.querySelector('img'); return img.complete && img.naturalWidth > 0; }))
            return null;
        return tiles.map((tile) => [tile.querySelector('img').alt, tile.querySelector('.tile-code').textContent]);
    """, count)


def state(chrome):
    return dict(urllib.parse.parse_qsl(urllib.parse.urlparse(chrome.current_url).query))


def font_field(code):
    numbers, _, faces = code.split("~")[0].partition("@")
    return numbers.split(".")[2], faces.split("+")[0]


def save_screenshot(chrome, path):
    """The page's picture at `path`, unless the one there shows the same:
    the software rasteriser's shading of a few pixels differs by a level
    from run to run, which is no reason to change the file."""
    data = chrome.get_screenshot_as_png()
    shot = Image.open(io.BytesIO(data)).convert("RGB")
    if os.path.exists(path):
        kept = Image.open(path).convert("RGB")
        if kept.size == shot.size:
            difference = ImageChops.difference(kept, shot).getextrema()
            if max(high for _, high in difference) <= 2:
                return
    with open(path, "wb") as file:
        file.write(data)


def main():
    done = subprocess.run([cli, "sheet", "--seed", str(SEED), "--count", "24", "--output",
                           os.path.join(downloads, "..", "serve-browser-sheet.png"), "--force"], cwd=work,
                          capture_output=True)
    check(done.returncode == 0, f"sheet: {done.stderr.decode(errors='replace')}")
    sheet = [tuple(line.split("\t")[1:3]) for line in done.stdout.decode().splitlines()]

    with Server([cli, "serve"], cwd=work) as server:
        chrome = browser()
        try:
            chrome.get(f"http://{server.host}/?seed={SEED}")
            grid = wait_for("24 tiles", lambda: tiles_loaded(chrome, 24))
            check([tuple(tile) for tile in grid] == sheet, f"the grid is not the sheet of seed {SEED}")
            check(state(chrome).get("seed") == str(SEED), f"the URL lost the seed: {chrome.current_url}")
            # Loaded is not yet painted: the pictures decode off the main
            # thread, and the screenshot waits for them and two frames.
            chrome.execute_async_script("""
                const done = arguments[arguments.length - 1];
                Promise.all([...document.querySelectorAll('#grid img')].map((img) => img.decode()))
                    .then(() => requestAnimationFrame(() => requestAnimationFrame(() => done(true))));
            """)
            time.sleep(0.5)  # the browser repaints shrunk pictures in better quality soon after
            save_screenshot(chrome, os.path.join(source, "docs", "explorer.png"))

            # Keyboard: arrows move between tiles as laid out, Enter opens, Escape closes.
            tiles = chrome.find_elements(By.CSS_SELECTOR, "#grid .tile")
            columns = chrome.execute_script(
                "return getComputedStyle(document.getElementById('grid')).gridTemplateColumns.split(' ').length")
            tiles[0].send_keys(Keys.ARROW_RIGHT)
            focused = lambda: chrome.execute_script("return document.activeElement.dataset.index")
            check(focused() == "1", f"ArrowRight went to tile {focused()}")
            chrome.switch_to.active_element.send_keys(Keys.ARROW_DOWN)
            check(focused() == str(1 + columns), f"ArrowDown went to tile {focused()}, not {1 + columns}")
            chrome.switch_to.active_element.send_keys(Keys.ENTER)
            dialog_open = lambda: chrome.execute_script("return document.getElementById('detail').open")
            wait_for("the logo view", dialog_open)
            check(state(chrome).get("tile") == str(2 + columns), f"Enter opened {chrome.current_url}")
            check(chrome.find_element(By.ID, "detail-code").text == grid[1 + columns][1], "the view shows another code")
            chrome.switch_to.active_element.send_keys(Keys.ESCAPE)
            wait_for("the view to close", lambda: not dialog_open())
            check("tile" not in state(chrome), f"the closed view is still in the URL: {chrome.current_url}")

            # A tile, its font locked, and Vary: every variation keeps the font.
            tiles[2].click()
            wait_for("the logo view", dialog_open)
            title, original = grid[2]
            check(chrome.find_element(By.ID, "detail-code").text == original, "the view shows another code")
            command = chrome.find_element(By.ID, "detail-command").text
            check(original in command and "glyphmint-cli render" in command, f"the command: {command}")
            chrome.find_element(By.ID, "lock-font").click()
            check(state(chrome).get("lock") == "font,style", f"the locks are not in the URL: {chrome.current_url}")
            chrome.find_element(By.ID, "vary").click()
            varied = wait_for("24 variations", lambda: state(chrome).get("from") and tiles_loaded(chrome, 24))
            check(tuple(varied[0]) == (title, original), f"the Vary grid does not start with the logo: {varied[0]}")
            check(len({code for _, code in varied}) == 24, "the variations are not all different")
            for _, code in varied:
                check(font_field(code) == font_field(original), f"{code} does not keep the font of {original}")
            check(state(chrome)["parts"] == "palette,colours,layout,layers,shadow,gaps", f"parts: {state(chrome)}")

            # Back: the grid with the logo open; forward: the variations again.
            chrome.back()
            wait_for("the grid again", lambda: state(chrome).get("seed") == str(SEED) and tiles_loaded(chrome, 24))
            wait_for("the logo view again", dialog_open)
            check(state(chrome).get("tile") == "3", f"back did not reopen tile 3: {chrome.current_url}")
            chrome.forward()
            again = wait_for("the variations again", lambda: state(chrome).get("from") and tiles_loaded(chrome, 24))
            check(again == varied, "forward did not bring the same variations back")
            # A reload of the link reopens the same grid.
            chrome.refresh()
            reloaded = wait_for("the reloaded link", lambda: tiles_loaded(chrome, 24))
            check(reloaded == varied, "the link does not reopen the same variations")

            # A download at scale 4 is the CLI's render of the code.
            chrome.find_elements(By.CSS_SELECTOR, "#grid .tile")[5].click()
            wait_for("the logo view", dialog_open)
            title, code = varied[5]
            Select(chrome.find_element(By.ID, "download-scale")).select_by_visible_text("4")
            chrome.find_element(By.ID, "download-png").click()
            files = wait_for("the download", lambda: [name for name in os.listdir(downloads)
                                                      if name.endswith(".png")] or None)
            check(len(files) == 1 and files[0].endswith("_4x.png") and code.split("@")[0] in files[0],
                  f"downloaded {files}")
            path = os.path.join(downloads, files[0])
            wait_for("the whole download", lambda: os.path.getsize(path) > 0 and not any(
                name.endswith(".crdownload") for name in os.listdir(downloads)))
            with open(path, "rb") as downloaded:
                check(downloaded.read() == cli_render(cli, title, code, 4, cwd=work),
                      "the downloaded PNG is not the CLI's render of its code")

            errors = [entry for entry in chrome.get_log("browser") if entry["level"] == "SEVERE"]
            check(not errors, f"the page logged errors: {errors}")
        finally:
            chrome.quit()
    check(os.listdir(work) == [], f"files appeared in the server's folder: {os.listdir(work)}")
    print("serve_browser: ok")


run(main)
