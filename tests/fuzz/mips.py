"""Small random MIPs for the differential test of the solve paths
(test_fuzz_cbc.py): their generator, the same model in other units, the
source that builds each one, the solve of one model by one path (run in a
fuzz worker's child), and the enumeration that gives the true answer of the
small ones.

A model is plain data (a dict), so that a failure prints as the source that
builds it again."""
import itertools
import json
import math
import random
import sys

import numpy as np

INF = float("inf")

# The paths each model is solved by. "default" is the dispatcher's choice
# (HiGHS for a MIP without sets or indicators); "cbc" forces the CBC engine
# without a callback through a set of one member, which holds always.
PATHS = ("default", "cbc", "noop", "offer")
# The paths of a model with hidden rows (hidden_rows): "default" and "noop"
# have them up front; "cut" has a callback cut each one a candidate violates
# at MIPSOL, and "cut-offer" also offers the candidate's discrete values
# back, for the search to complete within its cuts.
HIDDEN_PATHS = ("default", "noop", "cut", "cut-offer")
# More enumerated pieces than this and the model is not small.
MAX_PIECES = 400


def generate(seed):
    """The model of seed: every fourth one larger, past enumeration."""
    rnd = random.Random(seed)
    large = seed % 4 == 3
    n = rnd.randint(6, 10) if large else rnd.randint(2, 5)
    vars_ = []
    for _ in range(n):
        kind = rnd.choice("CCIIBBSN")
        if kind == "B":
            lb, ub = 0, 1
        elif kind in "SN":
            lb = rnd.choice([1, 2, -3, 0])
            ub = rnd.choice([3, 4, INF]) if lb >= 0 else rnd.choice([-1, 2])
        else:
            lb = rnd.choice([0, 0, -2, -INF])
            ub = rnd.choice([3, 4, 1, INF])
        vars_.append({"type": kind, "lb": lb, "ub": ub, "obj": rnd.randint(-3, 3)})
    # Most rows hold at a point within the bounds, so that most models are
    # feasible until their sets and indicators have a say.
    anchor = [_anchor(rnd, v) for v in vars_]
    rows = [_row(rnd, n, anchor) for _ in range(rnd.randint(1, 7 if large else 4))]
    sos = []
    for _ in range(rnd.choice([0, 0, 1, 1, 2] + ([3, 4] if large else []))):
        size = rnd.randint(2, min(6 if large else 4, n))
        members = rnd.sample(range(n), size)
        sos.append({"type": rnd.choice([1, 2]), "members": members,
                    "weights": sorted(rnd.sample(range(1, 10), size))})
    indicators = []
    binaries = [j for j, v in enumerate(vars_) if v["type"] == "B"]
    for _ in range(rnd.choice([0, 0, 1, 2] + ([3] if large else [])) if binaries else 0):
        indicators.append({"binvar": rnd.choice(binaries), "binval": rnd.choice([0, 1]),
                           "row": _row(rnd, n, anchor)})
    spec = {"seed": seed, "sense": rnd.choice(["min", "max"]), "vars": vars_, "rows": rows,
            "sos": sos, "indicators": indicators, "anchor": anchor}
    _data_families(seed, spec)
    _small_cost_ray(seed, spec)
    _big_m(seed, spec)
    _penalty_cost(seed, spec)
    _free_integers(seed, spec)
    _common_factor_rows(seed, spec)
    _parity_rows(seed, spec)
    _unbounded_relaxation(seed, spec)
    return spec


# ---- families of data that engines once mishandled --------------------------------------
# Each draws from a generator of its own, so the base model of a seed stays the same.

def _data_families(seed, spec):
    rnd = random.Random("data-%d" % seed)
    if rnd.random() < 0.3:
        _fractional_bounds(rnd, spec)
    if rnd.random() < 0.2:
        _far_semi_bounds(rnd, spec)
    if rnd.random() < 0.25:
        _scaled_data(rnd, spec)


def _fractional_bounds(rnd, spec):
    """Bounds of integer, binary and semi-integer variables off their
    integers: by a fraction, or by a hair either side (within the
    integrality tolerance or just beyond it); sometimes with no integer left
    in the range."""
    for v in spec["vars"]:
        if v["type"] not in "INB" or rnd.random() < 0.3:
            continue
        for side, inward in (("lb", 1), ("ub", -1)):
            if math.isinf(v[side]) or rnd.random() < 0.3:
                continue
            shift = rnd.choice([0.2, 0.5, 0.75, 1e-7, 1 - 1e-7, 2e-6])
            v[side] += inward * shift if rnd.random() < 0.8 else -inward * shift
        if rnd.random() < 0.1 and not math.isinf(v["lb"]):
            k = math.floor(v["lb"])
            v["lb"], v["ub"] = k + 0.2, k + 0.8


def _far_semi_bounds(rnd, spec):
    """Semi-continuous and semi-integer variables whose far bound lies from
    1e4 to 1e7, and rows that reach for it."""
    n = len(spec["vars"])
    for j, v in enumerate(spec["vars"]):
        if v["type"] not in "SN":
            continue
        far = rnd.choice([1e4, 1e5, 1e5 + 1, 1.5e5, 1e6, 1e7])
        below = v["ub"] < 0
        if below:
            v["lb"] = -far
        else:
            v["lb"], v["ub"] = max(v["lb"], 1), far
        if rnd.random() < 0.6:
            share = rnd.choice([0.5, 0.9, 0.999])
            spec["rows"].append([[j, 1], "<=", -share * far] if below
                                else [[j, 1], ">=", share * far])
        if rnd.random() < 0.5 and n > 1:
            k = rnd.choice([i for i in range(n) if i != j])
            spec["rows"].append([[j, 1], [k, 1], "<=" if not below else ">=",
                                 (1 - 2 * below) * rnd.randint(2, 9) * far / 10])


def _scaled_data(rnd, spec):
    """Rows and objective scaled by powers of ten from 1e-9 to 1e25 (the same
    model, its optimum scaled), or one coefficient that large: beyond an
    engine's limit, every path refuses the model alike."""
    def scale():
        return 10.0 ** rnd.randint(-9, 25)

    if rnd.random() < 0.5:
        s = scale()
        for v in spec["vars"]:
            v["obj"] *= s
    for i, row in enumerate(spec["rows"]):
        if rnd.random() < 0.4:
            s = scale()
            *terms, sense, rhs = row
            row[:] = [[j, c * s] for j, c in terms] + [sense, rhs * s]
            spec.setdefault("row_scales", {})[i] = s
    if rnd.random() < 0.2 and spec["rows"]:
        row = rnd.choice(spec["rows"])
        row[0] = [row[0][0], rnd.choice([-1, 1]) * 10.0 ** rnd.randint(15, 25)]


