#include "engines/cbc/completion.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <CoinPackedMatrix.hpp>
#include <OsiSolverInterface.hpp>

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
// beside it at the bound a row broke by 1e-5.
std::vector<double> within_bounds(const OsiSolverInterface &lp, double tol) {
  const int columns = lp.getNumCols();
  std::vector<double> x(lp.getColSolution(), lp.getColSolution() + columns);
  for (int j = 0; j < columns; ++j) {
    x[to_size(j)] = std::clamp(x[to_size(j)], lp.getColLower()[j], lp.getColUpper()[j]);
  }
  const CoinPackedMatrix &rows = *lp.getMatrixByRow();
  const double inf = lp.getInfinity();
  for (int i = 0; i < lp.getNumRows(); ++i) {
    const CoinShallowPackedVector row = rows.getVector(i);
    double activity = 0, size = 0;
    for (int e = 0; e < row.getNumElements(); ++e) {
      const double t = row.getElements()[e] * x[to_size(row.getIndices()[e])];
      activity += t;
      size += std::fabs(t);
    }
    const double lower = lp.getRowLower()[i], upper = lp.getRowUpper()[i];
    if ((lower > -inf && activity < lower - tol * (1 + std::max(std::fabs(lower), size))) ||
        (upper < inf && activity > upper + tol * (1 + std::max(std::fabs(upper), size)))) {
      return {};
    }
  }
  return x;
}

}  // namespace

std::vector<double> complete_point(const Problem &p, const Formulation &f,
                                   const OsiSolverInterface &base, const std::vector<double> &given,
                                   const std::vector<OsiRowCut> &cuts) {
  const int n = p.model.num_vars();
  const int columns = int_size(f.col_lb);
  bool any = false;
  std::unique_ptr<OsiSolverInterface> lp(base.clone());
  for (int j = 0; j < columns; ++j) {
    double s = given[to_size(j)];
    if (s == kUndefined || !std::isfinite(s)) continue;
    if (f.integer[to_size(j)]) s = std::nearbyint(s);
    any = true;
    lp->setColBounds(j, s, s);
  }
  if (!any) return {};
  for (int j = 0; j < columns; ++j) lp->setContinuous(j);
  const GenConstrs &g = p.model.genconstrs();
  for (int k = 0; k < p.model.num_genconstrs(); ++k) {
    const double b = given[to_size(g.binvar[to_size(k)])];
    if (b == kUndefined || std::nearbyint(b) != g.binval[to_size(k)]) continue;
    for (int s : f.slacks[to_size(k)]) lp->setColBounds(s, 0, 0);
  }
  for (const OsiRowCut &cut : cuts) lp->addRow(cut.row(), cut.lb(), cut.ub());
  lp->setDblParam(OsiPrimalTolerance, completion_tolerance(p));
  lp->initialSolve();
  if (!lp->isProvenOptimal()) return {};
  std::vector<double> x = within_bounds(*lp, completion_tolerance(p));
  if (x.empty() || !point_violation(p, std::vector<double>(x.begin(), x.begin() + n)).empty()) {
    return {};
  }
  return x;
}

}  // namespace tvx
