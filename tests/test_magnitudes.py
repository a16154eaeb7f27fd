"""Models whose numbers span many orders of magnitude: big-M rows, penalty
costs, rows with one coefficient far from the others. What an engine is
handed must be the user's model with nothing lost: each model is solved by
the default path, by CBC without a callback (forced by a set of one member,
which always holds), with a callback that does nothing, and with an
indicator that always holds, to its known optimum. Each runs in a forked
child (fuzz/runner.py), as some of them once ran past every time limit."""
import math
import os
import textwrap

import numpy as np
import pytest

from didazoda import TVX
from fuzz.runner import Worker

PATHS = {
    "default": "m.optimize()",
    "cbc": "m.addSOS(TVX.SOS_TYPE1, [m.getVars()[0]], [1]); m.optimize()",
    "callback": "m.optimize(lambda model, where: None)",
    "indicator": ("on = m.addVar(vtype=TVX.BINARY); "
                  "m.addGenConstrIndicator(on, True, on <= 1); m.optimize()"),
}


@pytest.fixture(scope="module")
def worker(tmp_path_factory):
    w = Worker(tmp_path_factory.mktemp("magnitudes"))
    yield w
    w.close()


def solve(worker, build, path, extra=""):
    """[status, objective or None, values read by extra], or [errno,
    message] of a TarvexError; a str when the child died or hung."""
    out = os.path.join(worker.directory, "result.json")
    source = "import json\nfrom didazoda import TVX, Model, TarvexError\n" + \
        textwrap.dedent(build) + textwrap.dedent("""
        m.setParam("MaxTime", 10)
        m.setParam("MIP/GapRel", 0)
        m.setParam("MIP/GapAbs", 0)
        try:
            %s
            result = [int(m.Status), m.ObjVal if m.Status == TVX.OPTIMAL else None]
            %s
        except TarvexError as e:
            result = [e.errno, str(e)]
        with open(%r, "w") as f:
            json.dump(result, f)
        """ % (PATHS[path], extra, out))
    return worker.answer(source, out)


def big_m(m_value):
    # x in [0, 5], y binary, x <= M y, min -x + 3y: -2 at y = 1. At y = 5/M
    # the relaxation's point is integral within the tolerance, its rounding
    # breaks the row.
    return """
        m = Model()
        x = m.addVar(ub=5)
        y = m.addVar(vtype=TVX.BINARY)
        m.addConstr(x - %r * y <= 0)
        m.setObjective(-x + 3 * y)
        """ % m_value


def penalty(cost):
    # b pays a penalty the optimum avoids: -10 at x = 0, y = 10, b = 0.
    return """
        m = Model()
        x = m.addVar(ub=10, vtype=TVX.INTEGER)
        y = m.addVar(ub=10)
        b = m.addVar(vtype=TVX.BINARY)
        m.addConstr(x + y <= 12)
        m.setObjective(x - y + %r * b)
        """ % cost


def optimum_beyond_infinity(kind, upper, binary=False):
    # binary: one beside the row's side, which makes the model a MIP whose
    # integer is not x, solved by HiGHS on the default path.
    return """
        m = Model()
        x = m.addVar(ub=%s, vtype=%s)
        y = m.addVar(ub=1e8)
        z = m.addVar(vtype=TVX.BINARY) if %r else 0
        m.addConstr(1e-6 * x - 7e8 * y <= 1 + z)
        m.setObjective(x + z, TVX.MAXIMIZE)
        """ % (upper, kind, binary)


def free_integers_beside_indicators(first, second):
    # Two indicators on x3 over free integers in other units: x4 = 2 x5 - 3
    # falls without end (x0 = x3 = 0, x1 = -2, x2 = 1).
    return """
        m = Model()
        inf = TVX.INFINITY
        x = [m.addVar(lb=-3, ub=2, obj=-0.03, vtype=TVX.SEMIINT),
             m.addVar(lb=-inf, obj=0.02, vtype=TVX.INTEGER),
             m.addVar(lb=-inf, ub=3, obj=-0.01, vtype=TVX.INTEGER),
             m.addVar(vtype=TVX.BINARY),
             m.addVar(lb=-inf, ub=3, obj=-0.01, vtype=TVX.INTEGER),
             m.addVar(lb=-inf, vtype=TVX.INTEGER)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-0.03 * x[1] >= 0.05)
        m.addConstr(-10000.0 * x[2] - 10000.0 * x[0] - 30000.0 * x[3] - 20000.0 * x[1]
                    - 20000.0 * x[4] + 20000.0 * x[5] >= -30000.0)
        m.addConstr(30000.0 * x[3] - 30000.0 * x[0] - 30000.0 * x[1] - 60000.0 * x[2]
                    + 30000.0 * x[4] - 60000.0 * x[5] == -90000.0)
        m.addConstr(-21360000.0 * x[2] + 14240000.0 * x[3] <= -21360000.0)
        m.addGenConstrIndicator(x[3], True, %s)
        m.addGenConstrIndicator(x[3], True, %s)
        """ % (first, second)


def side_rounded_under_a_bound(unit):
    # x = unit * y. At z = 1 the equality solved exactly leaves x 8.9e-6
    # under its bound of 0.25 (its side's rounding over 0.0007973), where
    # -30000 x breaks the other row by 0.27 unless b pays 50; at x = 0.25 the
    # equality holds within 7e-9: 0.49975 at x = 0.25, b = 0, z = 1.
    return """
        m = Model()
        unit = %r
        y = m.addVar(lb=0.25 / unit, ub=100 / unit, obj=-0.001 * unit)
        b = m.addVar(obj=-50, vtype=TVX.BINARY)
        z = m.addVar(lb=-2, obj=0.5, vtype=TVX.INTEGER)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-1.49 * b - 30000 * unit * y <= -7500)
        m.addConstr(-1e9 * z + 0.0007973 * unit * y == -999999999.9998007)
        """ % unit


def side_rounded_inside_a_bound(cost):
    # At x5 = -2 and x7 = 5 the equality holds x6 at 2.9999763 exactly: its
    # side is 2.4e-10 off the decimal, which says 3, x6's bound, and the row
    # holds there within that, as a lazy cut of it takes it. The optimum is
    # at 3 where the cost favours the bound (9, not 8.9999288), at the exact
    # value where it does not. x7 is semi-integer: CBC on every path.
    return """
        m = Model()
        x5 = m.addVar(lb=-2, ub=3, vtype=TVX.INTEGER)
        x6 = m.addVar(ub=3, obj=%r)
        x7 = m.addVar(lb=2, ub=TVX.INFINITY, vtype=TVX.SEMIINT)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(5460000 * x5 + 30 * x7 - 1e-05 * x6 == -10919850.00003)
        """ % cost


def held_beside_4e9(x2):
    # max 100 x1 - 2 x0 - 1e10 x3 over a semi-continuous x1 in [2, 3].
    return """
        m = Model()
        x = [m.addVar(ub=1, obj=-2), m.addVar(lb=2, ub=3, obj=100, vtype=TVX.SEMICONT),
             m.addVar(%s), m.addVar(obj=-1e10)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(3 * x[1] + 0.5 * x[3] >= 5)
        m.addConstr(x[2] + x[0] >= -3)
        m.addConstr(3 * x[2] + 2 * x[0] >= -2)
        m.addConstr(-3 * x[0] - 2 * x[2] + 2 * x[1] == 4)
        m.addConstr(0.003 * x[0] <= 0.0001)
        m.addConstr(-1.5 * x[3] + 0.5 * x[2] - x[0] >= 0)
        m.addConstr(4e9 * x[0] - 0.0003 * x[1] >= -0.0006)
        """ % x2


def integer_cancelling_a_big_m_term(x1_lb):
    # max -x0 + 3 x1 - x3 with x0 <= -250000000050302: x3 = 1, x1 = x1_lb.
    return """
        m = Model()
        x0 = m.addVar(lb=-float("inf"), ub=-250000000050302, obj=-1, vtype=TVX.INTEGER)
        x1 = m.addVar(lb=%r, obj=3)
        x3 = m.addVar(obj=-1, vtype=TVX.BINARY)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-2.5e9 * x3 - 1e-5 * x0 + 0.001 * x1 <= 0.50102)
        m.addConstr(x1 + 2.25 * x3 <= 1)
        """ % x1_lb


def whole_column_beside_8e9(third, equality, objective=1):
    # Rows times third and equality, costs times objective. Optimum at x2 = 0
    # (the sets), x0 = -1, x3 = 1, x1 = 4.53e15, where every double is whole.
    return """
        m = Model()
        x0 = m.addVar(lb=-2, ub=3, obj=%(o)r * -3, vtype=TVX.INTEGER)
        x1 = m.addVar(lb=1, ub=float("inf"), obj=%(o)r * 3e-06, vtype=TVX.SEMIINT)
        x2 = m.addVar(lb=-TVX.INFINITY, ub=1, obj=%(o)r * -2, vtype=TVX.INTEGER)
        x3 = m.addVar(obj=%(o)r * -1e6, vtype=TVX.BINARY)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(3 * x0 >= -3)
        m.addConstr(-x2 - x0 - 2 * x3 <= 3)
        m.addConstr(%(t)r * (3 * x1 - 2 * x2 - 3 * x0) >= %(t)r * 6)
        m.addConstr(3 * x0 + 0.5 * x1 >= -1.1)
        m.addConstr(-0.04 * x3 <= 0)
        m.addConstr(%(e)r * (-3681000 * x3 + 8e9 * x2 + 1.767e-06 * x1 + 20420000 * x0)
                    == %(e)r * 7979580000.000007)
        m.addSOS(TVX.SOS_TYPE1, [x2, x1], [2, 4])
        m.addSOS(TVX.SOS_TYPE1, [x2, x0], [5, 9])
        """ % {"t": third, "e": equality, "o": objective}


# 1.767e-6 x1 == 8003681000.000007 at the optimum of whole_column_beside_8e9.
WHOLE_OPTIMUM = 3e-6 * 8003681000.000007 / 1.767e-6 + 3 - 1e6


# x is 0 or at least 2.5e-5; the row asks 1.875e-5 of it: -4 at y = 2.
SEMI_CONTINUOUS_IN_SMALL_UNITS = """
        m = Model()
        y = m.addVar(ub=3, obj=1, vtype=TVX.INTEGER)
        x = m.addVar(lb=2.5e-5, ub=float("inf"), obj=-240000, vtype=TVX.SEMICONT)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(8e11 * x >= 1.5e7)
        m.addConstr(y <= 2.5)
"""


def big_m_meeting_its_side(unit):
    # x3 in units of 1/unit: 1e9 z meets the last row's side at z = 1, which
    # leaves x3 <= (0.9999 + 1e-4 b1 + 1e-5 i7) / unit there.
    return """
        m = Model()
        b1 = m.addVar(vtype=TVX.BINARY, obj=2)
        b2 = m.addVar(vtype=TVX.BINARY, obj=-2)
        x3 = m.addVar(lb=%r, ub=%r, obj=%r)
        z = m.addVar(vtype=TVX.BINARY, obj=2)
        i6 = m.addVar(ub=1, obj=3, vtype=TVX.INTEGER)
        i7 = m.addVar(lb=-TVX.INFINITY, ub=1, obj=-1, vtype=TVX.INTEGER)
        i8 = m.addVar(lb=-TVX.INFINITY, obj=-0.5, vtype=TVX.INTEGER)
        i9 = m.addVar(lb=-TVX.INFINITY, ub=0, obj=1, vtype=TVX.INTEGER)
        m.addConstr(i8 + 2 * i9 == -1)
        m.addConstr(-2e-5 * z - 3e-5 * i7 >= -1.25e-5)
        m.addConstr(0.3679 * z + %r * x3 + 0.052 * i8 + 1e4 * b2 == 16010000.3159)
        m.addConstr(%r * x3 - 1e9 * z - 1e-4 * b1 - 1e-5 * i7 <= -999999999.0001)
        m.addGenConstrIndicator(b2, False, %r * x3 - 686100 * i6 == -686100)
        """ % (1 / unit, 4 / unit, 3 * unit, 1.6e7 * unit, unit, -686100 * unit)


def penalty_meeting_the_bound_row(objective_unit, p_unit):
    # The objective in units of 1/objective_unit, p in units of 1/p_unit:
    # -14/30 + 0.009 at b = 0, x3 = -14/3, x5 = 3, p = 0.
    return """
        m = Model()
        b = m.addVar(vtype=TVX.BINARY, obj=%r)
        x3 = m.addVar(lb=-TVX.INFINITY, ub=1, obj=%r)
        x5 = m.addVar(lb=-2, ub=3, obj=%r)
        p = m.addVar(obj=%r)
        m.addConstr(-x5 + 2 * b - %r * p <= -3)
        m.addGenConstrIndicator(b, True, 3 * b - 2 * x5 - x3 == -5)
        m.addGenConstrIndicator(b, False, -3 * x3 - 3 * x5 + b <= 5)
        """ % (objective_unit, 0.1 * objective_unit, 0.003 * objective_unit,
               1e8 * objective_unit * p_unit, 0.5 * p_unit)
def small_term_beside_a_wide_continuous_one(unit):
    # x in units of 1/unit. Scaled so that 2e9 x is 1, 0.38 z fell to 1.8e-10
    # and 0.05 z to 7.5e-10, which HiGHS's LP relaxation left out: every
    # point with w = 1 then needs v = 5, and the search stopped at 0.5. At
    # the optimum x = 2.5e-6, z = 1000 / 0.38.
    return """
        m = Model()
        w = m.addVar(vtype=TVX.BINARY)
        v = m.addVar(vtype=TVX.INTEGER, ub=5)
        x = m.addVar()
        z = m.addVar(ub=1e4)
        m.addConstr(%r * x + 0.38 * z + 1000 * v >= 6000)
        m.addConstr(%r * x + w + 0.5 * v <= 3.5)
        m.addConstr(%r * x - 120 * w + 0.05 * z - 30 * v <= 300)
        m.addConstr(z <= 1e4 * w)
        m.setObjective(10 * w - 0.001 * z + %r * x - 0.1 * v, TVX.MAXIMIZE)
        """ % (2e9 * unit, 1e6 * unit, 6e7 * unit, 1e3 * unit)


def ray_down_free_integers(unit, factor):
    # x0 in units of 1/unit, the first row times factor. The ray x0 = 3,
    # x5 = -5, x6 = -3 keeps every row and gains 9e14 from x0 = 19/7,
    # x3 = -4/7, x1 = 2/3, the rest 0. HiGHS's search took each node's
    # unbounded LP for open and dived down the free integers x5, x6; at its
    # time limit it queued that dive node by node, past 8 GB.
    return """
        m = Model()
        x = [m.addVar(ub=TVX.INFINITY, obj=%r, vtype=TVX.SEMICONT),
             m.addVar(lb=-2, ub=1, obj=3e14),
             m.addVar(lb=-3, ub=-1, obj=-1e14, vtype=TVX.SEMICONT),
             m.addVar(lb=-2, ub=4, obj=3e14),
             m.addVar(obj=-1e14, vtype=TVX.BINARY),
             m.addVar(lb=-TVX.INFINITY, ub=0, obj=-1, vtype=TVX.INTEGER),
             m.addVar(lb=-TVX.INFINITY, obj=2, vtype=TVX.INTEGER)]
        f = %r
        m.addConstr(-1e-05 * f * x[4] + 1e-05 * f * x[3] + 1e-05 * f * x[2]
                    - 2e-05 * f * %r * x[0] - 3.0000000000000004e-05 * f * x[5]
                    + 3.0000000000000004e-05 * f * x[6] == -6.000000000000001e-05 * f)
        m.addConstr(-3 * x[1] + %r * x[0] + 2 * x[3] + x[4] + 2 * x[2] + 3 * x[6] == 5)
        m.addConstr(x[4] - 3 * x[1] == -2)
        m.addConstr(0.5 * x[3] + x[1] <= 3)
        m.addConstr(%r * x[0] - 1.5 * x[6] - 2 * x[2] + 2 * x[3] <= 14.634)
        """ % (-3e14 / unit, factor, 1 / unit, 3 / unit, -2 / unit)
def term_under_the_rounding_of_a_big_m(vtype):
    # -0.003 x0 - 3e14 x1 reaches -0.009 only at x1 = 1, so the side went
    # to -3e14, the multiple of 3e14 below x0's window; -3e14 - 0.003 x0,
    # summed in doubles, met it at x0 = 1 too, and x0 was held there.
    return """
        m = Model()
        x0 = m.addVar(ub=1, obj=-3, vtype=%s)
        x1 = m.addVar(obj=1, vtype=TVX.BINARY)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-3e14 * x1 - 0.003 * x0 <= -0.009)
        """ % vtype


def row_broken_within_the_tolerance(factor, unit):
    # The set leaves x2 = 0, so x0 = 1 and x1 = 2/3 (x1 in units of unit)
    # and x5 = 0, and the big-M row, times factor, breaks at x4's bound of 0.25
    # by 6.7e-7 times factor: within the tolerance of the model's rows, and
    # x3 grows without end. The feasibility search of the unbounded
    # relaxation judged its point by CLP's tolerance too, which the row broke
    # in its own units only: INFEASIBLE there, UNBOUNDED ten times smaller.
    return """
        m = Model()
        factor, unit = %r, %r
        x0 = m.addVar(lb=-1, ub=2, vtype=TVX.INTEGER)
        x1 = m.addVar(ub=1 / unit)
        x2 = m.addVar(lb=-1, ub=1)
        x3 = m.addVar(obj=-1, vtype=TVX.INTEGER)
        x4 = m.addVar(lb=0.25, ub=1000)
        x5 = m.addVar(vtype=TVX.BINARY)
        m.addConstr(-x0 + 3 * unit * x1 == 1)
        m.addConstr(2 * x2 + 3 * unit * x1 == 2)
        m.addConstr(factor * x4 - 2.5e9 * factor * x5 + 1e-6 * factor * unit * x1
                    <= 0.25 * factor)
        m.addConstr(x5 + x2 <= 0.5)
        m.addSOS(TVX.SOS_TYPE1, [x0, x2], [4, 6])
        """ % (factor, unit)


def side_of_1_beside_1e10(vtype, lb):
    # 1e10 x1 >= 1 holds x1 at 1e-10 or more. Scaled down to x1 >= 1e-10,
    # the row's side lay within the engines' absolute tolerance, which met
    # it at x1 = 0, where the row as given breaks by all its side: HiGHS's
    # answer was refused, and CBC's candidate with it, a semi-continuous
    # x1's switch u held at 1e-16 (INFEASIBLE; the optimum is 1 at x2 = 1).
    return """
        m = Model()
        x1 = m.addVar(lb=%r, ub=1e6, vtype=%s)
        x2 = m.addVar(ub=1, obj=1, vtype=TVX.INTEGER)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(1e10 * x1 >= 1)
        """ % (lb, vtype)


# A model's answer in MODELS that is a status with no optimum.
UNBOUNDED = "UNBOUNDED"
INFEASIBLE = "INFEASIBLE"

