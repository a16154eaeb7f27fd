"""MIPs on the HiGHS path that HiGHS's search once could not finish.

Free integer columns: its reduced cost fixing looped past its time limit on
one whose optimum lies near -1e10; the engine states each as the difference
of two nonnegative integer columns, whose values must come back as the
model's, and the dispatcher sends a MIP whose integer bounds may pass 2^30
to CBC (the models near 1e10 here go there). Rows of integer columns whose terms take only multiples of their
coefficients' gcd: where the sides hold none, its search grew until memory
ran out; the engine answers INFEASIBLE, and must not where a multiple is
there. And MIPs of wide coefficients and costs that the engine's workarounds
must leave at their optimum, small costs beside large ones among them, which
HiGHS's MIP took for none."""
import math
import textwrap

import pytest

from didazoda import TVX, Env, Model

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


# (model, its optimum, its integer column's value or None): integers whose
# bound lies beyond 2^31 only through rows. HiGHS's presolve takes such a
# bound for the column's own, and its reduced cost fixing looped past
# MaxTime; each model runs in a child process, so that a loop fails the
# test instead of hanging it.
BOUNDED_THROUGH_ROWS = [
    # x1 is bounded near -1.57e10 only through u <= 5808000 x6 (the binary
    # x4's row over x1 and u). x4 = x6 = 1, x1 at that bound, x3 = 10 and x0
    # as far as the first row and x2's integrality allow.
    ("""
        x0 = m.addVar(lb=0)
        x1 = m.addVar(lb=-INF, obj=-0.001, vtype=TVX.INTEGER)
        x2 = m.addVar(lb=0, obj=-1, vtype=TVX.INTEGER)
        x3 = m.addVar(lb=-INF, ub=10)
        x4 = m.addVar(ub=1, obj=1, vtype=TVX.INTEGER)
        u = m.addVar(lb=0)
        x6 = m.addVar(vtype=TVX.BINARY)
        m.addConstr(0.102 * x1 + 578.34 * x0 + 3060.0 * x3 <= 0)
        m.addConstr(-30000.0 * x3 + x2 + x1 - 1890.0 * x0 == 9.0)
        m.addConstr(-1000.0 * x4 - 0.00037 * x1 - u <= 1.4467728)
        m.addConstr(u - 5808000.0 * x6 <= 0)
    """, -20917838550.09, -15700003910),
    # x1 free integer, held near -2.5e14 by a big-M row over a binary with
    # no stated upper bound: x3 = 1, x2 = -2, x1 = -250000000050302.
    ("""
        x1 = m.addVar(lb=-INF, obj=-1, vtype=TVX.INTEGER)
        x2 = m.addVar(lb=-2, obj=3)
        x3 = m.addVar(obj=-1, vtype=TVX.BINARY)
        m.ModelSense = TVX.MAXIMIZE
        m.addConstr(x2 - x1 >= 0)
        m.addConstr(-2.5e9 * x3 - 1e-5 * x1 + 0.001 * x2 <= 0.50102)
        m.addConstr(x2 + 2.25 * x3 <= 1)
    """, 250000000050295, None),
    # x1 >= 9.9e14 only through a chain of rows over bounded columns: the
    # second row holds x2 to 99.2, so the third needs x4 >= 9.9e11, and the
    # first makes x1 = 8 + 1000 x4. HiGHS's MIP, which holds that equality
    # to an absolute tolerance that doubles near 1e15 do not resolve,
    # answered INFEASIBLE. x1 = 991672693147669, x2 = 99.2, x3 = 0.25.
    ("""
        x1 = m.addVar(lb=0, obj=1, vtype=TVX.INTEGER)
        x2 = m.addVar(ub=100, obj=0.025)
        x3 = m.addVar(lb=0.25, ub=10, obj=2.5)
        x4 = m.addVar(obj=3.3e7)
        m.addConstr(x1 - 1000 * x4 == 8)
        m.addConstr(0.00225 * x2 <= 0.22325)
        m.addConstr(2.442e-6 * x4 - 0.2 * x3 + 8718000 * x2 >= 867440998)
    """, 3.272619054656596e19, None),
]


