// Sides of rows over integer columns (divisibility.h).
#include "solve/divisibility.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "core/numeric.h"

namespace tvx {

double coefficient_gcd(const int *ind, const double *val, int length,
                       const std::vector<char> &integer) {
  constexpr double kExact = 9007199254740992.0;  // 2^53
  constexpr int kDecimals = 6;
  for (int e = 0; e < length; ++e) {
    if (val[e] != 0 && !integer[to_size(ind[e])]) return 0;
  }
  double unit = 1;
  for (int k = 0; k <= kDecimals; ++k, unit *= 10) {
    std::int64_t g = 0;
    bool integral = true;
    for (int e = 0; e < length && integral; ++e) {
      const double a = std::fabs(val[e]) * unit;
      if (a == 0) continue;
      const double near = std::nearbyint(a);
      integral = std::fabs(a - near) <= 1e-9 * a && near < kExact;
      if (integral) g = std::gcd(g, static_cast<std::int64_t>(near));
    }
    if (integral) return static_cast<double>(g) / unit;
  }
  return 0;
}

bool divisible_sides(const int *ind, const double *val, int length,
                     const std::vector<char> &integer, double tolerance, double &lb, double &ub) {
  const double g = coefficient_gcd(ind, val, length, integer);
  if (g == 0) return true;
  const auto multiple = [g, tolerance](double side, bool up) {
    const double near = std::nearbyint(side / g) * g;
    if (std::fabs(side - near) <= std::max(tolerance, 1e-15 * std::fabs(side))) return near;
    return (up ? std::ceil(side / g) : std::floor(side / g)) * g;
  };
  if (std::isfinite(lb)) lb = multiple(lb, true);
  if (std::isfinite(ub)) ub = multiple(ub, false);
  return lb <= ub;
}

std::vector<char> integer_columns(const Store &model) {
  std::vector<char> integer(to_size(model.num_vars()), 0);
  for (std::size_t j = 0; j < integer.size(); ++j) {
    const char type = model.vars().type[j];
    integer[j] = static_cast<char>(type == 'I' || type == 'B' || type == 'N');
  }
  return integer;
}

int row_without_integer_point(const Store &model, double tolerance) {
  const std::vector<char> integer = integer_columns(model);
  const Rows &rows = model.rows();
  for (int i = 0; i < model.num_rows(); ++i) {
    double lb = finite_or_inf(rows.lhs[to_size(i)]), ub = finite_or_inf(rows.rhs[to_size(i)]);
    // One side only: there is always a multiple beyond it.
    if (!std::isfinite(lb) || !std::isfinite(ub)) continue;
    if (!divisible_sides(rows.terms.index(i), rows.terms.value(i), rows.terms.length(i), integer,
                         tolerance, lb, ub)) {
      return i;
    }
  }
  return -1;
}

}  // namespace tvx
