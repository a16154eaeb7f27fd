// Rows that no integer point meets (integer_rows.h).
#include "engines/highs/integer_rows.h"

#include <cmath>
#include <cstdint>
#include <numeric>

#include "core/numeric.h"

namespace tvx {
namespace {

// Coefficients up to this are integers held exactly, whose gcd is exact.
constexpr double kLargestExactInteger = 9007199254740992.0;  // 2^53

bool integer_column(const Store &model, int j) {
  const char type = model.vars().type[to_size(j)];
  return type == 'I' || type == 'B' || type == 'N';
}

// The gcd of row i's coefficients, and the sum of their magnitudes; 0 when
// a column is continuous or a coefficient is no exact integer.
std::int64_t row_gcd(const Store &model, int i, double &size) {
  const SparseList &terms = model.rows().terms;
  std::int64_t g = 0;
  size = 0;
  for (int e = 0; e < terms.length(i); ++e) {
    const double a = std::fabs(terms.value(i)[e]);
    if (!integer_column(model, terms.index(i)[e]) || a != std::floor(a) ||
        a > kLargestExactInteger) {
      return 0;
    }
    g = std::gcd(g, static_cast<std::int64_t>(a));
    size += a;
  }
  return g;
}

}  // namespace

int row_without_integer_point(const Store &model, double integer_tol, double row_tol) {
  for (int i = 0; i < model.num_rows(); ++i) {
    const double lower = finite_or_inf(model.rows().lhs[to_size(i)]);
    const double upper = finite_or_inf(model.rows().rhs[to_size(i)]);
    if (!std::isfinite(lower) || !std::isfinite(upper)) continue;
    double size = 0;
    const std::int64_t g = row_gcd(model, i, size);
    if (g == 0) continue;
    const double step = static_cast<double>(g);
    const double slack = (integer_tol + row_tol) * (1 + size);
    // The least multiple of g at or above the lower side, less the slack.
    const double multiple = std::ceil((lower - slack) / step) * step;
    if (multiple > upper + slack) return i;
  }
  return -1;
}

}  // namespace tvx