@pytest.mark.parametrize("rows, optimum, x1_value", BOUNDED_THROUGH_ROWS)
def test_an_integer_bounded_through_rows_is_solved(run_python, rows, optimum, x1_value):
    child = run_python("""
        from didazoda import TVX, Model
        INF = float("inf")
        m = Model()
""" + textwrap.indent(textwrap.dedent(rows), " " * 8) + """
        m.setParam("MaxTime", 20)
        m.setParam("MIP/GapRel", 0)
        m.setParam("MIP/GapAbs", 0)
        m.optimize()
        print(int(m.Status), float(m.ObjVal), float(x1.X))
    """)
    assert child.returncode == 0, child.stderr
    status, objective, x1 = child.stdout.splitlines()[-1].split()
    assert int(status) == TVX.OPTIMAL
    assert math.isclose(float(objective), optimum, rel_tol=1e-12)
    if x1_value is not None:
        assert float(x1) == x1_value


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


def costed_free_integer():
    """x3 a free integer with a cost of 2e13 beside others of 3e13: stated as
    a difference of two columns, its pair made HiGHS's presolve call the MIP
    unbounded."""
    m = Model()
    lb = [0, 0, 0, -INF, 0, 0, 0, 0]
    ub = [4, 1, 400, INF, 1e-4, 1, 1e7, 1]
    obj = [2e13, 3e13, 3e11, 2e13, -1e10, 5e9, 1000.0000000000001, 3e8]
    kind = "IBCICBCB"
    x = [m.addVar(lb=lb[j], ub=ub[j], obj=obj[j], vtype=kind[j]) for j in range(8)]
    m.addConstr(0.011 * x[1] - 0.011 * x[0] + 0.011 * x[3] == -0.044)
    m.addConstr(14760000.0 * x[4] - 1476000000000.0 * x[5] <= 0)
    m.addConstr(0.004 * x[6] + 4e12 * x[7] + 0.04 * x[0] >= 20000.120000000003)
    m.addConstr(2e8 * x[4] <= 21250)
    m.addConstr(-0.77 * x[6] - 77000 * x[3] >= -7784700)
    m.addConstr(2.9e-08 * x[6] - 0.0029 * x[3] - 8.699999999999999e-05 * x[2] - 0.0087 * x[7]
                >= 0.2784)
    return m, -79990800000000.0


def semi_columns_beside_2e9():
    """Semi columns beside coefficients of 2.45e9: HiGHS's presolve, keeping
    matrix entries down to 1e-12, found it infeasible."""
    m = Model()
    x = [m.addVar(lb=2, ub=3, obj=-1, vtype=TVX.SEMICONT),
         m.addVar(lb=0, ub=3, obj=-2, vtype=TVX.SEMIINT),
         m.addVar(lb=-3, ub=2, obj=2, vtype=TVX.SEMIINT),
         m.addVar(lb=0, ub=3e-05, obj=200000),
         m.addVar(lb=0, ub=4, obj=-3, vtype=TVX.INTEGER)]
    m.ModelSense = TVX.MAXIMIZE
    m.addConstr(35 * x[1] - 70 * x[4] + 35 * x[0] + 3500000 * x[3] == -140)
    m.addConstr(-8167 * x[1] + 2450100000 * x[3] + 24501 * x[4] + 24501 * x[0] == 196008)
    m.addConstr(-1.56 * x[2] - 3.12 * x[0] >= -3.51)
    return m, -14.0


@pytest.mark.parametrize("build", [costed_free_integer, semi_columns_beside_2e9])
def test_wide_mips_keep_their_optimum(build):
    m, optimum = build()
    m.setParam("MIP/GapRel", 0)
    m.setParam("MIP/GapAbs", 0)
    m.optimize()
    assert m.Status == TVX.OPTIMAL
    assert math.isclose(m.ObjVal, optimum, rel_tol=1e-9)