# source, known optimum (or UNBOUNDED, INFEASIBLE).
MODELS = {
    # Scaled so that its largest coefficient was 1, the row held y at
    # 1e-9, which HiGHS dropped: 5 instead of 6.
    "big_m_beside_a_small_term": ("""
        m = Model()
        z = m.addVar(vtype=TVX.BINARY)
        x = m.addVar(ub=100)
        y = m.addVar(ub=1000)
        m.addConstr(x - 0.001 * y - 1e6 * z <= 5)
        m.addConstr(z <= 0)
        m.setObjective(1 * x, TVX.MAXIMIZE)
        """, 6),
    # Numerical trouble in HiGHS's simplex once x was scaled to 1e-9.
    "wide_row": ("""
        m = Model()
        x = m.addVar(ub=10)
        y = m.addVar(ub=10)
        m.addConstr(x + 1e9 * y <= 100)
        m.setObjective(-x - 2 * y)
        """, -10.00000018),
    "big_m_1e7": (big_m(1e7), -2),
    "big_m_1e8": (big_m(1e8), -2),
    "big_m_5e8": (big_m(5e8), -2),
    "big_m_1e10": (big_m(1e10), -2),
    # UNBOUNDED on every path.
    "free_variable_in_a_wide_equality": ("""
        m = Model()
        x0 = m.addVar(lb=-5, ub=100)
        x6 = m.addVar(lb=-TVX.INFINITY)
        m.addConstr(-6e8 * x0 - 0.004 * x6 == -7838033569.1205225)
        m.setObjective(-6 * x6)
        """, -1.625705035368078e13),
    # INFEASIBLE on CBC, numerical trouble on HiGHS.
    "tiny_term_beside_a_large_one": ("""
        m = Model()
        z = m.addVar(ub=1)
        y = m.addVar(ub=1e4)
        w = m.addVar(vtype=TVX.BINARY)
        m.addConstr(1e6 * z + 1e-3 * y <= 5)
        m.setObjective(-y - w)
        """, -5001),
    # -20.5 at x0 = -2.8e-8.
    "wide_row_bounding_a_column": ("""
        m = Model()
        x0 = m.addVar(ub=10)
        x1 = m.addVar(ub=10)
        m.addConstr(1e9 * x0 + 2.88 * x1 <= 1.02)
        m.addConstr(1.86 * x0 + 2.86 * x1 <= 48.36)
        m.setObjective(-1.02 * x0 - 2.05 * x1)
        """, -1.02 * 0 - 2.05 * 1.02 / 2.88),
    # INFEASIBLE, although 0 is feasible.
    "feasible_at_zero": ("""
        m = Model()
        x = m.addVar(ub=10)
        y = m.addVar(ub=10)
        z = m.addVar(ub=10)
        m.addConstr(1.8 * x - 0.73 * y - 0.13 * z <= 5.35)
        m.addConstr(35345999.513115555 * x + 2.69 * y + 1.07 * z <= 25.12)
        m.setObjective(1.4 * x - 2.2 * y - 0.12 * z)
        """, -2.2 * 25.12 / 2.69),
    # An SOS member in megatonnes: 4e-6 at most, which the sets and the
    # answer check took for 0 beside the other member's 1: -7.
    "sos_member_in_small_units": ("""
        m = Model()
        x = m.addVar(ub=4e-6, obj=-1e6)
        y = m.addVar(ub=1, obj=-3)
        m.addSOS(TVX.SOS_TYPE1, [x, y], [1, 2])
        """, -4),
    # The same member without a bound: its row says what 1 is.
    "sos_member_held_in_small_units_by_a_row": ("""
        m = Model()
        x = m.addVar(obj=-1e6)
        y = m.addVar(ub=1, obj=-3)
        m.addConstr(1e6 * x <= 4)
        m.addSOS(TVX.SOS_TYPE1, [x, y], [1, 2])
        """, -4),
    # A penalty scaled to 1e6 pushed the others under CLP's tolerance: 0.
    "penalty_1e11": (penalty(1e11), -10),
    "penalty_1e13": (penalty(1e13), -10),
    "penalty_1e19": (penalty(1e19), -10),
    # CLP solves no LP with a cost of 1e19: INFEASIBLE on the CBC path.
    "penalty_1e19_paid": ("""
        m = Model()
        s = m.addVar(ub=5, obj=1e19)
        y = m.addVar(ub=4, obj=1e-5)
        m.addConstr(s >= 3)
        """, 3e19),
    # CLP's dual simplex took the relaxation, the one point x0 = 4, x2 = 1,
    # x5 = 5, for infeasible beside a cost of 1e15 or more: INFEASIBLE on
    # the CBC path.
    "penalty_paid_at_the_only_point": ("""
        m = Model()
        x = []
        x.append(m.addVar(lb=1, ub=4, obj=-3000.0, vtype=TVX.SEMICONT))
        x.append(m.addVar(ub=1, obj=-300.0, vtype=TVX.BINARY))
        x.append(m.addVar(ub=1, obj=0.2, vtype=TVX.BINARY))
        x.append(m.addVar(ub=4, obj=1e-05))
        x.append(m.addVar(lb=-TVX.INFINITY, ub=1, obj=-30.0))
        x.append(m.addVar(ub=5, obj=1e19))
        m.addConstr(x[2] + 3 * x[4] + x[5] == 6)
        m.addConstr(2 * x[4] - x[2] - x[0] + 3 * x[1] <= -5)
        m.addConstr(2 * x[2] >= -3)
        m.addGenConstrIndicator(x[1], True, -3 * x[2] + x[4] >= -6)
        """, 5e19 - 3000 * 4 + 0.2),
    # A penalty of 3.59e14 on x6 >= 5000 - x1 where x1 <= 2 (by hand, in the
    # model's units before the objective was multiplied by 0.359: x1 = 2,
    # x6 = 4998, x3 = 1, x4 = 0.25). CLP's dual simplex found its LPs
    # infeasible: TarvexError -1 on the CBC path.
    "penalty_beside_a_big_m_in_other_units": ("""
        m = Model()
        x = []
        x.append(m.addVar(lb=-TVX.INFINITY, ub=3.0, obj=0.00359, vtype=TVX.INTEGER))
        x.append(m.addVar(lb=1000.0, ub=10000000.0, obj=0.0, vtype=TVX.SEMICONT))
        x.append(m.addVar(ub=1.0, obj=-0.359, vtype=TVX.BINARY))
        x.append(m.addVar(ub=1.0435145570280704, obj=-3.4402970000000005e-06))
        x.append(m.addVar(lb=24999.999999999996, ub=49999.99999999999,
                          obj=-3.5900000000000007e-12))
        x.append(m.addVar(ub=1.0, obj=0.359, vtype=TVX.BINARY))
        x.append(m.addVar(obj=359000000000000.0))
        m.addConstr(-0.13128710000000002 * x[3] >= -0.548)
        m.addConstr(175.5 * x[1] + 17.55 * x[6] >= 877500000.0)
        m.addConstr(1.0 * x[1] + 1000.0 * x[0] <= 8000000.0)
        m.addConstr(3.8000000000000003 * x[4] - 950000000000000.0 * x[5] - 38.0 * x[2]
                    + 36.415400000000005 * x[3] <= 95038.0)
        m.addConstr(695.2500000000001 * x[2] + 309.0 * x[5] + 0.309 * x[1] <= 618.0)
        m.addConstr(95830.0 * x[3] + 100000.0 * x[0] >= 50000.0)
        m.addGenConstrIndicator(x[2], True, -0.0028749 * x[3] + 0.003 * x[2] - 2e-06 * x[1]
                                + 0.001 * x[0] <= -0.006)
        m.addGenConstrIndicator(x[2], True, 0.001 * x[1] + 0.9583 * x[3] - 3.0 * x[0] == 3.0)
        """, 0.359 * (1e19 * 4998 - 1e-5 - 1e-6 * 0.25)),
    # Costs all under the engines' absolute tolerance: an objective in
    # nanodollars is still an objective.
    "tiny_costs": ("""
        m = Model()
        x = m.addVar(ub=10, vtype=TVX.INTEGER)
        y = m.addVar(ub=10)
        m.addConstr(x + y >= 3.5)
        m.setObjective(1e-9 * x + 3e-9 * y)
        """, 4e-9),
    # A small cost over a wide range beside larger costs: 3e-7 is worth 0.15
    # over the column's bounds.
    "small_cost_over_a_wide_range": ("""
        m = Model()
        x = m.addVar(lb=-2e5, ub=3e5, obj=3e-7)
        y = m.addVar(ub=3, obj=0.03, vtype=TVX.INTEGER)
        m.addConstr(y + 1e-9 * x <= 2.5)
        m.ModelSense = TVX.MAXIMIZE
        """, 0.15),
    # The ray x4 = -1, x5 = -0.2 of the cone LP came with noise of 1e-10 on
    # x1, which the row of 1.8e6 turned into a break beyond the primal
    # tolerance: no ray, and CBC found no answer for the relaxation.
    "ray_beside_noise_on_a_wide_row": ("""
        m = Model()
        x = []
        x.append(m.addVar(lb=-TVX.INFINITY, ub=0.01, obj=-10.0))
        x.append(m.addVar(lb=-TVX.INFINITY, ub=0.9999999, obj=0.3, vtype=TVX.INTEGER))
        x.append(m.addVar(lb=0.01639344262295082, ub=0.04918032786885246, obj=-12.2,
                          vtype=TVX.SEMICONT))
        x.append(m.addVar(lb=500.0, ub=2000.0, obj=-0.0004, vtype=TVX.SEMICONT))
        x.append(m.addVar(lb=-TVX.INFINITY, obj=0.2, vtype=TVX.INTEGER))
        x.append(m.addVar(lb=-TVX.INFINITY, ub=-3.0, vtype=TVX.INTEGER))
        x.append(m.addVar(ub=5e-07))
        m.addConstr(0.02 * x[3] <= 30.0)
        m.addConstr(-20.0 * x[3] - 1830000.0 * x[2] - 10000.0 * x[1] - 1000000.0 * x[0] <= -20000.0)
        m.addConstr(-183.0 * x[2] + 1.0 * x[1] + 0.002 * x[3] >= -2.0)
        m.addConstr(80.0 * x[0] - 0.0032 * x[3] + 0.8 * x[1] >= -1.6)
        m.addConstr(1.26 * x[4] - 6.3 * x[5] + 1260000.0 * x[6] >= 16.065)
        m.addSOS(TVX.SOS_TYPE1, [x[1], x[2], x[3]], [4, 7, 9])
        """, UNBOUNDED),
    # x rises along the ray x = 1, w = -0.0072 from x = 0.625, w = 0, z = 1.
    # The search for that point stopped at z = 1e-10, within the integrality
    # tolerance, where the last row holds; CBC's check, z fixed at 0, found
    # the row broken by 3.24e-8 and dropped the point with its node: the
    # part was taken for one without a point, OPTIMAL 1011.29.
    "ray_whose_point_has_a_binary_held_at_1e-10": ("""
        m = Model()
        gap = m.addVar(ub=0)
        y = m.addVar(lb=2, ub=TVX.INFINITY, obj=3, vtype=TVX.SEMIINT)
        x = m.addVar(lb=0.625, ub=TVX.INFINITY, obj=3.2, vtype=TVX.SEMICONT)
        w = m.addVar(lb=-TVX.INFINITY, ub=0.009, obj=331.2)
        s = m.addVar(lb=100, ub=400, obj=0.01, vtype=TVX.SEMICONT)
        u = m.addVar(ub=4.1e6, obj=0.000243)
        z = m.addVar(vtype=TVX.BINARY, obj=-3)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(0.01 * gap + 0.03 * y + 0.0001 * s + 0.016 * x + 2.208 * w <= 0.17)
        m.addConstr(7.8732e-06 * u - 324 * z - 3.24e-10 * s <= -3.24e-08)
        m.addSOS(TVX.SOS_TYPE2, [s, gap, x], [1, 5, 6])
        """, UNBOUNDED),
    # The one point: x0 = 1, x1 = -1, x3 = 1, where the last row's activity
    # rounds to its side, whose ulp is 1.9e-6. At x0 = 1 the row says x1 -
    # 1e-6 x3 <= -1.0000019, which CBC's check took exactly: the point broke
    # it by 9e-7, and CBC answered INFEASIBLE.
    "big_m_inequality_met_to_its_side_s_rounding": ("""
        m = Model()
        x = [m.addVar(vtype=TVX.BINARY, obj=-1), m.addVar(lb=-TVX.INFINITY, ub=3, obj=1),
             m.addVar(vtype=TVX.BINARY), m.addVar(lb=-2, ub=TVX.INFINITY, obj=-2),
             m.addVar(ub=3, obj=1, vtype=TVX.INTEGER)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(x[0] - 3 * x[3] + 3 * x[2] + x[4] == -2)
        m.addConstr(-12 * x[2] + 6 * x[0] <= 6)
        m.addConstr(-1.5 * x[2] + 0.5 * x[1] + x[4] == -0.5)
        m.addConstr(-2 * x[3] - 14 * x[2] - 0.006 * x[0] >= -2.006)
        m.addConstr(x[1] - 1e10 * x[0] - 1e-6 * x[3] <= -10000000001.000002)
        """, -4),
    # A ray whose cost, 1.4e-10 per unit of x5, lies within the dual
    # tolerance, which CLP follows out even unscaled: it is still a ray.
    "ray_within_the_dual_tolerance_that_clp_follows": ("""
        m = Model()
        x = []
        x.append(m.addVar(ub=1.0, obj=-1.0, vtype=TVX.BINARY))
        x.append(m.addVar(ub=1.0, obj=-2.0, vtype=TVX.BINARY))
        x.append(m.addVar(lb=-2.0, ub=4.0, obj=1.0, vtype=TVX.INTEGER))
        x.append(m.addVar(lb=1.0, obj=3.0, vtype=TVX.SEMIINT))
        x.append(m.addVar(lb=-2.0, ub=1.0, obj=2.0))
        x.append(m.addVar(lb=-TVX.INFINITY, ub=0.0, obj=1.439206378178204e-10))
        x.append(m.addVar(ub=10000.0, obj=0.001))
        x.append(m.addVar(ub=1.0, obj=1000.0, vtype=TVX.BINARY))
        m.addConstr(-2.0 * x[4] - 2.0 * x[2] <= -5.0)
        m.addConstr(5.949 * x[0] - 5.949 * x[3] - 17.847 * x[2] == -71.388)
        m.addConstr(2.17e-05 * x[5] <= 0.0)
        m.addConstr(-4e-08 * x[5] - 100.0 * x[2] >= -400.0)
        m.addConstr(-4.3e-07 * x[5] - 4.3 * x[1] >= -4.3)
        m.addConstr(9500.0 * x[6] + 3515000000.0 * x[7] >= 4750.0)
        m.addGenConstrIndicator(x[0], False, -0.0014 * x[1] - 0.0042 * x[4] - 0.0028 * x[3]
                                + 0.0028 * x[2] <= -0.0042)
        m.addGenConstrIndicator(x[0], False, 200000.0 * x[0] - 300000.0 * x[4] - 100000.0 * x[1]
                                - 100000.0 * x[2] + 300000.0 * x[3] <= 400000.0)
        """, UNBOUNDED),
    # x1 and x4 may fall without end while x9 makes up their terms of 1e-7 in
    # row 3; but x9 is bounded (row 0), which its move of 1e-7 per unit broke
    # by CLP's primal tolerance and no more: taken for a ray, UNBOUNDED. By
    # hand: x9 = 74998 at x0 = 75000, rows 2 and 3 then fix x4 = -749979775009.
    "ray_that_breaks_a_row_by_the_primal_tolerance": ("""
        m = Model()
        x = []
        x.append(m.addVar(lb=2, ub=150000.0, obj=3, vtype=TVX.SEMIINT))
        x.append(m.addVar(lb=-TVX.INFINITY, ub=4))
        x.append(m.addVar(ub=1, obj=-1, vtype=TVX.BINARY))
        x.append(m.addVar(lb=1, ub=150000.0, obj=-1, vtype=TVX.SEMICONT))
        x.append(m.addVar(lb=-TVX.INFINITY, obj=-3, vtype=TVX.INTEGER))
        x.append(m.addVar(ub=10, obj=-2.5))
        x.append(m.addVar(ub=1, obj=-3, vtype=TVX.BINARY))
        x.append(m.addVar(lb=0.25, ub=1000.0, obj=0.001))
        x.append(m.addVar(ub=1, obj=-1000.0, vtype=TVX.BINARY))
        x.append(m.addVar(lb=-TVX.INFINITY, obj=2, vtype=TVX.INTEGER))
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-x[3] - 2 * x[2] + x[0] - x[9] >= 2)
        m.addConstr(2 * x[4] <= 0)
        m.addConstr(x[3] + 3 * x[0] - x[2] - x[4] + x[1] == 12)
        m.addConstr(-3e-07 * x[0] + 1e-07 * x[4] + 1e-07 * x[2] - 2e-07 * x[3] + 1e-07 * x[1]
                    + 2 * x[9] == -6e-07)
        m.addConstr(x[3] + x[0] <= 75000.0)
        m.addConstr(x[5] + 10000.0 * x[6] + 0.001 * x[0] >= 1.003)
        m.addConstr(x[7] - 2500000000.0 * x[8] - 1e-06 * x[6] - 0.0001 * x[2] <= 0.25)
        m.addGenConstrIndicator(x[2], True, -3 * x[3] <= 3)
        m.addGenConstrIndicator(x[2], True, x[0] + 3 * x[3] + x[4] <= 2)
        """, 3 * 75000 + 3 * 749979775009 + 0.001 * 0.25 + 2 * 74998),
    # A penalty of 9e11 on a slack of a row beside a 1e14 big-M: CLP's primal
    # simplex weighed infeasibility below that cost and found no answer.
    "penalty_beside_a_big_m": ("""
        m = Model()
        lb = [0, 1, -649.3506493506494, 0, 0, 0, 0, 0, -10]
        ub = [7.8125, 4, 974.025974025974, 1, 1, 1e4, 1, float("inf"), -9]
        obj = [0.0005346816, -20.886, 0, -0.6962, 0, 1740.5, -348100, -918984000000, -1392.4]
        kind = "CSCBBCBCI"
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(9)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(x[4] <= 3)
        m.addConstr(-1000 * x[1] + 1000 * x[4] + 3000 * x[3] + 384 * x[0] + 3.08 * x[2] >= 2000)
        m.addConstr(-7.248 * x[4] + 0.927744 * x[0] + 2.416 * x[3] == 4.832)
        m.addConstr(-480000 * x[4] - 61440 * x[0] >= -320000)
        m.addConstr(1e4 * x[5] - 1e14 * x[6] + 10 * x[1] - 4e5 * x[7] <= 30)
        m.addConstr(12 * x[6] + 12 * x[4] + 12 * x[3] == 0)
        m.addConstr(6 * x[6] + 4 * x[3] - 6 * x[8] == 60)
        m.addConstr(1000 * x[5] >= 750)
        """, -17162010970.622215),
    # An equality over integers with terms of 5e6: the relaxation's x3 =
    # 1 + 3e-9 is integral within the tolerance, its rounding breaks the row
    # by 0.0145, and CBC's check dropped the node with the optimum: INFEASIBLE.
    "equality_of_integers_beside_large_terms": ("""
        m = Model()
        lb = [0, -2, -float("inf"), 0, -float("inf"), -float("inf")]
        ub = [float("inf"), 4, 4, 4, float("inf"), 3]
        obj = [3, -1, 2, 0, 1, 0]
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=TVX.INTEGER) for j in range(6)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(0.01 * x[2] - 0.02 * x[3] >= -0.04)
        m.addConstr(x[3] + 3 * x[2] - x[1] >= -12)
        m.addConstr(2 * x[0] + x[1] + x[3] + 2 * x[2] <= 9)
        m.addConstr(2e-6 * x[1] >= 6e-6)
        m.addConstr(x[4] + 2 * x[5] == 8)
        m.addConstr(x[0] + 0.5 * x[5] == 4.5)
        m.addConstr(-3280000 * x[5] + 4560000 * x[3] - 0.0145 * x[2] + 7e-6 * x[0]
                    == -5279999.9709789995)
        """, 4),
    # 3 x1 + 0.5 x3 == 0 holds x1 = x3 = 0; CLP met it at x3 = 1.7e-9, which
    # the 7200 x3 of the last row turned into x2 = 1, worth 10 in a penalty
    # of 1e6 on x3: 5.998 where no exact point gives more than -4.
    "forcing_row_beside_a_big_m": ("""
        m = Model()
        x = [m.addVar(ub=4, obj=-2, vtype=TVX.INTEGER), m.addVar(ub=3, vtype=TVX.INTEGER),
             m.addVar(ub=1, obj=10), m.addVar(obj=-1e6)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(3 * x[1] + 0.5 * x[3] == 0)
        m.addConstr(-2 * x[2] + 3 * x[1] <= 3)
        m.addConstr(x[1] + x[0] >= 2)
        m.addConstr(x[1] - x[0] == -2)
        m.addConstr(x[1] + 0.5 * x[2] + 0.5 * x[0] + 0.5 * x[3] <= 1.5)
        m.addConstr(3 * x[1] + x[0] - 2 * x[3] <= 2)
        m.addConstr(1.25e-5 * x[2] - 320 * x[0] + 2e9 * x[1] - 7200 * x[3] == -640)
        """, -4),
    # In its own units x4 >= 0.25 and x4 + 1e-5 x1 <= 0.25002 - 1e4 x5 with
    # x1 = 3 at the rounded root point leave no x4 and no other point either.
    # Here x4 is in units of 1/129: the completion of that rounding held it
    # 8e-8 below its bound, within CLP's tolerance, and at the bound the row
    # broke by 1e-5: OPTIMAL 15.0025.
    "completion_below_a_bound_in_small_units": ("""
        m = Model()
        lb = [-TVX.INFINITY, 0, 0, 0, 0.25 / 129, 0]
        ub = [3, 4 / 3504, 1, 1, 100 / 129, 1]
        obj = [3, 10512, 3, -3, 1.29, -50]
        kind = "ISBBCB"
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(6)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(1e7 * x[3] + 7.008e10 * x[1] + 3e7 * x[0] + 1e7 * x[2] == 1e8)
        m.addConstr(x[3] - 3 * x[0] + 3504 * x[1] + 2 * x[2] >= -7)
        m.addConstr(129 * x[4] - 1e4 * x[5] + 1e-6 * x[3] + 0.03504 * x[1] <= 0.25002)
        m.addConstr(41300 * x[5] + 123900 * x[2] + 82600 * x[0] - 15983100 * x[4] >= 130095)
        m.addConstr(2250 * x[5] + 3000 * x[2] + 10512000 * x[1] + 1000 * x[0] >= 8750)
        m.addConstr(-658 * x[3] - 91672.56 * x[4] + 3290 * x[5] <= 1467.34)
        m.addConstr(4.68399 * x[4] + 0.1866 * x[3] - 0.06834 * x[2] - 19972.8 * x[1]
                    <= -11.3852225)
        m.addGenConstrIndicator(x[2], True, 2e6 * x[3] - 3.504e9 * x[1] - 3e6 * x[0] >= -8e6)
        m.addGenConstrIndicator(x[2], False, -1.39 * x[3] + 9741.12 * x[1] >= 5.56)
        """, INFEASIBLE),
    # x2 earns 1.3e8 per unit within [0, 9.4e-7], but only once x3 = 1, which
    # costs more (125 - 300): 1650 at x2 = 0. CLP kept x2 at 1e-12 with x3 = 0,
    # which in the row of 8e7 breaks it by 8e-5, and every candidate of the
    # CBC paths was refused: INFEASIBLE.
    "continuous_column_in_small_units_held_by_a_row_of_8e7": ("""
        m = Model()
        x0 = m.addVar(lb=-2, ub=4, obj=300, vtype=TVX.INTEGER)
        x1 = m.addVar(obj=150)
        x2 = m.addVar(ub=9.441087613293051e-07, obj=1.324e8)
        x3 = m.addVar(obj=-300, vtype=TVX.BINARY)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(x1 <= 3)
        m.addConstr(80552160 * x2 - 56277000 * x3 <= 0)
        """, 1650),
    # x5 grows without end from x0 = 0, x1 = 2, on = 1. The search for a point
    # kept the rows the ray enters (the last two) as free rows, which CBC's
    # mixed-integer rounding read as constraints: x1 <= 4e-6 on (x1 <= 4 x5 <=
    # 4e-6 x0) cut off every point, INFEASIBLE.
    "ray_entering_rows_beside_a_variable_bound": ("""
        m = Model()
        x0 = m.addVar(vtype=TVX.BINARY)
        x1 = m.addVar(ub=3)
        x2 = m.addVar(ub=1)
        x5 = m.addVar(obj=1)
        on = m.addVar(vtype=TVX.BINARY)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(x1 <= 3 * on)
        m.addConstr(x0 + x1 >= 2)
        m.addConstr(4 * x5 - x1 >= -3)
        m.addConstr(1e6 * x5 - x0 >= -1)
        m.addSOS(TVX.SOS_TYPE2, [x0, x2, x1], [1, 2, 3])
        """, UNBOUNDED),
    # x9 - 1e4 x10 - 1e-5 x6 + 1e-4 x7 - x13 <= -1e-5 in other units: x13 =
    # -1e4 needs x9 <= -9e-5, below its bound. The completion of the rounded
    # root point held x9 1e-10 under its bound 0, where 1e11 x9 made up the
    # break, and beside 1e9 x10 and 1e5 x13 at the bound the row broke by 10
    # within its size: -10005.5. x13 = -9999 at x9 = 0.9999e-6: -10004.51.
    "completion_beside_cancelling_big_m_terms": ("""
        m = Model()
        lb = [0, 0, 0, 0, 0, 0, 0, 0, 1e-4, 0, 0, 0, 0, -TVX.INFINITY]
        ub = [1, 1, 1, 3 / 0.308, 4, TVX.INFINITY, 1, 1, 3e-4, 2.5e-6, 1, 5000, 1,
              TVX.INFINITY]
        obj = [-1e8, 1e8, 2e8, 0, 2e8, 0, -2e8, -3e8, 2e12, -1e12, 5e7, -200, 1e8, 1e8]
        kind = "BBBCSCBBSCBCBI"
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(14)]
        m.addConstr(4e10 * x[5] + 8e4 * x[6] + 1.2e5 * x[7] + 8e4 * x[2] + 8e4 * x[4]
                    - 12320 * x[3] + 1.2e9 * x[8] - 4e4 * x[0] <= 2e5)
        m.addConstr(1e11 * x[9] - 1e9 * x[10] - x[6] + 10 * x[7] - 1e5 * x[13] <= -1)
        m.addConstr(9.018 * x[11] - 1668330000 * x[12] <= 4.509)
        m.addSOS(TVX.SOS_TYPE1, [x[4], x[3], x[7]], [4, 5, 6])
        """, -1000451000000.0),
    # x7 >= 0.25 meets 5000 x7 - 1.25e13 x8 - 0.005 x6 - 0.5 x2 <= 1250 with
    # x2 = x6 = x8 = 0, where the optimum lies; a knapsack cover of the row,
    # summed under the rounding of 1.25e13, cut that off: 334806.975.
    "knapsack_row_beside_a_big_m": ("""
        m = Model()
        inf = TVX.INFINITY
        lb = [2, -inf, 0, 0.1, -inf, 0, 0, 0.25, 0, -inf]
        ub = [150000, 0.04314994606256742, 1, 15000, inf, 0.02, 1, 1000, 1, inf]
        obj = [83700, 0, -27900, -279000, -83700, -34875000, -83700, 27.9, -27900000, 55800]
        kind = "NCBSICBCBI"
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(10)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-0.2 * x[3] - 0.04 * x[2] + 0.02 * x[0] - 0.02 * x[9] >= 0.04)
        m.addConstr(0.134 * x[4] <= 0)
        m.addConstr(73000 * x[3] + 21900 * x[0] - 7300 * x[2] - 7300 * x[4] + 676710 * x[1]
                    == 87600)
        m.addConstr(-4.2e-08 * x[0] + 1.4e-08 * x[4] + 1.4e-08 * x[2] - 2.8e-07 * x[3]
                    + 1.2978e-06 * x[1] + 2.8e-08 * x[9] == -8.4e-08)
        m.addConstr(7100 * x[3] + 710 * x[0] <= 53250000)
        m.addConstr(500 * x[5] + 10000 * x[6] + 0.001 * x[0] >= 1.003)
        m.addConstr(5000 * x[7] - 1.25e13 * x[8] - 0.005 * x[6] - 0.5 * x[2] <= 1250)
        m.addGenConstrIndicator(x[2], True, -9e6 * x[3] <= 9e5)
        m.addGenConstrIndicator(x[2], True, 5860 * x[0] + 175800 * x[3] + 5860 * x[4] <= 11720)
        """, 348687.225),
    # In 3 x4 + 2 x1 + 2 x3 == 7 the semi-continuous x1 moves too, yet x3
    # passed for the row's one continuous column and was fixed at 0.5:
    # 10.03 where x1 = 2.5, x3 = 1 give 20.025; with the other rows of the
    # model, whose x3 must be 0, INFEASIBLE.
    "semi_continuous_beside_the_one_continuous_column": ("""
        m = Model()
        x1 = m.addVar(lb=2, ub=float("inf"), obj=0.01, vtype=TVX.SEMICONT)
        x3 = m.addVar(ub=1, obj=20)
        x4 = m.addVar(vtype=TVX.BINARY)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(3 * x4 + 2 * x1 + 2 * x3 == 7)
        """, 20.025),
    "semi_continuous_beside_a_big_m_equality": ("""
        m = Model()
        x = [m.addVar(obj=-2e-5, vtype=TVX.BINARY),
             m.addVar(lb=2, ub=float("inf"), obj=0.01, vtype=TVX.SEMICONT),
             m.addVar(obj=-0.03, vtype=TVX.BINARY), m.addVar(ub=1, obj=20),
             m.addVar(obj=-3e-7, vtype=TVX.BINARY), m.addVar(obj=-1e19)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(1e13 * x[3] - 3e13 * x[0] - 1e13 * x[4] == -1e13)
        m.addConstr(1e6 * x[2] - 2e6 * x[1] + 1e9 * x[5] >= -6e6)
        m.addConstr(x[2] - x[1] == -1)
        m.addConstr(3 * x[4] + 2 * x[1] + 2 * x[3] == 7)
        """, -0.0100003),
    # x4 + x0 + 2 x2 + 2 x3 == 13 with x0 held at 0: x4 was fixed at 1
    # beside the semi-continuous x2, which costs 3e16.
    "semi_continuous_beside_penalty_costs": ("""
        m = Model()
        x = [m.addVar(ub=1, obj=2e16), m.addVar(lb=-2, obj=-2e15),
             m.addVar(lb=2, ub=float("inf"), vtype=TVX.SEMICONT),
             m.addVar(lb=2, ub=4, vtype=TVX.SEMIINT), m.addVar(ub=1, obj=-3e16),
             m.addVar(obj=-1e12)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-1e14 * x[0] == 0)
        m.addConstr(-3 * x[0] - 3 * x[3] <= -12)
        m.addConstr(2e-4 * x[1] - 2e-4 * x[4] + 3e-4 * x[0] + 1e-4 * x[2] + 0.1 * x[5] >= -6e-4)
        m.addConstr(x[4] + x[0] + 2 * x[2] + 2 * x[3] == 13)
        """, 4e15),
    # x is 0 or at least 2.5e-5, and the row asks 1.875e-5 of it: CBC's
    # feasibility pump took x = 1.875e-5 with its switch off, which broke
    # the switch's set, and the answer check's tolerance on the bound let
    # it pass: -2.5.
    "semi_continuous_in_small_units_between_0_and_its_bound": (SEMI_CONTINUOUS_IN_SMALL_UNITS, -4),
    # The same from a start that gives y alone: the LP that completes it
    # left the switch at 0.75, keeping no set, and the start at -2.5 cut
    # off the optimum.
    "semi_continuous_in_small_units_completing_a_start": (
        SEMI_CONTINUOUS_IN_SMALL_UNITS + "        y.Start = 2\n", -4),
    # The relaxation is unbounded, and CLP answered nothing for one of its
    # parts: TarvexError -1. Whichever member of the set is nonzero, or
    # none, the rows ask integers for a half, x1 for less than 0, or x8 and
    # x9 for values beyond their bounds: no point.
    "unbounded_relaxation_with_a_part_clp_cannot_solve": ("""
        m = Model()
        inf = float("inf")
        lb = [2, 1, -inf, -inf, -inf, 0, 0, 0, -inf, 0]
        ub = [inf, inf, inf, 4, inf, inf, 100, 1, 0, inf]
        obj = [1, 0, -2, 1, 0, 3, 0.001, -0.5, 1, 1]
        kind = "SNICICCBII"
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(10)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(1e13 * x[0] + 1e13 * x[4] + 2e13 * x[5] + 3e13 * x[1] + 3e13 * x[2]
                    - 1e13 * x[3] + 2e13 * x[8] >= 7e13)
        m.addConstr(-x[4] - x[3] + x[2] - 3 * x[5] == -3)
        m.addConstr(3 * x[2] - 2 * x[4] - 3 * x[1] + 3 * x[3] + 2 * x[8] - x[9] == -4)
        m.addConstr(3 * x[5] - 3 * x[4] + x[9] >= -3)
        m.addConstr(-2 * x[3] + 3 * x[5] + 3 * x[4] + x[2] - 2 * x[1] - 3 * x[0] == 0)
        m.addConstr(x[6] - 1e10 * x[7] + 1e-6 * x[4] <= 0.001001)
        m.addSOS(TVX.SOS_TYPE1, [x[3], x[0], x[4], x[2]], [1, 2, 3, 6])
        """, INFEASIBLE),
    # The next three are models whose own units every path solved, in other
    # units. Their indicator rows, of coefficients up to 1.4e12, were stated
    # unscaled: CLP met the rows of the one below 11% short of a side, and
    # the search ended INFEASIBLE (8 in its own units, the objective times
    # 10 here, at x3 = -4 times 5e-5).
    "indicator_row_of_1e12_in_other_units": ("""
        m = Model()
        x = [m.addVar(vtype=TVX.BINARY), m.addVar(obj=-10.0, vtype=TVX.BINARY),
             m.addVar(obj=-3940000.0, vtype=TVX.SEMICONT),
             m.addVar(lb=-TVX.INFINITY, ub=0.00015, obj=-400000.0)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-1428.0 * x[3] >= -0.0476)
        m.addConstr(126120000000.0 * x[3] + 3726846000000.0 * x[2] + 6306000.0 * x[0]
                    <= 44142000.0)
        m.addConstr(-123510.0 * x[0] - 8110490000.0 * x[2] + 1646800000.0 * x[3]
                    + 41170.0 * x[1] >= -329360.0)
        m.addGenConstrIndicator(x[1], True, 1359300000000.0 * x[2] + 4600000.0 * x[1]
                                - 6900000.0 * x[0] == 6900000.0)
        """, 80),
    # CLP's noise of 1e-12 on a column, times 1.2e7 in an indicator's row,
    # moved its slack off the relaxation's ray, which then held none where
    # CLP called the relaxation unbounded: TarvexError -1. -9000.02 in its
    # own units (x6 = 3, x3 = 1), times 2.21.
    "indicator_rows_of_1e7_beside_sets_in_other_units": ("""
        m = Model()
        inf = TVX.INFINITY
        lb = [2, 0, 0, 1, -2, 0, -inf, 0, 0]
        ub = [inf, 1, 1, inf, 4, inf, 17.520805957074025, 0.001, inf]
        obj = [6.63, 4.42, 6.63, -0.0442, -4.42, 6.630000000000001e-05, -1513.629, 2210.0,
               -4420000000000.0]
        kind = "NBBNIICCC"
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(9)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-2000.0 * x[7] - 2e-05 * x[8] == 0.0)
        m.addConstr(-0.045660000000000006 * x[6] - 100.0 * x[7] + 0.1 * x[2]
                    == -0.6000000000000001)
        m.addConstr(-0.001 * x[4] + 1.0 * x[7] + 0.0006849000000000001 * x[6] + 0.003 * x[1]
                    - 0.002 * x[2] <= 0.009000000000000001)
        m.addConstr(0.30000000000000004 * x[3] + 0.1 * x[5] - 0.1 * x[1] <= 0.30000000000000004)
        m.addConstr(0.02 * x[3] == 0.02)
        m.addSOS(TVX.SOS_TYPE1, [x[0], x[4], x[1], x[6], x[5]], [1, 3, 5, 6, 9])
        m.addSOS(TVX.SOS_TYPE2, [x[4], x[0], x[5], x[7], x[2], x[3]], [1, 2, 4, 5, 6, 8])
        m.addGenConstrIndicator(x[1], True, 284.0 * x[0] + 284.0 * x[4] + 284.0 * x[3] >= 1704.0)
        m.addGenConstrIndicator(x[2], True, 3689000.0 * x[3] + 7378000.0 * x[0]
                                - 2526596.1 * x[6] - 7378000000.0 * x[7] - 7378000.0 * x[1]
                                <= -7378000.0)
        m.addGenConstrIndicator(x[2], True, 12000000.0 * x[5] - 18000000000.0 * x[7]
                                + 1369800.0 * x[6] == 18000000.0)
        """, -9000.02 * 2.21),
    # An indicator's row 1.97e7 x2 == 3.94e7, left unscaled: TarvexError -1.
    "indicator_row_of_2e7_over_free_integers_in_other_units": (free_integers_beside_indicators(
        "0.0064 * x[2] - 0.0064 * x[1] >= 0.0", "19700000.0 * x[2] == 39400000.0"), UNBOUNDED),
    # The same whose indicator's row keeps a term of 1 beside 1.97e7, so
    # that scaling leaves it: CLP's noise of 1.8e-14 on x2 moved a slack of
    # the row by 3.5e-7, and the relaxation's ray held nowhere once the
    # noise was dropped: TarvexError -1.
    "indicator_row_of_2e7_beside_a_term_of_1": (free_integers_beside_indicators(
        "19700000.0 * x[2] + x[1] == 39400000.0", "2 * x[2] == 4"), UNBOUNDED),
    # x8 = 5 x9 - 4 earns 5 per unit of x9 down, a ray of slope 5 beside
    # costs of 1e17: the search for a ray, its costs capped for CLP, saw
    # none in a part that CLP called unbounded: TarvexError -1.
    "ray_of_slope_5_beside_costs_of_1e17": ("""
        m = Model()
        inf = TVX.INFINITY
        lb = [0, 0, 2, -inf, 0, -inf, 0, 0, -inf, -inf]
        ub = [inf, inf, 3, inf, 4, 4, 1, 5, inf, 3]
        obj = [1e16, 0, 3e15, 2e10, -3e16, -2e13, -1e17, -1e17, -1, 0]
        kind = "SINIIIBCII"
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(10)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(1e11 * x[1] + 1e11 * x[4] + 1e11 * x[6] + 3e11 * x[2] + 3e11 * x[3]
                    + 1e14 * x[7] == 1.1e12)
        m.addConstr(x[0] + x[6] - x[2] - x[4] - 2 * x[1] - 3 * x[5] + x[3] == -16)
        m.addConstr(x[6] + 3 * x[3] - x[2] + x[4] <= 1)
        m.addConstr(x[8] - 5 * x[9] == -4)
        m.addSOS(TVX.SOS_TYPE2, [x[0], x[2], x[5], x[3], x[4], x[1]], [1, 3, 4, 5, 7, 8])
        m.addSOS(TVX.SOS_TYPE2, [x[0], x[4], x[2], x[6], x[3], x[1]], [3, 4, 5, 6, 8, 9])
        m.addGenConstrIndicator(x[6], False, -x[3] + x[1] + x[4] - 3 * x[2] + x[0] <= -4)
        m.addGenConstrIndicator(x[6], False, -x[4] + 3 * x[5] + x[0] + x[6] == 6)
        """, UNBOUNDED),
    # The relaxation's ray along the free x5 costs nothing, but CLP's
    # tolerance moved the bounded x3 by -2e-10 along with it, beside 1e10,
    # and the ray took a slope from x3's cost: UNBOUNDED on every path. x2
    # reaches 1000 at x5 = 500 without x3, x0 = -2, x1 = 1: 250.61.
    "ray_of_no_cost_beside_a_big_m": ("""
        m = Model()
        x0 = m.addVar(lb=-2, ub=3, obj=-0.3)
        x1 = m.addVar(vtype=TVX.BINARY, obj=0.01)
        x2 = m.addVar(ub=1000, obj=0.25)
        x3 = m.addVar(vtype=TVX.BINARY, obj=-3)
        x4 = m.addVar(vtype=TVX.BINARY, obj=-1e15)
        x5 = m.addVar(lb=-TVX.INFINITY, vtype=TVX.INTEGER)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-2 * x1 - 10 * x4 - 2 * x5 <= 2)
        m.addConstr(3 * x1 + 3 * x0 >= -8)
        m.addConstr(x2 - 1e10 * x3 - 2 * x5 <= 0)
        m.addGenConstrIndicator(x1, False, 3 * x0 - x1 >= -8)
        """, 250.61),
    # Once y = 1 opens the big-M row, x1 falls to -1e11 - 4, where its term
    # of 1e8 breaks the row by 2e-9 (0.001 is no exact double): HiGHS
    # refused every such point by its MIP tolerance of 1e-9 and answered
    # 10985 at x1 = 4. x0 = 1, x2 = x1, x3 = 0: 1.00299999994009e14.
    "big_m_row_opened_for_a_column_falling_to_1e11": ("""
        m = Model()
        x0 = m.addVar(lb=-2, ub=1, obj=-3, vtype=TVX.INTEGER)
        x1 = m.addVar(lb=-TVX.INFINITY, ub=4, obj=-1000, vtype=TVX.INTEGER)
        x2 = m.addVar(lb=-TVX.INFINITY, obj=-3, vtype=TVX.INTEGER)
        x3 = m.addVar(ub=1e4, obj=2.5)
        y = m.addVar(obj=-1e4, vtype=TVX.BINARY)
        s = m.addVar(obj=-1e10)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(x1 - x2 + x0 - s <= 1)
        m.addConstr(x3 - 1e8 * y - 0.001 * x1 - 0.001 * x0 <= 0.003)
        """, 100299999994009),
    # The ray x9 = x10 = 1 of the cone LP came with noise of 1.3e-11 on x2,
    # x5 and x8, which the first indicator's row of 8.5e6 put on its slack
    # as -3.7e-5, below the slack's bound 0: no ray, and CBC found no answer
    # for the relaxation.
    "ray_beside_noise_on_an_indicator_slack": ("""
        m = Model()
        inf = float("inf")
        lb = [-20, 0, -inf, 0, -2, -inf, 0, 0, -inf, -inf, -inf]
        ub = [10, 3, 1, 1, 1, inf, 1, 4, 1, inf, inf]
        obj = [-13800, 138000, 46000, 92000, -138000, 0, 138000, -138000, 46000, -46000, 0]
        kind = "CCIBIIICIII"
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(11)]
        m.addConstr(-700 * x[5] - 2100 * x[3] - 700 * x[6] - 1400 * x[1] + 2100 * x[2]
                    + 1400 * x[7] - 1400 * x[8] == 4200)
        m.addConstr(-0.09 * x[2] <= 0.12)
        m.addConstr(5.137 * x[9] - 5.137 * x[10] == 10.274)
        m.addGenConstrIndicator(x[3], True, 8.52e6 * x[2] - 2.84e6 * x[4] - 8.52e6 * x[6]
                                - 2.84e6 * x[5] + 5.68e6 * x[3] + 2.84e6 * x[7] - 8.52e6 * x[8]
                                - 8.52e6 * x[1] + 284000 * x[0] >= 1.136e7)
        m.addGenConstrIndicator(x[3], False, -564300 * x[1] - 1128600 * x[4] - 564300 * x[6]
                                + 564300 * x[5] >= -1128600)
        m.addGenConstrIndicator(x[3], True, -0.07143 * x[2] + 0.04762 * x[8] + 0.02381 * x[4]
                                + 0.07143 * x[1] + 0.02381 * x[5] + 0.04762 * x[6]
                                + 0.02381 * x[3] + 0.07143 * x[7] - 0.002381 * x[0] >= 0.16667)
        """, UNBOUNDED),
    # In units where x0 is 670 and x1 40 of the model's (by hand there: x2 = 1,
    # x4 = 0, x1 = 3; the last row then holds x0 >= 1 unless x3 = 1: 11 at
    # x0 = -2, x3 = 1). Row 2 leaves x1 the one value 0.075 at x2 = 1; CLP
    # met it 6e-13 below, which 4.7e12 x1 turned into the 2.9 that x0 = -2
    # at x3 = 0 breaks the last row by: 12.
    "window_column_beside_a_row_of_1e12": ("""
        m = Model()
        lb = [-2 / 670, 0, 0, 0, -float("inf")]
        ub = [1 / 670, 0.075, 1, 1, float("inf")]
        obj = [-2010, 40, 3, -1, 2]
        kind = "CCBBI"
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(5)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-1e5 * x[2] - 2e5 * x[4] == -1e5)
        m.addConstr(67 * x[0] + 0.1 * x[2] - 0.1 * x[4] <= 0.4)
        m.addConstr(-0.04 * x[2] - 4.8 * x[1] == -0.4)
        m.addConstr(-2.5368e12 * x[2] - 4.7096e12 * x[1] + 656.6 * x[0] + 2.03896e10 * x[3]
                    >= -2890019999999.02)
        m.addSOS(TVX.SOS_TYPE2, [x[3], x[0]], [4, 7])
        """, 11),
    # At x5 = 1 the last row says 326800 x0 + 1e-6 x3 + 9 x7 <= 1e-6, 8 ulps
    # of its side, which room of 4 ulps for the side's rounding took away:
    # OPTIMAL 4287.2 where there is no point.
    "inequality_within_ulps_of_its_side": ("""
        m = Model()
        inf = float("inf")
        lb = [-6.119951040391677e-06, 0, 0, 1, 0, 0, 0.00855431993156544, 0, 0]
        ub = [inf, 3000, 1, 4, 1, 1, inf, 1 / 3000, 10000]
        obj = [-332159520, 0.3388, -1016.4, 338.8, 677.6, 677.6, 79211.44, -3049200, -0.10164]
        kind = "CCBNBBSCC"
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(9)]
        m.addConstr(-2.46e-05 * x[1] >= -0.0902)
        m.addConstr(-1.728e10 * x[7] - 224448000 * x[6] - 960000 * x[3] <= -4800000)
        m.addConstr(-30000 * x[3] + 10 * x[1] + 1169000 * x[6] - 20000 * x[4] == 20000)
        m.addConstr(3000 * x[4] - 980400000 * x[0] - 0.2 * x[8] == -2000)
        m.addConstr(-0.1 * x[4] - 32680 * x[0] + 2.25e-05 * x[8] >= 0.20925)
        m.addConstr(-0.002 * x[3] + 0.7014 * x[6] - 653.6 * x[0] - 2e-06 * x[1] >= 0.033232)
        m.addConstr(326800 * x[0] - 1e9 * x[5] + 1e-06 * x[3] + 9 * x[7] <= -999999999.999999)
        m.addGenConstrIndicator(x[4], True, -3507000 * x[6] <= -30000)
        m.addGenConstrIndicator(x[4], True, 85294800 * x[0] - 0.522 * x[1] - 522 * x[4]
                                + 0.0783 * x[8] + 30510.9 * x[6] - 7047000 * x[7] + 261 * x[2]
                                + 261 * x[3] == 261)
        """, INFEASIBLE),
    # The default path's presolve put x under its bound and its search
    # without presolve found no point (TarvexError); CBC's formulation fixed
    # x there, the one value the equality left it: -49.50025 at b = 1, and
    # INFEASIBLE in units of 1/1000.
    "side_rounded_under_a_bound": (side_rounded_under_a_bound(1), 0.49975),
    "side_rounded_under_a_bound_in_other_units": (side_rounded_under_a_bound(1e-3), 0.49975),
    "side_rounded_inside_a_bound": (side_rounded_inside_a_bound(3), 9),
    "side_rounded_inside_a_bound_against_its_cost": (
        side_rounded_inside_a_bound(-3), -3 * ((10919850.00003 - 10919850) / 1e-05)),
    # The second row's side, rounded, leaves x1 the one value 3 + 2.1e-6
    # at x4 = 1, a value the row cannot tell from 3, which the first row
    # holds exactly: CBC's formulation fixed x1 there and answered
    # INFEASIBLE.
    "window_column_held_by_a_singleton_equality": ("""
        m = Model()
        x1 = m.addVar(ub=4, obj=2)
        x4 = m.addVar(ub=20, obj=3, vtype=TVX.INTEGER)
        m.addConstr(-3 * x1 == -9)
        m.addConstr(-340000000.0 * x4 - 0.00748 * x1 == -340000000.02244)
        """, 9),
    # Once a flow cover x2 - 0.499 x3 <= 0.00101 joined, CLP stopped with x3
    # basic at 8e-13 on the big-M row, whose dual of 3e-10 broke its sign by
    # less than the tolerance: x3 = 1 gains 0.75. The root's bound was then
    # 0.002527, the optimum's node lost.
    "dual_of_a_big_m_row_within_tolerance": ("""
        m = Model()
        x0 = m.addVar(ub=1, obj=-3, vtype=TVX.INTEGER)
        x1 = m.addVar(lb=2, ub=4, vtype=TVX.SEMIINT)
        x2 = m.addVar(ub=0.5, obj=2.5)
        x3 = m.addVar(obj=-0.5, vtype=TVX.BINARY)
        x4 = m.addVar(ub=0.5, obj=0.001)
        x5 = m.addVar(obj=-1, vtype=TVX.BINARY)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(x2 - 2.5e9 * x3 + 1e-5 * x0 - 0.001 * x1 <= -0.00299)
        m.addConstr(x4 - 370000 * x5 + 0.001 * x0 <= 0.002)
        """, 0.750002),
    # x4 = 0, x2 = 2 x5 - 8 - x0, x5 <= 3 and x5 = 3 only at x3 = 0 (the
    # row of 1.7e8): 3.04 + 0.017 x0, and x0 = 1 frees x1 from x1 = 2 for 0.
    # At the node x3 = 0 CLP called x0 = 0 optimal in its scaled terms,
    # where the reduced cost of x0, beside -1e10, fell under its tolerance:
    # 3.04.
    "big_m_column_hidden_by_scaling": ("""
        m = Model()
        inf = float("inf")
        lb = [0, -0.2, -inf, 0, 0, 0, -5]
        ub = [1, 3, inf, 3, inf, inf, inf]
        obj = [-0.003, 0, -0.02, 0.3, -1e6, 1, 0]
        kind = "BNIICII"
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(7)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-2 * x[0] - x[2] - x[3] <= 5)
        m.addConstr(3 * x[2] - x[1] + 3 * x[3] + 0.5 * x[4] >= -9)
        m.addConstr(x[5] - x[6] == 6)
        m.addConstr(-1.5 * x[1] - x[0] - 2 * x[4] >= -3)
        m.addConstr(2 * x[4] == 0)
        m.addConstr(-x[4] - 2 * x[5] + x[0] + x[2] == -8)
        m.addConstr(x[4] - 1e10 * x[0] - 1e-05 * x[3] + 0.001 * x[5] <= 0.003)
        m.addConstr(1.7e8 * x[5] + 1.094 * x[3] - 5000 * x[4] <= 5.1e8)
        m.addGenConstrIndicator(x[0], False, -3 * x[1] == -6)
        """, 3.057),
    # x2 = 0 (the sets), x0 = -1, x3 = 1: 1.767e-6 x1 == 8003681000.000007,
    # x1 = 4.53e15. The relaxation has no ray (x2 >= -8), but CLP's cleanup
    # of the root's scaled optimum, unscaled, took the move of x2 by 2.2e-16
    # per unit of x1 for none and called the LP unbounded: TarvexError.
    "scaled_optimum_cleaned_up_into_a_ray": (whole_column_beside_8e9(1, 1), WHOLE_OPTIMUM),
    # The same with the third row times 3 and the equality times 1e5: CLP
    # took x1 a unit past the equality's room, which CBC's check refused,
    # and the node was lost: INFEASIBLE.
    "whole_column_past_the_room_of_its_row": (whole_column_beside_8e9(3, 1e5), WHOLE_OPTIMUM),
    # The same with the costs times 2 to 1000: the settling's primal
    # simplex, scaled and unscaled, took that move of 2.2e-16 for none and
    # called the root LP unbounded, though it has no ray and its optimum is
    # 1.22e11 times the factor (x2 = -8, x1 = 4.07e16): TarvexError.
    "whole_column_beside_8e9_costs_doubled": (whole_column_beside_8e9(1, 1, 2), 2 * WHOLE_OPTIMUM),
    "whole_column_beside_8e9_costs_times_1000": (
        whole_column_beside_8e9(1, 1, 1000), 1000 * WHOLE_OPTIMUM),
    "whole_column_past_the_room_costs_times_10": (
        whole_column_beside_8e9(3, 1e5, 10), 10 * WHOLE_OPTIMUM),
    # A fuzz model with hidden rows (seed 7029495): x3 = 4 takes x1 to
    # -4.4e9 and x4 up to 4.4e9, whose 7e8 x4 lets 1.031e-4 x6 reach 2.7e22
    # at a cost of 3. No ray, and an optimum beyond the library's infinity:
    # CLP and HiGHS follow x6 out, and the settler gave up: TarvexError.
    # UNBOUNDED, as every point out to the library's infinity is one.
    "column_stopped_beyond_the_library_infinity": ("""
        m = Model()
        inf = TVX.INFINITY
        lb = [1, -inf, -2, 1, -inf, 0, 1, 0, -inf, 0]
        ub = [3, 1, 1, 4, inf, inf, inf, 3, 0, inf]
        obj = [-2, -2, 0, 3, -2, 3, 3, 1, 1, -2]
        kind = "SCINICNSII"
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(10)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-3 * x[0] + 3 * x[7] + 3 * x[3] - 3 * x[4] - 3 * x[1] - x[9] == 9)
        m.addConstr(-3 * x[3] + x[6] + 2 * x[1] + 2 * x[7] + 2 * x[4] - x[9] >= -12)
        m.addConstr(-2 * x[5] + 2 * x[8] <= -2)
        m.addConstr(-2 * x[0] + x[7] - 3 * x[5] + x[2] + x[4] - x[1] == -4)
        m.addConstr(0.0001031 * x[6] + 1e8 * x[5] - 7e8 * x[4] + 4e7 * x[0]
                    <= -559999999.9998969)
        m.addConstr(0.45 * x[1] + 1e9 * x[3] == 1999999998.65)
        """, UNBOUNDED),
    # 1e-6 x beside -7e8 y, y <= 1e8, stops x at 7e22, beyond the library's
    # infinity, where x = 0 is a point: the LP's optimum there was refused,
    # HiGHS's by the answer check (TarvexError), CLP's by CBC's search, which
    # ended without a point (INFEASIBLE). Below that infinity x's bound holds.
    "integer_optimum_beyond_the_library_infinity": (
        optimum_beyond_infinity("TVX.INTEGER", "TVX.INFINITY"), UNBOUNDED),
    "continuous_optimum_beyond_the_library_infinity": (
        optimum_beyond_infinity("TVX.CONTINUOUS", "TVX.INFINITY"), UNBOUNDED),
    "integer_optimum_at_its_bound_below_the_library_infinity": (
        optimum_beyond_infinity("TVX.INTEGER", "1e19"), 1e19),
    "continuous_optimum_at_its_bound_below_the_library_infinity": (
        optimum_beyond_infinity("TVX.CONTINUOUS", "1e19"), 1e19),
    "continuous_optimum_beyond_the_library_infinity_beside_a_binary": (
        optimum_beyond_infinity("TVX.CONTINUOUS", "TVX.INFINITY", True), UNBOUNDED),
    # Hidden rows of a fuzz model in other units: -36 times the objective's
    # factor 0.0993 (x = 1, 0, 1, 30, 0, -2, 1 / 7e-5, 0, 1, -2). Scaled
    # geometrically, the row of 3.65e13 beside 0.0004305 kept a dual of -2e-15,
    # of the wrong sign, and the root LP ended optimal at -2.47 where its
    # optimum is -3.91: the search's bound was wrong, -32 times the factor.
    # A fuzz model in other units: x3 moves x2 by 2e-11 per unit in the
    # first row, which x2 <= 40000 ends at x3 = -2000000000000005 (x0 = -2,
    # x2 = 40000 less its room). The root LP with the bound row, unscaled,
    # ended unbounded in CLP's dual simplex with x3 at 0: TarvexError.
    "integer_column_out_at_2e15": ("""
        m = Model()
        x = [m.addVar(lb=-2, ub=1, obj=-0.0465, vtype=TVX.INTEGER),
             m.addVar(ub=6259.7809076682315, obj=-1.9809000000000005e-09),
             m.addVar(lb=-20000, ub=40000, obj=-4.65e-05),
             m.addVar(lb=-TVX.INFINITY, ub=1, obj=-1.55e-05, vtype=TVX.INTEGER),
             m.addVar(ub=606.7961165048544, obj=-12772.000000000002)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-18530000000.0 * x[2] - 0.5559 * x[0] - 0.3706 * x[3]
                    + 0.0003552201 * x[1] <= 2.9648)
        m.addConstr(0.0639 * x[1] - 200 * x[0] + 100 * x[3] - 0.02 * x[2]
                    - 0.8240000000000001 * x[4] <= 400)
        """, 30999999998.233078),
    "row_spanning_1e17_in_other_units": ("""
        m = Model()
        inf = float("inf")
        lb = [0, 0, 0, 0, 0, -2, -2 / 7e-5, 1, 0, -2]
        ub = [1, 1, 1, inf, 3, 3, inf, 3, 1, 4]
        obj = [0, 0.1986, -0.2979, -0.0993, 0.1986, -0.0993, -2.0853e-05, 0.1986, -0.1986, 0]
        kind = "IIBCICCNBI"
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(10)]
        m.addConstr(2.1e-07 * x[6] + 0.001 * x[5] + 0.0005 * x[3] - 0.002 * x[7] + 0.003 * x[4]
                    + 0.001 * x[9] + 0.003 * x[0] == 0.017)
        m.addConstr(-0.1 * x[5] - 2.1e-05 * x[6] - 0.3 * x[4] >= -1.5)
        m.addConstr(0.1 * x[9] + 0.1 * x[7] + 0.1 * x[5] - 0.3 * x[8] - 0.1 * x[0] - 0.3 * x[4]
                    <= -0.8)
        m.addConstr(3.5e-05 * x[6] >= 0.5)
        m.addConstr(-0.0004305 * x[6] + 3.65e13 * x[3] - 58.53 * x[5] - 0.088 * x[1]
                    >= 218926999999993.78)
        m.addSOS(TVX.SOS_TYPE1, [x[7], x[4]], [8, 9])
        m.addSOS(TVX.SOS_TYPE2, [x[9], x[5]], [2, 8])
        m.addGenConstrIndicator(x[8], True, 0.7 * x[6] + 10000 * x[3] - 30000 * x[1] >= -20000)
        """, -36 * 0.0993),
    # A fuzz model in other units, cut down: 1800 at x = -4000, -2 / 571000,
    # 1, -3 / 1008. The primal simplex ended the LP optimal at 931.43 with a
    # dual of 0.5 of the wrong sign on the last row, and again so when asked
    # with the rows scaled by their largest coefficients.
    "primal_simplex_stuck_beside_a_row_of_8e12": ("""
        m = Model()
        x0 = m.addVar(lb=-TVX.INFINITY, obj=-0.6)
        x1 = m.addVar(lb=-2 / 571000, ub=4 / 571000, obj=3.426e8)
        x2 = m.addVar(ub=1)
        x3 = m.addVar(lb=-TVX.INFINITY, ub=3 / 1008, obj=-201600)
        z = m.addVar(vtype=TVX.BINARY)
        k = m.addVar(vtype=TVX.INTEGER)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(0.0002 * x0 - 302.4 * x3 == 0.1)
        m.addConstr(-0.2717 * x0 + 1.551407e8 * x1 - 271.7 * x2 + 273873.6 * x3 == -543.4)
        m.addConstr(22500 * x0 - 8.565e12 * x1 <= -3.15e7)
        m.addGenConstrIndicator(z, True, -200 * k - 5.71e7 * x1 <= 1000)
        """, 1800),
    # x10 - x11 == -4 is a ray. The LP that seeks it moved the binary x8,
    # held at 0 there, by 1e-7 within CLP's primal tolerance, which times
    # 1e4 made room for 0.001 x3 up along a ray that is none: the ray found
    # broke its row, and the model ended in an error. UNBOUNDED.
    "column_held_at_zero_moved_by_the_tolerance": ("""
        m = Model()
        inf = float("inf")
        lb = [-inf, -inf, 0, -inf, -2, 0, -inf, 0, 0, 0, -4, 0, 0]
        ub = [4, 1, 1, inf, inf, 3, inf, 10, 1, 5, inf, inf, 0.5]
        obj = [0, 0, 0, 2e-6, 2000, 0, 0, 0, 0, -1e10, 1, 0, 0]
        kind = "ICBICSCCBCIIC"
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(13)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-3 * x[1] + 2 * x[4] - x[6] == 1)
        m.addConstr(x[6] - x[0] - 1000 * x[9] <= -1)
        m.addConstr(x[7] - 10000 * x[8] + 0.001 * x[3] - 0.001 * x[6] <= 0)
        m.addConstr(3 * x[10] - 3 * x[11] + 3 * x[12] == -11.25)
        m.addGenConstrIndicator(x[2], True, 2 * x[5] - 2 * x[4] + x[3] == 8)
        """, UNBOUNDED),
    # The ray raises x8 by 1 and lowers x3 by 2.3e-5. With the bounded
    # columns out of the cone's rows CLP ended on no ray, and every path
    # gave TarvexError.
    "ray_beside_columns_held_in_the_cone": ("""
        m = Model()
        inf = float("inf")
        lb = [-1e-07, 0, -inf, -inf, 0, -3, 0.5, -2.8, 99999.99999999999, 0, 0]
        ub = [9.999999994736442e-08, 3.999998, 3000.0, inf, 1.2, 2, 1, 1.5, inf, inf, inf]
        obj = [0, -300000.0, 0.01, 0, -300000.0, -3.0000000000000004, 100000.0, 0, 1.0, 0,
               -1e12]
        kind = "BNCCBNBNSSC"
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(11)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(0.2 * x[1] + 0.1 * x[6] + 0.044000000000000004 * x[3]
                    + 1.0000000000000002e-06 * x[8] - 0.0001 * x[2] - 0.2 * x[5] + 0.1 * x[7]
                    - 0.2 * x[0] + 1000.0 * x[9] + 0.30000000000000004 * x[4] == 1.5)
        m.addConstr(28.0 * x[0] + 0.0008400000000000001 * x[8] - 56.0 * x[6] + 6.16 * x[3]
                    + 140.0 * x[10] >= -28.0)
        m.addConstr(1.0 * x[6] + 0.44 * x[3] <= 2.0)
        m.addGenConstrIndicator(x[0], True, -2500.0 * x[9] - 0.055 * x[3] - 0.75 * x[7]
                                + 0.5 * x[4] == 0.5)
        m.addGenConstrIndicator(x[6], True, -4.832 * x[4] + 0.002416 * x[2] + 24160.0 * x[9]
                                + 0.53152 * x[3] + 2.4160000000000002e-05 * x[8] - 2.416 * x[5]
                                - 4.832 * x[0] >= -9.664)
        m.addGenConstrIndicator(x[6], True, 10000.0 * x[5] + 10.0 * x[2] - 1e8 * x[9] == -30000.0)
        """, UNBOUNDED),
    # The equality's side is 1.6e-6 short of its decimal (an ulp is 3.8e-6),
    # which at x0 = 2 puts x2 at 4.0016, beyond its bound: HiGHS's presolve
    # found no point, and CBC's formulation fixed x2 there. 2 at x2 = 4.
    "equality_side_rounded_past_a_bound": ("""
        m = Model()
        x0 = m.addVar(lb=-TVX.INFINITY, ub=4, obj=1, vtype=TVX.INTEGER)
        x1 = m.addVar(obj=-2, vtype=TVX.INTEGER)
        x2 = m.addVar(lb=-2, ub=4)
        x3 = m.addVar(obj=3, vtype=TVX.BINARY)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(x1 - 2 * x0 + 3 * x3 - 3 * x2 <= -14)
        m.addConstr(-0.002 * x3 + 0.001 * x0 - 0.0015 * x2 >= -0.0041)
        m.addConstr(3 * x0 + 2 * x2 + x3 <= 14.5)
        m.addConstr(-1.02e8 * x3 + 8.72e9 * x0 - 0.001 * x2 == 17439999999.996)
        """, 2),
    # The same in other units: the side 6.4e-9 past x2's bound of 80, 0.043
    # in x2's units, where HiGHS's presolve judges it.
    "equality_side_rounded_past_a_bound_in_other_units": ("""
        m = Model()
        x0 = m.addVar(lb=-TVX.INFINITY, ub=4, obj=1, vtype=TVX.INTEGER)
        x1 = m.addVar(obj=-2, vtype=TVX.INTEGER)
        x2 = m.addVar(lb=-40, ub=80)
        x3 = m.addVar(obj=3, vtype=TVX.BINARY)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(100 * x1 - 200 * x0 + 300 * x3 - 15.000000000000002 * x2 <= -1400)
        m.addConstr(-0.02 * x3 + 0.01 * x0 - 0.00075 * x2 >= -0.041)
        m.addConstr(1083 * x0 + 36.1 * x2 + 361 * x3 <= 5234.5)
        m.addConstr(-301920 * x3 + 25811200 * x0 - 1.48e-07 * x2 == 51622399.99998815)
        """, 2),
    # The inequality's side is 5.3e-11 over its decimal, which over 2.1e-5
    # leaves x5 = 1 short of it by 2.5e-6, beyond HiGHS's MIP tolerance: its
    # presolve, and its search without, found no point. 5 at x1 = 1, x3 = 0,
    # x4 = x5 = 1, x6 = 3.
    "inequality_side_rounded_past_a_binary": ("""
        m = Model()
        x0 = m.addVar(ub=4, obj=-1)
        x1 = m.addVar(lb=-TVX.INFINITY, ub=4, obj=2)
        x3 = m.addVar(ub=4, obj=2, vtype=TVX.INTEGER)
        x4 = m.addVar(obj=-3, vtype=TVX.BINARY)
        x5 = m.addVar(obj=-3, vtype=TVX.BINARY)
        x6 = m.addVar(ub=4, obj=3, vtype=TVX.INTEGER)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(3 * x1 == 3)
        m.addConstr(2 * x5 + 3 * x6 - 1.5 * x1 == 9.5)
        m.addConstr(3 * x3 - 2 * x6 - 3 * x4 + 2 * x0 == -9)
        m.addConstr(-0.00156 * x3 + 2.1e-05 * x5 + 0.0002 * x1 + 2300000.0 * x6
                    >= 6900000.000221)
        """, 5),
    # The same with x1 in thousandths and the row times 40.
    "inequality_side_rounded_past_a_binary_in_other_units": ("""
        m = Model()
        x0 = m.addVar(ub=4, obj=-1)
        x1 = m.addVar(lb=-TVX.INFINITY, ub=4000, obj=0.002)
        x3 = m.addVar(ub=4, obj=2, vtype=TVX.INTEGER)
        x4 = m.addVar(obj=-3, vtype=TVX.BINARY)
        x5 = m.addVar(obj=-3, vtype=TVX.BINARY)
        x6 = m.addVar(ub=4, obj=3, vtype=TVX.INTEGER)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(0.003 * x1 == 3)
        m.addConstr(2 * x5 + 3 * x6 - 0.0015 * x1 == 9.5)
        m.addConstr(3 * x3 - 2 * x6 - 3 * x4 + 2 * x0 == -9)
        m.addConstr(-0.0624 * x3 + 0.00084 * x5 + 8e-06 * x1 + 92000000.0 * x6
                    >= 276000000.00884)
        """, 5),
    # x1 is 1e5 (x0 = 0); x3 = 1 saves 0.76: x4 = 985000, x2 = 12898667 / 12900.
    # Beside 2e13 x3, which 8000 does the work of, CLP's scaling took the
    # reduced cost of x3 for none and the relaxation stopped at x3 = 0:
    # -350.9997.
    "big_m_reaching_far_beyond_its_row": ("""
        m = Model()
        lb = [0, 99999.99999999999, 0, 0, 2500, 0]
        ub = [1, 300000, 1000, 1, 1e6, 1]
        obj = [-2, -1e-05, -0.1, -3, -0.00025, -1]
        kind = "BSCBCB"
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(6)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(2 * x[0] == 0)
        m.addConstr(0.074 * x[1] + 7400 * x[0] == 7400)
        m.addConstr(80000 * x[2] + 2e13 * x[3] - 8e-07 * x[1] >= 7999.92)
        m.addConstr(0.02 * x[4] + 7.4e7 * x[5] - 0.02 * x[2] >= 80)
        m.addConstr(-1500 * x[3] - 0.1 * x[4] + 0.02 * x[1] == -98000)
        m.addConstr(-12900 * x[2] + 967.5 * x[5] - 1290 * x[3] <= -12899957)
        """, -4518091.7 / 12900),
    # x1 = -10000000001 and x4 = 8000000005, without bounds: the big-M row
    # over x9 bounds x1 near -1e10 in HiGHS's propagation, whose reduced
    # cost fixing at the root then never ended (MaxTime passed unheeded).
    "integers_bounded_near_1e10_by_a_big_m_row": ("""
        m = Model()
        lb = [0, -TVX.INFINITY, 0, 0, 0, 0, 0, -TVX.INFINITY, 12626.262626262625, 0, 2.5e-07, 0]
        ub = [TVX.INFINITY, TVX.INFINITY, 1, TVX.INFINITY, TVX.INFINITY, 6e-05, 1, 0.0003,
              126262.62626262626, 1, 2.5e-06, 1]
        obj = [-5.67, -0.003, 0.001, 0.003, -0.003, -150, 0.003, -20, -1.98e-11, 0.003, 2500,
               0.001]
        kind = "CIBIICBCCBCB"
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(12)]
        m.addConstr(53940 * x[2] + 35960 * x[3] - 35960 * x[6] + 1.798e9 * x[5]
                    - 35960 * x[4] - 17980 * x[1] + 33982200 * x[0] >= 35960)
        m.addConstr(-6000 * x[7] + 0.6 * x[4] + 0.6 * x[1] + 15000 * x[5] >= 1.2)
        m.addConstr(0.102 * x[1] + 0.102 * x[6] + 578.34 * x[0] + 3060 * x[7] + 0.204 * x[3]
                    - 10200 * x[5] <= 0)
        m.addConstr(100000 * x[5] - 30000 * x[7] + 2 * x[3] + x[4] + x[1] - 1890 * x[0] + x[2]
                    - 3 * x[6] == 9)
        m.addConstr(0.0001149984 * x[8] - 5808000 * x[9] - 0.005808 * x[2] - 0.0005808 * x[1]
                    <= 1.4467728)
        m.addConstr(5.98e10 * x[10] + 1.495e14 * x[11] + 11302.2 * x[0] >= 59800)
        """, -6666666.690208583),
    # At x2 = 1 the equality holds x0 at 0 and x1 at 3, where the last row
    # breaks by 3e-4: 200 at x2 = 0. CLP met the equality with x0 = 7.5e-14,
    # which 4e9 x0 made a move of 3e-4: 300, by the pump's point and by
    # the nodes' (CBC left the row out as a cut, a break of 7.5e-14 to it).
    "column_held_at_its_bound_beside_4e9": (held_beside_4e9("vtype=TVX.BINARY"), 200),
    # x2 unbounded above: no split of its range was made, and the point
    # refused lost the root: INFEASIBLE.
    "column_held_at_its_bound_beside_4e9_over_an_open_range": (
        held_beside_4e9("ub=TVX.INFINITY, vtype=TVX.INTEGER"), 200),
    # x7 = -3, x0 = -625; each x6 makes room for 8333.3 x2, which it pays
    # for exactly: a ray of cost 0. The cone's x6, short by 1.6e-11 of its
    # own within the row's tolerance, gave it a slope of 6.9e-10 beside costs
    # of 7.2e5, which was followed: UNBOUNDED on the CBC paths.
    "ray_of_no_cost_through_small_terms": ("""
        m = Model()
        x0 = m.addVar(lb=-TVX.INFINITY, ub=1000, obj=4320)
        x2 = m.addVar(lb=-16666.666666666668, obj=-172.8)
        x6 = m.addVar(lb=0.2, obj=1.44e6, vtype=TVX.INTEGER)
        x7 = m.addVar(lb=-TVX.INFINITY, obj=-2.88e6, vtype=TVX.INTEGER)
        m.addConstr(1e-6 * x0 + 3.6000000000000005e-07 * x2 - 0.003 * x6 + 0.002 * x7 <= 0.001)
        m.addConstr(-2 * x7 >= 5.9)
        m.addConstr(0.02 * x0 >= -12.5)
        """, 2280000),
    # x2 at its lower bound, x0 = 7e5 / 3900 by the equality, x1 and x3 at
    # their upper bounds, b = 0. Unscaled, as CBC checks a candidate, CLP
    # held x2 6e-9 below its bound for a gain of 35, which 2e10 x2 made a
    # move of 119 that x0 took up: at the bound the equality broke by that,
    # every candidate was refused, and the search answered INFEASIBLE.
    "column_held_past_its_bound_beside_2e10": ("""
        m = Model()
        x0 = m.addVar(lb=-TVX.INFINITY, ub=230, obj=0.0115)
        x1 = m.addVar(ub=0.4, obj=-0.0885)
        x2 = m.addVar(lb=-2e-05, ub=1e-05, obj=5.9e9)
        x3 = m.addVar(lb=4.2e-07, ub=8.4e-07, obj=-4.4e7)
        b = m.addVar(obj=2951, vtype=TVX.BINARY)
        m.addConstr(-3900 * x0 + 2e10 * x2 - 2e6 * x1 == -1.9e6)
        m.addConstr(5.958e7 * x3 - 3.7e7 * b - 10000 * x2 <= 75.2)
        """, 0.0115 * 7e5 / 3900 - 0.0885 * 0.4 - 5.9e9 * 2e-5 - 4.4e7 * 8.4e-7),
    # x4 <= 1e-5 x1 at x5 = 0: 3e-5 at x1 = 3. In units where x1's range is
    # 3e5, its reduced cost through the row is 1e-10, within CLP's dual
    # tolerance: the relaxation and the check of each candidate stopped at
    # x1 = 0, and the CBC paths answered 0.
    "reduced_cost_within_the_tolerance_over_a_wide_range": ("""
        m = Model()
        x1 = m.addVar(ub=3e5)
        x4 = m.addVar(ub=25000, obj=1e-4)
        x5 = m.addVar(obj=-50, vtype=TVX.BINARY)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(0.114 * x4 - 1.14e9 * x5 - 1.14e-7 * x1 <= 0)
        """, 3e-5),
    "reduced_cost_within_the_tolerance_over_a_wide_range_in_its_own_units": ("""
        m = Model()
        x1 = m.addVar(ub=3)
        x4 = m.addVar(ub=2.5, obj=1)
        x5 = m.addVar(obj=-50, vtype=TVX.BINARY)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(x4 - 1e6 * x5 - 1e-5 * x1 <= 0)
        """, 3e-5),
    # 1.35e11 x3 is 449750 at x3's lower bound: x2 = 3 and x4 = 0 use what
    # the side leaves. CLP held x3 1.3e-11 under that bound, within its
    # tolerance, and took x2 = 4; CBC's check, which moves the point onto
    # its bounds, refused it at every node: INFEASIBLE on the CBC paths.
    "column_of_small_bounds_beside_1e11": ("""
        m = Model()
        x2 = m.addVar(ub=4, obj=900)
        x3 = m.addVar(lb=3.3284516043136734e-06, ub=3.328451604313673e-05, obj=56332500)
        x4 = m.addVar(obj=-300000, vtype=TVX.BINARY)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(1.3512289e11 * x3 - 1.799e10 * x4 + 1.799 * x2 <= 449755.397)
        """, 2887.5),
    # One point: x0 = 3 puts x1 at its bound, and the last two rows then meet
    # at one x2. HiGHS's presolve, at the MIP tolerance of 1e-9 that x2's
    # small unit asks, found the MIP infeasible, and its relaxation without
    # presolve ended unsettled: INFEASIBLE on the default path.
    "one_point_where_two_rows_meet": ("""
        m = Model()
        x = [m.addVar(lb=1e-07, ub=TVX.INFINITY, vtype=TVX.INTEGER),
             m.addVar(lb=-12499.999999999998, ub=6249.999999999999),
             m.addVar(ub=0.001, obj=1e8), m.addVar(obj=-200, vtype=TVX.BINARY)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-10000 * x[0] >= -60000)
        m.addConstr(36000 * x[0] + 2.8800000000000003 * x[1] == 126000)
        m.addConstr(1e8 * x[2] - 1e13 * x[3] + 1.6e-07 * x[1] + 0.001 * x[0] <= 0.004)
        m.addConstr(-2.4000000000000003e-07 * x[1] - 0.002 * x[0] - 150 * x[2] - 0.002 * x[3]
                    <= -0.111917)
        m.addConstr(-58500000 * x[2] + 97.5 * x[3] + 0.0702 * x[1] >= -39406.38)
        """, 68078),
    # At z = 0 the first row wants x >= 5e-4, the second allows 4.57e-4:
    # z = 1, x = 6e-4. The feasibility pump's point at z = 0, x = 4.57e-4
    # broke the first row by 1.7e-6, within CLP's tolerance in its scaled
    # terms and CBC's check: -0.777 on the CBC paths.
    "small_terms_of_a_big_m_row_broken_within_the_scaled_tolerance": ("""
        m = Model()
        x = m.addVar(ub=1e-3, obj=-1700)
        y = m.addVar(ub=0.3, obj=-0.015)
        z = m.addVar(vtype=TVX.BINARY, obj=20)
        m.addConstr(35 * y - 2.5e9 * z - 0.04 * x <= -2e-5)
        m.addConstr(-1000 * z + 10000 * y + 7e6 * x <= 3200)
        """, 20 - 1700 * 6e-4),
    # At z = 0 the second row wants x >= 0.00625, which leaves u 1e-6: -2.
    # CBC's check of the candidate, unscaled at a tolerance of 1e-8, met the
    # row with v = -1e-8 and x = 0 and took v = 0: -9 (u = 3e-6), the row
    # broken by 1e-5, which the answer check allowed.
    "bound_drift_times_a_large_coefficient_meeting_a_small_side": ("""
        m = Model()
        x = m.addVar(obj=160)
        u = m.addVar(ub=4e-6, obj=-3e6)
        v = m.addVar(ub=5e-4, obj=-2500)
        z = m.addVar(vtype=TVX.BINARY, obj=50)
        m.addConstr(32 * x + 1e5 * u <= 0.3)
        m.addConstr(1000 * v - 1e6 * z - 0.0016 * x <= -1e-5)
        """, -2),
    # x4 = 0.25 in every integer point, x2 even; x2 = 2 frees x1 to 2: 0.
    # Beside -7.786e8 x2 the last row asks x2 >= 3.2e-11 of x2 = 0, which
    # HiGHS's presolve rounded to 0 and took for the bound that leaves the
    # row idle: x2 fixed at 0 held x1 at -2, OPTIMAL 2.
    "integer_column_dwarfing_its_row": ("""
        m = Model()
        x0 = m.addVar(obj=3)
        x1 = m.addVar(lb=-3, ub=2, obj=-1, vtype=TVX.SEMICONT)
        x2 = m.addVar(lb=-TVX.INFINITY, ub=2, obj=1, vtype=TVX.INTEGER)
        x3 = m.addVar(lb=-TVX.INFINITY, ub=2, vtype=TVX.INTEGER)
        x4 = m.addVar(ub=0.5)
        m.addConstr(x0 + 3 * x1 >= -6)
        m.addConstr(x0 <= 1)
        m.addConstr(-3 * x0 <= 2)
        m.addConstr(x2 - 2 * x3 + x4 == 0.25)
        m.addConstr(-1500 * x0 + 500 * x2 >= -5600)
        m.addConstr(0.0124 * x1 - 5.3e6 * x4 - 7.786e8 * x2 <= -1325000.0248)
        """, 0),
    # At x3 = 1 the big-M row holds x0 at -250000000050302 and x1 at -2
    # exactly; CBC's check of that candidate, x0 and x3 fixed, found the row
    # broken by 4.3e-7, the rounding of -1e-5 x0, beyond CLP's tolerance, and
    # refused it: INFEASIBLE on the CBC paths.
    "free_integer_cancelling_a_big_m_term": ("""
        m = Model()
        inf = float("inf")
        x = [m.addVar(lb=-inf, obj=-1, vtype=TVX.INTEGER), m.addVar(lb=-2, obj=3),
             m.addVar(ub=100, obj=0.01), m.addVar(obj=-1, vtype=TVX.BINARY)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-1 * x[0] + 1 * x[1] >= 0)
        m.addConstr(1 * x[2] + -2500000000.0 * x[3] + -1e-05 * x[0] + 0.001 * x[1] <= 0.50102)
        m.addConstr(1000.0 * x[2] == 0.0)
        m.addConstr(1 * x[1] + 1 * x[2] + 2.25 * x[3] <= 1.0)
        m.addConstr(1.0 * x[2] + -10000000.0 * x[3] <= 5000000.0)
        m.addSOS(TVX.SOS_TYPE2, [x[0], x[1]], [1, 5])
        """, 250000000050295),
    # The same row with x0 held at -250000000050302 by its bound: only that
    # point, which the row's rounding breaks; with x1 >= -1.99 the row is
    # broken by 1e-5, beyond its rounding, and no point remains.
    "integer_at_its_bound_cancelling_a_big_m_term": (
        integer_cancelling_a_big_m_term(-2), 250000000050295),
    "integer_at_its_bound_breaking_a_big_m_row": (
        integer_cancelling_a_big_m_term(-1.99), INFEASIBLE),
    # Each equality over integers has integer points, the two together none:
    # x7 odd by the first, a multiple of 4 by the second. With x1, x8 and x9
    # free above, every search ran to its time limit.
    "equalities_over_integers_without_a_common_point": ("""
        m = Model()
        INF = TVX.INFINITY
        kind = "IIICSNNIII"
        lb = [0, 0, 0, -2, 2, 2, 1, 0, 0, 0]
        ub = [4, INF, INF, 3, 4, 4, 4, 3, INF, INF]
        obj = [-3, 1, 3, -1, -2, 3, -2, 1, 3, -3]
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(10)]
        m.addConstr(-x[4] - 2 * x[0] - x[7] - 3 * x[2] - 3 * x[1] + x[3] == -18)
        m.addConstr(2 * x[8] + x[7] - 2 * x[1] - 2 * x[9] == 1)
        m.addConstr(-4 * x[8] - 3 * x[7] + 4 * x[9] == -4)
        """, INFEASIBLE),
    # The last row has no point with x12 and x14 binary: x12 = 0 leaves
    # 1290.78 x2 short of its side by 196 at x2 = -81377, x12 = 1 needs x2 >
    # 4. CLP held x12 at 1.2e-7, within the integrality tolerance, and each
    # node left the free x3 and x9 fractional: CBC branched on them down to
    # the time limit and never on x12.
    "binary_held_off_0_beside_1_6e9_while_free_integers_branch": ("""
        m = Model()
        INF = TVX.INFINITY
        x0 = m.addVar(ub=3)
        x2 = m.addVar(lb=-INF, ub=4, vtype=TVX.INTEGER)
        x3 = m.addVar(vtype=TVX.INTEGER)
        x4 = m.addVar(vtype=TVX.BINARY)
        x6 = m.addVar(vtype=TVX.BINARY)
        x7 = m.addVar(vtype=TVX.BINARY)
        x8 = m.addVar(vtype=TVX.INTEGER)
        x9 = m.addVar(lb=-INF, ub=3, vtype=TVX.INTEGER)
        x12 = m.addVar(vtype=TVX.BINARY)
        x14 = m.addVar(vtype=TVX.BINARY)
        m.addConstr(3 * x3 + 3 * x9 - 3 * x0 + x4 + 2 * x2 + x7 >= 8)
        m.addConstr(1e7 * x2 - 1.5e7 * x6 - 5e6 * x9 >= -1e7)
        m.addConstr(x3 >= 4.5)
        m.addConstr(-2 * x2 - 3 * x8 + 3 * x0 >= -3)
        m.addConstr(1290.78 * x2 + 18.18 * x14 - 1589942000.0 * x12 == -105040000.0)
        m.addSOS(TVX.SOS_TYPE2, [x4, x0, x3, x6], [3, 4, 6, 9])
        """, INFEASIBLE),
    # The last two rows' sum is even on the left, -1 on the right; x4, x5
    # and x6 are free.
    "equalities_over_free_integers_of_odd_sum": ("""
        m = Model()
        INF = TVX.INFINITY
        kind = "SCSBIIII"
        lb = [-3, -INF, 0, 2e-06, -INF, -INF, -INF, -10]
        ub = [-1, 1, INF, 1.000002, INF, INF, INF, 10]
        obj = [1, -2, 3, -2, 0, -1, -1, -2]
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(8)]
        m.addConstr(-2 * x[3] - x[1] - 2 * x[0] - 2 * x[2] - 3 * x[4] + 2 * x[5] >= 1)
        m.addConstr(-x[3] + x[4] >= 0)
        m.addConstr(-x[2] + x[0] + 3 * x[3] == 0)
        m.addConstr(3 * x[6] - 2 * x[7] + x[5] - x[4] == 2)
        m.addConstr(-5 * x[6] + 4 * x[7] + x[5] + x[4] == -3)
        """, INFEASIBLE),
    # The ray lowers x4 by 1 and raises x0 by 3.5e-9, whose cost of -1e10
    # gives it all its slope. CLP's noise on x1 broke x1's row in the cone,
    # and the ray without the noise lost x0's move, taken for noise too: no
    # ray, and the CBC paths ended in an error. UNBOUNDED.
    "ray_through_a_column_in_small_units": ("""
        m = Model()
        x0 = m.addVar(obj=-1e10)
        x1 = m.addVar(lb=-TVX.INFINITY, ub=3, vtype=TVX.INTEGER)
        x4 = m.addVar(lb=-TVX.INFINITY, ub=800)
        m.addConstr(14080 * x4 + 4e12 * x0 <= 3e7)
        m.addConstr(0.003 * x1 >= 0.003)
        m.addConstr(0.01056 * x4 - x1 <= 2)
        """, UNBOUNDED),
    # The ray lowers x2 by 1 and raises x0 by 1.1e-8, whose cost of -48540
    # halves its slope. CLP met the row in the cone by moving x7 2.5e-4
    # beyond its bound 0; solved again with x7 held there, the ray lost x0's
    # move, taken for noise: no ray, and the CBC paths ended in an error.
    # UNBOUNDED.
    "ray_through_a_costly_column_after_noise_beyond_a_bound": ("""
        m = Model()
        x0 = m.addVar(obj=-48540)
        x1 = m.addVar(ub=3, vtype=TVX.INTEGER)
        x2 = m.addVar(lb=-TVX.INFINITY, obj=-0.001)
        x7 = m.addVar(lb=-TVX.INFINITY, ub=1)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(2 * x1 + 92226 * x0 + 4 * x7 + 0.001 * x2 >= 8)
        """, UNBOUNDED),
    # The ray lowers x2 by 1 and x11 by 0.5. CLP moved x9, of cost 6.34e8,
    # 6.6e-12 beyond its bound 0 in the cone, within its tolerance, and cut
    # x11's move by as much in the equality: the ray, x9 put back on its
    # bound, broke the equality, and the CBC paths ended in an error.
    # UNBOUNDED.
    "ray_shortened_by_a_costly_column_beyond_its_bound": ("""
        m = Model()
        inf = TVX.INFINITY
        x2 = m.addVar(lb=-inf, obj=-3, vtype=TVX.INTEGER)
        x5 = m.addVar(lb=-inf, obj=2.085e-10)
        x9 = m.addVar(lb=-inf, ub=9.46372239747634e-06, obj=6.34e8)
        x11 = m.addVar(lb=-inf, ub=0, vtype=TVX.INTEGER)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(634000 * x9 <= 14)
        m.addConstr(0.01 * x2 + 3170 * x9 - 0.02 * x11 == -0.24)
        m.addConstr(-3.246345e-06 * x5 + 148070.7 * x9 >= -0.9342)
        """, UNBOUNDED),
    # HiGHS's MIP took 0.00038 x[2] beside -1e6 x[0] (and the other terms
    # of x[2], at 2e-10 of their rows' largest) for none, and with x[2] at
    # 0 answered 1930.4 at its root.
    "small_share_of_a_row_beside_a_wide_column": ("""
        m = Model()
        x = [m.addVar(lb=-2e-06, obj=50800000.0),
             m.addVar(obj=-25.4, vtype=TVX.SEMIINT),
             m.addVar(ub=10526.315789473683, obj=-0.028956),
             m.addVar(obj=25.4, vtype=TVX.BINARY),
             m.addVar(lb=-2e-05, ub=4e-05, obj=-7620000.0),
             m.addVar(lb=-TVX.INFINITY, obj=50.8, vtype=TVX.INTEGER),
             m.addVar(ub=4, obj=-25.4, vtype=TVX.INTEGER),
             m.addVar(vtype=TVX.BINARY), m.addVar(vtype=TVX.BINARY),
             m.addVar(obj=25.4, vtype=TVX.BINARY)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(3e5 * x[4] + x[5] + 0.00038 * x[2] - 1e6 * x[0] + x[7] + 2 * x[9]
                    - 2 * x[1] <= 0)
        m.addConstr(-120 * x[8] + 6e7 * x[0] + 180 * x[6] - 60 * x[9] - 0.0456 * x[2]
                    - 60 * x[5] - 180 * x[3] + 120 * x[1] + 6e6 * x[4] - 120 * x[7] <= -120)
        m.addConstr(1e8 * x[4] + 1000 * x[8] - 3000 * x[5] + 2e9 * x[0] + 1000 * x[1]
                    + 3000 * x[9] - 1000 * x[6] + 0.38 * x[2] + 1000 * x[3] >= 6000)
        m.addConstr(-1e5 * x[6] + 2e5 * x[1] + 114 * x[2] + 3e10 * x[4] + 3e5 * x[7]
                    + 3e5 * x[5] + 2e5 * x[8] - 1e5 * x[3] + 1e5 * x[9] >= -1e5)
        """, 160 * 25.4),
    # x[3] costs 5.8e-4 along a ray, and x[0] = 0, x[4] = 1, x[5] = -1 is a
    # point. HiGHS's presolve of the model without its objective took the
    # terms beside -1.32e13 x[0] for none, and its search then ran out of
    # memory (its node stack grew without end over the free integers).
    "equality_spanning_sixteen_orders_over_free_integers": ("""
        m = Model()
        x = [m.addVar(lb=-TVX.INFINITY, ub=3, obj=-6.25e12, vtype=TVX.INTEGER),
             m.addVar(lb=5.2631578947368425, ub=21.05263157894737, obj=1.1875e12,
                      vtype=TVX.SEMICONT),
             m.addVar(obj=1.875e13, vtype=TVX.BINARY),
             m.addVar(obj=0.0005794415109062755, vtype=TVX.INTEGER),
             m.addVar(lb=-TVX.INFINITY, ub=3, obj=1250, vtype=TVX.INTEGER),
             m.addVar(lb=-TVX.INFINITY, obj=-625, vtype=TVX.INTEGER)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-1e5 * x[0] + 1e5 * x[2] + 1e5 * x[5] >= -4e5)
        m.addConstr(-1.32e13 * x[0] + 0.0005016 * x[1] + 0.00132 * x[4] + 0.00264 * x[5]
                    == -0.00132)
        """, UNBOUNDED),
    # The same with two rows more, which fix x[1] at 5.26 and leave the
    # point x[0] = 0, x[4] = x[5] = -1: the presolve of the model without
    # its objective answered a point that broke the second row
    # (INF_OR_UBD), and CBC's search for a point lost the node that held
    # it (INFEASIBLE).
    "equality_spanning_sixteen_orders_with_its_semi_column_fixed": ("""
        m = Model()
        x = [m.addVar(lb=-TVX.INFINITY, ub=3, obj=-1e10, vtype=TVX.INTEGER),
             m.addVar(lb=5.2631578947368425, ub=21.05263157894737, obj=1.9e9,
                      vtype=TVX.SEMICONT),
             m.addVar(obj=3e10, vtype=TVX.BINARY),
             m.addVar(obj=9.271064174500409e-07, vtype=TVX.INTEGER),
             m.addVar(lb=-TVX.INFINITY, ub=3, obj=2, vtype=TVX.INTEGER),
             m.addVar(lb=-TVX.INFINITY, obj=-1, vtype=TVX.INTEGER)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-1e5 * x[0] + 1e5 * x[2] + 1e5 * x[5] >= -4e5)
        m.addConstr(-1.32e13 * x[0] + 0.0005016 * x[1] + 0.00132 * x[4] + 0.00264 * x[5]
                    == -0.00132)
        m.addConstr(35340 * x[1] == 186000)
        m.addConstr(0.05928 * x[1] + 0.156 * x[0] - 0.234 * x[5] + 0.078 * x[4] <= 0.546)
        """, UNBOUNDED),
    # At z = 1 the second row wants i7 <= -1 and the last x3 <= 0.99999e-4,
    # under its bound; at z = 0 the last row has no point. The fixed LP at
    # z = 1, i7 = -2 broke the last row by 2e-5 in CLP's scaled terms only,
    # within CBC's check and a share of 1e9 z: OPTIMAL -192301.5 on every
    # path. The same model with x3 in units of 1e-4 answered INFEASIBLE.
    "big_m_term_meeting_its_side_leaves_small_terms_to_decide": (
        big_m_meeting_its_side(1e4), INFEASIBLE),
    "big_m_term_meeting_its_side_in_other_units": (big_m_meeting_its_side(1), INFEASIBLE),
    # HiGHS's presolve answered INFEASIBLE; the relaxation without presolve
    # had x2 = 0.99999995, integral within the MIP tolerance, where 4.864e11
    # x2 stood in for the 24320 x3 the equality needs at x2 = 1: 0.02500025
    # from that point.
    "integer_gap_amplified_by_a_wide_equality": ("""
        m = Model()
        x0 = m.addVar(ub=0.00125)
        x1 = m.addVar(ub=4, vtype=TVX.INTEGER)
        x2 = m.addVar(vtype=TVX.BINARY)
        x3 = m.addVar(ub=1, obj=0.002, vtype=TVX.INTEGER)
        x4 = m.addVar(lb=250, ub=500, obj=1e-9)
        x5 = m.addVar(obj=1, vtype=TVX.BINARY)
        x6 = m.addVar(ub=5, obj=0.005)
        x7 = m.addVar(obj=0.003, vtype=TVX.BINARY)
        m.addConstr(62192000 * x0 == 0)
        m.addConstr(-6000 * x2 + 3000 * x1 - 9000 * x3 >= -9000)
        m.addConstr(x1 <= 2)
        m.addConstr(3 * x1 - x2 <= 7)
        m.addConstr(0.001 * x4 + 10000 * x5 - 0.001 * x1 >= 0.248)
        m.addConstr(2 * x6 + 10000 * x7 >= 10)
        m.addConstr(146000 * x6 - 116800000 * x0 == 730000)
        m.addConstr(-0.015 * x2 - 0.06 * x6 + 5e-6 * x4 <= -0.3075)
        m.addConstr(17024000000 * x6 - 0.37392 * x1 - 486400000000 * x2 + 24320 * x3
                    == -401279975680.74786)
        """, 0.02700025),
    # x6 costs 4.4e-8 along a ray; x4 = 2, x1 = 1 and the rest at 0 meet
    # every row. HiGHS's presolve of the model without its objective, the
    # small terms beside 3.376e8 x4 and 1.11e8 x1 kept, found it infeasible:
    # INFEASIBLE on the default path.
    "small_terms_beside_wide_ones_in_the_model_without_its_objective": ("""
        m = Model()
        kind = "BCBISBC"
        lb = [0, -2, 0, 0, 1, 0, 0]
        ub = [1, 3, 1, 3, 3, 1, TVX.INFINITY]
        obj = [0, 3, 3, 2, 2, -3, 4.420697585979614e-08]
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(7)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-x[2] - x[3] + 3 * x[4] + x[5] - 3 * x[1] - x[0] == 1)
        m.addConstr(x[3] + x[2] - 3 * x[0] - 2 * x[1] == 0)
        m.addConstr(-2 * x[5] >= -1)
        m.addConstr(x[1] - 2 * x[5] >= -2)
        m.addConstr(x[6] - x[1] >= -3)
        m.addConstr(0.001 * x[6] - x[0] >= -1)
        m.addConstr(-0.002 * x[5] + 0.002 * x[1] >= 0.00075)
        m.addConstr(x[3] + x[0] - 1.5 * x[1] + 3 * x[4] <= 6.5)
        m.addConstr(2.25 * x[5] - x[2] + 2.25 * x[4] >= 4.0)
        m.addConstr(-4.07e-06 * x[2] + 337600000.0 * x[4] >= 675200000.0)
        m.addConstr(-0.0432 * x[5] - 0.0049 * x[2] + 111000000.0 * x[1] == 111000000.0)
        """, UNBOUNDED),
    # x9 - 1e6 x10 <= 0.251044, brought down to x9 - 999.749 x10: x9 earns
    # 0.001 and x10 costs 1, so the reduced cost of x9 along that row is
    # 2.5e-7, which CLP took for none. Its relaxation stopped at x9 = 1000,
    # x10 = 1 and the search at 23.4666667, 0.000251 short.
    "big_m_whose_switch_nearly_pays_for_its_column": ("""
        m = Model()
        lb = [0, 0, -2, 0, -3, -TVX.INFINITY, 2, 0, 0, 0.25, 0]
        ub = [4, 1, TVX.INFINITY, 1, -1, 1, 4, 4, 3, 1000.0, 1]
        obj = [0, -3, -2, -1, -2, 2, 3, 1, 3, 0.001, -1]
        kind = "IBCBNINCCCB"
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(11)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(3 * x[8] - 2 * x[5] + 2 * x[4] - 2 * x[7] + x[1] + 2 * x[3] + 2 * x[2] == 3)
        m.addConstr(3 * x[6] + 2 * x[1] + x[5] + x[4] - 2 * x[8] + x[0] + x[7] - 3 * x[3]
                    - 2 * x[2] >= -1)
        m.addConstr(-3 * x[1] + 2 * x[4] - 3 * x[5] - 3 * x[0] == -6)
        m.addConstr(-x[5] - 3 * x[8] + x[0] - 3 * x[6] + 2 * x[1] - 2 * x[4] - x[3] == -14)
        m.addConstr(x[8] + x[6] - 3 * x[1] + 3 * x[3] - 3 * x[7] + 2 * x[0] + 2 * x[4]
                    - 2 * x[2] == -8)
        m.addConstr(-x[7] + 3 * x[8] <= 7)
        m.addConstr(x[9] - 1e6 * x[10] + 1e-05 * x[6] + 1e-06 * x[7] <= 0.251044)
        m.addConstr(6 * x[5] + 2 * x[1] >= -6)
        m.addSOS(TVX.SOS_TYPE1, [x[1], x[8]], [2, 3])
        m.addSOS(TVX.SOS_TYPE1, [x[2], x[1], x[0], x[3]], [1, 7, 8, 9])
        m.addSOS(TVX.SOS_TYPE1, [x[2], x[5], x[3], x[1]], [1, 6, 8, 9])
        m.addGenConstrIndicator(x[3], True, x[0] + x[2] - 2 * x[4] + x[3] == 9)
        """, 352 / 15 + 0.001 * (0.251044 - 4e-5 - 23 / 15 * 1e-6)),
    # The relaxation is unbounded (x3 along the slack of the indicator at 0),
    # so the search ran beside the bound row of its settled part. CBC's check
    # of the optimum's candidate met that row with p 3.67e-9 below 0 at its
    # cost of 1e8, and x3 = -1 for -14/3; taken into the bounds, that point
    # cost -0.091, which became the incumbent: OPTIMAL -0.091.
    "penalty_column_meeting_the_bound_row": (penalty_meeting_the_bound_row(1, 1),
                                             -1.4 / 3 + 0.009),
    "penalty_column_meeting_the_bound_row_in_other_units": (
        penalty_meeting_the_bound_row(1e-3, 1e4), (-1.4 / 3 + 0.009) * 1e-3),
    # At x0 = 10000000150001 no double x4 meets the equality, of terms of
    # 1e17, within CLP's tolerance: CBC's check of each candidate found its
    # LP infeasible and, given room for that rounding, optimal with x5 held
    # at 2.499 by the last row, where the first needs 2.499992. Every
    # candidate was refused: INFEASIBLE.
    "small_break_beside_fixed_terms_in_an_lp_given_room": ("""
        m = Model()
        x0 = m.addVar(obj=-2e-5, vtype=TVX.INTEGER)
        x1 = m.addVar(lb=20000, ub=40000)
        x4 = m.addVar(lb=-TVX.INFINITY, obj=0.0009093)
        x5 = m.addVar(ub=2.5, obj=-0.01)
        x6 = m.addVar(obj=-3, vtype=TVX.BINARY)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(0.1 * x5 + 1e7 * x6 - 1e-6 * x0 >= 0.0999982)
        m.addConstr(-10000 * x0 + 3.031 * x4 == -40000)
        m.addConstr(1e11 * x5 - 0.01 * x1 >= 2.499e11)
        """, (3 - 2e-5) * 10000000150001 - 12 - 0.01 * 2.499992 - 3),
    # The two equalities fix x0 and x1, where -567 x0 - 10.5 x1 >= 29250
    # breaks by 36328. HiGHS's presolve says infeasible without a proof,
    # and its dual simplex ends without an answer: the ray that proves it
    # sums terms of 1e9 in x1, whose rounding fails HiGHS's own proof
    # (numerical trouble on the default path).
    "equalities_whose_proof_of_infeasibility_cancels_terms_of_1e9": ("""
        m = Model()
        x0 = m.addVar(lb=-103.14595152140278, obj=-0.0003878)
        x1 = m.addVar(lb=-TVX.INFINITY, ub=0.00011538461538461538, obj=260)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-312000000000.0 * x1 - 155120.0 * x0 == 8000000.0)
        m.addConstr(5817.0 * x0 + 5200000000.0 * x1 >= -400000.0)
        m.addConstr(0.1564773 * x0 >= -13.45)
        m.addConstr(52000.0 * x1 + 0.05817 * x0 == -0.9299999999999997)
        m.addConstr(-567.1574999999999 * x0 - 10.53 * x1 >= 29249.999999999996)
        m.addConstr(-77560000.0 * x0 <= 4000000000.0)
        """, INFEASIBLE),
    # 13/3 at x0 = 16666.67, its cost -1e-4 reached through 3e-6 x0 beside
    # -60000 x1. CBC's check of the relaxation's point solves the LP
    # unscaled, where CLP met that pivot below its tolerance and called
    # x0 = 9555.56 optimal: 5.0444 on the CBC paths.
    "cost_reached_through_a_term_of_3e-6_beside_6e4": ("""
        m = Model()
        x0 = m.addVar(ub=30000.0)
        x1 = m.addVar(lb=-TVX.INFINITY, ub=1e-06, obj=1000000.0)
        x2 = m.addVar(ub=0.00020833333333333335, obj=57600.0)
        m.addConstr(-60000.0 * x1 - 3e-06 * x0 == 0.03)
        m.addConstr(6899999.999999999 * x1 >= -9.2)
        m.addConstr(19200000.0 * x2 + 0.1 * x0 <= 5000.0)
        m.addConstr(-840000.0000000001 * x1 - 5.6000000000000006e-05 * x0
                    - 16128.000000000002 * x2 == -1.4000000000000001)
        m.addConstr(0.22500000000000003 * x0 >= 2150.0)
        m.addConstr(300000.0 * x1 >= -0.675)
        m.addSOS(TVX.SOS_TYPE2, [x1, x0], [7, 8])
        """, 13 / 3),
    # 1.8e6 x5 - 3e-6 x8 <= 5399999.999991 in other units: its side, times
    # 1000, rounded to a double 8e-7 short of 3 * 1.8e9 - 0.009, so that
    # x5 = 3 meets it only at x8 = 30002.7, beyond its bound, and within
    # the tolerance at x8 = 30000. HiGHS's presolve took the model without
    # its objective for infeasible: INFEASIBLE. UNBOUNDED along x9.
    "rounded_side_of_a_big_m_inequality": ("""
        m = Model()
        x5 = m.addVar(lb=-TVX.INFINITY, ub=3, vtype=TVX.INTEGER)
        x8 = m.addVar(lb=-20000, ub=30000)
        x9 = m.addVar(lb=-TVX.INFINITY, ub=0, obj=-1)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(x5 >= 2.5)
        m.addConstr(1800000000.0 * x5 - 3e-07 * x8 <= 5399999999.990999)
        """, UNBOUNDED),
    # The same row beside others over unbounded integers, whose one other
    # point breaks a row by 6.7e-7: HiGHS's search without presolve, its
    # node LPs unsolved, branched on unbounded integers step by step until
    # memory ran out.
    "rounded_side_of_a_big_m_inequality_beside_unbounded_integers": ("""
        m = Model()
        lb = [0, 0, 0, 0, 0, -TVX.INFINITY, 0, 0, -20000, -TVX.INFINITY, -TVX.INFINITY,
              -TVX.INFINITY]
        ub = [1, 0.0004, 1, 1, TVX.INFINITY, 3, 4, 1, 30000, 0, TVX.INFINITY, 0]
        obj = [2, 30000, -2, 0, -1, 0, 1, -2, 0.00030000000000000003, -3.7420436990207365e-07,
               0, 0]
        kind = "BCBBIIIBCCII"
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(12)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-1794000 * x[2] + 179.4 * x[8] + 3588000 * x[7] - 5382000 * x[4]
                    - 5382000 * x[5] + 3588000 * x[3] + 35880000000 * x[1] + 3588000 * x[6]
                    >= -7176000)
        m.addConstr(-20000 * x[1] + 0.0001 * x[8] + 2 * x[0] + 2 * x[5] - 3 * x[7] + x[4]
                    + x[3] + 2 * x[6] + 3 * x[11] >= 6)
        m.addConstr(3 * x[7] + x[4] + 30000 * x[1] + 3 * x[6] - 3 * x[2] <= 4)
        m.addConstr(-1000 * x[9] - 10000 * x[1] + x[10] + 3 * x[11] >= -4)
        m.addConstr(50000 * x[7] - 200000 * x[5] - 1000000000 * x[1] == -550000)
        m.addConstr(-2 * x[11] + 0.5 * x[4] + 0.5 * x[2] >= -0.1)
        m.addConstr(-3.0000000000000004e-07 * x[8] - 0.002 * x[0] >= -0.01025)
        m.addConstr(1800000000.0 * x[5] - 3e-07 * x[8] <= 5399999999.990999)
        m.addConstr(116.3586 * x[4] + 17388.420000000002 * x[8] == 521652600.00000006)
        """, UNBOUNDED),
    # 0.028875 at x4 = -1.03e-5, its bound, x2 = -115740.7 meeting the
    # equality. CBC's check of the relaxation's point solves the LP unscaled,
    # where 5.4e-6 x2 beside 29000 x4 moves x4 by 5.7e-11 per unit of x2,
    # below CLP's pivot tolerance: x2 stayed at 0, its reduced cost 3.9e-7,
    # and the candidate was taken for 0.0743.
    "free_column_of_5.4e-6_beside_29000_left_at_0": ("""
        m = Model()
        x0 = m.addVar(ub=1, vtype=TVX.BINARY)
        x1 = m.addVar(lb=5.2631578947368424e-05, ub=0.00015789473684210527, obj=399,
                      vtype=TVX.SEMICONT)
        x2 = m.addVar(lb=-TVX.INFINITY)
        x3 = m.addVar(lb=-TVX.INFINITY, ub=1, obj=0.021)
        x4 = m.addVar(lb=-1.0344827586206897e-05, ub=6.896551724137931e-06, vtype=TVX.SEMICONT)
        m.addConstr(5.4e-06 * x2 - 0.2 * x3 - 29000 * x4 - 5700 * x1 + 0.3 * x0 == -0.9)
        m.addConstr(306.736 * x1 == 0.048432)
        m.addConstr(3 * x0 + 652500 * x4 - 2 * x3 <= -3.5)
        m.addSOS(TVX.SOS_TYPE1, [x1, x0], [2, 5])
        """, 399 * (0.048432 / 306.736) - 0.021 * 1.625),
    # The one point of the equality has x5 = -2 and x1, x2 at their upper
    # bounds, where the rest of its side is the rounding of a side of
    # 5.3e11 over terms of 0.05: HiGHS's presolve found the MIP infeasible,
    # and with room for that rounding infeasible or unbounded. UNBOUNDED
    # along x9, as in the model's own units (the second).
    "equality_met_only_at_its_bounds": ("""
        m = Model()
        x1 = m.addVar(ub=37.03703703703704)
        x2 = m.addVar(lb=0.1, ub=0.4, vtype=TVX.SEMICONT)
        x5 = m.addVar(lb=-2, vtype=TVX.INTEGER)
        x9 = m.addVar(obj=-1.2e6)
        m.addConstr(0.018872 * x2 + 263938400000.00003 * x5 + 0.05404806000000001 * x1
                    == -527876799997.9907)
        """, UNBOUNDED),
    "equality_met_only_at_its_bounds_in_its_own_units": ("""
        m = Model()
        x1 = m.addVar(ub=1)
        x2 = m.addVar(lb=1, ub=4, vtype=TVX.SEMICONT)
        x5 = m.addVar(lb=-2, vtype=TVX.INTEGER)
        x9 = m.addVar(obj=-1)
        m.addConstr(2.8e-05 * x2 + 3916000000.0 * x5 + 0.0297 * x1 == -7831999999.970188)
        """, UNBOUNDED),
    "small_term_beside_a_wide_continuous_one": (
        small_term_beside_a_wide_continuous_one(1), 10 - 1 / 0.38 + 2.5e-3),
    "small_term_beside_a_wide_continuous_one_in_larger_units": (
        small_term_beside_a_wide_continuous_one(1e3), 10 - 1 / 0.38 + 2.5e-3),
    # The same loss in other units: 0.38 x2 beside 2e9 x0, 0.0456 x2 beside
    # 6e7 x0 and 0.00038 x2 beside 1e6 x0. 22.8666667 on the default path.
    "small_terms_beside_a_wide_continuous_column_in_other_units": ("""
        m = Model()
        lb = [-2e-06, 0, 0, 0, -2e-05, -TVX.INFINITY, 0, 0, 0, 0]
        ub = [TVX.INFINITY, TVX.INFINITY, 10526.315789473683, 1, 4e-05, TVX.INFINITY, 4, 1, 1, 1]
        obj = [2e8, -100, -0.11399999999999999, 100, -3e7, 200, -100, 0, 0, 100]
        kind = "CNCBCIIBBB"
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(10)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(3e5 * x[4] + x[5] + 0.00038 * x[2] - 1e6 * x[0] + x[7] + 2 * x[9]
                    - 2 * x[1] <= 0)
        m.addConstr(-120 * x[8] + 6e7 * x[0] + 180 * x[6] - 60 * x[9] - 0.0456 * x[2]
                    - 60 * x[5] - 180 * x[3] + 120 * x[1] + 6e6 * x[4] - 120 * x[7] <= -120)
        m.addConstr(1e8 * x[4] + 1000 * x[8] - 3000 * x[5] + 2e9 * x[0] + 1000 * x[1]
                    + 3000 * x[9] - 1000 * x[6] + 0.38 * x[2] + 1000 * x[3] >= 6000)
        m.addConstr(-1e5 * x[6] + 2e5 * x[1] + 114 * x[2] + 3e10 * x[4] + 3e5 * x[7]
                    + 3e5 * x[5] + 2e5 * x[8] - 1e5 * x[3] + 1e5 * x[9] >= -1e5)
        m.addConstr(2272.5 * x[4] <= -0.0404)
        m.addConstr(0.0038250000000000003 * x[5] - 0.0017 * x[3] - 6.46e-07 * x[2]
                    >= -0.0046749999999999995)
        m.addConstr(2 * x[3] + 2.25e6 * x[0] + 2.25 * x[6] <= 13.35)
        """, 7040 / 3),
    # x1 is held at 34641 / 1350.999, an ulp beyond its bound 25.64102564102564,
    # beside 465660000 x1: handed to HiGHS in units of 2^-29, that ulp was
    # taken for a break and the model for infeasible (the callback path,
    # whose settler asks HiGHS).
    "wide_continuous_column_held_an_ulp_beyond_its_bound": ("""
        m = Model()
        lb = [0, -17.094017094017094, 0, 2.5, 0]
        ub = [TVX.INFINITY, 25.64102564102564, 1, 5, 1]
        obj = [1500, 351, -1500, -375, 4500]
        kind = "ICBCB"
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(5)]
        m.addConstr(120000 * x[2] + 120000 * x[0] <= 360000)
        m.addConstr(-0.117 * x[1] - 2 * x[0] == -9)
        m.addConstr(-1350.999 * x[1] == -34641)
        m.addConstr(0.1 * x[3] - 10000 * x[4] <= 0.25)
        m.addConstr(0.0002 * x[3] - 0.002 * x[0] + 0.00023400000000000002 * x[1] - 0.003 * x[2]
                    >= 0.0005)
        m.addConstr(-0.17 * x[2] + 34000 * x[0] + 465660000 * x[1] == 11940102000)
        """, 8.375 * 1500),
    # A big-M row of a model in other units (1e6 for 1e8, x7 in units of
    # 0.00083): at x8 = 1 and x2 = 1e14 + 6 the big terms cancel and x7 at
    # its bound meets the row within 2e-11, the rounding of the data; the
    # LP with the integers fixed had x7 pushed 8.5e-6 below its bound by the
    # rounding of 1e6, and every candidate was refused: INFEASIBLE.
    "big_terms_cancelling_beside_a_small_coefficient": ("""
        m = Model()
        x2 = m.addVar(vtype=TVX.INTEGER, obj=21300)
        x7 = m.addVar(lb=301.2048192771084, ub=1204819.2771084337, obj=0.5893)
        x8 = m.addVar(vtype=TVX.BINARY, obj=-710)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(8.3e-06 * x7 - 1e6 * x8 + 1e-08 * x2 <= 0.00250006)
        """, 21300 * (1e14 + 6) + 0.5893 * 301.2048192771084 - 710),
    # Integer x4 must be 0 in 8.661e-6 x0 + 3.59e7 x4 == -8.661e-6, so x0 =
    # -1, and then x3 = 1.5253 in the first row: no point. HiGHS's presolve
    # said so; its relaxation had x4 = -3.3e-13, integral within the
    # tolerance, standing in for the 1.2e-5 the row needs, and a MIP solved
    # from that point took it for whole: OPTIMAL -0.8576.
    "integer_gap_amplified_by_a_tiny_equality_refutes_nothing": ("""
        m = Model()
        x0 = m.addVar(lb=-3, ub=2, vtype=TVX.SEMICONT)
        x1 = m.addVar(ub=3, obj=1, vtype=TVX.SEMICONT)
        x2 = m.addVar(lb=-TVX.INFINITY, ub=3, obj=-2)
        x3 = m.addVar(lb=-TVX.INFINITY, obj=-1, vtype=TVX.INTEGER)
        x4 = m.addVar(lb=-TVX.INFINITY, obj=1, vtype=TVX.INTEGER)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-2 * x1 - 2 * x0 - x3 == -2)
        m.addConstr(-3e9 * x2 - 1e9 * x3 + 2e9 * x4 <= -6e9)
        m.addConstr(-3000 * x1 + 2000 * x0 == -5712.000000000001)
        m.addConstr(90 * x4 + 40520 * x2 >= 121560)
        m.addConstr(8.661e-06 * x0 + 35900000 * x4 == -8.661e-06)
        """, INFEASIBLE),
    # x4 >= 0 of cost 4e-5 is free to grow beside costs of 1e19 (6e19 at the
    # best integer point): UNBOUNDED. Its slope, 8e-8 in CBC's scaled
    # objective, lies within the dual tolerance; the capped cone lost it,
    # CLP followed it out unscaled and HiGHS certified the ray: no bound
    # to search by, and the CBC paths ended in an error.
    "small_ray_beside_penalty_costs_lost_to_the_capped_cone": ("""
        m = Model()
        x0 = m.addVar(lb=-TVX.INFINITY, obj=3e19, vtype=TVX.INTEGER)
        x1 = m.addVar(lb=-TVX.INFINITY, ub=3, obj=2e19, vtype=TVX.INTEGER)
        x2 = m.addVar(ub=4, obj=1e19, vtype=TVX.INTEGER)
        x3 = m.addVar(obj=1e19, vtype=TVX.BINARY)
        x4 = m.addVar(obj=4.0203001596691544e-05)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-2e7 * x1 + 1e7 * x0 - 1e7 * x2 - 2e7 * x3 <= -5e7)
        m.addConstr(-x4 <= 3)
        m.addConstr(4e-06 * x4 - x3 >= -1)
        m.addConstr(-3000 * x1 + 3000 * x2 + 3000 * x0 == -3000)
        m.addGenConstrIndicator(x3, False, -3 * x0 + 3 * x3 + x2 - 2 * x1 >= 0)
        m.addGenConstrIndicator(x3, True, -x3 + 3 * x2 + 2 * x1 == 6)
        """, UNBOUNDED),
    # The free x1 moves x3 by 1e-6 per unit through the row's 1e-6 x1, so
    # the slack of -x1 - 3 x2 <= -3 had a dual of 1e-9, within CLP's dual
    # tolerance, and stayed at its side (x1 = 3), though moving it to
    # x1 = 999500001, where x3 meets its bound of 1000, is worth 1: CBC
    # checked the candidate at 3.000499 for 4.
    "free_column_worth_its_move_through_a_tiny_coefficient": ("""
        m = Model()
        x = [m.addVar(lb=-3, ub=2, obj=-1, vtype=TVX.SEMIINT),
             m.addVar(lb=-float("inf"), obj=0), m.addVar(ub=1, obj=-3),
             m.addVar(ub=1000, obj=0.001), m.addVar(obj=-3, vtype=TVX.BINARY)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-x[1] - 3 * x[2] <= -3)
        m.addConstr(x[3] - 1e8 * x[4] - 1e-6 * x[1] - 0.001 * x[2] <= 0.499)
        """, 4),
    # The same with x1's side as its bound: x1 over [3, inf) left at 3 with
    # a reduced cost of -1e-9.
    "column_without_end_worth_its_move_through_a_tiny_coefficient": ("""
        m = Model()
        x = [m.addVar(lb=-3, ub=2, obj=-1, vtype=TVX.SEMIINT),
             m.addVar(lb=3, obj=0), m.addVar(ub=1, obj=-3),
             m.addVar(ub=1000, obj=0.001), m.addVar(obj=-3, vtype=TVX.BINARY)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(x[3] - 1e8 * x[4] - 1e-6 * x[1] - 0.001 * x[2] <= 0.499)
        """, 4),
    # The last row holds x4 at 0 (x0 within its bounds) and x0 at -1000,
    # the third x1 at 4.95e-6, and the first x3 at 1.525. HiGHS's presolve
    # says so, and its relaxation has a point: its search to refute that,
    # asked by CBC's path before its own search, dived down the free
    # integers' branches to its time limit, then ran out of memory queueing
    # the dive's open nodes.
    "free_integers_beside_3.59e7_dived_without_end": ("""
        m = Model()
        x = [m.addVar(lb=-3000, ub=2000, vtype=TVX.SEMICONT),
             m.addVar(ub=1.2e-5, obj=700, vtype=TVX.SEMICONT),
             m.addVar(lb=-TVX.INFINITY, ub=3, obj=-0.0056),
             m.addVar(lb=-TVX.INFINITY, obj=-0.0028, vtype=TVX.INTEGER),
             m.addVar(lb=-TVX.INFINITY, obj=0.0028, vtype=TVX.INTEGER)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-650 * x[1] - 2.6e-6 * x[0] - 0.0013 * x[3] == -0.0026)
        m.addConstr(-3e9 * x[2] - 1e9 * x[3] + 2e9 * x[4] <= -6e9)
        m.addConstr(-53550000000.00001 * x[1] + 142.8 * x[0] == -407836.8000000001)
        m.addConstr(0.72 * x[4] + 324.16 * x[2] >= 972.48)
        m.addConstr(8.661e-9 * x[0] + 3.59e7 * x[4] == -8.661e-6)
        """, INFEASIBLE),
    # In units where x3's range is 1e7 and its cost -1e-6 (times 0.1 the
    # objective), the node x4 = 1 is worth -9.83 (x3 = 1e7, x0 = 2/3): CLP,
    # its warm start found infeasible, stopped from the slack basis at 0.167,
    # beyond the cutoff of the incumbent at x4 = 0 (-0.133).
    "big_m_node_beside_a_penalty_in_other_units": ("""
        m = Model()
        x = []
        x.append(m.addVar(lb=-TVX.INFINITY, ub=1.0, obj=-0.2))
        x.append(m.addVar(lb=1.0, ub=TVX.INFINITY, obj=0.0, vtype=TVX.SEMIINT))
        x.append(m.addVar(lb=0.0, ub=4.0, obj=0.1, vtype=TVX.SEMIINT))
        x.append(m.addVar(lb=0.0, ub=10000000.0, obj=-1.0000000000000002e-06))
        x.append(m.addVar(ub=1.0, obj=0.30000000000000004, vtype=TVX.BINARY))
        x.append(m.addVar(obj=42000000000.0))
        x.append(m.addVar(lb=-TVX.INFINITY, ub=3.0, obj=0.1, vtype=TVX.INTEGER))
        m.addConstr(3000.0 * x[0] + 2000.0 * x[1] + 3000.0 * x[2] - 2000.0 * x[6] == 2000.0)
        m.addConstr(0.003 * x[1] + 0.001 * x[0] + 0.002 * x[6] <= 0.006)
        m.addConstr(-4.272 * x[0] - 2.136 * x[1] - 0.89712 * x[5] <= 0.0)
        m.addConstr(1.0000000000000001e-07 * x[3] - 100000000.0 * x[4]
                    - 1.0000000000000001e-07 * x[2] + 1e-08 * x[1] <= 1.0040000000000002e-05)
        """, -0.2 * 2 / 3 - 1.0000000000000002e-06 * 1e7 + 0.30000000000000004),
    # 67 x3 - 1e8 x4 + 1e-7 x2 + 1e-8 x0 <= -8e-8 holds only at x4 = 1 (x2 >= 0
    # beside x1 in the set): at 0 it breaks by 8e-8, within the engines'
    # tolerance, which took x4 = 0 and 0.000499 for -0.0146 (the row 100
    # times larger, in the model's own units, held). x4 = 1 sends x3 to its
    # bound and the last row's x5 to 59900.
    "tiny_terms_of_a_big_m_row_in_other_units": ("""
        m = Model()
        x = []
        x.append(m.addVar(obj=0.00126, vtype=TVX.SEMIINT))
        x.append(m.addVar(ub=4.0, obj=-0.0037800000000000004, vtype=TVX.INTEGER))
        x.append(m.addVar(lb=-2.0, obj=0.00126, vtype=TVX.INTEGER))
        x.append(m.addVar(ub=0.014925373134328358, obj=-0.008442))
        x.append(m.addVar(ub=1.0, obj=0.00063, vtype=TVX.BINARY))
        x.append(m.addVar(ub=999999999.9999999, obj=1.26e-11))
        x.append(m.addVar(ub=1.0, obj=0.0037800000000000004, vtype=TVX.BINARY))
        m.addConstr(-228000.0 * x[0] - 342000.0 * x[2] >= -342000.0)
        m.addConstr(67.0 * x[3] - 100000000.0 * x[4] + 1.0000000000000001e-07 * x[2]
                    + 1e-08 * x[0] <= -8.000000000000001e-08)
        m.addConstr(0.00035000000000000005 * x[5] + 3500000000.0 * x[6] - 234.5 * x[3]
                    + 0.035 * x[2] >= 17.465)
        m.addSOS(TVX.SOS_TYPE1, [x[1], x[2], x[0]], [2, 3, 5])
        """, -0.0037800000000000004 * 4 - 0.008442 * 0.014925373134328358 + 0.00063
        + 1.26e-11 * (17.465 + 234.5 * 0.014925373134328358) / 0.00035000000000000005),
    "ray_down_free_integers_beside_costs_of_3e14": (
        ray_down_free_integers(1, 1), UNBOUNDED),
    "ray_down_free_integers_in_other_units": (ray_down_free_integers(1e-3, 1e5), UNBOUNDED),
    # x3 is held by the equality, 2.7e-9 short of what the second row needs
    # at x0 = x2 = 1, x1 = 3: CLP met that row there within its scaled
    # tolerance only, every integer column whole, and CBC's check of that
    # point found it infeasible; the node was lost, and the optimum with
    # x1 = 2 with it: INFEASIBLE.
    "integer_point_met_by_a_scaled_tolerance_only": ("""
        m = Model()
        x0 = m.addVar(obj=-1e14, vtype=TVX.BINARY)
        x1 = m.addVar(lb=1, ub=3, obj=-1e14, vtype=TVX.SEMIINT)
        x2 = m.addVar(obj=-2e14, vtype=TVX.BINARY)
        x3 = m.addVar(ub=0.008571428571428572, obj=-1.05e17, vtype=TVX.SEMICONT)
        m.addConstr(-0.3 * x0 + 0.1 * x2 + 0.3 * x1 >= 0.2)
        m.addConstr(-1e10 * x1 + 3.5e12 * x3 - 3e10 * x0 - 1e10 * x2 >= -5e10)
        m.addConstr(20000 * x2 + 20000 * x0 + 5000 * x1 >= 29000.000000000004)
        m.addConstr(57330000 * x3 + 0.0511 * x1 == 327600.10219999996)
        """, -1.1e15),
    # Unbounded along x4 from x0 = 2, x1 = -2, x2 = 2, x3 = -163934.43
    # (-2 in other units), where the last row holds to 0.1, within an ulp
    # of its side: HiGHS found the MIP without its objective infeasible
    # with the side as given, and answered INFEASIBLE.
    "unbounded_model_whose_point_meets_a_side_within_its_rounding": ("""
        m = Model()
        x0 = m.addVar(lb=-3, ub=2, obj=-2, vtype=TVX.SEMICONT)
        x1 = m.addVar(lb=-TVX.INFINITY, obj=-3)
        x2 = m.addVar(obj=2, vtype=TVX.INTEGER)
        x3 = m.addVar(lb=-245901.63934426228, ub=163934.4262295082, obj=-3.66e-05,
                      vtype=TVX.SEMICONT)
        x4 = m.addVar(lb=-TVX.INFINITY, ub=0, obj=-3.20414193888774e-05, vtype=TVX.INTEGER)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(1000 * x0 + 3000 * x2 + 0.0366 * x3 + 2000 * x1 <= 4000)
        m.addConstr(1.22e-05 * x3 - 3 * x1 - 2 * x2 - 3 * x0 == -6)
        m.addConstr(-6.8076e-07 * x3 + 0.0186 * x2 - 0.0372 * x1 == 0.22319999999999998)
        m.addConstr(10000 * x4 <= 0.66)
        m.addConstr(0.002745 * x3 - 150 * x1 >= -587.55)
        m.addConstr(-0.0014274 * x3 - 7e14 * x2 + 2.3 * x0 == -1399999999999761.5)
        """, UNBOUNDED),
    # 3 x0 - 15 x1 is a multiple of 3, and 3 x2 in [0, 1.5] never makes up
    # the 1.75 left of the side; x3 is a ray of the relaxation. HiGHS's
    # presolve answered INF_OR_UBD, without the objective INFEASIBLE, and
    # its run without presolve to confirm that dived down the free integers'
    # branches to the time limit, then ran out of memory queueing the
    # dive's open nodes.
    "lattice_over_free_integers_beside_a_ray_dived_without_end": ("""
        m = Model()
        x = [m.addVar(lb=-TVX.INFINITY, obj=2, vtype=TVX.INTEGER),
             m.addVar(lb=-TVX.INFINITY, vtype=TVX.INTEGER),
             m.addVar(ub=0.5),
             m.addVar(lb=-TVX.INFINITY, ub=0, obj=1)]
        m.addConstr(3 * x[0] - 15 * x[1] + 3 * x[2] == -7.25)
        """, INFEASIBLE),
    # x1 = 0 (the second and fourth rows), so the last row holds x3 <= 0,
    # and the first and third need x3 in [-0.32, -0.375]: the relaxation
    # has no point. HiGHS's presolve said so; the relaxation to confirm
    # it, without presolve, ended unsettled beside 1.32e13 x3, and the MIP
    # searched again without presolve dived down x3's branches to the time
    # limit, then ran out of memory queueing the dive's open nodes.
    "free_integer_beside_1.32e13_dived_without_end": ("""
        m = Model()
        x = [m.addVar(ub=300000.0, obj=3.0000000000000004e-05),
             m.addVar(vtype=TVX.BINARY, obj=2),
             m.addVar(lb=-TVX.INFINITY, ub=0, obj=1, vtype=TVX.INTEGER),
             m.addVar(lb=-TVX.INFINITY, obj=-1, vtype=TVX.INTEGER)]
        m.addConstr(0.0030000000000000005 * x[0] - 100 * x[1] - 100 * x[2] + 300 * x[3] >= 500)
        m.addConstr(-2e6 * x[1] + 10 * x[0] >= 2e6)
        m.addConstr(-2000 * x[3] - 2000 * x[1] + 0.005 * x[0] + 3000 * x[2] >= 1750)
        m.addConstr(-56400 * x[1] - 1.1280000000000001 * x[0] == -225600)
        m.addConstr(2.31e13 * x[1] - 1.32e13 * x[3] - 0.0033000000000000004 * x[0] >= -660)
        """, INFEASIBLE),
    "integer_under_the_rounding_of_a_big_m": (
        term_under_the_rounding_of_a_big_m("TVX.INTEGER"), 1),
    "continuous_column_under_the_rounding_of_a_big_m": (
        term_under_the_rounding_of_a_big_m("TVX.CONTINUOUS"), 1),
    # The same in other units, among other rows: CBC's search held x0 at 1,
    # and its optimum was 2.33e8 short of (0, 1, 3, 3) with x6 = -563.6.
    "integer_under_the_rounding_of_a_big_m_in_other_units": ("""
        m = Model()
        x = [m.addVar(ub=1, obj=-3e8, vtype=TVX.INTEGER),
             m.addVar(obj=1e8, vtype=TVX.BINARY),
             m.addVar(ub=3, obj=3e8, vtype=TVX.INTEGER),
             m.addVar(lb=2, ub=3, obj=2e8, vtype=TVX.SEMIINT),
             m.addVar(ub=13440.860215053763, obj=-7440.000000000001),
             m.addVar(ub=41.49377593360995, obj=-21690000),
             m.addVar(lb=-TVX.INFINITY, ub=2173.913043478261, obj=-276000),
             m.addVar(),
             m.addVar(obj=-3e14)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-23.700000000000003 * x[7] + 23.700000000000003 * x[1] - 15.8 * x[2] == -63.2)
        m.addConstr(-3e14 * x[1] - 0.003 * x[0] <= -0.009000000000000001)
        m.addConstr(0.0723 * x[5] + 3e6 * x[8] - 0.00414 * x[6] + 3 * x[1] + 0.0001488 * x[4]
                    + x[7] - 3 * x[3] - x[0] == -2)
        """, 1755555555.5555556),
    # A cost of 1e-9 beside 1e5, under the engines' dual tolerance however
    # the costs are scaled, is worth 5e-6 over x4's range: x4 was left at
    # its lower bound 2500 (the model in units ten times larger, a cost of
    # 1e-4 over [0.25, 2.5], kept it). CBC's paths; the second model's
    # default path is HiGHS's.
    "tiny_cost_over_a_wide_range_in_other_units": ("""
        m = Model()
        x = []
        x.append(m.addVar(lb=-2.0, ub=4.0, obj=3.0, vtype=TVX.INTEGER))
        x.append(m.addVar(ub=6e-05, obj=-100000.0))
        x.append(m.addVar(lb=-TVX.INFINITY))
        x.append(m.addVar(lb=-TVX.INFINITY, ub=3.0, obj=-0.2, vtype=TVX.INTEGER))
        x.append(m.addVar(lb=2500.0, ub=25000.0, obj=1e-09))
        x.append(m.addVar(ub=1.0, obj=-5.0, vtype=TVX.BINARY))
        x.append(m.addVar(ub=1.0, obj=-100000.0, vtype=TVX.BINARY))
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(100.0 * x[0] - 200.0 * x[3] + 4800000.0 * x[2] >= -300.0)
        m.addConstr(24000.0 * x[2] == 0.0)
        m.addConstr(24000.0 * x[2] + x[0] - 2.0 * x[3] + 100000.0 * x[1] <= -1.0)
        m.addConstr(0.001 * x[4] - 10000000.0 * x[5] - 0.24 * x[2] - 9.999999999999999e-06 * x[3]
                    - 10000.0 * x[6] <= 7.4999899999999995)
        m.addSOS(TVX.SOS_TYPE1, [x[2], x[1], x[3], x[0]], [3, 4, 5, 7])
        """, -0.2 + 1e-09 * (7.4999899999999995 + 9.999999999999999e-06) / 0.001),
    "tiny_cost_over_a_wide_range_beside_integers": ("""
        m = Model()
        x0 = m.addVar(lb=-2.0, ub=4.0, obj=3.0, vtype=TVX.INTEGER)
        x1 = m.addVar(ub=6e-05, obj=-100000.0)
        x2 = m.addVar(lb=-5.0, ub=3.0, obj=-0.2, vtype=TVX.INTEGER)
        x3 = m.addVar(lb=2500.0, ub=25000.0, obj=1e-09)
        x4 = m.addVar(ub=1.0, obj=-5.0, vtype=TVX.BINARY)
        x5 = m.addVar(ub=1.0, obj=-100000.0, vtype=TVX.BINARY)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(x0 - 2.0 * x2 + 100000.0 * x1 <= -1.0)
        m.addConstr(0.001 * x3 - 10000000.0 * x4 - 1e-05 * x2 - 10000.0 * x5 <= 7.49999)
        """, 3.0 * 4 - 0.2 * 3 + 1e-09 * (7.49999 + 3e-05) / 0.001),
    # The objective in units of 1/0.003 (x0 in 986200, x4 in 2.471, x5 in
    # 1e-4 of the model's): x7 = -3 beats x1 = 1, x4 = 2, x7 = -1 by the
    # 1e-5 x4 that x5 then makes up, 1.5e-7 here. CBC's cutoff increment of
    # 1e-5 in the objective as handed (times 8) cut it off: 3.4997 for
    # 3.49965 on every path, the objective's factor taken out.
    "better_point_within_the_cutoff_increment_in_other_units": ("""
        m = Model()
        inf = TVX.INFINITY
        lb = [1.013993104846887e-06, 0, -2, -1e-07, 0.8093889113719142, 0, 0, -inf]
        ub = [4.055972419387548e-06, 1, 1, 1.5, inf, 1e5, 1, inf]
        obj = [-8875.8, -0.006, 0, 0, 0.014826, 7.5e-07, 3, -0.003]
        kind = "SBCBSCBI"
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(8)]
        m.addConstr(4.942 * x[4] + 2 * x[1] + x[2] - x[3] - 3 * x[7] == 9)
        m.addConstr(-3 * x[2] + 7.413 * x[4] + 986200 * x[0] + 2 * x[3] - x[1] <= 12)
        m.addConstr(1e-4 * x[5] + 2.5e9 * x[6] - 2.471e-05 * x[4] - 1e-4 * x[2] >= 4.99986)
        m.addSOS(TVX.SOS_TYPE2, [x[2], x[4], x[1]], [4, 7, 9])
        """, -8875.8 * 4.055972419387548e-06 + 7.5e-07 * 49998.6 + 0.009),
    # x3 in units of 1.3e-5 of the model's: its cost 3.9e-9, within CLP's
    # dual tolerance, is worth 9e-4 over its range, and the penalty of
    # 3.3e7 on x7, held at 0, left no raise of the costs: x3 stayed at its
    # lower bound, 9.0003 on every path.
    "small_cost_over_a_wide_semi_continuous_range_beside_a_penalty": ("""
        m = Model()
        inf = TVX.INFINITY
        lb = [-3, -inf, 0, 76923.07692307692, 0, 0, 0, 0]
        ub = [-1, inf, 1, 307692.3076923077, 1, 1, 4, 1]
        obj = [-3, -0.46, -3, 3.9e-09, -2000, 0.1, -1, -3.3e7]
        kind = "NCBSBBNB"
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(8)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(x[6] + 2300 * x[1] + x[5] + 1000 * x[7] >= -1)
        m.addConstr(-0.026 * x[3] + 1000 * x[0] - 1000 * x[6] + 1000 * x[5] + 3000 * x[4]
                    + 4.6e6 * x[1] + 1000 * x[2] <= -3000)
        m.addConstr(x[0] >= -4)
        m.addConstr(x[2] - 2 * x[4] - x[6] + x[0] + x[5] + 2300 * x[1] <= 2)
        m.addSOS(TVX.SOS_TYPE1, [x[5], x[3], x[1], x[6], x[4]], [1, 2, 5, 6, 9])
        m.addSOS(TVX.SOS_TYPE2, [x[5], x[2], x[4], x[6], x[0]], [2, 5, 6, 7, 8])
        """, 9 + 3.9e-09 * 307692.3076923077),
    "row_broken_within_the_tolerance": (row_broken_within_the_tolerance(1, 1), UNBOUNDED),
    "row_broken_within_the_tolerance_in_other_units": (
        row_broken_within_the_tolerance(0.1, 10), UNBOUNDED),
    # x2 >= 5e-15 by the first row, so x2 >= 1 whole; HiGHS, asked for a
    # point of the MIP before the search, met that row within its absolute
    # tolerance at x2 = 0, which breaks it by all its side, and the CBC
    # paths with a callback gave up on the ray down x0 and x1.
    "integer_held_off_0_by_a_side_of_0_014_beside_2_8e12": ("""
        m = Model()
        x0 = m.addVar(lb=-TVX.INFINITY, obj=-2e6, vtype=TVX.INTEGER)
        x1 = m.addVar(lb=-TVX.INFINITY, ub=4, obj=-2e6, vtype=TVX.INTEGER)
        x2 = m.addVar(lb=-0.2, obj=-2e6, vtype=TVX.INTEGER)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-2798000000000.0 * x2 <= -0.01399)
        m.addConstr(-130000.0 * x1 - 260000.0 * x2 >= -325000.0)
        m.addConstr(3.927 * x0 - 11.781 * x2 <= -35.342999999999996)
        """, UNBOUNDED),
    # x1 at its bound of 1/3e6 leaves x0 = 33333.3. CBC re-solved that
    # point with its binaries fixed, and CLP stalled at x0 = 10000, x1 =
    # 1.5e-6, 1.3e-6 off the first row in its scaled terms, took the LP for
    # infeasible and dropped the node: x0 = 40000, 1094.853, on every path.
    "candidate_refused_where_clp_stalls_beside_a_wide_equality": ("""
        m = Model()
        inf = TVX.INFINITY
        lb = [10000, 0, 0, 0, 0.25, 0]
        ub = [40000, inf, 100, 1, 2.5, 1]
        obj = [-0.01992, 0, -249, -298.8, 0.996, -49.8]
        kind = "SCCBCB"
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(6)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-300000 * x[1] >= -0.1)
        m.addConstr(-2e13 * x[1] <= 3e7)
        m.addConstr(2600000 * x[1] + 0.00013 * x[0] == 5.2)
        m.addConstr(820000 * x[2] + 8.2e9 * x[3] - 8.2e7 * x[1] - 0.00082 * x[0]
                    >= 81999967.2)
        m.addConstr(2000 * x[4] - 2e7 * x[5] <= 1500)
        m.addSOS(TVX.SOS_TYPE2, [x[1], x[0]], [3, 7])
        m.addSOS(TVX.SOS_TYPE2, [x[1], x[0]], [4, 6])
        """, -0.01992 * (5.2 - 2600000 * (0.1 / 300000)) / 0.00013 - 298.8 + 0.996 * 0.75),
    # The equality holds x1 at -3 once x3 = x4 = 0, the last row then x2 at
    # 3. CBC's check of the candidate, unscaled, ended at x1 = -3.003, x2 =
    # 0 with x4 2.2e-16 below 0, beside 2.2e9 a break of 4.8e-7 that no
    # tighter tolerance mends: every candidate was refused, INFEASIBLE.
    "column_below_its_bound_by_an_ulp_beside_a_big_coefficient": ("""
        m = Model()
        x0 = m.addVar(vtype=TVX.BINARY, obj=2)
        x1 = m.addVar(lb=-TVX.INFINITY, ub=4, obj=2)
        x2 = m.addVar(ub=3, obj=-1)
        x3 = m.addVar(vtype=TVX.BINARY, obj=-0.5)
        x4 = m.addVar(ub=10, obj=0.01)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(0.0001593 * x1 - 2240000.0 * x3 - 2.2e9 * x4 == -0.00047789999999999996)
        m.addConstr(x1 - 1e8 * x3 - 0.0001 * x4 - 0.001 * x2 <= -3.003)
        """, 2 - 6 - 3),
    # The row is handed to the engines scaled by 16 for its term of 1e-7,
    # where its side of -1e-7 lies 1.6e-6 off the multiple 0 of y's 2.5e8:
    # taken within the primal tolerance of 0 in the model's own terms, the
    # side moved out to it on the CBC paths, which met the row at y = 0, x =
    # 0 for 0, where it holds only at y = 1: -25.
    "side_of_a_big_m_row_off_a_multiple_by_less_than_the_tolerance_before_its_scale": ("""
        m = Model()
        x = m.addVar(ub=10, obj=2.5)
        y = m.addVar(vtype=TVX.BINARY, obj=-50)
        z = m.addVar(vtype=TVX.BINARY)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(0.1 * x - 2.5e8 * y + 1e-7 * z <= -1e-7)
        """, -25),
    # A cost of 5e-9 beside 1e7, under HiGHS's dual tolerance, is worth 0.05
    # over x's range: HiGHS's presolve left x at its upper bound, 0.07.
    "tiny_cost_over_a_wide_range_beside_a_penalty": ("""
        m = Model()
        x = m.addVar(ub=2e7, obj=5e-09)
        y = m.addVar(obj=30, vtype=TVX.BINARY)
        z = m.addVar(obj=1e7, vtype=TVX.BINARY)
        w = m.addVar(ub=1e-4, obj=-300)
        m.addConstr(0.002 * x + 400000 * y + 400 * z >= 20000)
        """, 5e-09 * 1e7 - 300 * 1e-4),
    # The last row's side, a double, holds x2 at 3 - 1.3e-7 once x4 = 1,
    # where the first row holds it at 3: HiGHS's presolve, at a tolerance
    # of 3.4e-9, took the MIP for infeasible. Its relaxation without
    # presolve has the optimum, which HiGHS refused as a start over x3 = 0
    # outside x3's bounds, and INFEASIBLE stood.
    "semi_column_at_0_in_the_point_that_refutes_presolve": ("""
        m = Model()
        x0 = m.addVar(lb=-3, ub=-1, obj=-2, vtype=TVX.INTEGER)
        x1 = m.addVar(lb=2, ub=3, obj=-2, vtype=TVX.SEMIINT)
        x2 = m.addVar(lb=2, ub=3, obj=1)
        x3 = m.addVar(lb=2, ub=4, vtype=TVX.SEMIINT)
        x4 = m.addVar(obj=3, vtype=TVX.BINARY)
        x5 = m.addVar(ub=10000, obj=2.5)
        x6 = m.addVar(obj=-50, vtype=TVX.BINARY)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-3 * x4 - 3 * x1 - 2 * x2 - 3 * x0 == -6)
        m.addConstr(x1 - x3 - x2 >= -4)
        m.addConstr(x5 - 10000 * x6 <= 0)
        m.addConstr(0.003657 * x2 - 0.088 * x1 - 15200000 * x4 == -15200000.165029)
        """, 6 - 4 + 3 + 3 + 25000 - 50),
    "side_of_1_beside_1e10_over_a_continuous_column": (
        side_of_1_beside_1e10("TVX.CONTINUOUS", 0), 1),
    "side_of_1_beside_1e10_over_a_semi_continuous_column": (
        side_of_1_beside_1e10("TVX.SEMICONT", 100), 1),
    # Its side 1.4 beside 3.5e13, over a semi-continuous x1 of infinite
    # bound that only the set with its switch holds at 0: x0 in {3, 4}.
    "side_of_1_4_beside_3_5e13_over_a_semi_continuous_column_of_infinite_bound": ("""
        m = Model()
        x0 = m.addVar(lb=0.9999999, ub=4, obj=2, vtype=TVX.SEMIINT)
        x1 = m.addVar(lb=100, ub=TVX.INFINITY, vtype=TVX.SEMICONT)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(3.459e13 * x1 >= 1.3836)
        m.addConstr(2e7 * x0 >= 5e7)
        m.addSOS(TVX.SOS_TYPE2, [x0, x1], [5, 8])
        """, 8),
    # One point, x = 40 at y's bound (1000 / 104.9): there 104.9 y rounds to
    # 1000, and the second row asks x 1.3e-9 past its bound, within an ulp
    # of the side (1.1e-13 over 1e-5). b's term sets HiGHS's MIP tolerance
    # at 1e-9, beneath that: its presolve took the MIP without its objective
    # for infeasible, and the room for the sides' rounding, judged at the
    # primal tolerance, was none. UNBOUNDED along r.
    "inequality_side_rounded_past_a_bound_at_the_mip_tolerance": ("""
        m = Model()
        x = m.addVar(ub=40)
        w = m.addVar(ub=1)
        r = m.addVar(lb=-TVX.INFINITY, ub=0, obj=-1)
        y = m.addVar(ub=9.532888465204957)
        b = m.addVar(vtype=TVX.BINARY)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-2000000 * w - 300000.00000000006 * x >= -12000000)
        m.addConstr(104.9 * y + 1e-05 * x >= 1000.0004)
        m.addConstr(7.5e11 * b >= 300)
        m.addConstr(-0.30000000000000004 * x <= -11.5)
        """, UNBOUNDED),
    # From a fuzz model with hidden rows in other units (seed 7039033): x1 =
    # 1 takes x0 to 1/30000, worth 3.3e10, and x2 = -2 keeps the penalty x3
    # at 0. On the CBC paths the root's resolve held x3 2e-6 below 0, a gain
    # of 2e11, at a point of x1 = 0, integral: the search ended there at 2e7.
    "penalty_held_below_its_bound_by_a_resolve": ("""
        m = Model()
        x0 = m.addVar(lb=-TVX.INFINITY, obj=-1e15)
        x1 = m.addVar(obj=1e7, vtype=TVX.BINARY)
        x2 = m.addVar(lb=-2, ub=0, obj=-1e7, vtype=TVX.INTEGER)
        x3 = m.addVar(obj=1e17)
        m.addConstr(1e5 * x1 - 3e9 * x0 == 0)
        m.addConstr(0.001636 * x2 - x3 + 1e-6 * x1 <= -0.00327)
        m.addConstr(1e-6 * x3 - 1e12 * x0 <= 1e8)
        """, -1e15 / 30000 + 1e7 + 2e7),
    # From a fuzz model with hidden rows in other units (seed 5120082): x5 =
    # 1 is the one way to meet the first row and the last two at once, and
    # the optimum x0 = 4, x1 = 3, x4 = 1.5 / 0.13, x6 = -2 holds the second
    # and third rows tight. The root's Gomory cut lost the last row's slack,
    # whose entry of the tableau, 9.4e-14, carried 0.94 of x5 through
    # -1e13 x5, and cut off every point of x5 = 1: INFEASIBLE.
    "gomory_entry_beside_a_big_m_of_1e13": ("""
        m = Model()
        x0 = m.addVar(lb=2, ub=4, obj=-0.02, vtype=TVX.SEMIINT)
        x1 = m.addVar(lb=2, ub=3, vtype=TVX.SEMIINT)
        x4 = m.addVar(lb=1.923076923076923, ub=19.23076923076923, obj=2.6e-05)
        x5 = m.addVar(obj=0.06, vtype=TVX.BINARY)
        x6 = m.addVar(lb=-TVX.INFINITY, vtype=TVX.INTEGER)
        m.addConstr(1300000 * x4 + 1e11 * x5 >= 25000000)
        m.addConstr(500 * x0 - 1000 * x5 + 65 * x4 + 2250 * x1 >= 8500)
        m.addConstr(1000 * x6 - 130 * x4 <= -3500)
        m.addConstr(13000 * x4 - 1e13 * x5 - 10 * x6 - 0.1 * x0 <= 249999.7)
        """, -0.02 * 4 + 0.06 + 2.6e-05 * 1.5 / 0.13),
    # From a fuzz model with hidden rows (seed 7048365): at x1 = -1 the last
    # row needs x0 <= -1, which 92 x1 dwarfs. Without presolve HiGHS took
    # x1 = -1.00000068, integral within its tolerance, for x0 = 1: 4 - 1.4e-6
    # where the optimum is 2 (x1 = -1 at x0 = -1, or x1 = -2 at x0 = 1).
    "integer_bent_beside_a_row_of_92": ("""
        m = Model()
        x0 = m.addVar(lb=-TVX.INFINITY, ub=1, obj=1)
        x1 = m.addVar(lb=-2, ub=1, obj=2, vtype=TVX.INTEGER)
        x2 = m.addVar(lb=-TVX.INFINITY, ub=4, obj=2)
        x3 = m.addVar(lb=-3, ub=2, obj=-3, vtype=TVX.SEMICONT)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-2 * x3 <= -2)
        m.addConstr(x2 - 1.5 * x0 - 1.5 * x3 + x1 >= -1.5)
        m.addConstr(-92.0 * x1 - 3.133e-05 * x0 >= 92.00003133)
        """, 2.0),
    # From a fuzz model with hidden rows (seed 7045191): x7 is a ray of cost
    # -1.9e-8, within the dual tolerance, so the CBC paths searched under the
    # relaxation's bound row and found no point, which alone proves nothing
    # (INF_OR_UBD); HiGHS proves the rows over the integers have none.
    "infeasible_beside_a_ray_within_the_tolerance": ("""
        m = Model()
        inf = TVX.INFINITY
        lb = [0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0]
        ub = [1, 1, 1, 1, 3, 4, 1, inf, 100, 1, inf]
        obj = [2e-05, -2, 10.0, -1, 0.0, -200.0, 0.003, -1.9443770504607472e-08, 0.001, 1.0, 1e12]
        types = "BBBBNIBCCBC"
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=getattr(TVX, {
            "B": "BINARY", "I": "INTEGER", "N": "SEMIINT", "C": "CONTINUOUS"}[types[j]]))
             for j in range(11)]
        m.addConstr(-3 * x[5] - x[10] == -6)
        m.addConstr(-x[4] + x[6] <= -1)
        m.addConstr(-x[6] + 2 * x[3] - x[4] - 2 * x[2] + x[5] + 2 * x[1] - 2 * x[0] <= 0)
        m.addConstr(3 * x[6] + x[0] - 2 * x[5] + x[1] == -1)
        m.addConstr(2 * x[2] + 2 * x[3] >= 4)
        m.addConstr(x[1] - 2 * x[0] + x[6] + x[4] - 3 * x[2] - x[3] >= -2)
        m.addConstr(3 * x[4] - x[2] - x[5] + x[0] + x[3] <= 6)
        m.addConstr(x[8] + 2.5e9 * x[9] - 1e-06 * x[4] - 0.0001 * x[5] >= 49.999798)
        m.addConstr(x[9] + 2.25 * x[3] + 2.25 * x[1] + x[10] == 4.5)
        m.addConstr(x[8] - 1e10 * x[0] <= 10000100.0)
        """, INFEASIBLE),
    # From a fuzz model in other units (seed 7048590): the optimum x0 = 1,
    # x1 = 5625, x2 at its bound, x3 = 1.625. Handed costs of 4e14 to 2e18,
    # HiGHS's root LP bound lay at -3.1e18, above the optimum, and its
    # search ended at 0 (x0 = 3, the rest 0).
    "costs_of_4e14_to_2e18_beside_rows_of_1e11": ("""
        m = Model()
        x0 = m.addVar(lb=-TVX.INFINITY, ub=4, vtype=TVX.INTEGER)
        x1 = m.addVar(obj=-4e14)
        x2 = m.addVar(ub=0.03225806451612903)
        x3 = m.addVar(ub=3, obj=-1e18)
        x4 = m.addVar(obj=2e18, vtype=TVX.BINARY)
        m.addConstr(3e9 * x0 + 3e9 * x3 - 1e9 * x4 - 2e5 * x1 + 1.86e11 * x2 >= 9e9)
        m.addConstr(-9.3e8 * x2 + 6000.000000000001 * x1 + 1e7 * x0 + 1e7 * x3 - 1e7 * x4 == 3e7)
        m.addConstr(100 * x3 + 100 * x4 + 0.060000000000000005 * x1 - 18600 * x2 >= -200)
        m.addConstr(33.800000000000004 * x1 + 253500 * x0 - 169000 * x3 + 15717000 * x2
                    + 84500 * x4 >= 676000)
        """, -3.875e18),
    # From a fuzz model with hidden rows (seed 7047224): x1 reaches its bound
    # 1 only at x2 = -1.0077e10, where -1.96e-5 x2 makes room for x0 = 5. At
    # x1 = -0.25 a unit of x2 gains 2.48e-10, under CLP's dual tolerance;
    # with the costs raised its primal simplex refused the pivot of x1,
    # 1.24e-10, and the search answered -0.5.
    "free_integer_beside_79000_in_a_row": ("""
        m = Model()
        x0 = m.addVar(lb=1, ub=150000, vtype=TVX.SEMICONT)
        x1 = m.addVar(lb=-2, ub=1, obj=2)
        x2 = m.addVar(lb=-TVX.INFINITY, ub=3, vtype=TVX.INTEGER)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(x0 - 2 * x1 >= 3)
        m.addConstr(x0 + x2 <= -1)
        m.addConstr(-79000 * x0 - 1.96e-05 * x2 >= -197500)
        """, 2.0),
    # The same in other units, the objective times 10.
    "free_integer_beside_79000_in_other_units": ("""
        m = Model()
        x0 = m.addVar(lb=1, ub=150000, vtype=TVX.SEMICONT)
        x1 = m.addVar(lb=-2, ub=1, obj=20)
        x2 = m.addVar(lb=-TVX.INFINITY, ub=3, vtype=TVX.INTEGER)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(0.057 * x0 - 0.114 * x1 >= 0.171)
        m.addConstr(201.7 * x0 + 201.7 * x2 <= -201.7)
        m.addConstr(-790000000000.0 * x0 - 196.0 * x2 >= -1975000000000.0)
        """, 20.0),
}


