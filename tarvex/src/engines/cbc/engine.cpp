// The CBC engine: MIPs with SOS or indicator constraints, and MIPs solved
// with a callback (callback_search.h), branch and cut on CLP through their
// C++ API, on the formulation of formulation.h with the ordered sets of
// ordered_sets.h.
//
// CBC keeps some state in globals, so one CBC search runs at a time.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engines/cbc/callback_search.h"
#include "engines/cbc/checked_lp.h"
#include "engines/cbc/clp_watch.h"
#include "engines/cbc/completion.h"
#include "engines/cbc/formulation.h"
#include "engines/cbc/integer_object.h"
#include "engines/cbc/ordered_sets.h"
#include "engines/cbc/relaxation.h"
#include "engines/cbc/rounding_gate.h"
#include "engines/cbc/search_aids.h"
#include "solve/answer_check.h"
#include "solve/engine.h"
#include "solve/prepare.h"

#include <CbcEventHandler.hpp>
#include <CbcModel.hpp>
#include <CoinError.hpp>
#include <CoinMessageHandler.hpp>
#include <CoinPackedMatrix.hpp>
#include <OsiClpSolverInterface.hpp>
#include <OsiRowCut.hpp>

namespace tvx {
namespace {

std::mutex &cbc_mutex() {
  static std::mutex mutex;
  return mutex;
}

// CBC's and CLP's messages, into the solve log or nowhere.
class LogHandler final : public CoinMessageHandler {
 public:
  explicit LogHandler(LogFile &log) : log_(log) { setLogLevel(log.enabled() ? 1 : 0); }
  int print() override {
    log_.line(messageBuffer());
    return 0;
  }
  CoinMessageHandler *clone() const override { return new LogHandler(*this); }

