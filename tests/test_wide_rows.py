"""LPs whose rows are wide: one coefficient from 1e6 to 1e10 among small ones
(from 1e-4 to 10), with fractional bounds, mixed senses and ranges. Each is
solved by the default path and must come back OPTIMAL with an answer that
certifies itself: the point keeps to its bounds and to each row within a
tolerance relative to the row's terms at it, the reduced costs are
c - A' DualSoln, the duals and reduced costs have the signs their sides ask
for and vanish off them (complementary slackness), and the duality gap
closes; its optimum is highspy's on the same data. Some are solved again
in other units (columns, rows and objective multiplied by factors), whose
optimum, converted back, must be the same.

Every model comes from a fixed seed (random.Random), so a failure names the
seed that builds it again."""
import math
import random

import highspy
import numpy as np
import pytest

from didazoda import TVX, Model

INF = float("inf")
# How far a point may be outside a row or bound, relative to the row's terms
# at it (its side included) or to the bound.
ROW_TOLERANCE = 1e-9
# How far the reported reduced costs may be from c - A'y, relative to the
# terms of that sum; and how much of the objective's terms the duality gap
# and each complementary product may leave.
DUAL_TOLERANCE = 1e-7
# Optima compared with highspy's and across units, relative to the
# objective's terms at the optimum.
OPTIMUM_TOLERANCE = 1e-7


def wide_lp(seed):
    """A random bounded, feasible LP: vars (lb, ub, obj), rows (terms, lo, up)
    with lo == up for an equation and infinite sides for one-sided rows."""
    rnd = random.Random("wide-%d" % seed)
    n = rnd.randint(3, 7)
    sense = rnd.choice(["min", "max"])
    vars_, point = [], []
    for _ in range(n):
        lb = rnd.choice([0, 0, -1.5, 0.25, 2.75, -INF])
        width = rnd.choice([2.5, 10.75, 1e3 / 3, 0.125, INF])
        if math.isinf(lb):
            ub = INF if math.isinf(width) else rnd.choice([4.5, 1e3 / 7])
        else:
            ub = lb + width
        # A cost that pushes toward an infinite bound would leave the LP
        # unbounded: such a column gets none that way.
        cost = rnd.choice([-3, -1.25, -0.5, 0.75, 1, 2.5, 1e-3, 0])
        lowering = cost > 0 if sense == "min" else cost < 0
        if (lowering and math.isinf(lb)) or (not lowering and cost != 0 and math.isinf(ub)):
            cost = -cost if not (math.isinf(lb) and math.isinf(ub)) else 0
        vars_.append((lb, ub, cost))
        low = lb if not math.isinf(lb) else ub - 5 if not math.isinf(ub) else -2.5
        high = ub if not math.isinf(ub) else low + 5
        point.append(round(rnd.uniform(low, high), 3))
    rows = []
    for _ in range(rnd.randint(2, 6)):
        cols = rnd.sample(range(n), rnd.randint(2, n))
        terms = [(j, rnd.choice([-1, 1]) * float("%.3g" % 10 ** rnd.uniform(-4, 1))) for j in cols]
        if rnd.random() < 0.75:
            k = rnd.randrange(len(terms))
            terms[k] = (terms[k][0], rnd.choice([-1, 1]) * float("%.4g" % 10 ** rnd.uniform(6, 10)))
        activity = sum(c * point[j] for j, c in terms)
        size = sum(abs(c * point[j]) for j, c in terms) + 1
        room = [size * rnd.choice([0, 1e-3, 0.1, 1]) for _ in range(2)]
        kind = rnd.choice(["<=", ">=", "==", "range"])
        lo = activity - room[0] if kind in (">=", "range") else -INF
        up = activity + room[1] if kind in ("<=", "range") else INF
        if kind == "==":
            lo = up = activity
        rows.append((terms, lo, up))
    return {"sense": sense, "vars": vars_, "rows": rows}