@pytest.mark.parametrize("path", sorted(PATHS))
@pytest.mark.parametrize("case", sorted(MODELS))
def test_known_optima(worker, case, path):
    build, objective = MODELS[case]
    got = solve(worker, build, path)
    if objective in (UNBOUNDED, INFEASIBLE):
        assert got[:1] == [getattr(TVX, objective)], got
        return
    assert not isinstance(got, str) and got[0] == TVX.OPTIMAL, got
    assert got[1] == pytest.approx(objective, rel=1e-9, abs=1e-12)


def facility(penalty_cost, unit):
    """Three warehouses, four customers; demand left unmet pays a penalty.
    unit: the amounts in another unit (tonnes for kilograms), which must
    give the same plan and cost."""
    return """
        m = Model()
        fixed = [40.0, 55.0, 32.5]
        capacity = [70.0, 90.0, 45.0]
        demand = [20.0, 35.5, 28.0, 41.25]
        ship = [[4.0, 6.5, 9.0, 3.25], [5.5, 2.0, 4.0, 7.0], [8.0, 3.5, 2.5, 5.75]]
        unit = %r
        opened = [m.addVar(vtype=TVX.BINARY) for _ in fixed]
        sent = [[m.addVar() for _ in demand] for _ in fixed]
        unmet = [m.addVar() for _ in demand]
        for i, cap in enumerate(capacity):
            m.addConstr(sum(unit * sent[i][k] for k in range(4)) <= cap * opened[i])
            for k in range(4):
                m.addConstr(unit * sent[i][k] <= demand[k] * opened[i])
        for k, d in enumerate(demand):
            m.addConstr(sum(unit * sent[i][k] for i in range(3)) + unit * unmet[k] == d)
        m.setObjective(sum(f * o for f, o in zip(fixed, opened))
                       + sum(ship[i][k] * unit * sent[i][k] for i in range(3) for k in range(4))
                       + sum(%r * unit * u for u in unmet))
        """ % (unit, penalty_cost)


