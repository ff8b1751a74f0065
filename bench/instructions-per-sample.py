#!/usr/bin/env python3
"""Instructions per host sample of every factory preset.

Counted by valgrind's callgrind over the render benchmark's renderPerformance (the
processor's processBlock and the benchmark's level sum; 48 kHz, 256-sample blocks,
the render benchmark's held note and legato phrase, 20 s per preset). A count, unlike
a time, does not move when the machine is busy: it is the figure to compare two
builds by.

    bench/instructions-per-sample.py [-j JOBS] [--seconds S] [--only TEXT] [--build DIR]

Builds the render benchmark in DIR (default build-bench, Release) first, then prints
each preset's count, the mean, the median preset and the costliest. `make
instructions` runs it.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

RATE = 48000


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-j", "--jobs", type=int, default=2)
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--only", default="")
    parser.add_argument("--build", default=os.path.join(root, "build-bench"))
    args = parser.parse_args()

    if shutil.which("valgrind") is None:
        sys.exit("needs valgrind (apt-get install valgrind)")
    if not os.path.exists(os.path.join(args.build, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", root, "-B", args.build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                        "-DBRENNIX_BUILD_BENCH=ON", "-DBRENNIX_BUILD_TESTS=OFF"], check=True)
    subprocess.run(["cmake", "--build", args.build, "--target", "brennix_render_bench"], check=True,
                   stdout=subprocess.DEVNULL)
    bench = os.path.join(args.build, "bench", "brennix_render_bench")

    listing = [bench, "--list"] + (["--only", args.only] if args.only else [])
    names = [n for n in subprocess.run(listing, check=True, capture_output=True, text=True).stdout.splitlines() if n]

    with tempfile.TemporaryDirectory() as work:
        def count(index_and_name):
            index, name = index_and_name
            out = os.path.join(work, "callgrind.%d" % index)
            subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
                            "--toggle-collect=*renderPerformance*", bench, "--renders-only", "--no-vst3",
                            "--rates", str(RATE), "--seconds", str(args.seconds), "--preset", name],
                           check=True, capture_output=True)
            with open(out) as f:
                totals = re.search(r"^totals:\s*(\d+)", f.read(), re.MULTILINE)
            return name, int(totals.group(1)) / (args.seconds * RATE)

        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            results = list(pool.map(count, enumerate(names)))

    for name, per_sample in results:
        print("%-40s %8.1f" % (name, per_sample))
    counts = sorted(per_sample for _, per_sample in results)
    costliest = max(results, key=lambda r: r[1])
    median_preset = sorted(results, key=lambda r: r[1])[(len(results) - 1) // 2]
    print("\n%d presets, instructions per host sample: mean %.1f, median %.1f (%s), costliest %.1f (%s)"
          % (len(results), statistics.mean(counts), statistics.median(counts), median_preset[0],
             costliest[1], costliest[0]))


if __name__ == "__main__":
    main()
