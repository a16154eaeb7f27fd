// The gate of rounding_gate.h.
#include "engines/cbc/rounding_gate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include <CbcModel.hpp>
// After CbcModel.hpp, which it needs.
#include <CbcSimpleInteger.hpp>
#include <CoinPackedMatrix.hpp>
#include <OsiRowCut.hpp>
#include <OsiSolverInterface.hpp>

#include "core/numeric.h"
#include "engines/cbc/integer_object.h"

namespace tvx {
namespace {

// What the gate reports for a point it holds unsatisfied: as an integer
// column halfway between integers would.
constexpr double kUnsatisfied = 0.5;

// The rounding allowed a row that holds columns at their bounds, relative
// to its terms and side: a few ulps, as a side given room for its rounding
// (formulation.h) has.
constexpr double kForcedRounding = 8 * std::numeric_limits<double>::epsilon();

// The type CBC is told for a cut branch: none of its own.
constexpr int kCutBranchType = 501;

// A branch of one arm that adds a cut to its node: CBC adds it in the
// node's first round of cuts, and the node's subtree inherits it.
class CutBranch final : public CbcBranchingObject {
 public:
  CutBranch(CbcModel *model, const OsiRowCut &cut)
      : CbcBranchingObject(model, 0, 1, 0.5), cut_(cut) {
    setNumberBranchesLeft(1);
  }
  CbcBranchingObject *clone() const override { return new CutBranch(*this); }
  double branch() override {
    decrementNumberBranchesLeft();
    model_->setNextRowCut(cut_);
    return 0.0;
  }
  CbcBranchObjType type() const override { return static_cast<CbcBranchObjType>(kCutBranchType); }
  int compareOriginalObject(const CbcBranchingObject *) const override { return 1; }
  CbcRangeCompare compareBranchingObject(const CbcBranchingObject *, const bool) override {
    return CbcRangeDisjoint;
  }

 private:
  OsiRowCut cut_;
};

class RoundingGate final : public CbcObject {
 public:
  RoundingGate(CbcModel *model, std::vector<char> integer, const std::vector<OsiRowCut> *pool)
      : CbcObject(model), integer_(std::move(integer)), pool_(pool) {}
  CbcObject *clone() const override { return new RoundingGate(*this); }

  double infeasibility(const OsiBranchingInformation *info, int &way) const override {
    const Choice c = choose(info);
    way = c.way;
    return c.column >= 0 || c.row >= 0 || c.cut >= 0 ? kUnsatisfied : 0.0;
  }
  void feasibleRegion() override {}
  // Strong branching has nothing of its own to try here.
  bool boundBranch() const override { return false; }
  CbcBranchingObject *createCbcBranch(OsiSolverInterface *, const OsiBranchingInformation *info,
                                      int) override {
    const Choice c = choose(info);
    if (c.row >= 0 || c.cut >= 0) {
      const OsiSolverInterface *solver =
          info->solver_ != nullptr ? info->solver_ : model_->solver();
      const double *lower = info->lower_ != nullptr ? info->lower_ : solver->getColLower();
      const double *upper = info->upper_ != nullptr ? info->upper_ : solver->getColUpper();
      const Terms terms =
          c.row >= 0 ? row_terms(*solver, c.row) : cut_terms((*pool_)[to_size(c.cut)]);
      const double inf = solver->getInfinity();
      auto *branch =
          new CutBranch(model_, c.held.empty() ? fixed_out(terms, lower, upper, inf)
                                               : held_out(terms, c.held, lower, upper, inf));
      branch->setOriginalObject(this);
      return branch;
    }
    CbcSimpleInteger *object = c.column >= 0 ? integer_object(c.column) : nullptr;
    if (object == nullptr) return nullptr;
    if (c.skip > 0) {
      const OsiSolverInterface *solver =
          info->solver_ != nullptr ? info->solver_ : model_->solver();
      const double *lower = info->lower_ != nullptr ? info->lower_ : solver->getColLower();
      const double *upper = info->upper_ != nullptr ? info->upper_ : solver->getColUpper();
      const double lo = lower[c.column], hi = upper[c.column];
      // The doubles next to the value are whole, 1 or more apart there.
      const double down = std::nextafter(c.value, -kInf), up = std::nextafter(c.value, kInf);
      const double below[2] = {lo, c.way < 0 ? std::min(c.value - c.skip, down) : down};
      const double above[2] = {c.way > 0 ? std::max(c.value + c.skip, up) : up, hi};
      CbcIntegerBranchingObject *branch = nullptr;
      if (below[1] < lo || above[0] > hi) {
        // One arm: the value is at a bound.
        const double *arm = below[1] < lo ? above : below;
        branch = new CbcIntegerBranchingObject(model_, c.column, c.way, arm[0], arm[1]);
      } else {
        branch = new CbcIntegerBranchingObject(model_, c.column, c.way, c.value);
        branch->setDownBounds(below);
        branch->setUpBounds(above);
      }
      branch->setOriginalObject(object);
      return branch;
    }
    // The arms floor(value) and ceil(value) of the column's own branch.
    auto *branch = new CbcIntegerBranchingObject(model_, c.column, c.way, c.value);
    branch->setOriginalObject(object);
    return branch;
  }
  void redoSequenceEtc(CbcModel *model, int, const int *) override { model_ = model; }

  // Whether the candidate x breaks a row of lp once the columns its rows
  // hold at lp's bounds take them (held_columns).
  bool breaks_held_rows(const OsiSolverInterface &lp, const double *x, double tolerance) const {
    const HeldColumns h =
        held_columns(lp, rounded_point(lp, x), lp.getColLower(), lp.getColUpper());
    for (int i = 0; i < lp.getNumRows(); ++i) {
      if (held_break(row_terms(lp, i), h, tolerance)) return true;
    }
    return false;
  }