def _small_cost_ray(seed, spec):
    """A variable unbounded on one side whose cost, from 1e-8 to 1e-4,
    improves the objective without end along it, in rows that hold all the
    way: the model is unbounded once the rest is feasible. Its own generator,
    so that the models of the other families stay as they were."""
    rnd = random.Random("ray-%d" % seed)
    if rnd.random() >= 0.2:
        return
    n = len(spec["vars"])
    way = rnd.choice([1, -1])
    cost = 10.0 ** rnd.uniform(-8, -4)
    gain = 1 if spec["sense"] == "max" else -1
    spec["vars"].append({"type": rnd.choice("CI"), "lb": 0 if way > 0 else -INF,
                         "ub": INF if way > 0 else 0, "obj": gain * way * cost})
    spec["ray"] = {"var": n, "cost": cost}
    spec["anchor"] = spec["anchor"] + [0]
    # The row of the model that stated the fault (-4e-6 x <= 6.6e-5), and
    # rows that tie the ray to a bounded variable.
    if rnd.random() < 0.7:
        a = rnd.choice([4e-6, 1e-3, 1, 1e3])
        spec["rows"].append([[n, -way * a], "<=", rnd.choice([0, 6.6e-5, 3])])
    for k in rnd.sample(range(n), min(n, rnd.randint(0, 2))):
        v = spec["vars"][k]
        if math.isinf(v["ub"]):
            continue
        a = rnd.choice([4e-6, 1e-3, 1, 1e3])
        spec["rows"].append([[n, way * a], [k, -1], ">=", -v["ub"]])


def _big_m(seed, spec):
    """Big-M rows: a continuous x with a bound that a binary y switches on,
    x - M y (- small terms) <= rhs with M from 1e4 to 1e10 and small terms
    from 1e-6 to 1e-3 on other variables; or x >= L - M y, which y switches
    off. x earns and y costs, so the search weighs the switch. Its own
    generator, so that the models of the other families stay as they were."""
    rnd = random.Random("bigm-%d" % seed)
    if rnd.random() >= 0.2:
        return
    gain = 1 if spec["sense"] == "max" else -1
    for _ in range(rnd.choice([1, 1, 2])):
        n = len(spec["vars"])
        others = [j for j in range(n) if j != spec.get("ray", {}).get("var")]
        big = rnd.choice([1e4, 1e6, 1e8, 1e10, 3.7e5, 2.5e9])
        bound = rnd.choice([0.5, 2.5, 10, 100, 1e3, 1e4])
        x, y = n, n + 1
        spec["vars"].append({"type": "C", "lb": rnd.choice([0, 0, 0.25]), "ub": bound,
                             "obj": gain * rnd.choice([1, 2.5, 1e-3, 0.01])})
        spec["vars"].append({"type": "B", "lb": 0, "ub": 1,
                             "obj": -gain * rnd.choice([1, 3, 50, 1e3, 0.5])})
        small = [[j, rnd.choice([-1, 1]) * 10.0 ** rnd.randint(-6, -3)]
                 for j in rnd.sample(others, min(len(others), rnd.randint(0, 2)))]
        spec["anchor"] = spec["anchor"] + [spec["vars"][x]["lb"], 0]
        activity = sum(c * spec["anchor"][j] for j, c in small)
        if rnd.random() < 0.7:
            # x is 0 unless y is on (its lower bound once on).
            terms = [[x, 1], [y, -big]] + small
            slack = rnd.choice([0, 0, 1e-3, 0.5])
            spec["rows"].append(terms + ["<=", spec["vars"][x]["lb"] + activity + slack])
        else:
            # x is at least a level unless y is on: x + M y >= level.
            level = rnd.choice([0.5, 1, bound / 2, bound])
            spec["anchor"][x] = bound
            activity = sum(c * spec["anchor"][j] for j, c in small)
            spec["rows"].append([[x, 1], [y, big]] + small + [">=", level + activity])
            spec["vars"][x]["obj"] *= -1  # x costs now: y saves it
            spec["vars"][y]["obj"] = -gain * rnd.choice([1, 3, 1e3])
    spec["bigm"] = True


def _penalty_cost(seed, spec):
    """A penalty cost from 1e6 to 1e19 beside others spread from 1e-6 to
    1e3: on a slack that relaxes a row or on a binary that relaxes it by a
    step; the rows mostly hold without them, so the optimum leaves them at 0.
    Its own generator, so that the models of the other families stay as they
    were."""
    rnd = random.Random("penalty-%d" % seed)
    if rnd.random() >= 0.2 or not spec["rows"]:
        return
    ray = spec.get("ray", {}).get("var")
    for j, v in enumerate(spec["vars"]):
        if j != ray and rnd.random() < 0.7:
            v["obj"] *= 10.0 ** rnd.randint(-6, 3)
    penalty = (1 if spec["sense"] == "min" else -1) * rnd.choice(
        [1e6, 1e8, 1e10, 1e12, 1e15, 1e17, 1e19, 3.3e7])
    i = rnd.randrange(len(spec["rows"]))
    row = spec["rows"][i]
    *terms, sense, rhs = row
    n = len(spec["vars"])
    step = {"<=": -1, ">=": 1, "==": rnd.choice([-1, 1])}[sense]
    # The slack in the units of the row: a row of 1e-8 x <= -1e-8 with a
    # slack of 1e3 held at 0 by the tolerance alone, and cost the penalty
    # in other units.
    step *= spec.get("row_scales", {}).get(i, 1.0)
    if rnd.random() < 0.6 or sense == "==":
        spec["vars"].append({"type": "C", "lb": 0, "ub": rnd.choice([INF, INF, 5]),
                             "obj": penalty})
        row[:] = terms + [[n, step * rnd.choice([1, 1, 0.5, 1e3])], sense, rhs]
    else:
        spec["vars"].append({"type": "B", "lb": 0, "ub": 1, "obj": penalty})
        row[:] = terms + [[n, step * rnd.choice([1, 2, 10, 1e3])], sense, rhs]
    spec["anchor"] = spec["anchor"] + [0]
    spec["penalty"] = True


# ---- integer lattices: rows whose integer solutions are sparse, or none ------------------
# Rows over integer columns whose coefficients share a factor, rows with no
# integer solution though their relaxation has many, free integer columns
# and relaxations unbounded along a ray of integer columns: what a search
# must settle by reasoning on the integers (a divisor of a row), not by
# branching, which never ends on unbounded integers. Each family draws from
# a generator of its own, so the models of the others stay as they were.

def _integer_columns(spec):
    """The integer and binary columns a new row may hold (not a small-cost
    ray's, which must stay free to move)."""
    ray = spec.get("ray", {}).get("var")
    return [j for j, v in enumerate(spec["vars"]) if v["type"] in "IB" and j != ray]


def _mark(spec, family):
    """Names the family in the model, for the reports."""
    spec["lattice"] = spec.get("lattice", []) + [family]


