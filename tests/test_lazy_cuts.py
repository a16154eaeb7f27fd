"""Rows a callback gives as cuts act as the same rows given up front, whatever
columns they hold; points offered within the engines' tolerances are taken."""
import math
from fractions import Fraction

import pytest

from didazoda import TVX, Model, quicksum

CB = TVX.Callback


def facility():
    """min 3y0 + 4y1 + 5y2 + 6y3 + 2z + w + s/2: binaries y, a continuous z in
    [0, 10], an integer w in [0, 4], a semi-continuous s in {0} or [1, 3].
    Every column is 0 without rows."""
    m = Model()
    y = [m.addVar(vtype=TVX.BINARY, obj=c, name="y%d" % k) for k, c in enumerate((3, 4, 5, 6))]
    z = m.addVar(ub=10, obj=2, name="z")
    w = m.addVar(ub=4, obj=1, vtype=TVX.INTEGER, name="w")
    s = m.addVar(lb=1, ub=3, obj=0.5, vtype=TVX.SEMICONT, name="s")
    return m, y + [z, w, s]


Y0, Y1, Y2, Y3, Z, W, S = range(7)

# (id, terms, sense, rhs, optimum of facility() with the row, None: infeasible)
ROWS = [
    ("binaries", [(Y0, 1), (Y1, 1)], ">=", 1, 3.0),
    ("binaries and a continuous", [(Y0, 1), (Y1, 1), (Y2, 1), (Y3, 1), (Z, 1)], ">=", 2, 4.0),
    ("continuous only", [(Z, 1)], ">=", 2, 4.0),
    ("equality", [(Z, 1), (Y2, -1)], "==", 1.5, 3.0),
    ("less-equal", [(Y0, 2), (Z, -1)], "<=", -1.5, 3.0),
    ("integer and continuous", [(W, 1), (Z, 1)], ">=", 1.5, 2.0),
    ("semi-continuous and continuous", [(S, 1), (Z, 1)], ">=", 0.5, 0.5),
    ("large coefficient", [(Z, 1000)], ">=", 2500, 5.0),
    ("small coefficients", [(Z, 1e-3), (Y1, 1e-3)], ">=", 2e-3, 4.0),
    # No point within the bounds holds it: up front or as a cut, infeasible.
    ("beyond the bounds", [(Z, 1), (W, 1)], ">=", 14.5, None),
]


def activity(terms, values):
    return sum(c * values[j] for j, c in terms)


def violated(terms, sense, rhs, values):
    size = max(1.0, max(abs(c) for _, c in terms))
    gap = activity(terms, values) - rhs
    return (gap < -1e-6 * size if sense != "<=" else False) or \
        (gap > 1e-6 * size if sense != ">=" else False)


def solve(terms, sense, rhs, where):
    """The row up front, or cut by a callback: at MIPSOL when the candidate
    violates it, and with "node" also at MIPNODE when the relaxation does."""
    m, v = facility()
    lhs = quicksum(c * v[j] for j, c in terms)
    if where == "front":
        m.addConstr(lhs <= rhs if sense == "<=" else lhs >= rhs if sense == ">=" else lhs == rhs)
        m.addSOS(TVX.SOS_TYPE1, [v[Y3]], [1])  # CBC as well, as with a callback
        m.optimize()
        return m
    results = []

    def cut(model, where_now):
        if where_now == CB.MIPSOL:
            values = model.cbGetSolution(v)
        elif where_now == CB.MIPNODE and where == "node":
            values = model.cbGetNodeRel(v)
        else:
            return
        if violated(terms, sense, rhs, values):
            results.append(model.cbCut(lhs, sense, rhs))

    m.optimize(cut)
    # Taken, or said to be incorrect where nothing can hold it.
    assert set(results) <= {0, 1}
    return m


@pytest.mark.parametrize("terms, sense, rhs, optimum", [r[1:] for r in ROWS],
                         ids=[r[0] for r in ROWS])
@pytest.mark.parametrize("where", ["front", "mipsol", "node"])
def test_a_cut_acts_as_the_row_up_front(terms, sense, rhs, optimum, where):
    m = solve(terms, sense, rhs, where)
    if optimum is None:
        assert m.Status == TVX.INFEASIBLE
        return
    assert m.Status == TVX.OPTIMAL
    assert m.ObjVal == pytest.approx(optimum, abs=1e-6)
    x = [v.X for v in m.getVars()]
    assert not violated(terms, sense, rhs, x)


# ---- cuts of coefficients far from 1, rows that bind costed columns --------------------
# A model as data: variables (type, lb, ub, cost), the sense, its rows up
# front and its SOS2 sets (members, weights). Its lazy rows come apart.
INF = float("inf")
FREE_INTEGER = ([("I", -INF, INF, 0)], TVX.MINIMIZE, [], [])
TWO_INTEGERS = ([("I", -5, INF, 0), ("I", 0, 1000, 8)], TVX.MAXIMIZE, [], [])
BESIDE_CONTINUOUS = ([("C", 0, INF, 0), ("I", -INF, 100, 0), ("C", 0, 10, 300)],
                     TVX.MINIMIZE, [], [])
# min -600 x0 - 125 x1 + 1000 x2 over rows of 1 to 300; its lazy rows have
# coefficients of 2e-6 to 2e-5 (x0 <= 23.75, x1 - x0 >= 12.249, x1 - x0 == 11.874).
SMALL = ([("I", 0, 40, -600), ("C", 0, 100, -125), ("I", 0, 1000, 1000)], TVX.MINIMIZE,
         [([(0, 1)], "<=", 31.2), ([(1, -100), (2, -300), (0, -1)], "<=", -22511.4),
          ([(1, 2.5)], "<=", 126.5905)], [])
SMALL_ROWS = [([(0, -3e-6)], ">=", -7.125e-5), ([(1, 2e-6), (0, -2e-6)], ">=", 2.4498e-5)]
# x2 = 11 x0 + 19 x1, x5 = 17 x3 + 27 x4 and x9 = 4 x6 + 18 x7 + 29 x8 with
# x6 + x7 + x8 = 1 and (x6, x7, x8) an SOS2 interpolate; x9 is integer. No
# row binds x6 or x8 until the lazy ones come: CBC took the objective for one
# that moves in steps of 1.
LINKED = ([("C", 0, INF, 1), ("C", 0, INF, 0), ("C", 0, INF, 0), ("C", 0, 1, 4), ("C", 0, 1, 4),
           ("C", 0, INF, 0), ("C", 0, 1, -16), ("C", 0, 1, 0), ("C", 0, 1, -15),
           ("I", 0, INF, 0)], TVX.MINIMIZE,
          [([(0, 1), (1, 1)], "==", 1), ([(3, 1), (4, 1)], "==", 1),
           ([(2, 1), (5, 1), (9, 1)], ">=", 51), ([(2, 1), (5, 1), (9, 1)], "<=", 61)],
          [([6, 7, 8], [4, 18, 29])])
LINKING_ROWS = [([(0, 11), (1, 19), (2, -1)], "==", 0), ([(3, 17), (4, 27), (5, -1)], "==", 0),
                ([(6, 1), (7, 1), (8, 1)], "==", 1), ([(6, 4), (7, 18), (8, 29), (9, -1)], "==", 0)]

# A column of range 0.1 beside rows of 1e5: its lazy rows, of 1e-7 to 3e-3,
# are two nearly parallel ones (CBC leaves one of them out of a round) and
# a third; the pool met one of 3e-3 within 1e-6 where CLP, and CBC's check,
# meet 1e-7, and the node of the optimum was lost (INFEASIBLE).
NARROW = ([("I", 0, 40, 0), ("I", 0, 10, 0.37), ("C", 0.001, 0.1, -7000)], TVX.MAXIMIZE,
          [([(1, 2), (0, 0.5)], ">=", 14.355), ([(0, -300), (2, 1e5)], "<=", 2562.82)], [])
NARROW_ROWS = [([(2, -0.003)], "<=", -2.12042e-4), ([(2, -6e-4), (0, 1e-7)], "<=", -4.07284e-5),
               ([(2, 1e-4)], "<=", 7.0714e-6)]
# A column of range 0.01 and cost 1e6 beside rows of 5e8: the candidate
# broke its lazy row of 2e-3 by 2.9e-7, within the pool's 1e-6.
WIDE = ([("I", -10, 60, -7), ("C", 1000, 1e5, -0.25), ("C", 0, 0.01, 1e6), ("I", -10, 1000, 1000),
         ("C", 1, 60, -250), ("C", 0, 100, -92.5)], TVX.MINIMIZE,
        [([(2, 2e5), (0, 1), (5, 50), (3, 50), (1, -0.3)], ">=", 38313.1485),
         ([(2, 5e8), (0, 5e5), (5, 2.5), (4, -1e6)], "<=", -33381911.50125)], [])

# A column boxed in [-3e-4, 5e-4], which the search states in units of its
# bound: the callback reads and cuts it in the model's. Its lazy row leaves
# x1 = 2e-4 at x0 = 7.
SMALL_UNIT = ([("I", 0, 10, 3), ("C", -3e-4, 5e-4, 2e4)], TVX.MAXIMIZE,
              [([(0, 1)], "<=", 7.5)], [])
