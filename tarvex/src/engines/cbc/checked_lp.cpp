// The checked CLP of checked_lp.h.
#include "engines/cbc/checked_lp.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include <CoinPackedMatrix.hpp>
#include <CoinWarmStart.hpp>

#include "core/numeric.h"
#include "engines/cbc/clp_watch.h"
#include "engines/cbc/rounding_gate.h"
#include "solve/prepare.h"

namespace tvx {
namespace {

// The span of coefficients from which a warm-started LP gets a second
// opinion: pivots of a small coefficient over a large one fall under CLP's
// tolerances from about here.
constexpr double kWide = 1e6;
// The cost (a column's, or of moving a row by a unit through it) from which
// an LP found infeasible is asked again without its costs: CLP's default
// infeasibility cost, well below the costs its dual simplex fails on,
// scaled or not.
constexpr double kLargeCost = 1e10;
// CLP's cleanup of an LP optimal in its scaled terms only: unscaled, by the
// primal simplex, where the unscaled reduced costs break optimality.
constexpr int kCleanupDualInfeasible = 12;
// CLP's secondary status of an LP optimal in its scaled terms only: the
// unscaled reduced costs break optimality, alone or with the rows.
constexpr int kUnscaledDualInfeasible = 3;
constexpr int kUnscaledBothInfeasible = 4;
// A reduced cost at or below this share of the largest cost that reaches
// it is rounding, whatever its column's range.
constexpr double kReducedCostNoise = 1e-12;
// OsiSolverInterface::getBasisStatus's status of a basic column.
constexpr int kBasic = 1;
// How far beyond the dual tolerance the costs raise the smallest idle
// reduced cost.
constexpr double kBeyondTolerance = 16;
// CLP's scaling by the rows' and columns' largest coefficients.
constexpr int kEquilibriumScaling = 1;
// OsiClp's special options: solve on a reduced copy (two kinds), keep the
// scaling computed once.
constexpr unsigned kCrunch = 1;
constexpr unsigned kCrunchMore = 2;
constexpr unsigned kKeepScaling = 131072;
// The primal tolerance of solve_within_bounds: tighter by kTighter per try,
// kTighterTries times (from CLP's 1e-7 to 1e-11, near the rounding of a row
// of terms of 1e6).
constexpr double kTighter = 1e-2;
constexpr int kTighterTries = 2;

// A hint of lp set to value for the guard's life, then put back as it was.
class Hint {
 public:
  Hint(OsiSolverInterface &lp, OsiHintParam key, bool value) : lp_(lp), key_(key) {
    lp_.getHintParam(key_, value_, strength_);
    set(value);
  }
  ~Hint() {
    try {
      lp_.setHintParam(key_, value_, strength_);
    } catch (...) {
      // OsiClp stores a hint in place; nothing there throws.
    }
  }
  Hint(const Hint &) = delete;
  Hint &operator=(const Hint &) = delete;
  void set(bool value) { lp_.setHintParam(key_, value, OsiHintDo); }

 private:
  OsiSolverInterface &lp_;
  OsiHintParam key_;
  bool value_ = true;
  OsiHintStrength strength_ = OsiHintIgnore;
};

// lp without its cutoff for the guard's life, then with it again.
class NoCutoff {
 public:
  explicit NoCutoff(OsiSolverInterface &lp) : lp_(lp) {
    lp_.getDblParam(OsiDualObjectiveLimit, limit_);
    lp_.setDblParam(OsiDualObjectiveLimit, COIN_DBL_MAX);
  }
  ~NoCutoff() { lp_.setDblParam(OsiDualObjectiveLimit, limit_); }
  NoCutoff(const NoCutoff &) = delete;
  NoCutoff &operator=(const NoCutoff &) = delete;

 private:
  OsiSolverInterface &lp_;
  double limit_ = COIN_DBL_MAX;
};

// CLP's primal simplex weighing infeasibility at kLargestInfeasibilityCost
// for the guard's life, then at its own weight again.
class FeasibilityFirst {
 public:
  explicit FeasibilityFirst(ClpSimplex &model) : model_(model), weight_(model.infeasibilityCost()) {
    model_.setInfeasibilityCost(kLargestInfeasibilityCost);
  }
  ~FeasibilityFirst() { model_.setInfeasibilityCost(weight_); }
  FeasibilityFirst(const FeasibilityFirst &) = delete;
  FeasibilityFirst &operator=(const FeasibilityFirst &) = delete;

