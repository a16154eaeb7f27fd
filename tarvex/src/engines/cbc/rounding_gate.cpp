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
#include <OsiSolverInterface.hpp>

#include "core/numeric.h"

namespace tvx {
namespace {

// What the gate reports for a point it holds unsatisfied: as an integer
// column halfway between integers would.
constexpr double kUnsatisfied = 0.5;

class RoundingGate final : public CbcObject {
 public:
  RoundingGate(CbcModel *model, std::vector<char> integer)
      : CbcObject(model), integer_(std::move(integer)) {}
  CbcObject *clone() const override { return new RoundingGate(*this); }

  double infeasibility(const OsiBranchingInformation *info, int &way) const override {
    const Choice c = choose(info);
    way = c.way;
    return c.column >= 0 ? kUnsatisfied : 0.0;
  }
  void feasibleRegion() override {}
  // Strong branching has nothing of its own to try here.
  bool boundBranch() const override { return false; }
  CbcBranchingObject *createCbcBranch(OsiSolverInterface *, const OsiBranchingInformation *info,
                                      int) override {
    const Choice c = choose(info);
    CbcSimpleInteger *object = c.column >= 0 ? integer_object(c.column) : nullptr;
    if (object == nullptr) return nullptr;
    // The arms floor(value) and ceil(value) of the column's own branch.
    auto *branch = new CbcIntegerBranchingObject(model_, c.column, c.way, c.value);
    branch->setOriginalObject(object);
    return branch;
  }
  void redoSequenceEtc(CbcModel *model, int, const int *) override { model_ = model; }

 private:
  struct Choice {
    int column = -1;
    int way = 1;
    double value = 0;
  };

  // The column to branch on at info's point, none (-1) when the point is
  // not a candidate yet (an integer column beyond the tolerance: CBC's own
  // objects branch) or its rows hold within the tolerance once rounded.
  Choice choose(const OsiBranchingInformation *info) const {
    const OsiSolverInterface *solver = info->solver_ != nullptr ? info->solver_ : model_->solver();
    const double *x = info->solution_ != nullptr ? info->solution_ : solver->getColSolution();
    const int n = std::min(solver->getNumCols(), int_size(integer_));
    std::vector<double> rounded(x, x + n);
    for (int j = 0; j < n; ++j) {
      if (!integer_[to_size(j)]) continue;
      rounded[to_size(j)] = std::nearbyint(x[j]);
      const double gap = rounded[to_size(j)] - x[j];
      if (std::fabs(gap) > info->integerTolerance_) return Choice();
    }
    // CLP judges its points in its scaled terms: beside a big-M its own point
    // may break a row by more than the tolerance already.
    const int worst = worst_row(*solver, rounded.data(), info->primalTolerance_);
    if (worst < 0) return Choice();
    const Choice c = column_in(*solver, worst, info, x);
    return c.column >= 0 ? c : any_split(*solver, info, x);
  }

  // The row that the point breaks the most relative to its size, beyond the
  // tolerance; -1 for none.
  static int worst_row(const OsiSolverInterface &solver, const double *x, double tolerance) {
    const CoinPackedMatrix &by_row = *solver.getMatrixByRow();
    double worst = 1;
    int worst_row = -1;
    for (int i = 0; i < solver.getNumRows(); ++i) {
      const CoinShallowPackedVector row = by_row.getVector(i);
      double activity = 0, size = 0;
      for (int k = 0; k < row.getNumElements(); ++k) {
        const double t = row.getElements()[k] * x[row.getIndices()[k]];
        activity += t;
        size += std::fabs(t);
      }
      const double low = solver.getRowLower()[i], high = solver.getRowUpper()[i];
      const double excess = std::max({low - activity, activity - high, 0.0});
      if (excess == 0) continue;
      const double side = std::max(low > -kInfinity ? std::fabs(low) : 0.0,
                                   high < kInfinity ? std::fabs(high) : 0.0);
      const double allowed = tolerance * (1 + std::max(side, size));
      if (excess > allowed * worst) {
        worst = excess / allowed;
        worst_row = i;
      }
    }
    return worst_row;
  }

  // The integer column of row i to branch on: of those the point rounds
  // (within bounds that hold the integers either side), the one whose
  // rounding moves the row the most, split there; else the splittable one
  // of the largest coefficient. None when no column of the row can be split.
  Choice column_in(const OsiSolverInterface &solver, int i, const OsiBranchingInformation *info,
                   const double *x) const {
    const double *lower = info->lower_ != nullptr ? info->lower_ : solver.getColLower();
    const double *upper = info->upper_ != nullptr ? info->upper_ : solver.getColUpper();
    Choice rounding, split;
    double most_moved = 0, largest = 0;
    const CoinShallowPackedVector row = solver.getMatrixByRow()->getVector(i);
    for (int k = 0; k < row.getNumElements(); ++k) {
      const int j = row.getIndices()[k];
      if (j >= int_size(integer_) || !integer_[to_size(j)]) continue;
      const double a = std::fabs(row.getElements()[k]);
      const double gap = std::nearbyint(x[j]) - x[j];
      if (gap != 0 && std::floor(x[j]) >= lower[j] && std::ceil(x[j]) <= upper[j]) {
        if (a * std::fabs(gap) > most_moved) {
          most_moved = a * std::fabs(gap);
          rounding = Choice{j, gap < 0 ? -1 : 1, x[j]};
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
    return Choice{j, at_upper ? 1 : -1, at_upper ? v - 0.5 : v + 0.5};
  }

  CbcSimpleInteger *integer_object(int column) const {
    for (int i = 0; i < model_->numberObjects(); ++i) {
      auto *object = dynamic_cast<CbcSimpleInteger *>(model_->objects()[i]);
      if (object != nullptr && object->columnNumber() == column) return object;
    }
    return nullptr;
  }

  std::vector<char> integer_;
};

}  // namespace

CbcObject *new_rounding_gate(CbcModel *model, std::vector<char> integer) {
  return new RoundingGate(model, std::move(integer));
}

}  // namespace tvx