def in_units(seed, lp):
    """The LP written in other units: x_j = s_j x'_j, each row and the
    objective multiplied by a factor. Returns (lp, objective's factor)."""
    rnd = random.Random("wide-units-%d" % seed)
    cols = [10.0 ** rnd.uniform(-5, 6) for _ in lp["vars"]]
    vars_ = [(lb / s, ub / s, c * s) for (lb, ub, c), s in zip(lp["vars"], cols)]
    rows = []
    for terms, lo, up in lp["rows"]:
        # No coefficient beyond 1e14: the engines refuse 1e15.
        largest = max(abs(c * cols[j]) for j, c in terms)
        r = min(10.0 ** rnd.uniform(-3, 5), 1e14 / largest)
        rows.append(([(j, c * cols[j] * r) for j, c in terms], lo * r, up * r))
    factor = 10.0 ** rnd.uniform(-3, 8)
    return dict(lp, vars=[(lb, ub, c * factor) for lb, ub, c in vars_], rows=rows), factor


def solve(lp):
    """(status, objective, x, duals, reduced costs) by the default path."""
    m = Model()
    x = [m.addVar(lb=lb, ub=ub, obj=c) for lb, ub, c in lp["vars"]]
    m.ModelSense = TVX.MINIMIZE if lp["sense"] == "min" else TVX.MAXIMIZE
    rows = []
    for terms, lo, up in lp["rows"]:
        expr = sum((c * x[j] for j, c in terms[1:]), terms[0][1] * x[terms[0][0]])
        if lo == up:
            rows.append(m.addConstr(expr == lo))
        elif math.isinf(lo):
            rows.append(m.addConstr(expr <= up))
        elif math.isinf(up):
            rows.append(m.addConstr(expr >= lo))
        else:
            rows.append(m.addRange(expr, lo, up))
    m.optimize()
    if m.Status != TVX.OPTIMAL:
        return m.Status, None, None, None, None
    return (m.Status, m.ObjVal, np.array(m.getAttr("X", x), dtype=float),
            np.array(m.getAttr("DualSoln", rows), dtype=float),
            np.array(m.getAttr("RC", x), dtype=float))


def highs_answer(lp):
    """(status, objective, x, duals, reduced costs) of highspy on the same
    data, None for each of the last four unless optimal."""
    h = highspy.Highs()
    h.setOptionValue("output_flag", False)
    inf = highspy.kHighsInf
    for lb, ub, c in lp["vars"]:
        h.addVar(max(lb, -inf), min(ub, inf))
    h.changeColsCost(len(lp["vars"]), np.arange(len(lp["vars"]), dtype=np.int32),
                     np.array([c for _, _, c in lp["vars"]], dtype=float))
    for terms, lo, up in lp["rows"]:
        h.addRow(max(lo, -inf), min(up, inf), len(terms),
                 np.array([j for j, _ in terms], dtype=np.int32),
                 np.array([c for _, c in terms], dtype=float))
    if lp["sense"] == "max":
        h.changeObjectiveSense(highspy.ObjSense.kMaximize)
    h.run()
    if h.getModelStatus() != highspy.HighsModelStatus.kOptimal:
        return h.getModelStatus(), None, None, None, None
    s = h.getSolution()
    return (h.getModelStatus(), h.getInfo().objective_function_value, np.array(s.col_value),
            np.array(s.row_dual), np.array(s.col_dual))