  // Whether the candidate x breaks a row of lp as choose judges a node's
  // point.
  bool breaks_rows(const OsiSolverInterface &lp, const double *x, double tolerance) const {
    const std::vector<double> rounded = rounded_point(lp, x);
    if (worst_row(lp, rounded.data(), nullptr, tolerance) >= 0) return true;
    for (int i = 0; i < lp.getNumRows(); ++i) {
      if (breaks_net_of_integers(row_terms(lp, i), rounded.data(), tolerance)) return true;
    }
    return false;
  }

 private:
  // A column to branch on, or a row of the LP or a cut of the pool to state
  // without its fixed columns (or, with held, without the columns held
  // there: the value of each, NaN for one that stays). skip > 0: the
  // column's arms leave out its whole value, and the arm taken first (way)
  // the skip - 1 values next to it too.
  struct Choice {
    int column = -1;
    int way = 1;
    double value = 0;
    int row = -1;
    int cut = -1;
    std::vector<double> held;
    double skip = 0;
  };

  // The candidate x with its integer columns rounded.
  std::vector<double> rounded_point(const OsiSolverInterface &lp, const double *x) const {
    const int n = std::min(lp.getNumCols(), int_size(integer_));
    std::vector<double> out(x, x + n);
    for (int j = 0; j < n; ++j) {
      if (integer_[to_size(j)]) out[to_size(j)] = std::nearbyint(x[j]);
    }
    return out;
  }

  // The terms and sides of a row of the LP or of a cut of the pool.
  struct Terms {
    const int *ind;
    const double *val;
    int n;
    double lb, ub;
  };
  static Terms row_terms(const OsiSolverInterface &solver, int i) {
    const CoinShallowPackedVector row = solver.getMatrixByRow()->getVector(i);
    return Terms{row.getIndices(), row.getElements(), row.getNumElements(), solver.getRowLower()[i],
                 solver.getRowUpper()[i]};
  }
  static Terms cut_terms(const OsiRowCut &cut) {
    const CoinPackedVector &row = cut.row();
    return Terms{row.getIndices(), row.getElements(), row.getNumElements(), cut.lb(), cut.ub()};
  }

  // What to branch on at info's point: nothing (column -1 and row -1) when
  // its rows hold within the tolerance once rounded, or when the point is
  // not a candidate yet (an integer column beyond the tolerance: CBC's own
  // objects branch) and the rounding of its integral columns breaks none
  // (break_before_candidate).
  Choice choose(const OsiBranchingInformation *info) const {
    const OsiSolverInterface *solver = info->solver_ != nullptr ? info->solver_ : model_->solver();
    const double *x = info->solution_ != nullptr ? info->solution_ : solver->getColSolution();
    const double *lower = info->lower_ != nullptr ? info->lower_ : solver->getColLower();
    const double *upper = info->upper_ != nullptr ? info->upper_ : solver->getColUpper();
    const int n = std::min(solver->getNumCols(), int_size(integer_));
    std::vector<double> rounded(x, x + n);
    bool candidate = true;
    for (int j = 0; j < n; ++j) {
      if (!integer_[to_size(j)]) continue;
      // Within its bounds first, as CBC's integer objects judge it: a free
      // integer held by CLP 5e-6 below the bound of its branch is integral
      // to them, and a point the gate let through as not yet a candidate
      // was taken, its node lost.
      const double at = std::min(std::max(x[j], lower[j]), upper[j]);
      if (std::fabs(std::nearbyint(at) - at) > info->integerTolerance_) {
        candidate = false;
      } else {
        rounded[to_size(j)] = std::nearbyint(at);
      }
    }
    if (!candidate) {
      return break_before_candidate(*solver, x, rounded, lower, upper, info->primalTolerance_);
    }
    // CLP holds a basic column whose bounds meet anywhere within its
    // tolerance of them, which beside a large coefficient meets a row the
    // column's value does not (x - 1e10 y <= 0 met by x = 74 at y = 7.4e-9,
    // y fixed at 0), and judges a row of such coefficients in its scaled
    // terms, where x = 100 at y = 0 breaks it by less than its tolerance.
    // No branch can fix such a column further: the row is stated without
    // its fixed columns, as a cut of the node, which CLP meets in the
    // terms of the others (once: a node that has the cut already is left
    // to the rest of the gate).
    std::vector<double> held(x, x + n);
    std::vector<char> fixed(to_size(n), 0);
    bool any_fixed = false;
    for (int j = 0; j < n; ++j) {
      if (lower[j] != upper[j]) continue;
      held[to_size(j)] = rounded[to_size(j)] = lower[j];
      fixed[to_size(j)] = 1;
      any_fixed = true;
    }
    if (any_fixed) {
      Choice c = cut_of_fixed(*solver, x, held, fixed, lower, upper, info->primalTolerance_);
      if (c.row >= 0 || c.cut >= 0) return c;
    }
    Choice c = broken_row(*solver, info, x, rounded, fixed);
    if (c.column >= 0 || c.row >= 0 || c.cut >= 0) return c;
    return whole_break(*solver, x, rounded, lower, upper, info->primalTolerance_);
  }

