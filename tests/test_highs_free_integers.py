"""MIPs with free integer columns on the HiGHS path. HiGHS's reduced cost
fixing once looped past its time limit on such a column whose optimum lies
near -1e10; the engine states each one as the difference of two
nonnegative integer columns, whose values must come back as the model's."""
import math

import pytest

from didazoda import TVX, Model

INF = float("inf")


def huge_free_integer():
    """x1 free integer, at -10000002491 at the optimum -13333536662."""
    m = Model()
    x0 = m.addVar(lb=0)
    x1 = m.addVar(lb=-INF, vtype=TVX.INTEGER)
    x2 = m.addVar(lb=0, obj=-1, vtype=TVX.INTEGER)
    x3 = m.addVar(lb=-INF, ub=10)
    x4 = m.addVar(ub=1, obj=1, vtype=TVX.INTEGER)
    m.addConstr(0.102 * x1 + 578.3399999999999 * x0 + 3060.0 * x3 <= 0)
    m.addConstr(-30000.0 * x3 + x2 + x1 - 1890.0 * x0 == 9.0)
    m.addConstr(-5808000.0 * x4 - 0.0005808 * x1 <= 1.4467728)
    m.setParam("MaxTime", 20)
    return m, [x1, x2], -13333536662.0


def below_zero(sense, start):
    """x, y free integers: -7.5 <= x <= 30, -20 <= y <= x + 2.25; objective
    x - 0.5 y."""
    m = Model()
    x = m.addVar(lb=-INF, vtype=TVX.INTEGER, obj=1)
    y = m.addVar(lb=-INF, vtype=TVX.INTEGER, obj=-0.5)
    m.ModelSense = sense
    m.addConstr(x >= -7.5)
    m.addConstr(y <= x + 2.25)
    m.addConstr(y >= -20)
    m.addConstr(x <= 30)
    if start is not None:
        x.Start, y.Start = start
    return m, [x, y]


@pytest.mark.parametrize("start", [None, (-3, -4), (5, 1)])
def test_free_integers_below_zero(start):
    # min x - 0.5 y: x = -7 and y at its largest, x + 2 = -5 -> -7 + 2.5 = -4.5.
    m, (x, y) = below_zero(TVX.MINIMIZE, start)
    m.optimize()
    assert m.Status == TVX.OPTIMAL
    assert (x.X, y.X) == (-7, -5)
    assert math.isclose(m.ObjVal, -4.5)
    # max x - 0.5 y: x = 30, y = -20 -> 40.
    m, (x, y) = below_zero(TVX.MAXIMIZE, start)
    m.optimize()
    assert m.Status == TVX.OPTIMAL
    assert (x.X, y.X) == (30, -20)
    assert math.isclose(m.ObjVal, 40)


def test_a_free_integer_near_minus_1e10_is_solved():
    m, (x1, x2), optimum = huge_free_integer()
    m.optimize()
    assert m.Status == TVX.OPTIMAL
    assert math.isclose(m.ObjVal, optimum, rel_tol=1e-9)
    assert x1.X == round(x1.X) and x1.X < -1e10
    assert x2.X == round(x2.X)
