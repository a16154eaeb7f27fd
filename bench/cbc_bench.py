"""The CBC path's search against stock CBC, on the hard MIPs of cbc_models.py.

Each model is solved, with a time limit (--limit, 10 s), by four paths:

- default: the dispatcher's choice, HiGHS for these MIPs;
- cbc-cb: our CBC path, which a no-op callback selects;
- stock: Debian's `cbc` program (the CBC version we link) with its defaults,
  on the MPS file the model writes;
- stock-ours: the same program configured like our path
  (-preprocess off -probing off -twomir off -zero off -strong 0 -trust 0).

Stock cbc reads OBJSENSE MAX as a minimisation, so it gets the negated
objective of a maximisation, and its objective is negated back. Every solve is
a fresh process; a path settles a model when it ends within the limit with a
verdict (optimal, infeasible, unbounded, or infeasible-or-unbounded). A
verdict that differs from the reference (the default path's, made definite
by our CBC path's where the default says infeasible-or-unbounded) by an
objective more than 1e-6 relative, or by a status that one does not allow,
counts as wrong. Stock cbc ends at its root LP when that is infeasible or
unbounded ("Problem is ..."), or in its preprocessing ("Pre-processing says
infeasible or unbounded"), which this counts as its verdict. The tables
split the models by whether their LP relaxation (solved by HiGHS) is
unbounded.

    python bench/cbc_bench.py                        # eq0..eq149, and the set cover (60 s)
    python bench/cbc_bench.py --models eq10 cover --limit 30 --cover-limit 120
    python bench/cbc_bench.py --models r-gcd r-pair r-parity r-ray
    python bench/cbc_bench.py --worker cbc-cb eq10 10 [LOG]   # one solve, JSON out

The table goes to stdout and results/cbc.md, every solve to results/cbc.json.
"""
import argparse
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
RESULTS = os.path.join(HERE, "results")
sys.path.insert(0, HERE)

import cbc_models  # noqa: E402

PATHS = ("default", "cbc-cb", "stock", "stock-ours")
OURS_FLAGS = ["-preprocess", "off", "-probing", "off", "-twomir", "off", "-zero", "off",
              "-strong", "0", "-trust", "0"]
SETTLED = ("optimal", "infeasible", "unbounded", "inf_or_ubd")
REL_TOL = 1e-6


# ---- our paths, one solve per process ----------------------------------------

def worker(path, name, limit, log):
    from didazoda import TVX, Env, TarvexError

    env = Env(log) if log else Env()
    spec = cbc_models.spec_of(name)
    if path == "relaxation":
        spec = dict(spec, vars=[dict(v, type="C") for v in spec["vars"]])
    m = cbc_models.build(spec, env=env)
    m.setParam("MaxTime", limit)
    names = {TVX.OPTIMAL: "optimal", TVX.INFEASIBLE: "infeasible", TVX.UNBOUNDED: "unbounded",
             TVX.INF_OR_UBD: "inf_or_ubd"}
    t = time.perf_counter()
    try:
        m.optimize((lambda model, where: None) if path == "cbc-cb" else None)
        status = names.get(int(m.Status), "status %d" % m.Status)
    except TarvexError as e:
        status = "time limit" if e.errno == TVX.ABORT_TIME_LIMIT else "error %d" % e.errno
    seconds = time.perf_counter() - t
    obj = float(m.ObjVal) if status == "optimal" else None
    print(json.dumps({"status": status, "obj": obj, "seconds": seconds}))


def run_ours(path, name, limit):
    cmd = [sys.executable, os.path.abspath(__file__), "--worker", path, name, str(limit)]
    try:
        out = subprocess.run(cmd, capture_output=True, text=True, timeout=limit * 3 + 30)
    except subprocess.TimeoutExpired:
        return {"status": "timeout", "obj": None, "seconds": None}
    for line in reversed(out.stdout.splitlines()):
        if line.startswith("{"):
            return json.loads(line)
    return {"status": "crashed (%d)" % out.returncode, "obj": None, "seconds": None,
            "stderr": out.stderr[-2000:]}


# ---- stock cbc -----------------------------------------------------------------

