"""Differential test of lazy rows of coefficients from 1e-6 to 1e9 on small
random MIPs (fuzz/cut_scales.py): given up front, cut by a callback at
MIPSOL, at MIPNODE and MIPSOL, and given up front and cut at MIPSOL in other
units (the rows multiplied by 1e-3 to 1e7, continuous columns rescaled).
Up front they are solved by CBC, as the callback's search is, and by the
default path. A cut must act as the same row up front: statuses and optima
must agree with one of those, and no answer of a cutting path may break a
lazy row. Each model is solved in a forked child (fuzz/runner.py, which
also catches a crash or a hang: a cut CBC left out of its LP once kept a
search running until MaxTime).

DIDAZODA_CUT_SCALES_MODELS models (default 150, 60 under the sanitizers)
from seed DIDAZODA_CUT_SCALES_SEED (default 0), each solve within 10 s."""
import os

import pytest

from fuzz import cut_scales
from fuzz.runner import SANITIZED, Worker

MODELS = int(os.environ.get("DIDAZODA_CUT_SCALES_MODELS", "60" if SANITIZED else "150"))
FIRST_SEED = int(os.environ.get("DIDAZODA_CUT_SCALES_SEED", "0"))
TIME_LIMIT = -9001


@pytest.fixture(scope="module")
def worker(tmp_path_factory):
    w = Worker(tmp_path_factory.mktemp("cut_scales"))
    yield w
    w.close()


def outcome(worker, spec, path, factor=1.0, scales=None):
    """(status, objective, largest break of a lazy row), (0, None, 0) at the
    time limit, or a string saying what went wrong."""
    out = os.path.join(worker.directory, "result.json")
    call = ("from fuzz.cut_scales import solve; solve(%r, %r, %r, %r, %r)"
            % (spec, path, out, factor, scales))
    result = worker.answer(call, out)
    if isinstance(result, str):
        return result
    if result.get("error", "").startswith("%d:" % TIME_LIMIT):
        return 0, None, 0.0
    if "error" in result:
        return "TarvexError " + result["error"]
    return result["status"], result.get("obj"), result.get("break", 0.0)


def agree(a, b):
    """Whether a cutting path's outcome b agrees with a, the rows' up front.
    The models are small and bounded: a search the rows up front settle and
    the cuts do not (a cut CBC never took, a candidate judged without end)
    ran until MaxTime."""
    if isinstance(a, str) or isinstance(b, str):
        return False
    if a[0] == 0:
        return True
    if a[0] != b[0]:
        return False
    return a[0] != 1 or cut_scales.close(a[1], b[1])


def check_model(worker, seed):
    """The report of a disagreement on the model of seed, or None."""
    spec = cut_scales.generate(seed)
    factor, scales = cut_scales.units(seed, spec)
    units = " in units x%g %s" % (factor, scales)
    got = {}
    for suffix, f, s in (("", 1.0, None), (units, factor, scales)):
        for path in ("front", "default", "cut") + (("node",) if not suffix else ()):
            got[path + suffix] = outcome(worker, spec, path, f, s)
    # Each cutting path against the rows up front in its own units, by CBC
    # or by the default path: where CBC's search goes wrong with the rows up
    # front (or in some units only), the cuts need not follow it. A point
    # may break a row as stated by what the engines' tolerances allow, as
    # the answer check does (1e-5; CLP takes 1e-7).
    checks = [("cut", ""), ("node", ""), ("cut" + units, units)]
    if all(any(agree(got[up_front + suffix], got[path]) for up_front in ("front", "default"))
           and (isinstance(got[path], str) or got[path][2] <= 1e-5) for path, suffix in checks):
        return None
    lines = ["seed %d:" % seed] + ["  %-8s %s" % item for item in got.items()]
    return "\n".join(lines + ["  " + cut_scales.source(spec)])


def test_lazy_rows_of_every_size_cut_as_rows_up_front(worker):
    failures = [r for r in (check_model(worker, FIRST_SEED + k) for k in range(MODELS)) if r]
    assert not failures, "%d of %d models:\n%s" % (len(failures), MODELS,
                                                   "\n".join(failures[:10]))


def test_a_disagreement_is_reported():
    assert agree((1, 2.0, 0.0), (1, 2.0 + 1e-9, 0.0)) and not agree((1, 2.0, 0), (1, 2.001, 0))
    assert agree((0, None, 0.0), (2, None, 0.0)) and not agree((2, None, 0.0), (1, 0.0, 0.0))
    assert not agree((1, 0.0, 0.0), (0, None, 0.0))
    assert not agree("hung", (1, 0.0, 0.0))
