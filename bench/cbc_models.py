"""The hard MIPs of the CBC benchmark (cbc_bench.py), as plain data.

A spec is a dict: "sense" ("min" or "max"), "vars" (each {"type": "I" or
"C", "lb", "ub", "obj"}, infinite bounds as +-inf) and "rows" (each
{"terms": [[j, a], ...], "sense": "=", "<" or ">", "rhs"}). Every value is a
small integer, so that the MPS file stock cbc reads states the model
exactly.

equality_mip(seed) draws a MIP whose equality rows run over integer columns,
the rows branch and bound closes slowly on:
- the coefficients of a row share a factor (2 to 12), so only right-hand
  sides that are multiples of it have integer solutions, and some rows get a
  side that is not (no integer solution at all, while the relaxation has
  plenty);
- in some models a second row over the first one's columns differs from it
  by twice an integer row plus an odd number, so that the two rows together
  have no integer solution while each alone may;
- columns free or bounded on one side only;
- in some models a pair of free integer columns in one equality row whose
  cost falls along the row's null direction: the relaxation is unbounded
  (the MIP too where it has a point, infeasible where it has none).

set_cover() is a set-cover MIP (500 rows, 2000 binary columns, about 2% of
the entries, costs 1 to 100), whose search takes seconds to minutes
depending on the engine's cuts and branching.
"""
import math
import random

INF = float("inf")
FACTORS = (1, 2, 2, 3, 4, 5, 6, 7, 10, 12)


def _bounds(rnd):
    kind = rnd.choice(["box"] * 4 + ["signed"] * 3 + ["half", "free"])
    if kind == "box":
        return 0, rnd.choice([1, 3, 5, 10, 40])
    if kind == "signed":
        u = rnd.choice([2, 5, 20])
        return -u, u
    if kind == "half":
        return 0, INF
    return -INF, INF


def _anchor(rnd, lb, ub):
    lo = lb if not math.isinf(lb) else -6
    hi = ub if not math.isinf(ub) else lo + 12
    return rnd.randint(int(lo), int(hi))


def equality_mip(seed):
    rnd = random.Random("equality-%d" % seed)
    n = rnd.randint(5, 16)
    vars_ = []
    for _ in range(n):
        lb, ub = _bounds(rnd)
        vars_.append({"type": "I", "lb": lb, "ub": ub, "obj": rnd.randint(-10, 10)})
    for _ in range(rnd.choice([0, 0, 1, 2])):
        vars_.append({"type": "C", "lb": 0, "ub": rnd.choice([4, 10]),
                      "obj": rnd.randint(-5, 5)})
    anchor = [_anchor(rnd, v["lb"], v["ub"]) for v in vars_]
    integer = [j for j, v in enumerate(vars_) if v["type"] == "I"]
    rows = []
    for _ in range(rnd.randint(1, 3)):
        g = rnd.choice(FACTORS)
        support = rnd.sample(integer, rnd.randint(2, len(integer)))
        terms = [[j, g * rnd.choice([-1, 1]) * rnd.randint(1, 12)] for j in sorted(support)]
        rhs = sum(a * anchor[j] for j, a in terms)
        if g > 1 and rnd.random() < 0.35:
            rhs += rnd.randint(1, g - 1)  # no integer solution
        rows.append({"terms": terms, "sense": "=", "rhs": rhs})
    if rnd.random() < 0.2:
        # A second row over the first one's columns whose difference from
        # it is twice an integer row and an odd number: no integer solution,
        # though neither row need tell so alone.
        first = rows[0]
        twice = [[j, 2 * rnd.randint(-3, 3)] for j, _ in first["terms"]]
        terms = [[j, a + d] for (j, a), (_, d) in zip(first["terms"], twice)]
        if all(a != 0 for _, a in terms):
            rows.append({"terms": terms, "sense": "=",
                         "rhs": first["rhs"] + sum(d * anchor[j] for j, d in twice) + 1})
    for _ in range(rnd.randint(0, 3)):
        support = rnd.sample(range(len(vars_)), rnd.randint(2, min(6, len(vars_))))
        terms = [[j, rnd.randint(-9, 9) or 1] for j in sorted(support)]
        activity = sum(a * anchor[j] for j, a in terms)
        sense = rnd.choice("<>")
        slack = rnd.randint(0, 8)
        rows.append({"terms": terms, "sense": sense,
                     "rhs": activity + slack if sense == "<" else activity - slack})
    if rnd.random() < 0.25:
        # A ray: u - v stays fixed by the row while u + v runs off, and
        # the cost falls along it.
        u, v = len(vars_), len(vars_) + 1
        a = rnd.choice(FACTORS) * rnd.randint(1, 5)
        cost = rnd.randint(1, 6)
        vars_.append({"type": "I", "lb": -INF, "ub": INF, "obj": -cost})
        vars_.append({"type": "I", "lb": -INF, "ub": INF, "obj": rnd.randint(0, cost - 1)})
        rows[0]["terms"] += [[u, a], [v, -a]]
    sense = rnd.choice(["min", "max"])
    if sense == "max":
        for var in vars_:
            var["obj"] = -var["obj"]
    return {"name": "eq%d" % seed, "sense": sense, "vars": vars_, "rows": rows}