# (sense, columns (lb, ub, obj, type), rows ({column: coefficient}, sense,
# side), optimum): MIPs whose columns in small units (big-M switches, bounds
# of 1e-5, costs of 1e12 on a column of 1e-9) HiGHS's absolute tolerances
# took for much, whose tiny terms it dropped, or whose optimum its own
# check refused beside rows of 1e11 and more.
SMALL_UNIT_MIPS = [
    # x7 at 4e-7 counted as 0 and let x6 reach 1000; the optimum switches x7 on.
    ("max", [(-2, INF, 1, "I"), (0, 1, -1, "B"), (0, 1, -1, "B"), (0, 3, -2, "C"),
             (0, 1, 2, "B"), (0, INF, -2, "C"), (0, 1000, 1, "C"), (0, 1, -0.5, "B")],
     [({0: 1, 3: -1}, "<=", 0), ({4: 2, 3: 1, 0: -1, 2: 1, 5: 1, 1: 1}, ">=", -1),
      ({6: 1, 7: -2.5e9, 5: 1e-4}, "<=", 0)], 1001.5),
    # x4 at -6e-9, under its bound, gained 53333 from its cost of -8.83e12.
    ("max", [(0, 1, 0.003, "B"), (0, 1, -2e-05, "B"), (1, 4, 0, "N"), (-2, INF, -1e-08, "C"),
             (0, INF, -8.83e12, "C")],
     [({2: 3e5, 0: -9e5, 1: -6e5, 3: -6e5, 4: 2.649e14}, ">=", 6e5),
      ({3: 3000, 1: 1000, 0: -1000}, ">=", -5000)], 0.003 + 4 / 3 * 1e-8),
    # The term 1e-9 x1 was dropped: x1 far below 0 makes room for x3.
    ("max", [(0, 3, -3e7, "C"), (-INF, 3, 0, "C"), (-2, 1, 3e7, "C"),
             (0, 1.388888888888889e-06, 3.6e12, "C"), (0, 1, -5e6, "B")],
     [({0: -782.6}, "==", 0), ({3: 360, 4: -1000, 0: -1e-07, 1: 1e-09}, "<=", 9.99e-07)], 3.5e7),
    # x4 taken 1.7e-9 under its lower bound of 4.2e-7, so that x5 stayed 0.
    ("min", [(0, 1, 1e6, "B"), (0, 4, -2e6, "I"), (0, 10000, -1000, "C"), (0, 1, 1e6, "B"),
             (4.1576584067852984e-07, 1.6630633627141195e-05, -6.013e9, "C"), (0, 1, 5e5, "B")],
     [({0: -678000, 1: 678000}, ">=", -2034000), ({2: 0.2, 3: -5e8}, "<=", 0),
      ({4: 6013000, 5: -1e9, 1: 0.01}, "<=", 2.53)], -1.66e7),
    # Terms of 4e19 at the optimum, which HiGHS's check refused for a
    # break of 0.016.
    ("max", [(-99999.99999999999, 199999.99999999997, 4e-05, "C"), (0, 3, 0, "I"),
             (-INF, INF, -2, "I")],
     [({0: 2.214e14, 2: 11070}, "==", -6.642e9)], 8000000001200006.0),
    ("max", [(0, 1, 1.45e8, "B"), (0, 3, 7.25e7, "I"), (0, 1, 2.175e8, "B"),
             (-INF, 300000, 0, "C"), (-52493.43832020998, 78740.15748031497, 8286.749999999998, "C"),
             (-INF, INF, -1.45e8, "I"), (-INF, INF, 0, "I")],
     [({2: -0.1}, "<=", 0), ({5: 10, 6: 20}, "==", 40),
      ({6: -15000, 4: 0.7619999999999999, 0: -20000, 3: -0.30000000000000004}, ">=", -67500),
      ({4: 381}, "<=", 1.5e7), ({1: 0.0001, 3: 2e-09}, "<=", 0.00041000000000000005),
      ({3: -2.55e-09, 4: 0.11429999999999998}, "<=", 2999.99949)], 282352924 * 7.25e7),
    # HiGHS's presolve left x4 3.9e-8 under its bound, beside 4.3e7 in a row.
    ("max", [(0, 3, -6.365, "I"), (0, 3, -12.73, "C"), (25, 50, 0.06365, "C"), (0, 1, -19.095, "B"),
             (0.00017277125086385625, 0.0691085003455425, 9.210155, "C"), (0, 1, -318.25, "B"),
             (-2, INF, 3.1825, "I"), (-INF, 3, 0, "I"), (0, 0.005, 0, "C")],
     [({1: 1000, 0: -2000}, "<=", -3000), ({1: 0.02, 0: 0.03}, "<=", 0.09),
      ({0: -141000, 1: -47000}, ">=", -517000),
      ({2: 0.31, 3: -3.1e11, 0: 0.031, 1: 3.1e-05}, "<=", 23.343),
      ({4: 144.70000000000002, 5: -1e7}, "<=", 0.07500000000000001),
      ({6: 0.02, 7: 0.02, 8: 2}, "==", 0.065), ({6: 0.5, 1: -1.5}, ">=", 0.4),
      ({5: -1.49, 4: -4.341e7}, "<=", -7500),
      ({6: -1e11, 4: 115.36931000000001}, "==", -99999999999.98007)], -0.99975 * 6.365),
    # x5, boxed in 8.3e-5 beside 5.9e6 in its row: HiGHS's presolve kept
    # x6 at 0, and with it x3 at 1, for -7e9 (INFEASIBLE at a tighter
    # tolerance); the optimum switches x6 on and takes x3 to -2.
    ("max", [(2, 3, 0.0003, "S"), (0, INF, -0.1202, "C"), (0, INF, 2, "C"), (-2, INF, -3000, "I"),
             (-219.78021978021977, INF, -0.0182, "C"), (0, 8.333333333333333e-05, -300, "C"),
             (0, 1, -1, "B"), (0, 2.5, -100, "C"), (0, 1, -10, "B"), (0, 5, -1e12, "C")],
     [({3: -6.87, 4: 0.020839, 9: 2290}, "==", 11.45),
      ({3: 48.2, 1: 5.793640000000001, 2: 24.1, 4: 0.21931000000000003, 0: -24.1}, "==", 48.2),
      ({1: -165876, 2: -1380000}, "<=", 4140000),
      ({4: -9100, 0: 2000000, 2: -2000000}, "==", 5000000),
      ({5: 5940000, 6: 73260000, 1: -2.37996e-05}, ">=", 494.999802),
      ({7: 20, 8: 2e9, 0: -0.002, 3: 0.0002}, ">=", 9.9936)], 6000 - 11.4991),
    # x6, a semi-continuous column boxed in [-3e-6, 2e-6] (so an ordinary
    # one) beside rows of up to 3e14: HiGHS answered INFEASIBLE.
    ("max", [(0, 1, -300, "B"), (0, INF, 200, "I"), (-2, 3, -100, "I"), (0, INF, 200, "C"),
             (-INF, INF, -100, "C"), (-166666.66666666666, 111111.11111111111, 0.0036, "S"),
             (-3e-06, 2e-06, 2e8, "S"), (0, 1, 200, "B")],
     [({6: 1400000, 3: -4.199999999999999, 2: -4.199999999999999}, "<=", -16.799999999999997),
      ({5: -18.198}, ">=", 2359000),
      ({3: 2400, 4: -2400, 1: -800, 6: 8e8}, "==", 2400),
      ({6: 19500, 2: 0.013, 3: 0.0195, 0: -0.013, 5: -3.5099999999999995e-07, 1: -0.0065,
        7: 0.013}, ">=", 0.0455),
      ({4: -100, 7: 300, 5: 0.0018, 3: -200, 1: 200, 2: 300, 0: 300, 6: 1e8}, "<=", -200),
      ({1: -20000, 2: 20000, 5: 0.18, 4: 30000, 0: -30000, 6: 3e10}, "==", -80000),
      ({5: 1.8, 2: -300000, 6: -2e11, 0: -300000, 1: -200000}, "<=", 0),
      ({4: 554700}, "<=", 0),
      ({1: -380.6, 6: 761200000, 3: -1141.8000000000002}, ">=", -4567.200000000001),
      ({1: -2e8, 2: 5e7, 6: -3e14, 5: 4050}, ">=", 315000000)], -884.1269841269841),
    # HiGHS's presolve reduced the model to nothing and answered OPTIMAL
    # with x0 a third off a whole value.
    ("min", [(0, INF, 0, "I"), (0, 1, 0, "C"), (0, 1, 0, "B"), (0, 1, 0, "B"), (-INF, 0, 0, "I"),
             (-INF, 0, 0, "I"), (-1, INF, 1, "I"), (-1, INF, 0, "I")],
     [({2: 0.003, 0: 0.001, 3: 1, 4: -0.001, 5: -0.001}, ">=", 0.001),
      ({1: 0.2, 0: 0.30000000000000004, 2: -0.1, 5: 0.2}, "==", 0.2),
      ({6: 1, 7: -2}, "==", -1)], -1),
]