# Rows of 1e5 to 7e6 and a lazy equality of 4e-5: CLP's points broke it by
# 4e-7, beyond CLP's tolerance, and CBC took no cut broken by so little: the
# point was rejected, and its node re-solved to it, without end.
BARELY = ([("I", 1, 60, -1200), ("C", 0, 60, 370), ("I", 0, 60, -2.59)], TVX.MINIMIZE,
          [([(0, 100), (1, 100)], "<=", 4880.108), ([(1, -3e6), (2, -1e6), (0, 5e5)], "<=", -66423999),
           ([(1, 1), (2, 7e6)], "<=", 63000023.308),
           ([(1, 5e5), (2, 5e5), (0, 5e5)], ">=", 28625346)], [])

# A switch y whose big-M cut x - 1e9 y <= -1 every point with y = 0 breaks.
SWITCHED = ([("I", 0, 1, 3), ("C", 0, 4, -0.5), ("I", 0, 10, 1)], TVX.MINIMIZE,
            [([(1, 1), (2, 1)], ">=", 2.5)], [])

# x0 = 2 by a row up front, and a lazy row whose term of 3e-5 lies beside
# terms of 640: the candidate x1 = 1, x2 = 0 breaks it by 3e-5, no break in
# CLP's units of the cut, and was taken; the row up front moves x2 to 3e-8.
PINNED = ([("I", 0, 4, 0), ("C", 0, 1, 10), ("C", 0, INF, -1e6)], TVX.MAXIMIZE,
          [([(0, 1)], "==", 2)], [])

# x1 = 1 by a row up front, and a lazy row whose term of 1e-4 x0 lies beside
# one of 1e4 x1: x0 = -2 at x2 = 0 breaks it by 3e-4, beyond CLP's tolerance
# as stated but not in the cut's units. The cut rejected the candidate yet
# never reached the node's LP, whose point was then taken for feasible and
# the node, with x2 = 1 and the optimum, lost.
FIXED_BESIDE = ([("C", -2, 1, -3), ("I", 0, 1, 0), ("I", 0, 1, -1)], TVX.MAXIMIZE,
                [([(1, 1)], "==", 1)], [])

# Relaxations unbounded until the lazy rows come, along a ray of integers:
# min x0 over a free integer; x0 - 2 x1 + x2 == 0.25 over integers x0, x1 <= 2
# and x2 in [0, 0.5], whose lazy row of 8e8 beside 0.0124 x3 leaves x0 = 0
# only with x3 <= -2; and max 0.5 x0 + 0.001 x3 with x0 + x1 + x2 == 3.25,
# whose lazy equality of 1e9 x0 holds x0 at 1 and x3 at 0.25. As cuts, the
# search never began: the relaxation was taken for unbounded.
FREE_COSTED = ([("I", -INF, INF, 1)], TVX.MINIMIZE, [], [])
EVEN_LATTICE = ([("I", -INF, 2, 1), ("I", -INF, 2, 0), ("C", 0, 0.5, 0), ("C", -3, 2, -1)],
                TVX.MINIMIZE, [([(0, 1), (1, -2), (2, 1)], "==", 0.25)], [])
RISING = ([("I", -2, INF, 0.5), ("I", -INF, 3, 0), ("C", 0, 0.5, 0), ("C", 0.25, 100, 0.001)],
          TVX.MAXIMIZE, [([(0, 1), (1, 1), (2, 1)], "==", 3.25)], [])
# x1 = 3 in units of 0.117: its bound 3 / 0.117 and its row -1350.999 x1 ==
# -34641 hold it an ulp below 3 / 0.117, where the lazy row of 4.7e8 x1 is
# met by x0 = 3 only within an ulp of its side, 1.9e-6: INFEASIBLE.
ROUNDED = ([("I", 0, INF, 1), ("C", -2 / 0.117, 3 / 0.117, 0), ("I", 0, 1, -1)], TVX.MINIMIZE,
           [([(1, -1350.999)], "==", -34641)], [])
# An integer column held by its lazy row at an odd value beyond 2^52, where
# every double is whole: CBC's integrality test rounded it up to the next
# one, branched on it until its bounds met, and aborted on an assertion; its
# feasibility pump's sub-MIP aborted on another.
BEYOND_HALVES = ([("I", 0, 9e15, 1)], TVX.MAXIMIZE, [], [])
# A penalty of 7.87e18 beside costs of 2.4e-4, rows of 1e-3 beside lazy rows
# of 2e7; unbounded along x4. HiGHS, asked for a point without the lazy
# rows, answered one with integer x0 a third off a whole value.
PENALTY_RAY = ([("I", 0, INF, 23610), ("C", 0, 1, 0.0002361), ("I", 0, 1, -0.1574),
                ("I", 0, 1, -7.87e18), ("I", -INF, 0, -78.7), ("I", -INF, 0, -78.7),
                ("I", -1, INF, 39.35), ("I", -1, INF, 0)], TVX.MAXIMIZE,
               [([(2, 0.003), (0, 0.001), (3, 1), (4, -0.001), (5, -0.001)], ">=", 0.001),
                ([(1, 0.2), (0, 0.30000000000000004), (2, -0.1), (5, 0.2)], "==", 0.2),
                ([(6, 2600), (7, -5200)], "==", -2600)], [])

# x5 in [0.25, 2.5] and x4 in {0, 1} beside 1.7e7 in a lazy equality that
# leaves x0 >= 0 the one value 0, whose other lazy row wants x0 >= 0.75:
# INFEASIBLE. Once the equality was a row, CLP's tolerance moved x5 by
# 1.8e-9 in the cone of rays, x0 by 1 with it, and the ray of x7 and x8
# went unseen: TarvexError -1.
PINNING = ([("C", 0, INF, -1e-8), ("I", -INF, INF, -3e-8), ("C", 0, INF, -1e-8),
            ("C", 0.25, 1000, -0.001), ("I", 0, 1, 0.5), ("C", 0.25, 2.5, 0.01), ("I", 0, 1, 1000),
            ("I", -INF, INF, -2), ("I", -2, INF, -1)], TVX.MINIMIZE,
           [([(1, 1), (2, 2)], ">=", -1), ([(1, 0.003), (2, 0.001), (0, 0.001)], ">=", -0.002),
            ([(2, 1e7)], "==", 1e7), ([(3, 1), (4, -1e6), (1, 1e-5)], "<=", 0.24999),
            ([(5, 1), (6, 1e4)], ">=", 1.25), ([(7, 2), (8, -4)], "==", -2)], [])
PINNING_ROWS = [([(0, -1000), (6, 1000)], "<=", -750),
                ([(0, 0.0321), (4, 1947000), (5, -17490000)], "==", -43725000)]

# A lazy equality of 7.3e-5 x0 beside 5367 x3 over the free integer x3:
# the ray x0 = 0.5, x2 = -1 it leaves moves x3 by 7e-9, which no step of
# whole numbers takes; points along it without that move break the other
# lazy row: INFEASIBLE.
CREEPING = ([("C", -INF, INF, -3), ("I", -2, 3, -2), ("I", -INF, INF, -1), ("I", -INF, INF, 1)],
            TVX.MINIMIZE, [([(0, -1), (1, 1), (2, -3), (3, -2)], ">=", 0)], [])
CREEPING_ROWS = [([(2, 2.25), (1, -3), (0, 3), (3, 0.5)], ">=", -5.25),
                 ([(2, -1500), (1, -1000), (3, -2000), (0, -3000)], ">=", 6000),
                 ([(3, -5367), (1, -238), (0, -7.349e-05)], "==", 0.00014698)]

# x0 = 3 by a row up front, which with 3 x1 + 3 x0 == 15 holds x1 at 2,
# and a lazy row of 2.6e8 x0 that x0 = 3 breaks by 0.32: no point. CLP met
# the row up front 1.24e-9 off, where the cut holds, and that point was
# taken: OPTIMAL.
HELD_ALONE = ([("C", 0, INF, -3e-6), ("C", 0, INF, 1e12), ("I", 0, 1, 1)], TVX.MINIMIZE,
              [([(0, 1)], "==", 3), ([(1, 3), (0, 3)], "==", 15)], [])

# Costs of 1e17 beside 2.5 and 0.5, and a big-M row. The lazy row leaves
# x3 at -1.905 in the root's LP, whose rounding down to -2 is a point of
# 9.584e17: strong branching from there found the arm x3 >= -1 (the optimum
# 108e17 / 13 - 249.5) infeasible, and that point was taken.
PENALTIES = ([("C", -3, 2, -2e17), ("C", -3, 2, -3e17), ("C", 0, 4, 1e17), ("I", -3, 2, 1e17),
              ("C", 0.25, 100, -2.5), ("I", 0, 1, 0.5)], TVX.MINIMIZE,
             [([(2, 0.1), (0, 0.2), (1, -0.3)], "==", 0.5),
              ([(2, 3e7), (0, 3e7), (1, 2e7)], "<=", -8e7), ([(4, 1), (5, -1e8)], "<=", 0.75)], [])