  // A point that is not a candidate yet (rounded: its integral columns
  // rounded, the rest as they are) whose rounding already breaks a row
  // beyond what the point does: a branch on the column of finite bounds
  // that moves it the most, split next to its value. CBC's objects branch
  // on the fractional columns first, and over integers without finite
  // bounds their dive may never reach a candidate for the gate to judge:
  // binary x12 = 1.2e-7 met 1290.78 x2 - 1.59e9 x12 == -1.05e8 at x2 =
  // -81377, which x12 = 0 breaks by 196, while free x3 and x9 took a new
  // fractional value at every node until the time limit. None when every
  // such column is whole already or has an infinite bound.
  Choice break_before_candidate(const OsiSolverInterface &solver, const double *x,
                                const std::vector<double> &rounded, const double *lower,
                                const double *upper, double tolerance) const {
    const int n = int_size(rounded);
    std::vector<char> moved(to_size(n), 0);
    bool any = false;
    for (int j = 0; j < n; ++j) {
      if (rounded[to_size(j)] == x[j] || !(lower[j] > -kInfinity && upper[j] < kInfinity)) continue;
      moved[to_size(j)] = std::floor(x[j]) >= lower[j] && std::ceil(x[j]) <= upper[j] ? 1 : 0;
      any = any || moved[to_size(j)];
    }
    if (!any) return Choice();
    // The row the rounding breaks the most beyond what x breaks it by.
    double worst = 1;
    int row = -1;
    for (int i = 0; i < solver.getNumRows(); ++i) {
      const Terms t = row_terms(solver, i);
      if (std::none_of(t.ind, t.ind + t.n, [&](int j) { return j < n && moved[to_size(j)]; })) {
        continue;
      }
      const double e = excess(t, rounded.data(), tolerance);
      if (e > worst && e > excess(t, x, tolerance)) {
        worst = e;
        row = i;
      }
    }
    if (row < 0) return Choice();
    const Terms t = row_terms(solver, row);
    Choice c;
    double most = 0;
    for (int k = 0; k < t.n; ++k) {
      const int j = t.ind[k];
      if (j >= n || !moved[to_size(j)]) continue;
      const double gap = rounded[to_size(j)] - x[j];
      if (std::fabs(t.val[k] * gap) > most) {
        most = std::fabs(t.val[k] * gap);
        c = Choice{j, gap < 0 ? -1 : 1, x[j], -1, -1, {}};
      }
    }
    return c;
  }

  // CLP meets a row in its scaled terms, and gives a column of 2^52 or more
  // no closer than a unit or two, where every value is whole: 0.1767 x1
  // beside 8e14 x2 in an equality given a room of 0.35 for its rounding took
  // x1 one unit past it, a break of 0.2 that worst_row allows a row of that
  // size, and that no rounding moves. CBC's check fixes every column of
  // such a row, and judges it absolutely: the candidate was refused and its
  // node lost. A row (or a cut of the pool) whose columns are all integer
  // or fixed, with a whole one still free, broken beyond the tolerance by
  // the rounded point: its other free integer columns are split first, so
  // that the whole one alone decides the row; then the whole one's value is
  // left out of both arms, the arm toward the side first, and with it the
  // values next to it that break the row still (it alone moves the row, one
  // unit at a time).
  Choice whole_break(const OsiSolverInterface &solver, const double *x,
                     const std::vector<double> &rounded, const double *lower, const double *upper,
                     double tolerance) const {
    const int n = int_size(rounded);
    const auto choice = [&](const Terms &t) {
      int whole = -1, free = 0;
      Choice split;
      for (int k = 0; k < t.n; ++k) {
        const int j = t.ind[k];
        if (j >= n) return Choice();
        if (t.val[k] == 0 || lower[j] == upper[j]) continue;
        if (!integer_[to_size(j)]) return Choice();
        ++free;
        if (std::fabs(rounded[to_size(j)]) >= kAllWhole) {
          whole = j;
        } else if (split.column < 0) {
          split = split_at_integer(j, x[j], lower[j], upper[j]);
        }
      }
      const double activity = [&] {
        double sum = 0;
        for (int k = 0; k < t.n; ++k) sum += t.val[k] * rounded[to_size(t.ind[k])];
        return sum;
      }();
      const double broken = std::max(activity - t.ub, t.lb - activity);
      if (whole < 0 || !(broken > tolerance)) return Choice();
      if (split.column >= 0) return split;
      double a = 0;
      for (int k = 0; k < t.n; ++k) {
        if (t.ind[k] == whole) a += t.val[k];
      }
      if (a == 0) return Choice();
      Choice c;
      c.column = whole;
      c.value = rounded[to_size(whole)];
      c.way = (a > 0) == (activity > t.ub) ? -1 : 1;
      c.skip = free == 1 ? std::max(1.0, std::floor(broken / std::fabs(a))) : 1.0;
      return c;
    };
    for (int i = 0; i < solver.getNumRows(); ++i) {
      Choice c = choice(row_terms(solver, i));
      if (c.column >= 0) return c;
    }
    for (int k = 0; pool_ != nullptr && k < int_size(*pool_); ++k) {
      Choice c = choice(cut_terms((*pool_)[to_size(k)]));
      if (c.column >= 0) return c;
    }
    return Choice();
  }

