// The HiGHS engine: LP, convex QP and MIP (semi-continuous and semi-integer
// variables included).
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "core/numeric.h"
#include "core/status.h"
#include "engines/highs/answer_choice.h"
#include "engines/highs/certificate.h"
#include "engines/highs/highs.h"
#include "solve/answer_check.h"
#include "solve/divisibility.h"
#include "solve/integer_lattice.h"
#include "solve/prepare.h"
#include "solve/zero_units.h"

namespace tvx {
namespace {

// HiGHS's warning of a point its MIP search refused once postsolved, as
// its log has it: "Solution with objective %g has untransformed
// violations: bound = %.4g; integrality = %.4g; row = %.4g" (each
// violation perhaps followed by the column or row it is at). False for
// any other line.
bool read_refused(const char *message, double &objective, double &violation) {
  static const char kHead[] = "Solution with objective ";
  const char *at = std::strstr(message, kHead);
  if (at == nullptr || std::strstr(at, " has untransformed violations: ") == nullptr) return false;
  objective = std::strtod(at + sizeof kHead - 1, nullptr);
  violation = 0;
  for (const char *name : {"bound = ", "integrality = ", "row = "}) {
    const char *value = std::strstr(at, name);
    if (value == nullptr) return false;
    violation = std::max(violation, std::strtod(value + std::strlen(name), nullptr));
  }
  return std::isfinite(objective) && std::isfinite(violation);
}

void note_refused(Listener &listener, const char *message) {
  double objective = 0, violation = 0;
  if (!read_refused(message, objective, violation)) return;
  const std::lock_guard<std::mutex> hold(listener.refused_lock);
  if (listener.sense * objective < listener.refused) {
    listener.refused = listener.sense * objective;
    listener.refused_violation = violation;
  }
}

void on_highs_event(int type, const char *message, const HighsCallbackDataOut *,
                    HighsCallbackDataIn *in, void *data) {
  try {
    Listener *listener = static_cast<Listener *>(data);
    switch (type) {
      case kHighsCallbackLogging:
        if (message == nullptr) break;
        listener->context->log.write(message);
        note_refused(*listener, message);
        break;
      case kHighsCallbackMipImprovingSolution:
        listener->improving.fetch_add(1, std::memory_order_relaxed);
        break;
      case kHighsCallbackSimplexInterrupt:
      case kHighsCallbackIpmInterrupt:
      case kHighsCallbackMipInterrupt:
        if (in != nullptr && listener->context->stop_requested()) in->user_interrupt = 1;
        break;
      default:
        break;
    }
  } catch (...) {
    // A lost log line is not worth unwinding through HiGHS.
  }
}

// Sets options, remembering whether HiGHS refused any.
class Options {
 public:
  Options(void *highs, LogFile &log) : highs_(highs), log_(log) {}
  bool ok() const { return ok_; }

  void flag(const char *name, bool value) {
    check(name, Highs_setBoolOptionValue(highs_, name, value ? 1 : 0));
  }
  void integer(const char *name, int value) {
    check(name, Highs_setIntOptionValue(highs_, name, value));
  }
  void real(const char *name, double value) {
    check(name, Highs_setDoubleOptionValue(highs_, name, value));
  }
  void text(const char *name, const char *value) {
    check(name, Highs_setStringOptionValue(highs_, name, value));
  }

 private:
  void check(const char *name, HighsInt status) {
    if (status != kHighsStatusError) return;
    ok_ = false;
    log_.line(std::string("HiGHS refused the value of its option ") + name + ".");
  }

  void *highs_;
  LogFile &log_;
  bool ok_ = true;
};

// The columns as HiGHS takes them. A semi-continuous or semi-integer
// variable x takes 0 or a value in [lb, ub], which HiGHS states only for
// 0 < lb: an interval holding 0 makes it an ordinary variable, an empty one
// fixes it at 0, and an interval below 0 is stated for x' = -x.
struct Columns {
  std::vector<double> cost, lower, upper;
  std::vector<HighsInt> integrality;
  std::vector<char> negated;
  // Free integer columns of a MIP without a cost, each stated as x = x+ -
  // x- (x+ in its own place, x- in HiGHS's column num_vars + k): HiGHS's
  // reduced cost fixing casts an integer column's infinite lower bound to
  // an integer, overflows and loops on past its time limit. Not a column
  // with a cost c: x+ and x- then cost c and -c, and beside costs of 2e13
  // HiGHS's presolve took that pair for a ray and the MIP for unbounded.
  std::vector<int> split;
  bool mip = false;
  bool any_negated = false;
  // A MIP with an integer column that lacks a finite bound on a side.
  bool open_integer = false;
  // The costs HiGHS is handed are the model's times this (cost_scale);
  // objective values and duals come back divided by it.
  double scale = 1;
  // HiGHS's column j is the model's x_j in units of unit[j] (set_mip_units,
  // keep_relaxation_entries); empty when every one is 1.
  std::vector<double> unit;

