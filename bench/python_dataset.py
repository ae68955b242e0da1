#!/usr/bin/env python3
"""Times glyphmint.Dataset for glyphmint-bench, which prints and judges the figures.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_dataset.py --seed 2024 --first 2000 --block 500 --blocks 5 --runs 3

The dataset holds FIRST + BLOCKS x BLOCK items. Prints, one a line, with this
process held to one processor: the items a second of CPU time of the first
FIRST items in turn (a fresh worker, which meets every font size for the
first time, as a new `glyphmint-cli dataset` process does), then the median
over BLOCKS blocks of BLOCK items seen for the first time after those (a worker
that has met its fonts: what most of a long run costs). Then, with every
processor allowed again, the items a second (wall clock) of one and of two
forked processes rendering the items between them with nothing passed back,
and of whole passes of torch.utils.data.DataLoader with one and with two
worker processes, as a training loop uses it (shuffled, 32 items a batch,
the pixels stacked into one tensor in the worker), median of RUNS passes
after a first that starts them; or loader_unavailable and why.
"""
import argparse
import os
import statistics
import time

import glyphmint


def first_pass_rate(data, first):
    start = time.process_time()
    for i in range(first):
        data[i]
    return first / (time.process_time() - start)


def block_rate(data, first, block, blocks):
    times = []
    for run in range(blocks):
        begin = first + run * block
        start = time.process_time()
        for i in range(begin, begin + block):
            data[i]
        times.append(time.process_time() - start)
    return block / statistics.median(times)


def process_rate(data, processes):
    """Items a second (wall clock) of `processes` forked processes rendering
    the whole dataset between them, each its own share a second time after a
    first that opens its fonts, with nothing passed between them: how far the
    module itself scales across processes, without a DataLoader's transport."""
    ready_read, ready_write = os.pipe()
    go_read, go_write = os.pipe()
    times_read, times_write = os.pipe()
    children = []
    for k in range(processes):
        pid = os.fork()
        if pid == 0:
            stage = "ready"
            try:
                # The parent's ends: held here, they would keep this child's
                # own reads from seeing the parent close them.
                for end in (ready_read, go_write, times_read):
                    os.close(end)
                share = range(k, len(data), processes)
                for i in share:
                    data[i]
                os.write(ready_write, b"r")
                stage = "timed"
                os.read(go_read, 1)
                start = time.perf_counter()
                for i in share:
                    data[i]
                os.write(times_write, f"{start} {time.perf_counter()}\n".encode())
                stage = "done"
            finally:
                # A child that failed says so, so that the parent does not
                # wait for what it would have written.
                try:
                    if stage == "ready":
                        os.write(ready_write, b"x")
                    elif stage == "timed":
                        os.write(times_write, b"failed\n")
                finally:
                    os._exit(0 if stage == "done" else 1)
        children.append(pid)
    for end in (ready_write, times_write, go_read):
        os.close(end)
    try:
        for _ in range(processes):
            if os.read(ready_read, 1) != b"r":
                raise RuntimeError("a rendering process failed before its timed pass")
        os.write(go_write, b"g" * processes)
        text = b""
        while text.count(b"\n") < processes:
            more = os.read(times_read, 4096)
            if not more:
                break
            text += more
        if text.count(b"\n") < processes or b"failed" in text:
            raise RuntimeError("a rendering process failed in its timed pass")
    finally:
        for end in (ready_read, go_write, times_read):
            os.close(end)
        for pid in children:
            os.waitpid(pid, 0)
    spans = [tuple(map(float, line.split())) for line in text.decode().splitlines()]
    return len(data) / (max(end for _, end in spans) - min(start for start, _ in spans))


def stacked(items):
    import torch

    return torch.stack([torch.from_numpy(pixels) for pixels, _ in items]), [label for _, label in items]


def loader_rate(data, workers, runs):
    """Items a second of whole passes once the workers are up: they persist
    across passes, as in training for several epochs, so the first pass
    (untimed) pays for starting them and opening their fonts."""
    import torch
    from torch.utils.data import DataLoader

    loader = DataLoader(data, batch_size=32, shuffle=True, generator=torch.Generator().manual_seed(1),
                        num_workers=workers, collate_fn=stacked, persistent_workers=True)
    for _ in loader:
        pass
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        for _ in loader:
            pass
        times.append(time.perf_counter() - start)
    return len(data) / statistics.median(times)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, default=2024)
    parser.add_argument("--first", type=int, default=2000)
    parser.add_argument("--block", type=int, default=500)
    parser.add_argument("--blocks", type=int, default=5)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--fonts")
    parser.add_argument("--palette")
    args = parser.parse_args()
    data = glyphmint.Dataset(args.seed, args.first + args.blocks * args.block, fonts=args.fonts, palette=args.palette)

    allowed = os.sched_getaffinity(0)
    os.sched_setaffinity(0, {min(allowed)})
    print("first_items_per_cpu_second", round(first_pass_rate(data, args.first), 2), flush=True)
    print("items_per_cpu_second", round(block_rate(data, args.first, args.block, args.blocks), 2), flush=True)
    os.sched_setaffinity(0, allowed)

    for processes in (1, 2):
        print(f"process_items_per_second_{processes}", round(process_rate(data, processes), 2), flush=True)

    try:
        import torch  # noqa: F401
    except ImportError as error:
        print("loader_unavailable", error)
        return
    for workers in (1, 2):
        print(f"loader_items_per_second_{workers}", round(loader_rate(data, workers, args.runs), 2), flush=True)


if __name__ == "__main__":
    main()