# A big-M row of 3.7e5 holds x2 >= 0.4999 at x3 = 0, and a lazy row of
# 1e-3 x2 holds it at 0.5: the candidate x2 = 0.4999 broke the cut as stated
# by 1e-7, within CLP's tolerance, and was taken (11.5001).
BIG_M_BESIDE = ([("I", 0, 1, 3), ("I", -INF, 3, 3), ("C", 0, 1e4, -1), ("I", 0, 1, -1000)],
                TVX.MAXIMIZE,
                [([(0, 2), (1, -1)], "==", -1), ([(0, 3)], "<=", 3), ([(0, 2)], "<=", 3),
                 ([(2, 1), (3, 370000.0), (1, 0.0001), (0, -0.0001)], ">=", 0.5001)], [])

# x0 = 4, x1 = 1 meet the lazy row below with its side as decimal data, but
# its terms round to the next double above the side: with the side of the
# cut (given for x3 = 1) taken exactly, x2 = 1.16e-12 had to make up the
# ulp, at a cost of 3.6e4, and the search took 9027 at x0 = 3.
ROUNDED_SIDE = ([("I", 0, 4, 9), ("I", 0, 1, 9000), ("C", 0, INF, -3.153e16), ("I", 0, 1, 5)],
                TVX.MAXIMIZE, [], [])

# min -2 (x0 + x1 + x5) - 3 (x2 + x3) over a semi-integer x3, whose
# relaxation's ray raises x5 by 1 and x6 by 0.2; the lazy equality holds x5
# at -2: 0. CLP's ray also moved x4 by -1.5e-12, which entered the first
# row: the point found fell short of it, every point along the ray's whole
# step (without that move) too, and the callback, given none, never cut the
# ray: UNBOUNDED.
NOISY_RAY = ([("I", 0, 1, -2), ("I", 0, 1, -2), ("I", 0, 1, -3), ("N", -3, -1, -3),
              ("I", -INF, 0, 0), ("I", -INF, INF, -2), ("I", 0, INF, 0), ("C", 0, 0.5, 0)],
             TVX.MINIMIZE,
             [([(3, -3), (0, 2), (2, 2), (4, -2)], ">=", 13), ([(1, 3), (3, -2)], ">=", 5),
              ([(5, 1), (6, -5), (7, 1)], "<=", -1.75)], [])

# Both lazy rows hold one integer column each, x2 <= 0.05 and x3 == 0; CBC
# asserts on branching an integer column whose bounds its LP holds closer
# than its own (the process aborted).
ONE_COLUMN_CUTS = ([("N", 2, 2.8, 2), ("I", 0, 1e-7, -2), ("I", 0, INF, -2), ("I", 0, INF, 0)],
                   TVX.MINIMIZE, [([(1, 1), (2, 2.0), (3, 2.0)], ">=", -2)], [])

# max x0 - 1e-5 x3 over x3 <= 0 and an SOS2 (x1, x2, x0): the lazy rows
# hold x1 at 3, so x0 is 0, and 10 x0 + 1e8 x1 == 300000010 is then broken
# by 10. The cut x1 == 3 was met at 3 + 1e-7, which let the big-M row hold
# at x0 = 0: the point of the relaxation's ray, and UNBOUNDED.
HELD_BY_SET = ([("C", 0, INF, 1), ("C", 0, 3, 0), ("C", 0, 4, 0), ("C", -INF, 0, -1e-5)],
               TVX.MAXIMIZE, [([(1, 1)], ">=", 1)], [([1, 2, 0], [1, 2, 3])])

# max x8 along a ray; the lazy equality 1290.78 x2 - 1.59e9 x9 == -1.0504e8
# has no point at x9 = 0 or 1 (x2 = -81377.15 or 1150391). A feasibility
# search's point had x2 = -81377 and the binary x9 at 1.2e-7, beside 1.59e9;
# CBC refused it, but the search on the unbounded relaxation kept it, as it
# holds the model's rows rounded, which the lazy row taken as a row is not:
# UNBOUNDED.
LAZY_ROUNDING = ([("C", 0, 3, 0), ("I", 0, 1, 0), ("I", -INF, 4, 0), ("I", 0, INF, 0),
                  ("I", 0, 1, 0), ("I", 0, 1, 0), ("I", 0, INF, 0), ("I", -INF, 1, 0),
                  ("C", 0, INF, 1), ("I", 0, 1, 0)], TVX.MAXIMIZE,
                 [([(3, 57000), (7, 57000), (0, -57000), (2, 38000), (5, 19000)], ">=", 152000),
                  ([(2, 1e7), (4, -1.5e7), (5, 1.5e7), (7, -5e6)], ">=", -1e7),
                  ([(4, 1217), (6, 3651), (1, -1217)], ">=", 10953)],
                 [([0, 3, 4], [4, 6, 9])])
# CBC's own cut x4 <= 0.251 + 999.749 x5 comes scaled to 2.7e-6 x4 - 0.0027 x5
# >= -6.8e-7, a side its flow cover generator took for zero: x4 <= 999.749
# x5 cut off x5 = 0, the only choice the lazy equality leaves: INFEASIBLE.
SIDE_OF_A_SCALED_CUT = ([("C", 0, 4, 3e-4), ("C", -INF, 4, 3), ("I", 0, 1, 1), ("I", 0, 3, 0.3),
                         ("C", 0.25, 1000, -1e-5), ("I", 0, 1, 3e-5), ("C", 0, 5, 1e8)],
                        TVX.MINIMIZE,
                        [([(2, -2), (1, -3), (3, 1), (0, 1), (6, -1000)], "<=", -3),
                         ([(4, 1), (5, -370000)], "<=", 0.251)], [])

# max y = x0 - x1 over integers: the lazy row 252.25 y <= x1 leaves the ray
# x0 = 1013 t, x1 = 1009 t, which no multiple below 1009 makes whole, and
# the lazy row 0.001 y <= 3.9485 bounds y at 3948 far along it. As cuts,
# the callback was given no point along that ray: UNBOUNDED.
UNEVEN_RAY = ([("I", 0, INF, 0), ("I", 0, INF, 0), ("C", -INF, INF, 1)], TVX.MAXIMIZE,
              [([(2, 1), (0, -1), (1, 1)], "==", 0)], [])

# (id, model, lazy rows, optimum, None: infeasible). Each failed as cuts: the
# search ran until MaxTime (CBC leaves out a cut whose upper side lies below
# -1e10), took a worse optimum (an unscaled cut of 4e9 met within CLP's dual
# tolerance; CBC's step of 1), or took a point that breaks a row of 2e-5.
# x2 >= 5e-15 by the row up front, so x2 >= 1; the ray runs down x0 and x1.
HELD_OFF_0 = ([("I", -INF, INF, -2e6), ("I", -INF, 4, -2e6), ("I", -0.2, INF, -2e6)],
              TVX.MAXIMIZE, [([(2, -2798000000000.0)], "<=", -0.01399)], [])
# min -3 x1 - 2 x2 - 2 x3: x1 and x4 semi-continuous, x0 and x2
# semi-integer; the lazy equality holds x1 near 1 beside terms of 1.46e-4 x0
# and 2e-4 x4. CLP held x1's switch at 1 - 9.6e-8 and x1 as far below 1,
# within its tolerance, at x0 = 6 and x4 = 3 (-14); CBC's check rounded the
# switch, x4 took up the 1.46e-4 that 1520 x1 then moved, and the node was
# lost with the optimum at x0 = 5 (-12.54).
SWITCH_NEAR_1 = ([("N", 2, INF, 0), ("S", 1, 3, -3), ("N", 1, 3, -2), ("C", 0, 4, -2),
                  ("S", 2, 3, 0)], TVX.MINIMIZE,
                 [([(3, -2), (1, -3), (2, -1), (4, 2), (0, -1)], "==", -11),
                  ([(1, -1), (2, -2), (0, -2), (3, 3)], "<=", 0)], [])
# max 20 x1: x1 reaches 1 only at x2 = -1.0077e10, where the lazy row's
# 196 x2 makes room for x0 = 5. At x1 = -0.25 the dual of the second row,
# 1.23e-11 beside 201.7 x2, was taken for rounding: -0.5 * 10.
FREE_BESIDE = ([("S", 1, 150000, 0), ("C", -2, 1, 20), ("I", -INF, 3, 0)], TVX.MAXIMIZE,
               [([(0, 0.057), (1, -0.114)], ">=", 0.171), ([(0, 201.7), (2, 201.7)], "<=", -201.7)],
               [])
