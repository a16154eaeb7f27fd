// The dispatcher of dispatch.h and the cases it settles without an engine.
#include "solve/dispatch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/numeric.h"
#include "core/status.h"
#include "solve/answer_check.h"
#include "solve/prepare.h"

namespace tvx {
namespace {

// A bound on the wrong side of infinity (x >= +inf, a.x <= -inf) can never
// hold; engines differ on how they take it, so it is settled here. A
// semi-continuous variable always has 0.
bool trivially_infeasible(const Store &model, std::string &why) {
  const auto impossible = [](double lower, double upper) {
    return finite_or_inf(lower) == kInf || finite_or_inf(upper) == -kInf;
  };
  for (int j = 0; j < model.num_vars(); ++j) {
    if (!is_semi_type(model.vars().type[to_size(j)]) &&
        impossible(model.vars().lb[to_size(j)], model.vars().ub[to_size(j)])) {
      why = "variable " + std::to_string(j) + " has an infinite bound on the wrong side";
      return true;
    }
  }
  for (int i = 0; i < model.num_rows(); ++i) {
    if (impossible(model.rows().lhs[to_size(i)], model.rows().rhs[to_size(i)])) {
      why = "row " + std::to_string(i) + " has an infinite bound on the wrong side";
      return true;
    }
  }
  return false;
}

// A semi-continuous or semi-integer variable whose range excludes 0 and
// reaches beyond far on its far side (an infinite side does): beyond the
// linear engine's semi_far_bound (HiGHS cuts the range at 1e5, or fails),
// the CBC formulation takes it as it is.
bool semi_range_beyond(const Store &model, double far) {
  const Vars &v = model.vars();
  for (int j = 0; j < model.num_vars(); ++j) {
    if (!is_semi_type(v.type[to_size(j)])) continue;
    const double lb = finite_or_inf(v.lb[to_size(j)]), ub = finite_or_inf(v.ub[to_size(j)]);
    if ((lb > 0 && lb <= ub && ub > far) || (ub < 0 && lb <= ub && lb < -far)) return true;
  }
  return false;
}

// The ranges of a model's variables as integer_range_beyond reads them: the
// stated bounds (a binary's within [0, 1], a semi variable's with 0), then
// tightened by rows.
struct Ranges {
  std::vector<double> lo, hi;
  std::vector<char> open;  // an integral variable with an infinite stated bound

  bool bounded(std::size_t j) const { return std::isfinite(lo[j]) && std::isfinite(hi[j]); }
  // The largest magnitude of a bounded variable, 0 for an unbounded one.
  double size(std::size_t j) const {
    return bounded(j) ? std::max(std::fabs(lo[j]), std::fabs(hi[j])) : 0.0;
  }
};

// Fills r with the stated ranges; false where an integral variable states a
// finite bound beyond far.
bool stated_ranges(const Store &model, double far, Ranges &r) {
  const Vars &v = model.vars();
  const std::size_t n = to_size(model.num_vars());
  r.lo.resize(n);
  r.hi.resize(n);
  r.open.assign(n, 0);
  for (std::size_t j = 0; j < n; ++j) {
    const char type = v.type[j];
    const bool integral = is_integral_type(type);
    double lb = finite_or_inf(v.lb[j]), ub = finite_or_inf(v.ub[j]);
    if (type == 'B') {  // its bounds as the engines take them
      lb = std::max(lb, 0.0);
      ub = std::min(ub, 1.0);
    }
    if (integral && ((std::isfinite(lb) && std::fabs(lb) > far) ||
                     (std::isfinite(ub) && std::fabs(ub) > far))) {
      return false;
    }
    if (is_semi_type(type)) {
      lb = std::min(lb, 0.0);
      ub = std::max(ub, 0.0);
    }
    r.lo[j] = lb;
    r.hi[j] = ub;
    r.open[j] = integral && !r.bounded(j) ? 1 : 0;
  }
  return true;
}

// The least (most false) or the most of a x over x's range.
double term_reach(double a, double lo, double hi, bool most) {
  return (a > 0) == most ? a * hi : a * lo;
}

// The least ([0]) and the most ([1]) of a row's terms: the sum of the
// finite reaches and the count of infinite ones.
struct Activity {
  double sum[2] = {0, 0};
  int infinite[2] = {0, 0};