def _new_integer(rnd, spec, lb, ub, obj=None):
    """Appends an integer column; its anchor lies within its bounds."""
    spec["vars"].append({"type": "I", "lb": lb, "ub": ub,
                         "obj": rnd.randint(-3, 3) if obj is None else obj})
    low = lb if not math.isinf(lb) else (ub - 3 if not math.isinf(ub) else -3)
    high = ub if not math.isinf(ub) else low + 3
    spec["anchor"] = spec["anchor"] + [rnd.randint(math.ceil(low), math.floor(high))]
    return len(spec["vars"]) - 1


def _common_factor_rows(seed, spec):
    """Rows over integer columns whose coefficients share a factor (2, 3, 4
    or 6): equalities mostly, with a right side at the anchor's activity (a
    multiple of the factor) or off it by less than the factor (no integer
    solution); a few inequalities, which the factor rounds."""
    rnd = random.Random("factor-%d" % seed)
    if rnd.random() >= 0.12:
        return
    _mark(spec, "factor")
    for _ in range(rnd.choice([1, 1, 2])):
        cols = _integer_columns(spec)
        while len(cols) < 2 or rnd.random() < 0.3:
            lb = rnd.choice([0, 0, -3, -10])
            cols.append(_new_integer(rnd, spec, lb, lb + rnd.choice([1, 3, 6, 20])))
        factor = rnd.choice([2, 3, 4, 6])
        terms = [[j, factor * rnd.choice([-3, -2, -1, 1, 1, 2, 3])]
                 for j in rnd.sample(cols, rnd.randint(2, min(4, len(cols))))]
        activity = sum(c * spec["anchor"][j] for j, c in terms)
        off = 0 if rnd.random() < 0.5 else rnd.choice([1, factor - 1, factor / 2, 0.5])
        sense = rnd.choice(["==", "==", "==", "<=", ">="])
        spec["rows"].append(terms + [sense, activity - off if sense == ">=" else activity + off])


def _parity_rows(seed, spec):
    """Rows with no integer solution over integer columns of narrow, wide or
    infinite ranges, whose relaxation holds almost everywhere: one row whose
    coefficients share a factor its right side lacks (-6 x0 + 4 x1 + 2 x2 +
    6 x3 == 3), or two rows each with integer solutions whose sum has
    none (x0 + x1 == 2 k + 1, x0 - x1 == 0)."""
    rnd = random.Random("parity-%d" % seed)
    if rnd.random() >= 0.1:
        return
    _mark(spec, "parity")
    cols = rnd.sample(_integer_columns(spec), min(len(_integer_columns(spec)), rnd.randint(0, 2)))
    for _ in range(rnd.randint(max(0, 2 - len(cols)), 3)):
        lb, ub = rnd.choice([(0, 5), (-10, 10), (0, 40), (-INF, INF), (0, INF), (-INF, 7)])
        cols.append(_new_integer(rnd, spec, lb, ub))
    rnd.shuffle(cols)
    if rnd.random() < 0.6:
        factor = rnd.choice([2, 2, 3, 6])
        terms = [[j, factor * rnd.choice([-3, -2, -1, 1, 2, 3])] for j in cols]
        rhs = factor * rnd.randint(-3, 3) + rnd.randint(1, factor - 1)
        spec["rows"].append(terms + ["==", rhs])
        return
    # u x == r and w x == s with u + w even throughout and r + s odd.
    u = [rnd.choice([-2, -1, 1, 1, 2, 3]) for _ in cols]
    w = [2 * rnd.randint(-1, 1) - a for a in u]
    if not any(w):
        w[0] = u[0]  # the sum 2 u[0], even
    r = rnd.randint(-4, 4)
    s = 2 * rnd.randint(-2, 2) + 1 - r
    spec["rows"].append([[j, a] for j, a in zip(cols, u) if a] + ["==", r])
    spec["rows"].append([[j, a] for j, a in zip(cols, w) if a] + ["==", s])


def _free_integers(seed, spec):
    """Integer columns unbounded on one side or both: the model's own,
    freed, and new ones in some of its rows (at 0 at the anchor, so those
    rows hold there still), with costs that may take the model unbounded."""
    rnd = random.Random("free-%d" % seed)
    if rnd.random() >= 0.12:
        return
    _mark(spec, "free")
    freed = False
    for j in _integer_columns(spec):
        v = spec["vars"][j]
        if v["type"] == "I" and rnd.random() < 0.5:
            side = rnd.choice(["lb", "ub", "both"])
            if side != "ub":
                v["lb"] = -INF
            if side != "lb":
                v["ub"] = INF
            freed = True
    if freed and rnd.random() < 0.5:
        return
    for _ in range(rnd.randint(1, 2)):
        lb, ub = rnd.choice([(-INF, INF), (-INF, INF), (0, INF), (-INF, 0), (-INF, 3)])
        j = _new_integer(rnd, spec, lb, ub, obj=rnd.randint(-2, 2))
        spec["anchor"][j] = 0
        rows = spec["rows"]
        for i in rnd.sample(range(len(rows)), min(len(rows), rnd.randint(1, 2))):
            # In the units of the row: a row scaled by 1e14 with a term of 3
            # held points only at 3e18.
            a = rnd.choice([-3, -2, -1, 1, 2, 3]) * spec.get("row_scales", {}).get(i, 1.0)
            rows[i][:] = rows[i][:-2] + [[j, a]] + rows[i][-2:]


def _unbounded_relaxation(seed, spec):
    """Integer columns x and y whose relaxation is unbounded along a ray,
    x - a y (+ z, a continuous column of a short range) == r or <= r, x's
    cost improving along it; x and y in no other row. On integers the ray
    holds (the model unbounded once the rest is feasible) or, the row
    multiplied by a factor its right side lacks, nothing does (infeasible)."""
    rnd = random.Random("lp-ray-%d" % seed)
    if rnd.random() >= 0.1:
        return
    _mark(spec, "lp-ray")
    gain = 1 if spec["sense"] == "max" else -1
    a = rnd.choice([1, 2, 3, -1, -2, 5])
    ahead = rnd.choice([1, -1])  # y's way along the ray; x goes a times as far
    x0, y0 = rnd.randint(-3, 3), rnd.randint(-3, 3)

    def bounds(at, way):
        # Infinite the way the ray goes; the other side free, or held.
        held = rnd.choice([-INF if way > 0 else INF, at - way * rnd.randint(0, 3)])
        return (held, INF) if way > 0 else (-INF, held)

    x = _new_integer(rnd, spec, *bounds(x0, a * ahead), obj=gain * (1 if a * ahead > 0 else -1)
                     * rnd.choice([1, 2, 0.5]))
    y = _new_integer(rnd, spec, *bounds(y0, ahead), obj=gain * ahead * rnd.choice([0, 0, 1]))
    spec["anchor"][x], spec["anchor"][y] = x0, y0
    terms, side = [[x, 1], [y, -a]], x0 - a * y0
    if rnd.random() < 0.3:
        spec["vars"].append({"type": "C", "lb": 0, "ub": 0.5, "obj": 0})
        spec["anchor"] = spec["anchor"] + [0.25]
        terms.append([len(spec["vars"]) - 1, 1])
        side += 0.25
    if rnd.random() < 0.4:
        factor = rnd.choice([2, 3])
        terms = [[j, factor * c] for j, c in terms]
        side = factor * side + rnd.choice([0, 1])  # with 1, no point on the integers
    sense = "==" if rnd.random() < 0.7 else ("<=" if a * ahead > 0 else ">=")
    spec["rows"].append(terms + [sense, side])


