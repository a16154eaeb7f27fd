// The gate of rounding_gate.h.
#include "engines/cbc/rounding_gate.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <CbcModel.hpp>
// After CbcModel.hpp, which it needs.
#include <CbcSimpleInteger.hpp>
#include <CoinPackedMatrix.hpp>
#include <OsiRowCut.hpp>
#include <OsiSolverInterface.hpp>

#include "core/numeric.h"

namespace tvx {
namespace {

// What the gate reports for a point it holds unsatisfied: as an integer
// column halfway between integers would.
constexpr double kUnsatisfied = 0.5;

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
      auto *branch = new CutBranch(model_, fixed_out(terms, lower, upper, solver->getInfinity()));
      branch->setOriginalObject(this);
      return branch;
    }
    CbcSimpleInteger *object = c.column >= 0 ? integer_object(c.column) : nullptr;
    if (object == nullptr) return nullptr;
    // The arms floor(value) and ceil(value) of the column's own branch.
    auto *branch = new CbcIntegerBranchingObject(model_, c.column, c.way, c.value);
    branch->setOriginalObject(object);
    return branch;
  }
  void redoSequenceEtc(CbcModel *model, int, const int *) override { model_ = model; }

 private:
  // A column to branch on, or a row of the LP or a cut of the pool to state
  // without its fixed columns.
  struct Choice {
    int column = -1;
    int way = 1;
    double value = 0;
    int row = -1;
    int cut = -1;
  };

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
  // the point is not a candidate yet (an integer column beyond the
  // tolerance: CBC's own objects branch) or its rows hold within the
  // tolerance once rounded.
  Choice choose(const OsiBranchingInformation *info) const {
    const OsiSolverInterface *solver = info->solver_ != nullptr ? info->solver_ : model_->solver();
    const double *x = info->solution_ != nullptr ? info->solution_ : solver->getColSolution();
    const double *lower = info->lower_ != nullptr ? info->lower_ : solver->getColLower();
    const double *upper = info->upper_ != nullptr ? info->upper_ : solver->getColUpper();
    const int n = std::min(solver->getNumCols(), int_size(integer_));
    std::vector<double> rounded(x, x + n);
    for (int j = 0; j < n; ++j) {
      if (!integer_[to_size(j)]) continue;
      // Within its bounds first, as CBC's integer objects judge it: a free
      // integer held by CLP 5e-6 below the bound of its branch is integral
      // to them, and a point the gate let through as not yet a candidate
      // was taken, its node lost.
      const double at = std::min(std::max(x[j], lower[j]), upper[j]);
      rounded[to_size(j)] = std::nearbyint(at);
      if (std::fabs(rounded[to_size(j)] - at) > info->integerTolerance_) return Choice();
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
      const Choice c = cut_of_fixed(*solver, x, held, fixed, lower, upper, info->primalTolerance_);
      if (c.row >= 0 || c.cut >= 0) return c;
    }
    // CLP judges its points in its scaled terms: beside a big-M its own point
    // may break a row by more than the tolerance already. The pool's cuts
    // likewise, and CBC leaves out of its LPs those its point breaks by
    // little in its terms, as x - 1e9 y <= -1 at x = y = 0.
    int worst = worst_row(*solver, rounded.data(), nullptr, info->primalTolerance_);
    if (worst < 0) {
      std::vector<char> splittable(to_size(n), 0);
      for (int j = 0; j < n; ++j)
        splittable[to_size(j)] = integer_[to_size(j)] && !fixed[to_size(j)] ? 1 : 0;
      worst = moving_broken_row(*solver, x, rounded.data(), splittable, info->primalTolerance_);
    }
    if (worst >= 0) {
      const Choice c = column_in(row_terms(*solver, worst), lower, upper, x);
      return c.column >= 0 ? c : any_split(*solver, info, x);
    }
    int cut = worst_cut(rounded.data(), nullptr, info->primalTolerance_);
    if (cut < 0) cut = worst_cut(x, nullptr, info->primalTolerance_);
    if (cut < 0) return Choice();
    const Choice c = column_in(cut_terms((*pool_)[to_size(cut)]), lower, upper, x);
    return c.column >= 0 ? c : any_split(*solver, info, x);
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
      return Choice{-1, 1, 0, row, -1};
    }
    const int cut = worst_cut(held.data(), &fixed, tolerance);
    if (cut >= 0 &&
        !in_lp(solver, fixed_out(cut_terms((*pool_)[to_size(cut)]), lower, upper, inf))) {
      return Choice{-1, 1, 0, -1, cut};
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
    std::vector<int> ind;
    std::vector<double> val;
    double moved = 0;
    int fixed = -1;
    for (int k = 0; k < row.n; ++k) {
      const int j = row.ind[k];
      const double a = row.val[k];
      if (lower[j] == upper[j]) {
        moved += a * lower[j];
        fixed = j;
      } else {
        ind.push_back(j);
        val.push_back(a);
      }
    }
    OsiRowCut cut;
    if (ind.empty()) {
      const double one = 1;
      cut.setRow(1, &fixed, &one);
      cut.setLb(-infinity);
      cut.setUb(lower[fixed] - 1);
      return cut;
    }
    const double low = row.lb, high = row.ub;
    cut.setRow(int_size(ind), ind.data(), val.data());
    cut.setLb(low > -kInfinity ? low - moved : -infinity);
    cut.setUb(high < kInfinity ? high - moved : infinity);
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
          rounding = Choice{j, gap < 0 ? -1 : 1, x[j], -1, -1};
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
      const Choice c = split_at_integer(j, x[j], lower[j], upper[j]);
      if (c.column >= 0) return c;
    }
    return Choice();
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
    return Choice{j, at_upper ? 1 : -1, at_upper ? v - 0.5 : v + 0.5, -1, -1};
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

}  // namespace tvx
