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
// primal simplex, where the unscaled point breaks a bound or a row, or the
// unscaled reduced costs break optimality.
constexpr int kCleanupInfeasible = 13;
// CLP's scaling by the rows' and columns' largest coefficients.
constexpr int kEquilibriumScaling = 1;
// OsiClp's special options: solve on a reduced copy (two kinds), keep the
// scaling computed once.
constexpr unsigned kCrunch = 1;
constexpr unsigned kCrunchMore = 2;
constexpr unsigned kKeepScaling = 131072;

}  // namespace

CheckedClp::CheckedClp() { setCleanupScaling(kCleanupInfeasible); }

OsiSolverInterface *CheckedClp::clone(bool copy_data) const {
  return copy_data ? new CheckedClp(*this) : new CheckedClp();
}

void CheckedClp::initialSolve() {
  OsiClpSolverInterface::initialSolve();
  if (wrong_row_dual()) solve_in_row_terms();
  if (infeasible()) recheck_without_costs();
}

void CheckedClp::resolve() {
  OsiClpSolverInterface::resolve();
  if (wrong_row_dual()) solve_in_row_terms();
  if (!infeasible()) return;
  if (wide_coefficients(*this)) {
    const std::unique_ptr<CoinWarmStart> slack(getEmptyWarmStart());
    setWarmStart(slack.get());
    OsiClpSolverInterface::initialSolve();
    if (!infeasible()) return;
  }
  recheck_without_costs();
}

bool CheckedClp::wrong_row_dual() const {
  if (!isProvenOptimal()) return false;
  double primal = 0, dual_tolerance = 0;
  getDblParam(OsiPrimalTolerance, primal);
  getDblParam(OsiDualTolerance, dual_tolerance);
  const CoinPackedMatrix &rows = *getMatrixByRow();
  const double *y = getRowPrice();
  const double *activity = getRowActivity();
  const double *lower = getRowLower();
  const double *upper = getRowUpper();
  for (int i = 0; i < getNumRows(); ++i) {
    if (lower[i] == upper[i]) continue;
    // Minimising, a row held at its lower side has a dual >= 0, one held
    // at its upper side <= 0, and a row within its sides none.
    const double dual = getObjSense() * y[i];
    const bool at_lower =
        lower[i] > -COIN_DBL_MAX && activity[i] <= lower[i] + primal * (1 + std::fabs(lower[i]));
    const bool at_upper =
        upper[i] < COIN_DBL_MAX && activity[i] >= upper[i] - primal * (1 + std::fabs(upper[i]));
    const double wrong = dual < 0 && !at_upper ? -dual : dual > 0 && !at_lower ? dual : 0.0;
    if (wrong == 0) continue;
    const CoinShallowPackedVector row = rows.getVector(i);
    double largest = 0;
    for (int k = 0; k < row.getNumElements(); ++k) {
      largest = std::max(largest, std::fabs(row.getElements()[k]));
    }
    if (wrong * largest > dual_tolerance) return true;
  }
  return false;
}

void CheckedClp::solve_in_row_terms() {
  // OsiClp keeps the scaling it computed once, and solves some LPs on a
  // reduced copy: neither for this solve, which scales afresh.
  const unsigned options = specialOptions();
  setSpecialOptions(options & ~(kKeepScaling | kCrunch | kCrunchMore));
  const int scaling = modelPtr_->scalingFlag();
  modelPtr_->scaling(kEquilibriumScaling);
  modelPtr_->setWhatsChanged(0);
  bool dual = true, presolve = true;
  OsiHintStrength dual_strength = OsiHintIgnore, presolve_strength = OsiHintIgnore;
  getHintParam(OsiDoDualInInitial, dual, dual_strength);
  getHintParam(OsiDoPresolveInInitial, presolve, presolve_strength);
  setHintParam(OsiDoDualInInitial, false, OsiHintDo);
  setHintParam(OsiDoPresolveInInitial, false, OsiHintDo);
  OsiClpSolverInterface::initialSolve();
  setHintParam(OsiDoPresolveInInitial, presolve, presolve_strength);
  setHintParam(OsiDoDualInInitial, dual, dual_strength);
  modelPtr_->scaling(scaling);
  modelPtr_->setWhatsChanged(0);
  setSpecialOptions(options);
  // Where that fails, the LP's own answer stands.
  if (!isProvenOptimal()) OsiClpSolverInterface::resolve();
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

bool large_costs(const OsiSolverInterface &lp) {
  const double *cost = lp.getObjCoefficients();
  return std::any_of(cost, cost + lp.getNumCols(),
                     [](double c) { return std::fabs(c) >= kLargeCost; });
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
