// Equality rows over integer-valued columns taken together
// (solve/integer_lattice.h): a claim of no integer point only where exact
// integer arithmetic proves it, and the engines' answer on such a model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solve/integer_lattice.h"
#include "solve_fixture.h"

namespace {

using namespace solve_fixture;

// A case's name as its test's name.
template <class Case>
std::string named(const ::testing::TestParamInfo<Case> &case_info) {
  return case_info.param.name;
}

struct Row {
  Terms terms;
  double lb, ub;
};

struct LatticeCase {
  const char *name;
  const char *types;  // per column: 'I' free, 'B', 'N' and 'S' in [1, 10], 'C' free
  std::vector<Row> rows;
  std::vector<int> want;  // the rows found together; empty: no claim
};

Builder built(const LatticeCase &c) {
  Builder b;
  for (const char *t = c.types; *t != '\0'; ++t) {
    switch (*t) {
      case 'B':
        b.var(0, 1, 0, 'B');
        break;
      case 'N':
      case 'S':
        b.var(1, 10, 0, *t);
        break;
      default:
        b.var(-kTvxInfinity, kTvxInfinity, 0, *t);
    }
  }
  for (const Row &r : c.rows) b.row(r.terms, r.lb, r.ub);
  return b;
}

class Lattice : public ::testing::TestWithParam<LatticeCase> {};

TEST_P(Lattice, RowsFoundTogether) {
  const LatticeCase &c = GetParam();
  const Builder b = built(c);
  EXPECT_EQ(tvx::rows_without_common_integer_point(b.store, 1e-6), c.want);
}

constexpr double kInf = kTvxInfinity;
// Large coefficients: once the first row is in echelon form, its pivot's
// value (some 5.6e14) times the second row's entry there (4.2e14) is far
// beyond 64 bits.
constexpr double kA = 281474976710597, kB = 281474976710591;
constexpr double kC = 140737488355333, kD = 140737488355339;

INSTANTIATE_TEST_SUITE_P(
    Systems, Lattice,
    ::testing::Values(
        // x7 odd by the second row, a multiple of 4 by the third; the first
        // has a continuous and a semi-continuous column.
        LatticeCase{"odd_and_multiple_of_four",
                    "IIICSNNIII",
                    {{{{4, -1}, {0, -2}, {7, -1}, {2, -3}, {1, -3}, {3, 1}}, -18, -18},
                     {{{8, 2}, {7, 1}, {1, -2}, {9, -2}}, 1, 1},
                     {{{8, -4}, {7, -3}, {9, 4}}, -4, -4}},
                    {1, 2}},
        // The two rows' sum is even on the left, -1 on the right.
        LatticeCase{"sum_of_two_rows_odd",
                    "SCSBIIII",
                    {{{{3, -2}, {1, -1}, {0, -2}, {2, -2}, {4, -3}, {5, 2}}, 1, kInf},
                     {{{3, -1}, {4, 1}}, 0, kInf},
                     {{{2, -1}, {0, 1}, {3, 3}}, 0, 0},
                     {{{6, 3}, {7, -2}, {5, 1}, {4, -1}}, 2, 2},
                     {{{6, -5}, {7, 4}, {5, 1}, {4, 1}}, -3, -3}},
                    {3, 4}},
        // The same in hundredths, and in other units per row.
        LatticeCase{"decimal",
                    "IIII",
                    {{{{0, 0.02}, {1, 0.01}, {2, -0.02}, {3, -0.02}}, 0.01, 0.01},
                     {{{0, -4e3}, {1, -3e3}, {3, 4e3}}, -4e3, -4e3}},
                    {0, 1}},
        LatticeCase{"decimal_with_a_point",
                    "IIII",
                    {{{{0, 0.02}, {1, 0.01}, {2, -0.02}, {3, -0.02}}, 0.01, 0.01},
                     {{{0, -4e3}, {1, -3e3}, {3, 4e3}}, -1e3, -1e3}},
                    {}},
        // x = 1, y = 0, z = 0, though the rows' gcds are 2 and 3.
        LatticeCase{
            "each_gcd_above_one", "III", {{{{0, 2}, {1, 4}}, 2, 2}, {{{0, 3}, {2, 9}}, 3, 3}}, {}},
        // 6 + 10 - 15 = 1 and w = -1: no two of 6, 10, 15 are coprime.
        LatticeCase{"only_with_every_column",
                    "IIII",
                    {{{{0, 6}, {1, 10}, {2, 15}}, 1, 1}, {{{0, 1}, {1, 1}, {2, 1}, {3, 1}}, 0, 0}},
                    {}},
        // x = 2 c: were c integer, x would be even.
        LatticeCase{"continuous_column_left_out",
                    "IIC",
                    {{{{0, 1}, {1, 2}}, 1, 1}, {{{0, 1}, {2, -2}}, 0, 0}},
                    {}},
        LatticeCase{"semi_continuous_column_left_out",
                    "IIS",
                    {{{{0, 1}, {1, 2}}, 1, 1}, {{{0, 1}, {2, -2}}, 0, 0}},
                    {}},
        // A semi-integer column is 0 or an integer: it takes part.
        LatticeCase{"semi_integer_column_taken",
                    "IIN",
                    {{{{0, 1}, {1, 2}}, 1, 1}, {{{0, 1}, {2, -2}}, 0, 0}},
                    {0, 1}},
        // 2 x + 2 y within [1.5, 2.5] holds 2 only; with x == y, x = 1/2.
        LatticeCase{"range_of_one_multiple",
                    "II",
                    {{{{0, 2}, {1, 2}}, 1.5, 2.5}, {{{0, 1}, {1, -1}}, 0, 0}},
                    {0, 1}},
        // 2 x + 2 y within [1.5, 4.5] holds 2 and 4, and x = y = 1 the latter.
        LatticeCase{"range_of_two_multiples",
                    "II",
                    {{{{0, 2}, {1, 2}}, 1.5, 4.5}, {{{0, 1}, {1, -1}}, 0, 0}},
                    {}},
        // A side within the tolerance of a multiple is met there only:
        // x + y == 1 with x == y. One beyond it is divisible_sides's.
        LatticeCase{"side_within_tolerance",
                    "II",
                    {{{{0, 2}, {1, 2}}, 2 + 1e-7, 2 + 1e-7}, {{{0, 1}, {1, -1}}, 0, 0}},
                    {0, 1}},
        LatticeCase{"side_beyond_tolerance",
                    "II",
                    {{{{0, 2}, {1, 2}}, 2 + 1e-5, 2 + 1e-5}, {{{0, 1}, {1, -1}}, 0, 0}},
                    {}},
        // x1 odd, x2 as x1, x2 even: the first and last rows meet through
        // the second.
        LatticeCase{"joined_through_another_row",
                    "IIIII",
                    {{{{0, 2}, {1, 1}}, 1, 1},
                     {{{1, 1}, {2, -1}, {3, -2}}, 0, 0},
                     {{{2, 1}, {4, 2}}, 0, 0}},
                    {0, 1, 2}},
        // Rows with no column in common are judged apart.
        LatticeCase{"apart", "IIII", {{{{0, 2}, {1, 1}}, 1, 1}, {{{2, 4}, {3, 1}}, 0, 0}}, {}},
        // Dependent rows: the third is the first minus the second, its side
        // 1 short.
        LatticeCase{"dependent_rows_short",
                    "III",
                    {{{{0, 1}, {1, 1}}, 3, 3}, {{{1, 1}, {2, 1}}, 2, 2}, {{{0, 1}, {2, -1}}, 2, 2}},
                    {0, 1, 2}},
        LatticeCase{"dependent_rows_met",
                    "III",
                    {{{{0, 1}, {1, 1}}, 3, 3}, {{{1, 1}, {2, 1}}, 2, 2}, {{{0, 1}, {2, -1}}, 1, 1}},
                    {}},
        // x = y = 1 meets both; the arithmetic overflows, and nothing is
        // claimed.
        LatticeCase{
            "overflow",
            "II",
            {{{{0, kA}, {1, kB}}, kA + kB, kA + kB}, {{{0, kC}, {1, kD}}, kC + kD, kC + kD}},
            {}},
        // The same pattern small: x = y = 1, then an odd side breaks it.
        LatticeCase{"small_met", "II", {{{{0, 7}, {1, 5}}, 12, 12}, {{{0, 3}, {1, 4}}, 7, 7}}, {}},
        LatticeCase{
            "small_broken", "II", {{{{0, 7}, {1, 5}}, 12, 12}, {{{0, 3}, {1, 4}}, 8, 8}}, {0, 1}}),
    named<LatticeCase>);

struct Path {
  const char *name;
  tvx::Engines engines;
  bool callback;
};

class LatticeOnEveryPath : public ::testing::TestWithParam<Path> {};

// Over free integers a search never ends: each path answers without one,
// within a time limit that a search would reach.
TEST_P(LatticeOnEveryPath, AnsweredInfeasible) {
  Builder b;
  for (int j = 0; j < 4; ++j) b.var(-kTvxInfinity, kTvxInfinity, j % 2 == 0 ? 1 : -1, 'I');
  b.row({{0, 2}, {1, 1}, {2, -2}, {3, -2}}, 1, 1);
  b.row({{0, -4}, {1, -3}, {3, 4}}, -4, -4);
  const tvx::SolveOutcome out =
      solve(b.store, {{"MaxTime", 20}}, GetParam().callback, std::string(), GetParam().engines);
  ASSERT_EQ(out.code, TVX_ERROR_OKAY);
  EXPECT_EQ(out.results.status, TVX_STATUS_INFEASIBLE);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, LatticeOnEveryPath,
    ::testing::Values(Path{"highs", {&tvx::highs_engine(), nullptr, nullptr}, false},
                      Path{"cbc", {&tvx::cbc_engine(), &tvx::cbc_engine(), nullptr}, false},
                      Path{"callback", {&tvx::cbc_engine(), &tvx::cbc_engine(), nullptr}, true}),
    named<Path>);

}  // namespace