def certify(lp, x, y, rc):
    """The failures of the answer's certificate, as text (empty: none)."""
    failures = []
    sign = 1 if lp["sense"] == "min" else -1
    c = np.array([v[2] for v in lp["vars"]], dtype=float)
    scale = math.fsum(np.abs(c * x)) + np.abs(c).max()
    for j, (lb, ub, _) in enumerate(lp["vars"]):
        if x[j] < lb - ROW_TOLERANCE * max(1, abs(lb)) or x[j] > ub + ROW_TOLERANCE * max(1, abs(ub)):
            failures.append("x%d = %r is outside [%r, %r]" % (j, x[j], lb, ub))
    reduced = c.copy()
    weight = np.abs(c)
    gap = [math.fsum(c * x)]
    for i, (terms, lo, up) in enumerate(lp["rows"]):
        activity = math.fsum(a * x[j] for j, a in terms)
        size = math.fsum(abs(a * x[j]) for j, a in terms)
        slack = ROW_TOLERANCE * (size + max(abs(s) for s in (lo, up) if not math.isinf(s)))
        if activity < lo - slack or activity > up + slack:
            failures.append("row %d: activity %r outside [%r, %r]" % (i, activity, lo, up))
        for j, a in terms:
            reduced[j] -= a * y[i]
            weight[j] += abs(a * y[i])
        # A dual of the minimum's sign points at the side that holds it.
        side = lo if sign * y[i] > 0 else up
        if math.isinf(side):
            if abs(y[i]) * max(abs(a) for _, a in terms) > DUAL_TOLERANCE * np.abs(c).max():
                failures.append("row %d: dual %r pushes on the missing side" % (i, y[i]))
            continue
        if abs(y[i] * (activity - side)) > DUAL_TOLERANCE * scale + abs(y[i]) * slack:
            failures.append("row %d: dual %r off its side (activity %r, side %r)"
                            % (i, y[i], activity, side))
        gap.append(-y[i] * side)
    for j, (lb, ub, _) in enumerate(lp["vars"]):
        # The engines' dual tolerance works in their own scaled units: a
        # reduced cost may be off by what moves the objective little over
        # the column's range.
        span = ub - lb if ub - lb < INF else abs(x[j]) + 1
        if abs(rc[j] - reduced[j]) > DUAL_TOLERANCE * (weight[j] + scale / span):
            failures.append("x%d: RC %r is not c - A'y = %r" % (j, rc[j], reduced[j]))
        bound = lb if sign * rc[j] > 0 else ub
        if math.isinf(bound):
            if abs(rc[j]) > DUAL_TOLERANCE * weight[j] + 1e-9 * np.abs(c).max():
                failures.append("x%d: RC %r pushes on the missing bound" % (j, rc[j]))
            continue
        if abs(rc[j] * (x[j] - bound)) > DUAL_TOLERANCE * scale:
            failures.append("x%d: RC %r off its bound (x %r, bound %r)" % (j, rc[j], x[j], bound))
        gap.append(-rc[j] * bound)
    if abs(math.fsum(gap)) > DUAL_TOLERANCE * (scale + math.fsum(abs(g) for g in gap[1:])):
        failures.append("duality gap %r" % math.fsum(gap))
    return failures


def terms_at(lp, x):
    return math.fsum(abs(v[2] * xj) for v, xj in zip(lp["vars"], x))


def check(lp):
    """The solve's answer: (objective, terms of the objective at the point)
    once it is OPTIMAL, certified and highspy's optimum (unless highspy's
    own answer fails the certificate, as it may on wide rows)."""
    status, objective, x, y, rc = solve(lp)
    assert status == TVX.OPTIMAL, "status %d" % status
    failures = certify(lp, x, y, rc)
    assert not failures, "\n".join(failures)
    terms = terms_at(lp, x)
    theirs = highs_answer(lp)
    if theirs[1] is None or certify(lp, *theirs[2:]):
        return objective, terms
    assert math.isclose(objective, theirs[1], rel_tol=OPTIMUM_TOLERANCE,
                        abs_tol=OPTIMUM_TOLERANCE * terms + 1e-9), (objective, theirs[1])
    return objective, terms


@pytest.mark.parametrize("seed", range(60))
def test_wide_rows_are_solved_and_certified(seed):
    check(wide_lp(seed))


@pytest.mark.parametrize("seed", range(30))
def test_wide_rows_in_other_units(seed):
    lp = wide_lp(seed)
    objective, terms = check(lp)
    other, factor = in_units(seed, lp)
    converted, other_terms = (v / factor for v in check(other))
    assert math.isclose(converted, objective, rel_tol=1e-6,
                        abs_tol=1e-6 * max(terms, other_terms) + 1e-9), (converted, objective)