def facility_optimum():
    """The facility model's optimum (every demand met), by enumerating the
    warehouses opened, each a transportation LP."""
    from itertools import product

    from scipy.optimize import linprog

    fixed = [40.0, 55.0, 32.5]
    capacity = [70.0, 90.0, 45.0]
    demand = [20.0, 35.5, 28.0, 41.25]
    ship = np.array([[4.0, 6.5, 9.0, 3.25], [5.5, 2.0, 4.0, 7.0], [8.0, 3.5, 2.5, 5.75]])
    best = math.inf
    for opened in product([0, 1], repeat=3):
        a_ub = np.zeros((3, 12))
        for i in range(3):
            a_ub[i, 4 * i:4 * i + 4] = 1
        a_eq = np.zeros((4, 12))
        for k in range(4):
            a_eq[k, k::4] = 1
        bounds = [(0, demand[k] * opened[i]) for i in range(3) for k in range(4)]
        res = linprog(ship.ravel(), A_ub=a_ub, b_ub=[c * o for c, o in zip(capacity, opened)],
                      A_eq=a_eq, b_eq=demand, bounds=bounds, method="highs")
        if res.status == 0:
            best = min(best, res.fun + sum(f * o for f, o in zip(fixed, opened)))
    return best


@pytest.mark.parametrize("path", sorted(PATHS))
@pytest.mark.parametrize("unit", [1, 1e-3, 1e4])
def test_penalty_of_unmet_demand(worker, path, unit):
    optimum = facility_optimum()
    for cost in (1e6, 1e13):
        got = solve(worker, facility(cost, unit), path)
        assert not isinstance(got, str) and got[0] == TVX.OPTIMAL, (cost, got)
        assert got[1] == pytest.approx(optimum, rel=1e-9), (cost, got)


