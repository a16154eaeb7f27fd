// Stating a model for the CBC search (formulation.h).
#include "engines/cbc/formulation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "solve/divisibility.h"
#include "solve/integer_lattice.h"
#include "solve/prepare.h"
#include "solve/zero_units.h"
#include "store/store.h"

namespace tvx {
namespace {

// The largest bound on an indicator row's violation that is also stated as
// a big-M row; larger ones would only spoil the relaxation's numerics.
constexpr double kMaxBigM = 1e5;

// The share of a quotient within which fix_window_columns takes it for an
// integer, or a column's value for one within its bounds: what the
// rounding of decimal data leaves of one.
constexpr double kWindowRounding = 1e-9;
// The ulps of a side that its rounding may take, as rounding_room allows.
constexpr double kSideUlps = 2;

// The largest cost the search states; larger ones are scaled down toward
// it. CLP solves no LP with a cost beyond kLargestSolved (1e18 still solves).
constexpr double kLargestCost = 1e6;
constexpr double kLargestSolved = 1e17;

// A power of two, so that scaled costs are exact: costs all far below 1
// scaled up (tiny_cost_scale), large ones down, no cost made smaller than
// both its own value and 1 (shrink_scale), where CLP could no longer tell
// it from zero.
double objective_scale(const Store &model) {
  const CostRange costs = cost_range(model);
  const double largest = costs.largest, smallest = costs.smallest;
  if (largest == 0) return 1;
  double scale = tiny_cost_scale(model);
  if (scale == 1) scale = shrink_scale(smallest, largest, kLargestCost);
  // Beyond kLargestSolved CLP fails whatever the others (1e19 beside 1e-5
  // and beside 1 alike): costs come down to it, the smallest with them.
  if (largest * scale > kLargestSolved) {
    return std::exp2(std::floor(std::log2(kLargestSolved / largest)));
  }
  // CLP took a reduced cost of 3e-7 for none (a column over [-2e5, 3e5]
  // left at the bound its cost pushes from, beside costs of 0.03): the
  // smallest cost goes up (raise_cost_scale).
  return scale * raise_cost_scale(smallest * scale, largest * scale);
}

// How far beyond what its row needs a term must reach for tighten_big_m
// to bring it down, and the share of the row's terms and side that the
// coefficient keeps beyond that, for the rounding of their sum.
constexpr double kBigMReach = 1e3;
constexpr double kBigMRounding = 1e-9;

// A one-sided row's term over an integer column whose values are 0 and
// one that relaxes the row (a big-M y in x - M y <= 0) is brought down to
// what makes the row hold at that value whatever its other terms, where it
// reached kBigMReach times further: every integer point keeps its answer,
// but beside 2e13 x3 CLP's scaling shrank the reduced cost of x3 under its
// tolerance, and its LP stopped at x3 = 0, 0.76 short of the optimum that
// 2.5e9 x3, the same row in other units, let it find. value: the row's
// coefficients, lb and ub its sides, all scaled.
void tighten_big_m(const int *ind, std::vector<double> &value, double lb, double ub,
                   const Formulation &f) {
  if (std::isinf(lb) == std::isinf(ub)) return;
  // The row as sign * a.x <= b.
  const double sign = std::isinf(lb) ? 1 : -1;
  const double b = std::isinf(lb) ? ub : -lb;
  // The most the terms reach within the bounds, and the size of that sum.
  double most = 0, size = 0;
  for (std::size_t k = 0; k < value.size(); ++k) {
    const double a = sign * value[k];
    if (a == 0) continue;
    const auto j = to_size(ind[k]);
    const double top = a > 0 ? a * f.col_ub[j] : a * f.col_lb[j];
    if (!std::isfinite(top)) return;
    most += top;
    size += std::fabs(top);
  }
  const double rounding = kBigMRounding * (std::fabs(b) + size);
  const double room = b - most - rounding;
  // The row holds at every point, or so nearly that what is left of a
  // coefficient would be lost in the rounding of the rest.
  if (!(room < -rounding)) return;
  for (std::size_t k = 0; k < value.size(); ++k) {
    const auto j = to_size(ind[k]);
    const double a = sign * value[k];
    // The column's value that relaxes the row, and the other, which must be
    // 0: the term's most is then 0, and the side stays.
    const double relaxing = a < 0 ? f.col_ub[j] : f.col_lb[j];
    const double other = a < 0 ? f.col_lb[j] : f.col_ub[j];
    if (!f.integer[j] || a == 0 || other != 0 || std::fabs(relaxing) != 1) continue;
    // At the relaxing value the row holds whatever the rest once a r <= room.
    if (a * relaxing < kBigMReach * room) value[k] = sign * room * relaxing;
  }
}

// Rows scaled as solve/prepare.h says, their sides moved to multiples of
// the gcd, or to the windows about them, (divisible_sides) first: CLP
// takes no point 3e-8 short of a side that no value of the row reaches
// closer, where the primal tolerance takes the row as met. CLP holds the
// row as scaled to that tolerance, so a side counts as a multiple only
// within it over a scale above 1 (0.1 x - 2.5e8 y + 1e-7 z <= -1e-7,
// scaled by 16, had its side moved out to 0, which let y = 0 meet it),
// and within the model's own tolerance below, as HiGHS's check of the
// model's rows takes it (no_integer_point).
void state_row(const Store &model, int i, double tolerance, Formulation &f) {
  const Rows &rows = model.rows();
  const int length = rows.terms.length(i);
  std::vector<double> value(rows.terms.value(i), rows.terms.value(i) + length);
  double lb = finite_or_inf(rows.lhs[to_size(i)]), ub = finite_or_inf(rows.rhs[to_size(i)]);
  const double scale = row_scale(model, i);
  if (!divisible_sides(rows.terms.index(i), value.data(), length, f.integer, f.col_lb, f.col_ub,
                       std::min(tolerance, tolerance / scale), lb, ub)) {
    f.infeasible = true;
    f.why = "the integer columns of row " + std::to_string(i) +
            " cannot meet its sides: their coefficients' greatest common divisor divides "
            "no value between them";
  }
  for (double &a : value) a *= scale;
  tighten_big_m(rows.terms.index(i), value, scale * lb, scale * ub, f);
  f.rows.appendRow(length, rows.terms.index(i), value.data());
  f.row_lb.push_back(scale * lb);
  f.row_ub.push_back(scale * ub);
}

// The bounds of variable j as the search states them. A semi-continuous or
// semi-integer x whose range [lb, ub] excludes 0 gets a switch: a binary u
// and its complement c = 1 - u, with x in an SOS1 with c (x is 0 unless u
// is 1) and x >= lb u (x <= ub u for a range below 0), plus x <= ub u
// (x >= lb u) where that bound is finite and small.
void state_variable(const Vars &v, int j, Formulation &f) {
  double lb = finite_or_inf(v.lb[to_size(j)]), ub = finite_or_inf(v.ub[to_size(j)]);
  bool is_integer = false, semi = false;
  switch (v.type[to_size(j)]) {
    case 'B':
      lb = std::max(lb, 0.0);
      ub = std::min(ub, 1.0);
      is_integer = true;
      break;
    case 'I':
      is_integer = true;
      break;
    case 'S':
    case 'N':
      is_integer = v.type[to_size(j)] == 'N';
      if (lb > ub || lb == kInf || ub == -kInf) {
        lb = ub = 0;
      } else {
        semi = lb > 0 || ub < 0;
      }
      break;
    default:
      break;
  }
  if (semi) {
    f.switches.push_back({j, lb, ub});
    lb = std::min(lb, 0.0);
    ub = std::max(ub, 0.0);
  }
  f.add_column(lb, ub, is_integer);
  f.cost.back() = f.direction * f.scale * v.obj[to_size(j)];
}

// The switches of semi-continuous and semi-integer variables, once every
// model column is stated.
void state_switches(Formulation &f) {
  for (const Formulation::Switch &w : f.switches) {
    const int u = f.add_column(0, 1, true);
    const int c = f.add_column(0, 1, false);
    f.add_row({u, c}, {1, 1}, 1, 1);
    f.sets.push_back({1, {w.column, c}, {1, 2}});
    // near: the end of the range nearer 0, far: the other.
    const bool above = w.lb > 0;
    const double near = above ? w.lb : w.ub, far = above ? w.ub : w.lb;
    f.add_row({w.column, u}, {1, -near}, above ? 0 : -kInf, above ? kInf : 0);
    if (std::fabs(far) <= kMaxBigM) {
      f.add_row({w.column, u}, {1, -far}, above ? -kInf : 0, above ? 0 : kInf);
    }
  }
}

// Columns that a row holds at their bounds, its side being the least or
// the most its terms reach (3 x1 + 0.5 x3 == 0 over x1, x3 >= 0), are
// fixed there: CLP meets such a row within its tolerance (x3 = 1.7e-9),
// which a term of 7200 x3 in another row turned into a move of 1.25e-5
// that the model makes at no exact point. Not one whose move fits in what
// the rounding of the terms' sum hid (held_at_end).
void fix_forced_columns(Formulation &f) {
  for (int i = 0; i < f.rows.getNumRows(); ++i) {
    const CoinShallowPackedVector row = f.rows.getVector(i);
    const std::vector<int> ind(row.getIndices(), row.getIndices() + row.getNumElements());
    const std::vector<double> val(row.getElements(), row.getElements() + row.getNumElements());
    const std::pair<double, double> range = activity_range(ind, val, f);
    const bool least = range.first == f.row_ub[to_size(i)];
    const bool most = range.second == f.row_lb[to_size(i)];
    if (!(least || most) || !std::isfinite(least ? range.first : range.second)) continue;
    const double slack = rounded_slack(ind, val, f, least);
    for (std::size_t k = 0; k < ind.size(); ++k) {
      if (val[k] == 0 || !held_at_end(f, ind[k], val[k], slack)) continue;
      const auto j = to_size(ind[k]);
      const double end = (val[k] > 0) == least ? f.col_lb[j] : f.col_ub[j];
      f.col_lb[j] = f.col_ub[j] = end;
    }
  }
}

// A continuous column that an equality holds alone (x0 == 3) is fixed at
// its value: CLP met such a row 1.24e-9 off, which 2.6e8 x0 in a cut turned
// into a move of 0.32 that no exact point makes, and a model without a
// point was answered OPTIMAL.
void fix_singleton_columns(Formulation &f) {
  for (int i = 0; i < f.rows.getNumRows(); ++i) {
    const CoinShallowPackedVector row = f.rows.getVector(i);
    if (row.getNumElements() != 1 || f.row_lb[to_size(i)] != f.row_ub[to_size(i)]) continue;
    const auto j = to_size(row.getIndices()[0]);
    const double a = row.getElements()[0];
    const double value = f.row_ub[to_size(i)] / a;
    if (a == 0 || f.integer[j] || !std::isfinite(value) || value < f.col_lb[j] ||
        value > f.col_ub[j]) {
      continue;
    }
    f.col_lb[j] = f.col_ub[j] = value;
  }
}

// The values a window leaves a column of bounds [lb, ub], given the quotient
// that meets its row exactly and spread, how far the side's rounding moves
// it. That rounding over a small coefficient may put the quotient beyond a
// bound: -1e9 x6 + 0.0007973 x4 == -999999999.9998007 left x4 8.9e-6 under
// its bound of 0.25, where the row holds within 7e-9, and -30000 x4 in
// another row made that a break of 0.27 that a binary's cost of 50 paid
// for. Such a quotient goes onto the bound; one beyond it by no more than
// its own rounding stays, meeting the row exactly: 0.36 / 4.8, an ulp above
// x1's bound of 0.075, moved onto it beside 4.7e12 x1 in another row, and
// the search lost the optimum 11 for 3. A bound within spread of a quotient
// inside the bounds is a value the row cannot tell from it, and the column
// keeps the range between them, as a lazy cut of the row does: the side of
// 5460000 x5 + 30 x7 - 1e-5 x6 == -10919850.00003, 2.4e-10 off its decimal,
// held x6 at 2.9999763 at x5 = -2, where the decimal says 3, x6's bound,
// and x6's cost of 3 lost 7.1e-5 that the cut paths kept. A fixed column
// keeps its value, which another row may hold exactly: -3 x1 == -9 beside
// a row whose side's rounding leaves x1 the one value 3 + 2.1e-6, which it
// cannot tell from 3.
std::pair<double, double> window_values(double quotient, double spread, double lb, double ub) {
  if (lb == ub) return {lb, ub};
  const double rounding = kWindowRounding * std::fabs(quotient);
  if (quotient < lb - rounding) return {lb, lb};
  if (quotient > ub + rounding) return {ub, ub};
  if (!(lb <= quotient && quotient <= ub)) return {quotient, quotient};
  return {quotient - lb <= spread ? lb : quotient, ub - quotient <= spread ? ub : quotient};
}

// A continuous column that is the only other term of an equality over
// integer columns takes the side less a multiple of their gcd; where its
// bounds leave one such value (x2 - 2 x3 + x4 == 0.25 over x4 in [0, 0.5]
// gives x4 = 0.25), it is fixed there (window_values): CLP met the row at
// x4 = 0.25 + 9e-9, which 5.3e6 x4 in another row turned into a move of
// 0.05 that no exact point makes.
void fix_window_columns(const Store &model, Formulation &f) {
  const Rows &rows = model.rows();
  // An indicator's column is binary whatever its type (state_indicators).
  std::vector<char> binary(f.col_lb.size(), 0);
  for (int bin : model.genconstrs().binvar) binary[to_size(bin)] = 1;
  for (int i = 0; i < model.num_rows(); ++i) {
    // The side as stated, its divisibility settled, in the model's units.
    const double side = f.row_ub[to_size(i)] / row_scale(model, i);
    if (f.row_lb[to_size(i)] != f.row_ub[to_size(i)] || !std::isfinite(side)) continue;
    const int *ind = rows.terms.index(i);
    const double *val = rows.terms.value(i);
    std::vector<int> lattice_ind;
    std::vector<double> lattice_val;
    // -1: no other term yet; -2: a term that is not the one continuous
    // column, which no later column undoes.
    int column = -1;
    double a = 0;
    for (int e = 0; e < rows.terms.length(i); ++e) {
      if (val[e] == 0) continue;
      if (f.integer[to_size(ind[e])]) {
        lattice_ind.push_back(ind[e]);
        lattice_val.push_back(val[e]);
      } else if (column == -1 && model.vars().type[to_size(ind[e])] == 'C' &&
                 !binary[to_size(ind[e])]) {
        column = ind[e];
        a = val[e];
      } else {
        column = -2;
      }
    }
    if (column < 0 || lattice_ind.empty()) continue;
    const double g =
        coefficient_gcd(lattice_ind.data(), lattice_val.data(), int_size(lattice_ind), f.integer);
    const double lo = a * (a > 0 ? f.col_lb[to_size(column)] : f.col_ub[to_size(column)]);
    const double hi = a * (a > 0 ? f.col_ub[to_size(column)] : f.col_lb[to_size(column)]);
    if (g == 0 || !std::isfinite(lo) || !std::isfinite(hi)) continue;
    // The multiples m with side - m within [lo, hi] that the integer terms
    // reach within their bounds (-0.04 x2 - 4.8 x1 == -0.4 over a binary x2
    // and x1 in [0, 0.075] leaves x1 = 0.075, which CLP met 6e-13 below, a
    // move that 4.7e12 x1 in another row made one of 2.9), each quotient
    // taken within its rounding ((0.36 - 0.4) / 0.04 came out -1 - 9e-16).
    const auto multiple = [g](double v, bool up) {
      const double q = v / g;
      const double rounding = kWindowRounding * std::max(1.0, std::fabs(q));
      return up ? std::ceil(q - rounding) : std::floor(q + rounding);
    };
    const std::pair<double, double> reach = activity_range(lattice_ind, lattice_val, f);
    const double first = std::max(multiple(side - hi, true), multiple(reach.first, true));
    const double last = std::min(multiple(side - lo, false), multiple(reach.second, false));
    if (first != last) continue;
    // Two ulps of the side and the integer terms, as rounding_room gives.
    const double spread = kSideUlps * std::numeric_limits<double>::epsilon() *
                          std::max(std::fabs(side), std::fabs(first * g)) / std::fabs(a);
    const std::pair<double, double> values = window_values(
        (side - first * g) / a, spread, f.col_lb[to_size(column)], f.col_ub[to_size(column)]);
    f.col_lb[to_size(column)] = values.first;
    f.col_ub[to_size(column)] = values.second;
  }
}

// The indicators as rows with slacks in SOS1 with their binaries.
void state_indicators(const Store &model, Formulation &f) {
  const GenConstrs &g = model.genconstrs();
  std::map<int, int> complement;  // binary -> column holding 1 - binary
  for (int k = 0; k < model.num_genconstrs(); ++k) {
    const int bin = g.binvar[to_size(k)];
    // An indicator's variable is binary whatever its stated type.
    f.col_lb[to_size(bin)] = std::max(f.col_lb[to_size(bin)], 0.0);
    f.col_ub[to_size(bin)] = std::min(f.col_ub[to_size(bin)], 1.0);
    f.integer[to_size(bin)] = 1;
    int active = bin;
    if (g.binval[to_size(k)] == 0) {
      auto found = complement.find(bin);
      if (found == complement.end()) {
        const int c = f.add_column(0, 1, false);
        f.add_row({bin, c}, {1, 1}, 1, 1);
        found = complement.emplace(bin, c).first;
      }
      active = found->second;
    }

    std::vector<int> ind(g.terms.index(k), g.terms.index(k) + g.terms.length(k));
    std::vector<double> val(g.terms.value(k), g.terms.value(k) + g.terms.length(k));
    double rhs = finite_or_inf(g.rhs[to_size(k)]);
    // Scaled as a model row is (state_row), so that its slack's bound, and
    // with it the big-M row, does not depend on the units: unscaled, a row
    // of 1.4e12 left its slack 1.4e7, beyond kMaxBigM, and CLP then met the
    // rows 11% short of a side.
    const double scale = row_scale(val.data(), int_size(val), rhs, rhs);
    for (double &a : val) a *= scale;
    rhs *= scale;
    const std::pair<double, double> range = activity_range(ind, val, f);
    const char sense = g.sense[to_size(k)];
    // side +1 bounds a.x from above (a.x - s <= rhs), -1 from below.
    std::vector<int> sides;
    if (sense == '<' || sense == '=') sides.push_back(1);
    if (sense == '>' || sense == '=') sides.push_back(-1);
    std::vector<int> row_ind = ind;
    std::vector<double> row_val = val;
    f.slacks.emplace_back();
    for (int side : sides) {
      // The largest violation the bounds allow, the slack's upper bound.
      const double most = side > 0 ? range.second - rhs : rhs - range.first;
      // NOLINTNEXTLINE(bugprone-narrowing-conversions): +infinity in ?: is no narrowing
      const double bound = std::isnan(most) ? kInf : std::max(most, 0.0);
      const int s = f.add_column(0, bound, false);
      f.slacks.back().push_back(s);
      row_ind.push_back(s);
      row_val.push_back(-side);
      f.sets.push_back({1, {s, active}, {1, 2}});
      if (bound > 0 && bound <= kMaxBigM) f.add_row({s, active}, {1, bound}, -kInf, bound);
    }
    if (sense == '=') {
      f.add_row(row_ind, row_val, rhs, rhs);
    } else if (sense == '<') {
      f.add_row(row_ind, row_val, -kInf, rhs);
    } else {
      f.add_row(row_ind, row_val, rhs, kInf);
    }
  }
}

// Sets the bounds of column j to 0, or marks the problem infeasible when 0
// is outside them.
void fix_at_zero(Formulation &f, int j) {
  if (f.col_lb[to_size(j)] > 0 || f.col_ub[to_size(j)] < 0) {
    f.infeasible = true;
    f.why = "the SOS sets cannot hold within the bounds";
  }
  f.col_lb[to_size(j)] = f.col_ub[to_size(j)] = 0;
}

// The search branches on real choices only. Members fixed at 0 are dropped
// from an SOS1 (an SOS2 keeps them: they separate their neighbours); a
// member that cannot be 0 settles the set (an SOS1 fixes the others at 0;
// an SOS2 leaves its neighbours, at most one of them nonzero); sets that
// can no longer be violated are dropped. Members are put in the order of
// their weights; equal weights keep their given order.
void settle_sets(Formulation &f) {
  std::vector<Formulation::Set> kept;
  for (Formulation::Set &set : f.sets) {
    std::vector<std::size_t> order(set.member.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return set.weight[a] < set.weight[b]; });
    std::vector<int> members;
    for (std::size_t k : order) {
      const int j = set.member[k];
      if (set.type == 2 || !(f.col_lb[to_size(j)] == 0 && f.col_ub[to_size(j)] == 0))
        members.push_back(j);
    }
    std::vector<std::size_t> forced;
    for (std::size_t k = 0; k < members.size(); ++k) {
      if (f.col_lb[to_size(members[k])] > 0 || f.col_ub[to_size(members[k])] < 0)
        forced.push_back(k);
    }
    const std::size_t width = set.type == 2 ? 2 : 1;
    if (forced.size() > width || (forced.size() == 2 && forced[1] != forced[0] + 1)) {
      f.infeasible = true;
      f.why = "the SOS sets cannot hold within the bounds";
      continue;
    }
    if (!forced.empty()) {
      // The members that may still be nonzero besides the forced ones.
      std::vector<int> free;
      const std::size_t first = forced.front(), last = forced.back();
      if (width == 2 && forced.size() == 1) {
        if (first > 0) free.push_back(members[first - 1]);
        if (first + 1 < members.size()) free.push_back(members[first + 1]);
      }
      for (std::size_t k = 0; k < members.size(); ++k) {
        const int j = members[k];
        const bool neighbour = std::find(free.begin(), free.end(), j) != free.end();
        if ((k < first || k > last) && !neighbour) fix_at_zero(f, j);
      }
      set.type = 1;
      members = free;
    }
    if (members.size() <= (set.type == 2 ? 2u : 1u)) continue;
    set.member = members;
    set.weight.clear();
    kept.push_back(std::move(set));
  }
  f.sets = std::move(kept);
}

}  // namespace

