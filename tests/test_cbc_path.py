"""The CBC path on models that once aborted the interpreter, hung past the
time limit or came back with a wrong status: each is solved in a forked
child (fuzz/runner.py) that may die or hang without taking the tests along.
Models whose relaxation is unbounded are settled before the search: a
feasible point makes them UNBOUNDED, none INFEASIBLE, and sets or
indicators that bound them give their optimum."""
import os
import textwrap

import numpy as np
import pytest
from scipy.optimize import LinearConstraint, milp

from didazoda import TVX
from fuzz.runner import Worker

CALLBACKS = {
    "none": "None",
    "noop": "lambda model, where: None",
    "offer": "offer",
}

PRELUDE = """
import json
from didazoda import TVX, Model, TarvexError, quicksum
def offer(model, where):
    if where == TVX.Callback.MIPSOL:
        model.cbSetSolution(model.getVars(), model.cbGetSolution(model.getVars()))
"""


@pytest.fixture(scope="module")
def worker(tmp_path_factory):
    w = Worker(tmp_path_factory.mktemp("cbc_path"))
    yield w
    w.close()


def solve(worker, build, callback, max_time=None):
    """(status, objective or None) of the model that build (source making m)
    states, solved with the callback named; a str when the child died,
    hung or raised."""
    out = os.path.join(worker.directory, "result.json")
    limit = "" if max_time is None else "m.setParam('MaxTime', %r)\n" % max_time
    source = PRELUDE + textwrap.dedent(build) + limit + textwrap.dedent("""
        m.optimize(%s)
        objective = m.ObjVal if m.Status == TVX.OPTIMAL else None
        with open(%r, "w") as f:
            json.dump([int(m.Status), objective], f)
        """ % (CALLBACKS[callback], out))
    got = worker.answer(source, out)
    return got if isinstance(got, str) else tuple(got)


KNAPSACK_ROWS = """
import numpy
a = numpy.random.default_rng(0).integers(0, 100, size=(3, 20))
m = Model()
x = [m.addVar(vtype=TVX.BINARY) for _ in range(20)]
up = [m.addVar() for _ in range(3)]
down = [m.addVar() for _ in range(3)]
for i in range(3):
    m.addConstr(quicksum(int(a[i][j]) * x[j] for j in range(20)) + up[i] - down[i]
                == int(sum(a[i])) // 2)
m.setObjective(quicksum(up) + quicksum(down))
"""


def knapsack_rows_optimum():
    a = np.random.default_rng(0).integers(0, 100, size=(3, 20))
    # x (20 binaries), then up and down slacks (3 each)
    rows = np.hstack([a, np.eye(3), -np.eye(3)])
    rhs = a.sum(axis=1) // 2
    cost = np.r_[np.zeros(20), np.ones(6)]
    res = milp(cost, constraints=LinearConstraint(rows, rhs, rhs),
               integrality=np.r_[np.ones(20), np.zeros(6)],
               bounds=(np.zeros(26), np.r_[np.ones(20), np.full(6, np.inf)]))
    return res.fun


@pytest.mark.parametrize("callback", ["none", "noop", "offer"])
def test_candidate_offered_back_at_mipsol(worker, callback):
    got = solve(worker, KNAPSACK_ROWS, callback)
    assert got[0] == TVX.OPTIMAL, got
    assert got[1] == pytest.approx(knapsack_rows_optimum(), abs=1e-6)


def big_m_row_meeting_a_wide_row(*first):
    """The model of x1 - 1e9 x2 <= -1e9 - 1 beside 20000 x1 >= -20000 and an
    indicator on x2, with the rows first stated before its own."""
    return "\n".join([
        "m = Model()",
        "x0 = m.addVar(obj=-0.1, vtype=TVX.INTEGER)",
        "x1 = m.addVar(lb=-2, ub=3, obj=0.1)",
        "x2 = m.addVar(obj=0.1, vtype=TVX.BINARY)",
        "x3 = m.addVar(obj=-7.5e-7)",
        "x4 = m.addVar(lb=-TVX.INFINITY, ub=3, obj=2, vtype=TVX.INTEGER)",
        *first,
        "m.addConstr(-1 * x3 <= 0)",
        "m.addConstr(-1.5 * x0 + 2 * x1 - 1.5 * x2 + 2.25 * x4 == -3.5)",
        "m.addConstr(x1 - 1e9 * x2 <= -1000000001)",
        "m.addConstr(-0.006286 * x4 - 7.7e-05 * x0 + 20000 * x1 >= -20000)",
        "m.addGenConstrIndicator(x2, True, x0 + 3 * x1 == -3)",
    ]) + "\n"


