"""Differential test of the solve paths on small random MIPs (fuzz/mips.py):
bounded and unbounded, infeasible, with integer, binary, semi-continuous and
semi-integer variables, SOS1/SOS2 sets and indicators; with fractional
bounds on integral variables, far semi bounds, rows and objectives
scaled from 1e-9 to 1e25 (data beyond the engines' limits must be refused
alike on every path), rays whose costs lie from 1e-8 to 1e-4, big-M rows
(M from 1e4 to 1e10 beside terms down to 1e-6), penalty costs (1e6 to
1e19 beside costs from 1e-6 to 1e3) and integer lattices (rows over
integers whose coefficients share a factor, rows with no integer solution,
free integers, relaxations unbounded along a ray of integers). Each model
is solved in a forked child (fuzz/runner.py, which also catches a crash or
a hang) by the default path (HiGHS for a MIP without sets or indicators),
by CBC without a callback, with a callback that does nothing and with one
that offers the candidate back at MIPSOL, with no relative or absolute
gap. Their statuses and optima
must agree with each other and, for the models small enough to enumerate,
with the enumeration (whose LP pieces are certified by a duality gap, or
the model is left unjudged).

With hidden rows, the same models get a few rows more over mixed supports
(fuzz.mips.hidden_rows, some with coefficients from 1e-6 to 1e10), given up
front or cut by a callback at MIPSOL whenever a candidate violates one (and
once more with the candidate's discrete values offered back): a cut must
act exactly as the row.

In other units (fuzz.mips.in_units), each model is solved again on every
path with its continuous and semi-continuous columns, its rows, indicator
rows and hidden rows, and its objective multiplied by factors (columns from
1e-5 to 1e6, rows from 1e-3 to 1e7, the objective from 1e-3 to 1e8): the
status must be the same, and the optimum, divided by the objective's
factor, the same within 1e-6 of it, 1e-5 and 1e-9 of the objective's terms
at each optimum. Data that go beyond the engines' limits in those units
must be refused alike on every path there.

Each run also reports where CBC's search falls short of the default
path: the models the default path settles (OPTIMAL, INFEASIBLE or
UNBOUNDED) that the search with a callback doing nothing leaves unsettled
(stopped at the time limit, or INF_OR_UBD), which fail the run, and the
INF_OR_UBD answers of any CBC path where the default path proves
INFEASIBLE.

A fixed set of DIDAZODA_CBC_FUZZ_MODELS models (default 150, 60 under the
sanitizers) from seed DIDAZODA_CBC_FUZZ_SEED (default 0) runs here,
DIDAZODA_CBC_HIDDEN_MODELS (default 100, 40 under the sanitizers) with
hidden rows, DIDAZODA_CBC_UNITS_MODELS (default 100, 30) also in other
units and DIDAZODA_CBC_UNITS_HIDDEN_MODELS (default 60, 20) with hidden
rows in other units; `make fuzz-cbc` runs thousands."""
import collections
import math
import os
import random
import re
import sys

import pytest

from fuzz import mips
from fuzz.runner import SANITIZED, Worker

# Fewer under the sanitizers, where each solve is slower.
MODELS = int(os.environ.get("DIDAZODA_CBC_FUZZ_MODELS", "60" if SANITIZED else "150"))
FIRST_SEED = int(os.environ.get("DIDAZODA_CBC_FUZZ_SEED", "0"))
HIDDEN_MODELS = int(os.environ.get("DIDAZODA_CBC_HIDDEN_MODELS", "40" if SANITIZED else "100"))
UNITS_MODELS = int(os.environ.get("DIDAZODA_CBC_UNITS_MODELS", "30" if SANITIZED else "100"))
UNITS_HIDDEN_MODELS = int(os.environ.get("DIDAZODA_CBC_UNITS_HIDDEN_MODELS",
                                         "20" if SANITIZED else "60"))