def tiny_ray(spec):
    """Whether the model's ray has a cost so small beside its others that an
    engine may take it for none (within its dual tolerance, 1e-7, with the
    costs scaled), or a column that may carry one (unbounded on the side its
    cost improves) a cost within the rounding of the reduced costs beside
    the others (1e-5 beside a penalty of 1e17, which the penalty family
    makes): OPTIMAL then agrees with UNBOUNDED."""
    largest = max(1.0, max(abs(v["obj"]) for v in spec["vars"]))
    if "ray" in spec and spec["ray"]["cost"] < 1e-6 * largest:
        return True
    gain = 1 if spec["sense"] == "max" else -1
    return any(v["obj"] and abs(v["obj"]) < ROUNDED_COST * largest
               and math.isinf(v["ub"] if gain * v["obj"] > 0 else v["lb"])
               for v in spec["vars"])


# A cost below this share of the largest is lost in the rounding of reduced
# costs of that size, their terms magnified by a row's range of coefficients.
ROUNDED_COST = 1e-12


# ---- hidden rows: rows a callback gives as cuts -----------------------------------------

def hidden_rows(seed, spec):
    """One to three rows over mixed supports (a continuous or semi-continuous
    variable in most), with fractional, large and small coefficients; most
    hold at the point the model's rows hold at, tight or with some room, a
    few at a random point within the bounds or just off it. For a callback
    to give as cuts. Drawn from a generator of their own."""
    rnd = random.Random("hidden-%d" % seed)
    n = len(spec["vars"])
    point = spec["anchor"] if rnd.random() < 0.7 else [_hidden_value(rnd, v)
                                                      for v in spec["vars"]]
    # The rows leave a small-cost ray's variable alone, so that the ray
    # stays one (the enumeration takes every feasible model of that family
    # for unbounded).
    ray = spec.get("ray", {}).get("var")
    free = [j for j in range(n) if j != ray]
    smooth = [j for j in free if spec["vars"][j]["type"] in "CS"]
    rows = []
    for _ in range(rnd.choice([1, 1, 2, 3])):
        cols = rnd.sample(free, rnd.randint(1, min(len(free), 4)))
        if smooth and rnd.random() < 0.8 and not set(cols) & set(smooth):
            cols.append(rnd.choice(smooth))
        scale = rnd.choice([1, 1, 1, 1e3, 1e-3])
        terms = [[j, scale * rnd.choice([-3, -2, -1.5, -1, 0.5, 1, 1, 2, 2.25, 3])] for j in cols]
        sense = rnd.choice(["<=", ">=", ">=", "=="])
        activity = sum(c * point[j] for j, c in terms)
        slack = 0 if sense == "==" else scale * rnd.choice([0, 0, 0.5, 1.25, 0.1, -0.75])
        rows.append(terms + [sense, activity + slack if sense == "<=" else activity - slack])
    return rows + _wide_hidden_rows(seed, spec, free)


def _wide_hidden_rows(seed, spec, free):
    """Cuts whose coefficients lie from 1e-6 to 1e10: terms of scattered
    magnitudes, or a big-M cut switching a continuous variable by a binary
    with small terms beside; they hold at the model's anchor. Drawn from a
    generator of their own, so that the other hidden rows stay as they were."""
    rnd = random.Random("hidden-wide-%d" % seed)
    if rnd.random() >= 0.3:
        return []
    point = spec["anchor"]
    smooth = [j for j in free if spec["vars"][j]["type"] in "CS"]
    binaries = [j for j in free if spec["vars"][j]["type"] == "B"]
    rows = []
    for _ in range(rnd.choice([1, 1, 2])):
        if smooth and binaries and rnd.random() < 0.4:
            x, y = rnd.choice(smooth), rnd.choice(binaries)
            big = 10.0 ** rnd.randint(4, 10)
            terms = [[x, 1.0], [y, -big]]
            rest = [j for j in free if j not in (x, y)]
            terms += [[j, rnd.choice([-1, 1]) * 10.0 ** rnd.randint(-6, -3)]
                      for j in rnd.sample(rest, min(len(rest), rnd.randint(0, 2)))]
            sense = "<="
        else:
            cols = rnd.sample(free, rnd.randint(1, min(len(free), 4)))
            if smooth and not set(cols) & set(smooth):
                cols.append(rnd.choice(smooth))
            terms = [[j, rnd.choice([-1, 1]) * _digits(rnd, 10.0 ** rnd.uniform(-6, 10))]
                     for j in cols]
            sense = rnd.choice(["<=", ">=", "=="])
        activity = sum(c * point[j] for j, c in terms)
        size = max(abs(c) for _, c in terms)
        slack = 0 if sense == "==" else size * rnd.choice([0, 0, 1e-3, 0.5])
        rows.append(terms + [sense, activity + slack if sense == "<=" else activity - slack])
    return rows


def _digits(rnd, value):
    """value to one to four significant digits."""
    return float("%.*g" % (rnd.randint(1, 4), value))


def _hidden_value(rnd, v):
    lb = -3 if math.isinf(v["lb"]) else v["lb"]
    ub = lb + 4 if math.isinf(v["ub"]) else max(v["ub"], lb)
    if v["type"] in "CS":
        return rnd.choice([lb, ub, round(rnd.uniform(lb, ub), 3)])
    low, high = math.ceil(lb), math.floor(ub)
    if low <= high:
        return rnd.randint(low, high)
    # No integer within the bounds, but maybe a value the solves take (one
    # within the integrality tolerance, a semi-integer's 0): lb itself (1e-7
    # of a binary) is none, and a row through it held by the tolerance
    # alone, which a row's factor in other units took away.
    taken = _choices(v)
    return taken[0] if taken else lb


# ---- the same model in other units ------------------------------------------------------

# The engines' limits on the data (a coefficient of rows and indicator rows,
# a cost): beyond them every path refuses the model.
COEFFICIENT_LIMIT = 1e15
COST_LIMIT = 1e20
# The library's infinity: a bound or side at or beyond it is none.
INFINITY = 1e20


