# Threads render in parallel: the GIL is released while the core works,
# and what threads get equals what one thread gets.
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import numpy

import glyphmint

BIG = "2.4.3.5.8812003.4410927.733021.111000000000000000000"


def steps_while(work):
    """How many steps this thread ran while `work` was inside its call on
    another thread. The interpreter is told not to switch threads on its
    own, so this thread runs only while the other one has released the GIL
    itself: 0 steps if the call keeps the GIL."""
    steps = [0]
    started, done = threading.Event(), threading.Event()
    during = {}

    def other():
        started.set()
        during["before"] = steps[0]
        work()
        during["after"] = steps[0]
        done.set()

    interval = sys.getswitchinterval()
    sys.setswitchinterval(100)
    try:
        thread = threading.Thread(target=other)
        thread.start()
        started.wait()
        # Bounded: once the call returns, the other thread waits for the GIL
        # that this loop holds.
        deadline = time.monotonic() + 0.2
        while not done.is_set() and time.monotonic() < deadline:
            steps[0] += 1
        thread.join()
    finally:
        sys.setswitchinterval(interval)
    return during["after"] - during["before"]


def test_rendering_releases_the_gil(empty_dir):
    glyphmint.render("Return of the Dragon", BIG, 8)  # fonts opened, scratch made
    assert steps_while(lambda: glyphmint.render("Return of the Dragon", BIG, 8)) > 0
    logo = glyphmint.render("Return of the Dragon", BIG, 8)
    assert steps_while(logo.png_bytes) > 0
    data = glyphmint.Dataset(3, 20, scale=8)
    data[0]
    assert steps_while(lambda: data[1]) > 0
    # The check itself: a call that keeps the GIL gives no steps.
    assert steps_while(lambda: sum(range(3_000_000))) == 0


def test_threads_get_the_serial_results(empty_dir):
    jobs = [(glyphmint.title(seed), glyphmint.random_code(seed), 1 + seed % 3) for seed in range(12)]
    serial = [glyphmint.render(*job) for job in jobs]
    with ThreadPoolExecutor(4) as pool:
        parallel = list(pool.map(lambda job: glyphmint.render(*job), jobs))
    for one, many in zip(serial, parallel):
        assert one.code == many.code
        assert numpy.array_equal(one.pixels, many.pixels)
    data = glyphmint.Dataset(21, 16, random_style=True)
    with ThreadPoolExecutor(4) as pool:
        items = list(pool.map(data.__getitem__, range(16)))
    for i, (pixels, label) in enumerate(items):
        assert label == data[i][1]
        assert numpy.array_equal(pixels, data[i][0])