# Models whose relaxation is unbounded: (source, status, objective).
UNBOUNDED_RELAXATION = {
    # CBC's rounding heuristic spun here past MaxTime.
    "rounding_spin": ("""
        m = Model()
        y = m.addVar(lb=-3, vtype=TVX.INTEGER)
        b = m.addVar(vtype=TVX.BINARY)
        m.addConstr(-4 * b <= -1)
        m.addConstr(-3 * y <= 11)
        m.setObjective(y - 4 * b, TVX.MAXIMIZE)
        """, TVX.UNBOUNDED, None),
    # CLP's dual simplex took the relaxation for infeasible.
    "integer_up": ("""
        m = Model()
        y = m.addVar(vtype=TVX.INTEGER)
        b = m.addVar(vtype=TVX.BINARY)
        m.addConstr(b >= 1)
        m.setObjective(1 * y, TVX.MAXIMIZE)
        """, TVX.UNBOUNDED, None),
    "sos2_integer": ("""
        m = Model()
        y = m.addVar(vtype=TVX.INTEGER)
        z = m.addVar(ub=1)
        b = m.addVar(vtype=TVX.BINARY)
        m.addConstr(b >= 1)
        m.addSOS(TVX.SOS_TYPE2, [y, z], [1, 2])
        m.setObjective(-2 * y)
        """, TVX.UNBOUNDED, None),
    "semi_integer_switch": ("""
        m = Model()
        x = [m.addVar(ub=1, obj=3, vtype=TVX.BINARY), m.addVar(lb=-TVX.INFINITY, ub=4, obj=2),
             m.addVar(ub=3, obj=-1), m.addVar(lb=2, ub=4, obj=1, vtype=TVX.SEMIINT)]
        m.addConstr(-2 * x[0] + x[2] >= -2)
        m.addSOS(TVX.SOS_TYPE2, [x[0], x[3]], [3, 9])
        """, TVX.UNBOUNDED, None),
    # The feasibility pump's rounding looped on the free integer x6 past
    # MaxTime; no point meets the rows, the sets and the indicator.
    "pump_rounding_loop": ("""
        m = Model()
        x = [m.addVar(ub=1, obj=-1e14, vtype=TVX.BINARY),
             m.addVar(ub=4, obj=2e14, vtype=TVX.SEMIINT),
             m.addVar(lb=-2, ub=3, obj=3e14, vtype=TVX.INTEGER),
             m.addVar(lb=1, ub=4, obj=-2e14, vtype=TVX.SEMIINT),
             m.addVar(ub=3, vtype=TVX.SEMICONT),
             m.addVar(ub=1, vtype=TVX.BINARY),
             m.addVar(lb=-TVX.INFINITY, ub=0, obj=1.6e-07, vtype=TVX.INTEGER)]
        m.addConstr(x[5] + x[3] >= 3)
        m.addConstr(-x[3] - x[2] - x[5] <= -1)
        m.addConstr(-3 * x[2] - 3 * x[5] - 3 * x[1] - x[3] + 2 * x[0] <= -4)
        m.addConstr(3 * x[1] - 2 * x[2] + 3 * x[0] <= 14)
        m.addConstr(-4e-06 * x[6] - x[5] >= -1)
        m.addConstr(-0.001 * x[6] - x[4] >= -3)
        m.addConstr(-2 * x[2] + 2 * x[4] + x[3] == 5)
        m.addSOS(TVX.SOS_TYPE1, [x[2], x[4], x[3]], [1, 2, 8])
        m.addSOS(TVX.SOS_TYPE2, [x[2], x[3], x[1], x[0], x[4]], [1, 3, 4, 8, 9])
        m.addGenConstrIndicator(x[5], False, 2 * x[3] - 3 * x[2] + x[5] + x[0] + x[4] == -4)
        """, TVX.INFEASIBLE, None),
    # Rays of small cost. CBC's rounding heuristic looped on the first past
    # MaxTime and Ctrl-C; CLP's dual simplex called the others optimal at
    # x = 6.1e20 and 3.05e20, and the settler's test of a ray missed costs
    # below 1e-5.
    "small_cost_rounding_loop": ("""
        m = Model()
        x0 = m.addVar(ub=1e6, vtype=TVX.INTEGER)
        x1 = m.addVar(vtype=TVX.INTEGER)
        x2 = m.addVar(ub=1000, vtype=TVX.INTEGER)
        m.addConstr(-7 * x0 + 3 * x2 <= 64)
        m.addConstr(-4e-6 * x1 <= 6.6e-5)
        m.setObjective(4e-6 * x1 + x2, TVX.MAXIMIZE)
        """, TVX.UNBOUNDED, None),
    "small_cost_integer": ("""
        m = Model()
        x1 = m.addVar(vtype=TVX.INTEGER)
        x2 = m.addVar(ub=1000, vtype=TVX.INTEGER)
        m.addConstr(-4e-6 * x1 <= 6.6e-5)
        m.setObjective(4e-6 * x1 + x2, TVX.MAXIMIZE)
        """, TVX.UNBOUNDED, None),
    "small_cost_beside_sos": ("""
        m = Model()
        x = m.addVar(obj=-6e-6)
        y = m.addVar(ub=1, obj=1, vtype=TVX.INTEGER)
        z = m.addVar(ub=3, obj=-1)
        m.addSOS(TVX.SOS_TYPE1, [y, z], [1, 2])
        m.addConstr(x - y >= -2)
        """, TVX.UNBOUNDED, None),
    "cost_at_twice_the_dual_tolerance": ("""
        m = Model()
        x = m.addVar(obj=-2e-7)
        y = m.addVar(ub=1, obj=1, vtype=TVX.INTEGER)
        z = m.addVar(ub=3, obj=-1)
        m.addSOS(TVX.SOS_TYPE1, [y, z], [1, 2])
        m.addConstr(1000 * x - y >= -2)
        """, TVX.UNBOUNDED, None),
    # No point at all, proven by the split: infeasible.
    "no_point": ("""
        m = Model()
        y = m.addVar(vtype=TVX.INTEGER)
        b = m.addVar(vtype=TVX.INTEGER)
        m.addConstr(2 * b == 1)
        m.setObjective(1 * y, TVX.MAXIMIZE)
        """, TVX.INFEASIBLE, None),
    # The set keeps y at 0 although the relaxation is unbounded.
    "sos1_bounds_it": ("""
        m = Model()
        y = m.addVar()
        x = m.addVar()
        m.addSOS(TVX.SOS_TYPE1, [y, x], [1, 2])
        m.addConstr(x >= 1)
        m.setObjective(-1 * y)
        """, TVX.OPTIMAL, 0.0),
    # The active indicator bounds x; its slack is unbounded in the relaxation.
    "indicator_bounds_it": ("""
        m = Model()
        x = m.addVar()
        b = m.addVar(vtype=TVX.BINARY)
        m.addConstr(b >= 1)
        m.addConstr((b == 1) >> (x <= 5))
        m.setObjective(1 * x, TVX.MAXIMIZE)
        """, TVX.OPTIMAL, 5.0),
    # Two sets bound both free integers; this came back INFEASIBLE.
    "two_sets_bound_it": ("""
        m = Model()
        x = [m.addVar(lb=-TVX.INFINITY, ub=1, obj=3, vtype=TVX.INTEGER),
             m.addVar(obj=1, vtype=TVX.BINARY),
             m.addVar(lb=-TVX.INFINITY, ub=4, obj=3, vtype=TVX.INTEGER),
             m.addVar(obj=2, vtype=TVX.BINARY),
             m.addVar(lb=-2, ub=4)]
        m.addConstr(x[2] - 3 * x[3] - 2 * x[0] - 2 * x[4] <= 1)
        m.addConstr(-x[0] + x[3] >= 0)
        m.addConstr(-3 * x[0] + 3 * x[4] + x[2] >= 15)
        m.addConstr(-0.001 * x[2] + 0.00225 * x[0] + 0.001 * x[3] + 0.001 * x[4] == -0.0015)
        m.addSOS(TVX.SOS_TYPE2, [x[3], x[4], x[0]], [5, 7, 8])
        m.addSOS(TVX.SOS_TYPE1, [x[2], x[1], x[0], x[3]], [1, 5, 7, 9])
        """, TVX.OPTIMAL, -6.0),
    "indicator_inactive": ("""
        m = Model()
        x = m.addVar()
        b = m.addVar(vtype=TVX.BINARY)
        m.addConstr((b == 1) >> (x <= 5))
        m.setObjective(x - b, TVX.MAXIMIZE)
        """, TVX.UNBOUNDED, None),
    # x0 would be a ray but for its term of 1e-6, which the ray test forgave
    # as within its absolute tolerance: UNBOUNDED.
    "small_term_stops_the_ray": ("""
        m = Model()
        x0 = m.addVar(obj=1, vtype=TVX.INTEGER)
        x1 = m.addVar(ub=10)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(x1 + 1e-6 * x0 <= 0.499998)
        """, TVX.OPTIMAL, 499998.0),
    # The ray raises y and the indicator's slack 1e5 times as fast: boxed
    # with y, the slack hid it (its slope 1e-8 in the box), OPTIMAL -0.001.
    "indicator_slack_along_a_ray": ("""
        m = Model()
        b = m.addVar(vtype=TVX.BINARY)
        y = m.addVar(lb=-2, obj=0.001, vtype=TVX.INTEGER)
        m.ModelSense = TVX.MAXIMIZE
        m.addGenConstrIndicator(b, False, 1e5 * y <= -1e5)
        """, TVX.UNBOUNDED, None),
    # A ray along x[7] whose cost is 1e-17 of the others: the search for a
    # ray with magnified costs failed, and the search that followed from the
    # relaxation taken for bounded called the model INFEASIBLE.
    "tiny_ray_beside_huge_costs": ("""
        m = Model()
        c = [-3e11, -1e11, 3e11, 3e11, -1e11, -1e11, -3e11, -4.780853884798505e-06]
        x = [m.addVar(lb=0, obj=c[0], vtype=TVX.INTEGER),
             m.addVar(lb=-TVX.INFINITY, ub=3, obj=c[1]),
             m.addVar(obj=c[2], vtype=TVX.BINARY),
             m.addVar(ub=1, obj=c[3], vtype=TVX.INTEGER),
             m.addVar(obj=c[4], vtype=TVX.SEMICONT),
             m.addVar(lb=-TVX.INFINITY, ub=3, obj=c[5]),
             m.addVar(lb=-2, ub=1, obj=c[6]),
             m.addVar(obj=c[7])]
        m.addConstr(-30000.0 * x[1] - 20000.0 * x[5] + 30000.0 * x[3] + 10000.0 * x[4] >= -30000.0)
        m.addConstr(3 * x[5] + 1 * x[4] <= 1)
        m.addConstr(-0.01 * x[3] + 0.03 * x[2] - 0.03 * x[0] == 0.0)
        m.addConstr(100000.0 * x[6] - 300000.0 * x[4] + 300000.0 * x[5] - 200000.0 * x[2]
                    - 300000.0 * x[3] + 100000.0 * x[0] <= -1400000.0)
        m.addConstr(-3 * x[0] + 1 * x[1] - 2 * x[2] - 1 * x[6] + 3 * x[5] <= -5)
        m.addConstr(0.001 * x[5] + 0.002 * x[0] + 0.003 * x[6] + 0.001 * x[3] == -0.002)
        m.addConstr(-3 * x[4] - 1 * x[0] + 3 * x[2] - 3 * x[3] <= -5)
        m.addConstr(-4e-06 * x[7] <= 0)
        m.addConstr(1 * x[7] - 1 * x[1] >= -3)
        """, TVX.UNBOUNDED, None),
    # The indicator's row in other units (times 1e6): its slack moves 1.5e7
    # times as fast as the columns along the ray w = 1, y = -1, which next to
    # it looked like no move at all. The ray then seemed to keep the SOS2 it
    # breaks: UNBOUNDED, where the set bounds w at 0.
    "indicator_row_in_other_units": ("""
        m = Model()
        b = m.addVar(vtype=TVX.BINARY)
        y = m.addVar(lb=-TVX.INFINITY, ub=1, vtype=TVX.INTEGER)
        z = m.addVar(lb=-TVX.INFINITY)
        w = m.addVar(obj=-2)
        m.addConstr(-3 * z + w == 5)
        m.addConstr(2 * w - 3 * z + y == 0)
        m.addSOS(TVX.SOS_TYPE2, [w, b, y], [2, 4, 7])
        m.addGenConstrIndicator(b, False, 6e6 * w - 9e6 * y == 5.1e7)
        """, TVX.OPTIMAL, 0.0),
    # Every point has y <= -5e22, beyond the library's infinity: the search
    # for one found none, INFEASIBLE. The ray along y meets that row from
    # any point, so the row is left out of the question.
    "point_beyond_infinity": ("""
        m = Model()
        x = m.addVar(lb=5, ub=5e6, vtype=TVX.SEMICONT)
        y = m.addVar(lb=-TVX.INFINITY, ub=3, obj=2, vtype=TVX.INTEGER)
        m.addConstr(0.2 * x >= 5e5)
        m.addConstr(4e14 * x + 0.02 * y <= 14000)
        """, TVX.UNBOUNDED, None),
    # x3 falls without end, but x4 - 1e8 x5 <= 0.25 leaves x4 >= 6.25 + 3 x2
    # no room with x5 at 0 or 1. The question of a point along the ray had
    # an answer at x5 = 1.2e-7, x4 = 12.25: UNBOUNDED.
    "big_m_with_its_switch_off_the_integers": ("""
        m = Model()
        lb = [0, 0, -2, -TVX.INFINITY, 0.25, 0, 0.25, 0, -10]
        ub = [TVX.INFINITY, 1, 4, 1, 1e4, 1, 10, 1, -9]
        obj = [-1, 0, 2, 2, -0.01, 0.5, -1, 1000, -2]
        kind = "IBICCBCBI"
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(9)]
        m.addConstr(3 * x[0] - 3 * x[2] - 3 * x[1] <= -4)
        m.addConstr(2 * x[3] <= 0)
        m.addConstr(x[4] - 1e8 * x[5] <= 0.25)
        m.addConstr(x[6] - 1e6 * x[7] - 0.001 * x[5] + 0.0001 * x[3] <= 0.2499)
        m.addConstr(-3 * x[2] + 9 * x[5] >= -9)
        m.addConstr(3 * x[2] - 3 * x[0] - 9 * x[1] - 9 * x[5] >= 6)
        m.addConstr(-0.003 * x[2] + 0.001 * x[4] >= 0.00625)
        m.addConstr(-3 * x[0] + 2 * x[2] - x[6] >= -20.1)
        """, TVX.INFEASIBLE, None),
    # HiGHS failed on this one (its point sat on the bound it puts in place of
    # the infinite one); it goes to CBC.
    "semi_continuous_up": ("""
        m = Model()
        x = m.addVar(lb=2, ub=TVX.INFINITY, vtype=TVX.SEMICONT)
        y = m.addVar(lb=-TVX.INFINITY)
        m.addConstr(y <= -x + 1)
        m.setObjective(-1 * y - 3 * x)
        """, TVX.UNBOUNDED, None),
    # x2 falls without end at a cost of 1.4e-8 beside costs of 1e12: no row
    # of the objective's bound holds that ray, and the search's LPs with one
    # found no point (INF_OR_UBD). The ray is followed from the point
    # x1 = 2, x5 = 3.413: UNBOUNDED; HiGHS loses the ray's cost and answers
    # OPTIMAL, so either stands.
    "ray_cost_lost_beside_big_costs": ("""
        m = Model()
        lb = [0, 1, -TVX.INFINITY, 0, 0, 0]
        ub = [1, 3, 0, 1e4, 1, TVX.INFINITY]
        obj = [-1e-4, 0, -1.3763773063530337e-08, 250, -1e6, -1e12]
        kind = "CNCCBC"
        x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(6)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(x[0] + 3 * x[1] <= 11)
        m.addConstr(-3 * x[1] <= -6)
        m.addConstr(-1 * x[0] + x[1] >= 2)
        m.addConstr(-2 * x[0] - x[1] >= -3)
        m.addConstr(1000 * x[2] - 0.5 * x[5] <= 3)
        m.addConstr(x[3] - 2.5e9 * x[4] + 1e-5 * x[0] <= 0)
        m.addConstr(2.25 * x[4] + 0.5 * x[5] == 1.7065)
        m.addConstr(-1 * x[3] - x[4] - x[5] + 0.5 * x[0] == -3.413)
        """, (TVX.UNBOUNDED, TVX.OPTIMAL), None),
    # The rows hold x within [1.875e-5, 2e-5], short of its semi-continuous
    # range from 2.5e-5: no point. The search for a point of the relaxation
    # took one of CBC's pump at x = 1.875e-5 with the switch off, which
    # breaks the switch's set, and the model came back UNBOUNDED along r.
    "semi_continuous_in_small_units_beside_a_ray": ("""
        m = Model()
        y = m.addVar(ub=3, obj=1, vtype=TVX.INTEGER)
        x = m.addVar(lb=2.5e-5, ub=float("inf"), obj=-240000, vtype=TVX.SEMICONT)
        r = m.addVar(obj=1)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(8e11 * x >= 1.5e7)
        m.addConstr(8e11 * x <= 1.6e7)
        m.addConstr(y <= 2.5)
        """, TVX.INFEASIBLE, None),
    # x2 = 1 and x1 = -1 where x1 - 1e9 x2 <= -1e9 - 1 and 20000 x1 >=
    # -20000 meet, x0 = 0 by the indicator: x3 rises without end. CLP took
    # the relaxation for infeasible, and its LP without the objective,
    # solved from that basis, for infeasible too: INFEASIBLE.
    "big_m_row_meeting_a_wide_row_at_its_switch": (big_m_row_meeting_a_wide_row(),
                                                   TVX.UNBOUNDED, None),
    # The same with x1 + 2 x0 <= 1: CLP stopped on errors there, and the
    # CBC paths ended in an error.
    "big_m_row_meeting_a_wide_row_beside_another": (
        big_m_row_meeting_a_wide_row("m.addConstr(x1 + 2 * x0 <= 1)"), TVX.UNBOUNDED, None),
    # The ray x2 = 1, x3 = -3 moves x0 by 2.25e-12 against 1.0475e10 x0;
    # from the basis of the LP CLP failed on, it called the ray's LP, which
    # always holds d = 0, infeasible, and every path ended in an error.
    "tiny_move_of_a_semi_column_along_a_ray_of_integers": ("""
        m = Model()
        x0 = m.addVar(lb=0.00021383513311237036, ub=TVX.INFINITY, obj=64217.698,
                      vtype=TVX.SEMICONT)
        x1 = m.addVar(lb=-2, ub=4, obj=3.433)
        x2 = m.addVar(lb=-TVX.INFINITY, obj=-3.433, vtype=TVX.INTEGER)
        x3 = m.addVar(lb=-TVX.INFINITY, obj=3.433, vtype=TVX.INTEGER)
        m.addConstr(-693618.48 * x0 - 111.24 * x2 - 37.08 * x3 == -222.48)
        m.addConstr(94.764596 * x0 + 0.002533 * x3 - 0.007599 * x2 <= 0.0309026)
        m.addConstr(0.00786 * x3 - 700 * x1 + 10475360000 * x0 >= 3357900)
        m.addSOS(TVX.SOS_TYPE1, [x0, x1], [2, 8])
        """, TVX.UNBOUNDED, None),
}