TIME_LIMIT = -9001
# Seeds of the fixed set whose models the library answers wrongly today,
# left out until it is mended.
LEFT_OUT = set()
# Of the objective's terms at an optimum: what rounding leaves of a sum whose
# terms cancel (an optimum near 0 from terms of 1e9).
TERMS_TOLERANCE = 1e-9
# Of a row's largest term or side, where the row holds at its side: what its
# rounding leaves, a few ulps (the side as written, the sum, and an engine's
# own arithmetic on the row, scaled or not).
# A continuous column whose term is tiny beside those is fixed by the row
# only that far (-0.0298 x0 + 3e12 x1 == 2999999999970.2 holds x0 near 1000
# to within 0.02 per ulp of 3e12; CLP's point broke it by 3 ulps).
ROW_ROUNDING = 4 * sys.float_info.epsilon
# The paths that solve by CBC.
CBC_PATHS = ("cbc", "noop", "offer", "cut", "cut-offer")
# MaxTime of the second solve of a search that stopped at the time limit
# where the default path settled (a loaded machine may stop any).
LONGER_TIME = 45.0 if SANITIZED else 15.0
# A shortfall of CBC's search on one form ("model" or "units") of the model
# of seed: kind "noop" or "INF_OR_UBD" (shortfalls), the outcome of each
# path, and noop's second solve, if any.
Shortfall = collections.namedtuple("Shortfall", "seed form kind group again")
NAMES = {0: "stopped at the time limit", 1: "OPTIMAL", 2: "INFEASIBLE", 3: "UNBOUNDED", 4: "INF_OR_UBD"}


@pytest.fixture(scope="module")
def worker(tmp_path_factory):
    w = Worker(tmp_path_factory.mktemp("fuzz_cbc"))
    yield w
    w.close()


def rounding_reach(spec, rows, x):
    """How far the objective may move at the point x of spec and its hidden
    rows through the rounding of the rows that hold at their sides there:
    per continuous column with a cost, what moving it along such a row by
    ROW_ROUNDING of the row's size costs, at most."""
    reach = 0.0
    for j, v in enumerate(spec["vars"]):
        if v["type"] not in "CS" or v["obj"] == 0:
            continue
        most = 0.0
        for *terms, sense, rhs in spec["rows"] + list(rows):
            a = dict(terms).get(j, 0.0)
            if a == 0:
                continue
            gap = math.fsum(c * x[k] for k, c in terms) - rhs
            size = max([abs(c * x[k]) for k, c in terms] + [abs(rhs)])
            if abs(gap) <= ROW_ROUNDING * size:
                most = max(most, ROW_ROUNDING * size / abs(a))
        reach += abs(v["obj"]) * most
    return reach


def outcome(worker, spec, path, hidden=(), factor=1.0, seconds=5.0):
    """(status, objective, magnitude, reach) of one solve, or a string
    saying what went wrong; the magnitude (None unless OPTIMAL) is the sum
    of the objective's terms |c_j x_j| at the optimum, the reach what the
    rows' rounding allows the objective there (rounding_reach). factor: the
    objective's in the units of spec (mips.in_units), which objective,
    magnitude and reach are divided by; seconds: MaxTime."""
    out = os.path.join(worker.directory, "result.json")
    call = "from fuzz.mips import solve; solve(%r, %r, %r, %r, hidden=%r)" % (
        spec, path, out, seconds, list(hidden))
    result = worker.answer(call, out)
    if isinstance(result, str):
        return result
    if result.get("error", "").startswith("%d:" % TIME_LIMIT):
        # Some models no search can settle (an integer infeasibility over
        # unbounded integers), and a loaded machine may stop any: no answer.
        return 0, None, None
    if "error" in result:
        return "TarvexError " + result["error"]
    if "obj" not in result:
        return result["status"], None, None
    magnitude = math.fsum(abs(v["obj"] * x) for v, x in zip(spec["vars"], result["x"]))
    reach = rounding_reach(spec, hidden, result["x"])
    return result["status"], result["obj"] / factor, magnitude / factor, reach / factor


def compatible(a, b, cost=1.0, tiny_ray=False):
    """Whether two outcomes agree; cost: the model's largest objective
    coefficient, whose rounding errors an optimum near 0 may carry, as may
    the objective's terms at each point (an outcome's magnitude, where it
    has one) and the rows' rounding there (its reach); tiny_ray: the model
    has a ray whose cost an engine may take for none."""
    if isinstance(a, str) or isinstance(b, str):
        return False
    if 0 in (a[0], b[0]):
        return True
    if tiny_ray and {a[0], b[0]} <= {1, 3, 4} and 1 in (a[0], b[0]):
        return True
    if a[0] == 1 and b[0] == 1:
        terms = max([o[2] for o in (a, b) if len(o) > 2 and o[2] is not None] or [0])
        reach = max([o[3] for o in (a, b) if len(o) > 3] or [0])
        return math.isclose(a[1], b[1], rel_tol=1e-6,
                            abs_tol=1e-5 + 1e-12 * cost + TERMS_TOLERANCE * terms + reach)
    if 4 in (a[0], b[0]):
        return {a[0], b[0]} <= {2, 3, 4}
    return a[0] == b[0]