 private:
  LogFile &log_;
};

// What the search reports through its events, the stalling limit, which
// CBC lacks, and the check of every incumbent: some heuristics know only
// integer variables, and CBC takes their points without asking the sets.
struct SearchWatch {
  const CbcModel *main = nullptr;  // heuristics run sub-searches of their own
  const Problem *problem = nullptr;
  CallbackSearch *search = nullptr;  // with a callback
  int max_stalling = INT_MAX;
  int last_improvement = 0;  // node count at the last new incumbent
  bool stalled = false;
  bool interrupted = false;  // stopped on request (SolveContext)
  bool out_of_time = false;  // an LP ended at MaxTime
  // The formulation's costs, and the callback's cuts (null without one).
  const std::vector<double> *cost = nullptr;
  const std::vector<OsiRowCut> *pool = nullptr;
  // The best candidate let through that holds with its integral columns
  // rounded, kept rounded, and its objective as CBC valued it; empty for
  // none.
  std::vector<double> kept;
  double kept_value = kInfinity;
};

// How much better than the search's incumbent a kept candidate must be to
// replace it: no more than the rounding of their objectives.
constexpr double kKeptMargin = 1e-9;

// A kept candidate holds the search's rows, bounds and the callback's
// cuts, its integral columns rounded, within this many ulps of their
// terms: one that needs the tolerances' room is CBC's to judge (one better
// by 2e-5 beside a big-M row broke it by 4e-9 of its terms).
constexpr double kKeptUlps = 8;

// Whether lb <= activity <= ub within kKeptUlps of size, the sum of the
// terms' magnitudes.
bool within_ulps(double activity, double size, double lb, double ub) {
  const double room = kKeptUlps * std::numeric_limits<double>::epsilon();
  return !(activity < lb - room * std::max(size, std::fabs(lb))) &&
         !(activity > ub + room * std::max(size, std::fabs(ub)));
}

bool holds_row(const CoinShallowPackedVector &row, double lb, double ub, const double *x) {
  double activity = 0, size = 0;
  for (int e = 0; e < row.getNumElements(); ++e) {
    const double t = row.getElements()[e] * x[row.getIndices()[e]];
    activity += t;
    size += std::fabs(t);
  }
  return within_ulps(activity, size, lb, ub);
}

// Whether x holds lp's bounds and rows and the cuts of pool (may be null)
// within kKeptUlps.
bool holds_closely(const OsiSolverInterface &lp, const std::vector<OsiRowCut> *pool,
                   const double *x) {
  for (int j = 0; j < lp.getNumCols(); ++j) {
    if (!within_ulps(x[j], std::fabs(x[j]), lp.getColLower()[j], lp.getColUpper()[j])) {
      return false;
    }
  }
  const CoinPackedMatrix &rows = *lp.getMatrixByRow();
  for (int i = 0; i < lp.getNumRows(); ++i) {
    if (!holds_row(rows.getVector(i), lp.getRowLower()[i], lp.getRowUpper()[i], x)) return false;
  }
  if (pool == nullptr) return true;
  for (const OsiRowCut &cut : *pool) {
    const CoinPackedVector &row = cut.row();
    const CoinShallowPackedVector shallow(row.getNumElements(), row.getIndices(),
                                          row.getElements());
    if (!holds_row(shallow, cut.lb(), cut.ub(), x)) return false;
  }
  return true;
}

// The objective of x, of cost's columns.
double objective_at(const std::vector<double> &cost, const double *x) {
  double value = 0;
  for (std::size_t j = 0; j < cost.size(); ++j) value += cost[j] * x[j];
  return value;
}

class Watcher final : public CbcEventHandler {
 public:
  explicit Watcher(SearchWatch *watch) : watch_(watch) {}
  CbcAction event(CbcEvent which) override {
    const bool stopping = watch_->problem->context.stop_requested();
    // A stop request ends the sub-searches too; nothing else of theirs is
    // the main search's business.
    if (getModel() != watch_->main) return which == node && stopping ? stop : noAction;
    const int nodes = getModel()->getNodeCount();
    const double *x = getModel()->bestSolution();
    switch (which) {
      case beforeSolution1:
      case beforeSolution2: {
        if (x == nullptr) break;
        const int n = watch_->problem->model.num_vars();
        if (!point_violation(*watch_->problem, std::vector<double>(x, x + n)).empty() ||
            !keeps_sets(*getModel(), x) || breaks_held_rows(*getModel(), x) ||
            breaks_rows(*getModel(), x)) {
          return killSolution;
        }
        if (which == beforeSolution2 && watch_->search != nullptr &&
            !watch_->search->approve_candidate(x)) {
          return killSolution;
        }
        keep(x);
        break;
      }
      case solution:
      case heuristicSolution:
        watch_->last_improvement = nodes;
        if (watch_->search != nullptr && x != nullptr) watch_->search->record_incumbent(x);
        break;
      case node:
        if (stopping) {
          watch_->interrupted = true;
          return stop;
        }
        if (nodes - watch_->last_improvement >= watch_->max_stalling &&
            getModel()->getSolutionCount() > 0) {
          watch_->stalled = true;
          return stop;
        }
        if (watch_->search != nullptr) watch_->search->node_done();
        break;
      default:
        break;
    }
    return noAction;
  }
  CbcEventHandler *clone() const override { return new Watcher(*this); }

 private:
  // CBC re-solves a candidate with its integer columns fixed and may still
  // refuse it in CLP's scaled terms, and with it the node it came from:
  // beside 2600000 x1 + 0.00013 x0 == 5.2, CLP stalled 1.3e-6 off a row over
  // x1 alone, and the search ended OPTIMAL at a point 11% worse.
  // Kept with the model's integral columns rounded, the point checked.
  void keep(const double *x) {
    const Problem &p = *watch_->problem;
    std::vector<double> point = integers_rounded(p, {x, x + getModel()->getNumCols()});
    // Judged unrounded, as CBC values its incumbent: the same point taken
    // is then no better.
    const double value = objective_at(*watch_->cost, x);
    const int n = p.model.num_vars();
    const OsiSolverInterface *lp = getModel()->continuousSolver();
    if (value >= watch_->kept_value || lp == nullptr ||
        !holds_closely(*lp, watch_->pool, point.data()) ||
        !point_violation(p, {point.begin(), point.begin() + n}).empty()) {
      return;
    }
    watch_->kept = std::move(point);
    watch_->kept_value = value;
  }

