// The certificate the HiGHS engine asks of an LP's answer: judged in the
// model's units, relative to the terms involved, so that a row of 1e8 beside
// 1 is judged like any other.
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "engines/highs/certificate.h"
#include "solve_fixture.h"
#include "tarvex.h"

namespace {

using namespace solve_fixture;
using tvx::Verdict;

// One LP answer as the HiGHS engine might return it, with the verdict judge_lp_answer should reach
// on it; an empty vector stands for a value the answer does not carry.
struct CertificateCase {
  const char *name;
  // The side scales with the coefficients, so the duals scale by 1 / unit: at unit 1e-3 the dual
  // 1e-8 becomes 1e-5, as the optimum_in_other_units case gives, while the reduced costs stay as
  // they are.
  double unit;  // the row as a * unit: x + 1e8 y >= 1e8 in other units
  // A TVX_STATUS_* value; the cases pair optimal with a point and duals, infeasible with a dual
  // ray and unbounded with a point.
  int status;
  std::vector<double> x, dual, reduced_cost, dual_ray;
  Verdict want;
};

class LpCertificate : public ::testing::TestWithParam<CertificateCase> {};

// min x + y, x + 1e8 y >= 1e8 over [0, 2]: y = 1, x = 0, dual 1e-8.
TEST_P(LpCertificate, JudgesTheAnswer) {
  const CertificateCase &c = GetParam();
  Builder b;
  b.var(0, 2, 1);
  b.var(0, 2, 1);
  // Only a lower side: the upper is kTvxInfinity, so the row's dual must not be negative at the
  // optimum.
  b.row({{0, c.unit}, {1, 1e8 * c.unit}}, 1e8 * c.unit, kTvxInfinity);
  tvx::Results r;
  r.status = c.status;
  // Fills an optional only from a nonempty vector, so a case such as no_duals reaches the judge
  // with the value absent rather than present and empty.
  const auto set = [](std::optional<std::vector<double>> &to, const std::vector<double> &v) {
    if (!v.empty()) to = v;
  };
  set(r.x, c.x);
  set(r.dual, c.dual);
  set(r.reduced_cost, c.reduced_cost);
  set(r.dual_ray, c.dual_ray);
  // Only the verdict is compared, under the default tolerances.
  EXPECT_EQ(tvx::judge_lp_answer(b.store, r, tvx::CertificateTolerance()).verdict, c.want);
}

// In the optimum, the reduced costs are c - A^T y: 1 - 1 * 1e-8 for x and 1 - 1e8 * 1e-8 = 0 for
// y. With dual 0 they become (1, 1), and y = 1 lies strictly inside [0, 2], so its reduced cost of
// 1 is off any bound.
INSTANTIATE_TEST_SUITE_P(
    Cases, LpCertificate,
    ::testing::Values(CertificateCase{"optimum",
                                      1,
                                      TVX_STATUS_OPTIMAL,
                                      {0, 1},
                                      {1e-8},
                                      {1 - 1e-8, 0},
                                      {},
                                      Verdict::kCertified},
                      CertificateCase{"optimum_in_other_units",
                                      1e-3,
                                      TVX_STATUS_OPTIMAL,
                                      {0, 1},
                                      {1e-5},
                                      {1 - 1e-8, 0},
                                      {},
                                      Verdict::kCertified},
                      CertificateCase{"point_outside_the_row",
                                      1,
                                      TVX_STATUS_OPTIMAL,
                                      {0, 0.999},
                                      {1e-8},
                                      {1 - 1e-8, 0},
                                      {},
                                      Verdict::kFailed},
                      CertificateCase{"reduced_cost_not_c_minus_aty",
                                      1,
                                      TVX_STATUS_OPTIMAL,
                                      {0, 1},
                                      {1e-8},
                                      {0.5, 0},
                                      {},
                                      Verdict::kFailed},
                      CertificateCase{"reduced_cost_off_its_bound",
                                      1,
                                      TVX_STATUS_OPTIMAL,
                                      {0, 1},
                                      {0},
                                      {1, 1},
                                      {},
                                      Verdict::kFailed},
                      CertificateCase{
                          "no_duals", 1, TVX_STATUS_OPTIMAL, {0, 1}, {}, {}, {}, Verdict::kFailed},
                      CertificateCase{"infeasible_without_a_ray",
                                      1,
                                      TVX_STATUS_INFEASIBLE,
                                      {},
                                      {},
                                      {},
                                      {},
                                      Verdict::kUnproven},
                      CertificateCase{"infeasible_by_a_ray_that_proves_nothing",
                                      1,
                                      TVX_STATUS_INFEASIBLE,
                                      {},
                                      {},
                                      {},
                                      {1},
                                      Verdict::kFailed},
                      CertificateCase{"unbounded_within_bounds",
                                      1,
                                      TVX_STATUS_UNBOUNDED,
                                      {0, 1},
                                      {},
                                      {},
                                      {},
                                      Verdict::kFailed}),
    [](const ::testing::TestParamInfo<CertificateCase> &c) { return c.param.name; });

// x in [0, 1] and x >= 2: the dual ray 1 proves it, at any scale.
TEST(LpCertificate, FarkasRayProvesInfeasibility) {
  // The ray stays -3 at every unit, so the verdict has to hold however large or small the row's
  // coefficient and side are.
  for (const double unit : {1.0, 1e-6, 1e9}) {
    Builder b;
    b.var(0, 1, 1);
    b.row({{0, unit}}, 2 * unit, kTvxInfinity);
    tvx::Results r;
    r.status = TVX_STATUS_INFEASIBLE;
    r.dual_ray = std::vector<double>{-3.0};
    // Streaming unit names the scale that failed.
    EXPECT_EQ(tvx::judge_lp_answer(b.store, r, tvx::CertificateTolerance()).verdict,
              Verdict::kCertified)
        << unit;
  }
}

// min -x, x - y <= 1 over x, y >= 0: the ray (1, 1) from (1, 0).
TEST(LpCertificate, PrimalRayAndPointProveUnboundedness) {
  Builder b;
  b.var(0, kTvxInfinity, -1);
  b.var(0, kTvxInfinity, 0);
  // Only an upper side, 1; the variables have no upper bound, so the objective -x can fall without
  // end.
  b.row({{0, 1}, {1, -1}}, -kTvxInfinity, 1);
  tvx::Results r;
  r.status = TVX_STATUS_UNBOUNDED;
  // The point meets the row exactly: 1 - 0 = 1.
  r.x = std::vector<double>{1, 0};
  // Along (1, 1), x - y stays at 1 and both variables grow, while the objective falls by 1 per
  // step.
  r.primal_ray = std::vector<double>{1, 1};
  EXPECT_EQ(tvx::judge_lp_answer(b.store, r, tvx::CertificateTolerance()).verdict,
            Verdict::kCertified);
  r.primal_ray = std::vector<double>{1, 0};  // leaves the row
  EXPECT_EQ(tvx::judge_lp_answer(b.store, r, tvx::CertificateTolerance()).verdict,
            Verdict::kFailed);
}

}  // namespace