def set_cover(rows=500, cols=2000, density=0.02, seed=1):
    rnd = random.Random("cover-%d" % seed)
    vars_ = [{"type": "I", "lb": 0, "ub": 1, "obj": rnd.randint(1, 100)} for _ in range(cols)]
    out = []
    for _ in range(rows):
        support = sorted(rnd.sample(range(cols), max(2, int(rnd.gauss(density * cols, 5)))))
        out.append({"terms": [[j, 1] for j in support], "sense": ">", "rhs": 1})
    return {"name": "cover%dx%d" % (rows, cols), "sense": "min", "vars": vars_, "rows": out}


def _tiny(name, sense, bounds, costs, rows):
    vars_ = [{"type": "I", "lb": lb, "ub": ub, "obj": c} for (lb, ub), c in zip(bounds, costs)]
    return {"name": name, "sense": sense, "vars": vars_,
            "rows": [{"terms": t, "sense": s, "rhs": r} for t, s, r in rows]}


# Small models that our CBC path leaves open past 10 s while stock cbc, or
# HiGHS, settles them at once (all infeasible).
FREE = (-INF, INF)
REPRODUCERS = {
    # 2x + 4y = 7 has no integer solution; the relaxation is bounded.
    "r-gcd": _tiny("r-gcd", "min", [FREE, FREE], [1, 0],
                   [([[0, 2], [1, 4]], "=", 7), ([[0, -1], [1, 1]], "<", 0)]),
    # Each row has integer solutions, the two together none (6y - 6z = 21).
    "r-pair": _tiny("r-pair", "min", [FREE, FREE, (0, INF)], [0, 0, 0],
                    [([[0, -14], [1, 70], [2, -35]], "=", 1246),
                     ([[0, -14], [1, 64], [2, -29]], "=", 1225)]),
    # All coefficients even, the side odd; one free column.
    "r-parity": _tiny("r-parity", "min", [(-20, 20), (0, 10), (-2, 2), (0, 40), (0, 5), FREE],
                      [0] * 6, [([[0, 12], [1, -6], [2, 10], [3, -16], [4, 24], [5, 10]], "=",
                                 -69)]),
    # An unbounded relaxation (x = y + 1/2 + t) with no integer point.
    "r-ray": _tiny("r-ray", "min", [FREE, FREE], [-1, -1], [([[0, 2], [1, -2]], "=", 1)]),
}


def spec_of(name):
    """The spec a model name stands for: "eq<seed>", "cover" or a key of
    REPRODUCERS."""
    if name in REPRODUCERS:
        return REPRODUCERS[name]
    if name == "cover":
        return set_cover()
    if name.startswith("eq"):
        return equality_mip(int(name[2:]))
    raise ValueError("no model named %r" % name)


def names(seeds):
    """eq0 .. eq<seeds - 1> and the set cover."""
    return ["eq%d" % s for s in range(seeds)] + ["cover"]


def build(spec, env=None, negate=False):
    """The spec as a didazoda Model; negate: the same problem as a
    minimisation of the negated objective, for readers that take OBJSENSE MAX
    as a minimisation."""
    from didazoda import TVX, LinExpr, Model

    m = Model(spec["name"], env=env) if env is not None else Model(spec["name"])
    sense = TVX.MAXIMIZE if spec["sense"] == "max" else TVX.MINIMIZE
    flip = -1 if negate and sense == TVX.MAXIMIZE else 1
    x = [m.addVar(lb=-TVX.INFINITY if math.isinf(v["lb"]) else v["lb"],
                  ub=TVX.INFINITY if math.isinf(v["ub"]) else v["ub"],
                  obj=flip * v["obj"],
                  vtype=TVX.INTEGER if v["type"] == "I" else TVX.CONTINUOUS,
                  name="x%d" % j)
         for j, v in enumerate(spec["vars"])]
    for i, row in enumerate(spec["rows"]):
        expr = LinExpr([a for _, a in row["terms"]], [x[j] for j, _ in row["terms"]])
        if row["sense"] == "=":
            m.addConstr(expr == row["rhs"], name="r%d" % i)
        elif row["sense"] == "<":
            m.addConstr(expr <= row["rhs"], name="r%d" % i)
        else:
            m.addConstr(expr >= row["rhs"], name="r%d" % i)
    m.ModelSense = TVX.MINIMIZE if flip == -1 else sense
    return m