  SearchWatch *watch_;
};

// Whether the kept candidate is better than the search's incumbent.
bool kept_improves(const CbcModel &cbc, const SearchWatch &watch) {
  if (watch.kept.empty()) return false;
  const double *best = cbc.bestSolution();
  if (best == nullptr) return true;
  const double value = objective_at(*watch.cost, best);
  return watch.kept_value < value - kKeptMargin * std::max(1.0, std::fabs(value));
}

// A full start point from the model's MIP start (completion.h); empty
// when it gives nothing or cannot be completed (said in the log).
std::vector<double> complete_start(const Problem &p, const Formulation &f,
                                   const OsiClpSolverInterface &base) {
  std::vector<double> given = p.model.vars().start;
  if (std::all_of(given.begin(), given.end(), [](double s) { return s == kUndefined; })) return {};
  given.resize(f.col_lb.size(), kUndefined);
  std::vector<double> start = complete_point(p, f, base, given);
  if (start.empty()) {
    p.log().line("The MIP start cannot be completed to a feasible point; solving without it.");
  }
  return start;
}

// The share of the largest cost an objective's value carries in rounding.
constexpr double kCostRounding = 1e-12;

// The candidates strong branching tries at a node, as CBC's own default.
constexpr int kStrongCandidates = 5;

// seconds: the time left of MaxTime, infinite without a limit.
void set_limits(CbcModel &cbc, const Problem &p, const Formulation &f, double seconds) {
  cbc.setUseElapsedTime(true);
  if (seconds < kInfinity) cbc.setMaximumSeconds(std::max(seconds, 0.0));
  const int max_nodes = p.int_param(Param::MIP_MaxNodes);
  if (max_nodes < INT_MAX) cbc.setMaximumNodes(max_nodes);
  const int max_sols = p.int_param(Param::MIP_MaxSols);
  if (max_sols < INT_MAX) cbc.setMaximumSolutions(max_sols);
  cbc.setIntegerTolerance(p.param(Param::MIP_IntegerTolerance));
  cbc.setAllowableGap(f.scale * p.param(Param::MIP_GapAbs));
  cbc.setAllowableFractionGap(p.param(Param::MIP_GapRel));
  // CBC cuts off all within its increment of the incumbent, an absolute
  // gap in the costs as handed: no wider than the one asked for (at its own
  // 1e-5, an objective handed at 0.024 of the model's lost 5e-5 of it), nor
  // narrower than the rounding its largest cost carries, which would take
  // a point better by noise (a cost of 1e8 on a column 4.6e-18 below its
  // bound) for a better point.
  double largest = 0;
  for (double c : f.cost) largest = std::max(largest, std::fabs(c));
  const double asked = std::max(f.scale * p.param(Param::MIP_GapAbs), kCostRounding * largest);
  cbc.setCutoffIncrement(std::min(cbc.getCutoffIncrement(), asked));
  const double cutoff = p.param(Param::MIP_Cutoff);
  if (std::fabs(cutoff) < kInfinity) {
    cbc.setCutoff(f.direction * f.scale * (cutoff - p.model.objcon()));
  }
}

// CbcModel::secondaryStatus() after a search.
enum CbcSearchEnd : int {
  kCbcCompleted = 0,
  kCbcRelaxationInfeasible = 1,  // or no better than the cutoff
  kCbcWithinGap = 2,
  kCbcNodeLimit = 3,
  kCbcTimeLimit = 4,
  kCbcUserEvent = 5,  // an event handler stopped it (the watcher says why)
  kCbcSolutionLimit = 6,
  kCbcRelaxationUnbounded = 7,
  kCbcIterationLimit = 8,
};

// Whether the formulation of the model, slacks and switches included, fits
// CBC's int indices.
bool fits_cbc(const Store &model) {
  const std::size_t entries = model.num_nz() + model.genconstrs().terms.nnz() +
                              8 * to_size(model.num_vars() + model.num_genconstrs());
  return entries <= to_size(INT_MAX);
}

void load(OsiClpSolverInterface &lp, const Formulation &f) {
  lp.loadProblem(f.rows, f.col_lb.data(), f.col_ub.data(), f.cost.data(), f.row_lb.data(),
                 f.row_ub.data());
  for (int j = 0; j < int_size(f.col_lb); ++j) {
    if (f.integer[to_size(j)]) lp.setInteger(j);
  }
}

// The sets, search aids, limits and start of the search; base: f as loaded.
// pool: the callback's cuts, or null.
void configure(CbcModel &cbc, const Problem &p, const Formulation &f,
               const OsiClpSolverInterface &base, const std::vector<double> &start, double seconds,
               const std::vector<OsiRowCut> *pool) {
  // The model keeps clones of the objects.
  std::vector<std::unique_ptr<CbcObject>> objects;
  std::vector<CbcObject *> raw;
  for (int k = 0; k < int_size(f.sets); ++k) {
    objects.emplace_back(new_ordered_set(&cbc, f, k));
    raw.push_back(objects.back().get());
  }
  objects.emplace_back(new_rounding_gate(&cbc, f.integer, pool));
  raw.push_back(objects.back().get());
  cbc.findIntegers(false);
  add_whole_integers(cbc, f.integer);
  cbc.addObjects(int_size(raw), raw.data());
  // Plain branching decisions: the pseudo-cost decision of CBC dereferences
  // objects that only its own integer branches have.
  cbc.setNumberBeforeTrust(0);
  // Strong branching where the formulation is the model's own MIP: CLP's
  // hot starts asserted on a switch beside a set. Not where the matrix is
  // wide or a cost large either, whose LPs the hot starts would find
  // infeasible unchecked (checked_lp.h).
  cbc.setNumberStrong(
      set_free(f) && !wide_coefficients(base) && !large_costs(base) ? kStrongCandidates : 0);
  add_search_aids(cbc, p, f, base);
  set_limits(cbc, p, f, seconds);
  if (!start.empty()) {
    double value = 0;
    for (std::size_t j = 0; j < start.size(); ++j) value += f.cost[j] * start[j];
    cbc.setBestSolution(start.data(), int_size(start), value, false);
  }
}

// Our code and status for how the search ended.
void set_status(CbcModel &cbc, const SearchWatch &watch, SolveOutcome &out) {
  Results &r = out.results;
  const bool found = cbc.bestSolution() != nullptr;
  const auto stopped = [&](int code) {
    out.code = code;
    r.status = found ? TVX_STATUS_SUB_OPTIMAL : TVX_STATUS_UNKNOWN;
  };
  if (watch.interrupted) {
    stopped(watch.problem->context.stop_code());
    return;
  }
  if (watch.stalled) {
    stopped(TVX_ERROR_ABORT_STALLING_NODE_LIMIT);
    return;
  }
  if (watch.out_of_time) {
    stopped(TVX_ERROR_ABORT_TIME_LIMIT);
    return;
  }
  switch (cbc.secondaryStatus()) {
    case kCbcCompleted:
    case kCbcWithinGap:
    case kCbcRelaxationInfeasible:
      // An infeasible relaxation proves the incumbent, if any, optimal (a start
      // that is already optimal leaves nothing better to find).
      r.status = found ? TVX_STATUS_OPTIMAL : TVX_STATUS_INFEASIBLE;
      break;
    case kCbcNodeLimit:
      stopped(TVX_ERROR_ABORT_NODE_LIMIT);
      break;
    case kCbcTimeLimit:
      stopped(TVX_ERROR_ABORT_TIME_LIMIT);
      break;
    case kCbcSolutionLimit:
      stopped(TVX_ERROR_ABORT_SOLUTION_LIMIT);
      break;
    case kCbcRelaxationUnbounded:
      r.status = TVX_STATUS_INF_OR_UBD;
      break;
    case kCbcIterationLimit:
      stopped(TVX_ERROR_ABORT_ITERATION_LIMIT);
      break;
    default:  // kCbcUserEvent from no watcher of ours, or no status at all
      if (cbc.isProvenInfeasible()) {
        r.status = TVX_STATUS_INFEASIBLE;
      } else if (cbc.isContinuousUnbounded()) {
        r.status = TVX_STATUS_INF_OR_UBD;
      } else {
        stopped(TVX_ERROR_SIMPLEX_NUMERIC);
      }
      break;
  }
}

// The incumbent in the model's columns and units, and the search's bound.
void read_solution(CbcModel &cbc, const Store &model, const Formulation &f, Results &r) {
  const double *best = cbc.bestSolution();
  if (best == nullptr || (r.status != TVX_STATUS_OPTIMAL && r.status != TVX_STATUS_SUB_OPTIMAL)) {
    return;
  }
  std::vector<double> x(best, best + model.num_vars());
  for (std::size_t j = 0; j < f.model_unit.size(); ++j) x[j] *= f.model_unit[j];
  r.x = std::move(x);
  const double bound = cbc.getBestPossibleObjValue();
  if (std::isfinite(bound) && std::fabs(bound) < 1e50) {
    r.dual_obj = f.model_units(bound) + model.objcon();
  }
}

// The clock of one solve, from the moment it holds the CBC lock.
class SolveClock {
 public:
  explicit SolveClock(const Problem &p)
      : started_(std::chrono::steady_clock::now()), max_time_(p.param(Param::MaxTime)) {}
  // What is left of MaxTime, infinite without a limit.
  double seconds_left() const {
    if (max_time_ >= kInfinity) return kInfinity;
    return max_time_ - elapsed();
  }
  // When MaxTime runs out. From 1e9 seconds (decades) on it counts as no
  // limit, which also keeps the time point within the clock's range.
  std::chrono::steady_clock::time_point deadline() const {
    if (max_time_ >= 1e9) return std::chrono::steady_clock::time_point::max();
    return started_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                          std::chrono::duration<double>(max_time_));
  }
  void finish(int iterations, SolveOutcome &out) const {
    SolveStats stats;
    stats.spx_iters = std::max(iterations, 0);
    stats.solver_time = elapsed();
    out.results.stats = stats;
  }