# A TarvexError's text in an outcome: "TarvexError <errno>: <message>".
REFUSED = "TarvexError %d: " % -2000  # MODEL_INPUT_ERROR: data beyond the engine's limits


def refusal(o):
    """The refusal of data beyond an engine's limits with the engine left
    out of its text, or None for any other outcome."""
    if isinstance(o, str) and o.startswith(REFUSED):
        return re.sub(r"beyond \S+'s limit", "beyond the limit", o)
    return None


def kind(o):
    """How an outcome is counted."""
    if not isinstance(o, str):
        return show(o).split(" ")[0]
    if refusal(o):
        return "refused"
    if o == "hung" or o.startswith("killed by signal"):
        return "hung" if o == "hung" else "aborted"
    return "failed"


def show(o):
    if isinstance(o, str):
        return o
    return NAMES.get(o[0], str(o[0])) + ("" if o[1] is None else " %.9g" % o[1])


def solve_form(worker, spec, rows, hidden, factor):
    """The outcome of each path on one form of a model: spec and its hidden
    rows, in units whose objective is factor times the model's."""
    if not hidden:
        return {path: outcome(worker, spec, path, factor=factor) for path in mips.PATHS}
    front = mips.with_rows(spec, rows)
    return {path: outcome(worker, spec, path, rows, factor) if path.startswith("cut")
            else outcome(worker, front, path, factor=factor) for path in mips.HIDDEN_PATHS}


def comparable(worker, group, spec, rows, hidden, factor, tally):
    """The outcomes of one form that must agree with the rest, by path."""
    refusals = {refusal(o) for o in group.values()}
    if None not in refusals and (len(refusals) == 1 or hidden):
        # Every path refuses the data alike; with hidden rows the cut paths
        # hold other data up front, and may name another datum beyond it.
        return {}
    if not hidden:
        return dict(group)
    if mips.within_limits(spec) and any(refusal(o) for p, o in group.items()
                                        if not p.startswith("cut")):
        # The data beyond the limits is in the hidden rows, which the cut
        # paths give only as cuts a candidate breaks: refused once given,
        # as up front, and no datum at all while never given.
        tally["refused up front, hidden rows beyond the limits"] += 1
        return {p: o for p, o in group.items() if p.startswith("cut") and refusal(o) is None}
    if not mips.is_mip(mips.with_rows(spec, rows)):
        # An LP goes to HiGHS, which calls no callback: nothing cuts there.
        tally["LP, no callback"] += 1
        return {p: o for p, o in group.items() if not p.startswith("cut")}
    if any(not isinstance(group[p], str) and group[p][0] == 4 for p in ("cut", "cut-offer")):
        # The relaxation of the model without the rows is settled before the
        # search, which may then meet no candidate for the callback to cut.
        # UNBOUNDED is no such answer: the callback judges points along the
        # ray first.
        base = outcome(worker, spec, "noop", factor=factor)
        if not isinstance(base, str) and base[0] in (3, 4):
            tally["INF_OR_UBD, unbounded without the rows"] += 1
            return {p: o for p, o in group.items() if not p.startswith("cut")}
    return dict(group)


def settled(o):
    """Whether an outcome is a proven status."""
    return isinstance(o, tuple) and o[0] in (1, 2, 3)


def shortfalls(worker, seed, spec, rows, hidden, factor, label, group, kept):
    """Where CBC's search fell short of the default path on one form of a
    model: the search with a callback that does nothing ("noop") leaves a
    model unsettled (stopped at the time limit, or INF_OR_UBD) that the
    default path settles, or a CBC path answers INF_OR_UBD where the default
    path proves INFEASIBLE. A stop at the time limit gets LONGER_TIME once
    more, so that a loaded machine is not taken for a weak search."""
    found = []
    default = kept.get("default")
    if not settled(default):
        return found
    noop = kept.get("noop")
    if not isinstance(noop, str) and noop[0] in (0, 4):
        again = None
        if noop[0] == 0:
            front = spec if not hidden else mips.with_rows(spec, rows)
            again = outcome(worker, front, "noop", factor=factor, seconds=LONGER_TIME)
        found.append(Shortfall(seed, label, "noop", group, again))
    undecided = [p for p, o in kept.items()
                 if p in CBC_PATHS and not isinstance(o, str) and o[0] == 4]
    if undecided and all(p.startswith("cut") for p in undecided):
        # Cuts come at MIPSOL only: over a relaxation unbounded without the
        # rows the search may never see a candidate to cut.
        if mips.relaxation(spec) in (mips.UNBOUNDED, None):
            undecided = []
    if default[0] == 2 and undecided:
        found.append(Shortfall(seed, label, "INF_OR_UBD", group, None))
    return found