def test_a_broken_certificate_is_reported():
    # min x + y, x + 1e8 y >= 1e8, 0 <= x, y <= 2: y = 1, x = 0, dual 1e-8.
    lp = {"sense": "min", "vars": [(0, 2, 1), (0, 2, 1)], "rows": [([(0, 1.0), (1, 1e8)], 1e8, INF)]}
    x, y, rc = np.array([0.0, 1.0]), np.array([1e-8]), np.array([1 - 1e-8, 0.0])
    assert certify(lp, x, y, rc) == []
    assert certify(lp, np.array([0.0, 0.999]), y, rc)  # outside the row
    assert certify(lp, x, np.array([1e-6]), rc)  # RC is not c - A'y
    assert certify(lp, x, y, np.array([0.5, 0.0]))


# Wide-row LPs HiGHS answered wrong with presolve (INFEASIBLE, UNBOUNDED, a
# point short of the optimum), with their known optima.
FIXTURES = {
    # Feasible (a = 0.3, b = -1.216, c = 3.08 keeps every row): once INFEASIBLE.
    "feasible": ({"sense": "min", "vars": [(0.25, 0.375, 0), (-INF, INF, 0), (0.25, 11, 0)],
                  "rows": [([(2, -0.0179), (0, -2.442e9)], -739926000.0552394, INF),
                           ([(2, -0.185), (1, -5.98), (0, 0.000729)], 6.700990887000001,
                            6.700990887000001),
                           ([(0, -0.000882), (1, -5.566e9)], 6768255999.999733, INF),
                           ([(0, 0.0562), (2, -0.713), (1, -0.102)], -2.0592573999999995, INF)]},
                 0.0),
    # Every cost has its bound on the side it pushes to: once UNBOUNDED.
    "bounded": ({"sense": "min",
                 "vars": [(0, INF, 0), (0, 10.75, 0), (2.75, INF, 0), (0, 1e3 / 3, 1),
                          (0, 10.75, -3)],
                 "rows": [([(3, -0.182), (0, -5.97)], -INF, -40.43922499999999),
                          ([(4, -0.0641), (2, 0.327)], 9.5101192285, INF),
                          ([(2, 1.472e7), (0, 0.000815)], -2039.836071997881, INF),
                          ([(0, -4.226e9)], -11384421394.73324, INF),
                          ([(0, 3.324e9), (2, 0.0252)], 8140476000.188671, 8140476000.188671)]},
                109.61096154),
    # y at 1.2506548e11 / 6.504e8 and x at 333.25: once a point well short.
    "short": ({"sense": "max",
               "vars": [(0, 333.25, 0.001), (2.75, 336, 0), (0, 0.125, -0.5), (2.75, 336, 0.001)],
               "rows": [([(3, 6.504e8), (0, 0.00209)], -INF, 1.2506548e11),
                        ([(2, -0.000249), (3, -3.3), (1, 0.00859)], -632.6073, -632.6073),
                        ([(0, -4.733e6), (3, 0.469)], -INF, -1.4367486e8)]},
              0.001 * (333.25 + 1.2506548e11 / 6.504e8)),
}


@pytest.mark.parametrize("name", sorted(FIXTURES))
def test_wide_row_fixtures_reach_their_optima(name):
    lp, optimum = FIXTURES[name]
    objective, terms = check(lp)
    assert math.isclose(objective, optimum, rel_tol=1e-8, abs_tol=1e-8 * terms + 1e-9), objective


# Seeds of wide_lp whose answers presolve once got wrong, in the model's
# units and in others (each fails without the engine's certificate and its
# runs without presolve).
MENDED_SEEDS = [66, 67, 84, 105, 119, 167, 172, 219, 226, 229, 248, 254]


@pytest.mark.parametrize("seed", MENDED_SEEDS)
def test_wide_rows_presolve_got_wrong(seed):
    check(wide_lp(seed))
    other, _ = in_units(seed, wide_lp(seed))
    check(other)