 private:
  double elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  }

  const std::chrono::steady_clock::time_point started_;
  const double max_time_;
};

void failed(const Problem &p, const CoinError &e, SolveOutcome &out) {
  p.log().line("CBC failed: " + e.className() + "::" + e.methodName() + ": " + e.message());
  out.code = TVX_ERROR_ERROR;
}

// The answer of a relaxation settled otherwise than kBounded.
void settled_answer(const Problem &p, const Settled &settled, const SolveClock &clock,
                    SolveOutcome &out) {
  switch (settled.kind) {
    case Settled::kBounded:
      break;
    case Settled::kUnbounded:
      p.log().line("Unbounded: a feasible point and a ray of the relaxation that it keeps.");
      out.results.status = TVX_STATUS_UNBOUNDED;
      clock.finish(0, out);
      break;
    case Settled::kNoPoint:
      p.log().line("Infeasible: no part of the unbounded relaxation holds a point.");
      out.results.status = TVX_STATUS_INFEASIBLE;
      clock.finish(0, out);
      break;
    case Settled::kStopped:
      out.code = settled.code;
      out.results.status = TVX_STATUS_UNKNOWN;
      clock.finish(0, out);
      break;
    case Settled::kGaveUp:
      p.log().line(std::string("CBC cannot solve this model safely: ") + settled.why + ".");
      out.code = TVX_ERROR_ERROR;
      break;
  }
}

