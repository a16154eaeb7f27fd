// The certificates by which the HiGHS engine judges an LP's answer before it
// reports it: HiGHS judges with absolute tolerances in its own scaled units,
// and on rows of wide range (1e9 beside 1e-3) it answered wrong optima,
// INFEASIBLE and UNBOUNDED on LPs that are neither. Each answer is judged
// in the model's own units, each quantity relative to the terms it is made
// of, so the same model in other units is judged alike; every check reads
// the data once (O(nnz)).
#ifndef TARVEX_ENGINES_HIGHS_CERTIFICATE_H
#define TARVEX_ENGINES_HIGHS_CERTIFICATE_H

#include <string>
#include <vector>

#include "store/store.h"

namespace tvx {

// How far an answer may be off, relative to the terms involved.
struct CertificateTolerance {
  // A bound's or row's violation, relative to the bound (at least 1) or to
  // the row's terms sum |a_ij x_j| and its side.
  double primal = 1e-9;
  // A reduced cost's or dual's product with its distance from the bound or
  // side it pushes on, and the duality gap, relative to the objective's
  // terms sum |c_j x_j| + max |c_j|; a multiplier pushing on a missing
  // bound or side, relative to the terms of its reduced cost.
  double dual = 1e-7;
};

enum class Verdict {
  kCertified,  // the answer proves itself
  kUnproven,   // INFEASIBLE or UNBOUNDED without a proof of its own
  kFailed,     // disproved, or no answer: solve again
};

struct Judgement {
  Verdict verdict = Verdict::kFailed;
  std::string why;  // the failure, for the log; empty when certified
};

// The judgement of r, the answer to lp (continuous variables and linear
// rows only), in the model's units:
//   - OPTIMAL (r.x, r.dual, r.reduced_cost): the point within its bounds
//     and rows, the reduced costs c - A'y with the signs their bounds ask
//     for, complementary slackness and the duality gap;
//   - INFEASIBLE: r.dual_ray a Farkas certificate: y'Ax bounded over the
//     columns' bounds away from where the rows' sides put it; unproven
//     without one;
//   - UNBOUNDED: r.primal_ray a direction of improvement within the
//     bounds' and rows' recession cones, and r.x a point within them;
//     failed when the objective is bounded over the columns' bounds (no
//     ray can improve it), unproven when ray or point are missing;
//   - any other status: failed.
Judgement judge_lp_answer(const Store &lp, const Results &r, const CertificateTolerance &tol);

// Empty when p is a ray of lp: it improves the objective and keeps within
// the recession cones of the bounds and rows (the UNBOUNDED certificate's
// ray), else the first fault.
std::string primal_ray_fault(const Store &lp, const std::vector<double> &p,
                             const CertificateTolerance &tol);

// Whether the objective is bounded over the columns' bounds alone: every
// cost pushes its column toward a finite bound. Such an LP is never
// unbounded.
bool objective_bounded_by_bounds(const Store &lp);

// The measure of the dual quantities at x: the objective's terms
// sum |c_j x_j| and its largest cost.
double objective_size(const Store &lp, const std::vector<double> &x);

// Empty when x keeps to lp's bounds and rows within tol.primal (the primal
// part of the certificate of an optimum), else the first violation.
std::string primal_fault(const Store &lp, const std::vector<double> &x,
                         const CertificateTolerance &tol);

}  // namespace tvx

#endif