SCALED = [
    ("coefficient 1e9, side below -1e10", FREE_INTEGER,
     [([(0, 1e9)], "<=", -90093632676.2251)], 0.0),
    ("coefficient 1, side below -1e10", FREE_INTEGER, [([(0, 1)], "<=", -2e10 - 0.5)], 0.0),
    ("coefficients 2e9 and 3e9", TWO_INTEGERS, [([(1, -3e9), (0, 2e9)], ">=", -196.98e9)], 8000.0),
    ("coefficients 4e9 and 1e-4", BESIDE_CONTINUOUS,
     [([(1, 4e9), (2, 5e8), (0, -3e9)], "<=", 138870221059.2404),
      ([(2, 0.004), (0, 0.0001)], ">=", 0.01674308409224231)], 0.0),
    ("coefficients 2e-6 to 3e-6", SMALL, SMALL_ROWS, 38870.475),
    ("coefficients 2e-6 to 2e-5, no point", SMALL,
     SMALL_ROWS + [([(0, 2e-5), (1, -2e-5)], "==", -2.3748e-4)], None),
    ("equalities binding an SOS2's columns", LINKED, LINKING_ROWS, -76 / 7),
    # 3.7 - 7000 * 2.12042e-4 / 0.003 (x0 = 16 lets x2 reach that).
    ("coefficients 1e-7 to 3e-3 over a narrow column", NARROW, NARROW_ROWS,
     3.7 - 7000 * 2.12042e-4 / 0.003),
    ("coefficient 2e-3 beside rows of 5e8", WIDE, [([(2, -0.002)], "==", -1.999e-5)],
     617169.9570833333),
    # Broken by 5 at x = 4, y = 0: taken for a break of 5e-9.
    ("big-M cut broken at its switch's zero", SWITCHED, [([(1, 1), (0, -1e9)], "<=", -1)], 1.0),
    # x1 = 23.308, x0 = 25, x2 = 9.
    ("coefficient 4e-5 barely broken", BARELY, [([(1, 4e-5)], "==", 9.3232e-4)],
     -1200 * 25 + 370 * 23.308 - 2.59 * 9),
    ("coefficient 3e-5 beside terms of 640", PINNED,
     [([(1, 3e-5), (2, -1000), (0, 320)], "==", 640)], 10 - 1e6 * 3e-8),
    ("coefficient 1e-4 beside a fixed term of 1e4", FIXED_BESIDE,
     [([(1, -1e4), (0, 1e-4), (2, 72)], ">=", -1e4 + 1e-4)], 5.0),
    ("a lazy row bounds the ray", FREE_COSTED, [([(0, 1)], ">=", -5.5)], -5.0),
    ("a lazy row bounds the ray far out", FREE_COSTED, [([(0, 2)], ">=", -2e6 - 1)], -1e6),
    # Met at x0 = -5e12 only: the points along the ray went to 1e9.
    ("coefficient 1e-6 bounds the ray at 5e12", FREE_COSTED, [([(0, 1e-6)], ">=", -5e6)], -5e12),
    ("equality of 1.7e7 pins a column beside a ray", PINNING, PINNING_ROWS, None),
    ("equality of 7e-5 moves an integer by 7e-9 along a ray", CREEPING, CREEPING_ROWS, None),
    ("coefficient 8e8 bounds a ray of integers", EVEN_LATTICE,
     [([(3, 0.0124), (2, -5.3e6), (0, -7.786e8)], "<=", -1325000.0248)], 0.0),
    ("equality of 1e9 bounds a ray of integers", RISING,
     [([(0, -1e9), (3, 0.0007973)], "==", -999999999.9998007)], 0.50025),
    ("one-column cuts over integers", ONE_COLUMN_CUTS,
     [([(2, -2)], ">=", -0.1), ([(3, 1)], "==", 0)], 0.0),
    ("equality of 1e-3 bounds a ray CLP gave with noise", NOISY_RAY,
     [([(5, -0.003), (7, 0.001)], "==", 0.006155)], 0.0),
    ("side of 1.2e10 met within an ulp", ROUNDED,
     [([(2, -0.17), (0, 34000), (1, 465660000)], "==", 11940102000)], 3.0),
    ("odd integer beyond 2^52", BEYOND_HALVES, [([(0, 1)], "<=", 4529530843237131.0)],
     4529530843237131.0),
    ("column in units of 2^-11", SMALL_UNIT, [([(1, 1e4), (0, 1)], "<=", 9)], 25.0),
    ("coefficient 2.6e8 on a column an equality holds alone", HELD_ALONE,
     [([(0, 2.6e8), (1, -4.27e-5)], "<=", 779999999.678)], None),
    ("costs of 1e17 beside a big-M row", PENALTIES, [([(0, 0.5), (1, -1), (3, 1)], ">=", -0.059)],
     108e17 / 13 - 249.5),
    ("coefficient 1e-3 beside a big-M row", BIG_M_BESIDE,
     [([(3, 0.0005), (2, 0.001)], ">=", 0.0005)], 11.5),
    ("big-M equality beside a column a lazy row holds, past a set", HELD_BY_SET,
     [([(1, -1)], "==", -3), ([(0, 10), (1, 1e8)], "==", 300000010)], None),
    ("side of 3.45e9 an ulp below its terms beside a penalty", ROUNDED_SIDE,
     [([(0, 862840000.0), (1, -0.11648339999999999), (2, -412202.2), (3, 1e9)], "<=",
       3451359999.8835163)], 9036.0),
    ("binary at 1.2e-7 beside 1.6e9 in a lazy equality", LAZY_ROUNDING,
     [([(6, -0.0045), (0, 0.0045)], ">=", -0.0045), ([(2, 1290.78), (9, -1589942000)], "==", -105040000)],
     None),
    ("big-M row of 3.7e5 beside a column off zero and a penalty", SIDE_OF_A_SCALED_CUT,
     [([(6, 2250)], "<=", 500), ([(5, 2.25), (3, -2), (0, 2)], "==", -4),
      ([(2, -1), (5, -1), (0, -3)], ">=", -4)], 4.6 - 0.251e-5),
    ("ray no small multiple makes whole, bounded far along", UNEVEN_RAY,
     [([(2, 252.25), (1, -1)], "<=", 0), ([(2, 0.001)], "<=", 3.9485)], 3948.0),
    ("coefficient 1520 on a semi-continuous column beside terms of 1e-4", SWITCH_NEAR_1,
     [([(1, -1.5), (2, -1.5), (0, 3)], ">=", 12.0),
      ([(0, 6100.0), (2, 0.14), (4, 8.02e-05)], ">=", 30500.1402406),
      ([(1, -1520.0), (4, -0.0002), (0, -0.000146)], "==", -1520.00133)], -13.0),
    ("coefficient 7.9e11 beside a free integer's 196", FREE_BESIDE,
     [([(0, -790000000000.0), (2, -196.0)], ">=", -1975000000000.0)], 20.0),
]


def breaks(terms, sense, rhs, values):
    """How far values are outside a row, in units of its largest coefficient,
    whatever its size."""
    gap = activity(terms, values) - rhs
    size = max(abs(c) for _, c in terms)
    return {"<=": max(gap, 0), ">=": max(-gap, 0), "==": abs(gap)}[sense] / size


def in_units(model, rows, factor=1.0, scales=None):
    """The model with x[j] = scales[j] * y[j] (continuous columns only) and the
    lazy rows multiplied by factor: the same optimum, in other units."""
    columns, sense, front, sets = model
    scales = scales or [1.0] * len(columns)
    columns = [(t, lb / s, ub / s, c * s) for (t, lb, ub, c), s in zip(columns, scales)]

    def scaled(terms, f):
        return [(j, f * c * scales[j]) for j, c in terms]

    front = [(scaled(terms, 1), sense_, rhs) for terms, sense_, rhs in front]
    rows = [(scaled(terms, factor), sense_, factor * rhs) for terms, sense_, rhs in rows]
    return (columns, sense, front, sets), rows


def solve_model(model, rows, where, start=None):
    """As solve: model's lazy rows up front, or cut by a callback whenever the
    candidate (and with "node" the relaxation) breaks one. start: a MIP start."""
    columns, sense, front, sets = model
    m = Model()
    types = {"C": TVX.CONTINUOUS, "I": TVX.INTEGER, "N": TVX.SEMIINT, "S": TVX.SEMICONT}
    x = [m.addVar(lb=lb, ub=ub, obj=c, vtype=types[t]) for t, lb, ub, c in columns]
    m.ModelSense = sense
    m.setParam("MaxTime", 60)
    m.setParam("MIP/GapRel", 0)
    for members, weights in sets:
        m.addSOS(TVX.SOS_TYPE2, [x[j] for j in members], weights)

    def add(terms, sense_, rhs):
        lhs = quicksum(c * x[j] for j, c in terms)
        m.addConstr(lhs <= rhs if sense_ == "<=" else lhs >= rhs if sense_ == ">=" else lhs == rhs)

    for row in front:
        add(*row)
    for var, value in zip(x, start or []):
        var.Start = value
    results = []
    if where == "front":
        for row in rows:
            add(*row)
        m.addSOS(TVX.SOS_TYPE1, [x[0]], [1])  # CBC as well, as with a callback
        m.optimize()
        return m, x, results

    def cut(model, where_now):
        if where_now == CB.MIPSOL:
            values = model.cbGetSolution(x)
        elif where_now == CB.MIPNODE and where == "node":
            values = model.cbGetNodeRel(x)
        else:
            return
        for terms, sense_, rhs in rows:
            if breaks(terms, sense_, rhs, values) > 1e-9:
                results.append(model.cbCut(quicksum(c * x[j] for j, c in terms), sense_, rhs))

    m.optimize(cut)
    return m, x, results