@pytest.mark.parametrize("sense, columns, rows, optimum", SMALL_UNIT_MIPS)
def test_mips_in_small_units_keep_their_optimum(sense, columns, rows, optimum):
    m = Model()
    x = [m.addVar(lb=lb, ub=ub, obj=obj, vtype=kind) for lb, ub, obj, kind in columns]
    m.ModelSense = TVX.MAXIMIZE if sense == "max" else TVX.MINIMIZE
    for terms, op, side in rows:
        expr = sum(a * x[j] for j, a in terms.items())
        m.addConstr(expr <= side if op == "<=" else expr >= side if op == ">=" else expr == side)
    m.setParam("MIP/GapRel", 0)
    m.setParam("MIP/GapAbs", 0)
    m.optimize()
    assert m.Status == TVX.OPTIMAL
    assert math.isclose(m.ObjVal, optimum, rel_tol=1e-8)


def test_integers_near_1e10_in_small_units_are_solved():
    # HiGHS's reduced cost heuristic at the root looped past MaxTime on
    # integer columns without bounds at -1e10 and 8e9.
    m = Model()
    columns = [(0, INF, -5.67, "C"), (-INF, INF, -0.003, "I"), (0, 1, 0.001, "B"),
               (0, INF, 0.003, "I"), (0, INF, -0.003, "I"), (0, 6e-05, -150, "C"),
               (0, 1, 0.003, "B"), (-INF, 0.0003, -20, "C"),
               (12626.262626262625, 126262.62626262626, -1.9800000000000002e-11, "C"),
               (0, 1, 0.003, "B"), (2.5e-07, 2.5e-06, 2500, "C"), (0, 1, 0.001, "B")]
    x = [m.addVar(lb=lb, ub=ub, obj=obj, vtype=kind) for lb, ub, obj, kind in columns]
    m.addConstr(53940 * x[2] + 35960 * x[3] - 35960 * x[6] + 1.798e9 * x[5] - 35960 * x[4]
                - 17980 * x[1] + 33982200 * x[0] >= 35960)
    m.addConstr(-6000 * x[7] + 0.6 * x[4] + 0.6 * x[1] + 15000 * x[5] >= 1.2)
    m.addConstr(0.102 * x[1] + 0.102 * x[6] + 578.3399999999999 * x[0] + 3060 * x[7]
                + 0.204 * x[3] - 10200 * x[5] <= 0)
    m.addConstr(100000 * x[5] - 30000 * x[7] + 2 * x[3] + x[4] + x[1] - 1890 * x[0] + x[2]
                - 3 * x[6] == 9)
    m.addConstr(0.0001149984 * x[8] - 5808000 * x[9] - 0.005808 * x[2] - 0.0005808 * x[1]
                <= 1.4467728)
    m.addConstr(5.98e10 * x[10] + 1.495e14 * x[11] + 11302.2 * x[0] >= 59800)
    m.setParam("MaxTime", 20)
    m.optimize()
    assert m.Status == TVX.OPTIMAL
    assert math.isclose(m.ObjVal, -6666666.69020858, rel_tol=1e-6)
    assert x[1].X == round(x[1].X) and x[1].X < -9.9e9


