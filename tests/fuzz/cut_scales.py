"""Small random MIPs whose lazy rows have coefficients from 1e-6 to 1e9, for
the differential test of rows given up front and cut by a callback
(test_fuzz_cut_scales.py). Two families: rows of all sizes over a few
columns, and rows of tiny coefficients beside wide rows of large ones (a
big-M term among them). Columns are integer, continuous or semi-continuous,
with finite bounds (so the rows meet the search, not the settling of a
relaxation unbounded without them), and the rows hold at an anchor point, tight or with some room, or
just off it. Each model can be written in other units: the lazy rows
multiplied by a factor, continuous columns rescaled."""
import json
import math
import random

INF = float("inf")


def generate(seed):
    rnd = random.Random("cut-scales-%d" % seed)
    tiny = rnd.random() < 0.5
    n = rnd.randint(3, 7) if tiny else rnd.randint(2, 5)
    columns = []
    for j in range(n):
        kind = rnd.choice("CCII" if tiny else "CCIIS") if j else "I"
        lb = rnd.choice([0, 0, -10, 1] if tiny else [0, 0, -5, -1000, 2])
        ub = rnd.choice([10, 40, 60, 100, 1000] if tiny else [10, 40, 100, 1000, 1e5])
        if kind == "S" and lb <= 0:
            lb = rnd.choice([1.5, 4])
        cost = rnd.choice([0, 1, -1, 3, -7, 120, -250, -1200, 1e3, -1e4]) * rnd.choice([1, 1, 0.37])
        columns.append({"type": kind, "lb": lb, "ub": max(ub, lb + 10), "obj": cost})
    anchor = []
    for c in columns:
        value = rnd.uniform(c["lb"], c["ub"] if tiny else min(c["ub"], c["lb"] + 40))
        anchor.append(round(value) if c["type"] == "I" else round(value, 3))
    rows = []
    for _ in range(rnd.randint(1, 4 if tiny else 3)):
        # Wide rows of large coefficients, a unit or big-M term among some.
        cols = rnd.sample(range(n), rnd.randint(max(1, n - 2), n) if tiny else rnd.randint(1, n))
        big = rnd.choice([1, 1e2, 1e3, 1e4, 1e5, 1e6])
        terms = [[j, big * rnd.choice([-3, -1, 1, 2, 0.5, 7])] for j in cols]
        if rnd.random() < 0.4:
            terms[rnd.randrange(len(terms))][1] = rnd.choice([1, -1, 2.5])
        rows.append(_through(rnd, terms, anchor, rnd.choice(["<=", ">="]),
                             abs(_activity(terms, anchor)) * rnd.choice([0, 0.001, 0.01, 0.3])
                             + rnd.choice([0, 1, 10])))
    lazy = []
    for _ in range(rnd.randint(1, 3)):
        cols = rnd.sample(range(n), rnd.randint(1, min(n, 2 if tiny else 3)))
        size = rnd.choice([1e-6, 1e-5, 2e-5, 1e-4] if tiny
                          else [1e-6, 1e-5, 1e-3, 1, 1, 1e3, 1e6, 1e9])
        terms = [[j, size * rnd.choice([-3, -2, -1.5, -1, 0.5, 1, 2, 2.25, 3])] for j in cols]
        sense = rnd.choice(["<=", ">=", ">=", "=="])
        slack = 0 if sense == "==" else size * rnd.choice([0, 0, 0.5, 1.25, 0.1, -0.75, 7])
        lazy.append(_through(rnd, terms, anchor, sense, slack))
    return {"columns": columns, "rows": rows, "lazy": lazy,
            "sense": rnd.choice([1, -1])}


def _activity(terms, x):
    return sum(c * x[j] for j, c in terms)


def _through(rnd, terms, anchor, sense, slack):
    """The row of terms and sense that anchor meets with that slack (a
    negative one: just off it)."""
    activity = _activity(terms, anchor)
    return [terms, sense, activity + slack if sense == "<=" else activity - slack]


