#!/usr/bin/env python3
"""Mutates card decks and runs the engine on each with a time limit.

Every run must end within the limit, by an exit of status 0 or 1 (never a
signal); under a sanitizer build a sanitizer report in the console is a
failure too, and so is a run that ends with status 0 with a value in its
listing that is not a number ("NaN", "Inf", "-Inf"): a result that was not
computed must end the run with status 1. The one value allowed to be
printed so is the efficiency of a power budget without input power, the
undefined ratio of two zero powers. A run that passes the time limit is run
again, when a faster engine is named for it, with a longer limit: only a
deck that does not end there either counts as a hang. Each run may write at
most a fixed size of files, so that a deck asking for an endless listing
ends at that limit (a write failure, status 1) instead of running into the
time limit. Each failing deck is kept in the output folder with a line
saying what went wrong; the script exits with status 1 when there is one.

    fuzz_decks.py --engine build/engine/VRX60 --seconds 60 --out fuzz-failures \
                  tests/fuzz/decks examples tests/data/engine
"""

import argparse
import os
import resource
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

# Field values that reach the edges of what the engine reads.
INTERESTING = [
    "0", "1", "-1", "2", "3", "4", "5", "6", "9", "10", "30", "31", "60", "61", "100",
    "1000", "-2", "2147483647", "-2147483648", "99999999999", "0.", ".5", "-.5", "1.",
    "1E-30", "1E-300", "1E300", "-1E300", "1.7E308", "4.9E-324", "1E999", "-1E999",
    "1E-999", "NAN", "INF", "299.8", "-299.8", "90.", "180.", "360.", "-90.", ".001",
    "1E6", "3.", "2.5", "1D3", "+7", "-0.",
]

CODES = ["GW", "GA", "GH", "GX", "GR", "GS", "GM", "SP", "SM", "SC", "GC", "GE", "GF",
         "CM", "CE", "FR", "LD", "GN", "EX", "NT", "TL", "PT", "PQ", "XQ", "NE", "NH",
         "GD", "RP", "KH", "EK", "NX", "WG", "CP", "PL", "EN", "ZZ", "gw", "  "]

FIELD = re.compile(r"[^ ,!]+")

# A value the listing writer prints for a real that is not a number.
NOT_A_NUMBER = re.compile(r"(?<![A-Za-z])(-?Inf|NaN)(?![A-Za-z])")
# The power-budget lines of a budget without input power, and of the
# efficiency.
NO_INPUT_POWER = re.compile(r"^ {43}INPUT POWER   = *-?0\.0000E\+00 WATTS$")
INPUT_POWER = re.compile(r"^ {43}INPUT POWER   =")
EFFICIENCY = re.compile(r"^ {43}EFFICIENCY    =")

FILE_LIMIT = 4 << 20  # bytes a run may write to one file


def limit_files():
    """In the child: bounds the size of the files it writes."""
    resource.setrlimit(resource.RLIMIT_FSIZE, (FILE_LIMIT, FILE_LIMIT))


def mutate_fields(line, rng):
    """Replaces one or more fields after the code with interesting values."""
    if len(line) < 3:
        return line
    head, rest = line[:2], line[2:]
    spans = [m.span() for m in FIELD.finditer(rest)]
    if not spans:
        return head + " " + ",".join(rng.choice(INTERESTING) for _ in range(rng.randint(1, 6)))
    for _ in range(rng.randint(1, 3)):
        a, b = rng.choice(spans)
        rest = rest[:a] + rng.choice(INTERESTING) + rest[b:]
        spans = [m.span() for m in FIELD.finditer(rest)]
        if not spans:
            break
    return head + rest


def mutate(lines, pool, rng):
    """One mutation of a deck given as its lines."""
    lines = list(lines)
    if not lines:
        return [rng.choice(pool)]
    k = rng.randrange(len(lines))
    op = rng.randrange(9)
    if op <= 2:
        lines[k] = mutate_fields(lines[k], rng)
    elif op == 3:
        del lines[k]
    elif op == 4:
        lines.insert(k, lines[k])
    elif op == 5:
        lines.insert(k, rng.choice(pool))
    elif op == 6:
        j = rng.randrange(len(lines))
        lines[k], lines[j] = lines[j], lines[k]
    elif op == 7:
        lines[k] = rng.choice(CODES) + lines[k][2:]
    else:
        cut = rng.randrange(len(lines[k]) + 1)
        junk = rng.choice(["", "!", ",,", "\t", "  ", "x", "." * 3, "-", "E", "9" * 30])
        lines[k] = lines[k][:cut] + junk + lines[k][cut:]
    return lines