def check_model(worker, seed, tally, short, hidden=False, units=False):
    """The report of a disagreement on the model of seed, or None; tally
    counts the answers, short gets the shortfalls of CBC's search. hidden:
    the model with hidden rows; units: also the same model in other units
    (mips.in_units), its optima converted back."""
    spec = mips.generate(seed)
    rows = mips.hidden_rows(seed, spec) if hidden else []
    forms = [("", spec, rows, 1.0)]
    if units:
        forms.append(("units ",) + mips.in_units(seed, spec, rows))
    got, outcomes = {}, []
    for label, form, cuts, factor in forms:
        group = solve_form(worker, form, cuts, hidden, factor)
        for o in group.values():
            tally[kind(o)] += 1
        got.update((label + path, o) for path, o in group.items())
        kept = comparable(worker, group, form, cuts, hidden, factor, tally)
        outcomes += list(kept.values())
        short += shortfalls(worker, seed, form, cuts, hidden, factor, label.strip() or "model",
                            group, kept)
    if not outcomes:
        return None
    whole = mips.with_rows(spec, rows)
    truth, how = mips.enumeration(whole)
    tally[how] += 1
    outcomes += [truth] if truth else []
    cost = max(abs(v["obj"]) / factor for _, form, _, factor in forms for v in form["vars"])
    tiny = any(mips.tiny_ray(mips.with_rows(form, cuts)) for _, form, cuts, _ in forms)
    if all(compatible(a, b, cost, tiny) for a in outcomes for b in outcomes):
        return None
    lines = ["seed %d:" % seed]
    lines += ["  %-16s %s" % (path, show(o)) for path, o in got.items()]
    lines.append("  %-16s %s" % ("enumerated", show(truth) if truth else "(%s)" % how))
    lines += ["    " + line for line in mips.source(whole).splitlines()]
    if hidden:
        lines.append("  hidden rows (the last %d above): %r" % (len(rows), rows))
    if units:
        _, form, cuts, factor = forms[1]
        lines.append("  in other units (objective times %r):" % factor)
        lines += ["    " + line for line in mips.source(mips.with_rows(form, cuts)).splitlines()]
    return "\n".join(lines)


def report_shortfalls(short):
    """Prints the shortfalls of CBC's search; returns the lines of those
    where the search with a callback that does nothing stays unsettled and
    the default path settles (once more at LONGER_TIME if it stopped)."""
    stops = [s for s in short if s.kind == "noop"]
    undecided = [s for s in short if s.kind == "INF_OR_UBD"]

    def seeds(found):
        return ", ".join("%d%s" % (s.seed, "" if s.form == "model" else " (%s)" % s.form)
                         for s in found)

    def line(s):
        text = "  seed %d (%s%s): %s" % (
            s.seed, s.form, "".join(", " + f for f in mips.generate(s.seed).get("lattice", [])),
            ", ".join("%s %s" % (p, show(o)) for p, o in s.group.items()))
        if s.again is not None:
            text += "; noop in %g s: %s" % (LONGER_TIME, show(s.again))
        return text

    print("%d where the default path settles and noop does not (%s); %d where the default path "
          "proves INFEASIBLE and a CBC path answers INF_OR_UBD (%s)"
          % (len(stops), seeds(stops), len(undecided), seeds(undecided)))
    for s in stops + undecided:
        print(line(s))
    return [line(s) for s in stops if not settled(s.again)]