  // What to branch on for a row (or a cut of the pool) that the point
  // breaks with its integer columns rounded and its fixed ones held
  // (choose).
  Choice broken_row(const OsiSolverInterface &solver, const OsiBranchingInformation *info,
                    const double *x, const std::vector<double> &rounded,
                    const std::vector<char> &fixed) const {
    const double *lower = info->lower_ != nullptr ? info->lower_ : solver.getColLower();
    const double *upper = info->upper_ != nullptr ? info->upper_ : solver.getColUpper();
    const int n = int_size(rounded);
    // CLP judges its points in its scaled terms: beside a big-M its own point
    // may break a row by more than the tolerance already. The pool's cuts
    // likewise, and CBC leaves out of its LPs those its point breaks by
    // little in its terms, as x - 1e9 y <= -1 at x = y = 0.
    std::vector<char> splittable(to_size(n), 0);
    for (int j = 0; j < n; ++j)
      splittable[to_size(j)] = integer_[to_size(j)] && !fixed[to_size(j)] ? 1 : 0;
    int worst = worst_row(solver, rounded.data(), nullptr, info->primalTolerance_);
    if (worst < 0) {
      worst = moving_broken_row(solver, x, rounded.data(), splittable, info->primalTolerance_);
      // Only then: a column pushed into the row that bounds it hides that
      // row's own break.
      if (worst < 0) {
        std::vector<double> to = rounded;
        std::vector<char> moving = splittable;
        push_by_rounding(solver, x, lower, upper, to, moving);
        worst = moving_broken_row(solver, x, to.data(), moving, info->primalTolerance_);
      }
      if (worst < 0)
        worst = net_broken_row(solver, rounded.data(), splittable, info->primalTolerance_);
    }
    Choice c;
    const bool is_row = worst >= 0;
    if (worst >= 0) {
      c = column_in(row_terms(solver, worst), lower, upper, x);
    } else {
      int cut = worst_cut(rounded.data(), nullptr, info->primalTolerance_);
      if (cut < 0) cut = worst_cut(x, nullptr, info->primalTolerance_);
      if (cut < 0)
        cut = net_broken_cut(rounded.data(), splittable, integer_, info->primalTolerance_);
      if (cut >= 0) c = column_in(cut_terms((*pool_)[to_size(cut)]), lower, upper, x);
      worst = cut;
    }
    if (worst >= 0 && c.column < 0) c = any_split(solver, info, x);
    if (worst >= 0 && c.column < 0) {
      c = open_split(is_row ? row_terms(solver, worst) : cut_terms((*pool_)[to_size(worst)]), lower,
                     upper, x);
    }
    // With no integer column left to split, a break may still come from the
    // columns rows hold at their bounds.
    return c.column >= 0 ? c : forced_break(solver, rounded, lower, upper, info->primalTolerance_);
  }

  // The row of the LP, or else the cut of the pool, that the point breaks
  // once its fixed columns are held at their bounds (held), to be stated
  // without them as a cut of the node (choose); none once the node has it.
  Choice cut_of_fixed(const OsiSolverInterface &solver, const double *x,
                      const std::vector<double> &held, const std::vector<char> &fixed,
                      const double *lower, const double *upper, double tolerance) const {
    const double inf = solver.getInfinity();
    int row = worst_row(solver, held.data(), &fixed, tolerance);
    // CBC's check holds fixed columns at their bounds and judges the row
    // as it is: x3 fixed at 0 and held at 1e-12 beside 1e8 met a row that
    // x0 = 1 breaks by 1e-4 at x3 = 0, a share of terms of 1000 that
    // worst_row allows, and the node was lost with its candidate.
    if (row < 0) row = moving_broken_row(solver, x, held.data(), fixed, tolerance);
    if (row >= 0 && !in_lp(solver, fixed_out(row_terms(solver, row), lower, upper, inf))) {
      return Choice{-1, 1, 0, row, -1, {}};
    }
    int cut = worst_cut(held.data(), &fixed, tolerance);
    // Net of the fixed columns' terms, as CBC's check judges it.
    if (cut < 0) cut = net_broken_cut(held.data(), fixed, fixed, tolerance);
    if (cut >= 0 &&
        !in_lp(solver, fixed_out(cut_terms((*pool_)[to_size(cut)]), lower, upper, inf))) {
      return Choice{-1, 1, 0, -1, cut, {}};
    }
    return Choice();
  }

  // The columns that rows hold at a bound (forced_break): the point with
  // them there, and per column its bound (NaN: not held), the drift the
  // rounding of its holding row leaves it, and that row.
  struct HeldColumns {
    std::vector<double> at, held, drift;
    std::vector<int> holding;
  };

  // A row whose side is the most (or the least) its terms reach, once the
  // integer columns take their rounded values and the fixed ones theirs,
  // holds each of its other columns at the bound that gives it: -3 x0 + 2 x1
  // - 2 x2 == 4 at x2 = 1 holds x0 at 0 and x1 at 3.
  HeldColumns held_columns(const OsiSolverInterface &solver, const std::vector<double> &rounded,
                           const double *lower, const double *upper) const {
    const auto n = int_size(rounded);
    HeldColumns h{rounded, std::vector<double>(to_size(n), std::nan("")),
                  std::vector<double>(to_size(n), 0.0), std::vector<int>(to_size(n), -1)};
    for (int i = 0; i < solver.getNumRows(); ++i) {
      const Terms t = row_terms(solver, i);
      double settled = 0, low = 0, high = 0, size = 0;
      bool free = false, finite = true;
      for (int k = 0; k < t.n && finite; ++k) {
        const int j = t.ind[k];
        const double a = t.val[k];
        finite = j < n;
        if (!finite || a == 0) continue;
        if (integer_[to_size(j)] || lower[j] == upper[j]) {
          settled += a * rounded[to_size(j)];
          size += std::fabs(a * rounded[to_size(j)]);
          continue;
        }
        finite = lower[j] > -kInfinity && upper[j] < kInfinity;
        low += std::min(a * lower[j], a * upper[j]);
        high += std::max(a * lower[j], a * upper[j]);
        size += std::max(std::fabs(a * lower[j]), std::fabs(a * upper[j]));
        free = true;
      }
      if (!finite || !free) continue;
      // The rounding of the sums, and of a side given room for it.
      const double room =
          kForcedRounding * (size + std::max(t.lb > -kInfinity ? std::fabs(t.lb) : 0.0,
                                             t.ub < kInfinity ? std::fabs(t.ub) : 0.0));
      const int way = t.lb > -kInfinity && settled + high <= t.lb + room ? 1
                      : t.ub < kInfinity && settled + low >= t.ub - room ? -1
                                                                         : 0;
      for (int k = 0; way != 0 && k < t.n; ++k) {
        const auto j = to_size(t.ind[k]);
        const double a = t.val[k];
        if (a == 0 || integer_[j] || lower[j] == upper[j]) continue;
        h.at[j] = h.held[j] = (a > 0) == (way > 0) ? upper[j] : lower[j];
        h.drift[j] = std::max(h.drift[j], room / std::fabs(a));
        h.holding[j] = i;
      }
    }
    return h;
  }