def check_optimum(m, x, results, rows, optimum):
    # Taken, or said to be incorrect where nothing can hold them.
    assert set(results) <= {0, 1}
    if optimum is None:
        assert m.Status == TVX.INFEASIBLE
        return
    assert m.Status == TVX.OPTIMAL
    assert m.ObjVal == pytest.approx(optimum, rel=1e-9, abs=1e-6)
    values = [v.X for v in x]
    for terms, sense, rhs in rows:
        assert breaks(terms, sense, rhs, values) <= 1e-6


@pytest.mark.parametrize("model, rows, optimum", [c[1:] for c in SCALED],
                         ids=[c[0] for c in SCALED])
@pytest.mark.parametrize("where", ["front", "mipsol", "node"])
def test_a_cut_far_from_1_acts_as_the_row_up_front(model, rows, optimum, where):
    check_optimum(*solve_model(model, rows, where), rows, optimum)


@pytest.mark.parametrize("model, rows", [
    (FREE_COSTED, [([(0, 1)], "<=", 7.5)]),
    (EVEN_LATTICE, [([(3, 1), (2, 1)], ">=", -2.5)]),
    (RISING, [([(0, -1e9), (3, 0.0007973)], "<=", -999999999.9998007)]),
    (PENALTY_RAY, [([(1, 2e7)], ">=", 7.5e6), ([(0, -2000), (7, -1000), (1, -1500)], ">=", -3250)]),
    (HELD_OFF_0, [([(1, -130000.0), (2, -260000.0)], ">=", -325000.0),
                  ([(0, 3.927), (2, -11.781)], "<=", -35.342999999999996)]),
], ids=["a free integer", "a ray of integers", "a one-sided row of 1e9", "a penalty of 7.87e18",
        "an integer held off 0 by a side of 0.014 beside 2.8e12"])
@pytest.mark.parametrize("where", ["front", "mipsol"])
def test_a_lazy_row_the_ray_keeps_leaves_the_model_unbounded(model, rows, where):
    m, _, results = solve_model(model, rows, where)
    assert m.Status == TVX.UNBOUNDED
    assert set(results) <= {0, 1}


def test_a_lazy_row_given_again_far_along_the_ray_leaves_it_unbounded():
    """min -1.5 x - 1e4 y over an integer x >= 1 and y <= 3e-4, whose lazy
    row 1e7 y + 1000 x == -2000 keeps the ray (1, -1e-4). Far along it the
    row's terms reach 1e12, whose rounding breaks it beyond 1e-9 of its
    smallest coefficient: the callback gave the row again at every such
    point, and the solve ended in an error."""
    m = Model()
    x = m.addVar(lb=1, vtype=TVX.INTEGER, obj=-1.5)
    y = m.addVar(lb=-INF, ub=3e-4, obj=-1e4)
    results = []

    def cut(model, where):
        if where == CB.MIPSOL:
            vx, vy = model.cbGetSolution([x, y])
            if abs(1e7 * vy + 1000 * vx + 2000) > 1e-9 * 1000:
                results.append(model.cbCut(1e7 * y + 1000 * x, "==", -2000))

    m.optimize(cut)
    assert m.Status == TVX.UNBOUNDED
    assert results and set(results) <= {0, 1}


def test_a_row_given_at_every_candidate_leaves_the_points_farther_out_judged():
    """min x over a free integer, with a callback that gives x <= 10 at every
    candidate and x >= -100 where it is broken. Once x <= 10 was a row, the
    nearest point along the ray gave only it again, and the points farther
    out, which break x >= -100, went unjudged: UNBOUNDED."""
    m = Model()
    x = m.addVar(lb=-INF, vtype=TVX.INTEGER, obj=1)
    results = []

    def cut(model, where):
        if where == CB.MIPSOL:
            results.append(model.cbCut(1 * x, "<=", 10))
            if model.cbGetSolution([x])[0] < -100:
                results.append(model.cbCut(1 * x, ">=", -100))

    m.optimize(cut)
    assert m.Status == TVX.OPTIMAL
    assert m.ObjVal == -100
    assert set(results) <= {0, 1}



def test_a_point_whose_rounding_breaks_a_big_m_row_is_no_feasible_point():
    """A binary x7 at 4e-14 beside 3.575e11 meets 143 x6 - 0.00344344 x0 >=
    1429.9571 at x0 = 16.61, which the lazy row 4816 x0 - 20000 x5 >= 60000
    needs; at x7 = 0 that row breaks by 1e-5 of its terms, within the answer
    check's allowance for integer columns off their integers. CBC refused the
    point, but the search before it on the unbounded relaxation kept it: the
    ray of the free integers x8, x9 made it UNBOUNDED, where at x7 = 1 the
    lazy equality pins x10 off the lattice of x8 - 2 x9: no point."""
    m = Model()
    spec = [(0, INF, -14448, TVX.CONTINUOUS), (-100001, -1, -90000, TVX.SEMIINT),
            (0.5, 5e5, 60000, TVX.SEMICONT), (0, 1, 0, TVX.BINARY),
            (0, 0.0005, 30000, TVX.CONTINUOUS), (0, 1, -90000, TVX.BINARY),
            (0, 10, -75000, TVX.CONTINUOUS), (0, 1, -90000, TVX.BINARY),
            (-INF, INF, 15000, TVX.INTEGER), (-INF, INF, 30000, TVX.INTEGER),
            (0, 49999.99999999999, 0, TVX.CONTINUOUS)]
    x = [m.addVar(lb=lb, ub=ub, obj=c, vtype=t) for lb, ub, c, t in spec]
    m.ModelSense = TVX.MAXIMIZE
    m.setParam("MIP/GapRel", 0)
    m.setParam("MIP/GapAbs", 0)
    m.addConstr(96.5608 * x[0] - 802 * x[2] + 401 * x[3] + 401 * x[1] <= 401)
    m.addConstr(2e6 * x[2] >= 999e9)
    m.addConstr(2.2e6 * x[4] - 2.2e13 * x[5] - 0.052976 * x[0] + 4.4 * x[2] <= 3.74)
    m.addConstr(143 * x[6] + 3.575e11 * x[7] - 0.00344344 * x[0] >= 1429.9571)
    m.addConstr(900 * x[8] - 1800 * x[9] + 0.009 * x[10] == -7875)
    m.addSOS(TVX.SOS_TYPE2, [x[3], x[1], x[2]], [6, 7, 8])
    rows = [([(3, -0.003), (1, 0.003), (9, 0.0005), (0, 0.0002408)], ">=", -0.0016),
            ([(5, -20000), (3, 5000), (0, 4816)], ">=", 60000),
            ([(6, -1), (3, -3)], ">=", -10.5),
            ([(10, 800000), (7, -0.8)], "==", 2e10)]
    results = []

    def cut(model, where):
        if where == CB.MIPSOL:
            values = model.cbGetSolution(x)
            for terms, sense, rhs in rows:
                if breaks(terms, sense, rhs, values) > 1e-9:
                    results.append(
                        model.cbCut(quicksum(c * x[j] for j, c in terms), sense, rhs))

    m.optimize(cut)
    assert m.Status == TVX.INFEASIBLE
    assert set(results) <= {0, 1}

# (id of a SCALED case, factor of its lazy rows, scales of its columns), each
# within CBC's limit of 1e15: a cut beyond it is refused as its row up front is.
UNITS = [
    ("coefficient 1e9, side below -1e10", 1e-3, None),
    ("coefficient 1e9, side below -1e10", 1e3, None),
    ("coefficient 1, side below -1e10", 1e-3, None),
    ("coefficient 1, side below -1e10", 1e7, None),
    ("coefficients 2e9 and 3e9", 1e-3, None),
    ("coefficients 4e9 and 1e-4", 1e3, [1e2, 1, 1e-3]),
    ("coefficients 4e9 and 1e-4", 1e-3, [1e-3, 1, 1e3]),
    ("coefficients 2e-6 to 3e-6", 1e-3, [1, 1e3, 1]),
    ("coefficients 2e-6 to 3e-6", 1e7, [1, 1e-3, 1]),
    ("coefficients 2e-6 to 2e-5, no point", 1e-3, [1, 1e-3, 1]),
    ("equalities binding an SOS2's columns", 1e7, None),
    ("equalities binding an SOS2's columns", 1e-3, [1e3, 1, 1e-3, 1, 1, 1e3, 1, 1, 1, 1]),
    ("coefficient 3e-5 beside terms of 640", 1e3, None),
    ("coefficient 8e8 bounds a ray of integers", 1e-3, [1, 1, 1e3, 1e-3]),
    ("equality of 1e9 bounds a ray of integers", 1e3, [1, 1, 1, 1e3]),
    ("coefficient 1e-6 bounds the ray at 5e12", 1e-3, None),
    ("equality of 1.7e7 pins a column beside a ray", 1e3, None),
    ("equality of 1.7e7 pins a column beside a ray", 100, [1e-2, 1, 1e3, 1, 1, 1e4, 1, 1, 1]),
    ("costs of 1e17 beside a big-M row", 1e3, [1, 1, 1, 1, 1e2, 1]),
    ("equality of 1e-3 bounds a ray CLP gave with noise", 1e6, [1, 1, 1, 1, 1, 1, 1, 0.1]),
    ("big-M equality beside a column a lazy row holds, past a set", 1e-4, None),
    ("big-M equality beside a column a lazy row holds, past a set", 10, [1e-3, 1e2, 1, 1]),
    ("ray no small multiple makes whole, bounded far along", 1e3, [1, 1, 1e-3]),
    ("ray no small multiple makes whole, bounded far along", 1e-3, [1, 1, 1e3]),
]