def run_models(worker, count, what, **mode):
    tally = collections.Counter()
    short = []
    seeds = [FIRST_SEED + k for k in range(count)]
    left_out = len([s for s in seeds if s in LEFT_OUT])
    failures = [r for r in (check_model(worker, seed, tally, short, **mode)
                            for seed in seeds if seed not in LEFT_OUT) if r]
    judged = {key: tally.pop(key) for key in list(tally)
              if key in ("enumerated", "not small") or key.startswith("unjudged")}
    print("\n%d models%s from seed %d (%d left out); enumeration: %s; solves: %s"
          % (count, what, FIRST_SEED, left_out, judged, dict(tally)))
    print("%d disagreements" % len(failures))
    unsettled = report_shortfalls(short)
    assert not failures, "%d of %d models:\n%s" % (len(failures), count,
                                                   "\n".join(failures[:20]))
    # A callback that adds nothing must not cost the search a model the
    # default path settles.
    assert not unsettled, "%d where the default path settles and noop does not:\n%s" % (
        len(unsettled), "\n".join(unsettled))


def test_paths_agree_on_random_mips(worker):
    run_models(worker, MODELS, "")


def test_hidden_rows_cut_as_rows_up_front(worker):
    run_models(worker, HIDDEN_MODELS, " with hidden rows", hidden=True)


def test_paths_agree_in_other_units(worker):
    run_models(worker, UNITS_MODELS, " also in other units", units=True)


def test_hidden_rows_cut_in_other_units(worker):
    run_models(worker, UNITS_HIDDEN_MODELS, " with hidden rows, also in other units",
               hidden=True, units=True)


def test_an_offered_point_of_columns_far_out_is_completed(worker):
    # In other units the offered point fixes columns out at 1e10 and more,
    # and CLP's presolve of its completion asserted on a row's side: the
    # process was killed.
    spec = mips.generate(3000175)
    rows = mips.hidden_rows(3000175, spec)
    form, cuts, factor = mips.in_units(3000175, spec, rows)
    got = outcome(worker, form, "cut-offer", cuts, factor)
    assert not isinstance(got, str), got


def test_a_disagreement_is_reported():
    a, b = (1, 2.0), (1, 2.5)
    assert not compatible(a, b) and compatible(a, (1, 2.0 + 1e-9))
    assert compatible((4, None), (3, None)) and compatible((2, None), (4, None))
    assert not compatible((2, None), (3, None)) and not compatible((1, 0.0), (4, None))
    assert not compatible("killed by signal SIGABRT", a)
    assert compatible((0, None), a) and compatible((0, None), (2, None))
    assert compatible((1, 0.0), (1, -4440.9), cost=1e19) and not compatible((1, 0.0), (1, -4440.9))
    assert compatible((1, 2.0), (3, None), tiny_ray=True) and not compatible((1, 2.0), (3, None))
    assert not compatible((2, None), (3, None), tiny_ray=True)
    assert refusal(REFUSED + "the coefficient 1e+21 of variable 0 in row 0 is at or beyond HiGHS's "
                   "limit of 1e+15") == refusal(REFUSED + "the coefficient 1e+21 of variable 0 in "
                                                "row 0 is at or beyond CBC's limit of 1e+15")
    assert refusal("TarvexError -1: The operation failed") is None
    # An optimum near 0 from terms of 1e9 may carry their rounding.
    assert compatible((1, 1e-3, 1e9), (1, 0.5, 1e9)) and not compatible((1, 1e-3, 1.0), (1, 0.5, 1.0))


@pytest.mark.parametrize("seed, units, exact, near, far", [
    # -0.001 x1 + 25960 x0 + 2.58e7 x2 == 51625960.002 holds x1 to within
    # 1.2e-5 per ulp of 5.2e7: CBC's point broke it by 3 ulps.
    (7019682, False, [1, -2, 2, 4], [1, -2.0000189542770386, 2, 4], [1, -2.0002, 2, 4]),
    # In other units -0.0298 x0 + 3e12 x1 == 2999999999970.2 (x0 in units
    # of 1e-3, the objective times 1e5).
    (7013721, True, [999.9934458892617, 1], [1000.0426017197988, 1], [1000.2, 1]),
])
def test_optima_differ_as_far_as_the_rows_rounding_moves_a_column(seed, units, exact, near, far):
    spec = mips.generate(seed)
    rows = mips.hidden_rows(seed, spec)
    factor = 1.0
    if units:
        spec, rows, factor = mips.in_units(seed, spec, rows)

    def at(x):
        obj = math.fsum(v["obj"] * x[j] for j, v in enumerate(spec["vars"]))
        magnitude = math.fsum(abs(v["obj"] * x[j]) for j, v in enumerate(spec["vars"]))
        return 1, obj / factor, magnitude / factor, rounding_reach(spec, rows, x) / factor

    assert compatible(at(exact), at(near)) and not compatible(at(exact), at(far))