// Every feasible point keeps the bound of a settled unbounded relaxation
// (relaxation.h), and with it as a row every node LP is bounded.
void add_bound_row(double bound, Formulation &f, OsiClpSolverInterface &lp) {
  const BoundRow row = bound_row(f.cost, bound);
  f.add_row(row.index, row.value, row.side, kInf);
  lp.addRow(int_size(row.index), row.index.data(), row.value.data(), row.side, lp.getInfinity());
}

// A callback's cut as a row of f, loaded in lp. A cut on one continuous
// column bounds the LP's column as well (up front, an equality alone fixes
// its column: formulation.cpp): CLP meets the row only within its
// tolerance, which a big-M row over the column magnifies (x1 == 3 met at
// 3 + 1e-7 let 10 x0 + 1e8 x1 == 300000010 hold at x0 = 0, the only point
// the model's sets left, and a model without one was called unbounded).
// The formulation's bounds stay the model's: a cut the callback gives again
// is judged against them, as before. An integer column keeps its bounds,
// which CBC's integer objects must share (it aborts on branching a column
// whose LP bounds are closer than its own).
void take_cut(const OsiRowCut &cut, Formulation &f, OsiClpSolverInterface &lp) {
  const CoinPackedVector &row = cut.row();
  const std::vector<int> ind(row.getIndices(), row.getIndices() + row.getNumElements());
  const std::vector<double> val(row.getElements(), row.getElements() + row.getNumElements());
  f.add_row(ind, val, cut.lb() <= -COIN_DBL_MAX ? -kInf : cut.lb(),
            cut.ub() >= COIN_DBL_MAX ? kInf : cut.ub());
  lp.addRow(row, cut.lb(), cut.ub());
  if (ind.size() != 1 || f.integer[to_size(ind[0])] || val[0] == 0 || !std::isfinite(val[0])) {
    return;
  }
  const int j = ind[0];
  const double a = val[0];
  const double at_lb = a > 0 ? cut.lb() : cut.ub(), at_ub = a > 0 ? cut.ub() : cut.lb();
  double lower = lp.getColLower()[j], upper = lp.getColUpper()[j];
  if (std::fabs(at_lb) < COIN_DBL_MAX) lower = std::max(lower, at_lb / a);
  if (std::fabs(at_ub) < COIN_DBL_MAX) upper = std::min(upper, at_ub / a);
  // An empty range is the row's to prove.
  if (lower <= upper) lp.setColBounds(j, lower, upper);
}