def in_units(seed, spec, rows=()):
    """The model of spec and its hidden rows written in other units: each
    continuous and semi-continuous column x = s x' (s from 1e-5 to 1e6: its
    bounds divided by s, its coefficients and cost multiplied), each row and
    indicator row multiplied by a factor from 1e-3 to 1e7, the objective by
    one from 1e-3 to 1e8. Returns (spec, rows, the objective's factor): an
    optimum divided by that factor is the optimum of the model of spec.
    Draws that take the data beyond the engines' limits are drawn again a
    few times, so most models in other units stay within them. A draw that
    takes a finite bound or side to the library's infinity makes another
    model (1.35e19 times 50.8 is no side): drawn again the same way, and
    where every draw does, those rows and columns keep their own units. Its
    own generator."""
    rnd = random.Random("units-%d" % seed)
    whole = with_rows(spec, list(rows))
    for _ in range(5):
        units = {"columns": [_factor(rnd, -5, 6) if v["type"] in "CS" and rnd.random() < 0.85
                             else 1.0 for v in spec["vars"]],
                 "rows": [_factor(rnd, -3, 7) for _ in whole["rows"]],
                 "indicators": [_factor(rnd, -3, 7) for _ in whole["indicators"]],
                 "obj": _factor(rnd, -3, 8)}
        new = rescaled(whole, units)
        if within_limits(new) and finite_as_written(new, whole):
            break
    if not finite_as_written(new, whole):
        units = _kept_finite(whole, units)
        new = rescaled(whole, units)
    cut = len(new["rows"]) - len(rows)
    return dict(new, rows=new["rows"][:cut]), new["rows"][cut:], units["obj"]


def _factor(rnd, low, high):
    """A factor from 10^low to 10^high: a power of ten or any number with
    up to four significant digits; now and then 1."""
    if rnd.random() < 0.15:
        return 1.0
    if rnd.random() < 0.4:
        return 10.0 ** rnd.randint(low, high)
    return _digits(rnd, 10.0 ** rnd.uniform(low, high))


def rescaled(spec, units):
    """The model of spec in the units given: factors of its columns
    ("columns"), rows ("rows"), indicator rows ("indicators") and objective
    ("obj")."""
    columns = units["columns"]

    def row(r, factor):
        *terms, sense, rhs = r
        return [[j, c * columns[j] * factor] for j, c in terms] + [sense, rhs * factor]

    new = dict(spec, vars=[dict(v, lb=v["lb"] / s, ub=v["ub"] / s, obj=v["obj"] * s * units["obj"])
                           for v, s in zip(spec["vars"], columns)],
               rows=[row(r, f) for r, f in zip(spec["rows"], units["rows"])],
               indicators=[dict(ind, row=row(ind["row"], f))
                           for ind, f in zip(spec["indicators"], units["indicators"])],
               anchor=[a / s for a, s in zip(spec["anchor"], columns)], units=units)
    if "ray" in spec:
        j = spec["ray"]["var"]
        new["ray"] = {"var": j, "cost": abs(new["vars"][j]["obj"])}
    return new


def within_limits(spec):
    """Whether the model's data lie within the engines' limits."""
    rows = spec["rows"] + [ind["row"] for ind in spec["indicators"]]
    return (all(abs(c) < COEFFICIENT_LIMIT for *terms, _, _ in rows for _, c in terms)
            and all(abs(v["obj"]) < COST_LIMIT for v in spec["vars"]))


def finite_as_written(new, spec):
    """Whether the model new, spec in other units, keeps every finite bound
    and side of spec below the library's infinity."""
    def data(s):
        rows = s["rows"] + [ind["row"] for ind in s["indicators"]]
        return [r[-1] for r in rows] + [b for v in s["vars"] for b in (v["lb"], v["ub"])]

    return all(abs(b) < INFINITY for a, b in zip(data(spec), data(new)) if abs(a) < INFINITY)


def _kept_finite(spec, units):
    """units with a factor of 1 for each row, indicator row and column of
    spec whose finite side or bound it takes to the library's infinity."""
    def row(r, f):
        return 1.0 if abs(r[-1]) < INFINITY <= abs(r[-1] * f) else f

    def column(v, s):
        return 1.0 if any(abs(b) < INFINITY <= abs(b / s) for b in (v["lb"], v["ub"])) else s

    return dict(units, rows=[row(r, f) for r, f in zip(spec["rows"], units["rows"])],
                indicators=[row(ind["row"], f)
                            for ind, f in zip(spec["indicators"], units["indicators"])],
                columns=[column(v, s) for v, s in zip(spec["vars"], units["columns"])])


def is_mip(spec):
    """Whether the model has an integer, binary or semi-variable, an SOS or an
    indicator: an LP calls no callback."""
    return bool(spec["sos"] or spec["indicators"]
                or any(v["type"] != "C" for v in spec["vars"]))


def with_rows(spec, rows):
    """The model of spec with rows added up front."""
    return dict(spec, rows=spec["rows"] + rows)


def _anchor(rnd, v):
    lb = -3 if math.isinf(v["lb"]) else v["lb"]
    ub = lb + 3 if math.isinf(v["ub"]) else v["ub"]
    return rnd.randint(math.ceil(lb), math.floor(ub)) if lb <= ub else 0


def _row(rnd, n, anchor):
    terms = _linear(rnd, n)
    sense = rnd.choice(["<=", ">=", "=="])
    if rnd.random() < 0.15:
        return terms + [sense, rnd.randint(-4, 6)]
    activity = sum(c * anchor[j] for j, c in terms)
    slack = 0 if sense == "==" else rnd.randint(0, 3)
    return terms + [sense, activity + slack if sense == "<=" else activity - slack]


def _linear(rnd, n):
    cols = rnd.sample(range(n), rnd.randint(1, n))
    return [[j, rnd.choice([-3, -2, -1, 1, 1, 2, 3])] for j in cols]


def _num(v):
    return "INF" if v == INF else "-INF" if v == -INF else repr(v)


def _expr(terms):
    return " + ".join("%r * x[%d]" % (c, j) for j, c in terms)


def source(spec):
    """Source that builds the model as m, its variables as x (needs TVX, Model, INF)."""
    types = {"C": "CONTINUOUS", "I": "INTEGER", "B": "BINARY", "S": "SEMICONT", "N": "SEMIINT"}
    lines = ["m = Model()", "x = []"]
    for v in spec["vars"]:
        lines.append("x.append(m.addVar(lb=%s, ub=%s, obj=%r, vtype=TVX.%s))"
                     % (_num(v["lb"]), _num(v["ub"]), v["obj"], types[v["type"]]))
    lines.append("m.ModelSense = %s" % ("TVX.MINIMIZE" if spec["sense"] == "min"
                                         else "TVX.MAXIMIZE"))
    for *terms, sense, rhs in spec["rows"]:
        lines.append("m.addConstr(%s %s %r)" % (_expr(terms), sense, rhs))
    for s in spec["sos"]:
        lines.append("m.addSOS(TVX.SOS_TYPE%d, [%s], %r)"
                     % (s["type"], ", ".join("x[%d]" % j for j in s["members"]), s["weights"]))
    for ind in spec["indicators"]:
        *terms, sense, rhs = ind["row"]
        lines.append("m.addGenConstrIndicator(x[%d], %s, %s %s %r)"
                     % (ind["binvar"], bool(ind["binval"]), _expr(terms), sense, rhs))
    return "\n".join(lines)


