// The units of zero_units.h.
#include "solve/zero_units.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/numeric.h"

namespace tvx {
namespace {

// The larger magnitude of the finite values among a and b, 0 for none.
double larger_finite(double a, double b) {
  double m = 0;
  for (double v : {finite_or_inf(a), finite_or_inf(b)}) {
    if (std::isfinite(v)) m = std::max(m, std::fabs(v));
  }
  return m;
}

// Narrows the units of the terms of one row (ind, val, length) with sides
// whose larger finite magnitude is side.
void row_units(const int *ind, const double *val, int length, double side,
               std::vector<double> &unit) {
  for (int e = 0; e < length; ++e) {
    const double a = std::fabs(val[e]);
    if (a == 0) continue;
    double &u = unit[to_size(ind[e])];
    u = std::min(u, (1 + side) / a);
  }
}

}  // namespace

std::vector<double> zero_units(const Store &model) {
  const Vars &v = model.vars();
  std::vector<double> unit(to_size(model.num_vars()), 1.0);
  for (int j = 0; j < model.num_vars(); ++j) {
    const double bound = larger_finite(v.lb[to_size(j)], v.ub[to_size(j)]);
    if (bound > 0) unit[to_size(j)] = std::min(1.0, bound);
  }
  const Rows &rows = model.rows();
  for (int i = 0; i < model.num_rows(); ++i) {
    row_units(rows.terms.index(i), rows.terms.value(i), rows.terms.length(i),
              larger_finite(rows.lhs[to_size(i)], rows.rhs[to_size(i)]), unit);
  }
  const GenConstrs &g = model.genconstrs();
  for (int k = 0; k < model.num_genconstrs(); ++k) {
    row_units(g.terms.index(k), g.terms.value(k), g.terms.length(k),
              larger_finite(g.rhs[to_size(k)], g.rhs[to_size(k)]), unit);
  }
  return unit;
}

}  // namespace tvx
