// The preparation of prepare.h: rounded bounds and the engines' limits.
#include "solve/prepare.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/numeric.h"
#include "core/status.h"

namespace tvx {
namespace {

// The variables indicators switch on: binary whatever their stated type.
std::vector<char> indicator_variables(const Store &model) {
  std::vector<char> out(to_size(model.num_vars()), 0);
  for (int j : model.genconstrs().binvar) out[to_size(j)] = 1;
  return out;
}

bool beyond(double value, double limit) { return std::fabs(value) >= limit; }

// An element of model by its name, or by index where it has none.
std::string named(const Store &model, int kind, int index) {
  const NameTable &names = kind == TVX_ATTRKIND_VAR         ? model.vars().names
                           : kind == TVX_ATTRKIND_GENCONSTR ? model.genconstrs().names
                           : kind == TVX_ATTRKIND_PSDVAR    ? model.psd_vars().names
                                                            : model.rows().names;
  return element_text(kind, index, names[index]);
}

// The first linear or PSD coefficient of a row at or beyond limit.
std::string row_coefficient(const Store &model, double limit) {
  const Rows &rows = model.rows();
  for (int i = 0; i < model.num_rows(); ++i) {
    for (int e = 0; e < rows.terms.length(i); ++e) {
      const double a = rows.terms.value(i)[e];
      if (beyond(a, limit)) {
        return "the coefficient " + number_text(a) + " of " +
               named(model, TVX_ATTRKIND_VAR, rows.terms.index(i)[e]) + " in " +
               named(model, TVX_ATTRKIND_LINCONSTR, i);
      }
    }
    const PsdRowPart *part = model.psd_part(i);
    if (part == nullptr) continue;
    for (std::size_t k = 0; k < part->var.size(); ++k) {
      for (int e = part->run_begin(k); e < part->run_end(k); ++e) {
        const double a = part->val[to_size(e)];
        if (beyond(a, limit)) {
          return "the matrix entry " + number_text(a) + " of " +
                 named(model, TVX_ATTRKIND_PSDVAR, part->var[k]) + " in " +
                 named(model, TVX_ATTRKIND_LINCONSTR, i);
        }
      }
    }
  }
  return std::string();
}

// The user's quadratic terms behind the Hessian's entry for variables i and
// j, which an engine takes: their sum, doubled for a square (i == j).
std::string quadratic_terms(const Store &model, int i, int j, double entry) {
  const QTerms &q = model.qterms();
  std::vector<std::size_t> terms;
  for (std::size_t k = 0; k < q.val.size(); ++k) {
    if (std::min(q.row[k], q.col[k]) == std::min(i, j) &&
        std::max(q.row[k], q.col[k]) == std::max(i, j)) {
      terms.push_back(k);
    }
  }
  // H is built from these terms, so some hold the pair; none would mean H
  // came from elsewhere, and then only its entry can be named.
  if (terms.empty()) return "the quadratic objective's entry " + number_text(entry);
  constexpr std::size_t kShown = 3;
  std::string values = number_text(q.val[terms[0]]);
  const std::size_t shown = std::min(terms.size(), kShown);
  for (std::size_t t = 1; t < shown; ++t) {
    values += (t + 1 == terms.size() ? " and " : ", ") + number_text(q.val[terms[t]]);
  }
  if (terms.size() > shown) values += " and " + std::to_string(terms.size() - shown) + " more";
  std::string text = terms.size() == 1 ? "the quadratic coefficient " + values
                                       : "the sum of the quadratic coefficients " + values;
  text += " of " + named(model, TVX_ATTRKIND_VAR, q.row[terms[0]]) + " times " +
          named(model, TVX_ATTRKIND_VAR, q.col[terms[0]]);
  if (i == j) {
    return "twice " + text + " (" + number_text(entry) +
           ": an engine takes a square's coefficient doubled)";
  }
  return terms.size() == 1 ? text : text + " (" + number_text(entry) + ")";
}

// The first coefficient of an indicator's row, or of the Hessian, at or
// beyond limit.
std::string other_coefficient(const Problem &p, double limit) {
  const GenConstrs &g = p.model.genconstrs();
  for (int k = 0; k < p.model.num_genconstrs(); ++k) {
    for (int e = 0; e < g.terms.length(k); ++e) {
      const double a = g.terms.value(k)[e];
      if (beyond(a, limit)) {
        return "the coefficient " + number_text(a) + " of " +
               named(p.model, TVX_ATTRKIND_VAR, g.terms.index(k)[e]) + " in " +
               named(p.model, TVX_ATTRKIND_GENCONSTR, k);
      }
    }
  }
  // The Hessian is what an engine takes: terms on one pair summed, and a
  // square's coefficient doubled. So it is judged, and the terms named.
  const Hessian &h = p.hessian;
  for (int j = 0; j + 1 < int_size(h.start); ++j) {
    for (int k = h.start[to_size(j)]; k < h.start[to_size(j) + 1]; ++k) {
      if (beyond(h.value[to_size(k)], limit)) {
        return quadratic_terms(p.model, h.index[to_size(k)], j, h.value[to_size(k)]);
      }
    }
  }
  return std::string();
}

std::string cost(const Store &model, double limit) {
  for (int j = 0; j < model.num_vars(); ++j) {
    const double c = model.vars().obj[to_size(j)];
    if (beyond(c, limit)) {
      return "the objective coefficient " + number_text(c) + " of " +
             named(model, TVX_ATTRKIND_VAR, j);
    }
  }
  const SparseList &matrices = model.psd_vars().obj;
  for (int k = 0; k < model.num_psd_vars(); ++k) {
    for (int e = 0; e < matrices.length(k); ++e) {
      if (beyond(matrices.value(k)[e], limit)) {
        return "the objective matrix entry " + number_text(matrices.value(k)[e]) + " of " +
               named(model, TVX_ATTRKIND_PSDVAR, k);
      }
    }
  }
  return std::string();
}

// Infinite sides and bounds are no data: only finite ones count.
std::string side(const Store &model, double limit) {
  const auto finite_beyond = [limit](double value) {
    return std::isfinite(finite_or_inf(value)) && beyond(value, limit);
  };
  for (int i = 0; i < model.num_rows(); ++i) {
    for (double s : {model.rows().lhs[to_size(i)], model.rows().rhs[to_size(i)]}) {
      if (finite_beyond(s)) {
        return "the side " + number_text(s) + " of " + named(model, TVX_ATTRKIND_LINCONSTR, i);
      }
    }
  }
  for (int j = 0; j < model.num_vars(); ++j) {
    for (double b : {model.vars().lb[to_size(j)], model.vars().ub[to_size(j)]}) {
      if (finite_beyond(b)) {
        return "the bound " + number_text(b) + " of " + named(model, TVX_ATTRKIND_VAR, j);
      }
    }
  }
  return std::string();
}

}  // namespace

PreparedModel::PreparedModel(const Store &model, double tolerance) : model_(model) {
  const Vars &v = model.vars();
  const std::vector<char> switched = indicator_variables(model);
  for (int j = 0; j < model.num_vars(); ++j) {
    const bool semi = is_semi_type(v.type[to_size(j)]);
    const bool indicator = switched[to_size(j)] != 0 && !semi;
    if (!is_integral_type(v.type[to_size(j)]) && !indicator) continue;
    double lb = v.solve_lb(j), ub = v.solve_ub(j);
    if (indicator) {
      lb = std::max(lb, 0.0);
      ub = std::min(ub, 1.0);
    }
    double low = integer_at_or_above(lb, tolerance), high = integer_at_or_below(ub, tolerance);
    if (low > high) {
      if (!semi) {
        if (no_integer_.empty()) {
          no_integer_ =
              element_text(TVX_ATTRKIND_VAR, j) + " has no integer value within its bounds";
        }
        continue;
      }
      low = high = 0;  // a semi-integer variable without a range is 0
    }
    if (low == lb && high == ub) continue;
    if (!rounded_) rounded_.reset(new Store(model));
    rounded_->set_var_lb(j, as_reported(low));
    rounded_->set_var_ub(j, as_reported(high));
  }
}

double shrink_scale(double smallest, double largest, double target) {
  if (!(smallest > 1) || largest <= target) return 1;
  // smallest * 2^k >= 1 for every k >= -floor(log2(smallest)).
  const double k =
      std::max(std::round(std::log2(target / largest)), -std::floor(std::log2(smallest)));
  return k < 0 ? std::exp2(k) : 1;
}

double raise_cost_scale(double smallest, double largest) {
  if (!(smallest < kSmallestToldCost)) return 1;
  const double k = std::min(std::ceil(std::log2(kSmallestToldCost / smallest)),
                            std::floor(std::log2(kLargestRaisedCost / largest)));
  return k > 0 ? std::exp2(k) : 1;
}

CostRange cost_range(const Store &model) {
  CostRange range;
  for (double c : model.vars().obj) {
    if (c == 0) continue;
    const double a = std::fabs(c);
    range.largest = std::max(range.largest, a);
    range.smallest = range.smallest == 0 ? a : std::min(range.smallest, a);
  }
  return range;
}

double small_unit(double lb, double ub) {
  const double bound = std::max(std::fabs(lb), std::fabs(ub));
  if (!(bound > 0 && bound < kSmallUnit)) return 1;
  return std::exp2(std::round(std::log2(bound)));
}

double tiny_cost_unit(double lb, double ub, double cost, double largest_cost,
                      double largest_coefficient) {
  if (cost == 0 || !(std::fabs(cost) * kLargestRaisedCost < kSmallestToldCost * largest_cost)) {
    return 1;
  }
  if (!std::isfinite(finite_or_inf(lb)) || !std::isfinite(finite_or_inf(ub))) return 1;
  // No larger than the raise at the ceiling needs: the column's cost stays
  // the smallest, and the other costs keep the raise they had.
  double k = std::min(std::round(std::log2(std::max(std::fabs(lb), std::fabs(ub)))),
                      std::ceil(std::log2(kSmallestToldCost * largest_cost / kLargestRaisedCost /
                                          std::fabs(cost))));
  if (largest_coefficient > 0) {
    k = std::min(k, std::floor(std::log2(kLargestRaisedCoefficient / largest_coefficient)));
  }
  return k > 0 ? std::exp2(k) : 1;
}

double tiny_cost_scale(const Store &model) {
  constexpr double kTiny = 1.0 / 1024;
  const double largest = cost_range(model).largest;
  if (largest == 0 || largest >= kTiny) return 1;
  return std::exp2(std::round(-std::log2(largest)));
}

double row_scale(const Store &model, int i) {
  return row_scale(model.rows().terms.value(i), model.rows().terms.length(i),
                   model.rows().lhs[to_size(i)], model.rows().rhs[to_size(i)]);
}

double row_scale(const double *value, int n, double lhs, double rhs) {
  constexpr double kRange = 1024;
  double largest = 0, smallest = kInf;
  for (int e = 0; e < n; ++e) {
    const double a = std::fabs(value[e]);
    if (a == 0) continue;
    largest = std::max(largest, a);
    smallest = std::min(smallest, a);
  }
  if (largest == 0) return 1;
  if (largest > kRange && smallest > 1) {
    // A side taken below 1 falls within the engines' absolute tolerance.
    double least = smallest;
    for (double s : {lhs, rhs}) {
      if (s != 0 && std::isfinite(finite_or_inf(s))) least = std::min(least, std::fabs(s));
    }
    return shrink_scale(least, largest, 1);
  }
  double k = 0;
  if (largest < 1 / kRange) {
    k = std::round(-std::log2(largest));
  } else if (smallest < kSmallestToldCoefficient && largest < kLargestRaisedCoefficient) {
    k = std::min(std::ceil(std::log2(kSmallestToldCoefficient / smallest)),
                 std::floor(std::log2(kLargestRaisedCoefficient / largest)));
  }
  // Scaled up: nothing gets smaller, but a side may grow out of reach.
  double side = 0;
  for (double s : {lhs, rhs}) {
    if (std::isfinite(finite_or_inf(s))) side = std::max(side, std::fabs(s));
  }
  if (side > 0) k = std::min(k, std::floor(std::log2(kSideReach / side)));
  return k > 0 ? std::exp2(k) : 1;
}

std::string beyond_limits(const Problem &p, const DataLimits &limits, const std::string &engine) {
  double limit = limits.coefficient;
  std::string why = row_coefficient(p.model, limit);
  if (why.empty()) why = other_coefficient(p, limit);
  if (why.empty()) {
    limit = limits.cost;
    why = cost(p.model, limit);
  }
  if (why.empty()) {
    limit = limits.side;
    why = side(p.model, limit);
  }
  if (why.empty()) return why;
  return why + " is at or beyond " + engine + "'s limit of " + number_text(limit);
}

}  // namespace tvx
