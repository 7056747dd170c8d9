"""The yardstick of the list-file benchmark: what plain Python takes for the same file.

Load: read the file, split it into lines and every line into its ";" fields.
Save: join the fields and the lines back and write the text out.
Prints the median load and save seconds over the runs, then whether the text written back is
the file's own. Python's cycle collector is off while timing: it would otherwise walk the
millions of new lists again and again, and the figure is meant to be the splitting itself,
the stricter yardstick.

Usage: list_yardstick.py FILE SCRATCH_FILE RUNS
"""
import gc
import statistics
import sys
import time


def main():
    path, scratch, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    loads, saves = [], []
    gc.disable()
    for _ in range(runs):
        start = time.perf_counter()
        with open(path, encoding="utf-8", newline="") as f:
            rows = [line.split(";") for line in f.read().split("\r\n")]
        loads.append(time.perf_counter() - start)

        start = time.perf_counter()
        with open(scratch, "w", encoding="utf-8", newline="") as f:
            f.write("\r\n".join(";".join(fields) for fields in rows))
        saves.append(time.perf_counter() - start)
        del rows
    gc.enable()

    with open(path, "rb") as a, open(scratch, "rb") as b:
        same = a.read() == b.read()
    print(f"{statistics.median(loads):.6f} {statistics.median(saves):.6f} {int(same)}")


if __name__ == "__main__":
    main()