// The rounds of cuts a callback may give for points along rays of the
// relaxation before the search.
constexpr int kRayRounds = 20;

// Settles the relaxation of f, loaded in lp, and adds the bound row it may
// give. False when that answers the solve (in out). hooks: the callback's,
// or null: a relaxation unbounded without its cuts is settled again with
// the cuts it gives for points along the ray, as rows. root_bound: the
// bound the search's root LP must keep (root_at_bound), NaN for none.
bool settle(const Problem &p, const SolveClock &clock, const ClpStop &stop, Formulation &f,
            OsiClpSolverInterface &lp, CallbackSearch *hooks, bool &unbounded, double &root_bound,
            SolveOutcome &out) {
  Settled settled;
  std::vector<OsiRowCut> taken;
  try {
    for (int round = 0;; ++round) {
      settled = settle_relaxation(p, f, lp, stop);
      if (settled.kind != Settled::kUnbounded || hooks == nullptr) break;
      // A row taken already that the callback gives again is broken only by
      // the rounding of a point far along a ray that keeps it (1e12 terms):
      // the points beyond it are judged still, as a row that cuts the ray
      // farther out may break them.
      std::vector<OsiRowCut> cuts;
      for (std::size_t k = 0; k < settled.along.size() && cuts.empty(); ++k) {
        if (p.context.stop_requested()) break;
        cuts = hooks->judge_along({settled.along[k]});
        cuts.erase(std::remove_if(cuts.begin(), cuts.end(),
                                  [&](const OsiRowCut &cut) {
                                    return std::find(taken.begin(), taken.end(), cut) !=
                                           taken.end();
                                  }),
                   cuts.end());
      }
      if (p.context.stop_requested()) {
        settled.kind = Settled::kStopped;
        settled.code = p.context.stop_code();
        break;
      }
      if (cuts.empty()) break;
      if (round == kRayRounds) {
        settled.kind = Settled::kGaveUp;
        settled.why = "the callback's cuts leave the relaxation unbounded";
        break;
      }
      p.log().line("The callback cuts the ray of the unbounded relaxation; settling it again.");
      for (const OsiRowCut &cut : cuts) {
        take_cut(cut, f, lp);
        taken.push_back(cut);
      }
    }
  } catch (const CoinError &e) {
    failed(p, e, out);
    return false;
  }
  if (settled.kind != Settled::kBounded) {
    settled_answer(p, settled, clock, out);
    return false;
  }
  unbounded = settled.unbounded;
  if (unbounded) add_bound_row(settled.bound, f, lp);
  if (settled.start) {
    lp.setWarmStart(settled.start.get());
    root_bound = settled.bound;
  }
  if (settled.unscaled) lp.setHintParam(OsiDoScale, false, OsiHintDo);
  return true;
}

// The status of a search that found no point over a relaxation settled
// unbounded: its bound row may have cut off every point (a ray within the
// tolerance), so only HiGHS's proof on the model itself makes it infeasible.
void no_point_found(const Problem &p, const Formulation &f, const OsiClpSolverInterface &lp,
                    const ClpStop &stop, SolveOutcome &out) {
  out.results.status = TVX_STATUS_INF_OR_UBD;
  if (no_point_by_highs(p, f, lp, stop)) {
    p.log().line("Infeasible: HiGHS proves that the model has no point.");
    out.results.status = TVX_STATUS_INFEASIBLE;
  }
}

