"""What a no-op Python callback costs on the CBC path.

A MIP solved with a callback goes to CBC, which calls it at every node
(MIPNODE), candidate incumbent (MIPSOL) and start (MIPSTART). Two models, each
searched to a fixed node limit so that every run explores the same tree:

- narrow: one equality row over 14 integer columns with even coefficients and
  an odd right-hand side (no integer solution), so nodes are cheap and the
  callback's own cost shows;
- wide: the same row plus --wide continuous columns in no row, so anything
  the callback does per variable shows (CLP's node LPs over them take most
  of its time).

For each, the calls counted by the callback, the solve's CPU time on its
thread (best of --reps) and that time per call. Compare two builds by running
this script with each: the tree is the same, so the difference per call is
the callback's. On a loaded machine the times vary by a third; instruction
counts do not: run one model under `valgrind --tool=callgrind` with
PYTHONPATH at the unstripped module in build/cp311-*/ and divide
dz::bridge_callback's inclusive count by the calls.

    python bench/callback_cost.py [--reps 3] [--nodes 20000] [--wide 1000000]
"""
import argparse
import time

import numpy as np
from didazoda import TVX, Env, Model, TarvexError


def equality_model(extra, nodes):
    m = Model("callback_cost", env=Env(params={"MIP/MaxNodes": nodes}))
    k = 14
    x = m.addMVar(k, vtype=TVX.INTEGER, lb=0, ub=30)
    m.addConstr(2 * np.arange(3, 3 + k) @ x == 2 * 201 + 1)
    objective = (np.arange(1.0, k + 1) @ x).item()
    if extra:
        y = m.addMVar(extra, ub=1.0)
        objective += (np.ones(extra) @ y).item()
    m.setObjective(objective, TVX.MINIMIZE)
    return m


def measure(extra, nodes, reps):
    best, calls = None, None
    for _ in range(reps):
        m = equality_model(extra, nodes)
        count = [0]

        def callback(model, where, count=count):
            count[0] += 1

        t = time.thread_time()
        try:
            m.optimize(callback)
        except TarvexError:
            pass  # the node limit
        seconds = time.thread_time() - t
        best = seconds if best is None else min(best, seconds)
        calls = count[0]
        m.dispose()
    return calls, best


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--reps", type=int, default=3)
    p.add_argument("--nodes", type=int, default=20000, help="node limit of the narrow model")
    p.add_argument("--wide", type=int, default=10 ** 6, help="extra columns of the wide model")
    p.add_argument("--wide-nodes", type=int, default=10, help="node limit of the wide model")
    args = p.parse_args()
    print("| model | columns | node limit | calls | solve CPU s (best of {}) | us per call |"
          .format(args.reps))
    print("|---|---|---|---|---|---|")
    for name, extra, nodes in (("narrow", 0, args.nodes), ("wide", args.wide, args.wide_nodes)):
        calls, seconds = measure(extra, nodes, args.reps)
        print("| {} | {} | {} | {} | {:.3f} | {:.1f} |".format(
            name, 14 + extra, nodes, calls, seconds, 1e6 * seconds / max(calls, 1)), flush=True)


if __name__ == "__main__":
    main()