def write_mps(name, directory):
    """The model as stock cbc reads it: a maximisation as the minimisation
    of its negated objective."""
    path = os.path.join(directory, name + ".mps")
    m = cbc_models.build(cbc_models.spec_of(name), negate=True)
    m.write(path)
    m.dispose()
    return path


def parse_cbc(text):
    # "Result - ..." after a search; "Problem is ..." when the root LP ends
    # it; "Pre-processing says ..." when its preprocessing does.
    result = re.search(r"^(?:Result - .*|Problem is \w+.*|Pre-processing says .*)$", text, re.M)
    wall = re.search(r"Total time \(CPU seconds\):.*\(Wallclock seconds\):\s*([0-9.]+)", text)
    seconds = float(wall.group(1)) if wall else None
    if not result:
        return {"status": "no result", "obj": None, "seconds": seconds}
    what = result.group(0).lower()
    if "time" in what or "stopped" in what:
        status = "time limit"
    elif "infeasible or unbounded" in what:
        status = "inf_or_ubd"
    elif "infeasible" in what:
        status = "infeasible"
    elif "unbounded" in what:
        status = "unbounded"
    elif "optimal" in what:
        status = "optimal"
    else:
        status = what
    obj = None
    if status == "optimal":
        value = re.search(r"^Objective value:\s*(\S+)", text, re.M)
        obj = float(value.group(1)) if value else None
    return {"status": status, "obj": obj, "seconds": seconds, "result": result.group(0)}


def run_stock(path, mps, limit, flags, negate):
    cmd = ["cbc", mps, "-sec", str(limit)] + flags + ["-solve", "-quit"]
    try:
        out = subprocess.run(cmd, capture_output=True, text=True, timeout=limit * 3 + 30)
    except subprocess.TimeoutExpired:
        return {"status": "timeout", "obj": None, "seconds": None}
    r = parse_cbc(out.stdout)
    if r["obj"] is not None and negate:
        r["obj"] = -r["obj"]
    return r


# ---- the comparison --------------------------------------------------------------

def reference(run):
    """The verdict others are checked against: the default path's, made
    definite by our CBC path's where the default leaves infeasible or
    unbounded open (it calls a model unbounded only with a feasible point on
    the ray)."""
    ref = run["default"]
    if ref["status"] == "inf_or_ubd" and run["cbc-cb"]["status"] in ("infeasible", "unbounded"):
        return run["cbc-cb"]
    return ref


def agrees(ref, got):
    """Whether a settled verdict matches the default path's settled one."""
    a, b = ref["status"], got["status"]
    if "inf_or_ubd" in (a, b):
        return {a, b} <= {"inf_or_ubd", "infeasible", "unbounded"}
    if a != b:
        return False
    if a != "optimal":
        return True
    return abs(ref["obj"] - got["obj"]) <= REL_TOL * max(1.0, abs(ref["obj"]))


def summarise(names, runs, limit):
    lines = []
    eq = [n for n in names if n.startswith("eq")]
    bounded = [n for n in eq if runs[n]["relaxation"]["status"] != "unbounded"]
    if not eq:
        lines.append("No generated models (eq<seed>).")
    else:
        lines.append("{} models; the LP relaxation (HiGHS) is unbounded in {}: {}.".format(
            len(eq), len(eq) - len(bounded), " ".join(n for n in eq if n not in bounded) or "-"))
        for title, group in (("bounded relaxation", bounded),
                             ("unbounded relaxation", [n for n in eq if n not in bounded])):
            lines.append("")
            lines.append(table_of(title, group, runs, limit))
    for n in names:
        if n.startswith("eq"):
            continue
        lines.append("")
        lines.append("{}: ".format(n) + "; ".join(
            "{} {}{}".format(p, describe(runs[n][p]),
                             "" if runs[n][p]["seconds"] is None
                             else " in {:.2f} s".format(runs[n][p]["seconds"]))
            for p in PATHS))
    return "\n".join(lines)