// The branch and cut on f, loaded in lp, with the callback's hooks when
// there is a callback (else null). unbounded: the relaxation was;
// root_bound: as settle gives it.
void search(const Problem &p, const SolveClock &clock, const ClpStop &stop, const Formulation &f,
            OsiClpSolverInterface &lp, CallbackSearch *hooks, bool unbounded, double root_bound,
            LogHandler &handler, SolveOutcome &out) {
  const std::vector<double> start = complete_start(p, f, lp);
  CbcModel cbc(lp);
  SearchWatch watch;
  watch.main = &cbc;
  watch.problem = &p;
  watch.max_stalling = p.int_param(Param::MIP_MaxStallingNodes);
  watch.cost = &f.cost;
  cbc.passInMessageHandler(&handler);
  cbc.setLogLevel(p.log().enabled() ? 1 : 0);
  Watcher watcher(&watch);
  cbc.passInEventHandler(&watcher);
  // With a callback, the start is a candidate like any other.
  configure(cbc, p, f, lp, hooks ? std::vector<double>() : start, clock.seconds_left(),
            hooks ? hooks->pool() : nullptr);
  try {
    if (hooks) {
      watch.search = hooks;
      watch.pool = hooks->pool();
      hooks->attach(cbc);
      hooks->begin(start);
    }
    if (!p.context.stop_requested()) cbc.branchAndBound();
    if (hooks) {
      // A kept candidate refused before the callback saw it is asked now,
      // as the callback's own solutions are at the end.
      if (kept_improves(cbc, watch) && !hooks->approve_candidate(watch.kept.data())) {
        watch.kept.clear();
      }
      hooks->end();
    }
  } catch (const CoinError &e) {
    failed(p, e, out);
    return;
  }
  // A stop asked for after the last check still ends the run as asked; an
  // LP cut short by MaxTime leaves a node unjudged, so the search proves
  // nothing.
  if (p.context.stop_requested()) watch.interrupted = true;
  if (stop.fired) watch.out_of_time = true;
  if (kept_improves(cbc, watch)) {
    cbc.setBestSolution(watch.kept.data(), int_size(watch.kept),
                        objective_at(f.cost, watch.kept.data()), false);
  }
  // A root that CLP ended elsewhere than at HiGHS's bound bounds the search
  // wrongly, or not at all.
  if (!std::isnan(root_bound) && !watch.interrupted && !watch.out_of_time &&
      !root_at_bound(cbc.getContinuousObjective(), root_bound)) {
    p.log().line("CBC cannot solve this model safely: CLP found no answer for the relaxation.");
    out.code = TVX_ERROR_ERROR;
    return;
  }
  clock.finish(cbc.getIterationCount(), out);
  out.nodes = std::max(cbc.getNodeCount(), 0);
  set_status(cbc, watch, out);
  if (unbounded && out.results.status == TVX_STATUS_INFEASIBLE) no_point_found(p, f, lp, stop, out);
  read_solution(cbc, p.model, f, out.results);
}

// CLP aborts on an assertion with a cost of 1e25 or more. CBC takes no
// more than HiGHS does, though (formulation.h).
constexpr double kCbcLargestCost = 1e20;