def cost_of_3e8_beside_3e4():
    """x4's cost of 3e-8 over [0, 33.3] beside -33000 (a model of the
    differential test in other units): HiGHS's presolve fixed x4 at 0 as a
    column dominated within its dual tolerance, and lost 6e-7 of the optimum
    -5.5190417e-4, where x4 is 19.86."""
    m = Model()
    x = [m.addVar(lb=2, ub=3, obj=-0.003, vtype=TVX.SEMIINT),
         m.addVar(lb=-2, ub=4, obj=0.001, vtype=TVX.INTEGER),
         m.addVar(lb=-2, ub=3, obj=-0.002),
         m.addVar(lb=-1094.890510948905, ub=-364.9635036496351, obj=8.22e-08,
                  vtype=TVX.SEMICONT),
         m.addVar(lb=0, ub=33.333333333333336, obj=3.0000000000000004e-08),
         m.addVar(lb=0, ub=1, obj=-33000, vtype=TVX.BINARY)]
    m.ModelSense = TVX.MAXIMIZE
    m.addConstr(2 * x[0] + 3 * x[2] + 0.00274 * x[3] + 2 * x[5] >= 0)
    m.addConstr(-1408000 * x[0] - 4224000 * x[2] <= 8448000)
    m.addConstr(-2740 * x[3] + 1e6 * x[2] == 1e6)
    m.addConstr(13950 * x[2] - 9300 * x[1] + 558 * x[4] <= -36580)
    return m, TVX.OPTIMAL, -0.0005519041666666667


