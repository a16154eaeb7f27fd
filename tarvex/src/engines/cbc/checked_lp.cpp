// The checked CLP of checked_lp.h.
#include "engines/cbc/checked_lp.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <CoinPackedMatrix.hpp>
#include <CoinWarmStart.hpp>

namespace tvx {
namespace {

// The span of coefficients from which a warm-started LP gets a second
// opinion: pivots of a small coefficient over a large one fall under CLP's
// tolerances from about here.
constexpr double kWide = 1e6;
// The cost from which an LP found infeasible is asked again without its
// costs: CLP's default infeasibility cost, well below the costs its dual
// simplex fails on, scaled or not.
constexpr double kLargeCost = 1e10;
// CLP's cleanup of an LP optimal in its scaled terms only: unscaled, by the
// primal simplex, where the unscaled reduced costs break optimality.
constexpr int kCleanupDualInfeasible = 12;

}  // namespace

CheckedClp::CheckedClp() { setCleanupScaling(kCleanupDualInfeasible); }

OsiSolverInterface *CheckedClp::clone(bool copy_data) const {
  return copy_data ? new CheckedClp(*this) : new CheckedClp();
}

void CheckedClp::initialSolve() {
  OsiClpSolverInterface::initialSolve();
  if (infeasible()) recheck_without_costs();
}

void CheckedClp::resolve() {
  OsiClpSolverInterface::resolve();
  if (!infeasible()) return;
  if (wide_coefficients(*this)) {
    const std::unique_ptr<CoinWarmStart> slack(getEmptyWarmStart());
    setWarmStart(slack.get());
    OsiClpSolverInterface::initialSolve();
    if (!infeasible()) return;
  }
  recheck_without_costs();
}

bool CheckedClp::infeasible() const {
  if (!isProvenPrimalInfeasible()) return false;
  // The dual simplex stops once its objective passes the cutoff, as CBC asks.
  double limit = 0;
  getDblParam(OsiDualObjectiveLimit, limit);
  return !(limit < getInfinity() && getObjValue() * getObjSense() > limit);
}

void CheckedClp::recheck_without_costs() {
  const int n = getNumCols();
  const double *given = getObjCoefficients();
  if (std::none_of(given, given + n, [](double c) { return std::fabs(c) >= kLargeCost; })) return;
  const std::vector<double> cost(given, given + n);
  const std::vector<double> none(cost.size(), 0.0);
  // A cutoff below 0 would end the question before it is answered.
  double limit = 0;
  getDblParam(OsiDualObjectiveLimit, limit);
  setDblParam(OsiDualObjectiveLimit, COIN_DBL_MAX);
  setObjective(none.data());
  OsiClpSolverInterface::resolve();
  const bool feasible = isProvenOptimal();
  setObjective(cost.data());
  setDblParam(OsiDualObjectiveLimit, limit);
  if (!feasible) return;
  bool dual = true;
  OsiHintStrength strength = OsiHintIgnore;
  getHintParam(OsiDoDualInResolve, dual, strength);
  setHintParam(OsiDoDualInResolve, false, OsiHintDo);
  OsiClpSolverInterface::resolve();
  setHintParam(OsiDoDualInResolve, dual, strength);
}

bool wide_coefficients(const OsiSolverInterface &lp) {
  const CoinPackedMatrix &m = *lp.getMatrixByCol();
  const double *value = m.getElements();
  double largest = 0, smallest = COIN_DBL_MAX;
  for (int j = 0; j < m.getNumCols(); ++j) {
    const CoinBigIndex start = m.getVectorStarts()[j];
    for (CoinBigIndex k = start; k < start + m.getVectorLengths()[j]; ++k) {
      const double a = std::fabs(value[k]);
      if (a == 0) continue;
      largest = std::max(largest, a);
      smallest = std::min(smallest, a);
    }
  }
  return largest >= kWide * smallest;
}

}  // namespace tvx