@pytest.mark.parametrize("case, factor, scales", UNITS,
                         ids=["%s, rows x%g%s" % (c, f, ", columns rescaled" if s else "")
                              for c, f, s in UNITS])
def test_a_cut_in_other_units_gives_the_same_optimum(case, factor, scales):
    model, rows, optimum = next(c[1:] for c in SCALED if c[0] == case)
    model, rows = in_units(model, rows, factor, scales)
    check_optimum(*solve_model(model, rows, "mipsol"), rows, optimum)


def test_a_start_keeps_the_optimum_a_step_below_it():
    """A start at -10.5 within 1 of the optimum: CBC's cutoff a step below it,
    taken from the rows at the start, lost the optimum the cuts allow."""
    start = [0.5, 0.5, 15, 1, 0, 17, 0, 0, 1, 29]
    for where in ("mipsol", "node"):
        m, x, results = solve_model(LINKED, LINKING_ROWS, where, start=start)
        check_optimum(m, x, results, LINKING_ROWS, -76 / 7)


# ---- points offered within the engines' tolerances ------------------------------------

def offered_model():
    """max x + y, x integer in [0, 10], y in [0, 10], x + y == 5.5, 2x + y <= 9.5:
    optimum 5.5 at x = 4, y = 1.5. The set of one member sends it to CBC."""
    m = Model()
    x = m.addVar(ub=10, vtype=TVX.INTEGER, obj=1)
    y = m.addVar(ub=10, obj=1)
    m.addConstr(x + y == 5.5)
    m.addConstr(2 * x + y <= 9.5)
    m.addSOS(TVX.SOS_TYPE1, [x], [1])
    m.ModelSense = TVX.MAXIMIZE
    return m, [x, y]


# (id, point, taken)
OFFERS = [
    ("exact", (4, 1.5), True),
    ("integer within its tolerance", (3.99999996, 1.5), True),
    ("rows off by 2e-7", (4, 1.5000002), True),
    ("both", (3.99999996, 1.4999998), True),
    ("rows off by 1e-3", (4, 1.501), False),
    ("fractional integer", (3.9, 1.6), False),
]


@pytest.mark.parametrize("point, taken", [o[1:] for o in OFFERS], ids=[o[0] for o in OFFERS])
def test_offered_points_within_tolerance_are_taken(point, taken):
    m, v = offered_model()
    got = []

    def offer(model, where):
        if where == CB.MIPSTART:
            model.cbSetSolution(v, list(point))
            got.append(model.cbUseSolution())

    m.optimize(offer)
    result, objval = got[0]
    assert result == (0 if taken else 1)
    if taken:
        assert objval == pytest.approx(5.5, abs=1e-6)
    assert m.Status == TVX.OPTIMAL
    assert m.ObjVal == pytest.approx(5.5, abs=1e-6)

    # The same point as a MIP start: without it a search that stops at once
    # has no point.
    m, v = offered_model()
    for var, value in zip(v, point):
        var.Start = value
    m.Params.MaxTime = 0
    try:
        m.optimize()
    except Exception:  # noqa: BLE001 -- the time limit, told by the status
        pass
    if taken:
        assert m.Status in (TVX.OPTIMAL, TVX.SUB_OPTIMAL)
        assert m.ObjVal == pytest.approx(5.5, abs=1e-6)
    else:
        assert m.Status == TVX.UNKNOWN


@pytest.mark.parametrize("start", [None, (0, 3)])
def test_a_cut_over_a_column_no_row_holds(start):
    # z has a cost and no row: CBC took the objective to move in steps of 1
    # and pruned the node of the optimum, 1/3 better than the start.
    m = Model()
    b = m.addVar(vtype=TVX.BINARY, obj=-1)
    z = m.addVar(ub=3, obj=-1)
    m.ModelSense = TVX.MAXIMIZE
    if start:
        b.Start, z.Start = start

    def cut(model, where):
        if where == CB.MIPSOL:
            values = model.cbGetSolution([b, z])
            if 3 * values[0] + 2.25 * values[1] < 6.75 - 1e-6:
                model.cbCut(3 * b + 2.25 * z, ">=", 6.75)

    m.optimize(cut)
    assert m.Status == TVX.OPTIMAL
    assert m.ObjVal == pytest.approx(-1 - 3.75 / 2.25, abs=1e-6)


# ---- cuts beside big-M rows ---------------------------------------------------------

def big_m_switched_off():
    """min -x + 1000 y: x in [0.25, 1e4] needs the binary y beside 1e10. At
    y = 0 CLP held y at 7.4e-9 within its tolerance, which met the big-M
    row at x = 74; with y raised to 1, its dual simplex found the node
    infeasible: INFEASIBLE."""
    m = Model()
    x = [m.addVar(lb=-2, ub=1), m.addVar(lb=-TVX.INFINITY, ub=1, obj=-1),
         m.addVar(lb=-3, ub=-1, vtype=TVX.SEMICONT), m.addVar(lb=0.25, ub=1e4, obj=-1),
         m.addVar(vtype=TVX.BINARY, obj=1000)]
    m.addConstr(x[0] + x[2] == -4)
    m.addConstr(2 * x[0] - x[2] >= -4)
    m.addConstr(x[1] == 0)
    m.addConstr(-3 * x[0] + 3 * x[1] + x[2] >= 3)
    m.addConstr(x[3] - 1e10 * x[4] + 1e-6 * x[0] + 1e-4 * x[2] <= 0.249798)
    return m, x


def big_m_beside_a_free_integer():
    """max 2.5 x - y: the big-M row x - 1e10 y + 1e-6 z <= -0.000198 is met
    at y = 0 by the free integer z = -74161198. With y fixed at 0, CLP took
    x = 100 as meeting the row in its scaled terms, and the candidate so
    lost its node: 184.4025 at y = 1."""
    m = Model()
    x = [m.addVar(ub=100, obj=2.5), m.addVar(vtype=TVX.BINARY, obj=-1),
         m.addVar(lb=-TVX.INFINITY, ub=3, vtype=TVX.INTEGER)]
    m.ModelSense = TVX.MAXIMIZE
    m.addConstr(x[0] - 1e10 * x[1] + 1e-6 * x[2] <= -0.000198)
    m.addSOS(TVX.SOS_TYPE1, [x[0]], [1])
    return m, x


def big_m_with_indicators():
    """Two big-M rows of 1e10, a free integer and indicators: the optimum
    has x6 = 74.161 at x7 = 0, x1 = -74160998 and x5 = 1. Both nodes of x7
    were lost, one to a point CLP met in its scaled terms only, the other
    taken for infeasible: -5."""
    m = Model()
    x = [m.addVar(ub=4, vtype=TVX.SEMIINT), m.addVar(lb=-TVX.INFINITY, ub=3, vtype=TVX.INTEGER),
         m.addVar(vtype=TVX.BINARY, obj=-2), m.addVar(ub=1, obj=-1, vtype=TVX.INTEGER),
         m.addVar(lb=0.25, ub=10, obj=-1), m.addVar(vtype=TVX.BINARY, obj=-1),
         m.addVar(ub=100, obj=2.5), m.addVar(vtype=TVX.BINARY, obj=-1)]
    m.ModelSense = TVX.MAXIMIZE
    m.addConstr(-2 * x[2] + 3 * x[0] == 6)
    m.addConstr(x[4] + 1e10 * x[5] - 1e-5 * x[0] >= 4.99998)
    m.addConstr(x[6] - 1e10 * x[7] - 1e-4 * x[0] + 1e-6 * x[1] <= -0.000198)
    m.addGenConstrIndicator(x[2], True, -1 * x[2] + x[1] <= 5)
    m.addGenConstrIndicator(x[2], True, -3 * x[2] <= 1)
    return m, x


def big_m_beside_a_column_of_no_cost():
    """max x1 - 0.001 x2 - x3: -3 at x3 = 0, x2 = 1000, x1 = -2 and any x0 <=
    0. With x3 fixed at 0 CLP held it at 1e-12, beside 1e8, and x0 = 1 met
    the big-M row, which x0 = 1 breaks by 1e-4 at x3 = 0; CBC's check
    refused the candidate and its node was lost: -4 at x3 = 1."""
    m = Model()
    x = [m.addVar(lb=-2, ub=4, vtype=TVX.INTEGER), m.addVar(lb=-TVX.INFINITY, obj=1),
         m.addVar(ub=1000, obj=-0.001), m.addVar(vtype=TVX.BINARY, obj=-1)]
    m.ModelSense = TVX.MAXIMIZE
    m.addConstr(2 * x[1] + 2 * x[0] <= -1)
    m.addConstr(x[2] + 1e8 * x[3] - 1e-4 * x[0] + 1e-6 * x[1] >= 999.999998)
    m.addSOS(TVX.SOS_TYPE2, [x[0], x[1]], [1, 4])
    return m, x