// The model with its continuous columns boxed in small units, or of tiny
// costs, stated in those units (solve/prepare.h, small_unit and
// tiny_cost_unit): bounds, costs, coefficients and start. unit: per
// column, its unit; empty, and no model, when every one is 1. A column of
// an indicator keeps its units: the store cannot restate an indicator's
// row.
std::unique_ptr<Store> in_small_units(const Store &model, std::vector<double> &unit) {
  unit.clear();
  if (!model.qterms().val.empty() || model.num_psd_vars() > 0) return nullptr;
  const Vars &v = model.vars();
  const std::size_t n = to_size(model.num_vars());
  std::vector<char> kept(n, 0);
  const GenConstrs &g = model.genconstrs();
  for (int k = 0; k < model.num_genconstrs(); ++k) {
    kept[to_size(g.binvar[to_size(k)])] = 1;
    for (int e = 0; e < g.terms.length(k); ++e) kept[to_size(g.terms.index(k)[e])] = 1;
  }
  const Rows &rows = model.rows();
  std::vector<double> largest(n, 0.0);
  for (int i = 0; i < model.num_rows(); ++i) {
    for (int e = 0; e < rows.terms.length(i); ++e) {
      double &a = largest[to_size(rows.terms.index(i)[e])];
      a = std::max(a, std::fabs(rows.terms.value(i)[e]));
    }
  }
  const double largest_cost = cost_range(model).largest;
  for (std::size_t j = 0; j < n; ++j) {
    if (v.type[j] != 'C' || kept[j]) continue;
    const double lb = v.solve_lb(static_cast<int>(j)), ub = v.solve_ub(static_cast<int>(j));
    double u = small_unit(lb, ub);
    if (u == 1) u = tiny_cost_unit(lb, ub, v.obj[j], largest_cost, largest[j]);
    if (u == 1) continue;
    if (unit.empty()) unit.assign(n, 1.0);
    unit[j] = u;
  }
  if (unit.empty()) return nullptr;
  std::unique_ptr<Store> stated(new Store(model));
  for (int j = 0; j < model.num_vars(); ++j) {
    const double u = unit[to_size(j)];
    if (u == 1) continue;
    stated->set_var_lb(j, v.lb[to_size(j)] / u);
    stated->set_var_ub(j, v.ub[to_size(j)] / u);
    stated->set_var_obj(j, v.obj[to_size(j)] * u);
    const double start = v.start[to_size(j)];
    if (start != kUndefined) stated->set_var_start(j, start / u);
  }
  std::vector<int> row, col;
  std::vector<double> val;
  for (int i = 0; i < model.num_rows(); ++i) {
    for (int e = 0; e < rows.terms.length(i); ++e) {
      const int j = rows.terms.index(i)[e];
      if (unit[to_size(j)] == 1) continue;
      row.push_back(i);
      col.push_back(j);
      val.push_back(rows.terms.value(i)[e] * unit[to_size(j)]);
    }
  }
  if (!row.empty() &&
      stated->set_coeffs(int_size(row), row.data(), col.data(), val.data()) != TVX_ERROR_OKAY) {
    unit.clear();
    return nullptr;
  }
  return stated;
}

class CbcEngine final : public Engine {
 public:
  const char *name() const override { return "CBC"; }
  void solve(const Problem &p, SolveOutcome &out) const override;
  DataLimits limits() const override {
    DataLimits limits;
    limits.coefficient = kCbcLargestCoefficient;
    limits.cost = kCbcLargestCost;
    return limits;
  }
};

void CbcEngine::solve(const Problem &given, SolveOutcome &out) const {
  if (!fits_cbc(given.model)) {
    given.log().line("The constraint matrix has more entries than CBC can index.");
    out.code = TVX_ERROR_MODEL_INPUT_ERROR;
    return;
  }
  std::vector<double> unit;
  const std::unique_ptr<Store> stated = in_small_units(given.model, unit);
  const Problem p{stated ? *stated : given.model, given.params, given.context, given.hessian,
                  given.discrete};
  Formulation f = formulate(p.model, p.param(Param::SPX_PrimalTolerance));
  f.model_unit = std::move(unit);
  if (f.infeasible) {
    p.log().line("Infeasible: " + f.why + ".");
    out.results.status = TVX_STATUS_INFEASIBLE;
    out.results.stats = SolveStats();
    return;
  }
  f.rows.setDimensions(int_size(f.row_lb), int_size(f.col_lb));

  std::lock_guard<std::mutex> lock(cbc_mutex());
  const SolveClock clock(p);
  LogHandler handler(p.log());
  CheckedClp lp;
  lp.passInMessageHandler(&handler);
  load(lp, f);
  ClpStop stop;
  stop.context = &p.context;
  stop.deadline = clock.deadline();
  watch_lp(lp, p, stop);
  std::unique_ptr<CallbackSearch> hooks;
  if (p.context.callback != nullptr) hooks.reset(new CallbackSearch(p, f, lp));
  bool unbounded = false;
  double root_bound = std::numeric_limits<double>::quiet_NaN();
  if (settle(p, clock, stop, f, lp, hooks.get(), unbounded, root_bound, out)) {
    search(p, clock, stop, f, lp, hooks.get(), unbounded, root_bound, handler, out);
  }
}

}  // namespace

const Engine &cbc_engine() {
  static const CbcEngine engine;
  return engine;
}

}  // namespace tvx