def load_seeds(paths):
    """The decks of the given folders and files, each a list of lines."""
    decks = []
    for p in paths:
        files = [p] if os.path.isfile(p) else sorted(
            os.path.join(p, f) for f in os.listdir(p) if f.lower().endswith(".zor"))
        for f in files:
            with open(f, "rb") as fh:
                text = fh.read().decode("latin-1")
            decks.append(text.replace("\r\n", "\n").split("\n"))
    return decks


def not_a_number_line(listing):
    """The first line of the listing that shows a value that is not a number,
    the efficiency of a budget without input power left aside; or None."""
    no_input_power = False
    for line in listing.splitlines():
        if INPUT_POWER.match(line):
            no_input_power = NO_INPUT_POWER.match(line) is not None
        if not NOT_A_NUMBER.search(line):
            continue
        if EFFICIENCY.match(line) and no_input_power:
            continue
        return line
    return None


def run_engine(engine, deck_text, limit):
    """Runs the engine on one deck in a fresh folder; returns the failure of the
    run as a text, or None."""
    work = tempfile.mkdtemp(prefix="fuzz_deck_")
    try:
        with open(os.path.join(work, "D.ZOR"), "wb") as fh:
            fh.write(deck_text.encode("latin-1"))
        with open(os.path.join(work, "INFILE.DAT"), "wb") as fh:
            fh.write(b"D.ZOR\r\nD.OUT\r\n")
        try:
            proc = subprocess.run([engine], cwd=work, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, timeout=limit,
                                  preexec_fn=limit_files)
        except subprocess.TimeoutExpired:
            return "no end within %g s" % limit
        console = proc.stdout.decode("latin-1", "replace")
        if proc.returncode < 0:
            return "ended by signal %d" % -proc.returncode
        if "Sanitizer" in console or "runtime error:" in console:
            return "sanitizer report: " + console[:2000]
        if proc.returncode not in (0, 1):
            return "exit status %d" % proc.returncode
        if proc.returncode == 0:
            listing_path = os.path.join(work, "D.OUT")
            listing = ""
            if os.path.exists(listing_path):
                with open(listing_path, "rb") as fh:
                    listing = fh.read().decode("latin-1")
            bad = not_a_number_line(listing)
            if bad is not None:
                return "status 0 with a value that is not a number: " + bad.strip()
        return None
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--engine", required=True, help="engine program to run")
    ap.add_argument("--seconds", type=float, default=60.0, help="total time budget")
    ap.add_argument("--timeout", type=float, default=10.0, help="time limit of one run")
    ap.add_argument("--confirm-engine", default=None,
                    help="engine that runs a deck again when it passed the time limit "
                         "(a faster build: only a deck that does not end there either is a hang)")
    ap.add_argument("--confirm-timeout", type=float, default=60.0,
                    help="time limit of that second run")
    ap.add_argument("--seed", type=int, default=None, help="random seed (default: time)")
    ap.add_argument("--out", default="fuzz-failures", help="folder for failing decks")
    ap.add_argument("seeds", nargs="+", help="folders or files of seed decks")
    args = ap.parse_args()

    seed = args.seed if args.seed is not None else int(time.time())
    rng = random.Random(seed)
    decks = load_seeds(args.seeds)
    if not decks:
        sys.exit("no seed decks found")
    pool = [l for d in decks for l in d if l.strip()]
    engine = os.path.abspath(args.engine)
    end = time.monotonic() + args.seconds
    runs = failures = 0
    while time.monotonic() < end:
        lines = rng.choice(decks)
        for _ in range(rng.randint(1, 4)):
            lines = mutate(lines, pool, rng)
        text = "\r\n".join(lines) + "\r\n"
        runs += 1
        failure = run_engine(engine, text, args.timeout)
        if failure is not None and failure.startswith("no end") and args.confirm_engine:
            # Slow (a sanitizer build, a huge structure) is not endless.
            again = run_engine(os.path.abspath(args.confirm_engine), text, args.confirm_timeout)
            if again is None or not again.startswith("no end"):
                failure = again
        if failure is None:
            continue
        os.makedirs(args.out, exist_ok=True)
        name = os.path.join(args.out, "failure_%d_%d.zor" % (seed, runs))
        with open(name, "wb") as fh:
            fh.write(text.encode("latin-1"))
        with open(name + ".txt", "w") as fh:
            fh.write(failure + "\n")
        failures += 1
        print("FAILED (%s): %s" % (failure.split("\n")[0], name), flush=True)
    print("%d decks run, %d failed (seed %d)" % (runs, failures, seed))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
