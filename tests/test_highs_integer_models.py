"""MIPs on the HiGHS path that HiGHS's search once could not finish.

Free integer columns: its reduced cost fixing looped past its time limit on
one whose optimum lies near -1e10; the engine states each as the difference
of two nonnegative integer columns, whose values must come back as the
model's. Rows of integer columns whose terms take only multiples of their
coefficients' gcd: where the sides hold none, its search grew until memory
ran out; the engine answers INFEASIBLE, and must not where a multiple is
there."""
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


# (terms, lower side, upper side, x's type, x's bounds, status, the most y
# reaches): rows over x and y, y integer in [-inf, 10].
PARITY_ROWS = [
    ([30960000, -20640000], -15480000, -15480000, TVX.INTEGER, (-INF, INF), TVX.INFEASIBLE, None),
    ([30960000, -20640000], -10320000, -10320000, TVX.INTEGER, (-INF, INF), TVX.OPTIMAL, 8),
    ([2, 4], 5, 5, TVX.INTEGER, (-INF, INF), TVX.INFEASIBLE, None),
    ([2, 4], 4.5, 5.5, TVX.INTEGER, (-INF, INF), TVX.INFEASIBLE, None),
    ([2, 4], 5.5, 6.5, TVX.INTEGER, (-INF, INF), TVX.OPTIMAL, 10),
    ([2, 4], 5, 5, TVX.CONTINUOUS, (-INF, INF), TVX.OPTIMAL, 10),
    ([2, 4], 5, 5, TVX.BINARY, (0, 1), TVX.INFEASIBLE, None),
    ([3, 6], -INF, 5, TVX.INTEGER, (-INF, INF), TVX.OPTIMAL, 10),
    ([2.5, 5], 5, 5, TVX.INTEGER, (-INF, INF), TVX.OPTIMAL, 10),
    ([2.5, 5], 6, 6, TVX.INTEGER, (-INF, 100), TVX.INFEASIBLE, None),
]


@pytest.mark.parametrize("terms, lower, upper, vtype, bounds, status, most", PARITY_ROWS)
def test_rows_that_integers_cannot_meet(terms, lower, upper, vtype, bounds, status, most):
    m = Model()
    x = m.addVar(lb=bounds[0], ub=bounds[1], vtype=vtype)
    y = m.addVar(lb=-INF, ub=10, vtype=TVX.INTEGER, obj=1)
    m.ModelSense = TVX.MAXIMIZE
    m.addRange(terms[0] * x + terms[1] * y, lower, upper)
    m.setParam("MaxTime", 20)
    m.optimize()
    assert m.Status == status
    if status == TVX.OPTIMAL:
        assert lower - 1e-6 <= terms[0] * x.X + terms[1] * y.X <= upper + 1e-6
        assert y.X == most
