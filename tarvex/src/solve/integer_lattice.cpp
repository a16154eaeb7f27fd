// Integer points of equality rows taken together (integer_lattice.h).
#include "solve/integer_lattice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string>
#include <utility>

#include "core/numeric.h"
#include "solve/divisibility.h"

namespace tvx {

namespace {

using Int = std::int64_t;
using Wide = __int128;

// Rows and columns of the sets worked on, and the steps of their
// elimination over the whole model: a model of many such rows costs
// milliseconds at most, and a larger set is left alone.
constexpr std::size_t kMostEntries = std::size_t{1} << 20;
constexpr long long kMostWork = 20000000;
// Multiples of a row's gcd beyond this are not counted exactly.
constexpr double kMostMultiple = 1125899906842624.0;  // 2^50

// Within int64, leaving out its least value so that every value negates.
bool fits(Wide v) {
  constexpr Int largest = std::numeric_limits<Int>::max();
  return v <= largest && v >= -largest;
}

// The rows taken, one after another: row[k]'s terms, gcd 1, from
// begin[k] to begin[k + 1], and terms . x == rhs[k].
struct Equations {
  std::vector<int> row;
  std::vector<std::size_t> begin{0};
  std::vector<int> column;
  std::vector<Int> coefficient;
  std::vector<Int> rhs;
  std::size_t size() const { return row.size(); }
};

// Adds row i when it is such an equation (integer_lattice.h).
void add_equation(const Store &model, int i, const std::vector<char> &integer, double tolerance,
                  Equations &out) {
  const Rows &rows = model.rows();
  const int *ind = rows.terms.index(i);
  const double *val = rows.terms.value(i);
  const int length = rows.terms.length(i);
  const double lb = finite_or_inf(rows.lhs[to_size(i)]), ub = finite_or_inf(rows.rhs[to_size(i)]);
  if (length == 0 || !std::isfinite(lb) || !std::isfinite(ub)) return;
  for (int e = 0; e < length; ++e) {
    if (val[e] != 0 && !integer[to_size(ind[e])]) return;
  }
  const double unit = integer_unit(ind, val, length, integer);
  if (unit == 0) return;
  Int g = 0;
  for (int e = 0; e < length; ++e) {
    const Int c = static_cast<Int>(std::nearbyint(val[e] * unit));
    g = std::gcd(g, c < 0 ? -c : c);
  }
  if (g == 0) return;
  // The multiples of the gcd a point may take, a side within tolerance of
  // one counting as it (divisible_sides); widened by what the division may
  // lose, so that none is missed.
  const double step = static_cast<double>(g) / unit;
  const double low = (lb - std::max(tolerance, 1e-15 * std::fabs(lb))) / step;
  const double high = (ub + std::max(tolerance, 1e-15 * std::fabs(ub))) / step;
  if (!(std::fabs(low) < kMostMultiple && std::fabs(high) < kMostMultiple)) return;
  const double first = std::ceil(low - 1e-9 * std::max(1.0, std::fabs(low)));
  const double last = std::floor(high + 1e-9 * std::max(1.0, std::fabs(high)));
  if (first != last) return;
  for (int e = 0; e < length; ++e) {
    const Int c = static_cast<Int>(std::nearbyint(val[e] * unit));
    if (c == 0) continue;
    out.column.push_back(ind[e]);
    out.coefficient.push_back(c / g);
  }
  out.row.push_back(i);
  out.begin.push_back(out.column.size());
  out.rhs.push_back(static_cast<Int>(first));
}

enum class Verdict { kPoint, kNoPoint, kUnknown };

// Whether a x == b (a dense, m rows of n) has an integer solution. Row by
// row, Euclid over the columns not yet pivots leaves one nonzero, the
// pivot; the columns' changes keep the lattice they span, so the pivots'
// values follow from the rows in turn and must be integers, and a row with
// no column left must be met by them.
Verdict integer_solution(std::vector<Int> &a, std::size_t m, std::size_t n,
                         const std::vector<Int> &b, long long &work) {
  const auto at = [&a, n](std::size_t i, std::size_t j) -> Int & { return a[i * n + j]; };
  std::vector<Int> value;  // of the pivots so far
  std::size_t r = 0;
  for (std::size_t i = 0; i < m; ++i) {
    std::size_t p = n;
    for (;;) {
      work += static_cast<long long>(n - r);
      if (work > kMostWork) return Verdict::kUnknown;
      p = n;
      int nonzero = 0;
      for (std::size_t j = r; j < n; ++j) {
        if (at(i, j) == 0) continue;
        ++nonzero;
        if (p == n || std::llabs(at(i, j)) < std::llabs(at(i, p))) p = j;
      }
      if (nonzero <= 1) break;
      for (std::size_t j = r; j < n; ++j) {
        if (j == p || at(i, j) == 0) continue;
        const Int k = at(i, j) / at(i, p);
        work += static_cast<long long>(m - i);
        for (std::size_t h = i; h < m; ++h) {
          const Wide v = static_cast<Wide>(at(h, j)) - static_cast<Wide>(k) * at(h, p);
          if (!fits(v)) return Verdict::kUnknown;
          at(h, j) = static_cast<Int>(v);
        }
      }
    }
    Wide rest = b[i];
    for (std::size_t k = 0; k < r; ++k) {
      rest -= static_cast<Wide>(at(i, k)) * value[k];
      if (!fits(rest)) return Verdict::kUnknown;
    }
    if (p == n) {
      if (rest != 0) return Verdict::kNoPoint;
      continue;
    }
    for (std::size_t h = i; h < m; ++h) std::swap(at(h, p), at(h, r));
    const Int pivot = at(i, r);
    if (rest % pivot != 0) return Verdict::kNoPoint;
    value.push_back(static_cast<Int>(rest / pivot));
    ++r;
  }
  return Verdict::kPoint;
}

int root(std::vector<int> &parent, int j) {
  while (parent[to_size(j)] != j) {
    parent[to_size(j)] = parent[to_size(parent[to_size(j)])];
    j = parent[to_size(j)];
  }
  return j;
}

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// Sets of rows joined by their columns: per root column, the first row
// of its set (kNone for none), the rest through next, and their count.
struct Sets {
  std::vector<std::size_t> head, next, size;
};

Sets joined(const Equations &q, int num_vars) {
  std::vector<int> parent(to_size(num_vars));
  std::iota(parent.begin(), parent.end(), 0);
  for (std::size_t k = 0; k < q.size(); ++k) {
    const int first = root(parent, q.column[q.begin[k]]);
    for (std::size_t e = q.begin[k] + 1; e < q.begin[k + 1]; ++e) {
      parent[to_size(root(parent, q.column[e]))] = first;
    }
  }
  Sets sets{std::vector<std::size_t>(parent.size(), kNone),
            std::vector<std::size_t>(q.size(), kNone), std::vector<std::size_t>(parent.size(), 0)};
  for (std::size_t k = q.size(); k-- > 0;) {
    const auto r = to_size(root(parent, q.column[q.begin[k]]));
    sets.next[k] = sets.head[r];
    sets.head[r] = k;
    ++sets.size[r];
  }
  return sets;
}

}  // namespace

std::vector<int> rows_without_common_integer_point(const Store &model, double tolerance) {
  const std::vector<char> integer = integer_columns(model);
  Equations q;
  for (int i = 0; i < model.num_rows(); ++i) add_equation(model, i, integer, tolerance, q);
  if (q.size() < 2) return {};
  const Sets sets = joined(q, model.num_vars());
  std::vector<int> local(to_size(model.num_vars()), -1), columns;
  std::vector<Int> a, b;
  long long work = 0;
  for (std::size_t r = 0; r < sets.head.size(); ++r) {
    // A row alone is divisible_sides's.
    if (sets.size[r] < 2) continue;
    columns.clear();
    for (std::size_t k = sets.head[r]; k != kNone; k = sets.next[k]) {
      for (std::size_t e = q.begin[k]; e < q.begin[k + 1]; ++e) {
        if (local[to_size(q.column[e])] >= 0) continue;
        local[to_size(q.column[e])] = int_size(columns);
        columns.push_back(q.column[e]);
      }
    }
    const std::size_t m = sets.size[r], n = columns.size();
    if (m * n <= kMostEntries && work + static_cast<long long>(m * n) <= kMostWork) {
      work += static_cast<long long>(m * n);
      a.assign(m * n, 0);
      b.clear();
      bool exact = true;
      for (std::size_t k = sets.head[r]; k != kNone; k = sets.next[k]) {
        Int *line = a.data() + b.size() * n;
        for (std::size_t e = q.begin[k]; e < q.begin[k + 1]; ++e) {
          // A column repeated within a row sums.
          const Wide v = static_cast<Wide>(line[local[to_size(q.column[e])]]) + q.coefficient[e];
          exact = exact && fits(v);
          if (exact) line[local[to_size(q.column[e])]] = static_cast<Int>(v);
        }
        b.push_back(q.rhs[k]);
      }
      if (exact && integer_solution(a, m, n, b, work) == Verdict::kNoPoint) {
        std::vector<int> found;
        for (std::size_t k = sets.head[r]; k != kNone; k = sets.next[k]) found.push_back(q.row[k]);
        return found;
      }
    }
    for (int j : columns) local[to_size(j)] = -1;
  }
  return {};
}

std::string common_integer_point_why(const std::vector<int> &rows) {
  std::string list;
  for (int i : rows) list += (list.empty() ? "" : ", ") + std::to_string(i);
  return "the integer columns of rows " + list +
         " cannot meet their sides together: no integer point solves them as equations";
}

}  // namespace tvx