def solve(spec, path, out, max_time=5.0, hidden=()):
    """Solves the model by path and writes what came out to the file out as
    JSON: status, objective and point, or the error. hidden: the rows the
    paths "cut" and "cut-offer" give as cuts (the others have them in spec)."""
    from didazoda import TVX, Model, TarvexError  # noqa: F401 -- the source uses them

    ns = {"TVX": TVX, "Model": Model, "INF": INF}
    exec(source(spec), ns)
    m, x = ns["m"], ns["x"]
    m.setParam("MaxTime", max_time)
    # Optima compared within 1e-6: no search may stop within the default gaps
    # (an absolute gap would be a different one in other units).
    m.setParam("MIP/GapRel", 0)
    m.setParam("MIP/GapAbs", 0)
    callback = None
    if path == "cbc" and not spec["sos"] and not spec["indicators"]:
        m.addSOS(TVX.SOS_TYPE1, [x[0]], [1])
    elif path == "noop":
        def callback(model, where):
            pass
    elif path == "offer":
        def callback(model, where):
            if where == TVX.Callback.MIPSOL:
                model.cbSetSolution(x, model.cbGetSolution(x))
    elif path in ("cut", "cut-offer"):
        callback = _cutting_callback(spec, hidden, x, path == "cut-offer")
    result = {}
    try:
        m.optimize(callback)
        result["status"] = int(m.Status)
        if m.Status == TVX.OPTIMAL:
            result["obj"] = float(m.ObjVal)
            result["x"] = [float(v.X) for v in x]
    except TarvexError as e:
        result["error"] = "%s: %s" % (e.errno, e)
    with open(out, "w") as f:
        json.dump(result, f)


def _cutting_callback(spec, rows, x, offer):
    from didazoda import TVX, quicksum

    discrete = [j for j, v in enumerate(spec["vars"]) if v["type"] in "IBN"]

    def callback(model, where):
        if where != TVX.Callback.MIPSOL:
            return
        values = model.cbGetSolution(x)
        # Every break beyond rounding, as the row up front holds at a vertex:
        # in other units a column's whole range may move its row by less
        # than 1e-6 (1e-5 x2 over x2 <= 0.01), and a cut given only beyond
        # that left the search a point the row up front never reaches.
        for *terms, sense, rhs in rows:
            if _violation(terms, sense, rhs, values) > JUDGED or _broken(terms, sense, rhs, values):
                model.cbCut(quicksum(c * x[j] for j, c in terms), sense, rhs)
        if offer and discrete:
            model.cbSetSolution([x[j] for j in discrete], [values[j] for j in discrete])

    return callback


def _broken(terms, sense, rhs, values):
    """Whether values break a row beyond the rounding of its terms and side."""
    gap = sum(c * values[j] for j, c in terms) - rhs
    size = max([abs(c * values[j]) for j, c in terms] + [abs(rhs), 1.0])
    return {"<=": gap, ">=": -gap, "==": abs(gap)}[sense] > 1e-9 * size


def _violation(terms, sense, rhs, values):
    """How far values are outside a row, in the units the engines judge it
    in (_judged_size)."""
    gap = sum(c * values[j] for j, c in terms) - rhs
    below, above = max(0.0, -gap), max(0.0, gap)
    return {"<=": above, ">=": below, "==": max(above, below)}[sense] / _judged_size(terms)


def _judged_size(terms):
    """The unit the engines judge a row's violation in: a row whose
    coefficients all exceed 1 is scaled down, no further than its smallest
    reaching 1, and one whose largest lies below 1 up to bring that to 1 (so
    a big-M row is judged in the units of its small terms, not of M)."""
    sizes = [abs(c) for _, c in terms if c]
    return min(max(sizes), max(1.0, min(sizes))) if sizes else 1.0


# ---- the true answer, by enumeration ---------------------------------------------------

OPTIMAL, INFEASIBLE, UNBOUNDED, INF_OR_UBD = 1, 2, 3, 4


# How far from an integer a bound may be and still count as that integer
# (MIP/IntegerTolerance).
INTEGRALITY = 1e-6


def _integers(v):
    """The integers within a variable's bounds, rounded as the solves take them."""
    return range(math.ceil(v["lb"] - INTEGRALITY), math.floor(v["ub"] + INTEGRALITY) + 1)


def _choices(v):
    """The values of a discrete variable, None for one that is continuous
    (after the semi-continuous choice: 'off' fixes it at 0, 'on' keeps the range)."""
    lb, ub, kind = v["lb"], v["ub"], v["type"]
    if kind == "B":
        return [b for b in _integers(v) if b in (0, 1)]
    if kind == "I":
        return list(_integers(v))
    if kind == "N":
        return sorted(set(_integers(v)) | {0})
    if kind == "S":
        return ["off", "on"] if lb > 0 or ub < 0 else None
    return None


def _count(v):
    """len(_choices(v)) or 1, without listing a range of millions."""
    if v["type"] in "IN":
        values = _integers(v)
        return max(len(values) + (v["type"] == "N" and 0 not in values), 1)
    return len(_choices(v) or [None])


def _windows(s):
    k = len(s["members"])
    order = [j for _, j in sorted(zip(s["weights"], s["members"]))]
    width = s["type"]
    return [set(order[i:i + width]) for i in range(max(1, k - width + 1))]


def pieces(spec):
    """How many pieces the enumeration solves; None when an integer is unbounded."""
    count = 1
    for v in spec["vars"]:
        if v["type"] in "IN" and (math.isinf(v["lb"]) or math.isinf(v["ub"])):
            return None
        count *= _count(v)
    for s in spec["sos"]:
        count *= len(_windows(s))
    return count


def enumeration(spec):
    """(answer, how): answer is (status, objective) or None; how says
    "enumerated", "not small", or why the enumeration cannot judge it."""
    try:
        answer = _enumerate(spec)
    except Unjudged as e:
        return None, "unjudged: %s" % e
    return answer, "enumerated" if answer else "not small"


def enumerate_answer(spec):
    """(status, objective) by enumeration, or None when the model is not
    small or linprog's answers cannot be certified."""
    return enumeration(spec)[0]