  // HiGHS holds its own copy once the model is passed; the rest of the run
  // reads only negated, split, unit, mip and open_integer.
  void drop_passed() noexcept {
    std::vector<double>().swap(cost);
    std::vector<double>().swap(lower);
    std::vector<double>().swap(upper);
    std::vector<HighsInt>().swap(integrality);
  }
};

// A MIP's column handed as continuous is handed in its small unit, if any,
// else in the larger unit of its tiny cost (solve/prepare.h, small_unit and
// tiny_cost_unit): HiGHS's presolve judges costs within
// dual_feasibility_tolerance, and left 5e-9 x4 over [0, 2e7], beside a
// cost of 1e7, at its upper bound, 0.05 over the optimum.
void set_mip_units(const Problem &p, Columns &c) {
  const ColumnView &a = p.model.columns();
  const double largest_cost = cost_range(p.model).largest;
  for (std::size_t j = 0; j < c.lower.size(); ++j) {
    if (c.integrality[j] != kHighsVarTypeContinuous) continue;
    double u = small_unit(c.lower[j], c.upper[j]);
    if (u == 1) {
      double largest = 0;
      for (std::size_t k = a.beg[j]; k < a.beg[j + 1]; ++k)
        largest = std::max(largest, std::fabs(a.val[k]));
      u = tiny_cost_unit(c.lower[j], c.upper[j], p.model.vars().obj[j], largest_cost, largest);
    }
    if (u == 1) continue;
    if (c.unit.empty()) c.unit.assign(c.lower.size(), 1.0);
    c.unit[j] = u;
    c.lower[j] /= u;
    c.upper[j] /= u;
    c.cost[j] *= u;
  }
}

// The factor of the costs HiGHS is handed (solve/prepare.h): costs all
// below 1/1024 brought up to 1, and a MIP's smallest raised. Its MIP took a
// cost of 3e-8 for none beside one of 3.3e4: its presolve fixed the column
// at the bound that cost pushes from, as dominated within
// dual_feasibility_tolerance (the optimum lost 6e-7, a thousandth of it),
// and its LPs judge reduced costs at a tenth of mip_feasibility_tolerance.
// A MIP's large costs come down toward kLargestRaisedCost, none below both
// its own value and 1 (shrink_scale), as CBC's do: beside costs of 4e14 to
// 2e18 its root LP's bound lay at -3.1e18, above the optimum of -3.875e18,
// and it answered 0. An LP's answer is certified (certificate.h) and needs
// no raise.
double cost_scale(const Problem &p, bool mip) {
  if (!p.hessian.empty()) return 1;
  double scale = tiny_cost_scale(p.model);
  const CostRange costs = cost_range(p.model);
  if (!mip || costs.largest == 0) return scale;
  if (scale == 1) scale = shrink_scale(costs.smallest, costs.largest, kLargestRaisedCost);
  return scale * raise_cost_scale(costs.smallest * scale, costs.largest * scale);
}

// Whether an integer column lacks a finite bound on a side: HiGHS's
// reduced cost heuristic at the root looped past its time limit on such
// columns at -1e10 and 8e9 (at a MIP feasibility tolerance of 1e-7 and
// less, which doubles do not resolve there).
bool unbounded_integer(const Columns &c) {
  for (std::size_t j = 0; j < c.integrality.size(); ++j) {
    if (c.integrality[j] == kHighsVarTypeInteger && (c.lower[j] == -kInf || c.upper[j] == kInf))
      return true;
  }
  return false;
}

void split_free_integers(Columns &c) {
  const std::size_t n = c.cost.size();
  for (std::size_t j = 0; j < n; ++j) {
    if (c.integrality[j] != kHighsVarTypeInteger || c.lower[j] != -kInf || c.upper[j] != kInf ||
        c.cost[j] != 0) {
      continue;
    }
    c.lower[j] = 0;
    c.split.push_back(static_cast<int>(j));
    c.cost.push_back(-c.cost[j]);
    c.lower.push_back(0);
    c.upper.push_back(kInf);
    c.integrality.push_back(kHighsVarTypeInteger);
  }
}

Columns columns_of(const Problem &p) {
  const Store &model = p.model;
  const Vars &v = model.vars();
  const std::size_t n = to_size(model.num_vars());
  Columns c;
  c.cost = v.obj;
  c.lower.resize(n);
  c.upper.resize(n);
  c.integrality.assign(n, kHighsVarTypeContinuous);
  c.negated.assign(n, 0);
  for (std::size_t j = 0; j < n; ++j) {
    double lb = finite_or_inf(v.lb[j]), ub = finite_or_inf(v.ub[j]);
    HighsInt type = kHighsVarTypeContinuous;
    switch (v.type[j]) {
      case 'B':
        lb = std::max(lb, 0.0);
        ub = std::min(ub, 1.0);
        type = kHighsVarTypeInteger;
        break;
      case 'I':
        type = kHighsVarTypeInteger;
        break;
      case 'S':
      case 'N': {
        const bool integer = v.type[j] == 'N';
        if (lb > ub || lb == kInf) {
          lb = ub = 0;
        } else if (lb <= 0 && ub >= 0) {
          type = integer ? kHighsVarTypeInteger : kHighsVarTypeContinuous;
        } else {
          if (ub < 0) {
            const double low = lb;
            lb = -ub;
            ub = -low;
            c.cost[j] = -c.cost[j];
            c.negated[j] = 1;
            c.any_negated = true;
          }
          type = integer ? kHighsVarTypeSemiInteger : kHighsVarTypeSemiContinuous;
        }
        break;
      }
      default:
        break;
    }
    c.lower[j] = lb;
    c.upper[j] = ub;
    c.integrality[j] = type;
    c.mip = c.mip || type != kHighsVarTypeContinuous;
  }
  c.scale = cost_scale(p, c.mip);
  if (c.scale != 1) {
    for (double &cost : c.cost) cost *= c.scale;
  }
  if (c.mip && p.hessian.empty()) set_mip_units(p, c);
  split_free_integers(c);
  c.open_integer = c.mip && unbounded_integer(c);
  return c;
}

// Whether x_j = value is a semi column's 0 outside its bounds: HiGHS's
// setSolution judges a point by the bounds alone, and refused a whole
// point over a semi-integer x3 in [2, 4] at 0.
bool semi_zero_off_bounds(const Store &model, int j, double value) {
  return value == 0 && is_semi_type(model.vars().type[to_size(j)]) &&
         (model.vars().solve_lb(j) > 0 || model.vars().solve_ub(j) < 0);
}

// A point of the model's columns (index, value) as HiGHS's columns take
// it: negated columns negated, a split column's negative part moved to x-,
// a semi column's 0 outside its bounds left for HiGHS to complete.
void to_highs_point(const Store &model, const Columns &cols, std::vector<HighsInt> &index,
                    std::vector<double> &value) {
  std::size_t kept = 0;
  for (std::size_t k = 0; k < index.size(); ++k) {
    if (semi_zero_off_bounds(model, static_cast<int>(index[k]), value[k])) continue;
    index[kept] = index[k];
    value[kept++] = value[k];
  }
  index.resize(kept);
  value.resize(kept);
  const int n = model.num_vars();
  std::vector<int> part(to_size(n), -1);
  for (std::size_t k = 0; k < cols.split.size(); ++k)
    part[to_size(cols.split[k])] = static_cast<int>(k);
  const std::size_t given = index.size();
  for (std::size_t k = 0; k < given; ++k) {
    const std::size_t j = to_size(index[k]);
    if (!cols.unit.empty()) value[k] /= cols.unit[j];
    if (cols.negated[j]) value[k] = -value[k];
    if (part[j] >= 0 && value[k] < 0) {
      index.push_back(n + part[j]);
      value.push_back(-value[k]);
      value[k] = 0;
    }
  }
}

// Hands HiGHS a whole point of the model's columns as its start
// (to_highs_point).
bool start_from(void *highs, const Store &model, const Columns &cols,
                const std::vector<double> &x) {
  std::vector<HighsInt> index;
  std::vector<double> value;
  for (int j = 0; j < model.num_vars(); ++j) {
    index.push_back(j);
    value.push_back(x[to_size(j)]);
  }
  to_highs_point(model, cols, index, value);
  return Highs_setSparseSolution(highs, int_size(index), index.data(), value.data()) !=
         kHighsStatusError;
}

// HiGHS's limits on the data (DataLimits). The first two are its options'
// defaults, set again in set_options so that the two cannot drift: a matrix
// or Hessian entry of large_matrix_value or more makes it refuse the model,
// and it takes a cost of infinite_cost or more for infinite. The far bound
// of a semi-continuous or semi-integer variable above 1e5 it tightens to
// 1e5 (its kMaxSemiVariableUpper), so that a point beyond is lost.
constexpr double kLargeMatrixValue = 1e15;
constexpr double kInfiniteCost = 1e20;
constexpr double kMaxSemiVariableUpper = 1e5;
// Its root reduced-cost fixing casts an integer variable's bounds to 32-bit
// ints and steps between them without a time check: a finite bound beyond
// 2^31 wraps the step and the loop never ends. Half of that leaves room for
// the step (up to 2^22) and for bounds its propagation rounds.
constexpr double kMaxIntegerBound = 1073741824.0;  // 2^30
// HiGHS drops matrix entries of this magnitude or less: its default, 1e-9,
// dropped a user's 3e-10 beside a column of 1e5 (a model in other units)
// and answered a point that breaks the row. This is its smallest value,
// for LPs; a MIP's presolve with it found a feasible MIP (semi columns
// beside coefficients of 2e9) infeasible, so a MIP keeps the default
// unless an entry of its own lies at or below it (mip_small_matrix_value).
constexpr double kSmallMatrixValue = 1e-12;
constexpr double kDefaultSmallMatrixValue = 1e-9;

// The smallest values HiGHS accepts for its tolerance options (it refuses
// a smaller one): the primal, dual and MIP feasibility tolerances, and the
// IPM optimality tolerance. The parameter table allows less for the IPM
// feasibility tolerances.
constexpr double kMinFeasibilityTolerance = 1e-10;
constexpr double kMinIpmOptimalityTolerance = 1e-12;

// An LP's answer is certified (certificate.h) relative to the terms
// involved, with these shares of HiGHS's absolute tolerances: a row's terms
// and sides add up to 100 and more where a unit tolerance is too coarse,
// and an optimum must agree with another to 1e-7 of the objective's terms
// where HiGHS's dual tolerance leaves it that far off.
constexpr double kCertificatePrimalShare = 1e-2;
constexpr double kCertificateDualShare = 1e-1;

// HiGHS has one pair of feasibility tolerances for every method: the
// interior ones where an LP is solved by an interior method.
bool interior_method(const Problem &p, bool lp) {
  const int method = p.int_param(Param::Method);
  return lp && (method == 2 || method == 3);
}
double primal_tolerance(const Problem &p, bool lp) {
  return std::max(
      kMinFeasibilityTolerance,
      p.param(interior_method(p, lp) ? Param::IPM_PrimalTolerance : Param::SPX_PrimalTolerance));
}
double dual_tolerance(const Problem &p, bool lp) {
  return std::max(
      kMinFeasibilityTolerance,
      p.param(interior_method(p, lp) ? Param::IPM_DualTolerance : Param::SPX_DualTolerance));
}

// The method of an LP, and the options only an LP takes.
void set_lp_options(Options &o, const Problem &p) {
  const int method = p.int_param(Param::Method);
  switch (method) {
    case 0:
      o.text("solver", "simplex");
      o.integer("simplex_strategy", 4);  // primal
      break;
    case 1:
      o.text("solver", "simplex");
      o.integer("simplex_strategy", 1);  // dual
      break;
    case 2:
      o.text("solver", "ipm");
      break;
    case 3:
      o.text("solver", "pdlp");
      break;
    default:
      break;
  }
  const int dualize = p.int_param(Param::Dualization);
  if (dualize == 0 || dualize == 1) {
    o.integer("simplex_dualize_strategy", dualize == 1 ? 1 : -1);
    o.integer("ipx_dualize_strategy", dualize == 1 ? 1 : -1);
  }
  o.integer("simplex_primal_edge_weight_strategy", p.int_param(Param::SPX_PrimalPricing));
  o.integer("simplex_dual_edge_weight_strategy", p.int_param(Param::SPX_DualPricing));
  // Any optimal point will do: no crossover to a basic one.
  if (p.int_param(Param::SolutionTarget) == 1) o.text("run_crossover", "off");
}

// HiGHS's MIP judges integrality, bounds and rows with one absolute
// tolerance, which a column in small units takes for much: x7 at 4e-7
// counted as 0 beside x6 - 2.5e9 x7 <= 0 and let x6 reach 1000, and a
// column bounded by 1.7e-5 was taken 1.7e-9 under its lower bound of
// 4.2e-7. So the tolerance is the user's in the smallest unit of any
// column (solve/zero_units.h), never below kMinMipTolerance, nor below the
// spacing of doubles at the largest side HiGHS is handed: an equality with
// a side of 1.6e9 was found infeasible at 1e-9. At 1e-10, HiGHS's
// smallest, its search lost a point that met a row to 1e-14.
constexpr double kMinMipTolerance = 1e-9;
constexpr double kSideDigits = std::numeric_limits<double>::epsilon();

double mip_feasibility_tolerance(const Problem &p, const std::vector<double> &scales) {
  const double user = std::max(kMinFeasibilityTolerance, p.param(Param::MIP_IntegerTolerance));
  const std::vector<double> unit = zero_units(p.model);
  const double smallest = unit.empty() ? 1 : *std::min_element(unit.begin(), unit.end());
  double side = 0;
  const Rows &rows = p.model.rows();
  for (int i = 0; i < p.model.num_rows(); ++i) {
    const double s = scales.empty() ? 1 : scales[to_size(i)];
    for (double b : {rows.lhs[to_size(i)], rows.rhs[to_size(i)]}) {
      if (std::isfinite(finite_or_inf(b))) side = std::max(side, std::fabs(b) * s);
    }
  }
  return std::min(user, std::max({kMinMipTolerance, kSideDigits * side, user * smallest}));
}

// Below HiGHS's default only where the model has an entry that it would
// drop (the model's rows as HiGHS is handed them, scaled by scales and
// units): a 1e-9 x1 beside 360 x3 was lost, and with it the optimum. Its
// MIP also takes a term for none at that share of its row's largest (its
// propagation, dual proofs and cuts weigh rows by it): 0.38 x2 beside
// 2e9 x0, with x2 up to 1e4, was lost with the optimum.
double mip_small_matrix_value(const Store &model, const std::vector<double> &scales,
                              const std::vector<double> &units) {
  double smallest = kInf;
  const Rows &rows = model.rows();
  for (int i = 0; i < model.num_rows(); ++i) {
    const double s = scales.empty() ? 1 : scales[to_size(i)];
    double least = kInf, most = 0;
    for (int e = 0; e < rows.terms.length(i); ++e) {
      const double u = units.empty() ? 1 : units[to_size(rows.terms.index(i)[e])];
      const double a = std::fabs(rows.terms.value(i)[e]) * s * u;
      if (a == 0) continue;
      least = std::min(least, a);
      most = std::max(most, a);
    }
    if (most > 0) smallest = std::min({smallest, least, least / most});
  }
  if (smallest > kDefaultSmallMatrixValue) return kDefaultSmallMatrixValue;
  return std::max(kSmallMatrixValue, smallest / 2);
}

// HiGHS's MIP presolve ends by scaling each row that holds a continuous
// column by the power of two that brings its largest continuous
// coefficient to 1, then each continuous column alike (its scaleMIP). Its
// LP relaxation is another instance, at the default small_matrix_value
// and not ours: an entry scaled to that or less is left out of every LP.
// One whose term reaches beyond the row's tolerance (the MIP tolerance,
// there) lets the relaxation cut off points of the model: 0.38 x2 beside
// 2e9 x0, scaled to 1.8e-10 with x2 up to 1e4, lost the optimum. Such
// entries of the model handed in units unit (empty: all 1), with room for
// the rounding of both scales: per row, the smallest (kInf for none).
std::vector<double> relaxation_losses(const Problem &p, const Columns &c,
                                      const std::vector<double> &unit, double tolerance) {
  const ColumnView &a = p.model.columns();
  const std::size_t n = to_size(p.model.num_vars());
  const auto continuous = [&](std::size_t j) {
    return c.integrality[j] == kHighsVarTypeContinuous;
  };
  const auto value = [&](std::size_t j, std::size_t k) {
    return std::fabs(a.val[k]) * (unit.empty() ? 1.0 : unit[j]);
  };
  std::vector<double> row_largest(to_size(p.model.num_rows()), 0.0);
  for (std::size_t j = 0; j < n; ++j) {
    if (!continuous(j)) continue;
    for (std::size_t k = a.beg[j]; k < a.beg[j + 1]; ++k) {
      double &largest = row_largest[to_size(a.row[k])];
      largest = std::max(largest, value(j, k));
    }
  }
  std::vector<double> lost(row_largest.size(), kInf);
  for (std::size_t j = 0; j < n; ++j) {
    double column_largest = 1;
    if (continuous(j)) {
      column_largest = 0;
      for (std::size_t k = a.beg[j]; k < a.beg[j + 1]; ++k) {
        const double largest = row_largest[to_size(a.row[k])];
        if (largest > 0) column_largest = std::max(column_largest, value(j, k) / largest);
      }
    }
    // The column's range in the model's units, 0 included (a semi column).
    const double handed = c.unit.empty() ? 1.0 : c.unit[j];
    const double range = handed * (std::max(c.upper[j], 0.0) - std::min(c.lower[j], 0.0));
    for (std::size_t k = a.beg[j]; k < a.beg[j + 1]; ++k) {
      const std::size_t i = to_size(a.row[k]);
      const double largest = row_largest[i];
      if (largest == 0 || a.val[k] == 0) continue;
      if (value(j, k) / largest / column_largest <= 2 * kDefaultSmallMatrixValue &&
          std::fabs(a.val[k]) * range > tolerance * largest) {
        lost[i] = std::min(lost[i], value(j, k));
      }
    }
  }
  return lost;
}

std::size_t count_losses(const std::vector<double> &lost) {
  std::size_t count = 0;
  for (const double v : lost) count += v < kInf ? 1 : 0;
  return count;
}

// HiGHS judges a column's bounds within mip_feasibility_tolerance in the
// units it is handed: a bound beyond this in units shrunk for
// keep_relaxation_entries is held to a few of its ulps (x1 <= 25.6410256
// in units of 2^-29, beside 465660000 x1, was met an ulp beyond by an
// equality, and the MIP taken for infeasible).
constexpr double kShrunkBoundReach = 1e5;
// The share of its row's largest continuous coefficient that
// keep_relaxation_entries brings a lost entry to. No more: HiGHS holds the
// row to its tolerance over that largest coefficient, and a row held
// tighter than its side's rounding has no point.
constexpr double kKeptShare = 1e-7;

// Where HiGHS's LP relaxation would lose entries (relaxation_losses), a
// MIP's continuous columns that dwarf them are handed in smaller units
// (powers of two, so exact), until each lost entry comes to kKeptShare of
// its row's largest, if that leaves fewer rows losing any. No cost falls
// below the smallest one handed (see cost_scale), and no finite bound
// beyond kShrunkBoundReach.
void keep_relaxation_entries(const Problem &p, const std::vector<double> &scales, Columns &c) {
  const double tolerance = mip_feasibility_tolerance(p, scales);
  const std::vector<double> lost = relaxation_losses(p, c, c.unit, tolerance);
  const std::size_t rows_losing = count_losses(lost);
  if (rows_losing == 0) return;
  const ColumnView &a = p.model.columns();
  const std::size_t n = to_size(p.model.num_vars());
  double smallest_cost = kInf;
  for (const double cost : c.cost) {
    if (cost != 0) smallest_cost = std::min(smallest_cost, std::fabs(cost));
  }
  std::vector<double> unit = c.unit;
  if (unit.empty()) unit.assign(n, 1.0);
  for (std::size_t j = 0; j < n; ++j) {
    if (c.integrality[j] != kHighsVarTypeContinuous) continue;
    double need = 1;
    for (std::size_t k = a.beg[j]; k < a.beg[j + 1]; ++k) {
      const double v = std::fabs(a.val[k]) * unit[j];
      const double allowed = lost[to_size(a.row[k])] / kKeptShare;
      if (v > allowed) need = std::min(need, allowed / v);
    }
    if (need >= 1) continue;
    double shrink = std::exp2(std::floor(std::log2(need)));
    // No further than a power of two that keeps ratio at most 1.
    const auto keep = [&shrink](double ratio) {
      if (ratio > 0) shrink = std::max(shrink, std::exp2(std::ceil(std::log2(ratio))));
    };
    if (c.cost[j] != 0) keep(smallest_cost / std::fabs(c.cost[j]));
    for (const double b : {c.lower[j], c.upper[j]}) {
      if (std::isfinite(b)) keep(std::fabs(b) / kShrunkBoundReach);
    }
    if (shrink < 1) unit[j] *= shrink;
  }
  if (count_losses(relaxation_losses(p, c, unit, tolerance)) >= rows_losing) return;
  for (std::size_t j = 0; j < n; ++j) {
    const double shrink = unit[j] / (c.unit.empty() ? 1.0 : c.unit[j]);
    c.lower[j] /= shrink;
    c.upper[j] /= shrink;
    c.cost[j] *= shrink;
  }
  c.unit = std::move(unit);
}

// The options of a MIP that follow from its data as HiGHS is handed it.
void set_mip_data_options(Options &o, const Problem &p, const std::vector<double> &scales,
                          const std::vector<double> &units) {
  o.real("mip_feasibility_tolerance", mip_feasibility_tolerance(p, scales));
  o.real("small_matrix_value", mip_small_matrix_value(p.model, scales, units));
}

void set_mip_options(Options &o, const Problem &p, double scale) {
  o.real("mip_rel_gap", p.param(Param::MIP_GapRel));
  o.real("mip_abs_gap", scale * p.param(Param::MIP_GapAbs));
  o.integer("mip_max_nodes", p.int_param(Param::MIP_MaxNodes));
  o.integer("mip_max_improving_sols", p.int_param(Param::MIP_MaxSols));
  o.integer("mip_max_stall_nodes", p.int_param(Param::MIP_MaxStallingNodes));
  // HiGHS bounds the objective it minimises, the negated one of a
  // maximisation.
  const double cutoff = p.param(Param::MIP_Cutoff);
  if (std::fabs(cutoff) < kInfinity) {
    o.real("objective_bound", scale * (p.model.sense() == TVX_MINIMIZE ? cutoff : -cutoff));
  }
}

void set_options(Options &o, const Problem &p, bool lp, bool mip, double scale) {
  const double max_time = p.param(Param::MaxTime);
  if (max_time < kInfinity) o.real("time_limit", max_time);
  const int threads = p.int_param(Param::NumThreads);
  if (threads >= 1) {
    o.integer("threads", threads);
    if (threads == 1) o.text("parallel", "off");
  }
  const int presolve = p.int_param(Param::Presolve);
  if (presolve == 0) o.text("presolve", "off");
  if (presolve == 1) o.text("presolve", "on");
  if (lp) set_lp_options(o, p);
  o.real("large_matrix_value", kLargeMatrixValue);
  if (lp) o.real("small_matrix_value", kSmallMatrixValue);
  o.real("infinite_cost", kInfiniteCost);
  o.real("primal_feasibility_tolerance", primal_tolerance(p, lp));
  o.real("dual_feasibility_tolerance", dual_tolerance(p, lp));
  o.real("ipm_optimality_tolerance",
         std::max(kMinIpmOptimalityTolerance, p.param(Param::IPM_GapTolerance)));
  o.integer("simplex_iteration_limit", p.int_param(Param::SPX_MaxIterations));
  o.integer("qp_iteration_limit", p.int_param(Param::SPX_MaxIterations));
  o.integer("ipm_iteration_limit", p.int_param(Param::IPM_MaxIterations));
  o.integer("pdlp_iteration_limit", p.int_param(Param::IPM_MaxIterations));
  if (mip) set_mip_options(o, p, scale);
}

// HiGHS reports every MIP limit but time as one status; which of ours was
// reached follows from the counts.
int solution_limit_code(const Problem &p, std::int64_t nodes, int improving) {
  const int max_nodes = p.int_param(Param::MIP_MaxNodes);
  if (max_nodes < INT_MAX && nodes >= max_nodes) return TVX_ERROR_ABORT_NODE_LIMIT;
  const int max_sols = p.int_param(Param::MIP_MaxSols);
  if (max_sols < INT_MAX && improving >= max_sols) return TVX_ERROR_ABORT_SOLUTION_LIMIT;
  if (p.int_param(Param::MIP_MaxStallingNodes) < INT_MAX)
    return TVX_ERROR_ABORT_STALLING_NODE_LIMIT;
  return TVX_ERROR_ABORT_SOLUTION_LIMIT;
}

int basis_from_highs(HighsInt status) {
  switch (status) {
    case kHighsBasisStatusBasic:
      return kBasisBasic;
    case kHighsBasisStatusUpper:
      return kBasisUpper;
    case kHighsBasisStatusZero:
      return kBasisSuperbasic;
    default:
      return kBasisLower;  // lower, or nonbasic fixed
  }
}

// The start basis in HiGHS's statuses, or false when it does not fit.
bool basis_to_highs(const Store &model, std::vector<HighsInt> &col, std::vector<HighsInt> &row) {
  const std::optional<Basis> &b = model.start_basis();
  if (!b || b->col.size() != to_size(model.num_vars()) ||
      b->row.size() != to_size(model.num_rows())) {
    return false;
  }
  const auto map = [](const std::vector<int> &in, std::vector<HighsInt> &out) {
    out.clear();
    for (int s : in) {
      switch (s) {
        case kBasisLower:
          out.push_back(kHighsBasisStatusLower);
          break;
        case kBasisBasic:
          out.push_back(kHighsBasisStatusBasic);
          break;
        case kBasisUpper:
          out.push_back(kHighsBasisStatusUpper);
          break;
        case kBasisSuperbasic:
          out.push_back(kHighsBasisStatusZero);
          break;
        default:
          return false;
      }
    }
    return true;
  };
  return map(b->col, col) && map(b->row, row);
}

HighsInt int_info(void *highs, const char *name) {
  HighsInt value = 0;
  if (Highs_getIntInfoValue(highs, name, &value) == kHighsStatusError) return 0;
  return std::max<HighsInt>(value, 0);
}

// A ray of the given length, when HiGHS has one at hand. The first call
// only asks, so HiGHS never solves another LP to find one.
template <class Get>
std::optional<std::vector<double>> ray(void *highs, std::size_t length, Get get) {
  HighsInt has = 0;
  if (get(highs, &has, nullptr) == kHighsStatusError || !has) return std::nullopt;
  std::vector<double> values(length);
  if (get(highs, &has, values.data()) == kHighsStatusError || !has) return std::nullopt;
  return values;
}

// Receives HiGHS's log and events (Listener), and gives it the options of
// the problem; false when HiGHS refused either.
bool prepare(void *highs, const Problem &p, const Columns &cols, bool lp,
             const std::vector<double> &scales, Listener &listener, SolveOutcome &out) {
  if (!listen(highs, listener)) {
    out.code = TVX_ERROR_ERROR;
    return false;
  }
  Options options(highs, p.log());
  // A MIP's log is read for the points its search refuses
  // (settle_refused_point), whether or not the user keeps one.
  if (p.log().enabled() || cols.mip) {
    options.flag("output_flag", true);
    Highs_startCallback(highs, kHighsCallbackLogging);
  }
  listener.sense = p.model.sense() == TVX_MINIMIZE ? 1.0 : -1.0;
  if (cols.mip && p.int_param(Param::MIP_MaxSols) < INT_MAX) {
    Highs_startCallback(highs, kHighsCallbackMipImprovingSolution);
  }
  set_options(options, p, lp, cols.mip, cols.scale);
  if (cols.mip) set_mip_data_options(options, p, scales, cols.unit);
  if (cols.open_integer) options.flag("mip_heuristic_run_root_reduced_cost", false);
  if (!options.ok()) out.code = TVX_ERROR_PARAM_SET_ERROR;
  return options.ok();
}

// The factor of each row as HiGHS is handed it (solve/prepare.h); empty
// when every one is 1.
std::vector<double> row_scales(const Store &model) {
  std::vector<double> scales;
  for (int i = 0; i < model.num_rows(); ++i) {
    const double s = row_scale(model, i);
    if (s != 1 && scales.empty()) scales.assign(to_size(model.num_rows()), 1.0);
    if (!scales.empty()) scales[to_size(i)] = s;
  }
  return scales;
}

// Columns, rows, matrix, Hessian and integrality in one call.
bool pass_model(void *highs, const Problem &p, const Columns &cols,
                const std::vector<double> &scales) {
  const Store &model = p.model;
  const ColumnView &a = model.columns();
  std::vector<HighsInt> a_start(a.beg.begin(), a.beg.end());
  const bool copied =
      cols.any_negated || !scales.empty() || !cols.split.empty() || !cols.unit.empty();
  std::vector<double> a_value;
  std::vector<HighsInt> a_index;
  if (copied) {
    a_value = a.val;
    for (int j = 0; j < model.num_vars(); ++j) {
      const double factor = (cols.negated[to_size(j)] ? -1.0 : 1.0) *
                            (cols.unit.empty() ? 1.0 : cols.unit[to_size(j)]);
      for (std::size_t k = a.beg[to_size(j)]; k < a.beg[to_size(j) + 1]; ++k) {
        a_value[k] *= scales.empty() ? factor : factor * scales[to_size(a.row[k])];
      }
    }
    a_index.assign(a.row.begin(), a.row.end());
    // Each split column's x-: its column negated.
    for (const int j : cols.split) {
      for (std::size_t k = a.beg[to_size(j)]; k < a.beg[to_size(j) + 1]; ++k) {
        a_index.push_back(a.row[k]);
        a_value.push_back(-a_value[k]);
      }
      a_start.push_back(static_cast<HighsInt>(a_index.size()));
    }
  }
  RowBounds rows = row_bounds_of(model);
  // A MIP's inequality sides as CBC has them (inequality_side): HiGHS's
  // presolve judges them at the primal tolerance, in the units it is
  // handed them.
  const double tolerance = primal_tolerance(p, false);
  for (std::size_t i = 0; i < rows.lower.size(); ++i) {
    const double s = scales.empty() ? 1.0 : scales[i];
    if (cols.mip && rows.lower[i] != rows.upper[i]) {
      rows.lower[i] = inequality_side(rows.lower[i], -kInf, tolerance / s);
      rows.upper[i] = inequality_side(rows.upper[i], kInf, tolerance / s);
    }
    rows.lower[i] *= s;
    rows.upper[i] *= s;
  }
  const Hessian &q = p.hessian;
  return Highs_passModel(
             highs, int_size(cols.cost), model.num_rows(),
             static_cast<HighsInt>(copied ? a_index.size() : a.row.size()),
             static_cast<HighsInt>(q.value.size()), kHighsMatrixFormatColwise,
             kHighsHessianFormatTriangular,
             model.sense() == TVX_MINIMIZE ? kHighsObjSenseMinimize : kHighsObjSenseMaximize,
             cols.scale * model.objcon(), cols.cost.data(), cols.lower.data(), cols.upper.data(),
             rows.lower.data(), rows.upper.data(), a_start.data(),
             copied ? a_index.data() : a.row.data(), copied ? a_value.data() : a.val.data(),
             q.empty() ? nullptr : q.start.data(), q.empty() ? nullptr : q.index.data(),
             q.empty() ? nullptr : q.value.data(),
             cols.mip ? cols.integrality.data() : nullptr) != kHighsStatusError;
}

// The model's MIP start for a MIP, its start basis for an LP; one that
// HiGHS refuses is left out (and said in the log).
void set_start(void *highs, const Problem &p, const Columns &cols, bool lp) {
  const Store &model = p.model;
  if (cols.mip) {
    std::vector<HighsInt> index;
    std::vector<double> value;
    for (int j = 0; j < model.num_vars(); ++j) {
      const double s = model.vars().start[to_size(j)];
      if (s == kUndefined || !std::isfinite(s)) continue;
      index.push_back(j);
      value.push_back(s);
    }
    to_highs_point(model, cols, index, value);
    if (!index.empty() &&
        Highs_setSparseSolution(highs, static_cast<HighsInt>(index.size()), index.data(),
                                value.data()) == kHighsStatusError) {
      p.log().line("HiGHS refused the MIP start; solving without it.");
    }
  } else if (lp && model.start_basis()) {
    std::vector<HighsInt> col_status, row_status;
    if (!basis_to_highs(model, col_status, row_status) ||
        Highs_setBasis(highs, col_status.data(), row_status.data()) == kHighsStatusError) {
      p.log().line("The start basis does not fit the model; solving without it.");
    }
  }
}

SolveStats stats_of(void *highs) {
  SolveStats stats;
  stats.spx_iters = int_info(highs, "simplex_iteration_count") +
                    int_info(highs, "crossover_iteration_count") +
                    int_info(highs, "qp_iteration_count");
  stats.ipm_iters =
      int_info(highs, "ipm_iteration_count") + int_info(highs, "pdlp_iteration_count");
  stats.solver_time = Highs_getRunTime(highs);
  return stats;
}

// Our code and status for HiGHS's model status after a run that returned
// ran; out.results.stats and out.nodes are already read.
void set_status(void *highs, HighsInt ran, const Problem &p, bool mip, const Listener &listener,
                SolveOutcome &out) {
  Results &r = out.results;
  const bool feasible = int_info(highs, "primal_solution_status") == kHighsSolutionStatusFeasible;
  const auto stopped = [&](int code) {
    out.code = code;
    r.status = feasible ? TVX_STATUS_SUB_OPTIMAL : TVX_STATUS_UNKNOWN;
  };
  switch (Highs_getModelStatus(highs)) {
    case kHighsModelStatusOptimal:
    case kHighsModelStatusModelEmpty:
      r.status = TVX_STATUS_OPTIMAL;
      break;
    case kHighsModelStatusInfeasible:
    case kHighsModelStatusObjectiveBound:  // nothing better than the cutoff
      r.status = TVX_STATUS_INFEASIBLE;
      break;
    case kHighsModelStatusUnboundedOrInfeasible:
      r.status = TVX_STATUS_INF_OR_UBD;
      break;
    case kHighsModelStatusUnbounded:
      r.status = TVX_STATUS_UNBOUNDED;
      break;
    case kHighsModelStatusTimeLimit:
      stopped(TVX_ERROR_ABORT_TIME_LIMIT);
      break;
    case kHighsModelStatusIterationLimit:
      stopped(TVX_ERROR_ABORT_ITERATION_LIMIT);
      break;
    case kHighsModelStatusSolutionLimit:
      stopped(solution_limit_code(p, out.nodes, listener.improving.load()));
      break;
    case kHighsModelStatusInterrupt:
      stopped(p.context.stop_code());
      break;
    case kHighsModelStatusUnknown:
      stopped(r.stats->ipm_iters > 0 && r.stats->spx_iters == 0 ? TVX_ERROR_INTERIOR_NUMERIC
                                                                : TVX_ERROR_SIMPLEX_NUMERIC);
      break;
    case kHighsModelStatusSolveError:
      // A MIP's optimum that breaks HiGHS's absolute tolerance, judged by
      // settle_solve_error.
      if (mip) {
        r.status = TVX_STATUS_OPTIMAL;
        return;
      }
      out.code = TVX_ERROR_ERROR;
      break;
    case kHighsModelStatusLoadError:
    case kHighsModelStatusModelError:
      out.code = TVX_ERROR_MODEL_INPUT_ERROR;
      break;
    default:
      out.code = TVX_ERROR_ERROR;
      break;
  }
  if (ran == kHighsStatusError && out.code == TVX_ERROR_OKAY) {
    out.code = TVX_ERROR_ERROR;
    r.status = TVX_STATUS_UNKNOWN;
  }
}

// Values of HiGHS's columns (a point or a ray) as the model's columns take
// them: negated columns negated, a split column's parts joined, units undone.
std::vector<double> model_values(const Columns &cols, std::vector<double> x) {
  for (std::size_t j = 0; j < cols.negated.size(); ++j) {
    if (cols.negated[j]) x[j] = -x[j];
  }
  for (std::size_t k = 0; k < cols.split.size(); ++k) {
    x[to_size(cols.split[k])] -= x[cols.negated.size() + k];
  }
  x.resize(cols.negated.size());
  for (std::size_t j = 0; j < cols.unit.size(); ++j) x[j] *= cols.unit[j];
  return x;
}

// The point and its objective, and duals where HiGHS has them: for an LP
// whatever their status (its certificate judges them, certificate.h), for
// a QP only feasible ones.
void read_point(void *highs, const Columns &cols, bool lp, const std::vector<double> &scales,
                Results &r) {
  const std::size_t n = to_size(Highs_getNumCols(highs)), m = to_size(Highs_getNumRows(highs));
  std::vector<double> x(n), col_dual(n), row_value(m), row_dual(m);
  if (Highs_getSolution(highs, x.data(), col_dual.data(), row_value.data(), row_dual.data()) ==
      kHighsStatusError) {
    return;
  }
  r.x = model_values(cols, std::move(x));
  // Where HiGHS's check refused its point, its objective value is not
  // that point's: the answer check computes it.
  if (Highs_getModelStatus(highs) != kHighsModelStatusSolveError)
    r.primal_obj = Highs_getObjectiveValue(highs) / cols.scale;
  const HighsInt duals = int_info(highs, "dual_solution_status");
  if (cols.mip ||
      (lp ? duals == kHighsSolutionStatusNone : duals != kHighsSolutionStatusFeasible)) {
    return;
  }
  for (std::size_t i = 0; i < scales.size(); ++i) row_dual[i] *= scales[i];
  for (double &y : row_dual) y /= cols.scale;
  for (double &d : col_dual) d /= cols.scale;
  r.dual = std::move(row_dual);
  r.reduced_cost = std::move(col_dual);
}

void read_basis(void *highs, Results &r) {
  if (int_info(highs, "basis_validity") != kHighsBasisValidityValid) return;
  std::vector<HighsInt> col_status(to_size(Highs_getNumCols(highs)));
  std::vector<HighsInt> row_status(to_size(Highs_getNumRows(highs)));
  if (Highs_getBasis(highs, col_status.data(), row_status.data()) == kHighsStatusError) return;
  Basis basis;
  for (HighsInt s : col_status) basis.col.push_back(basis_from_highs(s));
  for (HighsInt s : row_status) basis.row.push_back(basis_from_highs(s));
  r.basis = std::move(basis);
}

// The point, its objective, duals, basis and MIP bound when the status has
// a point (an LP: when HiGHS has one); rays of an LP that has none.
void read_results(void *highs, const Problem &p, const Columns &cols, bool lp,
                  const std::vector<double> &scales, SolveOutcome &out) {
  Results &r = out.results;
  const std::size_t n = to_size(p.model.num_vars()), m = to_size(p.model.num_rows());
  if (r.status == TVX_STATUS_OPTIMAL || r.status == TVX_STATUS_SUB_OPTIMAL ||
      (lp && int_info(highs, "primal_solution_status") != kHighsSolutionStatusNone)) {
    read_point(highs, cols, lp, scales, r);
    if (cols.mip) {
      double bound = 0;
      if (Highs_getDoubleInfoValue(highs, "mip_dual_bound", &bound) != kHighsStatusError &&
          std::isfinite(bound)) {
        r.dual_obj = bound / cols.scale;
      }
    }
    if (lp) read_basis(highs, r);
  }
  if (lp && (r.status == TVX_STATUS_UNBOUNDED || r.status == TVX_STATUS_INF_OR_UBD)) {
    r.primal_ray = ray(highs, n, Highs_getPrimalRay);
  }
  if (lp && (r.status == TVX_STATUS_INFEASIBLE || r.status == TVX_STATUS_INF_OR_UBD)) {
    r.dual_ray = ray(highs, m, Highs_getDualRay);
    if (r.dual_ray) {
      for (std::size_t i = 0; i < scales.size(); ++i) (*r.dual_ray)[i] *= scales[i];
    }
  }
}

// One run of HiGHS and its answer: status, values, statistics.
void run_and_read(void *highs, const Problem &p, const Columns &cols, bool lp,
                  const std::vector<double> &scales, const Listener &listener, SolveOutcome &out) {
  const HighsInt ran = Highs_run(highs);
  out.results.stats = stats_of(highs);
  if (cols.mip) {
    int64_t nodes = 0;
    if (Highs_getInt64InfoValue(highs, "mip_node_count", &nodes) != kHighsStatusError) {
      out.nodes = std::max<int64_t>(nodes, 0);
    }
  }
  set_status(highs, ran, p, cols.mip, listener, out);
  read_results(highs, p, cols, lp, scales, out);
}

// HiGHS's clock runs on over every run of one instance, and its time_limit
// is on that clock: set to MaxTime, it holds the runs of a solve to MaxTime
// together.
bool out_of_time(void *highs, const Problem &p) {
  const double max_time = p.param(Param::MaxTime);
  return max_time < kInfinity && Highs_getRunTime(highs) >= max_time;
}

// Whether HiGHS's next run presolves: not after a run without presolve.
bool presolve_on(void *highs) {
  char value[kHighsMaximumStringLength] = {};
  return Highs_getStringOptionValue(highs, "presolve", value) != kHighsStatusError &&
         std::string(value) != "off";
}

bool give_sides_room(void *highs, const Problem &p, const Columns &cols,
                     const std::vector<double> &scales);

// The nodes of each run that settles a verdict over unbounded integer
// columns (settle_inf_or_ubd, retry_unsettled_relaxation).
constexpr HighsInt kSettleNodes = 1000;

// Caps HiGHS's nodes at kSettleNodes for the guard's life where the MIP
// has an integer column without a finite bound, and restores MIP/MaxNodes
// after: over such columns its search may dive down their branches until
// the time limit, and queueing the dive's open nodes there takes time and
// memory in the square of its depth (a 5 second run ran out of memory).
class SettleNodes {
 public:
  SettleNodes(void *highs, const Problem &p, const Columns &cols)
      : highs_(highs), max_nodes_(p.int_param(Param::MIP_MaxNodes)) {
    capped_ = cols.open_integer;
    ok_ = !capped_ || Highs_setIntOptionValue(highs, "mip_max_nodes",
                                              std::min<HighsInt>(max_nodes_, kSettleNodes)) !=
                          kHighsStatusError;
  }
  SettleNodes(const SettleNodes &) = delete;
  SettleNodes &operator=(const SettleNodes &) = delete;
  ~SettleNodes() {
    if (capped_) Highs_setIntOptionValue(highs_, "mip_max_nodes", max_nodes_);
  }
  bool ok() const { return ok_; }
  // Whether the last run stopped at the cap.
  bool stopped_there() const {
    return capped_ && Highs_getModelStatus(highs_) == kHighsModelStatusSolutionLimit;
  }