  // Whether the held columns break row t beyond the tolerance and their drift.
  static bool held_break(const Terms &t, const HeldColumns &h, double tolerance) {
    double moved = 0;
    bool any = false;
    for (int k = 0; k < t.n; ++k) {
      const auto j = to_size(t.ind[k]);
      if (j >= h.held.size() || std::isnan(h.held[j])) continue;
      any = true;
      moved += std::fabs(t.val[k]) * h.drift[j];
    }
    return any && excess(t, h.at.data(), tolerance) > 1 && beyond(t, h.at.data()) > moved;
  }

  // CLP meets a row that holds columns at their bounds within its
  // tolerance (x0 = 7.5e-14), which a term of 4e9 x0 in another row makes
  // a move of 3e-4 that no exact point makes. A row the held columns break
  // gets a branch on an integer column of the holding row that the node has
  // yet to fix, else, once the node fixes them, is stated without the held
  // columns as a cut of the node (once).
  Choice forced_break(const OsiSolverInterface &solver, const std::vector<double> &rounded,
                      const double *lower, const double *upper, double tolerance) const {
    const auto n = int_size(rounded);
    const HeldColumns h = held_columns(solver, rounded, lower, upper);
    // A row of the LP (cut -1) or a cut of the pool (row -1) they break.
    const auto choice = [&](const Terms &t, int row, int cut) {
      if (!held_break(t, h, tolerance)) return Choice();
      // The cut holds in the node's subtree only once the node fixes the
      // integer columns of the holding rows: a column not yet fixed is split
      // next to its value, its arm holding the value first, whatever its
      // bounds (a point that stays at the value has it fixed at the second
      // split; the search refuses the point, and a node left unsplit was
      // lost).
      for (int k = 0; k < t.n; ++k) {
        const int j = t.ind[k];
        if (j >= n || h.holding[to_size(j)] < 0) continue;
        const Terms holding = row_terms(solver, h.holding[to_size(j)]);
        for (int e = 0; e < holding.n; ++e) {
          const int c = holding.ind[e];
          if (c >= n || !integer_[to_size(c)] || !(lower[c] < upper[c])) continue;
          const double v = rounded[to_size(c)];
          const bool at_upper = v + 1 > upper[c];
          return Choice{c, at_upper ? 1 : -1, at_upper ? v - 0.5 : v + 0.5, -1, -1, {}};
        }
      }
      std::vector<double> out = h.held;
      for (int j = 0; j < n; ++j) {
        if (lower[j] == upper[j]) out[to_size(j)] = lower[j];
      }
      if (in_lp(solver, held_out(t, out, lower, upper, solver.getInfinity()))) return Choice();
      return Choice{-1, 1, 0, row, cut, std::move(out)};
    };
    for (int i = 0; i < solver.getNumRows(); ++i) {
      Choice c = choice(row_terms(solver, i), i, -1);
      if (c.column >= 0 || c.row >= 0) return c;
    }
    for (int k = 0; pool_ != nullptr && k < int_size(*pool_); ++k) {
      Choice c = choice(cut_terms((*pool_)[to_size(k)]), -1, k);
      if (c.column >= 0 || c.cut >= 0) return c;
    }
    return Choice();
  }

  // The cut of the pool that x breaks the most relative to its size, beyond
  // the tolerance, among those with a column of only (all without it); -1
  // for none.
  int worst_cut(const double *x, const std::vector<char> *only, double tolerance) const {
    if (pool_ == nullptr) return -1;
    double worst = 1;
    int worst_cut = -1;
    for (int k = 0; k < int_size(*pool_); ++k) {
      const Terms t = cut_terms((*pool_)[to_size(k)]);
      if (only != nullptr && !std::any_of(t.ind, t.ind + t.n, [&](int j) {
            return j < int_size(*only) && (*only)[to_size(j)];
          })) {
        continue;
      }
      const double e = excess(t, x, tolerance);
      if (e > worst) {
        worst = e;
        worst_cut = k;
      }
    }
    return worst_cut;
  }

  // How far the row's activity a.x lies outside its sides, relative to the
  // tolerance allowed for its size.
  static double excess(const Terms &row, const double *x, double tolerance) {
    double activity = 0, size = 0;
    for (int k = 0; k < row.n; ++k) {
      const double t = row.val[k] * x[row.ind[k]];
      activity += t;
      size += std::fabs(t);
    }
    const double low = row.lb, high = row.ub;
    const double beyond = std::max({low - activity, activity - high, 0.0});
    if (beyond == 0) return 0;
    const double side =
        std::max(low > -kInfinity ? std::fabs(low) : 0.0, high < kInfinity ? std::fabs(high) : 0.0);
    return beyond / (tolerance * (1 + std::max(side, size)));
  }

  // The row that the point x breaks the most relative to its size, beyond
  // the tolerance, among those with a column of only (all rows without it);
  // -1 for none.
  static int worst_row(const OsiSolverInterface &solver, const double *x,
                       const std::vector<char> *only, double tolerance) {
    const CoinPackedMatrix &by_row = *solver.getMatrixByRow();
    double worst = 1;
    int worst_row = -1;
    for (int i = 0; i < solver.getNumRows(); ++i) {
      if (only != nullptr) {
        const CoinShallowPackedVector row = by_row.getVector(i);
        const int *ind = row.getIndices();
        const bool holds = std::any_of(ind, ind + row.getNumElements(), [&](int j) {
          return j < int_size(*only) && (*only)[to_size(j)];
        });
        if (!holds) continue;
      }
      const double e = excess(row_terms(solver, i), x, tolerance);
      if (e > worst) {
        worst = e;
        worst_row = i;
      }
    }
    return worst_row;
  }