def _enumerate(spec):
    count = pieces(spec)
    if count is None or count > MAX_PIECES:
        return None
    n = len(spec["vars"])
    sign = 1 if spec["sense"] == "min" else -1
    cost = np.array([sign * v["obj"] for v in spec["vars"]], dtype=float)
    discrete = [(j, _choices(v)) for j, v in enumerate(spec["vars"]) if _choices(v) is not None]
    best, unbounded = INF, False
    windows = [_windows(s) for s in spec["sos"]]
    for values in itertools.product(*[c for _, c in discrete]):
        lower = [v["lb"] for v in spec["vars"]]
        upper = [v["ub"] for v in spec["vars"]]
        for (j, _), value in zip(discrete, values):
            if value == "off":
                lower[j] = upper[j] = 0
            elif value != "on":
                lower[j] = upper[j] = value
        for chosen in itertools.product(*windows):
            lo, up = list(lower), list(upper)
            ok = True
            for s, window in zip(spec["sos"], chosen):
                for j in s["members"]:
                    if j not in window:
                        if lo[j] > 0 or up[j] < 0:
                            ok = False
                        lo[j] = up[j] = 0
            if not ok:
                continue
            rows = list(spec["rows"])
            for ind in spec["indicators"]:
                if lo[ind["binvar"]] == ind["binval"]:
                    rows.append(ind["row"])
            status, value = _lp(cost, lo, up, rows, n)
            if status == UNBOUNDED:
                unbounded = True
            elif status == OPTIMAL:
                best = min(best, value)
    if best == INF and not unbounded:
        return INFEASIBLE, None
    # linprog may take a ray of tiny cost for none; every feasible piece has it.
    if unbounded or "ray" in spec:
        return UNBOUNDED, None
    return OPTIMAL, sign * best


def relaxation(spec):
    """The status of the model's relaxation (integrality, sets and
    indicators dropped, a semi-continuous column's range stretched to 0),
    by linprog; None when its answer cannot be certified."""
    def stretched(v):
        if v["type"] in "SN":
            return min(0, v["lb"]), max(0, v["ub"])
        return v["lb"], v["ub"]

    sign = 1 if spec["sense"] == "min" else -1
    cost = np.array([sign * v["obj"] for v in spec["vars"]], dtype=float)
    lower, upper = zip(*map(stretched, spec["vars"]))
    try:
        return _lp(cost, list(lower), list(upper), spec["rows"], len(spec["vars"]))[0]
    except Unjudged:
        return None


class Unjudged(Exception):
    """linprog's answer for a piece fails its check: the enumeration cannot
    judge the model honestly."""


# linprog (HiGHS) drops coefficients below 1e-9 and refuses those of 1e15 or
# more: each row is scaled, by a power of two, to bring its largest
# coefficient to 1 but no further than its smallest reaching SMALLEST_KEPT.
SMALLEST_KEPT = 1e-6
LARGEST_KEPT = 1e12
# How far linprog's point may be outside a row, relative to the row's terms
# at that point and its side; and the gap its certificate may leave,
# relative to the objective's terms: both far tighter than the comparison.
ROW_SLACK = 1e-9
CERTIFIED_GAP = 1e-8
# How far a row may be broken, in the units the engines judge it in
# (_judged_size), and still hold for them.
JUDGED = 1e-6
# The rounding a side takes from the fixed columns' terms moved onto it,
# relative to those terms: an ulp, no more (-1e9 x5 <= -999999999.999999
# says x0 + 1e-6 x3 <= 1e-6 within 8 of its ulps at x5 = 1).
FIXED_NOISE = sys.float_info.epsilon


def _power_of_two(value):
    return 2.0 ** round(math.log2(value))


def _lp(cost, lower, upper, rows, n):
    """(status, objective) of the LP piece: min cost x within the bounds and
    rows. Fixed columns are taken out (their terms go to the sides, exactly
    as far as floats go), so that a big-M coefficient of a fixed binary
    never meets linprog; an optimum is certified by a duality gap computed
    from the rows as given. Raises Unjudged when it cannot be. The sides
    get the rounding of the fixed terms only where the piece has no point
    without it: that rounding (9e-9 beside -2.1e7 x1) lets a small term
    (1.452e-5 x0 == 0) reach far further (x0 = 6.4e-4) than the row lets it."""
    fixed = _fix_singletons(lower, upper, rows)
    if fixed is None:
        return INFEASIBLE, None
    lower, upper = fixed
    answer = _lp_piece(cost, lower, upper, rows, n, rounding=False)
    if answer[0] == INFEASIBLE:
        return _lp_piece(cost, lower, upper, rows, n, rounding=True)
    if answer[0] == OPTIMAL:
        # Where the rounding of the fixed terms moves the optimum, the data
        # decides nothing: -0.2 x2 == 8290999635.2 - 8.291e9 x1 + 91.2 x0 asks
        # x2 = 9.5e-7 at a cost of 1e8 in floats, x2 = 0 as written.
        rounded = _lp_piece(cost, lower, upper, rows, n, rounding=True)
        if rounded[0] == OPTIMAL and not math.isclose(rounded[1], answer[1], rel_tol=1e-6,
                                                      abs_tol=1e-5):
            raise Unjudged("the rounding of the fixed terms moves the optimum")
    return answer


def _fix_singletons(lower, upper, rows):
    """The bounds with every column that an equality over it alone (the
    other columns fixed) fixes at the value it gives, as the engines'
    presolve does: linprog meets 3 x1 == 3 at x1 = 1 - 8e-12, which
    2038000 x1 + 0.0163 x0 <= 2038000.0326 turns into a move of 0.001 in
    x0. None when such a value lies outside the column's bounds. Where the
    rounding of the side and the fixed terms moves the value further than
    linprog's own slack, the column keeps a box of that reach about it
    instead (a value within the bounds), for the piece's sides to decide."""
    lower, upper = list(lower), list(upper)
    boxed = set()
    changed = True
    while changed:
        changed = False
        for r, (*terms, sense, rhs) in enumerate(rows):
            if sense != "==" or r in boxed:
                continue
            free = {j for j, c in terms if c != 0 and lower[j] != upper[j]}
            if len(free) != 1:
                continue
            j = free.pop()
            a = math.fsum(c for k, c in terms if k == j)
            if a == 0:
                continue
            fixed = [c * lower[k] for k, c in terms if k != j]
            value = (rhs - math.fsum(fixed)) / a
            # A value outside the bounds by no more than the rounding of the
            # side and the fixed terms is met at the bound, as the sides get
            # that rounding where a piece has no point without it: x0 == 1
            # leaves 2.8 x3 == 0.69999981 of -3.03e9 x0 + 2.8 x3 ==
            # -3029999999.3, x3 = 0.2499999 beside its bound of 0.25.
            noise = FIXED_NOISE * math.fsum(abs(p) for p in [rhs] + fixed) / abs(a) if fixed else 0.0
            slack = ROW_SLACK * max(1.0, abs(value))
            allowed = max(slack, noise)
            if value < lower[j] - allowed or value > upper[j] + allowed:
                return None
            if noise > slack and lower[j] < value < upper[j]:
                # -4e-5 x0 + 850000 x1 == 3400000.00008 at x1 = 4 puts x0 at
                # -2.0000036, which breaks x1 - 2 x0 <= 8 by 7e-6; as
                # written x0 = -2 meets both.
                lower[j] = max(lower[j], value - noise)
                upper[j] = min(upper[j], value + noise)
                boxed.add(r)
            else:
                lower[j] = upper[j] = min(max(value, lower[j]), upper[j])
            changed = True
    return lower, upper