@pytest.mark.parametrize("callback", ["none", "noop", "offer"])
@pytest.mark.parametrize("case", sorted(UNBOUNDED_RELAXATION))
def test_unbounded_relaxation(worker, case, callback):
    build, status, objective = UNBOUNDED_RELAXATION[case]
    got = solve(worker, build, callback, max_time=5)
    # A tuple: the answers that stand where a path may lose a tiny ray.
    assert got[0] in (status if isinstance(status, tuple) else (status,)), got
    if objective is not None:
        assert got[1] == pytest.approx(objective, abs=1e-6)


# Rows over integer columns whose coefficients share a factor, with free
# integers and unbounded relaxations: (source, status, objective). Each is
# settled at once, by the default path and with a callback: a bare CBC
# search on free integers never closes.
DIVISIBILITY = {
    # -6 x0 + 4 x1 + 2 x2 + 6 x3 is even.
    "parity": ("""
        m = Model()
        x = [m.addVar(lb=-TVX.INFINITY, vtype=TVX.INTEGER) for _ in range(4)]
        m.addConstr(-6 * x[0] + 4 * x[1] + 2 * x[2] + 6 * x[3] == 3)
        m.setObjective(x[0] + 2 * x[1])
        """, TVX.INFEASIBLE, None),
    "parity_between_two_rows": ("""
        m = Model()
        x = [m.addVar(lb=-TVX.INFINITY, vtype=TVX.INTEGER) for _ in range(3)]
        m.addConstr(6 * x[0] + 9 * x[1] - 12 * x[2] >= 3.5)
        m.addConstr(6 * x[0] + 9 * x[1] - 12 * x[2] <= 5.75)
        m.setObjective(x[0] - x[2], TVX.MAXIMIZE)
        """, TVX.INFEASIBLE, None),
    # The same parity in decimal data (23937 x2 - 47874 x1 == 55853).
    "decimal_parity": ("""
        m = Model()
        m.addVar(lb=-3, ub=-1, vtype=TVX.SEMICONT)
        x1 = m.addVar(lb=-TVX.INFINITY, vtype=TVX.INTEGER)
        x2 = m.addVar(lb=-TVX.INFINITY, ub=10, vtype=TVX.INTEGER)
        m.addConstr(0.23937 * x2 - 0.47874 * x1 == 0.55853)
        """, TVX.INFEASIBLE, None),
    # A side within the primal tolerance of a multiple is met there.
    "side_within_tolerance": ("""
        m = Model()
        x = m.addVar(lb=-TVX.INFINITY, ub=10, vtype=TVX.INTEGER)
        m.addConstr(3 * x == 6e-8)
        m.setObjective(1 * x, TVX.MAXIMIZE)
        """, TVX.OPTIMAL, 0.0),
    # x1 + x4 - x3 reaches 3 where 3.05 is asked, 5e-10 short in the row,
    # 6.4e-8 once scaled by 128 for its terms of 1e-8 as the engines hold
    # it, which the primal tolerance takes as met; x0 grows without end.
    # CLP took no point there (the set of one member keeps the model on CBC).
    "side_within_tolerance_of_a_window": ("""
        m = Model()
        x = [m.addVar(obj=-3e11, vtype=TVX.SEMIINT),
             m.addVar(lb=-3, ub=2, obj=2e11, vtype=TVX.SEMICONT),
             m.addVar(lb=-3, ub=-1, vtype=TVX.SEMICONT),
             m.addVar(lb=1, ub=4, obj=-3e11, vtype=TVX.SEMIINT),
             m.addVar(lb=-2, ub=1, obj=-1e11),
             m.addVar(lb=-TVX.INFINITY, obj=-2, vtype=TVX.INTEGER),
             m.addVar(lb=-TVX.INFINITY, ub=0, obj=2, vtype=TVX.INTEGER)]
        m.addConstr(-1e-8 * x[3] + 1e-8 * x[1] + 1e-8 * x[4] + 3 * x[5] + x[6] == 3.05e-8)
        m.addSOS(TVX.SOS_TYPE1, [x[0]], [1])
        """, TVX.UNBOUNDED, None),
    # The row leaves b only 0.5, which the indicator's binary cannot take.
    "indicator_column_in_a_window": ("""
        m = Model()
        b = m.addVar(ub=1)
        y = m.addVar(lb=-5, ub=5, vtype=TVX.INTEGER)
        z = m.addVar(ub=10)
        m.addConstr(y + b == 0.5)
        m.addGenConstrIndicator(b, True, z <= 3)
        m.setObjective(-1 * z)
        """, TVX.INFEASIBLE, None),
    # Each row has integer points, the two together none (8 x1 + 6 x2 == -7).
    "lattice_of_two_rows": ("""
        m = Model()
        x0 = m.addVar(vtype=TVX.INTEGER)
        x1 = m.addVar(lb=-TVX.INFINITY, vtype=TVX.INTEGER)
        x2 = m.addVar(vtype=TVX.INTEGER)
        m.addConstr(x0 + 3 * x1 + 2 * x2 == -3)
        m.addConstr(x0 - 5 * x1 - 4 * x2 == 4)
        """, TVX.INFEASIBLE, None),
    "bounded_equality_without_a_point": ("""
        m = Model()
        x = [m.addVar(ub=10, vtype=TVX.INTEGER) for _ in range(3)]
        m.addConstr(4 * x[0] + 6 * x[1] + 10 * x[2] == 7)
        m.setObjective(x[0] + x[1] + x[2])
        """, TVX.INFEASIBLE, None),
    "unbounded_over_free_integers": ("""
        m = Model()
        x = [m.addVar(lb=-TVX.INFINITY, vtype=TVX.INTEGER) for _ in range(3)]
        m.addConstr(3 * x[0] + 6 * x[1] - 9 * x[2] == 9)
        m.addConstr(x[0] + x[1] >= -4.5)
        m.setObjective(x[0] - x[1])
        """, TVX.UNBOUNDED, None),
    "equality": ("""
        m = Model()
        x = [m.addVar(ub=20, vtype=TVX.INTEGER) for _ in range(3)]
        m.addConstr(3 * x[0] + 5 * x[1] + 7 * x[2] == 52)
        m.setObjective(2 * x[0] + 3 * x[1] + 5 * x[2], TVX.MAXIMIZE)
        """, TVX.OPTIMAL, 37.0),
}