def indicator_row_of_4e9_along_the_ray():
    """max x0 with 1.467e6 x0 + 4.89e11 x1 == 3.912e6: the ray raises x0 by
    1, x1 by -3e-6 and the slack of the indicator's row (its term of 0.127
    keeps it unscaled) by 11430. Beside the slack x1's move was taken for
    noise, every point along the ray broke the equality, and no point was
    there for the callback to cut: UNBOUNDED."""
    m = Model()
    x = [m.addVar(vtype=TVX.INTEGER, obj=1), m.addVar(lb=-TVX.INFINITY),
         m.addVar(vtype=TVX.BINARY), m.addVar(ub=1)]
    m.ModelSense = TVX.MAXIMIZE
    m.addConstr(1.467e6 * x[0] + 4.89e11 * x[1] == 3.912e6)
    m.addGenConstrIndicator(x[2], False, -3.81e9 * x[1] + 0.127 * x[3] <= 8890)
    return m, x


def big_m_beside_free_integers():
    """max 2 x1 - 2 x0 - 2 x2 + 0.01 x3 - 0.5 x4 - 0.5 x5: -0.99 at x4 = 1,
    x2 = x3 = 1, x5 = 1, x6 = -2. At the node of x5 >= 1 and x6 <= -2 CLP
    held x5 5e-6 below 1 and x4 at 1e-6 beside 1e6; CBC's integer objects
    clamp a value to its bounds before they judge it, and took the point
    for a candidate whose rounding breaks the big-M row: the node was lost,
    -8.5."""
    m = Model()
    x = [m.addVar(lb=2, ub=TVX.INFINITY, obj=-2, vtype=TVX.SEMICONT),
         m.addVar(obj=2, vtype=TVX.BINARY),
         m.addVar(lb=-1.5, ub=2.999998, obj=-2, vtype=TVX.INTEGER),
         m.addVar(ub=10, obj=0.01), m.addVar(obj=-0.5, vtype=TVX.BINARY),
         m.addVar(lb=-TVX.INFINITY, obj=-0.5, vtype=TVX.INTEGER),
         m.addVar(lb=-TVX.INFINITY, vtype=TVX.INTEGER)]
    m.ModelSense = TVX.MAXIMIZE
    m.addConstr(x[1] + x[0] <= 5)
    m.addConstr(x[3] - 1e6 * x[4] - 1e-5 * x[0] + 1e-6 * x[1] <= 0.00098)
    m.addConstr(x[5] + 2 * x[6] >= -3)
    return m, x


def big_m_beside_a_ray_of_no_cost():
    """max 33.25 (times 57410) at x5 = 0, where 1e4 x4 - 1e14 x5 - 0.1 x1 <=
    4999.9 takes x1 = 200001 and the equality x1 + x6 - x8 == 8 moves x6
    with it: along x1 and x6 the cost stays. At the node of x5 = 0 with the
    cut on x3, CLP took that ray's cost, within rounding of 0, for a slope,
    ended the node's LP unbounded, and CBC dropped the node: -16.75 at x5 = 1."""
    m = Model()
    inf = TVX.INFINITY
    x = [m.addVar(lb=1, ub=4, obj=57410, vtype=TVX.SEMICONT),
         m.addVar(lb=-inf, obj=-57410, vtype=TVX.INTEGER),
         m.addVar(lb=-2, ub=4, obj=172230, vtype=TVX.INTEGER),
         m.addVar(lb=-0.2, ub=0.4, obj=-574100),
         m.addVar(ub=2.5, obj=143525),
         m.addVar(obj=-2870500, vtype=TVX.BINARY),
         m.addVar(lb=-inf, ub=3, obj=-57410, vtype=TVX.INTEGER),
         m.addVar(ub=20, obj=-57410, vtype=TVX.INTEGER),
         m.addVar(lb=-10, ub=-4, obj=-114820, vtype=TVX.INTEGER)]
    m.ModelSense = TVX.MAXIMIZE
    m.addConstr(-9.2e6 * x[3] + 1.38e6 * x[2] - 9.2e5 * x[0] + 1.38e6 * x[1] - 1.38e6 * x[6]
                >= -460000)
    m.addConstr(1e4 * x[4] - 1e14 * x[5] - 0.1 * x[1] <= 4999.9)
    m.addConstr(-240 * x[8] + 240 * x[6] + 240 * x[1] == 1920)
    m.addSOS(TVX.SOS_TYPE2, [x[2], x[3], x[0]], [2, 4, 9])
    return m, x


def big_m_beside_terms_of_1e17():
    """max -2e-5 x0 + 9.093e-4 x2 - 0.01 x3 - 3 x4: the big-M row lets the
    integer x0 reach 10000000150001 at x4 = 1, x3 = 2.499992, where the lazy
    equality below has terms of 1e17. CLP's points broke it by 24, within
    the rounding of those terms but 0.0024 in units of 10000, and every
    candidate was refused: INFEASIBLE."""
    m = Model()
    x = [m.addVar(obj=-2e-5, vtype=TVX.INTEGER), m.addVar(lb=20000, ub=40000),
         m.addVar(lb=-INF, obj=0.0009093), m.addVar(ub=2.5, obj=-0.01),
         m.addVar(obj=-3, vtype=TVX.BINARY)]
    m.ModelSense = TVX.MAXIMIZE
    m.addConstr(0.1 * x[3] + 1e7 * x[4] - 1e-6 * x[0] >= 0.0999982)
    m.addConstr(1e11 * x[3] - 0.01 * x[1] >= 2.499e11)
    return m, x


def penalty_through_a_tiny_term():
    """min x0 + 0.025 x1 + 2.5 x2 + 3.3e7 x3 + x4: the cuts hold x1 at
    893/9 and make the penalty x3 meet 8718000 x1 + 2.442e-6 x3 at
    9.9e11, x0 = 8 + 1000 x3 with it. At the node of x4 = 0 neither of
    CLP's simplex methods reached that point (the dual's pivot through x1
    was 3e-13, the primal gave it up for the penalty at its infeasibility
    cost of 3.3e10), and the search answered INFEASIBLE."""
    m = Model()
    x = [m.addVar(obj=1, vtype=TVX.INTEGER), m.addVar(ub=100, obj=0.025),
         m.addVar(lb=0.25, ub=10, obj=2.5), m.addVar(obj=3.3e7),
         m.addVar(vtype=TVX.BINARY, obj=1)]
    m.addConstr(x[0] - 1000 * x[3] == 8)
    m.addConstr(x[1] + 1e10 * x[4] >= 50)
    m.addSOS(TVX.SOS_TYPE1, [x[0]], [1])
    return m, x


def penalty_optimum():
    """At x4 = 0, x1 = 893/9 and x2 = 0.25; x3 the least that x0 = 8 + 1000
    x3, an integer, leaves meeting the cut."""
    x1 = Fraction(893, 9)
    x3 = (867440998 + Fraction(1, 20) - 8718000 * x1) / Fraction("2.442e-6")
    x0 = math.ceil(8 + 1000 * x3)
    return float(x0 + Fraction("0.025") * x1 + Fraction(5, 8) + 33000000 * Fraction(x0 - 8, 1000))


def optimize_with_rows(m, v, rows, where, breaks):
    """Solves m with rows up front ("front"), or cut at each candidate that
    breaks(terms, sense, rhs, values) says breaks one ("mipsol")."""
    m.setParam("MaxTime", 20)
    m.setParam("MIP/GapRel", 0)
    m.setParam("MIP/GapAbs", 0)
    if where == "front":
        for terms, sense, rhs in rows:
            lhs = quicksum(c * v[j] for j, c in terms)
            m.addConstr(lhs <= rhs if sense == "<=" else lhs >= rhs if sense == ">=" else lhs == rhs)
        m.optimize()
        return

    def cut(model, where_now):
        if where_now != CB.MIPSOL:
            return
        values = model.cbGetSolution(v)
        for terms, sense, rhs in rows:
            if breaks(terms, sense, rhs, values):
                model.cbCut(quicksum(c * v[j] for j, c in terms), sense, rhs)

    m.optimize(cut)