def test_reduced_costs_keep_every_row(worker):
    # Scaled to bring 1087360758 to 1, the row's other terms fell under
    # HiGHS's smallest kept value: RC of x[1] was 2.33.
    build = """
        import numpy as np
        m = Model()
        a = np.array([[0.1, 2.51, 2.27, -2.82], [-1.13, -0.97, 1087360758.1996386, 2.24]])
        c = np.array([0.06, 2.33, 1.19, -1.65])
        x = m.addMVar(4, ub=10)
        m.addConstr(a @ x <= np.array([15.94, 22.18]))
        m.setObjective((c * x).sum().item())
        """
    extra = "result += [m.getAttr('RC', m.getVars()), m.getAttr('DualSoln', m.getConstrs())]"
    got = solve(worker, build, "default", extra)
    assert not isinstance(got, str) and got[0] == TVX.OPTIMAL, got
    a = np.array([[0.1, 2.51, 2.27, -2.82], [-1.13, -0.97, 1087360758.1996386, 2.24]])
    c = np.array([0.06, 2.33, 1.19, -1.65])
    rc, pi = np.array(got[2]), np.array(got[3])
    np.testing.assert_allclose(rc, c - a.T @ pi, rtol=1e-9, atol=1e-9)
    assert rc[1] == pytest.approx(2.2785, abs=1e-3)


@pytest.mark.parametrize("path", sorted(PATHS))
def test_ray_of_tiny_cost_among_tiny_costs(worker, path):
    # Every cost is 1e-9 or so: the ray along z is as real as it would be in
    # dollars.
    build = """
        m = Model()
        x = m.addVar(ub=4, vtype=TVX.INTEGER)
        z = m.addVar()
        m.addConstr(x - z <= 2.5)
        m.setObjective(2e-9 * x - 1e-9 * z)
        """
    got = solve(worker, build, path)
    assert got[:1] == [TVX.UNBOUNDED], got