def test_hidden_rows_beyond_the_limits_leave_the_cut_paths_compared():
    """In other units a hidden row of seed 7003065 has a coefficient of
    -1.3e15: refused up front, while the cut paths never give that row (no
    candidate breaks it) and answer. Their answers are compared; a refusal
    of theirs, once given, is no disagreement."""
    spec = mips.generate(7003065)
    form, cuts, factor = mips.in_units(7003065, spec, mips.hidden_rows(7003065, spec))
    assert mips.within_limits(form) and not mips.within_limits(mips.with_rows(form, cuts))
    refused = REFUSED + "the coefficient -1.3e+15 of variable 1 in row 3 is at or beyond CBC's " \
        "limit of 1e+15"
    group = {"default": refused, "noop": refused, "cut": (1, -0.1), "cut-offer": refused}
    tally = collections.Counter()
    assert comparable(None, group, form, cuts, True, factor, tally) == {"cut": (1, -0.1)}


def test_other_units_keep_the_model():
    """The enumeration of a model and of the same model in other units give
    the same answer, converted back: the rewriting itself is sound."""
    for seed in range(60):
        spec = mips.generate(seed)
        other, _, factor = mips.in_units(seed, spec)
        a, b = mips.enumerate_answer(spec), mips.enumerate_answer(other)
        if a is None or b is None:
            continue
        converted = (b[0], None if b[1] is None else b[1] / factor)
        assert compatible(a, converted, max(abs(v["obj"]) for v in spec["vars"]),
                          mips.tiny_ray(spec)), (seed, a, converted)


@pytest.mark.parametrize("seed, hidden", [
    # 1e14 x1 >= 1.35e19 became 5.08e14 x1 >= 6.858e20, which the library
    # takes for a side at infinity: INFEASIBLE on every path, UNBOUNDED in
    # the model's units.
    (7041161, False),
    (7033059, True),
    # Every draw took some side there: those rows keep their own units.
    (7030122, False),
])
def test_other_units_keep_finite_sides_and_bounds_finite(seed, hidden):
    spec = mips.generate(seed)
    rows = mips.hidden_rows(seed, spec) if hidden else []
    form, cuts, _ = mips.in_units(seed, spec, rows)

    def data(s):
        return ([r[-1] for r in s["rows"] + [ind["row"] for ind in s["indicators"]]]
                + [b for v in s["vars"] for b in (v["lb"], v["ub"])])

    pairs = zip(data(mips.with_rows(spec, rows)), data(mips.with_rows(form, cuts)))
    assert all(abs(b) < mips.INFINITY for a, b in pairs if abs(a) < mips.INFINITY)


@pytest.mark.parametrize("var, value", [
    # No integer within the bounds but 0 within the integrality tolerance:
    # the row x == 1e-7 held at 0 by the tolerance alone, and broke by 0.004
    # once its factor in other units was 4e4.
    ({"type": "B", "lb": 1e-7, "ub": 0.25}, 0),
    ({"type": "I", "lb": 2 + 1e-7, "ub": 2.5}, 2),
    ({"type": "N", "lb": 1.2, "ub": 1.8}, 0),  # a semi-integer without a range is 0
    ({"type": "I", "lb": 2.2, "ub": 2.8}, 2.2),  # no point at all: any value will do
])
def test_hidden_rows_take_discrete_columns_at_values_the_solves_take(var, value):
    assert mips._hidden_value(random.Random(0), dict(var, obj=0)) == value


def column(obj, lb=0, ub=mips.INF):
    return {"type": "C", "lb": lb, "ub": ub, "obj": obj}


@pytest.mark.parametrize("sense, columns, tiny", [
    # A cost of 1e-5 on an unbounded column beside a penalty of 1e17: found
    # as a ray in the model's units, taken for none once the penalty was 3e17
    # and the column's unit 0.018 of the model's.
    ("max", [column(1e-5), column(-1e17)], True),
    ("min", [column(-1e-5), column(1e17)], True),
    ("max", [column(1e-4, -mips.INF, 1), column(-1e17)], False),  # the cost pushes it up
    ("max", [column(-1e-4, -mips.INF, 1), column(-1e17)], True),
    ("max", [column(1e-5, 0, 5), column(-1e17)], False),  # bounded: no ray
    ("max", [column(1e-3), column(-1e6)], False),  # an engine sees it
])
def test_rays_of_costs_lost_beside_penalties(sense, columns, tiny):
    assert mips.tiny_ray({"sense": sense, "vars": columns}) == tiny


