// The checked CLP of the CBC search on an LP whose one point pays a cost of
// 7.8e16 (x5 = 5), which CLP's dual simplex finds infeasible: asked again
// without its costs, it is solved, beyond a cutoff below 0 too.
#include <gtest/gtest.h>

#include <vector>

#include <CoinPackedMatrix.hpp>

#include "engines/cbc/checked_lp.h"

namespace {

struct CheckedCase {
  const char *name;
  double x5_upper;  // below 5 the LP has no point
  double cutoff;    // the dual objective limit CBC sets
  bool feasible;
};

class CheckedLp : public ::testing::TestWithParam<CheckedCase> {};

TEST_P(CheckedLp, LargeCostLeavesFeasibilityAlone) {
  const CheckedCase &c = GetParam();
  const double inf = COIN_DBL_MAX;
  // The relaxation as the CBC formulation states it: x6 is a switch, x7 its
  // complement, x8 an indicator's slack; x9 is fixed and moves the optimum
  // below 0, 3.90625e17 - 1e18.
  const std::vector<double> col_lb{0, 0, 0, 0, -inf, 0, 0, 0, 0, 1};
  const std::vector<double> col_ub{4, 1, 1, 4, 1, c.x5_upper, 1, 1, inf, 1};
  const std::vector<double> cost{-23.4375,  -2.34375, 0.0015625, 7.8125e-8, -0.234375,
                                 7.8125e16, 0,        0,         0,         -1e18};
  const std::vector<std::vector<std::pair<int, double>>> rows{{{2, 1}, {4, 3}, {5, 1}},
                                                              {{0, -1}, {1, 3}, {2, -1}, {4, 2}},
                                                              {{2, 2}},
                                                              {{6, 1}, {7, 1}},
                                                              {{0, 1}, {6, -1}},
                                                              {{0, 1}, {6, -4}},
                                                              {{2, -3}, {4, 1}, {8, 1}}};
  const std::vector<double> row_lb{6, -inf, -2, 1, 0, -inf, -6};
  const std::vector<double> row_ub{6, -5, inf, 1, inf, 0, inf};
  CoinPackedMatrix matrix(false, 0, 0);
  matrix.setDimensions(0, static_cast<int>(cost.size()));
  for (const auto &row : rows) {
    std::vector<int> index;
    std::vector<double> value;
    for (const auto &[j, a] : row) {
      index.push_back(j);
      value.push_back(a);
    }
    matrix.appendRow(static_cast<int>(index.size()), index.data(), value.data());
  }
  tvx::CheckedClp lp;
  lp.messageHandler()->setLogLevel(0);
  lp.loadProblem(matrix, col_lb.data(), col_ub.data(), cost.data(), row_lb.data(), row_ub.data());
  lp.setDblParam(OsiDualObjectiveLimit, c.cutoff);
  lp.resolve();
  if (!c.feasible) {
    EXPECT_TRUE(lp.isProvenPrimalInfeasible());
    return;
  }
  ASSERT_TRUE(lp.isProvenOptimal());
  const double optimum = 5 * 7.8125e16 - 4 * 23.4375 + 0.0015625 - 1e18;
  EXPECT_NEAR(lp.getObjValue(), optimum, 1e-12 * -optimum);
  EXPECT_DOUBLE_EQ(lp.getColSolution()[5], 5);
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckedLp,
                         ::testing::Values(CheckedCase{"no_cutoff", 5, COIN_DBL_MAX, true},
                                           CheckedCase{"cutoff_below_zero", 5, -1e17, true},
                                           CheckedCase{"no_point", 4.9, COIN_DBL_MAX, false}),
                         [](const ::testing::TestParamInfo<CheckedCase> &c) {
                           return c.param.name;
                         });

}  // namespace