 private:
  ClpSimplex &model_;
  double weight_;
};

// Per column of lp, whether its basis holds it.
std::vector<bool> basic_columns(const OsiSolverInterface &lp) {
  std::vector<int> column_status(to_size(lp.getNumCols())), row_status(to_size(lp.getNumRows()));
  lp.getBasisStatus(column_status.data(), row_status.data());
  std::vector<bool> basic(column_status.size());
  for (std::size_t j = 0; j < basic.size(); ++j) basic[j] = column_status[j] == kBasic;
  return basic;
}

// The largest magnitude among a row's coefficients.
double largest_coefficient(const CoinShallowPackedVector &row) {
  double largest = 0;
  for (int k = 0; k < row.getNumElements(); ++k) {
    largest = std::max(largest, std::fabs(row.getElements()[k]));
  }
  return largest;
}

// Whether lp's point, its columns taken into their bounds, breaks a row
// beyond the tolerance, relative to the row's side and terms, by more than
// it breaks it at the point itself: a row CLP breaks on its own is no
// business of the bounds.
bool breaks_within_bounds(const OsiSolverInterface &lp, double tolerance) {
  const int n = lp.getNumCols();
  const double *x = lp.getColSolution();
  const double *lower = lp.getColLower();
  const double *upper = lp.getColUpper();
  std::vector<double> within(x, x + n);
  bool moved = false;
  for (int j = 0; j < n; ++j) {
    within[to_size(j)] = std::min(std::max(x[j], lower[j]), upper[j]);
    moved = moved || within[to_size(j)] != x[j];
  }
  if (!moved) return false;
  const CoinPackedMatrix &rows = *lp.getMatrixByRow();
  const double inf = lp.getInfinity();
  for (int i = 0; i < lp.getNumRows(); ++i) {
    const CoinShallowPackedVector row = rows.getVector(i);
    double at = 0, in = 0, size = 0;
    for (int k = 0; k < row.getNumElements(); ++k) {
      const int j = row.getIndices()[k];
      const double a = row.getElements()[k];
      at += a * x[j];
      in += a * within[to_size(j)];
      size += std::fabs(a * within[to_size(j)]);
    }
    const double low = lp.getRowLower()[i], high = lp.getRowUpper()[i];
    const auto beyond = [&](double activity) {
      return std::max({low > -inf ? low - activity : 0.0, high < inf ? activity - high : 0.0, 0.0});
    };
    const double side =
        std::max(low > -inf ? std::fabs(low) : 0.0, high < inf ? std::fabs(high) : 0.0);
    if (beyond(in) - beyond(at) > tolerance * (1 + std::max(side, size))) return true;
  }
  return false;
}

// Whether lp's point, its columns taken into their bounds, costs more than
// the point itself beyond the tolerance, relative to the objective's terms:
// a column within its tolerance beyond a bound, beside a large cost, makes
// up for a worse point elsewhere (checked_lp.h).
bool costs_more_within_bounds(const OsiSolverInterface &lp, double tolerance) {
  const double *x = lp.getColSolution();
  const double *lower = lp.getColLower();
  const double *upper = lp.getColUpper();
  const double *cost = lp.getObjCoefficients();
  double more = 0, size = 0;
  for (int j = 0; j < lp.getNumCols(); ++j) {
    const double within = std::min(std::max(x[j], lower[j]), upper[j]);
    more += cost[j] * (within - x[j]);
    size += std::fabs(cost[j] * within);
  }
  return lp.getObjSense() * more > tolerance * (1 + size);
}

// Per row, the room its sides get for the rounding of its terms: two ulps
// of the least size they take within the columns' bounds (a fixed column's
// term is its size), where an ulp of that lies beyond the tolerance, as an
// equality's side gets for its own (solve/prepare.h, rounding_room). The
// tolerance is taken in the units of the columns left to meet the row, as
// CLP judges their bounds: -1e6 x8 + 1e-8 x2 + 8.3e-6 x7 <= 0.00250006 at
// x8 = 1 and x2 = 1e14 + 6, which x7 meets at its bound within 2e-11, had
// x7 pushed 8.5e-6 below it by the rounding of the big terms, and the
// optimum was refused.
std::vector<double> term_rounding_rooms(const OsiSolverInterface &lp, double tolerance) {
  const CoinPackedMatrix &rows = *lp.getMatrixByRow();
  const double *lower = lp.getColLower();
  const double *upper = lp.getColUpper();
  std::vector<double> room(to_size(lp.getNumRows()), 0.0);
  for (int i = 0; i < lp.getNumRows(); ++i) {
    const CoinShallowPackedVector row = rows.getVector(i);
    double size = 0, smallest = 1;
    for (int k = 0; k < row.getNumElements(); ++k) {
      const int j = row.getIndices()[k];
      const double a = std::fabs(row.getElements()[k]);
      const double least = lower[j] > 0 ? lower[j] : upper[j] < 0 ? -upper[j] : 0.0;
      size += a * least;
      if (a > 0 && lower[j] < upper[j]) smallest = std::min(smallest, a);
    }
    room[to_size(i)] = rounding_room(size, tolerance * smallest);
  }
  return room;
}

// Whether lp's point breaks a row with a fixed column as the gate judges a
// candidate (rounding_gate.h, breaks_net_of), whose check fixes its integer
// columns.
bool breaks_net_of_fixed(const OsiSolverInterface &lp, double tolerance) {
  const double *lower = lp.getColLower();
  const double *upper = lp.getColUpper();
  std::vector<char> fixed(to_size(lp.getNumCols()));
  for (int j = 0; j < lp.getNumCols(); ++j) fixed[to_size(j)] = lower[j] == upper[j] ? 1 : 0;
  const CoinPackedMatrix &rows = *lp.getMatrixByRow();
  for (int i = 0; i < lp.getNumRows(); ++i) {
    const CoinShallowPackedVector row = rows.getVector(i);
    if (breaks_net_of(row.getIndices(), row.getElements(), row.getNumElements(),
                      lp.getRowLower()[i], lp.getRowUpper()[i], lp.getColSolution(), fixed,
                      tolerance)) {
      return true;
    }
  }
  return false;
}

// The smallest idle reduced cost (idle_reduced_cost) among those added.
class SmallestIdle {
 public:
  SmallestIdle(double noise, double dual_tolerance, double infinity)
      : noise_(noise), dual_tolerance_(dual_tolerance), infinity_(infinity) {}
  // idle: what moving the variable off its bound gains per unit; range: how
  // far its bounds let it move; size: its coefficients' largest, over which
  // the noise shrinks.
  void add(double idle, double range, double size = 1) {
    if (!(range > 0)) return;
    // CLP calls some LPs optimal with an unscaled reduced cost somewhat
    // beyond its tolerance too (2.5e-7 on a column over 1000, where a big-M
    // row brought down to what it needs left a cost that nearly cancels):
    // up to what a raise of the costs brings out (kBeyondTolerance). A range
    // without end is worth what the basis lets it move, which the raise
    // finds out.
    const bool endless = !std::isfinite(range) || range >= infinity_;
    if (idle <= noise_ / std::max(size, 1.0) || idle >= kBeyondTolerance * dual_tolerance_ ||
        (!endless && idle * range <= dual_tolerance_)) {
      return;
    }
    smallest_ = smallest_ == 0 ? idle : std::min(smallest_, idle);
  }
  double smallest() const { return smallest_; }

