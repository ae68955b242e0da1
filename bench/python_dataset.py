#!/usr/bin/env python3
"""Times glyphmint.Dataset for glyphmint-bench, which prints and judges the figures.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_dataset.py --seed 2024 --count 300

Prints, one a line: the items a second of CPU time on one core (this process
held to one processor, every item of the dataset in turn, median of the
runs), then the items a second (wall clock) of a whole pass of
torch.utils.data.DataLoader with one and with two worker processes (after a
first pass that starts them), or loader_unavailable and why.
"""
import argparse
import os
import statistics
import time

import glyphmint


def keep(batch):
    return batch


def item_rate(data, runs):
    data[0]  # fonts opened, scratch made
    times = []
    for _ in range(runs):
        start = time.process_time()
        for i in range(len(data)):
            data[i]
        times.append(time.process_time() - start)
    return len(data) / statistics.median(times)


def loader_rate(data, workers, runs):
    """Items a second of whole passes once the workers are up: they persist
    across passes, as in training for several epochs, so the first pass
    (untimed) pays for starting them and opening their fonts."""
    from torch.utils.data import DataLoader

    loader = DataLoader(data, batch_size=16, num_workers=workers, collate_fn=keep, persistent_workers=True)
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
    parser.add_argument("--count", type=int, default=300)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--fonts")
    parser.add_argument("--palette")
    args = parser.parse_args()
    data = glyphmint.Dataset(args.seed, args.count, fonts=args.fonts, palette=args.palette)

    allowed = os.sched_getaffinity(0)
    os.sched_setaffinity(0, {min(allowed)})
    print("items_per_cpu_second", round(item_rate(data, args.runs), 2), flush=True)
    os.sched_setaffinity(0, allowed)

    try:
        import torch  # noqa: F401
    except ImportError as error:
        print("loader_unavailable", error)
        return
    for workers in (1, 2):
        print(f"loader_items_per_second_{workers}", round(loader_rate(data, workers, args.runs), 2), flush=True)


if __name__ == "__main__":
    main()