  // That of the row's terms but one, whose reach is v.
  double without(int most, double v) const {
    const double none = most != 0 ? kInf : -kInf;
    if (!std::isfinite(v)) return infinite[most] == 1 ? sum[most] : none;
    return infinite[most] == 0 ? sum[most] - v : none;
  }
};

// Tightens the ranges of row i's variables to what the row's other terms
// leave them (tightened set when one moves). Rows over bounded variables
// push a variable far out through another: 0.00225 x1 <= 0.22325, then
// 8718000 x1 + 2.442e-6 x3 >= 867440998 (x3 >= 9.9e11), then
// x0 - 1000 x3 == 8 (x0 >= 9.9e14).
void tighten_by_row(const Store &model, int i, Ranges &r, bool &tightened) {
  const Rows &rows = model.rows();
  const double lhs = finite_or_inf(rows.lhs[to_size(i)]);
  const double rhs = finite_or_inf(rows.rhs[to_size(i)]);
  const int *ind = rows.terms.index(i);
  const double *val = rows.terms.value(i);
  const int len = rows.terms.length(i);
  Activity act;
  for (int e = 0; e < len; ++e) {
    const std::size_t j = to_size(ind[e]);
    for (int most = 0; most < 2; ++most) {
      const double v = val[e] == 0.0 ? 0.0 : term_reach(val[e], r.lo[j], r.hi[j], most != 0);
      if (std::isfinite(v)) {
        act.sum[most] += v;
      } else {
        ++act.infinite[most];
      }
    }
  }
  for (int e = 0; e < len; ++e) {
    const std::size_t j = to_size(ind[e]);
    const double a = val[e];
    if (a == 0.0) continue;
    // a x_j lies in [lhs - most of the rest, rhs - least of the rest].
    const double least = act.without(0, term_reach(a, r.lo[j], r.hi[j], false));
    const double most = act.without(1, term_reach(a, r.lo[j], r.hi[j], true));
    const double up = std::isfinite(rhs) && std::isfinite(least) ? (rhs - least) / a : kInf;
    const double down = std::isfinite(lhs) && std::isfinite(most) ? (lhs - most) / a : -kInf;
    const double hi = a > 0 ? up : (std::isfinite(down) ? down : kInf);
    const double lo = a > 0 ? down : (std::isfinite(up) ? up : -kInf);
    if (hi < r.hi[j]) {
      r.hi[j] = hi;
      tightened = true;
    }
    if (lo > r.lo[j]) {
      r.lo[j] = lo;
      tightened = true;
    }
  }
}

// Whether row i's side and its terms over bounded variables, divided by the
// coefficient of an open integral variable, reach beyond far, or the
// ranges tightened so far put such a variable beyond far.
bool row_reaches_beyond(const Store &model, int i, double far, const Ranges &r) {
  const Rows &rows = model.rows();
  const double lhs = finite_or_inf(rows.lhs[to_size(i)]);
  const double rhs = finite_or_inf(rows.rhs[to_size(i)]);
  if (!std::isfinite(lhs) && !std::isfinite(rhs)) return false;
  const int *ind = rows.terms.index(i);
  const double *val = rows.terms.value(i);
  const int len = rows.terms.length(i);
  const double side = std::max(std::isfinite(lhs) ? std::fabs(lhs) : 0.0,
                               std::isfinite(rhs) ? std::fabs(rhs) : 0.0);
  double terms = 0;  // the sum of |a| times size over bounded variables
  for (int e = 0; e < len; ++e) {
    const std::size_t j = to_size(ind[e]);
    if (val[e] != 0.0 && r.bounded(j)) terms += std::fabs(val[e]) * r.size(j);
  }
  for (int e = 0; e < len; ++e) {
    const std::size_t j = to_size(ind[e]);
    const double a = val[e];
    if (a == 0.0 || r.open[j] == 0) continue;
    if (side + terms - std::fabs(a) * r.size(j) > far * std::fabs(a)) return true;
    if (r.lo[j] > far || r.hi[j] < -far) return true;
  }
  return false;
}

// Whether an integer or semi-integer variable may get a finite bound beyond
// far: it has one, or it has an infinite bound and a row's side and its
// terms over bounded variables, divided by its coefficient, reach beyond far
// (a big-M row over an integer variable with a small coefficient). HiGHS's
// root reduced-cost fixing holds integer bounds in 32 bits and never ends on
// such a bound. A variable counts as bounded also where rows over bounded
// variables bound it (a few passes): HiGHS's presolve states an integer
// variable's bound through a binary's row, its other terms at their implied
// bounds, and takes that bound for the variable's own. Bounds drawn from
// rows over unbounded variables, or from the objective, are left out: most
// MIPs have those. But one whose every value the rows put beyond far,
// through bounds on one side too, counts: HiGHS's MIP holds rows to an
// absolute tolerance that doubles there do not resolve, and answered
// x0 - 1000 x3 == 8 at x0 >= 9.9e14 INFEASIBLE.
bool integer_range_beyond(const Store &model, double far) {
  constexpr int kPasses = 4;
  Ranges r;
  if (!stated_ranges(model, far, r)) return true;
  for (int pass = 0; pass <= kPasses; ++pass) {
    bool tightened = false;
    for (int i = 0; i < model.num_rows(); ++i) {
      if (row_reaches_beyond(model, i, far, r)) return true;
      if (pass < kPasses) tighten_by_row(model, i, r, tightened);
    }
    if (!tightened) break;
  }
  return false;
}

// No variables: every row's activity is 0.
void solve_without_variables(const Problem &p, SolveOutcome &out) {
  Results &r = out.results;
  const std::size_t m = to_size(p.model.num_rows());
  r.stats = SolveStats();
  if (!point_violation(p, {}).empty()) {
    r.status = TVX_STATUS_INFEASIBLE;
    return;
  }
  r.status = TVX_STATUS_OPTIMAL;
  r.x.emplace();
  r.reduced_cost.emplace();
  r.dual = std::vector<double>(m, 0.0);
  Basis basis;
  basis.row.assign(m, kBasisBasic);
  r.basis = std::move(basis);
}

int refuse(LogFile &log, const std::string &why) {
  log.line("No engine can solve this model: " + why + ".");
  return fail_with(TVX_ERROR_ABORT_SOLVER_NOT_AVAILABLE, why);
}

// Why no engine takes a semidefinite model, or "" when one does.
std::string psd_refusal(const Problem &p) {
  const std::vector<char> &types = p.model.vars().type;
  const auto j = std::find_if(types.begin(), types.end(), [](char t) { return t != 'C'; });
  if (j != types.end()) {
    const char *const kind = *j == 'B'   ? "a binary"
                             : *j == 'S' ? "a semi-continuous"
                             : *j == 'N' ? "a semi-integer"
                                         : "an integer";
    return std::string("a semidefinite model with ") + kind + " variable (" +
           element_text(TVX_ATTRKIND_VAR, static_cast<int>(j - types.begin())) + ")";
  }
  if (p.model.num_sos() > 0) return "a semidefinite model with SOS constraints";
  if (p.model.num_genconstrs() > 0) return "a semidefinite model with indicator constraints";
  if (!p.hessian.empty()) return "a semidefinite model with a quadratic objective";
  return std::string();
}

EngineChoice refused(std::string why) { return EngineChoice{nullptr, std::move(why)}; }

// The chosen engine's run, or a case settled here, then the answer check.
// no_integer: why the prepared model has no point, or "".
void run(const Problem &p, const Engine *engine, const std::string &no_integer, SolveOutcome &out) {
  LogFile &log = p.log();
  std::string why = no_integer;
  if (!why.empty() || trivially_infeasible(p.model, why)) {
    log.line("Infeasible: " + why + ".");
    out.results.status = TVX_STATUS_INFEASIBLE;
    out.results.stats = SolveStats();
    return;
  }
  if (p.model.num_vars() == 0 && p.model.num_psd_vars() == 0) {
    solve_without_variables(p, out);
  } else if (engine == nullptr) {
    out.code = refuse(log, "no engine is built for linear models");
    return;
  } else if (p.context.stop_requested()) {
    log.line("Stopped on request before solving.");
    out.code = p.context.stop_code();
    return;
  } else {
    log.line(std::string("Solving with ") + engine->name() + ".");
    engine->solve(p, out);
  }
  check_answer(p, out);
}

void dispatch(const SolveInput &input, const Engines &engines, SolveContext &context,
              SolveOutcome &out) {
  const PreparedModel prepared(input.model(), input.params[Param::MIP_IntegerTolerance]);
  const Problem problem = make_problem(prepared.model(), input.params, context);
  const EngineChoice choice = choose_engine(problem, engines);
  if (!choice.refusal.empty()) {
    out.code = refuse(context.log, choice.refusal);
    return;
  }
  if (choice.engine != nullptr) {
    const std::string why = beyond_limits(problem, choice.engine->limits(), choice.engine->name());
    if (!why.empty()) {
      context.log.line("The model's data is beyond the engine's limits: " + why + ".");
      out.code = fail_with(kBadData, why);
      return;
    }
  }
  run(problem, choice.engine, prepared.no_integer(), out);
}

}  // namespace

Problem make_problem(const Store &model, const ParamValues &params, SolveContext &context) {
  Problem problem{model, params, context, build_hessian(model.qterms(), model.num_vars()), false};
  for (char type : model.vars().type) problem.discrete = problem.discrete || type != 'C';
  problem.discrete = problem.discrete || model.num_sos() > 0 || model.num_genconstrs() > 0;
  return problem;
}

EngineChoice choose_engine(const Problem &p, const Engines &engines) {
  const Store &model = p.model;
  EngineChoice choice{engines.linear, std::string()};
  if (model.num_psd_vars() > 0 || model.num_psd_rows() > 0) {
    std::string why = psd_refusal(p);
    if (!why.empty()) return refused(std::move(why));
    if (engines.semidefinite == nullptr) {
      return refused("semidefinite models need the DSDP engine, which is not built");
    }
    choice.engine = engines.semidefinite;
  }
  if (!p.hessian.empty() && p.discrete) {
    return refused(
        "a quadratic objective with integer, semi-continuous or semi-integer variables, SOS or "
        "indicator constraints");
  }
  const bool combinatorial = model.num_sos() > 0 || model.num_genconstrs() > 0;
  if (combinatorial || (p.discrete && p.context.callback != nullptr)) {
    if (engines.combinatorial == nullptr) {
      return refused(combinatorial ? "SOS and indicator constraints need the CBC engine"
                                   : "a MIP with a callback needs the CBC engine");
    }
    choice.engine = engines.combinatorial;
  } else if (engines.combinatorial != nullptr && engines.linear != nullptr &&
             !within_linear_limits(model, p.discrete, *engines.linear)) {
    choice.engine = engines.combinatorial;
  }
  const double sign = model.sense() == TVX_MINIMIZE ? 1.0 : -1.0;
  if (!p.hessian.empty() && !positive_semidefinite(p.hessian, sign)) {
    return refused(model.sense() == TVX_MINIMIZE
                       ? "the quadratic objective of a minimisation is not convex"
                       : "the quadratic objective of a maximisation is not concave");
  }
  return choice;
}

bool within_linear_limits(const Store &model, bool discrete, const Engine &linear) {
  const DataLimits limits = linear.limits();
  return !semi_range_beyond(model, limits.semi_far_bound) &&
         !(discrete && integer_range_beyond(model, limits.integer_far_bound));
}

std::vector<IisMember> Engine::iis_candidate(const Store &, SolveContext &, double) const {
  return {};
}

Engines built_engines() {
  Engines engines;
  engines.linear = &highs_engine();
  engines.combinatorial = &cbc_engine();
  engines.semidefinite = &dsdp_engine();
  return engines;
}

SolveOutcome solve(const SolveInput &input, SolveContext &context, const Engines &engines) {
  const auto started = std::chrono::steady_clock::now();
  SolveOutcome out;
  try {
    dispatch(input, engines, context, out);
  } catch (...) {
    out = SolveOutcome();
    out.code = current_exception_status();
  }
  if (out.results.stats) {
    out.results.stats->total_time =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }
  return out;
}

SolveOutcome solve(const SolveInput &input, const Engines &engines) {
  SolveContext context(input.logfile);
  return solve(input, context, engines);
}

}  // namespace tvx