@pytest.mark.parametrize("seed, row", [
    # A penalty slack of -1e3 in 2e-8 x0 + 1e-8 x1 <= -1e-8, scaled by 1e-8:
    # 0 broke the row by 1e-8, within the tolerance, and 1e4 of the penalty
    # was saved in the model's units but not in others.
    (1004434, 0),
    # A free integer's term of 3 in 1e14 x0 >= 9.00009e18: its only points lay
    # at 3e18, INFEASIBLE in other units.
    (1001074, 2),
])
def test_terms_added_to_a_scaled_row_are_in_its_units(seed, row):
    *terms, _, _ = mips.generate(seed)["rows"][row]
    sizes = [abs(c) for _, c in terms]
    assert max(sizes) <= 1e4 * min(sizes), terms


@pytest.mark.parametrize("sense, columns, rows, answer", [
    # -0.6 x0 - 9.2e9 x1 == -18399999999.4 holds at x1 = 2, x0 = -1 in
    # floats; the side left for x0 once x1 is fixed is off by 1.5e-6.
    ("max", [column(-3, -mips.INF, 3), {"type": "I", "lb": -3, "ub": 2, "obj": -1}],
     [[[0, 2], "==", -2], [[0, -0.6], [1, -9.2e9], "==", -18399999999.4]], (mips.OPTIMAL, 1)),
    # That rounding (9e-9) is no room for x0 where the row holds without it:
    # it let x0 reach 6.4e-4, and the optimum -1.0013 for -1.
    ("min", [column(-2, 0, 1), {"type": "I", "lb": 0, "ub": 1, "obj": -1}],
     [[[1, -2.1e7], [0, 1.452e-5], "==", -2.1e7]], (mips.OPTIMAL, -1)),
    # A row over fixed columns broken by 0.015 beside 2.71e7 was taken to
    # hold, 1e-9 of its terms: the engines judge it beside 0.015.
    ("min", [{"type": "B", "lb": 0, "ub": 1, "obj": -2}, {"type": "B", "lb": 0, "ub": 1, "obj": -3}],
     [[[0, 1], [1, 1], "<=", 1], [[0, 27100000.0], [1, 0.015], ">=", 27100000.015]],
     (mips.INFEASIBLE, None)),
    # 3 x1 == 3 fixes x1 at 1: linprog's x1 = 1 - 8e-12 left x0 a move of
    # 0.001 beside 2038000 x1 (-1.001 for -1).
    ("min", [{"type": "S", "lb": 2, "ub": 4, "obj": -1}, column(1, -mips.INF, 1)],
     [[[1, 3], "==", 3], [[0, 0.0163], [1, 2038000.0], "<=", 2038000.0326],
      [[0, -20000000.0], [1, 297.0], ">=", -40019703.0]], (mips.OPTIMAL, -1)),
    # x0 = 4, x1 = 1 leave -0.2 x2 == 0 as written, -0.2 x2 == -1.9e-7 in
    # floats: x2 = 9.5e-7 at a cost of 1e8 made 95.37 of 1e-5.
    ("min", [{"type": "I", "lb": 0, "ub": 4, "obj": 0}, {"type": "B", "lb": 0, "ub": 1, "obj": 1e-5},
             column(1e8, 0, mips.INF)],
     [[[2, -0.2], [1, 8291000000.0], [0, -91.2], "==", 8290999635.2]], (mips.OPTIMAL, 1e-5)),
    # With two such columns nothing fixes them: the rounding decides, and
    # the enumeration does not judge.
    ("min", [{"type": "I", "lb": 0, "ub": 4, "obj": 0}, {"type": "B", "lb": 0, "ub": 1, "obj": 1e-5},
             column(1e8, 0, mips.INF), column(1e8, 0, mips.INF)],
     [[[2, -0.2], [3, -0.2], [1, 8291000000.0], [0, -91.2], "==", 8290999635.2]], None),
])
def test_enumeration_takes_the_rounding_of_fixed_terms(sense, columns, rows, answer):
    spec = {"sense": sense, "sos": [], "indicators": [], "vars": columns, "rows": rows}
    got = mips.enumerate_answer(spec)
    if answer is None or answer[1] is None:
        assert got == answer
    else:
        assert got[0] == answer[0] and got[1] == pytest.approx(answer[1], rel=1e-8)