@pytest.mark.parametrize("callback", ["none", "noop"])
@pytest.mark.parametrize("case", sorted(DIVISIBILITY))
def test_rows_of_integers_settled(worker, case, callback):
    build, status, objective = DIVISIBILITY[case]
    got = solve(worker, build, callback, max_time=60)
    assert got == (status, objective if objective is None else pytest.approx(objective)), got


# Models whose rows CLP meets within its tolerance where a large term of
# another row turns that into a point no exact one is near: (source,
# optimum). The set of one member keeps each on CBC.
EXACT_OPTIMA = {
    # x2 - 2 x3 + x4 == 0.25 holds x4 at 0.25; at 0.25 + 9e-9 the last row
    # let x2 = 0 beside x1 = 2: -2.
    "window_column_beside_a_big_m": ("""
        m = Model()
        x = [m.addVar(obj=3), m.addVar(lb=-3, ub=2, obj=-1, vtype=TVX.SEMICONT),
             m.addVar(lb=-TVX.INFINITY, ub=2, obj=1, vtype=TVX.INTEGER),
             m.addVar(lb=-TVX.INFINITY, ub=2, vtype=TVX.INTEGER), m.addVar(ub=0.5)]
        m.addConstr(x[0] + 3 * x[1] >= -6)
        m.addConstr(x[0] <= 1)
        m.addConstr(-3 * x[0] <= 2)
        m.addConstr(x[2] - 2 * x[3] + x[4] == 0.25)
        m.addConstr(-1500 * x[0] + 500 * x[2] >= -5600)
        m.addConstr(0.0124 * x[1] - 5.3e6 * x[4] - 7.786e8 * x[2] <= -1325000.0248)
        m.addSOS(TVX.SOS_TYPE1, [x[0]], [1])
        """, 0.0),
    # The semi-continuous x0 before x1 in the last row: x1 was taken for its
    # only continuous term and fixed at 0.25, where the row above needs 1.
    "window_column_after_a_semi_continuous_term": ("""
        m = Model()
        x = [m.addVar(lb=-3, ub=2, vtype=TVX.SEMICONT), m.addVar(ub=1),
             m.addVar(lb=-10, ub=-7, obj=1, vtype=TVX.INTEGER),
             m.addVar(ub=20, obj=-3, vtype=TVX.INTEGER)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-3 * x[0] == 9)
        m.addConstr(-x[0] - 2 * x[1] == 1)
        m.addConstr(-12 * x[2] - 12 * x[3] >= -84)
        m.addConstr(12 * x[2] + 18 * x[3] <= 168.5)
        m.addConstr(2.25 * x[0] + x[1] + 2 * x[2] + 2 * x[3] == 8.25)
        m.addSOS(TVX.SOS_TYPE1, [x[2]], [1])
        """, -49.0),
}