std::pair<double, double> activity_range(const std::vector<int> &ind,
                                         const std::vector<double> &val, const Formulation &f) {
  double low = 0, high = 0;
  for (std::size_t k = 0; k < ind.size(); ++k) {
    const double a = val[k], lb = f.col_lb[to_size(ind[k])], ub = f.col_ub[to_size(ind[k])];
    low += a > 0 ? a * lb : a * ub;
    high += a > 0 ? a * ub : a * lb;
  }
  // inf - inf cannot arise: each side sums terms of one sign of infinity.
  return {low, high};
}

double rounded_slack(const std::vector<int> &ind, const std::vector<double> &val,
                     const Formulation &f, bool least) {
  double sum = 0, lost = 0;
  for (std::size_t k = 0; k < ind.size(); ++k) {
    const double a = val[k], lb = f.col_lb[to_size(ind[k])], ub = f.col_ub[to_size(ind[k])];
    const double end = (a > 0) == least ? lb : ub;
    const double term = a * end;
    const double next = sum + term;
    const double back = next - sum;
    // The product's error and the addition's (two-sum), both exact.
    lost += std::fma(a, end, -term) + ((sum - (next - back)) + (term - back));
    sum = next;
  }
  return least ? -lost : lost;
}

bool held_at_end(const Formulation &f, int j, double a, double slack) {
  const auto c = to_size(j);
  const double move = f.integer[c] ? 1 : f.col_ub[c] - f.col_lb[c];
  return !(slack > 0 && std::fabs(a) * move <= slack);
}

