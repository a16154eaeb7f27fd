// Sides of rows over integer columns (divisibility.h).
#include "solve/divisibility.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "core/numeric.h"

namespace tvx {

// Returns the smallest power of ten, from 1 up to 1e6, that turns every nonzero coefficient into
// an integer within a relative 1e-9 and below kExactInteger. It returns 0 when a nonzero term is
// on a non-integer column or when no such power exists. For example, 0.5 and 1.25 fail at 1 and at
// 10, and pass at 100.
double integer_unit(const int *ind, const double *val, int length,
                    const std::vector<char> &integer) {
  constexpr int kDecimals = 6;
  for (int e = 0; e < length; ++e) {
    if (val[e] != 0 && !integer[to_size(ind[e])]) return 0;
  }
  double unit = 1;
  for (int k = 0; k <= kDecimals; ++k, unit *= 10) {
    bool integral = true;
    for (int e = 0; e < length && integral; ++e) {
      const double a = std::fabs(val[e]) * unit;
      if (a == 0) continue;
      const double near = std::nearbyint(a);
      integral = std::fabs(a - near) <= 1e-9 * a && near < kExactInteger;
    }
    if (integral) return unit;
  }
  return 0;
}

// Gives the gcd of the coefficients in the row's own scale: at unit 100, 0.5 and 1.25 become 50
// and 125, whose gcd is 25, so the result is 0.25. It is 0 when integer_unit gives 0 or when every
// coefficient is zero.
double coefficient_gcd(const int *ind, const double *val, int length,
                       const std::vector<char> &integer) {
  const double unit = integer_unit(ind, val, length, integer);
  if (unit == 0) return 0;
  std::int64_t g = 0;
  for (int e = 0; e < length; ++e) {
    g = std::gcd(g, static_cast<std::int64_t>(std::nearbyint(std::fabs(val[e]) * unit)));
  }
  return static_cast<double>(g) / unit;
}

namespace {

// Moves lb and ub to values of a.x = m + w, m a multiple of g and w within
// [low, high] (high - low < g), as divisible_sides says.
bool within_windows(double g, double low, double high, double tolerance, double &lb, double &ub) {
  // A side within tolerance of a multiple of g snaps to it, so rounding noise such as 6.0000000001
  // with g 3 is not pushed on to the next multiple.
  const auto multiple = [g, tolerance](double side, bool up) {
    const double near = std::nearbyint(side / g) * g;
    if (std::fabs(side - near) <= std::max(tolerance, 1e-15 * std::fabs(side))) return near;
    return (up ? std::ceil(side / g) : std::floor(side / g)) * g;
  };
  if (std::isfinite(lb)) {
    // m is the lowest multiple whose window m + [low, high] reaches lb. When m was snapped below
    // lb - high, lb moves down to m + high, which is within the tolerance.
    const double m = multiple(lb - high, true);
    lb = m < lb - high ? m + high : std::max(lb, m + low);
  }
  if (std::isfinite(ub)) {
    const double m = multiple(ub - low, false);
    ub = m > ub - low ? m + low : std::min(ub, m + high);
  }
  // For example, with g 3, window [0, 0] and sides [4, 5], lb rises to 6 and ub falls to 3, so no
  // point lies between them.
  return lb <= ub;
}

}  // namespace

bool divisible_sides(const int *ind, const double *val, int length,
                     const std::vector<char> &integer, double tolerance, double &lb, double &ub) {
  const double g = coefficient_gcd(ind, val, length, integer);
  // Without a gcd the sides are left unchanged and the row counts as having a point.
  if (g == 0) return true;
  return within_windows(g, 0, 0, tolerance, lb, ub);
}

bool divisible_sides(const int *ind, const double *val, int length,
                     const std::vector<char> &integer, const std::vector<double> &lb_of,
                     const std::vector<double> &ub_of, double tolerance, double &lb, double &ub) {
  // The integer terms from the smallest coefficient up, so that the
  // window takes the fewest of them.
  std::vector<int> lattice, window;
  for (int e = 0; e < length; ++e) {
    if (val[e] == 0) continue;
    (integer[to_size(ind[e])] ? lattice : window).push_back(e);
  }
  std::sort(lattice.begin(), lattice.end(),
            [val](int a, int b) { return std::fabs(val[a]) < std::fabs(val[b]); });
  // [low, high] is the range of the window terms' sum over their columns' bounds, and it widens as
  // lattice terms move into the window.
  double low = 0, high = 0;
  const auto widen = [&](int e) {
    const double a = val[e], l = lb_of[to_size(ind[e])], u = ub_of[to_size(ind[e])];
    low += a > 0 ? a * l : a * u;
    high += a > 0 ? a * u : a * l;
  };
  for (int e : window) widen(e);
  for (std::size_t taken = 0; taken < lattice.size(); ++taken) {
    if (taken > 0) widen(lattice[taken - 1]);
    // An unbounded window reaches every value, so no side can move.
    if (!std::isfinite(low) || !std::isfinite(high)) return true;
    // The gcd is no larger than the smallest coefficient left.
    if (high - low >= std::fabs(val[lattice[taken]])) continue;
    std::vector<int> ind_left;
    std::vector<double> val_left;
    for (std::size_t k = taken; k < lattice.size(); ++k) {
      ind_left.push_back(ind[lattice[k]]);
      val_left.push_back(val[lattice[k]]);
    }
    const double g = coefficient_gcd(ind_left.data(), val_left.data(), int_size(ind_left), integer);
    // Only a window narrower than g leaves gaps between the windows of successive multiples of g.
    if (g > 0 && high - low < g) return within_windows(g, low, high, tolerance, lb, ub);
  }
  return true;
}

std::vector<char> integer_columns(const Store &model) {
  std::vector<char> integer(to_size(model.num_vars()), 0);
  for (std::size_t j = 0; j < integer.size(); ++j) {
    const char type = model.vars().type[j];
    // Binary and semi-integer columns count as integer here too.
    integer[j] = static_cast<char>(type == 'I' || type == 'B' || type == 'N');
  }
  return integer;
}

// Returns the first row, both sides finite, whose sides admit no value of its integer terms, or
// -1. A row with any nonzero non-integer term always passes, since its gcd is 0.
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