@pytest.mark.parametrize("callback", ["none", "noop", "offer"])
@pytest.mark.parametrize("case", sorted(EXACT_OPTIMA))
def test_exact_optimum(worker, case, callback):
    build, objective = EXACT_OPTIMA[case]
    got = solve(worker, build, callback)
    assert got == (TVX.OPTIMAL, pytest.approx(objective, abs=1e-6)), got


# Models on which an assertion of CLP ended the process (strong branching's
# hot starts): (source, objective).
ASSERTED = {
    "hot_start": ("""
        m = Model()
        x = [m.addVar(lb=-3, ub=2, obj=3, vtype=TVX.SEMICONT),
             m.addVar(ub=1, obj=-1, vtype=TVX.BINARY)]
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(-1 * x[1] <= 0)
        m.addConstr(-1 * x[1] + 1 * x[0] <= -2)
        m.addSOS(TVX.SOS_TYPE1, [x[1], x[0]], [1, 5])
        """, -6.0),
    # RINS's preprocessed sub-MIP (sets, columns in small units).
    "rins_sub_mip": ("""
        m = Model()
        x = []
        x.append(m.addVar(lb=-TVX.INFINITY, ub=239.52095808383234, obj=-0.0167, vtype=TVX.CONTINUOUS))
        x.append(m.addVar(lb=-TVX.INFINITY, ub=3.0, obj=3.0, vtype=TVX.INTEGER))
        x.append(m.addVar(lb=-TVX.INFINITY, ub=0.04, obj=0.0, vtype=TVX.CONTINUOUS))
        x.append(m.addVar(lb=0.0, ub=1.0, obj=2.0, vtype=TVX.BINARY))
        x.append(m.addVar(lb=-TVX.INFINITY, ub=TVX.INFINITY, obj=2e-05, vtype=TVX.CONTINUOUS))
        x.append(m.addVar(lb=-TVX.INFINITY, ub=3.0, obj=3.0, vtype=TVX.INTEGER))
        x.append(m.addVar(lb=0.0, ub=4.0, obj=0.0, vtype=TVX.SEMICONT))
        x.append(m.addVar(lb=1.0, ub=3.0, obj=-1.0, vtype=TVX.SEMIINT))
        x.append(m.addVar(lb=0.0, ub=100.0, obj=0.001, vtype=TVX.CONTINUOUS))
        x.append(m.addVar(lb=0.0, ub=1.0, obj=-0.5, vtype=TVX.BINARY))
        x.append(m.addVar(lb=0.0, ub=0.03333333333333333, obj=-3.0, vtype=TVX.CONTINUOUS))
        x.append(m.addVar(lb=0.0, ub=1.0, obj=-1.0, vtype=TVX.BINARY))
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(300.59999999999997 * x[0] <= 72000.0)
        m.addConstr(-200000.0 * x[7] <= -100000.0)
        m.addConstr(1.0 * x[8] + -10000000000.0 * x[9] + -1e-05 * x[1] + 1.67e-05 * x[0] <= 0.00099)
        m.addConstr(213.63 * x[10] + 178025000.0 * x[11] + -7.121000000000001e-12 * x[4] + -7.120999999999999e-05 * x[5] >= 7.121073346299999)
        m.addSOS(TVX.SOS_TYPE1, [x[7], x[2], x[6], x[0]], [2, 4, 5, 8])
        m.addSOS(TVX.SOS_TYPE1, [x[4], x[2], x[5], x[7], x[3], x[6]], [1, 2, 3, 4, 5, 8])
        m.addSOS(TVX.SOS_TYPE1, [x[0], x[3], x[1]], [2, 8, 9])
        m.addSOS(TVX.SOS_TYPE1, [x[0], x[7]], [5, 7])
        m.addGenConstrIndicator(x[3], True, 600000.0 * x[1] + 600000.0 * x[3] + 3340.0 * x[0] + 200000.0 * x[7] <= 1600000.0)
        m.addGenConstrIndicator(x[3], True, 427.0 * x[1] + 14.2618 * x[0] + 427.0 * x[6] <= 2135.0)
        """, 7.00000102),
}