def _lp_piece(cost, lower, upper, rows, n, rounding):
    """_lp, the sides given the rounding of the fixed terms if rounding."""
    # Imported here: the children that solve never need it.
    from scipy.optimize import linprog

    free = [j for j in range(n) if lower[j] != upper[j]]
    where = {j: k for k, j in enumerate(free)}
    constant = math.fsum(cost[j] * lower[j] for j in range(n) if lower[j] == upper[j])
    # Each row as (coefficients over the free columns, side, "ub" or "eq"), <= for "ub".
    kept = []
    for *terms, sense, rhs in rows:
        a = np.zeros(len(free))
        parts = [rhs]
        for j, c in terms:
            if j in where:
                a[where[j]] += c
            else:
                parts.append(-c * lower[j])
        side = math.fsum(parts)
        flip = -1.0 if sense == ">=" else 1.0
        a, side = flip * a, flip * side
        kind = "eq" if sense == "==" else "ub"
        if not a.any():
            # Only fixed columns: the row holds or not, up to its rounding,
            # and no further than the engines take it to hold: 27100000 x2 +
            # 0.015 x1 >= 27100000.015 is broken by 0.015 at x2 = 1, x1 = 0.
            total = math.fsum(abs(p) for p in parts)
            broken = max(-side, side if kind == "eq" else 0.0)
            if broken > min(ROW_SLACK * total,
                            max(FIXED_NOISE * total, JUDGED * _judged_size(terms))):
                return INFEASIBLE, None
            continue
        # The side carries the rounding of the fixed terms (and of the side as
        # written): -0.6 x0 - 9.2e9 x1 == -18399999999.4 holds at x1 = 2,
        # x0 = -1 in floats, though the side left for x0 is off by 1.5e-6.
        noise = (FIXED_NOISE * math.fsum(abs(p) for p in parts)
                 if rounding and len(parts) > 1 else 0.0)
        if kind == "eq" and noise > 0:
            kept += [(a, side + noise, "ub"), (-a, noise - side, "ub")]
            continue
        kept.append((a, side + noise, kind))
    if not free:
        return OPTIMAL, constant
    c = np.array([cost[j] for j in free])
    lo = [lower[j] for j in free]
    up = [upper[j] for j in free]
    factors = [_row_factor(a) for a, _, _ in kept]
    ub = [(f * a, f * b) for (a, b, kind), f in zip(kept, factors) if kind == "ub"]
    eq = [(f * a, f * b) for (a, b, kind), f in zip(kept, factors) if kind == "eq"]
    bounds = [(None if math.isinf(v) else v, None if math.isinf(w) else w) for v, w in zip(lo, up)]

    def run(objective):
        return linprog(objective, A_ub=np.array([a for a, _ in ub]) if ub else None,
                       b_ub=[b for _, b in ub] or None,
                       A_eq=np.array([a for a, _ in eq]) if eq else None,
                       b_eq=[b for _, b in eq] or None, bounds=bounds, method="highs")

    scale = _cost_factor(c)
    res = run(c * scale)
    if res.status == 3:  # unbounded, once a feasible point is seen
        return (UNBOUNDED, None) if run(np.zeros(len(free))).status == 0 else (INFEASIBLE, None)
    if res.status == 2:
        return INFEASIBLE, None
    if res.status == 4:
        raise Unjudged("linprog ran into numerical trouble")
    if res.status != 0:
        raise AssertionError("linprog failed: %s" % res.message)
    # The duals of the rows as given: linprog's marginals are those of the
    # scaled rows and costs.
    marginals = iter(res.ineqlin.marginals if ub else [])
    equalities = iter(res.eqlin.marginals if eq else [])
    duals = [(next(marginals) if kind == "ub" else next(equalities)) * f / scale
             for (_, _, kind), f in zip(kept, factors)]
    return OPTIMAL, constant + _certified(c, lo, up, kept, duals, res.x)


def _row_factor(a):
    nonzero = np.abs(a[a != 0])
    largest, smallest = nonzero.max(), nonzero.min()
    f = _power_of_two(1 / largest)
    if smallest * f < SMALLEST_KEPT:
        f = _power_of_two(SMALLEST_KEPT / smallest) * 2
    if largest * f > LARGEST_KEPT:
        raise Unjudged("a row spans more than linprog keeps")
    return f


def _cost_factor(c):
    """A power of two that brings the largest cost to 1, or beyond (up to
    1e16) for the smallest to reach 1e-4: HiGHS takes a cost under its dual
    tolerance (1e-7) for none."""
    nonzero = np.abs(c[c != 0])
    if not len(nonzero):
        return 1.0
    g = _power_of_two(1 / nonzero.max())
    if nonzero.min() * g < 1e-4:
        g = min(_power_of_two(1e-4 / nonzero.min()), _power_of_two(1e16 / nonzero.max()))
    return g


def _certified(c, lo, up, rows, duals, x):
    """c x at linprog's point x, once x keeps to the bounds and rows within
    ROW_SLACK of their terms and the duals (the rows' signs forced right)
    give a lower bound within CERTIFIED_GAP of it: so the optimum of the
    rows as given, whatever linprog made of them. Raises Unjudged if not."""
    for v, low, high in zip(x, lo, up):
        if v < low - ROW_SLACK * max(1.0, abs(low)) or v > high + ROW_SLACK * max(1.0, abs(high)):
            raise Unjudged("linprog's point is outside a bound")
    for a, b, kind in rows:
        activity = math.fsum(a * x)
        slack = ROW_SLACK * (math.fsum(np.abs(a * x)) + abs(b))
        if activity > b + slack or (kind == "eq" and activity < b - slack):
            raise Unjudged("linprog's point is outside a row")
    # Weak duality: y <= 0 on the <= rows (a minimum), the reduced costs
    # taken at whichever bound their sign asks for.
    y = [min(d, 0.0) if kind == "ub" else d for d, (_, _, kind) in zip(duals, rows)]
    reduced = c - sum((yi * a for yi, (a, _, _) in zip(y, rows)), np.zeros(len(c)))
    weight = np.abs(c) + sum((np.abs(yi * a) for yi, (a, _, _) in zip(y, rows)), np.zeros(len(c)))
    parts = [yi * b for yi, (_, b, _) in zip(y, rows)]
    for j, r in enumerate(reduced):
        bound = lo[j] if r > 0 else up[j]
        if math.isinf(bound):
            if abs(r) > 1e-12 * weight[j]:
                raise Unjudged("linprog's duals leave a reduced cost toward an infinite bound")
            bound = x[j]
        parts.append(r * bound)
    primal = math.fsum(c * x)
    dual = math.fsum(parts)
    # The gap allowed relative to the objective's terms, and the rounding of
    # the dual bound's own terms, which may cancel.
    allowed = (CERTIFIED_GAP * math.fsum(np.abs(c * x)) + 1e-13 * math.fsum(abs(p) for p in parts)
               + 1e-12 * np.abs(c).max())
    if primal - dual > allowed:
        raise Unjudged("linprog's answer is not certified optimal")
    return primal
