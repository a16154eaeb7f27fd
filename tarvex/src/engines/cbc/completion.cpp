#include "engines/cbc/completion.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <CoinPackedMatrix.hpp>
#include <OsiSolverInterface.hpp>

#include "engines/cbc/ordered_sets.h"
#include "solve/answer_check.h"

namespace tvx {
namespace {

// The completion's primal tolerance (completion.h).
double completion_tolerance(const Problem &p) {
  return std::min(10 * p.param(Param::SPX_PrimalTolerance), 0.1);
}

// lp's point within its column bounds, where the search takes it, or empty
// when it then breaks a row of lp, as stated there, beyond tol relative to
// the row's size. CLP holds bounds and rows within its tolerance in its
// scaled terms: a column in units of 1/129 went 8e-8 below its bound, and
// beside it at the bound a row broke by 1e-5. Nor may the move to the
// bounds alone break a row beyond tol relative to its side: beside big-M
// terms that cancel, the size forgives far more than a row's small terms
// and side weigh (1e11 x9 at 1e-10 below its bound 0 met -1e9 x10 - 1e5 x13
// <= -1 beside 1e9 and 1e5 * 1e4; at the bound the row broke by 10, a point
// the same model in its own units has not).
std::vector<double> within_bounds(const OsiSolverInterface &lp, double tol) {
  const int columns = lp.getNumCols();
  const double *solution = lp.getColSolution();
  std::vector<double> x(solution, solution + columns);
  for (int j = 0; j < columns; ++j) {
    x[to_size(j)] = std::clamp(x[to_size(j)], lp.getColLower()[j], lp.getColUpper()[j]);
  }
  const CoinPackedMatrix &rows = *lp.getMatrixByRow();
  const double inf = lp.getInfinity();
  for (int i = 0; i < lp.getNumRows(); ++i) {
    const CoinShallowPackedVector row = rows.getVector(i);
    const auto [activity, size] = row_at(row, x.data());
    const double moved = std::fabs(activity - row_at(row, solution).sum);
    const double lower = lp.getRowLower()[i], upper = lp.getRowUpper()[i];
    const double below = lower > -inf ? lower - activity : 0;
    const double above = upper < inf ? activity - upper : 0;
    if (below > tol * (1 + std::max(std::fabs(lower), size)) ||
        above > tol * (1 + std::max(std::fabs(upper), size))) {
      return {};
    }
    const double slack = tol * (1 + std::fabs(below > above ? lower : upper));
    if (moved > slack && std::max(below, above) > slack) return {};
  }
  return x;
}

// The LP keeps no set: beside a member of an SOS1 given away from 0 the
// others may only be 0 (a switch the LP left at a fraction broke its set
// beside a value given within the range). False when two given members
// are away from 0. fixed: per column, its given value as fixed, or
// kUndefined.
bool zero_beside_given(const Formulation &f, const std::vector<double> &fixed,
                       OsiSolverInterface &lp) {
  const auto away = [&](int j) {
    const double s = fixed[to_size(j)];
    return s != kUndefined && away_from_zero(f, j, s);
  };
  for (const Formulation::Set &set : f.sets) {
    if (set.type != 1) continue;
    const auto held = std::find_if(set.member.begin(), set.member.end(), away);
    if (held == set.member.end()) continue;
    for (int j : set.member) {
      if (j == *held) continue;
      if (away(j)) return false;
      if (fixed[to_size(j)] != kUndefined) continue;
      lp.setColBounds(j, std::max(lp.getColLower()[j], 0.0), std::min(lp.getColUpper()[j], 0.0));
    }
  }
  return true;
}

}  // namespace

std::vector<double> complete_point(const Problem &p, const Formulation &f,
                                   const OsiSolverInterface &base, const std::vector<double> &given,
                                   const std::vector<OsiRowCut> &cuts) {
  const int n = p.model.num_vars();
  const int columns = int_size(f.col_lb);
  bool any = false;
  std::unique_ptr<OsiSolverInterface> lp(base.clone());
  std::vector<double> fixed(to_size(columns), kUndefined);
  for (int j = 0; j < columns; ++j) {
    double s = given[to_size(j)];
    if (s == kUndefined || !std::isfinite(s)) continue;
    if (f.integer[to_size(j)]) s = std::nearbyint(s);
    any = true;
    lp->setColBounds(j, s, s);
    fixed[to_size(j)] = s;
  }
  if (!any || !zero_beside_given(f, fixed, *lp)) return {};
  for (int j = 0; j < columns; ++j) lp->setContinuous(j);
  const GenConstrs &g = p.model.genconstrs();
  for (int k = 0; k < p.model.num_genconstrs(); ++k) {
    const double b = given[to_size(g.binvar[to_size(k)])];
    if (b == kUndefined || std::nearbyint(b) != g.binval[to_size(k)]) continue;
    for (int s : f.slacks[to_size(k)]) lp->setColBounds(s, 0, 0);
  }
  for (const OsiRowCut &cut : cuts) lp->addRow(cut.row(), cut.lb(), cut.ub());
  lp->setDblParam(OsiPrimalTolerance, completion_tolerance(p));
  // CLP's presolve asserts on the sides that columns fixed at 1e10 and
  // more leave its rows (an implied free column's row of 1e21 aborted the
  // process); with its columns fixed the LP gains little from it.
  lp->setHintParam(OsiDoPresolveInInitial, false, OsiHintDo);
  lp->initialSolve();
  if (!lp->isProvenOptimal()) return {};
  std::vector<double> x = within_bounds(*lp, completion_tolerance(p));
  if (x.empty() || !keeps_sets(f, x.data()) ||
      !point_violation(p, std::vector<double>(x.begin(), x.begin() + n)).empty()) {
    return {};
  }
  return x;
}

}  // namespace tvx