@pytest.mark.parametrize("callback", ["none", "noop", "offer"])
@pytest.mark.parametrize("case", sorted(ASSERTED))
def test_no_assertion_ends_the_process(worker, case, callback):
    build, objective = ASSERTED[case]
    got = solve(worker, build, callback)
    assert got == (TVX.OPTIMAL, pytest.approx(objective, abs=1e-6))


# The lattice of two rows, whose relaxation is unbounded once x2 grows; the
# set keeps the model from HiGHS, so the settling stage searches with CBC, a
# tree that never closes over the free x1.
UNSETTLED_RELAXATION = textwrap.dedent(DIVISIBILITY["lattice_of_two_rows"][0]) + """
z = m.addVar(lb=-TVX.INFINITY)
w = m.addVar(ub=1)
m.addSOS(TVX.SOS_TYPE1, [z, w], [1, 2])
m.setObjective(-1 * x2)
m.setParam("MaxTime", 2)
"""


@pytest.mark.parametrize("callback", ["none", "noop"])
def test_settling_stage_keeps_max_time(worker, callback):
    out = os.path.join(worker.directory, "result.json")
    source = PRELUDE + UNSETTLED_RELAXATION + textwrap.dedent("""
        import time
        start = time.monotonic()
        try:
            m.optimize(%s)
            code = 0
        except TarvexError as e:
            code = e.errno
        with open(%r, "w") as f:
            json.dump([code, int(m.Status), time.monotonic() - start], f)
        """ % (CALLBACKS[callback], out))
    got = worker.answer(source, out)
    assert not isinstance(got, str), got
    code, status, seconds = got
    # Stopped, or settled: the model has no point.
    assert (code, status) == (TVX.ABORT_TIME_LIMIT, 0) or \
        (code, status) == (0, TVX.INFEASIBLE), got
    # Generous beside the limit of 2 s, which a loaded machine may stretch;
    # a stage that ignored it would run until the worker's hang timeout.
    assert seconds < 8, got