  // The row whose break the columns of moving, moved from x to where CBC's
  // check takes them (rounded, or held at their bounds), grow the most
  // beyond the tolerance, judged absolutely: worst_row allows a row of
  // large terms a share of their size, but CBC's check fixes the integer
  // columns, and a row of integer columns only is then judged as it is
  // (x3 = 1 + 3e-9 beside 4.56e6 x3 broke an equality by 0.0145, and the
  // node with the optimum was dropped). Rounding counts only the columns
  // that a branch can still move: the drift of fixed ones is the business
  // of the cuts, and branching on other columns for it would enumerate
  // them. -1 for none.
  int moving_broken_row(const OsiSolverInterface &solver, const double *x, const double *to,
                        const std::vector<char> &moving, double tolerance) const {
    double worst = tolerance;
    int worst_row = -1;
    for (int i = 0; i < solver.getNumRows(); ++i) {
      const Terms row = row_terms(solver, i);
      double moved = 0;
      for (int k = 0; k < row.n; ++k) {
        const int j = row.ind[k];
        if (j < int_size(moving) && moving[to_size(j)]) moved += row.val[k] * (to[j] - x[j]);
      }
      if (std::fabs(moved) <= tolerance) continue;
      const double added = beyond(row, to) - beyond(row, x);
      if (added > worst) {
        worst = added;
        worst_row = i;
      }
    }
    return worst_row;
  }

  // A continuous column that a row bounds alone once the integer columns of
  // moving take their rounded values in to (a semi-continuous column's
  // switch, x1 - u1 >= 0) is taken by CBC's check to that bound, however
  // little it lies beyond it: moved there in to, and marked moving. CLP held
  // u1 at 1 - 9.6e-8 and x1 as far below 1, which 1520 x1 in an equality
  // turned into 1.46e-4 that a continuous column of 2e-4 took up at a cost:
  // the check kept a worse point, and the node was lost with the optimum.
  void push_by_rounding(const OsiSolverInterface &solver, const double *x, const double *lower,
                        const double *upper, std::vector<double> &to,
                        std::vector<char> &moving) const {
    const int n = int_size(to);
    for (int i = 0; i < solver.getNumRows(); ++i) {
      const Terms t = row_terms(solver, i);
      int alone = -1;
      double a = 0, settled = 0;
      bool rounded = false, one = true;
      for (int k = 0; k < t.n && one; ++k) {
        const int j = t.ind[k];
        if (j >= n) one = false;
        if (!one || t.val[k] == 0) continue;
        if (integer_[to_size(j)] || lower[j] == upper[j]) {
          settled += t.val[k] * to[to_size(j)];
          rounded = rounded || (moving[to_size(j)] && to[to_size(j)] != x[j]);
        } else {
          one = alone < 0;
          alone = j;
          a = t.val[k];
        }
      }
      if (!one || !rounded || alone < 0) continue;
      double low = t.lb > -kInfinity ? (t.lb - settled) / a : -kInf;
      double high = t.ub < kInfinity ? (t.ub - settled) / a : kInf;
      if (a < 0) std::swap(low, high);
      const double v =
          std::min(std::max(x[alone], std::max(low, lower[alone])), std::min(high, upper[alone]));
      if (v == x[alone]) continue;
      to[to_size(alone)] = v;
      moving[to_size(alone)] = 1;
    }
  }

  // The first row with a column of splittable that the rounded point x
  // breaks net of its integer columns (breaks_net_of_integers), as the
  // search's check of a candidate judges it: CLP met 3.5e12 x3 - 1e10 x1 -
  // 3e10 x0 - 1e10 x2 >= -5e10 at x0 = x2 = 1, x1 = 3 within its scaled
  // tolerance only, x3 held by an equality 3119 short of it; no point had
  // those values, the candidate was refused and its node lost with x1 = 2.
  // -1 for none.
  int net_broken_row(const OsiSolverInterface &solver, const double *x,
                     const std::vector<char> &splittable, double tolerance) const {
    for (int i = 0; i < solver.getNumRows(); ++i) {
      const Terms row = row_terms(solver, i);
      const bool splits = std::any_of(row.ind, row.ind + row.n, [&](int j) {
        return j < int_size(splittable) && splittable[to_size(j)];
      });
      if (splits && breaks_net_of_integers(row, x, tolerance)) return i;
    }
    return -1;
  }

  // The first cut of the pool with a column of only that x breaks net of
  // the terms of the columns of settled (breaks_net_of), as net_broken_row
  // judges a row of the LP: CBC leaves out of its LP a cut that CLP meets in
  // its scaled terms, and its check, which fixes the integer columns, judges
  // what remains absolutely. -37400000 x1 + 228000 x2 + 1.396e-6 x3 ==
  // -37400000.000002794 at x1 = 1, x2 = 0 and x3 = -3 broke by 1.4e-6, a
  // third of its small term, the check refused the point, and with its node
  // a feasible model was answered INFEASIBLE. -1 for none.
  int net_broken_cut(const double *x, const std::vector<char> &only,
                     const std::vector<char> &settled, double tolerance) const {
    for (int k = 0; pool_ != nullptr && k < int_size(*pool_); ++k) {
      const Terms t = cut_terms((*pool_)[to_size(k)]);
      const bool has = std::any_of(t.ind, t.ind + t.n,
                                   [&](int j) { return j < int_size(only) && only[to_size(j)]; });
      if (has && breaks_net_of(t.ind, t.val, t.n, t.lb, t.ub, x, settled, tolerance)) return k;
    }
    return -1;
  }