double side_room(const std::vector<int> &ind, const std::vector<double> &val, double side,
                 const Formulation &f, double tolerance) {
  for (std::size_t k = 0; k < ind.size(); ++k) {
    const auto j = to_size(ind[k]);
    if (val[k] == 0 || f.integer[j] || !(f.col_lb[j] < f.col_ub[j])) continue;
    const double reach = std::max(std::fabs(f.col_lb[j]), std::fabs(f.col_ub[j]));
    if (std::fabs(val[k]) * std::numeric_limits<double>::epsilon() * reach <= tolerance) return 0;
  }
  return rounding_room(side, tolerance);
}

Formulation formulate(const Store &model, double tolerance) {
  const int n = model.num_vars();
  Formulation f;
  f.direction = model.sense() == TVX_MINIMIZE ? 1.0 : -1.0;
  f.scale = objective_scale(model);
  for (int j = 0; j < n; ++j) state_variable(model.vars(), j, f);
  const std::vector<double> unit = zero_units(model);
  std::copy(unit.begin(), unit.end(), f.unit.begin());
  for (int i = 0; i < model.num_rows(); ++i) state_row(model, i, tolerance, f);
  if (!f.infeasible) {
    const std::vector<int> rows = rows_without_common_integer_point(model, tolerance);
    if (!rows.empty()) {
      f.infeasible = true;
      f.why = common_integer_point_why(rows);
    }
  }
  // Singletons first: they fix a column exactly, a window within its rounding.
  fix_singleton_columns(f);
  fix_window_columns(model, f);
  fix_forced_columns(f);
  const SosSets &sos = model.sos();
  for (int k = 0; k < model.num_sos(); ++k) {
    const int len = sos.members.length(k);
    f.sets.push_back({sos.type[to_size(k)] == TVX_SOS_TYPE2 ? 2 : 1,
                      std::vector<int>(sos.members.index(k), sos.members.index(k) + len),
                      std::vector<double>(sos.members.value(k), sos.members.value(k) + len)});
  }
  state_switches(f);
  state_indicators(model, f);
  settle_sets(f);
  // Once every column is fixed that the exact sides fix.
  for (std::size_t i = 0; i < f.row_lb.size(); ++i) {
    if (f.row_lb[i] != f.row_ub[i]) {
      f.row_lb[i] = inequality_side(f.row_lb[i], -kInf, tolerance);
      f.row_ub[i] = inequality_side(f.row_ub[i], kInf, tolerance);
      continue;
    }
    const CoinShallowPackedVector row = f.rows.getVector(static_cast<int>(i));
    const double room = side_room({row.getIndices(), row.getIndices() + row.getNumElements()},
                                  {row.getElements(), row.getElements() + row.getNumElements()},
                                  f.row_ub[i], f, tolerance);
    f.row_lb[i] -= room;
    f.row_ub[i] += room;
  }
  return f;
}

}  // namespace tvx
