// CBC's integer object of a column, whole at every value of 2^52 or more in
// size. Every double there is whole, but CBC's test rounds value + 0.5, which
// rounds to even: 4529530843237131 came out 4529530843237132, a distance of
// 1, and CBC branched on the column until its bounds met at that value and
// its branch asserted they had not (the process aborted); its check of a
// candidate fixed the column at the next value, where a row of 1.767e-6 x1
// beside terms of 8e9 no longer held.
#ifndef TARVEX_ENGINES_CBC_INTEGER_OBJECT_H
#define TARVEX_ENGINES_CBC_INTEGER_OBJECT_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <CbcModel.hpp>
// After CbcModel.hpp, which it needs.
#include <CbcSimpleInteger.hpp>

#include "core/numeric.h"

namespace tvx {

// 2^52: the doubles of this size or more are 1 or more apart, all whole.
constexpr double kAllWhole = 4503599627370496.0;

class WholeInteger : public CbcSimpleInteger {
 public:
  WholeInteger(CbcModel *model, int column) : CbcSimpleInteger(model, column) {}
  CbcObject *clone() const override { return new WholeInteger(*this); }
  double infeasibility(const OsiBranchingInformation *info, int &way) const override {
    if (std::fabs(value(info)) >= kAllWhole) return 0.0;
    return CbcSimpleInteger::infeasibility(info, way);
  }
  // CBC's check of a candidate fixes the column where this rounds it.
  using CbcSimpleInteger::feasibleRegion;
  double feasibleRegion(OsiSolverInterface *solver,
                        const OsiBranchingInformation *info) const override {
    const double v = value(info);
    if (std::fabs(v) < kAllWhole) return CbcSimpleInteger::feasibleRegion(solver, info);
    solver->setColLower(columnNumber(), v);
    solver->setColUpper(columnNumber(), v);
    return std::fabs(info->solution_[columnNumber()] - v);
  }

 private:
  // The column's value within its bounds.
  double value(const OsiBranchingInformation *info) const {
    const int j = columnNumber();
    return std::min(std::max(info->solution_[j], info->lower_[j]), info->upper_[j]);
  }
};

// Replaces CBC's integer objects (findIntegers) of the columns j with
// integer[j] by WholeInteger ones.
inline void add_whole_integers(CbcModel &cbc, const std::vector<char> &integer) {
  std::vector<std::unique_ptr<CbcObject>> owned;
  std::vector<CbcObject *> objects;
  for (int j = 0; j < int_size(integer); ++j) {
    if (!integer[to_size(j)]) continue;
    owned.emplace_back(new WholeInteger(&cbc, j));
    objects.push_back(owned.back().get());
  }
  // CBC keeps clones, in place of its own objects of the same columns.
  if (!objects.empty()) cbc.addObjects(int_size(objects), objects.data());
}

}  // namespace tvx

#endif