 private:
  double noise_, dual_tolerance_, infinity_;
  double smallest_ = 0;
};

}  // namespace

CheckedClp::CheckedClp() { setCleanupScaling(kCleanupDualInfeasible); }

OsiSolverInterface *CheckedClp::clone(bool copy_data) const {
  return copy_data ? new CheckedClp(*this) : new CheckedClp();
}

void CheckedClp::initialSolve() {
  clp_solve(true);
  if (wrong_row_dual()) solve_in_row_terms();
  if (unscaled_on_trial() && (wrong_row_dual() || inner_reduced_cost())) solve_scaled_from_slack();
  if (const double reduced = idle_reduced_cost(); reduced > 0) solve_with_costs_raised(reduced);
  if (infeasible()) recheck_without_costs();
  if (infeasible()) recheck_with_room();
  solve_within_bounds();
}

void CheckedClp::resolve() {
  clp_solve(false);
  if (isProvenDualInfeasible()) solve_unscaled_primal();
  if (wrong_row_dual()) solve_in_row_terms();
  if (const double reduced = idle_reduced_cost(); reduced > 0) solve_with_costs_raised(reduced);
  solve_within_bounds();
  if (!infeasible()) return;
  if (wide_coefficients(*this)) {
    const std::unique_ptr<CoinWarmStart> slack(getEmptyWarmStart());
    setWarmStart(slack.get());
    {
      // Without the cutoff, which the dual simplex from there passed at an
      // objective that was no bound (checked_lp.h).
      const NoCutoff open(*this);
      clp_solve(true);
    }
    if (!infeasible()) return;
  }
  recheck_without_costs();
  if (infeasible()) recheck_with_room();
}

void CheckedClp::clp_solve(bool initial) {
  // The cleanup runs as a solve of its own, from the scaled optimum's
  // basis, so that the scaled answer can be restored.
  const int cleanup = cleanupScaling();
  setCleanupScaling(0);
  if (initial) {
    OsiClpSolverInterface::initialSolve();
  } else {
    OsiClpSolverInterface::resolve();
  }
  setCleanupScaling(cleanup);
  if (cleanup == 0 || !isProvenOptimal() || !scaled_only()) return;
  const std::unique_ptr<CoinWarmStart> scaled(getWarmStart());
  OsiClpSolverInterface::resolve();
  if (!isProvenDualInfeasible()) return;
  setWarmStart(scaled.get());
  setCleanupScaling(0);
  OsiClpSolverInterface::resolve();
  setCleanupScaling(cleanup);
}

void CheckedClp::solve_unscaled_primal() {
  const Hint primal(*this, OsiDoDualInResolve, false);
  const Hint unscaled(*this, OsiDoScale, false);
  clp_solve(false);
}

bool CheckedClp::scaled_only() const {
  const int secondary = modelPtr_->secondaryStatus();
  return secondary == kUnscaledDualInfeasible || secondary == kUnscaledBothInfeasible;
}

bool CheckedClp::wrong_row_dual() const {
  // An optimum that keeps its scaled answer (clp_solve) has unscaled duals
  // off by nature, and another scaling meets the same small pivots.
  if (!isProvenOptimal() || scaled_only()) return false;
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
    if (wrong * largest_coefficient(rows.getVector(i)) > dual_tolerance) return true;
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
  {
    const Hint primal(*this, OsiDoDualInInitial, false);
    const Hint whole(*this, OsiDoPresolveInInitial, false);
    clp_solve(true);
  }
  modelPtr_->scaling(scaling);
  modelPtr_->setWhatsChanged(0);
  setSpecialOptions(options);
  // Where that fails, the LP's own answer stands.
  if (!isProvenOptimal()) {
    clp_solve(false);
    return;
  }
  if (!wrong_row_dual()) return;
  // The primal simplex accepts no pivot of the row's slack and calls the LP
  // optimal again; the dual simplex, from the same basis, moves. Where it
  // fails, the primal simplex's answer stands.
  const std::unique_ptr<CoinWarmStart> ended(getWarmStart());
  Hint dual(*this, OsiDoDualInResolve, true);
  clp_solve(false);
  if (!isProvenOptimal()) {
    setWarmStart(ended.get());
    dual.set(false);
    clp_solve(false);
  }
}

bool CheckedClp::unscaled_on_trial() const {
  bool scale = true;
  OsiHintStrength strength = OsiHintIgnore;
  getHintParam(OsiDoScale, scale, strength);
  return !scale && strength == OsiHintTry;
}

void CheckedClp::solve_scaled_from_slack() {
  const std::unique_ptr<CoinWarmStart> ended(getWarmStart());
  const std::unique_ptr<CoinWarmStart> slack(getEmptyWarmStart());
  setWarmStart(slack.get());
  {
    const Hint scaled(*this, OsiDoScale, true);
    clp_solve(true);
  }
  if (isProvenOptimal() && !wrong_row_dual() && !inner_reduced_cost()) return;
  // Where that fails too, the unscaled answer stands.
  setWarmStart(ended.get());
  clp_solve(false);
}

bool CheckedClp::inner_reduced_cost() const {
  if (!isProvenOptimal() || scaled_only()) return false;
  double dual_tolerance = 0;
  getDblParam(OsiDualTolerance, dual_tolerance);
  const double *d = getReducedCost();
  for (int j = 0; j < getNumCols(); ++j) {
    // By its status: CLP leaves a column at a bound within its tolerance.
    const ClpSimplex::Status status = modelPtr_->getColumnStatus(j);
    if ((status == ClpSimplex::isFree || status == ClpSimplex::superBasic) &&
        std::fabs(d[j]) > dual_tolerance) {
      return true;
    }
  }
  return false;
}

void CheckedClp::solve_within_bounds() {
  double tolerance = 0;
  getDblParam(OsiPrimalTolerance, tolerance);
  const auto off = [tolerance](const OsiSolverInterface &lp) {
    return breaks_within_bounds(lp, tolerance) || costs_more_within_bounds(lp, tolerance);
  };
  if (!isProvenOptimal() || !off(*this)) return;
  // On a copy, so that where CLP finds no answer at a tighter tolerance the
  // LP's own stands.
  OsiClpSolverInterface tight(*this);
  double tighter = tolerance;
  for (int k = 0; k < kTighterTries; ++k) {
    tighter *= kTighter;
    tight.setDblParam(OsiPrimalTolerance, tighter);
    tight.resolve();
    if (!tight.isProvenOptimal()) break;
    if (off(tight)) continue;
    const std::unique_ptr<CoinWarmStart> basis(tight.getWarmStart());
    setWarmStart(basis.get());
    clp_solve(false);
    return;
  }
  // A column beyond its bound by less than any tolerance (2.2e-16 below 0
  // beside 2.2e9 in an equality, unscaled) stays there at each. As CBC's
  // check of a candidate asks, the LP is solved with such columns held at
  // the bounds they pass, and the LP as it is then solved from the basis
  // that gives; where that is off too, the answer stands.
  if (!unscaled_on_trial()) return;
  OsiClpSolverInterface held(*this);
  const double *x = getColSolution();
  bool any = false;
  for (int j = 0; j < getNumCols(); ++j) {
    if (x[j] < getColLower()[j]) {
      held.setColUpper(j, getColLower()[j]);
      any = true;
    } else if (x[j] > getColUpper()[j]) {
      held.setColLower(j, getColUpper()[j]);
      any = true;
    }
  }
  if (!any) return;
  // From the slack basis: from this one the held columns stay basic there.
  const std::unique_ptr<CoinWarmStart> slack(held.getEmptyWarmStart());
  held.setWarmStart(slack.get());
  held.initialSolve();
  if (!held.isProvenOptimal()) return;
  const std::unique_ptr<CoinWarmStart> ended(getWarmStart());
  const std::unique_ptr<CoinWarmStart> basis(held.getWarmStart());
  setWarmStart(basis.get());
  clp_solve(false);
  if (isProvenOptimal() && !off(*this)) return;
  setWarmStart(ended.get());
  clp_solve(false);
}

double CheckedClp::idle_reduced_cost() const {
  // A scaled optimum kept (clp_solve) has its unscaled reduced costs off.
  if (!isProvenOptimal() || scaled_only()) return 0;
  double dual_tolerance = 0;
  getDblParam(OsiDualTolerance, dual_tolerance);
  const int n = getNumCols();
  const double *cost = getObjCoefficients();
  // A reduced cost carries the rounding of the costs that reach it, its
  // own and the basic columns' through the duals: a penalty held at its
  // bound reaches no other (a cost of 3.3e7 hid one of 3.9e-9 over 2.3e5).
  const std::vector<bool> basic = basic_columns(*this);
  double largest = 0;
  for (int j = 0; j < n; ++j) {
    if (basic[to_size(j)]) largest = std::max(largest, std::fabs(cost[j]));
  }
  const double infinity = getInfinity(), sense = getObjSense();
  SmallestIdle idle(kReducedCostNoise * largest, dual_tolerance, infinity);
  const double *d = getReducedCost();
  const double *x = getColSolution();
  const double *lower = getColLower();
  const double *upper = getColUpper();
  for (int j = 0; j < n; ++j) {
    // Minimising, a column at its lower bound with a reduced cost below 0
    // would lower the objective as it rises, one at its upper bound with
    // one above 0 as it falls.
    const double reduced = sense * d[j];
    const bool at_lower = x[j] <= lower[j], at_upper = x[j] >= upper[j];
    if (std::fabs(reduced) <= kReducedCostNoise * std::fabs(cost[j])) continue;
    idle.add(at_lower && reduced < 0   ? -reduced
             : at_upper && reduced > 0 ? reduced
                                       : 0,
             upper[j] - lower[j]);
  }
  // A row's slack likewise: minimising, a row held at its upper side with a
  // dual above 0 would lower the objective as its activity falls, one at its
  // lower side with one below 0 as it rises.
  double primal = 0;
  getDblParam(OsiPrimalTolerance, primal);
  const CoinPackedMatrix &rows = *getMatrixByRow();
  const double *y = getRowPrice();
  const double *activity = getRowActivity();
  const double *row_lower = getRowLower();
  const double *row_upper = getRowUpper();
  for (int i = 0; i < getNumRows(); ++i) {
    const double dual = sense * y[i];
    const bool at_lower = row_lower[i] > -infinity &&
                          activity[i] <= row_lower[i] + primal * (1 + std::fabs(row_lower[i]));
    const bool at_upper = row_upper[i] < infinity &&
                          activity[i] >= row_upper[i] - primal * (1 + std::fabs(row_upper[i]));
    // Its dual's rounding shrinks with the row's coefficients: a dual of
    // 1.23e-11 in 201.7 x0 + 201.7 x2 <= -201.7 is 2.48e-9 of x2's cost.
    idle.add(at_upper && dual > 0   ? dual
             : at_lower && dual < 0 ? -dual
                                    : 0,
             row_upper[i] - row_lower[i], largest_coefficient(rows.getVector(i)));
  }
  return idle.smallest();
}

void CheckedClp::solve_with_costs_raised(double reduced) {
  double dual_tolerance = 0;
  getDblParam(OsiDualTolerance, dual_tolerance);
  const int n = getNumCols();
  const double *given = getObjCoefficients();
  const std::vector<double> cost(given, given + n);
  const double wanted = std::ceil(std::log2(kBeyondTolerance * dual_tolerance / reduced));
  // A column left at a bound whose raised cost would pass the ceiling (a
  // penalty) is held there, free of cost, for the raised solve: its cost
  // caps the raise no more.
  const std::vector<bool> basic = basic_columns(*this);
  const std::vector<double> x(getColSolution(), getColSolution() + n);
  std::vector<int> held;
  double largest = 0;
  for (int j = 0; j < n; ++j) {
    const double c = std::fabs(cost[to_size(j)]);
    if (!basic[to_size(j)] && c * std::exp2(wanted) > kLargestRaisedCost) {
      held.push_back(j);
    } else {
      largest = std::max(largest, c);
    }
  }
  const double raise =
      largest > 0 ? std::min(wanted, std::floor(std::log2(kLargestRaisedCost / largest))) : wanted;
  // Where the largest cost is at the ceiling already, nothing is raised.
  if (!(reduced * std::exp2(raise) > dual_tolerance)) return;
  std::vector<double> raised(cost);
  for (double &c : raised) c *= std::exp2(raise);
  std::vector<double> lower(getColLower(), getColLower() + n);
  std::vector<double> upper(getColUpper(), getColUpper() + n);
  for (int j : held) {
    raised[to_size(j)] = 0;
    setColBounds(j, x[to_size(j)], x[to_size(j)]);
  }
  const Hint primal(*this, OsiDoDualInResolve, false);
  {
    // The cutoff is in terms of the costs as given.
    const NoCutoff open(*this);
    setObjective(raised.data());
    const std::unique_ptr<CoinWarmStart> ended(getWarmStart());
    clp_solve(false);
    // The primal ratio test refuses a pivot below its tolerance and ends
    // where it started, or unbounded, which no raise makes an optimal LP:
    // 1.24e-10, x1's move per unit of a free x2 beside 79000 x0 - 1.96e-5
    // x2 >= -197500 in a row. The dual simplex takes that pivot.
    if (!isProvenOptimal() || scaled_only() || getIterationCount() == 0) {
      setWarmStart(ended.get());
      const Hint dual(*this, OsiDoDualInResolve, true);
      clp_solve(false);
    }
    setObjective(cost.data());
    for (int j : held) setColBounds(j, lower[to_size(j)], upper[to_size(j)]);
  }
  clp_solve(false);
}

bool CheckedClp::infeasible() const {
  if (!isProvenPrimalInfeasible()) return false;
  // The dual simplex stops once its objective passes the cutoff, as CBC asks.
  double limit = 0;
  getDblParam(OsiDualObjectiveLimit, limit);
  return !(limit < getInfinity() && getObjValue() * getObjSense() > limit);
}

void CheckedClp::recheck_without_costs() {
  if (!large_costs(*this)) return;
  const int n = getNumCols();
  const std::vector<double> cost(getObjCoefficients(), getObjCoefficients() + n);
  const std::vector<double> none(cost.size(), 0.0);
  bool feasible = false;
  {
    // A cutoff below 0 would end the question before it is answered.
    const NoCutoff open(*this);
    setObjective(none.data());
    clp_solve(false);
    // The dual simplex misses points that only a column of a tiny
    // coefficient beside large ones reaches (checked_lp.h).
    if (!isProvenOptimal()) {
      const Hint primal(*this, OsiDoDualInResolve, false);
      clp_solve(false);
    }
    feasible = isProvenOptimal();
    setObjective(cost.data());
  }
  if (!feasible) return;
  const Hint primal(*this, OsiDoDualInResolve, false);
  const FeasibilityFirst weight(*modelPtr_);
  clp_solve(false);
}

void CheckedClp::recheck_with_room() {
  double tolerance = 0;
  getDblParam(OsiPrimalTolerance, tolerance);
  const std::vector<double> room = term_rounding_rooms(*this, tolerance);
  if (std::all_of(room.begin(), room.end(), [](double r) { return r == 0; })) return;
  const int m = getNumRows();
  const std::vector<double> lower(getRowLower(), getRowLower() + m);
  const std::vector<double> upper(getRowUpper(), getRowUpper() + m);
  const double inf = getInfinity();
  for (int i = 0; i < m; ++i) {
    const auto r = to_size(i);
    if (room[r] == 0) continue;
    setRowBounds(i, lower[r] > -inf ? lower[r] - room[r] : lower[r],
                 upper[r] < inf ? upper[r] + room[r] : upper[r]);
  }
  clp_solve(false);
  // Where the unscaled primal simplex ends without an optimum, the scaled
  // answer stands: a point the gate refuses costs a candidate, a node found
  // infeasible its subtree.
  if (isProvenOptimal() && breaks_net_of_fixed(*this, tolerance)) {
    solve_unscaled_primal();
    if (!isProvenOptimal()) clp_solve(false);
  }
  // The sides go back, the answer with the room stays: CLP keeps its status
  // and point until it solves again.
  for (int i = 0; i < m; ++i) {
    if (room[to_size(i)] != 0) setRowBounds(i, lower[to_size(i)], upper[to_size(i)]);
  }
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

bool large_costs(const OsiSolverInterface &lp) {
  const double *cost = lp.getObjCoefficients();
  const CoinPackedMatrix &m = *lp.getMatrixByCol();
  const double *value = m.getElements();
  for (int j = 0; j < lp.getNumCols(); ++j) {
    // Moving a row by a unit through the column costs its cost over its
    // coefficient there: the smallest below 1 counts.
    double smallest = 1;
    const CoinBigIndex start = m.getVectorStarts()[j];
    for (CoinBigIndex k = start; k < start + m.getVectorLengths()[j]; ++k) {
      if (value[k] != 0) smallest = std::min(smallest, std::fabs(value[k]));
    }
    if (std::fabs(cost[j]) >= kLargeCost * smallest) return true;
  }
  return false;
}

}  // namespace tvx