def units(seed, spec):
    """(factor of the lazy rows, scale of each column) for the model in other
    units: continuous columns x = s y, so their bounds divide by s and their
    coefficients multiply by it. The factor keeps every coefficient of the
    lazy rows within 1e-12 and 1e14 and their sides below 1e18, where the
    same rows up front would be taken."""
    rnd = random.Random("cut-units-%d" % seed)
    scales = [rnd.choice([1e-3, 1, 1e3]) if c["type"] == "C" else 1.0 for c in spec["columns"]]
    factor = rnd.choice([1e-3, 1e-2, 1e3, 1e7])

    def within(f):
        return all(abs(rhs * f) < 1e18 and all(1e-12 < abs(c * f * scales[j]) < 1e14
                                                for j, c in terms)
                   for terms, _, rhs in spec["lazy"])

    while not within(factor) and factor > 1e-3:
        factor /= 1e3
    return factor, scales


def breaks(terms, sense, rhs, x):
    """How far x is outside a row, in units of its largest coefficient
    (whatever its size: a callback that cuts at 1e-6 absolute misses rows of
    1e-6)."""
    gap = _activity(terms, x) - rhs
    size = max(abs(c) for _, c in terms)
    return {"<=": max(gap, 0.0), ">=": max(-gap, 0.0), "==": abs(gap)}[sense] / size


def stated_break(terms, sense, rhs, x):
    """How far x is outside a row as the engines are handed it: a row whose
    largest coefficient lies from 1/1024 to 1 as it is, in absolute terms,
    others brought to a largest coefficient near 1 (solve/prepare.h)."""
    size = max(abs(c) for _, c in terms)
    unit = size if not 1 / 1024 <= size < 1 else 1.0
    return breaks(terms, sense, rhs, x) * size / unit


def solve(spec, path, out, factor=1.0, scales=None, max_time=10.0):
    """Solves the model with its lazy rows up front ("front", by CBC, as a
    callback's search is; "default", by the default path) or cut by a
    callback at MIPSOL ("cut") and at MIPNODE too ("node"),
    in the units factor and scales give, and writes status, objective and
    the largest break of a lazy row (stated_break) to the file out as
    JSON."""
    from didazoda import TVX, Model, TarvexError, quicksum

    scales = scales or [1.0] * len(spec["columns"])
    kinds = {"C": TVX.CONTINUOUS, "I": TVX.INTEGER, "S": TVX.SEMICONT}
    m = Model()
    x = [m.addVar(lb=c["lb"] / s, ub=c["ub"] / s, obj=c["obj"] * s, vtype=kinds[c["type"]])
         for c, s in zip(spec["columns"], scales)]
    m.ModelSense = TVX.MINIMIZE if spec["sense"] > 0 else TVX.MAXIMIZE
    m.setParam("MaxTime", max_time)
    m.setParam("MIP/GapRel", 0)

    def stated(terms, f):
        return [(j, f * c * scales[j]) for j, c in terms]

    def add(terms, sense, rhs):
        lhs = quicksum(c * x[j] for j, c in terms)
        m.addConstr(lhs <= rhs if sense == "<=" else lhs >= rhs if sense == ">=" else lhs == rhs)

    for terms, sense, rhs in spec["rows"]:
        add(stated(terms, 1), sense, rhs)
    lazy = [(stated(terms, factor), sense, factor * rhs) for terms, sense, rhs in spec["lazy"]]
    callback = None
    if path in ("front", "default"):
        for row in lazy:
            add(*row)
        if path == "front":
            m.addSOS(TVX.SOS_TYPE1, [x[0]], [1])  # to CBC, as with a callback
    else:
        def callback(model, where):
            if where == TVX.Callback.MIPSOL:
                values = model.cbGetSolution(x)
            elif where == TVX.Callback.MIPNODE and path == "node":
                values = model.cbGetNodeRel(x)
            else:
                return
            for terms, sense, rhs in lazy:
                if breaks(terms, sense, rhs, values) > 1e-9:
                    model.cbCut(quicksum(c * x[j] for j, c in terms), sense, rhs)
    result = {}
    try:
        m.optimize(callback)
        result["status"] = int(m.Status)
        if m.Status == TVX.OPTIMAL:
            result["obj"] = float(m.ObjVal)
            values = [v.X for v in x]
            result["break"] = max(stated_break(t, s, r, values) for t, s, r in lazy)
    except TarvexError as e:
        result["error"] = "%s: %s" % (e.errno, e)
    with open(out, "w") as f:
        json.dump(result, f)


def source(spec):
    """The model's data, for a report."""
    return json.dumps(spec)


def close(a, b):
    """Optima equal within what a point the engines' tolerances allow moves
    them (a row of 2e-3 met within 1e-7 moves its column by 5e-5)."""
    return math.isclose(a, b, rel_tol=1e-5, abs_tol=1e-6)