# (id, model, its rows the callback cuts, optimum with them)
BIG_M = [
    ("switched off", big_m_switched_off, [([(3, 0.5), (2, 2), (1, 2.25), (4, -3)], ">=", 625.848)],
     -9000.0),
    ("beside a free integer", big_m_beside_a_free_integer, [([(0, 3)], "<=", 222.483)],
     2.5 * 74.161),
    ("with indicators", big_m_with_indicators, [([(6, 3)], "<=", 222.483)], 2.5 * 74.161 - 1.25),
    ("beside a column of no cost", big_m_beside_a_column_of_no_cost,
     [([(1, -0.0015), (2, 0.0005)], "==", 0.503), ([(3, 1.1), (0, 30.07), (2, 2e7)], "<=", 2.001e10)],
     -3.0),
    ("an indicator's row of 4e9 along the ray", indicator_row_of_4e9_along_the_ray,
     [([(0, 1)], "<=", 7)], 7.0),
    ("beside free integers", big_m_beside_free_integers,
     [([(0, -0.002), (1, -0.002), (2, 0.002), (6, 0.0005)], "<=", -0.001),
      ([(3, 2.25), (1, 0.5), (0, 3), (2, -1.5)], "<=", 3.0),
      ([(6, 0.0005), (2, -0.003), (3, -0.003)], "==", -0.007)], -0.99),
    ("beside a ray of no cost", big_m_beside_a_ray_of_no_cost,
     [([(3, -0.039495)], "==", 0.0039495), ([(2, 40500)], "<=", 0)], 33.25 * 57410),
    ("beside terms of 1e17", big_m_beside_terms_of_1e17, [([(0, -10000), (2, 3.031)], "==", -40000)],
     (3 - 2e-5) * 10000000150001 - 12 - 0.01 * 2.499992 - 3),
    ("a penalty through a tiny term", penalty_through_a_tiny_term,
     [([(1, 0.00225), (4, 0.002)], "<=", 0.22325),
      ([(3, 2.442e-6), (2, -0.2), (1, 8718000.0)], ">=", 867440998.0)], penalty_optimum()),
]


@pytest.mark.parametrize("build, rows, optimum", [b[1:] for b in BIG_M], ids=[b[0] for b in BIG_M])
@pytest.mark.parametrize("where", ["front", "mipsol"])
def test_a_cut_beside_a_big_m_row(build, rows, optimum, where):
    m, v = build()
    optimize_with_rows(m, v, rows, where, violated)
    assert m.Status == TVX.OPTIMAL
    assert m.ObjVal == pytest.approx(optimum, rel=1e-9)


# ---- cuts over columns that rows hold at a bound ------------------------------------------

def held_at_a_bound():
    """max 100 x1 - 2 x0 - 1e10 x3: at x2 = 1 the equality holds x0 at 0 and
    the semi-continuous x1 at 3, where 4e9 x0 - 0.0003 x1 >= -0.0006 breaks
    by 3e-4: 200 at x2 = 0. CBC left that row out of its LPs as a cut (a
    break of 7.5e-14 in its terms) and CLP, given it up front, met the
    equality with x0 = 7.5e-14: 300."""
    m = Model()
    x = [m.addVar(ub=1, obj=-2), m.addVar(lb=2, ub=3, obj=100, vtype=TVX.SEMICONT),
         m.addVar(vtype=TVX.BINARY), m.addVar(obj=-1e10)]
    m.ModelSense = TVX.MAXIMIZE
    m.addConstr(3 * x[1] + 0.5 * x[3] >= 5)
    m.addConstr(-3 * x[0] - 2 * x[2] + 2 * x[1] == 4)
    return m, x


def held_by_a_lazy_row():
    """min -x0 - 100 x1 over x0 in [0, 100]; the lazy equality below holds
    x1 at 1 and x0 at 0."""
    m = Model()
    x = [m.addVar(ub=100, obj=-1), m.addVar(ub=1, obj=-100, vtype=TVX.INTEGER)]
    return m, x


def under_the_rounding_of_a_lazy_row():
    """min 3 x0 + x1 over an integer x0 in [0, 1] and a binary x1; the lazy
    row below holds x1 at 1, and x0 = 0 meets it."""
    m = Model()
    x = [m.addVar(ub=1, obj=3, vtype=TVX.INTEGER), m.addVar(obj=1, vtype=TVX.BINARY)]
    return m, x


def beyond_rounding(terms, sense, rhs, values):
    """Whether the row breaks beyond the rounding of its terms at values."""
    size = max([abs(c * values[j]) for j, c in terms] + [abs(rhs), 1.0])
    gap = activity(terms, values) - rhs
    return {"<=": gap, ">=": -gap, "==": abs(gap)}[sense] > 1e-9 * size


def beyond_small_terms(terms, sense, rhs, values):
    """Whether the row breaks by more than 1e-6 in units of its smallest
    coefficient (at least 1), as a callback that knows its small terms
    judges it."""
    size = max(1.0, min(abs(c) for _, c in terms))
    gap = activity(terms, values) - rhs
    return {"<=": gap, ">=": -gap, "==": abs(gap)}[sense] > 1e-6 * size


def switch_beside_a_big_m_equality():
    """max x3 - 3 x4 over binaries x1 + 2 x2 == 1 (x1 = 1) and x4 + 3 x2 -
    3 x3 - 2 x0 >= 5, x4 semi-continuous in [1, 4]: its lazy equality
    (HELD) holds x3 at -2.0014, x4 at 9 + 3 x3. At x0 = 2 with x4 off,
    x3 = -3 breaks it by 1.4e-6, its small term's share: CLP met it in its
    scaled terms beside 3.74e7 x1, CBC left it out of its LPs, and its
    check, the switch of x4 fixed at 0, refused the point and the node with
    it: INFEASIBLE."""
    m = Model()
    x = [m.addVar(ub=3, vtype=TVX.INTEGER), m.addVar(vtype=TVX.BINARY),
         m.addVar(vtype=TVX.BINARY), m.addVar(lb=-3, ub=-1, obj=1),
         m.addVar(lb=1, ub=4, obj=-3, vtype=TVX.SEMICONT)]
    m.ModelSense = TVX.MAXIMIZE
    m.addConstr(x[4] + 3 * x[2] - 3 * x[3] - 2 * x[0] >= 5)
    m.addConstr(x[1] + 2 * x[2] == 1)
    return m, x


def small_term_in_larger_units():
    """max -0.001 x1 over a binary x0 and x1 semi-continuous in [-3000,
    -1000]: its lazy equality (HELD) holds x1 at -2001.4 once x0 = 1.
    Scaled by 256 toward its small coefficient, its side got room for its
    rounding, 4.3e-6, which took x1 to -2013.1: 2.0131."""
    m = Model()
    x = [m.addVar(vtype=TVX.BINARY),
         m.addVar(lb=-3000, ub=-1000, obj=-0.001, vtype=TVX.SEMICONT)]
    m.ModelSense = TVX.MAXIMIZE
    return m, x


# The value x3 of switch_beside_a_big_m_equality takes.
HELD_SMALL = (37400000 - 37400000.000002794) / 1.396e-6


# (id, model, its rows the callback cuts, whether a row breaks at a point,
# optimum with them)
HELD = [
    ("beside 4e9", held_at_a_bound,
     [([(0, 0.003)], "<=", 0.0001), ([(3, -1.5), (2, 0.5), (0, -1)], ">=", 0.0),
      ([(0, 4e9), (1, -0.0003)], ">=", -0.0006)], beyond_rounding, 200.0),
    # The room the side gets for its rounding (1.1e-4) let x0 reach 40.8 at
    # x1 = 1: -140.8.
    ("by the lazy row itself", held_by_a_lazy_row,
     [([(1, -254310000000.0), (0, 2.9892324e-06)], "==", -254310000000.0)], beyond_small_terms,
     -100.0),
    # -3e14 - 0.003 x0 rounds to the side at x0 = 1 as well, which held x0
    # there: 4.
    ("not a term under the rounding of the side", under_the_rounding_of_a_lazy_row,
     [([(1, -3e14), (0, -0.003)], "<=", -3e14)], beyond_rounding, 1.0),
    # A big-M cut whose integer terms meet its side leaves its small term
    # to decide.
    ("switch refused beside 3.74e7", switch_beside_a_big_m_equality,
     [([(0, 3), (2, 2.25), (3, 0.5)], ">=", 4.5),
      ([(1, -37400000.0), (3, 1.396e-06), (2, 228000.0)], "==", -37400000.000002794)],
     beyond_small_terms, HELD_SMALL - 3 * (9 + 3 * HELD_SMALL)),
    ("small term of 1.4e-9", small_term_in_larger_units,
     [([(0, -37400000.0), (1, 1.396e-9)], "==", -37400000.000002794)], beyond_small_terms,
     -HELD_SMALL),
]


@pytest.mark.parametrize("build, rows, breaks, optimum", [h[1:] for h in HELD],
                         ids=[h[0] for h in HELD])
@pytest.mark.parametrize("where", ["front", "mipsol"])
def test_a_cut_over_columns_held_at_a_bound(build, rows, breaks, optimum, where):
    m, v = build()
    if where == "front":
        m.addSOS(TVX.SOS_TYPE1, [v[0]], [1])  # CBC as well, as with a callback
    optimize_with_rows(m, v, rows, where, breaks)
    assert m.Status == TVX.OPTIMAL
    assert m.ObjVal == pytest.approx(optimum, rel=1e-9)
    assert not any(breaks(*row, [x.X for x in v]) for row in rows)