  // Whether the rounded point x breaks row beyond the tolerance allowed
  // for the side and terms that remain once its integer columns' terms,
  // exact at integers, are netted into the side, and beyond their rounding.
  // A big-M term that meets the side leaves the row's small terms to
  // decide, which a share of M's size drops: the fixed LP's point broke
  // x - 1e9 z - 1e-5 y <= -999999999.0001 at z = 1, y = -2 and x = 1 by 2e-5
  // in CLP's scaled terms only, within CBC's check, and no point had x >= 1.
  bool breaks_net_of_integers(const Terms &row, const double *x, double tolerance) const {
    return breaks_net_of(row.ind, row.val, row.n, row.lb, row.ub, x, integer_, tolerance);
  }

  // How far the row's activity a.x lies outside its sides.
  static double beyond(const Terms &row, const double *x) {
    double activity = 0;
    for (int k = 0; k < row.n; ++k) activity += row.val[k] * x[row.ind[k]];
    return std::max({row.lb - activity, activity - row.ub, 0.0});
  }

  // Whether the LP has a row with exactly the cut's terms and sides.
  static bool in_lp(const OsiSolverInterface &solver, const OsiRowCut &cut) {
    const CoinPackedVector &terms = cut.row();
    const CoinPackedMatrix &by_row = *solver.getMatrixByRow();
    for (int i = 0; i < solver.getNumRows(); ++i) {
      const CoinShallowPackedVector row = by_row.getVector(i);
      if (row.getNumElements() != terms.getNumElements() || solver.getRowLower()[i] != cut.lb() ||
          solver.getRowUpper()[i] != cut.ub()) {
        continue;
      }
      bool same = true;
      for (int k = 0; k < row.getNumElements() && same; ++k) {
        same = terms[row.getIndices()[k]] == row.getElements()[k];
      }
      if (same) return true;
    }
    return false;
  }

  // A row of the node's LP or a cut of the pool with its fixed columns' terms moved to its
  // sides, as a cut valid in the node's subtree. A row left without a term is
  // broken at every point there: the cut then bounds a fixed column away
  // from its value.
  static OsiRowCut fixed_out(const Terms &row, const double *lower, const double *upper,
                             double infinity) {
    return moved_out(
        row, [&](int j) { return lower[j] == upper[j] ? lower[j] : std::nan(""); }, lower, upper,
        infinity);
  }

  // The row with the terms of the columns of held (those not NaN) moved to
  // its sides, as fixed_out moves those of fixed columns.
  static OsiRowCut held_out(const Terms &row, const std::vector<double> &held, const double *lower,
                            const double *upper, double infinity) {
    return moved_out(
        row, [&](int j) { return j < int_size(held) ? held[to_size(j)] : std::nan(""); }, lower,
        upper, infinity);
  }

  // The row with the term of each column j moved to its sides at value(j),
  // the columns whose value is NaN left in it. Left without a term, it is
  // broken at every point of the node: the cut bounds the last column moved
  // beyond the bound it is not at.
  template <typename Value>
  static OsiRowCut moved_out(const Terms &row, const Value &value, const double *lower,
                             const double *upper, double infinity) {
    std::vector<int> ind;
    std::vector<double> val;
    double moved = 0;
    int last = -1;
    for (int k = 0; k < row.n; ++k) {
      const int j = row.ind[k];
      const double v = value(j);
      if (std::isnan(v)) {
        ind.push_back(j);
        val.push_back(row.val[k]);
      } else {
        moved += row.val[k] * v;
        last = j;
      }
    }
    OsiRowCut cut;
    if (ind.empty()) {
      const double one = 1;
      cut.setRow(1, &last, &one);
      const bool at_upper = value(last) > lower[last];
      cut.setLb(at_upper ? upper[last] + 1 : -infinity);
      cut.setUb(at_upper ? infinity : lower[last] - 1);
      return cut;
    }
    cut.setRow(int_size(ind), ind.data(), val.data());
    cut.setLb(row.lb > -kInfinity ? row.lb - moved : -infinity);
    cut.setUb(row.ub < kInfinity ? row.ub - moved : infinity);
    return cut;
  }

  // The integer column of a row to branch on: of those the point rounds
  // (within bounds that hold the integers either side), the one whose
  // rounding moves the row the most, split there; else the splittable one
  // of the largest coefficient. None when no column of the row can be split.
  Choice column_in(const Terms &row, const double *lower, const double *upper,
                   const double *x) const {
    Choice rounding, split;
    double most_moved = 0, largest = 0;
    for (int k = 0; k < row.n; ++k) {
      const int j = row.ind[k];
      if (j >= int_size(integer_) || !integer_[to_size(j)]) continue;
      const double a = std::fabs(row.val[k]);
      const double gap = std::nearbyint(x[j]) - x[j];
      if (gap != 0 && std::floor(x[j]) >= lower[j] && std::ceil(x[j]) <= upper[j]) {
        if (a * std::fabs(gap) > most_moved) {
          most_moved = a * std::fabs(gap);
          rounding = Choice{j, gap < 0 ? -1 : 1, x[j], -1, -1, {}};
        }
      } else if (a > largest) {
        const Choice c = split_at_integer(j, x[j], lower[j], upper[j]);
        if (c.column >= 0) {
          largest = a;
          split = c;
        }
      }
    }
    return rounding.column >= 0 ? rounding : split;
  }

