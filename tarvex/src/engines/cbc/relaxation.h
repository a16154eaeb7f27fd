// The LP relaxation of a formulation, settled before CBC sees it. CBC and
// CLP cannot search from an unbounded relaxation: CBC's heuristics spin,
// CLP's dual simplex aborts at a node or takes the LP for infeasible, and
// CBC takes an unbounded root for infeasible or optimal. So a formulation whose relaxation is
// unbounded is split on its sets until each part either has a bounded relaxation, has none, or
// holds a ray that no set cuts off:
//   - a ray that breaks a set (two members no point of the set may have
//     nonzero together) splits the part in two, one member fixed at 0 in
//     each;
//   - a ray that every set allows: the part restricted to the ray's windows
//     is searched for a feasible point (objective 0, so every node LP is
//     bounded), without the one-sided rows the ray moves into, which a
//     point far enough along it meets from anywhere. A point there makes
//     the model unbounded (with rational data an integer point and a ray of
//     the LP give integer points along it); without one, the rest of the
//     part is split so that each piece fixes at 0 a member the ray needs.
// A ray needs a column that moves beyond 1e-7 of the largest move of the
// model's columns, or whose term moves one of its rows beyond 1e-7 of the
// row's terms: held at 0, it would leave no ray.
// A callback's cuts may cut the ray off (engine.cpp): a model found unbounded
// comes with points of the model along its ray, ever farther, for them to
// judge (along a ray of whole numbers in its cone where no small multiple of
// the ray is one); the rows a feasibility question asks include the cuts
// taken as rows of the formulation.
// A part whose relaxation CLP gives no answer for is searched for a feasible
// point: without one it is left out, as a part without a relaxation is.
// Every feasible point of the model lies in some part, so the least bound
// of the bounded parts bounds the objective of every point, and a model
// with no bounded part has none: the search
// then runs on the formulation with that bound as a row, whose node LPs are
// all bounded. A model without sets is one part.
//
// A relaxation is unbounded when its recession cone holds a ray whose slope
// (the cost it gains per unit of the largest move, in the box |d| <= 1)
// exceeds the dual tolerance; CLP's own verdict is not taken, as its dual
// simplex calls such rays optimal at 1e20 and its scaling magnifies the
// cost of a column of tiny coefficients. A ray within the tolerance leaves
// the relaxation bounded by the optimum of the unscaled LP, which the
// search gets as its row too, with its LPs unscaled; where CLP follows it
// out even unscaled, it is taken as the ray it is.
//
// Where CLP calls the model's relaxation unbounded, scaled and unscaled,
// yet it has a point and no ray, small or not, CLP follows a pivot below
// its tolerance. HiGHS then solves it, and its optimum, checked against
// the rows and against the bound its duals prove, is the search's bound
// row; the search starts from the basis at which CLP, given that row,
// ends the LP there, and a search whose root LP ends elsewhere gives no
// answer (root_at_bound). Where HiGHS finds no optimum either, as
// where the optimum lies beyond the library's infinity (1.031e-4 x6 beside
// -7e8 x4, x4 reaching 4.4e9, stops x6 at 2.7e22), a point from which the
// model keeps the direction CLP follows out to the library's infinity (the
// question's rows that direction moves toward their sides moved in by its
// move out there) makes the model unbounded.
#ifndef TARVEX_ENGINES_CBC_RELAXATION_H
#define TARVEX_ENGINES_CBC_RELAXATION_H

#include <cmath>
#include <memory>
#include <vector>

#include "engines/cbc/clp_watch.h"
#include "engines/cbc/formulation.h"
#include "solve/engine.h"

class CoinWarmStart;
class OsiClpSolverInterface;

namespace tvx {

struct Settled {
  enum Kind {
    kBounded,    // search on; with unbounded set, after adding the bound row
    kUnbounded,  // a feasible point and a ray
    kNoPoint,    // unbounded relaxation, and no part of it holds a point: infeasible
    kStopped,    // a stop request or the time limit: code
    kGaveUp,     // CLP gave no answer, or too many parts: why
  };
  Kind kind = kBounded;
  bool unbounded = false;  // the relaxation was, or has a ray within the dual tolerance
  double bound = 0;        // kBounded with unbounded: objective >= bound at every point
  bool unscaled = false;   // kBounded: CLP's scaling turns a ray within the tolerance into one
  // kBounded with unbounded: the basis the search's first LP starts from,
  // with the bound row; null for CLP's own.
  std::shared_ptr<const CoinWarmStart> start;
  int code = 0;
  const char *why = "";
  // kUnbounded: points of the model along the ray, in the formulation's
  // columns, the nearest first; none where none was found.
  std::vector<std::vector<double>> along;
};

// The side of the row cost.x >= side that bounds the search by bound: exact
// where CLP's bound is, as a looser row would be taken up by points within
// the tolerances, and a bound of 0 then read as an optimum below it.
inline double bound_row_side(double bound) { return bound - 1e-9 * std::fabs(bound); }

// That row over the columns of nonzero cost.
struct BoundRow {
  std::vector<int> index;
  std::vector<double> value;
  double side = 0;
};
BoundRow bound_row(const std::vector<double> &cost, double bound);

// Whether the search's root LP, ended at root, keeps the bound of a
// relaxation settled with a start (Settled::start): a root beyond it is a
// bound the relaxation does not have, and one far below it no answer.
bool root_at_bound(double root, double bound);

// lp: the formulation f as loaded (minimising), under stop (clp_watch.h),
// whose deadline is when MaxTime runs out.
Settled settle_relaxation(const Problem &p, const Formulation &f, const OsiClpSolverInterface &lp,
                          const ClpStop &stop);

// Whether HiGHS proves, within what is left of the settling runs' time and
// nodes, that the model of p has no point: a search that found none under
// the bound row of a relaxation settled unbounded proves nothing alone. Asked
// without the model's sets and indicators; false where HiGHS does not take
// its data as stated (within_linear_limits).
bool no_point_by_highs(const Problem &p, const Formulation &f, const OsiClpSolverInterface &lp,
                       const ClpStop &stop);

}  // namespace tvx

#endif
