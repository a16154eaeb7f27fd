// The certificates of an LP's answer (certificate.h).
#include "engines/highs/certificate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/numeric.h"

namespace tvx {
namespace {

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string column_text(int j) { return "column " + std::to_string(j); }
std::string row_text(int i) { return "row " + std::to_string(i); }

Judgement verdict(Verdict v, std::string why) { return Judgement{v, std::move(why)}; }

// +1 where a positive multiplier holds the point at a lower bound or side
// (a minimisation), -1 where it holds it at an upper one.
double lower_sign(const Store &lp) { return lp.sense() == TVX_MINIMIZE ? 1.0 : -1.0; }

// Per row, A v and the size of its terms, sum |a_ij v_j|.
struct RowSums {
  std::vector<double> value, size;
};

RowSums row_sums(const Store &lp, const std::vector<double> &v) {
  const SparseList &terms = lp.rows().terms;
  RowSums out{std::vector<double>(to_size(lp.num_rows()), 0.0),
              std::vector<double>(to_size(lp.num_rows()), 0.0)};
  for (int i = 0; i < lp.num_rows(); ++i) {
    const int *index = terms.index(i);
    const double *value = terms.value(i);
    for (int e = 0; e < terms.length(i); ++e) {
      const double t = value[e] * v[to_size(index[e])];
      out.value[to_size(i)] += t;
      out.size[to_size(i)] += std::fabs(t);
    }
  }
  return out;
}

// Per column, A'y and the size of its terms, sum |a_ij y_i|.
RowSums column_sums(const Store &lp, const std::vector<double> &y) {
  const SparseList &terms = lp.rows().terms;
  RowSums out{std::vector<double>(to_size(lp.num_vars()), 0.0),
              std::vector<double>(to_size(lp.num_vars()), 0.0)};
  for (int i = 0; i < lp.num_rows(); ++i) {
    const int *index = terms.index(i);
    const double *value = terms.value(i);
    const double yi = y[to_size(i)];
    if (yi == 0) continue;
    for (int e = 0; e < terms.length(i); ++e) {
      const double t = value[e] * yi;
      out.value[to_size(index[e])] += t;
      out.size[to_size(index[e])] += std::fabs(t);
    }
  }
  return out;
}

// Column j's bounds as the engine states them in an LP: a semi-continuous
// or semi-integer column whose interval holds 0 is an ordinary one, one
// whose interval is empty is fixed at 0.
bool fixed_at_zero(const Store &lp, int j) {
  const Vars &v = lp.vars();
  const char type = v.type[to_size(j)];
  return (type == 'S' || type == 'N') && (v.solve_lb(j) > v.solve_ub(j) || v.solve_lb(j) == kInf);
}
double col_lower(const Store &lp, int j) {
  return fixed_at_zero(lp, j) ? 0 : lp.vars().solve_lb(j);
}
double col_upper(const Store &lp, int j) {
  return fixed_at_zero(lp, j) ? 0 : lp.vars().solve_ub(j);
}

double row_lower(const Store &lp, int i) { return finite_or_inf(lp.rows().lhs[to_size(i)]); }
double row_upper(const Store &lp, int i) { return finite_or_inf(lp.rows().rhs[to_size(i)]); }

// How far row i may miss its sides: tol relative to its terms and its
// largest finite side.
double row_slack(const Store &lp, int i, double size, double tol) {
  double side = 0;
  for (const double s : {row_lower(lp, i), row_upper(lp, i)}) {
    if (std::isfinite(s)) side = std::max(side, std::fabs(s));
  }
  return tol * (size + side);
}

double largest_cost(const Store &lp) {
  double largest = 0;
  for (const double c : lp.vars().obj) largest = std::max(largest, std::fabs(c));
  return largest;
}

// The duality gap's terms: c'x, then -y_i side_i and -d_j bound_j for each
// multiplier at its finite side or bound.
struct Gap {
  double sum = 0;
  double size = 0;  // of the multipliers' terms
  void add(double term) {
    sum += term;
    size += std::fabs(term);
  }
};

// What the optimum's row multipliers y break: a dual pushing on a missing
// side beyond noise, or one whose row stands off the side it pushes on.
// Noise on a missing side is set to 0 in y, so that the reduced costs are
// judged without it.
std::string row_dual_fault(const Store &lp, const RowSums &a, std::vector<double> &y,
                           const CertificateTolerance &tol, double size, Gap &gap) {
  const double sign = lower_sign(lp), cost_size = largest_cost(lp);
  const SparseList &terms = lp.rows().terms;
  for (int i = 0; i < lp.num_rows(); ++i) {
    const double yi = y[to_size(i)];
    if (yi == 0) continue;
    const double side = sign * yi > 0 ? row_lower(lp, i) : row_upper(lp, i);
    if (!std::isfinite(side)) {
      double widest = 0;
      for (int e = 0; e < terms.length(i); ++e)
        widest = std::max(widest, std::fabs(terms.value(i)[e]));
      if (std::fabs(yi) * widest > tol.dual * cost_size) {
        return row_text(i) + "'s dual " + number(yi) + " pushes on its missing side";
      }
      y[to_size(i)] = 0;
      continue;
    }
    const double off = std::fabs(yi * (a.value[to_size(i)] - side));
    const double slack = row_slack(lp, i, a.size[to_size(i)], tol.primal);
    if (off > tol.dual * size + std::fabs(yi) * slack) {
      return row_text(i) + "'s dual " + number(yi) + " stands on a row " +
             number(a.value[to_size(i)] - side) + " off its side";
    }
    gap.add(-yi * side);
  }
  return std::string();
}

// What the optimum's reduced costs d break: d = c - A'y, a reduced cost
// pushing on a missing bound, or one whose column stands off its bound.
std::string column_dual_fault(const Store &lp, const std::vector<double> &x, const RowSums &aty,
                              const std::vector<double> &d, const CertificateTolerance &tol,
                              double size, Gap &gap) {
  const double sign = lower_sign(lp);
  const Vars &v = lp.vars();
  for (int j = 0; j < lp.num_vars(); ++j) {
    const std::size_t k = to_size(j);
    const double lb = col_lower(lp, j), ub = col_upper(lp, j);
    const double weight = std::fabs(v.obj[k]) + aty.size[k];
    const double span = ub - lb < kInf ? ub - lb : std::fabs(x[k]) + 1;
    if (std::fabs(d[k] - (v.obj[k] - aty.value[k])) > tol.dual * (weight + size / span)) {
      return column_text(j) + "'s reduced cost " + number(d[k]) + " is not c - A'y";
    }
    if (d[k] == 0) continue;
    const double bound = sign * d[k] > 0 ? lb : ub;
    if (!std::isfinite(bound)) {
      if (std::fabs(d[k]) > tol.dual * weight) {
        return column_text(j) + "'s reduced cost " + number(d[k]) + " pushes on its missing bound";
      }
      continue;
    }
    if (std::fabs(d[k] * (x[k] - bound)) > tol.dual * size) {
      return column_text(j) + "'s reduced cost " + number(d[k]) + " stands on a value " +
             number(x[k] - bound) + " off its bound";
    }
    gap.add(-d[k] * bound);
  }
  return std::string();
}

Judgement optimum(const Store &lp, const Results &r, const CertificateTolerance &tol) {
  if (!r.x || !r.dual || !r.reduced_cost) return verdict(Verdict::kFailed, "no point or duals");
  const std::vector<double> &x = *r.x;
  std::string fault = primal_fault(lp, x, tol);
  if (!fault.empty()) return verdict(Verdict::kFailed, fault);
  const double size = objective_size(lp, x);
  Gap gap;
  std::vector<double> y = *r.dual;
  fault = row_dual_fault(lp, row_sums(lp, x), y, tol, size, gap);
  if (fault.empty()) {
    fault = column_dual_fault(lp, x, column_sums(lp, y), *r.reduced_cost, tol, size, gap);
  }
  if (!fault.empty()) return verdict(Verdict::kFailed, fault);
  double primal = 0;
  for (int j = 0; j < lp.num_vars(); ++j) primal += lp.vars().obj[to_size(j)] * x[to_size(j)];
  const double closes = primal + gap.sum;
  if (std::fabs(closes) > tol.dual * (size + gap.size)) {
    return verdict(Verdict::kFailed, "the duality gap is " + number(closes));
  }
  return verdict(Verdict::kCertified, std::string());
}

// Whether sigma y proves lp infeasible (Farkas): over the rows' sides
// sigma y'Ax is at least low, over the columns' bounds at most high, and
// low exceeds high by more than the rounding of their terms. A column whose
// A'y cancels to noise counts as absent where its bound is infinite.
bool farkas_holds(const Store &lp, const std::vector<double> &y, const RowSums &aty, double sigma,
                  const CertificateTolerance &tol) {
  double low = 0, high = 0, size = 0;
  for (int i = 0; i < lp.num_rows(); ++i) {
    const double yi = sigma * y[to_size(i)];
    if (yi == 0) continue;
    const double side = yi > 0 ? row_lower(lp, i) : row_upper(lp, i);
    if (!std::isfinite(side)) return false;
    low += yi * side;
    size += std::fabs(yi * side);
  }
  for (int j = 0; j < lp.num_vars(); ++j) {
    const double dj = sigma * aty.value[to_size(j)];
    if (dj == 0) continue;
    const double bound = dj > 0 ? col_upper(lp, j) : col_lower(lp, j);
    if (!std::isfinite(bound)) {
      if (std::fabs(dj) > tol.primal * aty.size[to_size(j)]) return false;
      continue;
    }
    high += dj * bound;
    size += std::fabs(dj * bound);
  }
  return low - high > tol.primal * size;
}

Judgement infeasibility(const Store &lp, const Results &r, const CertificateTolerance &tol) {
  if (!r.dual_ray) return verdict(Verdict::kUnproven, "no dual ray");
  const RowSums aty = column_sums(lp, *r.dual_ray);
  for (const double sigma : {1.0, -1.0}) {
    if (farkas_holds(lp, *r.dual_ray, aty, sigma, tol)) {
      return verdict(Verdict::kCertified, std::string());
    }
  }
  // A ray whose margin is lost in its terms' rounding says the rows miss by
  // no more than the tolerance: a point within it may well exist.
  return verdict(Verdict::kFailed, "the dual ray proves no infeasibility");
}

// Empty when p improves the objective and keeps within the recession cones
// of the bounds and rows (an entry within noise of the largest counts as 0).
std::string ray_fault(const Store &lp, const std::vector<double> &p,
                      const CertificateTolerance &tol) {
  const Vars &v = lp.vars();
  double gain = 0, size = 0, largest = 0;
  for (int j = 0; j < lp.num_vars(); ++j) {
    gain -= lower_sign(lp) * v.obj[to_size(j)] * p[to_size(j)];
    size += std::fabs(v.obj[to_size(j)] * p[to_size(j)]);
    largest = std::max(largest, std::fabs(p[to_size(j)]));
  }
  if (!(gain > tol.dual * size)) return "the primal ray does not improve the objective";
  for (int j = 0; j < lp.num_vars(); ++j) {
    const double pj = p[to_size(j)];
    if ((pj > tol.primal * largest && std::isfinite(col_upper(lp, j))) ||
        (pj < -tol.primal * largest && std::isfinite(col_lower(lp, j)))) {
      return "the primal ray leaves " + column_text(j) + "'s bounds";
    }
  }
  const RowSums a = row_sums(lp, p);
  for (int i = 0; i < lp.num_rows(); ++i) {
    const double q = a.value[to_size(i)], noise = tol.primal * a.size[to_size(i)];
    if ((q > noise && std::isfinite(row_upper(lp, i))) ||
        (q < -noise && std::isfinite(row_lower(lp, i)))) {
      return "the primal ray leaves " + row_text(i);
    }
  }
  return std::string();
}

Judgement unboundedness(const Store &lp, const Results &r, const CertificateTolerance &tol) {
  if (objective_bounded_by_bounds(lp)) {
    return verdict(Verdict::kFailed, "the objective is bounded over the columns' bounds");
  }
  if (!r.primal_ray) return verdict(Verdict::kUnproven, "no primal ray");
  if (!r.x) return verdict(Verdict::kUnproven, "no point");
  std::string fault = ray_fault(lp, *r.primal_ray, tol);
  if (!fault.empty()) return verdict(Verdict::kFailed, fault);
  fault = primal_fault(lp, *r.x, tol);
  if (!fault.empty()) return verdict(Verdict::kUnproven, "the point: " + fault);
  return verdict(Verdict::kCertified, std::string());
}

}  // namespace

std::string primal_ray_fault(const Store &lp, const std::vector<double> &p,
                             const CertificateTolerance &tol) {
  return ray_fault(lp, p, tol);
}

double objective_size(const Store &lp, const std::vector<double> &x) {
  double size = largest_cost(lp);
  for (int j = 0; j < lp.num_vars(); ++j)
    size += std::fabs(lp.vars().obj[to_size(j)] * x[to_size(j)]);
  return size;
}

std::string primal_fault(const Store &lp, const std::vector<double> &x,
                         const CertificateTolerance &tol) {
  for (int j = 0; j < lp.num_vars(); ++j) {
    const double xj = x[to_size(j)], lb = col_lower(lp, j), ub = col_upper(lp, j);
    if (!std::isfinite(xj)) return column_text(j) + " has no finite value";
    if (xj < lb - tol.primal * std::max(1.0, std::fabs(lb)) ||
        xj > ub + tol.primal * std::max(1.0, std::fabs(ub))) {
      return column_text(j) + " = " + number(xj) + " lies outside its bounds";
    }
  }
  const RowSums a = row_sums(lp, x);
  for (int i = 0; i < lp.num_rows(); ++i) {
    const double value = a.value[to_size(i)];
    const double slack = row_slack(lp, i, a.size[to_size(i)], tol.primal);
    const double miss = std::max(row_lower(lp, i) - value, value - row_upper(lp, i));
    if (miss > slack) return row_text(i) + " is violated by " + number(miss);
  }
  return std::string();
}

bool objective_bounded_by_bounds(const Store &lp) {
  const double sign = lower_sign(lp);
  for (int j = 0; j < lp.num_vars(); ++j) {
    const double c = sign * lp.vars().obj[to_size(j)];
    if ((c > 0 && !std::isfinite(col_lower(lp, j))) ||
        (c < 0 && !std::isfinite(col_upper(lp, j)))) {
      return false;
    }
  }
  return true;
}

Judgement judge_lp_answer(const Store &lp, const Results &r, const CertificateTolerance &tol) {
  switch (r.status) {
    case TVX_STATUS_OPTIMAL:
      return optimum(lp, r, tol);
    case TVX_STATUS_INFEASIBLE:
      return infeasibility(lp, r, tol);
    case TVX_STATUS_UNBOUNDED:
      return unboundedness(lp, r, tol);
    default:
      return verdict(Verdict::kFailed, "no answer");
  }
}

}  // namespace tvx