  // When no column of the broken row can be split, CBC's check fixes the
  // integer columns where they are rounded and re-solves the rest: exact
  // once the node has no other integer choice left, so any integer column
  // that can still be split is, first.
  Choice any_split(const OsiSolverInterface &solver, const OsiBranchingInformation *info,
                   const double *x) const {
    const double *lower = info->lower_ != nullptr ? info->lower_ : solver.getColLower();
    const double *upper = info->upper_ != nullptr ? info->upper_ : solver.getColUpper();
    const int n = std::min(solver.getNumCols(), int_size(integer_));
    for (int j = 0; j < n; ++j) {
      if (!integer_[to_size(j)]) continue;
      Choice c = split_at_integer(j, x[j], lower[j], upper[j]);
      if (c.column >= 0) return c;
    }
    return Choice();
  }

  // With no column of finite bounds left to split, the broken row's integer
  // column of the largest coefficient that bounds leave room to move is
  // split next to its value all the same, the arm holding the value first
  // (split_at_integer): CLP met -1.32e13 x0 + 0.00132 x4 + 0.00264 x5 ==
  // -0.00132 in its scaled terms at x0 = 0, x4 = 3, x5 = 0 over free
  // integers, the candidate was refused, and with its node lost a feasible
  // model was called infeasible. Once the node fixes the column, the row
  // goes on as a cut without it (cut_of_fixed); the arms beyond the value
  // keep an infinite bound, and the search's limits end them.
  Choice open_split(const Terms &row, const double *lower, const double *upper,
                    const double *x) const {
    Choice c;
    double largest = 0;
    for (int k = 0; k < row.n; ++k) {
      const int j = row.ind[k];
      if (j >= int_size(integer_) || !integer_[to_size(j)] || !(lower[j] < upper[j])) continue;
      const double v = std::nearbyint(x[j]);
      if (v < lower[j] || v > upper[j] || std::fabs(row.val[k]) <= largest) continue;
      largest = std::fabs(row.val[k]);
      const bool at_upper = v + 1 > upper[j];
      c = Choice{j, at_upper ? 1 : -1, at_upper ? v - 0.5 : v + 0.5, -1, -1, {}};
    }
    return c;
  }

  // A split of column j next to the integer v nearest its value, within
  // finite bounds (so that splits end): [lower, v] and [v + 1, upper], or
  // [lower, v - 1] and [v, upper] at the upper bound, the arm holding v
  // first; none when the bounds hold one integer or are infinite.
  static Choice split_at_integer(int j, double value, double lower, double upper) {
    const double v = std::nearbyint(value);
    if (!(lower < upper) || lower <= -kInfinity || upper >= kInfinity || v < lower || v > upper) {
      return Choice();
    }
    const bool at_upper = v + 1 > upper;
    return Choice{j, at_upper ? 1 : -1, at_upper ? v - 0.5 : v + 0.5, -1, -1, {}};
  }

  CbcSimpleInteger *integer_object(int column) const {
    for (int i = 0; i < model_->numberObjects(); ++i) {
      auto *object = dynamic_cast<CbcSimpleInteger *>(model_->objects()[i]);
      if (object != nullptr && object->columnNumber() == column) return object;
    }
    return nullptr;
  }

  std::vector<char> integer_;
  const std::vector<OsiRowCut> *pool_;
};

}  // namespace

CbcObject *new_rounding_gate(CbcModel *model, std::vector<char> integer,
                             const std::vector<OsiRowCut> *pool) {
  return new RoundingGate(model, std::move(integer), pool);
}

namespace {

// Whether the gate of model's search finds that the candidate x breaks a
// row of the continuous LP by judge, a member of the gate, beyond tolerance
// (the LP's primal tolerance, as the gate judges a node's point, unless
// given).
template <typename Judge>
bool gate_finds(const CbcModel &model, const double *x, Judge judge,
                std::optional<double> tolerance = std::nullopt) {
  const OsiSolverInterface *lp = model.continuousSolver();
  if (lp == nullptr) return false;
  double primal = 0;
  lp->getDblParam(OsiPrimalTolerance, primal);
  for (int i = 0; i < model.numberObjects(); ++i) {
    const auto *gate = dynamic_cast<const RoundingGate *>(model.objects()[i]);
    if (gate != nullptr) return (gate->*judge)(*lp, x, tolerance.value_or(primal));
  }
  return false;
}

}  // namespace

bool breaks_held_rows(const CbcModel &model, const double *x) {
  return gate_finds(model, x, &RoundingGate::breaks_held_rows);
}

bool breaks_net_of(const int *ind, const double *val, int n, double lb, double ub, const double *x,
                   const std::vector<char> &settled, double tolerance) {
  double activity = 0, netted = 0, netted_size = 0, rest_size = 0;
  for (int k = 0; k < n; ++k) {
    const int j = ind[k];
    const double t = val[k] * x[j];
    activity += t;
    if (j < int_size(settled) && settled[to_size(j)]) {
      netted += t;
      netted_size += std::fabs(t);
    } else {
      rest_size += std::fabs(t);
    }
  }
  if (netted_size == 0) return false;
  const auto judged = [&](double side, double broken) {
    const double net = std::fabs(side - netted);
    const double allowed = tolerance * (1 + std::max(net, rest_size)) +
                           kForcedRounding * (std::fabs(side) + netted_size);
    return broken > allowed;
  };
  return (lb > -kInfinity && judged(lb, lb - activity)) ||
         (ub < kInfinity && judged(ub, activity - ub));
}

bool breaks_rows(const CbcModel &model, const double *x) {
  return gate_finds(model, x, &RoundingGate::breaks_rows);
}

bool breaks_rows(const CbcModel &model, const double *x, double tolerance) {
  return gate_finds(model, x, &RoundingGate::breaks_rows, tolerance);
}

}  // namespace tvx