 private:
  void *highs_;
  HighsInt max_nodes_;
  bool capped_ = false;
  bool ok_ = true;
};

// HiGHS's model without its objective, to ask whether it has a point;
// false where it has no column or refuses.
bool drop_objective(void *highs) {
  const HighsInt n = Highs_getNumCols(highs);
  const std::vector<double> zero(to_size(n), 0.0);
  return n > 0 && Highs_changeColsCostByRange(highs, 0, n - 1, zero.data()) != kHighsStatusError &&
         Highs_changeObjectiveOffset(highs, 0) != kHighsStatusError;
}

// The status of a run of the model without its objective. Its presolve may
// leave that model unsettled too, or wrong: beside -1.32e13 x0 it answered
// a point that broke the row by 0.003 (a solve error), and beside 3.4e8 x4
// and 1.1e8 x1 it found infeasible a model whose point x4 = 2, x1 = 1
// meets every row; a run without presolve found the point. The first
// verdict stands where that run settles nothing.
HighsInt feasibility_run(void *highs, const Problem &p) {
  Highs_run(highs);
  HighsInt run = Highs_getModelStatus(highs);
  if (run != kHighsModelStatusOptimal && presolve_on(highs) && !out_of_time(highs, p) &&
      !p.context.stop_requested() &&
      Highs_setStringOptionValue(highs, "presolve", "off") != kHighsStatusError) {
    Highs_run(highs);
    const HighsInt again = Highs_getModelStatus(highs);
    if (again == kHighsModelStatusOptimal || again == kHighsModelStatusInfeasible) run = again;
  }
  return run;
}

// HiGHS answers INF_OR_UBD where its relaxation has a ray and it has no
// point to show (presolve, or a MIP's root): the same model without its
// objective tells which. A point makes the model unbounded (with a ray of
// the relaxation; for a MIP with rational data integer points lie along
// it), none infeasible. Within what is left of MaxTime; no answer keeps
// INF_OR_UBD. The quadratic case is left as it is.
//
// Over integer columns without a finite bound those runs stop at
// kSettleNodes nodes (SettleNodes), and an unsettled run keeps the verdict
// it has.
void settle_inf_or_ubd(void *highs, const Problem &p, const Columns &cols,
                       const std::vector<double> &scales, SolveOutcome &out) {
  Results &r = out.results;
  if (out.code != TVX_ERROR_OKAY || r.status != TVX_STATUS_INF_OR_UBD || !p.hessian.empty() ||
      out_of_time(highs, p)) {
    return;
  }
  if (!drop_objective(highs) ||
      Highs_setDoubleOptionValue(highs, "objective_bound", kInf) == kHighsStatusError) {
    return;
  }
  const SettleNodes cap(highs, p, cols);
  if (!cap.ok()) return;
  HighsInt run = feasibility_run(highs, p);
  // That run meets a MIP's sides without room for their rounding: the one
  // point of -7e14 x2 - 0.0014 x3 + 2.3 x0 == -1399999999999761.5 meets it
  // to 0.1, within an ulp of the side (0.25), and the unbounded MIP answered
  // INFEASIBLE. It runs again with that room, as settle_rounded_sides runs
  // a MIP; only a point of that run replaces the answer.
  if (run == kHighsModelStatusInfeasible && cols.mip && !out_of_time(highs, p) &&
      !p.context.stop_requested() && give_sides_room(highs, p, cols, scales) &&
      Highs_clearSolver(highs) != kHighsStatusError &&
      feasibility_run(highs, p) == kHighsModelStatusOptimal) {
    p.log().line("With room for the rounding of rows' sides the model has a point.");
    run = kHighsModelStatusOptimal;
  }
  switch (run) {
    case kHighsModelStatusOptimal:
      p.log().line("Unbounded: the model has a point, and its relaxation a ray.");
      r.status = TVX_STATUS_UNBOUNDED;
      r.dual_ray.reset();
      break;
    case kHighsModelStatusInfeasible:
      p.log().line("Infeasible: the model without its objective has no point.");
      r.status = TVX_STATUS_INFEASIBLE;
      r.primal_ray.reset();
      break;
    default:
      break;
  }
}

// HiGHS's MIP search keeps a node whose LP is unbounded open and branches
// on: beside integer columns without a finite bound it dived without end,
// and at its time limit queued each node of that dive with every bound
// change above it, past 8 GB. Such a MIP whose relaxation has a ray,
// checked in the model's units, and which has a point is unbounded (its
// data is rational; a semi column's pieces share the ray's integer steps).
// The relaxation runs without presolve, whose UNBOUNDED comes without a ray.
bool relaxation_has_ray(void *highs, const Problem &p, const Columns &cols) {
  char presolve[kHighsMaximumStringLength] = {};
  if (Highs_getStringOptionValue(highs, "presolve", presolve) == kHighsStatusError) return false;
  Options o(highs, p.log());
  o.text("presolve", "off");
  o.flag("solve_relaxation", true);
  bool has_ray = false;
  if (o.ok()) {
    Highs_run(highs);
    const std::optional<std::vector<double>> d =
        Highs_getModelStatus(highs) == kHighsModelStatusUnbounded
            ? ray(highs, to_size(Highs_getNumCols(highs)), Highs_getPrimalRay)
            : std::nullopt;
    if (d) {
      const CertificateTolerance tol{kCertificatePrimalShare * primal_tolerance(p, true),
                                     kCertificateDualShare * dual_tolerance(p, true)};
      const std::string fault = primal_ray_fault(p.model, model_values(cols, *d), tol);
      has_ray = fault.empty();
      if (!has_ray) p.log().line("HiGHS's ray of the MIP's relaxation is none: " + fault + ".");
    }
  }
  o.text("presolve", presolve);
  o.flag("solve_relaxation", false);
  return o.ok() && has_ray;
}

// Whether the MIP without its objective has a point that keeps to the
// model. One run: a MIP that has none, or whose point HiGHS misses, is
// searched as it is, as before.
bool has_point(void *highs, const Problem &p, const Columns &cols) {
  if (!drop_objective(highs)) return false;
  Highs_run(highs);
  if (Highs_getModelStatus(highs) != kHighsModelStatusOptimal) return false;
  std::vector<double> x(to_size(Highs_getNumCols(highs)));
  if (Highs_getSolution(highs, x.data(), nullptr, nullptr, nullptr) == kHighsStatusError)
    return false;
  return point_violation(p, model_values(cols, std::move(x))).empty();
}

// UNBOUNDED where the MIP's relaxation has a ray and the MIP a point, without
// the search; false leaves the MIP and listener as they were handed, for
// the search (an error in out where it cannot be).
bool unbounded_first(void *highs, const Problem &p, const Columns &cols, Listener &listener,
                     SolveOutcome &out) {
  if (!cols.open_integer || !p.hessian.empty()) return false;
  const bool has_ray = relaxation_has_ray(highs, p, cols);
  if (has_ray && has_point(highs, p, cols)) {
    p.log().line("Unbounded: the model has a point, and its relaxation a ray.");
    out.results.status = TVX_STATUS_UNBOUNDED;
    out.results.stats = stats_of(highs);
    return true;
  }
  if ((has_ray &&
       (Highs_changeColsCostByRange(highs, 0, Highs_getNumCols(highs) - 1, cols.cost.data()) ==
            kHighsStatusError ||
        Highs_changeObjectiveOffset(highs, cols.scale * p.model.objcon()) == kHighsStatusError)) ||
      Highs_clearSolver(highs) == kHighsStatusError) {
    p.log().line("HiGHS refused the MIP back after its relaxation.");
    out.code = TVX_ERROR_ERROR;
    return true;
  }
  listener.improving.store(0);
  const std::lock_guard<std::mutex> hold(listener.refused_lock);
  listener.refused = std::numeric_limits<double>::infinity();
  listener.refused_violation = 0;
  return false;
}

// The runs after the first of an LP whose answer is not settled
// (certificate.h, answer_choice.h), in order, each without presolve: on
// LPs of wide rows HiGHS's presolve was behind most wrong statuses. The
// order is the one that settled most of 336 such LPs the first run got
// wrong (2000 random ones, each also in other units): the first settled
// 262, each later one some of the rest. No interior point method: IPX
// hung on one of them, building its starting basis where no interrupt
// check reaches it.
struct Retry {
  const char *name;      // for the log
  int simplex_strategy;  // 1 dual, 4 primal
  int scale_strategy;    // simplex_scale_strategy; -1 keeps HiGHS's
  bool tight_dual;       // the dual feasibility tolerance at its smallest
};
constexpr Retry kRetries[] = {
    {"dual simplex, scaled by largest values, tight dual tolerance", 1, 4, true},
    {"primal simplex", 4, -1, false},
    {"dual simplex, unscaled", 1, 0, false},
    {"dual simplex, tight dual tolerance", 1, -1, true},
    // Last: beside equalities of -3.1e11 x1 and 52000 x1, the dual
    // simplex's check of its own proof of infeasibility failed and every
    // run above ended without an answer; this one found the LP infeasible.
    {"primal simplex, unscaled", 4, 0, false},
};

// The options of a retry: the problem's, then the retry's. The solver's
// state goes too, so that no run starts from the basis of the one before.
bool set_retry_options(void *highs, const Problem &p, const Columns &cols, const Retry &retry) {
  if (Highs_resetOptions(highs) == kHighsStatusError) return false;
  Options o(highs, p.log());
  o.flag("output_flag", p.log().enabled());
  o.flag("log_to_console", false);
  set_options(o, p, true, false, cols.scale);
  o.text("presolve", "off");
  o.text("solver", "simplex");
  o.integer("simplex_strategy", retry.simplex_strategy);
  if (retry.scale_strategy >= 0) o.integer("simplex_scale_strategy", retry.scale_strategy);
  if (retry.tight_dual) o.real("dual_feasibility_tolerance", kMinFeasibilityTolerance);
  return o.ok() && Highs_clearSolver(highs) != kHighsStatusError;
}

void add_stats(SolveStats &total, const std::optional<SolveStats> &run) {
  if (!run) return;
  total.spx_iters += run->spx_iters;
  total.ipm_iters += run->ipm_iters;
}

// An optimum beyond the library's infinity (1e-6 x beside -7e8 y, y <= 1e8,
// ends x at 7e22), each column out there without a bound on its side, the
// cost falling along the direction from 0 to it: the answer check refuses
// such a point, and every point out to the library's infinity is one (with
// a MIP's integers held), so the model is UNBOUNDED, as CBC's settler takes
// it.
void settle_optimum_beyond_infinity(const Problem &p, bool lp, SolveOutcome &out) {
  Results &r = out.results;
  if (out.code != TVX_ERROR_OKAY || r.status != TVX_STATUS_OPTIMAL || !r.x || !p.hessian.empty()) {
    return;
  }
  const Vars &v = p.model.vars();
  const std::vector<double> &x = *r.x;
  double largest = 0;
  for (double value : x) largest = std::max(largest, std::fabs(value));
  if (!(largest >= kInfinity && largest < kInf)) return;
  double slope = 0;
  for (std::size_t j = 0; j < x.size(); ++j) {
    const double bound = finite_or_inf(x[j] > 0 ? v.ub[j] : v.lb[j]);
    if (std::fabs(x[j]) >= kInfinity && std::isfinite(bound)) return;
    slope -= v.obj[j] * x[j] / largest;
  }
  if (p.model.sense() != TVX_MINIMIZE) slope = -slope;
  if (!(slope > dual_tolerance(p, lp))) return;
  p.log().line("Unbounded: the optimum lies beyond the library's infinity.");
  r.status = TVX_STATUS_UNBOUNDED;
  r.dual_ray.reset();
  r.primal_ray.reset();
}

// An LP's runs: the first with the problem's options, then the retries
// while no answer is settled, within MaxTime and until a stop request.
void solve_lp(void *highs, const Problem &p, const Columns &cols, const std::vector<double> &scales,
              const Listener &listener, SolveOutcome &out) {
  const CertificateTolerance tol{kCertificatePrimalShare * primal_tolerance(p, true),
                                 kCertificateDualShare * dual_tolerance(p, true)};
  AnswerChoice choice(p.model, tol, p.log());
  SolveStats total;
  SolveOutcome answer;
  run_and_read(highs, p, cols, true, scales, listener, answer);
  add_stats(total, answer.results.stats);
  bool go_on = worth_retrying(answer.code);
  bool settled = choice.add(std::move(answer), "as set");
  for (const Retry &retry : kRetries) {
    if (settled || !go_on) break;
    if (p.context.stop_requested() || out_of_time(highs, p)) {
      choice.stop(p.context.stop_requested() ? p.context.stop_code() : TVX_ERROR_ABORT_TIME_LIMIT);
      break;
    }
    if (!set_retry_options(highs, p, cols, retry)) break;
    SolveOutcome again;
    run_and_read(highs, p, cols, true, scales, listener, again);
    add_stats(total, again.results.stats);
    go_on = worth_retrying(again.code);
    settled = choice.add(std::move(again), retry.name);
  }
  out = choice.take();
  total.solver_time = Highs_getRunTime(highs);
  out.results.stats = total;
}

// Whether a run of the MIP found a point.
bool found_point(const SolveOutcome &run) {
  const Results &r = run.results;
  return run.code == TVX_ERROR_OKAY && r.x &&
         (r.status == TVX_STATUS_OPTIMAL || r.status == TVX_STATUS_SUB_OPTIMAL);
}

// A relaxation whose simplex ended unsettled neither confirms nor refutes
// the claim: its feasible set may be a sliver, as that of a MIP whose only
// point lies where rows of 5.85e7 x2 and of 150 x2 meet, which presolve
// found infeasible at a MIP tolerance of 1e-9 and which without presolve
// has its optimum. The MIP is solved again without presolve, within
// SettleNodes: an infeasible MIP of a free integer column dived without
// end and ran out of memory at the time limit. Only a point of that run
// replaces the answer.
void retry_unsettled_relaxation(void *highs, const Problem &p, const Columns &cols,
                                const std::vector<double> &scales, const Listener &listener,
                                SolveOutcome &out) {
  Options o(highs, p.log());
  o.flag("solve_relaxation", false);
  if (!o.ok() || Highs_clearSolver(highs) == kHighsStatusError || out_of_time(highs, p) ||
      p.context.stop_requested()) {
    return;
  }
  SolveOutcome again;
  bool point_at_cap = false;
  {
    const SettleNodes cap(highs, p, cols);
    if (!cap.ok()) return;
    run_and_read(highs, p, cols, false, scales, listener, again);
    point_at_cap = cap.stopped_there() && static_cast<bool>(again.results.x);
  }
  // A point found within the cap refutes the claim; the search for the
  // optimum goes on without it.
  if (point_at_cap && !out_of_time(highs, p) && !p.context.stop_requested() &&
      Highs_clearSolver(highs) != kHighsStatusError) {
    again = SolveOutcome();
    run_and_read(highs, p, cols, false, scales, listener, again);
  }
  if (!found_point(again)) {
    p.log().line(
        "HiGHS answered INFEASIBLE; its relaxation was left unsettled, and without "
        "presolve the MIP has no point either.");
    return;
  }
  p.log().line("HiGHS answered INFEASIBLE, but without presolve it found a point.");
  out = std::move(again);
}

// The mip_feasibility_tolerance HiGHS's next run takes; false where it
// cannot be read.
bool mip_tolerance(void *highs, double &tolerance) {
  return Highs_getDoubleOptionValue(highs, "mip_feasibility_tolerance", &tolerance) !=
         kHighsStatusError;
}

// Whether rounding x's integer columns to whole values moves no row, as
// HiGHS is handed it, beyond HiGHS's MIP tolerance: a relaxation's x2 =
// 0.99999995, integral within that tolerance, met an equality only through
// the 24320 that 4.864e11 x2 falls short of at x2 = 1.
bool rows_keep_whole(void *highs, const Problem &p, const std::vector<double> &scales,
                     const std::vector<double> &x) {
  double tolerance = kInf;
  if (!mip_tolerance(highs, tolerance)) return false;
  const Rows &rows = p.model.rows();
  for (int i = 0; i < p.model.num_rows(); ++i) {
    double shift = 0;
    for (int e = 0; e < rows.terms.length(i); ++e) {
      const auto j = to_size(rows.terms.index(i)[e]);
      if (is_integral_type(p.model.vars().type[j]))
        shift += rows.terms.value(i)[e] * (std::round(x[j]) - x[j]);
    }
    if (std::fabs(shift) * (scales.empty() ? 1 : scales[to_size(i)]) > tolerance) return false;
  }
  return true;
}

// The largest distance of an integer column of x from a whole value.
double integer_gap(const Problem &p, const std::vector<double> &x) {
  double gap = 0;
  for (int j = 0; j < p.model.num_vars(); ++j) {
    if (is_integral_type(p.model.vars().type[to_size(j)]))
      gap = std::max(gap, std::fabs(x[to_size(j)] - std::round(x[to_size(j)])));
  }
  return gap;
}

// A relaxation's point that keeps to the MIP only off whole values refutes
// HiGHS's INFEASIBLE no better than it settles the MIP from a start: the
// MIP is solved again without presolve at a tolerance below the point's
// integer gap, so that HiGHS branches where the point is not whole. Whether
// that run found a point.
bool solved_below_integer_gap(void *highs, const Problem &p, const Columns &cols,
                              const std::vector<double> &scales, const Listener &listener,
                              const std::vector<double> &point, SolveOutcome &out) {
  double tolerance = kInf;
  if (!mip_tolerance(highs, tolerance) || out_of_time(highs, p) || p.context.stop_requested()) {
    return false;
  }
  Options o(highs, p.log());
  o.flag("solve_relaxation", false);
  o.real("mip_feasibility_tolerance", std::max(kMinMipTolerance, integer_gap(p, point) / 2));
  if (!o.ok() || Highs_clearSolver(highs) == kHighsStatusError) return false;
  SolveOutcome again;
  run_and_read(highs, p, cols, false, scales, listener, again);
  o.real("mip_feasibility_tolerance", tolerance);
  if (!found_point(again)) return false;
  p.log().line(
      "HiGHS answered INFEASIBLE; without presolve, below the integer gap of its "
      "relaxation's point, it found a point.");
  out = std::move(again);
  return true;
}

// HiGHS answered a MIP INFEASIBLE whose presolve had dropped coefficients,
// when a point of its relaxation kept to the MIP. So the claim is put to
// the relaxation without presolve, one LP: where its point keeps to the
// MIP (integral where it must be), the claim is refuted and the MIP solved
// again without presolve, starting from that point. A relaxation without
// such a point leaves the claim standing: solving every infeasible MIP
// again to confirm it would double its cost.
void confirm_mip_infeasible(void *highs, const Problem &p, const Columns &cols,
                            const std::vector<double> &scales, const Listener &listener,
                            SolveOutcome &out) {
  if (!cols.mip || out.code != TVX_ERROR_OKAY || out.results.status != TVX_STATUS_INFEASIBLE ||
      Highs_getModelStatus(highs) != kHighsModelStatusInfeasible || out_of_time(highs, p) ||
      p.context.stop_requested()) {
    return;
  }
  Options o(highs, p.log());
  o.text("presolve", "off");
  o.flag("solve_relaxation", true);
  if (!o.ok() || Highs_clearSolver(highs) == kHighsStatusError) return;
  Highs_run(highs);
  Results relaxation;
  relaxation.status = TVX_STATUS_SUB_OPTIMAL;  // a point to read
  read_point(highs, cols, false, scales, relaxation);
  if (Highs_getModelStatus(highs) == kHighsModelStatusUnknown) {
    retry_unsettled_relaxation(highs, p, cols, scales, listener, out);
    return;
  }
  if (Highs_getModelStatus(highs) != kHighsModelStatusOptimal || !relaxation.x ||
      !point_violation(p, *relaxation.x).empty()) {
    p.log().line("HiGHS answered INFEASIBLE; its relaxation has no point that refutes it.");
    return;
  }
  if (!rows_keep_whole(highs, p, scales, *relaxation.x) &&
      solved_below_integer_gap(highs, p, cols, scales, listener, *relaxation.x, out)) {
    return;
  }
  p.log().line(
      "HiGHS answered INFEASIBLE, but its relaxation has a point that keeps to the "
      "model: solving again without presolve, from that point.");
  o.flag("solve_relaxation", false);
  if (!o.ok() || Highs_clearSolver(highs) == kHighsStatusError ||
      !start_from(highs, p.model, cols, *relaxation.x)) {
    return;
  }
  SolveOutcome again;
  run_and_read(highs, p, cols, false, scales, listener, again);
  // A point that keeps to the model only off whole values refutes nothing:
  // x4 = -3.3e-13 stood in for the 1.2e-5 that 3.59e7 x4 gives a row of
  // 8.661e-6 x0, which x4 = 0 leaves unmet.
  if (found_point(again)) {
    std::vector<double> whole = *again.results.x;
    for (int j = 0; j < p.model.num_vars(); ++j) {
      if (is_integral_type(p.model.vars().type[to_size(j)]))
        whole[to_size(j)] = std::round(whole[to_size(j)]);
    }
    if (!point_violation(p, whole).empty()) {
      p.log().line(
          "Its point keeps to the model only off whole values: HiGHS's INFEASIBLE stands.");
      return;
    }
  }
  out = std::move(again);
}

// x with each column beyond a bound moved onto it; semi-continuous and
// semi-integer columns, whose 0 lies outside their bounds, are left as
// they are.
std::vector<double> onto_bounds(const Store &model, std::vector<double> x) {
  const Vars &v = model.vars();
  for (int j = 0; j < model.num_vars(); ++j) {
    if (is_semi_type(v.type[to_size(j)])) continue;
    double &value = x[to_size(j)];
    value = std::min(std::max(value, v.solve_lb(j)), v.solve_ub(j));
  }
  return x;
}

// Moves each finite side of the rows that HiGHS holds outward by room for
// its rounding (rounding_room), judged in the units of the row's smallest
// coefficient at the tighter of HiGHS's tolerances: its MIP presolve and
// propagation judge bounds at the MIP's, which may lie far below the
// primal one. 1e-5 x0 + 104.9 x3 >= 1000.0004 at x3's bound 1000 / 104.9
// put x0 1.3e-9 past its bound of 40, beyond a MIP tolerance of 1e-9 and
// within an ulp of the side; whether any side moved.
bool give_sides_room(void *highs, const Problem &p, const Columns &cols,
                     const std::vector<double> &scales) {
  const Store &model = p.model;
  const ColumnView &a = model.columns();
  std::vector<double> smallest(to_size(model.num_rows()), kInf);
  for (int j = 0; j < model.num_vars(); ++j) {
    const double unit = cols.unit.empty() ? 1.0 : cols.unit[to_size(j)];
    for (std::size_t k = a.beg[to_size(j)]; k < a.beg[to_size(j) + 1]; ++k) {
      const double s = scales.empty() ? 1.0 : scales[to_size(a.row[k])];
      const double v = std::fabs(a.val[k]) * unit * s;
      double &least = smallest[to_size(a.row[k])];
      if (v > 0) least = std::min(least, v);
    }
  }
  const RowBounds rows = row_bounds_of(model);
  const double tolerance =
      std::min(primal_tolerance(p, false), mip_feasibility_tolerance(p, scales));
  bool moved = false;
  for (int i = 0; i < model.num_rows(); ++i) {
    const double s = scales.empty() ? 1.0 : scales[to_size(i)];
    const double lower = rows.lower[to_size(i)] * s;
    const double upper = rows.upper[to_size(i)] * s;
    const double least = tolerance * smallest[to_size(i)];
    const double below = std::isfinite(lower) ? rounding_room(lower, least) : 0;
    const double above = std::isfinite(upper) ? rounding_room(upper, least) : 0;
    if (below == 0 && above == 0) continue;
    if (Highs_changeRowBounds(highs, i, lower - below, upper + above) == kHighsStatusError) {
      return false;
    }
    moved = true;
  }
  return moved;
}

// Presolve meets an equality's side at a column's bound in the column's
// units, where the rounding of the side over the row's smallest coefficient
// may exceed the tolerance: it took 8.72e9 x0 - 0.001 x2 ==
// 17439999999.996, whose side is 1.6e-6 short of its decimal, for x2 =
// 4.0016 beyond its bound 4 at x0 = 2, and the MIP for infeasible. An
// inequality's side the same: 2.1e-5 x5 + 2.3e6 x6 + ... >= 6900000.000221,
// 5.3e-11 over its decimal, took binary x5 at 1 for 2.5e-6 short of
// meeting it and the MIP for infeasible. A MIP found infeasible with such a
// side is solved again with room for its rounding (rounding_room) outward
// of each such side; only a point of that run replaces the answer. Room
// given up front would move optima within it.
void settle_rounded_sides(void *highs, const Problem &p, const Columns &cols,
                          const std::vector<double> &scales, const Listener &listener,
                          SolveOutcome &out) {
  if (!cols.mip || out.code != TVX_ERROR_OKAY || out.results.status != TVX_STATUS_INFEASIBLE ||
      out_of_time(highs, p) || p.context.stop_requested()) {
    return;
  }
  if (!give_sides_room(highs, p, cols, scales)) return;
  // As the first run had them: confirm_mip_infeasible may have changed them.
  Options o(highs, p.log());
  const int presolve = p.int_param(Param::Presolve);
  o.text("presolve", presolve == 0 ? "off" : presolve == 1 ? "on" : "choose");
  o.flag("solve_relaxation", false);
  if (!o.ok() || Highs_clearSolver(highs) == kHighsStatusError) return;
  SolveOutcome again;
  run_and_read(highs, p, cols, false, scales, listener, again);
  // With the room, presolve may see the relaxation's ray where it had not
  // met the side: an unbounded MIP whose one point lies where 2.6e11 x5
  // meets terms of 0.05 answered INFEASIBLE, with room INF_OR_UBD. A point
  // of the model with room settles it.
  settle_inf_or_ubd(highs, p, cols, scales, again);
  if (again.code == TVX_ERROR_OKAY && again.results.status == TVX_STATUS_UNBOUNDED) {
    p.log().line(
        "HiGHS answered INFEASIBLE, but with room for the rounding of rows' sides the "
        "model has a point, and its relaxation a ray.");
    out = std::move(again);
    return;
  }
  if (!found_point(again)) {
    return;
  }
  p.log().line(
      "HiGHS answered INFEASIBLE, but with room for the rounding of rows' sides it "
      "found a point.");
  out = std::move(again);
}

// A MIP whose optimum HiGHS refused by its own check (set_status): a point
// that keeps to the model relative to its rows stands; one that does not
// came out of presolve (a column 3.9e-8 under its bound of 1.7e-4, beside
// 4.3e7 in a row), and the MIP is solved again without presolve. Only an
// optimum of that run replaces the first answer: without presolve HiGHS
// found INFEASIBLE a MIP whose equality of 1e9 its point misses by 2e-8.
// Without one, the first point stands with its columns moved onto the
// bounds they lie beyond, where it keeps to the model so: presolve solved
// -1e9 x6 + 0.0007973 x4 == -999999999.9998007 for x4 exactly, 8.9e-6
// under its bound of 0.25 (the side's rounding over 0.0007973), which
// -30000 x4 in another row made a break of 0.27, and HiGHS's root, without
// presolve, took the same bound for infeasible; at 0.25 the row holds
// within 7e-9. Not within a tolerance of the bound: the move is the
// column's own share of the side's rounding, 3.5e-5 of x4 in any units.
// An optimum whose point HiGHS itself finds infeasible the same: presolve
// reduced 0.2 x1 + 0.30000000000000004 x0 - 0.1 x2 + 0.2 x5 == 0.2 to
// nothing and answered OPTIMAL with integer x0 a third off a whole value,
// where without presolve x0 = x2 = 1 holds.
void settle_solve_error(void *highs, const Problem &p, const Columns &cols,
                        const std::vector<double> &scales, const Listener &listener,
                        SolveOutcome &out) {
  Results &r = out.results;
  const HighsInt status = Highs_getModelStatus(highs);
  const bool refused = status == kHighsModelStatusSolveError;
  if (!cols.mip ||
      !(refused || (status == kHighsModelStatusOptimal &&
                    int_info(highs, "primal_solution_status") == kHighsSolutionStatusInfeasible))) {
    return;
  }
  if (r.x && point_violation(p, *r.x).empty()) {
    if (refused) {
      p.log().line(
          "HiGHS refused its optimum by its absolute tolerance; it keeps to the rows "
          "relative to their terms.");
    }
    return;
  }
  if (!out_of_time(highs, p) && !p.context.stop_requested()) {
    p.log().line(refused ? "HiGHS refused its optimum, which breaks the model: solving again "
                           "without presolve."
                         : "HiGHS's optimum breaks the model: solving again without presolve.");
    Options o(highs, p.log());
    o.text("presolve", "off");
    if (o.ok() && Highs_clearSolver(highs) != kHighsStatusError) {
      SolveOutcome again;
      run_and_read(highs, p, cols, false, scales, listener, again);
      if (again.code == TVX_ERROR_OKAY && again.results.status == TVX_STATUS_OPTIMAL) {
        out = std::move(again);
        return;
      }
    }
  }
  if (!r.x) return;
  std::vector<double> x = onto_bounds(p.model, *r.x);
  if (x == *r.x || !point_violation(p, x).empty()) return;
  p.log().line(
      "HiGHS's refused optimum keeps to the model with its columns moved onto the bounds "
      "it breaks.");
  r.x = std::move(x);
  // HiGHS's objective is the unmoved point's.
  r.primal_obj.reset();
}

// HiGHS checks each point of its MIP search once postsolved against
// mip_feasibility_tolerance, refuses one that breaks it, and may still
// prune the node it came from: x1 at -1e11 behind 0.001 x1 beside 1e8 x4
// broke its row by 2.1e-9 (0.001 is no exact double), the repair LP could
// not resolve 1e-9 among terms of 1e8, and HiGHS answered OPTIMAL at 10985
// where the optimum is 1.003e14. Where a refused point, within the user's
// tolerance, is better than the optimum answered by more than the gaps
// allow and the %g of the log can blur, the MIP is solved again with the
// tolerance at twice that point's violation; its optimum, where it keeps
// to the model, replaces the first where it is better.
constexpr double kLoggedDigits = 1e-5;

// A MIP's objective at its answer's point, which is HiGHS's but where its
// own check refused the point (settle_solve_error).
double mip_objective(const Problem &p, const Results &r) {
  if (r.primal_obj) return *r.primal_obj;
  double sum = p.model.objcon();
  for (int j = 0; j < p.model.num_vars(); ++j)
    sum += p.model.vars().obj[to_size(j)] * (*r.x)[to_size(j)];
  return sum;
}

void settle_refused_point(void *highs, const Problem &p, const Columns &cols,
                          const std::vector<double> &scales, Listener &listener,
                          SolveOutcome &out) {
  const Results &r = out.results;
  if (!cols.mip || !p.hessian.empty() || out.code != TVX_ERROR_OKAY ||
      r.status != TVX_STATUS_OPTIMAL || !r.x) {
    return;
  }
  double refused = kInf, violation = 0;
  {
    const std::lock_guard<std::mutex> hold(listener.refused_lock);
    refused = listener.refused;
    violation = listener.refused_violation;
  }
  const double answer = listener.sense * mip_objective(p, r) * cols.scale;
  const double gap = std::max({cols.scale * p.param(Param::MIP_GapAbs),
                               p.param(Param::MIP_GapRel) * std::fabs(answer),
                               kLoggedDigits * std::max(std::fabs(answer), std::fabs(refused))});
  if (!(refused < answer - gap)) return;
  const double user = std::max(kMinFeasibilityTolerance, p.param(Param::MIP_IntegerTolerance));
  double tolerance = kInf;
  if (!mip_tolerance(highs, tolerance) || 2 * violation > user || 2 * violation <= tolerance ||
      out_of_time(highs, p) || p.context.stop_requested()) {
    return;
  }
  p.log().line(
      "HiGHS refused a point better than its optimum by its MIP tolerance: solving again "
      "with the tolerance at twice that point's violation.");
  Options o(highs, p.log());
  o.real("mip_feasibility_tolerance", 2 * violation);
  if (!o.ok() || Highs_clearSolver(highs) == kHighsStatusError) return;
  // From the first optimum, which the wider tolerance keeps: the run
  // answers no worse.
  start_from(highs, p.model, cols, *r.x);
  SolveOutcome again;
  run_and_read(highs, p, cols, false, scales, listener, again);
  settle_solve_error(highs, p, cols, scales, listener, again);
  const Results &a = again.results;
  if (again.code == TVX_ERROR_OKAY && a.status == TVX_STATUS_OPTIMAL && a.x &&
      point_violation(p, *a.x).empty() &&
      listener.sense * mip_objective(p, a) * cols.scale < answer) {
    out = std::move(again);
  }
}

// HiGHS's presolve lowers an integer column's bound, where its cost pushes
// it, to the least value at which its rows are redundant, rounded within
// mip_feasibility_tolerance in the column's units (dual fixing): once x4 =
// 0.25, 0.0124 x1 - 7.786e8 x2 <= -0.0248 (x1 <= 2) is redundant from x2 =
// 6.4e-11 on, taken for 0, so x2 was fixed at 0 and held x1 at -2: OPTIMAL
// 2 where x2 = 2 gives 0. That needs a row whose other terms come to less
// than the tolerance times an integer column's coefficient; a MIP with a
// row holding a coefficient that small beside an integer column's (in the
// units HiGHS is handed; terms that only cancel out are missed) is solved
// again without presolve, from the first optimum, and a better optimum
// stands where it keeps to the model with its integer columns at whole
// values.
bool integer_beside_tiny_terms(const Problem &p, const Columns &cols, double tolerance) {
  const Store &model = p.model;
  const ColumnView &a = model.columns();
  std::vector<double> largest(to_size(model.num_rows()), 0.0);
  std::vector<double> smallest(to_size(model.num_rows()), kInf);
  for (int j = 0; j < model.num_vars(); ++j) {
    const char type = model.vars().type[to_size(j)];
    const bool integer = type == 'I' || type == 'B';
    const double unit = cols.unit.empty() ? 1.0 : cols.unit[to_size(j)];
    for (std::size_t k = a.beg[to_size(j)]; k < a.beg[to_size(j) + 1]; ++k) {
      const double v = std::fabs(a.val[k]) * unit;
      if (!(v > 0)) continue;
      smallest[to_size(a.row[k])] = std::min(smallest[to_size(a.row[k])], v);
      if (integer) largest[to_size(a.row[k])] = std::max(largest[to_size(a.row[k])], v);
    }
  }
  for (std::size_t i = 0; i < largest.size(); ++i) {
    if (smallest[i] < tolerance * largest[i]) return true;
  }
  return false;
}

void settle_integer_rounding(void *highs, const Problem &p, const Columns &cols, bool suspect,
                             const std::vector<double> &scales, const Listener &listener,
                             SolveOutcome &out) {
  const Results &r = out.results;
  if (!suspect || !cols.mip || !p.hessian.empty() || out.code != TVX_ERROR_OKAY ||
      r.status != TVX_STATUS_OPTIMAL || !r.x || !presolve_on(highs) || out_of_time(highs, p) ||
      p.context.stop_requested()) {
    return;
  }
  p.log().line(
      "An integer column's coefficient dwarfs a row's other terms, where HiGHS's presolve "
      "rounds within its tolerance: solving again without presolve.");
  Options o(highs, p.log());
  o.text("presolve", "off");
  if (!o.ok() || Highs_clearSolver(highs) == kHighsStatusError) return;
  // From the first optimum: the run answers no worse.
  start_from(highs, p.model, cols, *r.x);
  SolveOutcome again;
  run_and_read(highs, p, cols, false, scales, listener, again);
  const Results &a = again.results;
  if (again.code != TVX_ERROR_OKAY || a.status != TVX_STATUS_OPTIMAL || !a.x) return;
  // Its integer columns at whole values: without presolve HiGHS took y =
  // 5e-10 for 0 beside x <= 1e10 y and let x reach 5.
  std::vector<double> whole = *a.x;
  for (int j = 0; j < p.model.num_vars(); ++j) {
    if (is_integral_type(p.model.vars().type[to_size(j)]))
      whole[to_size(j)] = std::round(whole[to_size(j)]);
  }
  // At the run's own tolerance, not the answer check's looser one: rounding
  // y = 6.9e-16 to 0 beside 2.5e9 y broke a row of small terms by 1.7e-6.
  // And as HiGHS measures rows: -92 y - 3.133e-5 x >= 92.00003133 held
  // at y = -1.00000068, x = 1, but at y = -1 it needs x <= -1; the break of
  // 6.3e-5 is within that tolerance relative to the row's 92.
  double tolerance = kInf;
  if (!mip_tolerance(highs, tolerance) || !point_violation(p, whole, tolerance).empty() ||
      !rows_keep_whole(highs, p, scales, *a.x)) {
    return;
  }
  const double first = mip_objective(p, r);
  const double gap =
      std::max(p.param(Param::MIP_GapAbs), p.param(Param::MIP_GapRel) * std::fabs(first));
  if (listener.sense * (mip_objective(p, a) - first) < -gap) {
    p.log().line("Without presolve HiGHS found a better optimum.");
    out = std::move(again);
  }
}

// A MIP with a row, or rows together, that no integer point meets
// (solve/divisibility.h, solve/integer_lattice.h) is INFEASIBLE without a
// run: on 30960000 x - 20640000 y == -15480000 HiGHS's
// search grew its node queue until memory ran out.
bool no_integer_point(const Problem &p) {
  const double tolerance = primal_tolerance(p, false);
  const int row = row_without_integer_point(p.model, tolerance);
  if (row >= 0) {
    p.log().line("Infeasible: the integer columns of row " + std::to_string(row) +
                 " cannot meet its sides: their coefficients' greatest common divisor divides "
                 "no value between them.");
    return true;
  }
  const std::vector<int> rows = rows_without_common_integer_point(p.model, tolerance);
  if (rows.empty()) return false;
  p.log().line("Infeasible: " + common_integer_point_why(rows) + ".");
  return true;
}

}  // namespace

HighsHandle new_quiet_highs() {
  HighsHandle highs(Highs_create());
  if (!highs) throw std::bad_alloc();
  if (Highs_setBoolOptionValue(highs.get(), "output_flag", 0) == kHighsStatusError ||
      Highs_setBoolOptionValue(highs.get(), "log_to_console", 0) == kHighsStatusError) {
    return nullptr;
  }
  return highs;
}

bool listen(void *highs, Listener &listener) {
  if (Highs_setCallback(highs, on_highs_event, &listener) == kHighsStatusError) return false;
  // The interrupt checks are where a stop request ends the run.
  for (const int check :
       {kHighsCallbackSimplexInterrupt, kHighsCallbackIpmInterrupt, kHighsCallbackMipInterrupt}) {
    Highs_startCallback(highs, check);
  }
  return true;
}

RowBounds row_bounds_of(const Store &model) {
  RowBounds rows;
  rows.lower.reserve(to_size(model.num_rows()));
  rows.upper.reserve(to_size(model.num_rows()));
  for (int i = 0; i < model.num_rows(); ++i) {
    rows.lower.push_back(finite_or_inf(model.rows().lhs[to_size(i)]));
    rows.upper.push_back(finite_or_inf(model.rows().rhs[to_size(i)]));
  }
  return rows;
}

void HighsEngine::solve(const Problem &p, SolveOutcome &out) const {
  if (p.model.num_nz() > to_size(INT_MAX)) {
    const char why[] = "the constraint matrix has more entries than HiGHS can index";
    p.log().line(std::string("HiGHS refused the model: ") + why + ".");
    out.code = fail_with(TVX_ERROR_MODEL_INPUT_ERROR, why);
    return;
  }
  Columns cols = columns_of(p);
  const bool lp = !cols.mip && p.hessian.empty();
  if (cols.mip && no_integer_point(p)) {
    out.results.status = TVX_STATUS_INFEASIBLE;
    out.results.stats = SolveStats();
    return;
  }
  const HighsHandle owner = new_quiet_highs();
  void *highs = owner.get();
  if (highs == nullptr) {
    p.log().line("HiGHS refused to be quiet.");
    out.code = TVX_ERROR_PARAM_SET_ERROR;
    return;
  }
  Listener listener;
  listener.context = &p.context;
  const std::vector<double> scales = row_scales(p.model);
  if (cols.mip && p.hessian.empty()) keep_relaxation_entries(p, scales, cols);
  if (!prepare(highs, p, cols, lp, scales, listener, out)) return;
  if (!pass_model(highs, p, cols, scales)) {
    // The data is within limits() (the dispatcher checked): the cause is
    // unknown.
    p.log().line("HiGHS refused the model.");
    out.code = TVX_ERROR_MODEL_INPUT_ERROR;
    return;
  }
  const bool integer_rounding =
      cols.mip && integer_beside_tiny_terms(p, cols, mip_feasibility_tolerance(p, scales));
  if (!lp && unbounded_first(highs, p, cols, listener, out)) return;
  cols.drop_passed();
  set_start(highs, p, cols, lp);

  if (lp) {
    solve_lp(highs, p, cols, scales, listener, out);
  } else {
    run_and_read(highs, p, cols, false, scales, listener, out);
    settle_solve_error(highs, p, cols, scales, listener, out);
    confirm_mip_infeasible(highs, p, cols, scales, listener, out);
    settle_rounded_sides(highs, p, cols, scales, listener, out);
    settle_refused_point(highs, p, cols, scales, listener, out);
    settle_integer_rounding(highs, p, cols, integer_rounding, scales, listener, out);
  }
  settle_optimum_beyond_infinity(p, lp, out);
  settle_inf_or_ubd(highs, p, cols, scales, out);
}

DataLimits HighsEngine::limits() const {
  DataLimits limits;
  limits.coefficient = kLargeMatrixValue;
  limits.cost = kInfiniteCost;
  limits.semi_far_bound = kMaxSemiVariableUpper;
  limits.integer_far_bound = kMaxIntegerBound;
  return limits;
}

const Engine &highs_engine() {
  static const HighsEngine engine;
  return engine;
}

}  // namespace tvx