def table_of(title, eq, runs, limit):
    lines = ["| path | {}: settled in {:g} s (of {}) | wrong | unsettled |".format(
        title, limit, len(eq)), "|---|---|---|---|"]
    for p in PATHS:
        settled = [n for n in eq if runs[n][p]["status"] in SETTLED]
        wrong = [n for n in settled if reference(runs[n])["status"] in SETTLED
                 and not agrees(reference(runs[n]), runs[n][p])]
        others = sorted({runs[n][p]["status"] for n in eq} - set(SETTLED))
        lines.append("| {} | {} | {} | {} |".format(
            p, len(settled), ", ".join(wrong) if wrong else 0,
            "; ".join("{} {}".format(sum(runs[n][p]["status"] == s for n in eq), s)
                      for s in others) or "-"))
    lines.append("")
    lines.append("Our CBC path (cbc-cb) against each other path, {}: solve times where both"
                 " settle.".format(title))
    lines.append("")
    lines.append("| against | both settle | cbc-cb sum s | other sum s | cbc-cb median s |"
                 " other median s | only cbc-cb settles | only the other settles |")
    lines.append("|---|---|---|---|---|---|---|---|")
    for p in ("default", "stock", "stock-ours"):
        both = [n for n in eq if runs[n]["cbc-cb"]["status"] in SETTLED
                and runs[n][p]["status"] in SETTLED]
        ours = [runs[n]["cbc-cb"]["seconds"] for n in both]
        other = [runs[n][p]["seconds"] or 0.0 for n in both]
        only_ours = [n for n in eq if runs[n]["cbc-cb"]["status"] in SETTLED
                     and runs[n][p]["status"] not in SETTLED]
        only_other = [n for n in eq if runs[n][p]["status"] in SETTLED
                      and runs[n]["cbc-cb"]["status"] not in SETTLED]
        lines.append("| {} | {} | {:.2f} | {:.2f} | {:.3f} | {:.3f} | {} | {} |".format(
            p, len(both), sum(ours), sum(other), median(ours), median(other),
            " ".join(only_ours) or "-", " ".join(only_other) or "-"))
    return "\n".join(lines)


def describe(r):
    if r["status"] == "optimal":
        return "optimal {:g}".format(r["obj"])
    return r["status"]


def median(values):
    if not values:
        return math.nan
    s = sorted(values)
    k = len(s) // 2
    return s[k] if len(s) % 2 else (s[k - 1] + s[k]) / 2


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--models", nargs="*",
                   help="model names: eq<seed>, cover, or a reproducer (cbc_models.REPRODUCERS)")
    p.add_argument("--seeds", type=int, default=150, help="eq0 .. eq<seeds - 1> (default 150)")
    p.add_argument("--limit", type=float, default=10.0, help="seconds per solve")
    p.add_argument("--cover-limit", type=float, default=60.0,
                   help="seconds per solve of the set cover, whose times are reported whole")
    p.add_argument("--worker", nargs="+", help=argparse.SUPPRESS)
    args = p.parse_args()
    if args.worker:
        path, name, limit = args.worker[:3]
        worker(path, name, float(limit), args.worker[3] if len(args.worker) > 3 else None)
        return
    if shutil.which("cbc") is None:
        sys.exit("stock cbc not found: install Debian's coinor-cbc (make bench-cbc does)")
    names = args.models or cbc_models.names(args.seeds)
    runs = {}
    started = time.time()
    with tempfile.TemporaryDirectory() as tmp:
        for name in names:
            spec = cbc_models.spec_of(name)
            mps = write_mps(name, tmp)
            negate = spec["sense"] == "max"
            limit = args.cover_limit if name == "cover" else args.limit
            runs[name] = {
                "relaxation": run_ours("relaxation", name, limit),
                "default": run_ours("default", name, limit),
                "cbc-cb": run_ours("cbc-cb", name, limit),
                "stock": run_stock("stock", mps, limit, [], negate),
                "stock-ours": run_stock("stock-ours", mps, limit, OURS_FLAGS, negate),
            }
            print(name, " ".join("{}={}".format(k, describe(v)) for k, v in runs[name].items()),
                  flush=True)
    table = summarise(names, runs, args.limit)
    print()
    print(table)
    print("\n{:.0f} s in all".format(time.time() - started))
    os.makedirs(RESULTS, exist_ok=True)
    with open(os.path.join(RESULTS, "cbc.md"), "w") as f:
        f.write(table + "\n")
    with open(os.path.join(RESULTS, "cbc.json"), "w") as f:
        json.dump(runs, f, indent=1)


if __name__ == "__main__":
    main()