def ray_of_3e9_beside_1000():
    """x0 unbounded below at a cost of 3e-9 beside a penalty of 1000 on x1:
    HiGHS took the ray for none and answered OPTIMAL."""
    m = Model()
    x = [m.addVar(lb=-INF, ub=4, obj=3e-9),
         m.addVar(lb=0, ub=1, obj=1000, vtype=TVX.BINARY),
         m.addVar(lb=0, ub=2.5, obj=-0.01)]
    m.addConstr(x[0] + x[1] <= -2)
    m.addConstr(x[2] - 1e8 * x[1] <= 0.5)
    return m, TVX.UNBOUNDED, None


@pytest.mark.parametrize("build", [cost_of_3e8_beside_3e4, ray_of_3e9_beside_1000])
def test_small_costs_beside_large_ones_count(build):
    m, status, optimum = build()
    m.setParam("MIP/GapRel", 0)
    m.setParam("MIP/GapAbs", 0)
    m.optimize()
    assert m.Status == status
    if optimum is not None:
        assert math.isclose(m.ObjVal, optimum, rel_tol=1e-8)


def test_a_start_with_a_semi_column_at_0_is_taken(tmp_path):
    # HiGHS judges a start by the bounds alone and refused the whole start
    # over x = 0, outside x's bounds [2, 4].
    log = tmp_path / "run.log"
    m = Model(env=Env(str(log)))
    x = m.addVar(lb=2, ub=4, obj=1, vtype=TVX.SEMIINT)
    y = m.addVar(ub=3, obj=-1, vtype=TVX.INTEGER)
    m.addConstr(x + y <= 5)
    x.Start, y.Start = 0, 3
    m.optimize()
    assert m.Status == TVX.OPTIMAL and (x.X, y.X) == (0, 3)
    assert "refused the MIP start" not in log.read_text()
