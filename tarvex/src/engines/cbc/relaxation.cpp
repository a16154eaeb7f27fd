// Settling the relaxation of relaxation.h.
#include "engines/cbc/relaxation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <CbcEventHandler.hpp>
#include <CbcModel.hpp>
#include <CoinMessageHandler.hpp>
#include <CoinWarmStart.hpp>
#include <OsiClpSolverInterface.hpp>

#include "engines/cbc/clp_watch.h"
#include "engines/cbc/integer_object.h"
#include "engines/cbc/ordered_sets.h"
#include "engines/cbc/rounding_gate.h"
#include "engines/cbc/search_aids.h"
#include "solve/answer_check.h"
#include "solve/dispatch.h"

namespace tvx {
namespace {

// Beyond this many parts the split is not worth finishing.
constexpr int kMaxParts = 2000;
// The reduced cost that a ray whose slope is the dual tolerance has in the
// LP that finds it.
constexpr double kRaySlopeShown = 1e-3;
// A slope below the dual tolerance and above this share of it is a ray
// the simplex may take for none or follow out to infinity.
constexpr double kSmallestSlope = 1e-3;
// How long HiGHS may take to prove a plain MIP over unbounded integers
// infeasible before the search (infeasible_for_highs).
constexpr double kInfeasibleForHighsSeconds = 1;
// And in how many nodes of each of its runs: HiGHS's dive down a free
// integer's branches may end only at the time limit, and queueing the
// dive's open nodes then takes time that grows with the square of its
// depth and is not limited: 0.1 seconds of a dive took 0.7 more to queue,
// 0.4 ran out of memory.
constexpr int kInfeasibleForHighsNodes = 1000;
// The nodes of CBC's search for a point of a plain MIP, asked where
// HiGHS's broke the model (feasible): over free integers that search may
// never close, and no answer is what HiGHS's failure gave alone.
constexpr int kAfterHighsNodes = 10000;
// The largest cost of the LP that looks for a ray, magnified.
constexpr double kLargestConeCost = 1e9;
// How far a ray scaled to the box may miss the cone's rows and bounds,
// relative to the row's terms.
constexpr double kRayTolerance = 1e-6;
// A ray's move of a column below this share of the others' (ray_needs) is
// none; and a row whose terms sum below kRoundingShare of its largest
// coefficient times the largest move is left still.
constexpr double kNeeded = 1e-7;
constexpr double kRoundingShare = 1e-12;
// A ray enters a row when it moves the row into its side by more than this
// share of its terms.
constexpr double kEntered = 1e-4;
// The span of costs beyond which a small ray's slope is lost in the
// rounding of the bound row's larger terms (a double holds 16 digits), and
// the search's unscaled LPs call its points infeasible.
constexpr double kBoundRowSpan = 1e15;
// The points along a ray that a callback judges (points_along): steps of
// 1, 10, ... up to this many, each a multiple of the ray by at most
// kStepMultiples that moves the integer columns by whole numbers, within
// kWhole. Out to the library's infinity, where points are none: a row of
// 1e-6 x3 with a side of 5e6 cuts the ray along x3 only at 5e12.
constexpr double kFarthestSteps = kInfinity;
constexpr int kStepMultiples = 1000;
constexpr double kWhole = 1e-6;
// The nodes of the search for a ray of whole numbers (whole_ray): any one
// will do, and without one the verdict stands as before.
constexpr int kWholeRayNodes = 1000;
// How far HiGHS's optimum of a relaxation may lie from the bound its duals
// prove, and CLP's from HiGHS's, relative to it.
constexpr double kDualityGap = 1e-9;
// How far below that bound the root's LP may end, relative to it: the
// bound row's room and CLP's tolerance on it, well within this.
constexpr double kRootBelowBound = 1e-6;

using Clock = std::chrono::steady_clock;
// Columns fixed at 0 in a part.
using Fixed = std::vector<int>;

// The tolerance of the answer check on rows less its allowance for integer
// columns off their integers, which a rounded point has not: within that
// allowance a binary at 4e-14 beside 3.575e11 met a row that at 0 it broke
// by 1e-5 of its terms.
double rounded_tolerance(const Problem &p) {
  const double primal =
      std::max(p.param(Param::SPX_PrimalTolerance), p.param(Param::IPM_PrimalTolerance));
  return std::max(1e-6, 10 * primal);
}

// Whether x holds with its integral columns rounded, its rows judged as the
// answer check judges them (rounded_tolerance).
bool holds_rounded(const Problem &p, const std::vector<double> &x) {
  return point_violation(p, integers_rounded(p, x), rounded_tolerance(p)).empty();
}

// Stops a feasibility search on a stop request, and refuses the points of
// its heuristics that break the model's sets or indicators, or the search's
// own sets (they know only integer variables). Keeps the last point it lets
// through that also holds with its integral columns rounded: CBC's own
// check, which re-solves with them fixed, may still refuse it in CLP's
// scaled terms, and with it the node it came from (a binary at 1e-10 met
// 7.9e-6 x12 - 324 x13 <= -3.24e-8, a break of 3.24e-8 at 0 that CLP took
// for infeasible), leaving the search without a point the model has. The
// point must hold rounded in the search's rows too, as the search's gate
// judges them, which hold the callback's cuts taken as rows: a binary at
// 1.2e-7 met such a cut of 1.6e9 that it broke by 196 at 0, and the point
// along a ray made the model UNBOUNDED. Judged there within the tolerance
// of the model's rows, not CLP's, ten times tighter, which CBC's check has
// applied already: x4 - 2.5e9 x5 + 1e-6 x1 <= 0.25 at x5 = 0, x4 = 0.25 and
// x1 = 2/3 broke by 6.7e-7, beyond CLP's, and ten times smaller by 6.7e-8,
// within it: the same model was INFEASIBLE in one and UNBOUNDED in the other.
class StopWatch final : public CbcEventHandler {
 public:
  explicit StopWatch(const Problem &p) : p_(p) {}
  CbcAction event(CbcEvent which) override {
    if (which == node && p_.context.stop_requested()) return stop;
    if (which != beforeSolution1 && which != beforeSolution2) return noAction;
    const double *x = getModel()->bestSolution();
    if (x == nullptr) return noAction;
    const std::vector<double> point(x, x + p_.model.num_vars());
    if (!point_violation(p_, point).empty() || !keeps_sets(*getModel(), x)) return killSolution;
    if (holds_rounded(p_, point) && !breaks_rows(*getModel(), x, rounded_tolerance(p_))) {
      kept_.assign(x, x + getModel()->getNumCols());
    }
    return noAction;
  }
  CbcEventHandler *clone() const override { return new StopWatch(*this); }
  // The last point let through that holds rounded; empty for none.
  const std::vector<double> &kept() const { return kept_; }

 private:
  const Problem &p_;
  std::vector<double> kept_;
};

// The members of set outside the window a ray needs, touched being the
// positions of the ray's members: none when it has none there. An SOS2 ray
// on one member keeps both neighbours.
Fixed outside_window(const Formulation::Set &set, const std::vector<int> &touched) {
  Fixed outside;
  if (touched.empty()) return outside;
  int first = touched.front(), last = touched.back();
  if (set.type == 2 && first == last) {
    first -= 1;
    last += 1;
  }
  for (int at = 0; at < int_size(set.member); ++at) {
    if (at < first || at > last) outside.push_back(set.member[to_size(at)]);
  }
  return outside;
}

// v within the library's infinity, as the store takes it.
double within_infinity(double v) { return std::max(-kInfinity, std::min(v, kInfinity)); }

// The LP lp, its costs cost, as a store; false where it refuses them.
bool as_store(const OsiClpSolverInterface &lp, const std::vector<double> &cost, Store &model) {
  const int n = lp.getNumCols(), m = lp.getNumRows();
  std::vector<double> row_lower(to_size(m)), row_upper(to_size(m));
  for (int i = 0; i < m; ++i) {
    row_lower[to_size(i)] = within_infinity(lp.getRowLower()[i]);
    row_upper[to_size(i)] = within_infinity(lp.getRowUpper()[i]);
  }
  const CoinPackedMatrix &by_col = *lp.getMatrixByCol();
  std::vector<int> begin, index;
  std::vector<double> value, lower(to_size(n)), upper(to_size(n));
  for (int j = 0; j < n; ++j) {
    begin.push_back(int_size(index));
    const CoinShallowPackedVector col = by_col.getVector(j);
    index.insert(index.end(), col.getIndices(), col.getIndices() + col.getNumElements());
    value.insert(value.end(), col.getElements(), col.getElements() + col.getNumElements());
    lower[to_size(j)] = within_infinity(lp.getColLower()[j]);
    upper[to_size(j)] = within_infinity(lp.getColUpper()[j]);
  }
  return model.add_rows(m, 0, nullptr, nullptr, nullptr, row_lower.data(), row_upper.data(),
                        nullptr) == TVX_ERROR_OKAY &&
         model.add_vars(n, int_size(index), begin.data(), index.data(), value.data(), cost.data(),
                        lower.data(), upper.data(), nullptr, nullptr) == TVX_ERROR_OKAY;
}

Settled gave_up(Settled s, const char *why) {
  s.kind = Settled::kGaveUp;
  s.why = why;
  return s;
}

class Settler {
 public:
  Settler(const Problem &p, const Formulation &f, const OsiClpSolverInterface &lp,
          const ClpStop &stop)
      : p_(p),
        f_(f),
        lp_(lp),
        stop_(stop),
        deadline_(stop.deadline),
        dual_tolerance_(clp_dual_tolerance(p)) {
    quiet_.setLogLevel(0);
  }
  Settled run();
  // Whether HiGHS proves, within kInfeasibleForHighsSeconds and
  // kInfeasibleForHighsNodes, that the model has no point.
  bool no_point_by_highs();

 private:
  enum class Lp { kOptimal, kInfeasible, kUnbounded, kStopped, kFailed };
  enum class Search { kPoint, kNone, kStopped, kFailed };

  // The relaxation of a part, columns continuous; null when a fixing
  // leaves a column no value. along: a step that every point must keep out
  // to the library's infinity (kept_to_infinity), the sides of the rows it
  // moves toward them moved in by that far; null when an equality is one.
  std::unique_ptr<OsiClpSolverInterface> relaxation(const Fixed &fixed,
                                                    const std::vector<double> &along = {});
  // The status of a part's relaxation; for kUnbounded, its ray is ray_.
  Lp solve(OsiClpSolverInterface &lp);
  // The status of the model's relaxation; one with a ray within the
  // tolerance that CLP would follow gives s its bound row (kOptimal), and
  // one whose optimum lies beyond the library's infinity makes s kUnbounded
  // where a point keeps the way out there (kOptimal).
  Lp root(Settled &s);
  // The optimum of the relaxation lp as HiGHS finds it, no more than the
  // bound its duals prove, both checked in lp's own terms; NaN where
  // HiGHS finds none or its answer does not hold.
  double highs_optimum(const OsiClpSolverInterface &lp);
  // HiGHS's point x and row duals y of the relaxation lp checked: the
  // least of cost.x and the bound y proves where they agree, NaN where
  // either fails.
  double proven_optimum(const OsiClpSolverInterface &lp, const std::vector<double> &x,
                        const std::vector<double> &y) const;
  // The root relaxation that CLP calls unbounded though it has a point and
  // no ray: kOptimal with s's bound row at HiGHS's optimum where CLP, given
  // that row, ends the root's LP at it; else kFailed.
  Lp bounded_by_highs(Settled &s);
  // Whether the part may have a ray of nonzero cost: a costed column
  // unbounded on a side.
  bool ray_possible(const OsiClpSolverInterface &part) const;
  // A ray along one column: unbounded on the side its cost improves, in
  // rows open on the side it moves them; empty when there is none.
  std::vector<double> column_ray(const OsiClpSolverInterface &part) const;
  // A ray of the part's relaxation whose slope exceeds the dual tolerance,
  // scaled into the box |d| <= 1; empty when there is none.
  std::vector<double> ray(const OsiClpSolverInterface &part);
  // The slope the ray d of the cone LP (costs magnified by magnified) buys
  // by breaking the cone's rows within the tolerances, priced by their
  // duals: no slope of the model's (x2 of 3.6e-7 beside x6 of 0.003 in a
  // row, of costs -43.2 and 3.6e5, a ray of cost 0 whose move of x6, short
  // by 1.6e-11 of its own, gave a slope of 6.9e-10 that was followed).
  double slope_bought(const OsiClpSolverInterface &cone, const std::vector<double> &d,
                      double magnified) const;
  // Whether the slope of the small ray d lies beyond kBoundRowSpan below
  // the largest cost: no bound row can hold it, so it is followed instead.
  bool beyond_bound_row(const std::vector<double> &d) const;
  // The LP of ray(), its costs magnified by magnified, solved; cheap: the
  // columns whose magnified costs exceed kLargestConeCost held at 0; bare:
  // the columns it holds at 0 out of its rows.
  std::unique_ptr<OsiClpSolverInterface> cone_lp(const OsiClpSolverInterface &part,
                                                 double magnified, bool cheap = false,
                                                 bool bare = false);
  // The ray of the cone asked again with the columns it holds at 0 out of
  // its rows, where the cone gave none that holds; that cone, where it
  // gives one, replaces cone.
  std::vector<double> bare_ray(const OsiClpSolverInterface &part, double magnified,
                               std::unique_ptr<OsiClpSolverInterface> &cone);
  // The cone LP's solution scaled to the box, when it holds there: empty
  // when it was a small point that only the tolerances let through. The
  // cone may be solved again with columns of noise held at 0.
  std::vector<double> held_ray(OsiClpSolverInterface &cone) const;
  // The cone LP's solution scaled to the box by its largest move of the
  // model's columns; all 0 when it has none.
  std::vector<double> boxed_solution(const OsiClpSolverInterface &cone) const;
  // Drops from d the moves of added columns (slacks, switches) that no row
  // sees beside the box moves of its model columns: an added column moves
  // in the units of its rows, and takes their noise with it (1.3e-11 on
  // columns of 8.5e6 in an indicator's row left 3.7e-5 on its slack,
  // below its bound 0).
  void drop_slack_noise(const OsiClpSolverInterface &cone, std::vector<double> &d) const;
  // Whether d, scaled to the box, keeps to the cone's rows and bounds.
  bool holds_in_cone(const OsiClpSolverInterface &cone, const std::vector<double> &d) const;
  // A part whose relaxation has the ray ray_: a feasible point of the model
  // along it (kPoint), or kNone, the part split into smaller ones on parts.
  Search split(const Fixed &part, std::vector<Fixed> &parts);
  // Per column, whether the ray d needs it to move: one that does not
  // could be held at 0 and d would stay a ray within kNeeded.
  std::vector<char> ray_needs(const std::vector<double> &d) const;
  // The positions of the ray d's members in each set (touched), up to the
  // first set it breaks, whose index is returned: f_.sets.size() for none.
  std::size_t ray_members(const std::vector<double> &d,
                          std::vector<std::vector<int>> &touched) const;
  // The model's rows that the ray d enters: one-sided rows it moves into,
  // which a point far enough along it meets whatever its start.
  std::vector<int> entered_rows(const std::vector<double> &d) const;
  // A feasible point of the model within the part (integers and sets),
  // the rows entered (entered_rows) left out; kPoint leaves it in point_.
  // A plain MIP's is HiGHS's; where HiGHS's point breaks the model (a row's
  // tiny side held an integer off 0 within HiGHS's absolute tolerance
  // only: 2.8e12 x >= 0.014, x >= -0.2 whole, HiGHS took x = 0), CBC's
  // search, whose gate judges each rounding in the model's rows, answers.
  // along: as relaxation() takes it (CBC's search answers then).
  Search feasible(const Fixed &fixed, const std::vector<int> &entered = {},
                  const std::vector<double> &along = {});
  // The direction CLP's primal simplex followed out of lp, which it ended
  // unbounded; empty for none.
  static std::vector<double> followed_ray(const OsiClpSolverInterface &lp);
  // The direction from 0 to lp's optimum where a column of the model lies
  // there beyond the library's infinity (1e-6 x beside -7e8 y, y <= 1e8,
  // ends x at 7e22), its largest move 1 and moves below kNeeded of it
  // dropped; empty for none.
  std::vector<double> beyond_infinity(const OsiClpSolverInterface &lp) const;
  // A point of the model that keeps the direction d, along which CLP runs
  // out of a relaxation without a ray, out to the library's infinity: the
  // rows that stop d do so only beyond it (1.031e-4 x6 beside -7e8 x4,
  // where x4 reaches 4.4e9, stops x6 at 2.7e22), where points are none.
  // kPoint leaves it in point_ and the points along d in along_.
  Search kept_to_infinity(const std::vector<double> &d);
  // s made kUnbounded where a point keeps followed_ out to the library's
  // infinity (kept_to_infinity); why: the log's cause.
  Search unbounded_to_infinity(Settled &s, const char *why);
  // Whether the model holds at x + t step for t = 1, 10, ... until a
  // column reaches the library's infinity.
  bool held_to_infinity(const std::vector<double> &x, const std::vector<double> &step) const;
  // The seconds left to the settler's deadline.
  double seconds_left() const {
    return std::chrono::duration<double>(deadline_ - Clock::now()).count();
  }
  // The ray d as a step along it that moves the integer columns by whole
  // numbers, the largest move of the rest 1 without one; empty when no
  // small multiple of d does.
  std::vector<double> integral_step(std::vector<double> d) const;
  // A ray of the piece's relaxation that moves its integer columns by whole
  // numbers up to kStepMultiples, of a slope beyond the dual tolerance; empty
  // where the search finds none.
  std::vector<double> whole_ray(const Fixed &piece);
  // Points of the model from x along the ray d, ever farther, for a
  // callback to judge (relaxation.h).
  std::vector<std::vector<double>> points_along(const std::vector<double> &x,
                                                const std::vector<double> &d) const;
  // The model a feasibility question asks about: without the rows entered,
  // with the callback's cuts taken as rows (relaxation.h) where the
  // formulation is the model's own MIP (CBC's question holds them already).
  Store question_model(const std::vector<int> &entered) const;
  // Whether the formulation is the model's own MIP (no sets, switches or
  // indicators): HiGHS, whose search settles what a bare CBC search on free
  // integers never closes, answers the feasibility question then, within
  // seconds (feasible_by_highs).
  bool plain_mip() const;
  // max_nodes: HiGHS's node limit, which the user's does not set here.
  Search feasible_by_highs(const Problem &question, double seconds, int max_nodes = INT_MAX);
  // Whether HiGHS proves, within kInfeasibleForHighsSeconds, that the
  // model's own MIP with an integer column of an infinite bound has no
  // point: a lattice of rows (x0 + 3x1 + 2x2 == -3 and x0 - 5x1 - 4x2 == 4
  // over free integers) leaves CBC's branching on such columns without end.
  bool infeasible_for_highs();
  Settled stopped(Settled s);
  // The answer when CLP cannot settle the model's relaxation: a search from
  // it would prove nothing, but infeasibility, which the feasibility
  // question, bounded, settles.
  Settled unsettled(Settled s);
  // The status of a part's relaxation as solve() gives it, but for one CLP
  // cannot answer: a part without a point of the model adds neither a ray
  // nor a bound, as an infeasible one.
  Lp part_status(Lp status, const Fixed &part);

  const Problem &p_;
  const Formulation &f_;
  const OsiClpSolverInterface &lp_;
  const ClpStop &stop_;
  const Clock::time_point deadline_;
  const double dual_tolerance_;
  CoinMessageHandler quiet_;
  std::vector<double> ray_;
  // The last LP judged bounded has a ray within the tolerance, or one that
  // CLP's scaling made look beyond it.
  bool small_ray_ = false;
  // That ray within the tolerance, when ray() saw it.
  std::vector<double> small_d_;
  // The last LP solve() failed on has a point and no ray, small or not.
  bool rayless_ = false;
  // The direction CLP followed out of the root's relaxation, where that is
  // rayless_, or toward its optimum beyond the library's infinity; empty for
  // none.
  std::vector<double> followed_;
  // The last point feasible() found, in the formulation's columns; the
  // points along the ray of the part split() found it in.
  std::vector<double> point_;
  std::vector<std::vector<double>> along_;
};

std::unique_ptr<OsiClpSolverInterface> Settler::relaxation(const Fixed &fixed,
                                                           const std::vector<double> &along) {
  // A clone, so that the feasibility search keeps the engine's checked LP.
  std::unique_ptr<OsiClpSolverInterface> lp(dynamic_cast<OsiClpSolverInterface *>(lp_.clone()));
  lp->passInMessageHandler(&quiet_);
  const int n = lp->getNumCols();
  for (int j = 0; j < n; ++j) lp->setContinuous(j);
  for (int j : fixed) {
    const double lower = std::max(lp->getColLower()[j], 0.0);
    const double upper = std::min(lp->getColUpper()[j], 0.0);
    if (lower > upper) return nullptr;
    lp->setColBounds(j, lower, upper);
  }
  if (along.empty()) return lp;
  const CoinPackedMatrix &by_row = *lp->getMatrixByRow();
  for (int i = 0; i < lp->getNumRows(); ++i) {
    const auto [move, size] = row_at(by_row.getVector(i), along.data());
    if (std::fabs(move) <= kRoundingShare * size) continue;
    double lower = lp->getRowLower()[i], upper = lp->getRowUpper()[i];
    (move > 0 ? upper : lower) -= kInfinity * move;
    if (lower > upper) return nullptr;
    lp->setRowBounds(i, lower, upper);
  }
  return lp;
}

Settler::Lp Settler::solve(OsiClpSolverInterface &lp) {
  // Primal simplex: CLP's dual simplex meets a ray of small cost with bounds
  // of its own, which it moves out to 1e20 and then calls optimal.
  lp.setHintParam(OsiDoDualInInitial, false, OsiHintDo);
  rayless_ = false;
  lp.initialSolve();
  if (lp.isProvenOptimal()) {
    // CLP judges its scaled costs: a ray it missed still has a slope beyond
    // the dual tolerance in the cone's box.
    if (!ray_possible(lp)) return Lp::kOptimal;
    ray_ = ray(lp);
    if (ray_.empty() && stop_.fired) return Lp::kStopped;
    if (ray_.empty() && small_ray_ && beyond_bound_row(small_d_)) {
      small_ray_ = false;
      ray_ = std::move(small_d_);
      small_d_.clear();
    }
    return ray_.empty() ? Lp::kOptimal : Lp::kUnbounded;
  }
  if (stop_.fired) return Lp::kStopped;
  // CLP takes some unbounded LPs for infeasible, and tells nothing of the
  // feasibility of one it finds unbounded: both are settled by LPs that are
  // bounded, the LP without its objective and the search for a ray.
  std::unique_ptr<OsiClpSolverInterface> plain(new OsiClpSolverInterface(lp));
  plain->passInMessageHandler(&quiet_);
  for (int j = 0; j < plain->getNumCols(); ++j) plain->setObjCoeff(j, 0.0);
  plain->initialSolve();
  if (stop_.fired) return Lp::kStopped;
  if (!plain->isProvenOptimal()) {
    // From the basis of the solve CLP got wrong, the LP without its
    // objective may end wrong too, stopped on errors or taken for
    // infeasible, where from the slack basis CLP finds its point (x1 - 1e9
    // x2 <= -1e9 - 1 and 20000 x1 >= -20000 meeting at x2 = 1, x1 = -1).
    plain->getModelPtr()->allSlackBasis(true);
    plain->initialSolve();
    if (stop_.fired) return Lp::kStopped;
  }
  if (plain->isProvenPrimalInfeasible()) return Lp::kInfeasible;
  if (!plain->isProvenOptimal()) return Lp::kFailed;
  ray_ = ray(lp);
  if (stop_.fired) return Lp::kStopped;
  if (!ray_.empty()) return Lp::kUnbounded;
  // No ray beyond the tolerance: CLP saw one in its scaled costs (a column
  // of tiny coefficients scaled up takes its cost along).
  small_ray_ = true;
  lp.setHintParam(OsiDoDualInResolve, false, OsiHintDo);
  lp.setHintParam(OsiDoScale, false, OsiHintDo);
  lp.resolve();
  if (stop_.fired) return Lp::kStopped;
  if (lp.isProvenOptimal()) return Lp::kOptimal;
  // Unscaled, CLP still follows the ray: it is one, however small its cost.
  if (small_d_.empty()) {
    // Or a pivot below its tolerance: 1.767e-6 x1 beside 8e9 x2 in an
    // equality moves x2 by 2.2e-16 per unit of x1, where x2 >= -8.
    rayless_ = true;
    return Lp::kFailed;
  }
  ray_ = std::move(small_d_);
  return Lp::kUnbounded;
}

bool Settler::ray_possible(const OsiClpSolverInterface &part) const {
  const double inf = part.getInfinity();
  for (int j = 0; j < part.getNumCols(); ++j) {
    if (part.getColLower()[j] <= -inf || part.getColUpper()[j] >= inf) return true;
  }
  return false;
}

std::vector<double> Settler::column_ray(const OsiClpSolverInterface &part) const {
  const double inf = part.getInfinity();
  const CoinPackedMatrix &by_col = *part.getMatrixByCol();
  for (int j = 0; j < part.getNumCols(); ++j) {
    const double c = f_.cost[to_size(j)];
    if (std::fabs(c) <= dual_tolerance_) continue;
    // The way along which the column lowers the cost, without a bound there.
    const double way = c < 0 ? 1.0 : -1.0;
    if ((way > 0 ? part.getColUpper()[j] : -part.getColLower()[j]) < inf) continue;
    const CoinShallowPackedVector col = by_col.getVector(j);
    bool held = true;
    for (int k = 0; k < col.getNumElements() && held; ++k) {
      const int i = col.getIndices()[k];
      const double move = way * col.getElements()[k];
      held = move == 0 || (move > 0 ? part.getRowUpper()[i] >= inf : part.getRowLower()[i] <= -inf);
    }
    if (!held) continue;
    std::vector<double> d(to_size(part.getNumCols()), 0.0);
    d[to_size(j)] = way;
    return d;
  }
  return {};
}

std::vector<double> Settler::ray(const OsiClpSolverInterface &part) {
  small_ray_ = false;
  small_d_.clear();
  // A ray along one column is seen exactly, whatever the other costs.
  std::vector<double> along = column_ray(part);
  if (!along.empty()) return along;
  // min cost.d over the recession cone of the part within the box
  // |d_j| <= 1 on the model's columns (the formulation's own, slacks and
  // switches, follow them unboxed and cost nothing): bounded, and its slope
  // -cost.d is what a reduced cost is to the simplex, so it is judged
  // against the dual tolerance. CLP solves it with the costs magnified, or
  // it would judge a slope near the tolerance by its own scaled costs and
  // miss it; failing that (costs of 3e15 failed), magnified no further than
  // it still solves.
  double largest = 0;
  for (double c : f_.cost) largest = std::max(largest, std::fabs(c));
  const double full = kRaySlopeShown / dual_tolerance_;
  const double capped = std::min(full, kLargestConeCost / std::max(largest, 1.0));
  std::unique_ptr<OsiClpSolverInterface> cone;
  double magnified = full;
  for (const double m : {full, capped}) {
    magnified = m;
    cone = cone_lp(part, magnified);
    if (cone->isProvenOptimal() || magnified == capped) break;
  }
  const auto slope_of = [this](const std::vector<double> &d) {
    double slope = 0;
    for (std::size_t j = 0; j < d.size(); ++j) slope -= f_.cost[j] * d[j];
    return slope;
  };
  std::vector<double> d;
  if (cone->isProvenOptimal()) d = held_ray(*cone);
  if (d.empty()) d = bare_ray(part, magnified, cone);
  double slope = slope_of(d);
  // Capped, the cone shows a slope only at the scale of the largest costs:
  // a ray among the cheaper columns (x8 - 5 x9 == -4 of slope 5 beside
  // costs of 1e17) is sought again at full magnification, with the columns
  // whose costs it could not hold fixed in the cone.
  if (slope <= dual_tolerance_ && magnified < full) {
    std::unique_ptr<OsiClpSolverInterface> cheap = cone_lp(part, full, true);
    if (cheap->isProvenOptimal()) {
      std::vector<double> e = held_ray(*cheap);
      if (slope_of(e) > dual_tolerance_) return e;
      // Within the tolerance it is still the small ray CLP may follow out
      // (8e-8 of x4 beside costs of 6e16), which the capped cone lost.
      if (slope_of(e) > slope) {
        slope = slope_of(e);
        d = std::move(e);
        cone = std::move(cheap);
        magnified = full;
      }
    }
  }
  if (!cone->isProvenOptimal()) return {};
  if (slope <= dual_tolerance_) {
    small_ray_ = slope - slope_bought(*cone, d, magnified) > kSmallestSlope * dual_tolerance_;
    if (small_ray_) small_d_ = std::move(d);
    return {};
  }
  return d;
}

std::vector<double> Settler::bare_ray(const OsiClpSolverInterface &part, double magnified,
                                      std::unique_ptr<OsiClpSolverInterface> &cone) {
  // A column the cone holds at 0 moves within CLP's primal tolerance, and
  // its terms move others: x5 in [0.25, 2.5] moved 1.8e-9 beside 1.7e7,
  // which let the equality it shares with x0 move x0 by 1, a ray the row
  // forbids, and no other was found. Not at first: that cone can end on no
  // ray of a model that has one.
  std::unique_ptr<OsiClpSolverInterface> bare = cone_lp(part, magnified, false, true);
  if (!bare->isProvenOptimal()) return {};
  std::vector<double> d = held_ray(*bare);
  if (!d.empty()) cone = std::move(bare);
  return d;
}

double Settler::slope_bought(const OsiClpSolverInterface &cone, const std::vector<double> &d,
                             double magnified) const {
  if (d.empty()) return 0;
  const CoinPackedMatrix &rows = *cone.getMatrixByRow();
  const double *price = cone.getRowPrice();
  double bought = 0;
  for (int i = 0; i < cone.getNumRows(); ++i) {
    const double sum = row_at(rows.getVector(i), d.data()).sum;
    const double over = std::max({0.0, sum - cone.getRowUpper()[i], cone.getRowLower()[i] - sum});
    bought += std::fabs(price[i]) * over;
  }
  return bought / magnified;
}

bool Settler::beyond_bound_row(const std::vector<double> &d) const {
  double largest = 0;
  double slope = 0;
  for (std::size_t j = 0; j < d.size(); ++j) {
    largest = std::max(largest, std::fabs(f_.cost[j]));
    slope -= f_.cost[j] * d[j];
  }
  for (std::size_t j = d.size(); j < f_.cost.size(); ++j) {
    largest = std::max(largest, std::fabs(f_.cost[j]));
  }
  return slope > 0 && largest > kBoundRowSpan * slope;
}

std::unique_ptr<OsiClpSolverInterface> Settler::cone_lp(const OsiClpSolverInterface &part,
                                                        double magnified, bool cheap, bool bare) {
  std::unique_ptr<OsiClpSolverInterface> cone(new OsiClpSolverInterface(part));
  cone->passInMessageHandler(&quiet_);
  const double inf = cone->getInfinity();
  const int boxed = p_.model.num_vars();
  for (int j = 0; j < cone->getNumCols(); ++j) {
    const double box = j < boxed ? 1.0 : inf;
    const double cost = magnified * f_.cost[to_size(j)];
    const bool held = cheap && std::fabs(cost) > kLargestConeCost;
    cone->setColBounds(j, part.getColLower()[j] <= -inf && !held ? -box : 0.0,
                       part.getColUpper()[j] >= inf && !held ? box : 0.0);
    cone->setObjCoeff(j, held ? 0.0 : cost);
  }
  if (bare) {
    const CoinPackedMatrix &given = *part.getMatrixByCol();
    CoinPackedMatrix kept(true, 0, 0);
    kept.setDimensions(given.getNumRows(), 0);
    for (int j = 0; j < cone->getNumCols(); ++j) {
      if (cone->getColLower()[j] == 0 && cone->getColUpper()[j] == 0) {
        kept.appendCol(0, nullptr, nullptr);
      } else {
        kept.appendCol(given.getVector(j));
      }
    }
    cone->replaceMatrix(kept);
  }
  for (int i = 0; i < cone->getNumRows(); ++i) {
    cone->setRowBounds(i, part.getRowLower()[i] <= -inf ? -inf : 0.0,
                       part.getRowUpper()[i] >= inf ? inf : 0.0);
  }
  cone->setHintParam(OsiDoDualInInitial, false, OsiHintDo);
  cone->initialSolve();
  // d = 0 holds every cone: from the basis of the part's LP that CLP got
  // wrong it may still call the cone infeasible (a move of 2.25e-12 of x0
  // against 1.0475e10 x0), and from the slack basis it finds the ray.
  if (cone->isProvenPrimalInfeasible()) {
    cone->getModelPtr()->allSlackBasis(true);
    cone->initialSolve();
  }
  return cone;
}

std::vector<double> Settler::boxed_solution(const OsiClpSolverInterface &cone) const {
  const int n = cone.getNumCols();
  const double *x = cone.getColSolution();
  double largest = 0;
  for (int j = 0; j < std::min(n, p_.model.num_vars()); ++j) {
    largest = std::max(largest, std::fabs(x[j]));
  }
  std::vector<double> d(to_size(n), 0.0);
  if (largest <= 0) return d;
  // No ray moves a column beyond its bound: CLP's primal tolerance let x3
  // in [0, 1] move by -2e-10 beside 1e10 in a row, and x3's cost gave the
  // ray along a free column of no cost a slope of 6e-10 it has not.
  for (int j = 0; j < n; ++j) {
    d[to_size(j)] =
        std::min(std::max(x[j] / largest, cone.getColLower()[j]), cone.getColUpper()[j]);
  }
  return d;
}

std::vector<double> Settler::held_ray(OsiClpSolverInterface &cone) const {
  std::vector<double> d = boxed_solution(cone);
  if (holds_in_cone(cone, d)) return d;
  // CLP leaves noise within its tolerances on columns the ray does not
  // move (1e-17 beside 1, times a coefficient of 5e12, broke a row by
  // 1e-4; 1e-14 on an indicator's slack): the ray without it is judged
  // again. A small move whose cost carries a slope beyond the dual
  // tolerance may be the ray's own, a column in small units (3.5e-9 of x0
  // beside 1 of x4, its term 4e12 x0 balancing 14080 x4, its cost of -1e10
  // all the ray's slope): the ray is judged first with that move kept.
  const auto costly_kept = [this, &cone](std::vector<double> kept) {
    bool costly = false;
    for (std::size_t j = 0; j < kept.size(); ++j) {
      if (std::fabs(kept[j]) > kNeeded) continue;
      if (std::fabs(f_.cost[j] * kept[j]) > dual_tolerance_) {
        costly = true;
      } else {
        kept[j] = 0;
      }
    }
    if (!costly) return std::vector<double>();
    drop_slack_noise(cone, kept);
    return holds_in_cone(cone, kept) ? kept : std::vector<double>();
  };
  std::vector<double> kept = costly_kept(d);
  if (!kept.empty()) return kept;
  // A move beyond a bound within CLP's primal tolerance, which the box cut
  // back to the bound, is noise too.
  const double *x = cone.getColSolution();
  std::vector<int> noise;
  for (std::size_t j = 0; j < d.size(); ++j) {
    if (std::fabs(d[j]) > kNeeded) continue;
    if (d[j] != 0 || x[j] != 0) noise.push_back(static_cast<int>(j));
    d[j] = 0;
  }
  drop_slack_noise(cone, d);
  if (holds_in_cone(cone, d)) return d;
  // An added column follows the noise of the model's through its row (an
  // indicator's slack moved 3.5e-7 by 1.8e-14 of a column times 1.97e7),
  // and others make up for a column of a large cost moved beyond its bound
  // (6.6e-12 of x9, of cost 6.3e8, took 2.1e-8 from 0.02 x11 in an
  // equality, which the ray then broke): the cone is solved again with
  // that noise held at 0, which leaves the others their own moves.
  if (noise.empty()) return {};
  for (int j : noise) cone.setColBounds(j, 0.0, 0.0);
  cone.resolve();
  if (!cone.isProvenOptimal()) return {};
  d = boxed_solution(cone);
  // The move that makes up for the noise may be small and costly itself
  // (1e-8 x0 of cost 48540 in 92226 x0 + 0.00095 x2 >= 0, for 2.5e-4 of
  // x7 beyond its bound 0 in 3.8 x7).
  kept = costly_kept(d);
  if (!kept.empty()) return kept;
  for (double &v : d) {
    if (std::fabs(v) <= kNeeded) v = 0;
  }
  drop_slack_noise(cone, d);
  return holds_in_cone(cone, d) ? d : std::vector<double>();
}

void Settler::drop_slack_noise(const OsiClpSolverInterface &cone, std::vector<double> &d) const {
  const int boxed = std::min(p_.model.num_vars(), int_size(d));
  // Per added column: -1 in no row that a model column moves, 0 noise in
  // every such row so far, 1 a move some row sees.
  std::vector<int> seen(d.size() - to_size(boxed), -1);
  const CoinPackedMatrix &rows = *cone.getMatrixByRow();
  for (int i = 0; i < cone.getNumRows(); ++i) {
    const CoinShallowPackedVector row = rows.getVector(i);
    double reach = 0;
    for (int e = 0; e < row.getNumElements(); ++e) {
      const int j = row.getIndices()[e];
      if (j < boxed && cone.getColLower()[j] < cone.getColUpper()[j]) {
        reach = std::max(reach, std::fabs(row.getElements()[e]));
      }
    }
    if (reach == 0) continue;
    for (int e = 0; e < row.getNumElements(); ++e) {
      const int j = row.getIndices()[e];
      if (j < boxed) continue;
      const bool moves = std::fabs(row.getElements()[e] * d[to_size(j)]) > kNeeded * reach;
      int &s = seen[to_size(j - boxed)];
      s = std::max(s, moves ? 1 : 0);
    }
  }
  for (std::size_t k = 0; k < seen.size(); ++k) {
    if (seen[k] == 0) d[to_size(boxed) + k] = 0;
  }
}

bool Settler::holds_in_cone(const OsiClpSolverInterface &cone, const std::vector<double> &d) const {
  const int n = cone.getNumCols();
  // Within the primal tolerance a small d breaks rows it cannot follow: the
  // cone's rows and bounds must hold at d scaled to the box, a row within a
  // share of its own terms, no more (1e-6 x <= 0 stops x, where a share of
  // 1 + its terms let it pass; a move of 1e-7 of a bounded column broke
  // its row by all its terms, where CLP's primal tolerance let it pass).
  const auto holds = [](double value, double lower, double upper, double allowed) {
    return value >= lower - allowed && value <= upper + allowed;
  };
  for (int j = 0; j < n; ++j) {
    if (!holds(d[to_size(j)], cone.getColLower()[j], cone.getColUpper()[j], kRayTolerance)) {
      return false;
    }
  }
  const CoinPackedMatrix &rows = *cone.getMatrixByRow();
  for (int i = 0; i < cone.getNumRows(); ++i) {
    const auto [sum, size] = row_at(rows.getVector(i), d.data());
    if (!holds(sum, cone.getRowLower()[i], cone.getRowUpper()[i], kRayTolerance * size)) {
      return false;
    }
  }
  return true;
}

Settler::Search Settler::split(const Fixed &part, std::vector<Fixed> &parts) {
  const std::vector<double> d = std::move(ray_);
  std::vector<std::vector<int>> touched(f_.sets.size());
  const std::size_t broken = ray_members(d, touched);
  if (broken < f_.sets.size()) {
    for (int at : {touched[broken].front(), touched[broken].back()}) {
      Fixed child = part;
      child.push_back(f_.sets[broken].member[to_size(at)]);
      parts.push_back(std::move(child));
    }
    return Search::kNone;
  }
  // Every set allows the ray: outside the windows it needs, members are
  // fixed at 0.
  std::vector<Fixed> outside(f_.sets.size());
  Fixed piece = part;
  for (std::size_t k = 0; k < f_.sets.size(); ++k) {
    outside[k] = outside_window(f_.sets[k], touched[k]);
    piece.insert(piece.end(), outside[k].begin(), outside[k].end());
  }
  // The point may lie beyond the library's infinity along the ray (y <=
  // -5e22 where 4e14 x + 0.02 y <= 14000 and x >= 2.5e6): the rows the ray
  // enters are met there anyway.
  const std::vector<int> entered = entered_rows(d);
  const Search found = feasible(piece, entered);
  if (found == Search::kPoint) along_ = points_along(point_, d);
  // A move of CLP's noise may enter a row that the whole step along the ray,
  // which drops it, never meets (-1.5e-12 on an integer x in -2 x + ... >=
  // 13): the point, short of that row, leaves no point along the ray for a
  // callback to judge. A point that keeps the rows the step does not enter
  // gives some; the verdict stands on the first point either way.
  if (found == Search::kPoint && along_.empty()) {
    const std::vector<double> step = integral_step(d);
    if (!step.empty()) {
      const std::vector<int> met = entered_rows(step);
      if (met != entered && feasible(piece, met) == Search::kPoint) {
        along_ = points_along(point_, d);
      }
    }
  }
  // A ray that no small multiple makes whole (a row of 743800 beside 15.1
  // needed 6.5e8) may have others in its cone that are.
  if (found == Search::kPoint && along_.empty()) along_ = points_along(point_, whole_ray(piece));
  if (found != Search::kNone) return found;
  // No point in the piece: every other point of the part has a member the
  // ray needs at 0, in the first set whose window it leaves.
  Fixed prefix = part;
  for (std::size_t k = 0; k < f_.sets.size(); ++k) {
    for (int at : touched[k]) {
      Fixed child = prefix;
      child.push_back(f_.sets[k].member[to_size(at)]);
      parts.push_back(std::move(child));
    }
    prefix.insert(prefix.end(), outside[k].begin(), outside[k].end());
  }
  return Search::kNone;
}

std::vector<char> Settler::ray_needs(const std::vector<double> &d) const {
  // A model column is boxed: judged against the largest move among them. A
  // column's term is also judged within its rows: an indicator's slack in a
  // row of 1e7 moves 1e7 times as fast as the columns, which are no less
  // needed for that, and a column in small units moves slowly beside a
  // coefficient that makes its move count.
  const int boxed = std::min(p_.model.num_vars(), int_size(d));
  double largest = 0;
  for (int j = 0; j < boxed; ++j) largest = std::max(largest, std::fabs(d[to_size(j)]));
  std::vector<char> needed(d.size(), 0);
  for (int j = 0; j < boxed; ++j) {
    needed[to_size(j)] = std::fabs(d[to_size(j)]) > kNeeded * largest ? 1 : 0;
  }
  for (int i = 0; i < f_.rows.getNumRows(); ++i) {
    const CoinShallowPackedVector row = f_.rows.getVector(i);
    double size = 0, widest = 0;
    for (int e = 0; e < row.getNumElements(); ++e) {
      size += std::fabs(row.getElements()[e] * d[to_size(row.getIndices()[e])]);
      widest = std::max(widest, std::fabs(row.getElements()[e]));
    }
    // A row that the ray leaves still up to rounding says nothing.
    if (size <= kRoundingShare * widest * largest) continue;
    for (int e = 0; e < row.getNumElements(); ++e) {
      const std::size_t j = to_size(row.getIndices()[e]);
      if (std::fabs(row.getElements()[e] * d[j]) > kNeeded * size) needed[j] = 1;
    }
  }
  return needed;
}

std::size_t Settler::ray_members(const std::vector<double> &d,
                                 std::vector<std::vector<int>> &touched) const {
  const std::vector<char> needed = ray_needs(d);
  for (std::size_t k = 0; k < f_.sets.size(); ++k) {
    const Formulation::Set &set = f_.sets[k];
    for (int at = 0; at < int_size(set.member); ++at) {
      if (needed[to_size(set.member[to_size(at)])]) touched[k].push_back(at);
    }
    // Two members too far apart to be nonzero together.
    if (touched[k].size() > 1 && touched[k].back() - touched[k].front() >= set.type) return k;
  }
  return f_.sets.size();
}

std::vector<int> Settler::entered_rows(const std::vector<double> &d) const {
  std::vector<int> entered;
  const int m = std::min(p_.model.num_rows(), f_.rows.getNumRows());
  for (int i = 0; i < m; ++i) {
    const double lower = f_.row_lb[to_size(i)], upper = f_.row_ub[to_size(i)];
    if (std::isfinite(lower) == std::isfinite(upper)) continue;
    const auto [move, size] = row_at(f_.rows.getVector(i), d.data());
    // Well beyond what the ray may miss a row by (held_ray).
    if ((std::isfinite(upper) ? -move : move) > kEntered * size) entered.push_back(i);
  }
  return entered;
}

Settler::Search Settler::feasible(const Fixed &fixed, const std::vector<int> &entered,
                                  const std::vector<double> &along) {
  const double left = seconds_left();
  if (left <= 0) return Search::kStopped;
  const Store model = question_model(entered);
  const Problem question{model, p_.params, p_.context, Hessian(), p_.discrete};
  const bool by_cbc = !plain_mip() || !along.empty();
  const Search by_highs = by_cbc ? Search::kFailed : feasible_by_highs(question, left);
  if (by_highs != Search::kFailed) return by_highs;
  std::unique_ptr<OsiClpSolverInterface> lp = relaxation(fixed, along);
  if (!lp) return Search::kNone;
  const int n = lp->getNumCols();
  for (int j = 0; j < n; ++j) {
    lp->setObjCoeff(j, 0.0);
    if (f_.integer[to_size(j)]) lp->setInteger(j);
  }
  // Out of the LP, not free: CGL's mixed-integer rounding takes a free row
  // for a constraint (-x0 + 1e6 x5 and -x1 + 4 x5 gave the cut x1 <= 4e-6 x9
  // beside x1 <= 3 x9, which cut off the only point).
  if (!entered.empty()) lp->deleteRows(int_size(entered), entered.data());
  CbcModel cbc(*lp);
  cbc.passInMessageHandler(&quiet_);
  cbc.setLogLevel(0);
  StopWatch watch(question);
  cbc.passInEventHandler(&watch);
  std::vector<std::unique_ptr<CbcObject>> objects;
  std::vector<CbcObject *> raw;
  for (int k = 0; k < int_size(f_.sets); ++k) {
    objects.emplace_back(new_ordered_set(&cbc, f_, k));
    raw.push_back(objects.back().get());
  }
  objects.emplace_back(new_rounding_gate(&cbc, f_.integer, nullptr));
  raw.push_back(objects.back().get());
  cbc.findIntegers(false);
  add_whole_integers(cbc, f_.integer);
  cbc.addObjects(int_size(raw), raw.data());
  cbc.setNumberBeforeTrust(0);
  cbc.setNumberStrong(0);
  add_search_aids(cbc, p_, f_, *lp);
  cbc.setUseElapsedTime(true);
  if (left < 1e9) cbc.setMaximumSeconds(seconds_left());
  if (plain_mip()) cbc.setMaximumNodes(kAfterHighsNodes);
  cbc.setIntegerTolerance(p_.param(Param::MIP_IntegerTolerance));
  cbc.branchAndBound();
  const double *x = cbc.bestSolution();
  if (x != nullptr) {
    const int m = p_.model.num_vars();
    if (!point_violation(question, std::vector<double>(x, x + m)).empty()) return Search::kFailed;
    point_.assign(x, x + n);
    return Search::kPoint;
  }
  // CbcModel holds a clone of the watch.
  const auto *kept = dynamic_cast<const StopWatch *>(cbc.getEventHandler());
  if (kept != nullptr && int_size(kept->kept()) == n) {
    point_ = kept->kept();
    return Search::kPoint;
  }
  if (stop_.fired || p_.context.stop_requested() || cbc.isSecondsLimitReached()) {
    return Search::kStopped;
  }
  return cbc.isProvenInfeasible() || cbc.isProvenOptimal() ? Search::kNone : Search::kFailed;
}

std::vector<double> Settler::integral_step(std::vector<double> d) const {
  // Moves below kNeeded of the largest are CLP's noise, the largest among
  // the model's columns, which the box measures: a slack's move of 1.1e4
  // is no measure of them (x8 moved 3e-6 beside 4.9e11 x8 in its row, and
  // the step without it broke the row at every point).
  double largest = 0;
  const std::size_t boxed = std::min(to_size(p_.model.num_vars()), d.size());
  for (std::size_t j = 0; j < boxed; ++j) largest = std::max(largest, std::fabs(d[j]));
  if (largest <= 0) return {};
  double smallest = kInf;
  for (std::size_t j = 0; j < d.size(); ++j) {
    if (std::fabs(d[j]) <= kNeeded * largest) {
      d[j] = 0;
    } else if (f_.integer[j]) {
      smallest = std::min(smallest, std::fabs(d[j]));
    }
  }
  const double unit = std::isinf(smallest) ? largest : smallest;
  for (int k = 1; k <= kStepMultiples; ++k) {
    const double times = k / unit;
    bool whole = true;
    for (std::size_t j = 0; j < d.size() && whole; ++j) {
      const double v = times * d[j];
      whole = !f_.integer[j] || std::fabs(v - std::nearbyint(v)) <= kWhole;
    }
    if (!whole) continue;
    for (std::size_t j = 0; j < d.size(); ++j) {
      d[j] = f_.integer[j] ? std::nearbyint(times * d[j]) : times * d[j];
    }
    return d;
  }
  return {};
}

std::vector<double> Settler::whole_ray(const Fixed &piece) {
  // Only a callback judges the points along a ray.
  if (p_.context.callback == nullptr || seconds_left() <= 0) return {};
  std::unique_ptr<OsiClpSolverInterface> part = relaxation(piece);
  if (!part) return {};
  std::unique_ptr<OsiClpSolverInterface> cone = cone_lp(*part, 1.0);
  if (!cone->isProvenOptimal()) return {};
  const int n = cone->getNumCols();
  for (int j = 0; j < n; ++j) {
    if (f_.integer[to_size(j)]) cone->setInteger(j);
    if (j >= p_.model.num_vars()) continue;
    cone->setColBounds(j, kStepMultiples * cone->getColLower()[j],
                       kStepMultiples * cone->getColUpper()[j]);
  }
  CbcModel cbc(*cone);
  cbc.passInMessageHandler(&quiet_);
  cbc.setLogLevel(0);
  cbc.setUseElapsedTime(true);
  if (seconds_left() < 1e9) cbc.setMaximumSeconds(seconds_left());
  cbc.setMaximumNodes(kWholeRayNodes);
  // Any ray of slope beyond the tolerance leads the points far enough.
  cbc.setCutoff(-dual_tolerance_);
  cbc.setMaximumSolutions(1);
  cbc.branchAndBound();
  const double *x = cbc.bestSolution();
  if (x == nullptr) return {};
  std::vector<double> d(x, x + n);
  double slope = 0;
  for (int j = 0; j < n; ++j) {
    if (f_.integer[to_size(j)]) d[to_size(j)] = std::nearbyint(d[to_size(j)]);
    slope -= f_.cost[to_size(j)] * d[to_size(j)];
  }
  return slope > dual_tolerance_ && holds_in_cone(*cone, d) ? d : std::vector<double>();
}

std::vector<std::vector<double>> Settler::points_along(const std::vector<double> &x,
                                                       const std::vector<double> &d) const {
  std::vector<std::vector<double>> along;
  const std::vector<double> step = integral_step(d);
  if (step.size() != x.size()) return along;
  // The point found may lie short of the rows the ray enters (split).
  for (double steps = 0; steps <= kFarthestSteps; steps = std::max(1.0, 10 * steps)) {
    std::vector<double> y(x);
    for (std::size_t j = 0; j < y.size(); ++j) y[j] += steps * step[j];
    const std::vector<double> own(y.begin(), y.begin() + p_.model.num_vars());
    if (point_violation(p_, own).empty()) along.push_back(std::move(y));
  }
  return along;
}

Store Settler::question_model(const std::vector<int> &entered) const {
  Store model(p_.model);
  for (int i : entered) {
    model.set_row_lhs(i, -kInfinity);
    model.set_row_rhs(i, kInfinity);
  }
  // A plain MIP's formulation has the model's columns.
  if (!plain_mip()) return model;
  for (int i = p_.model.num_rows(); i < f_.rows.getNumRows(); ++i) {
    const CoinShallowPackedVector row = f_.rows.getVector(i);
    const int begin = 0;
    const double lower = std::max(f_.row_lb[to_size(i)], -kInfinity);
    const double upper = std::min(f_.row_ub[to_size(i)], kInfinity);
    model.add_rows(1, row.getNumElements(), &begin, row.getIndices(), row.getElements(), &lower,
                   &upper, nullptr);
  }
  return model;
}

bool Settler::plain_mip() const {
  // Sets the formulation settled away are still the model's.
  return set_free(f_) && p_.model.num_sos() == 0;
}

bool Settler::infeasible_for_highs() {
  if (!plain_mip()) return false;
  bool unbounded_integer = false;
  for (std::size_t j = 0; j < f_.col_lb.size(); ++j) {
    unbounded_integer = unbounded_integer ||
                        (f_.integer[j] && (std::isinf(f_.col_lb[j]) || std::isinf(f_.col_ub[j])));
  }
  return unbounded_integer && no_point_by_highs();
}

bool Settler::no_point_by_highs() {
  const double left = seconds_left();
  if (left <= 0) return false;
  return feasible_by_highs(p_, std::min(left, kInfeasibleForHighsSeconds),
                           kInfeasibleForHighsNodes) == Search::kNone;
}

Settler::Search Settler::feasible_by_highs(const Problem &asked, double seconds, int max_nodes) {
  Store question(asked.model);
  for (int j = 0; j < question.num_vars(); ++j) question.set_var_obj(j, 0);
  question.set_objcon(0);
  ParamValues params = p_.params;
  params[Param::MaxTime] = std::min(seconds, kInfinity);
  // The user's limits are the search's: any point answers the question.
  ParamValues defaults;
  for (Param id : {Param::MIP_Cutoff, Param::MIP_MaxSols, Param::MIP_MaxNodes,
                   Param::MIP_MaxStallingNodes, Param::SPX_MaxIterations}) {
    params[id] = defaults[id];
  }
  params[Param::MIP_MaxNodes] = max_nodes;
  // A point whose rounding breaks a row is no answer (x5 = 1.2e-7 held
  // x4 - 1e8 x5 <= 0.25 at x4 = 12.25, where x5 = 0 or 1 holds none): the
  // question is asked again with the tightest integrality tolerance, whose
  // answer stands.
  const double tightest = param_def(Param::MIP_IntegerTolerance).minval;
  for (const double integrality : {params[Param::MIP_IntegerTolerance], tightest}) {
    params[Param::MIP_IntegerTolerance] = integrality;
    const Problem problem{question, params, p_.context, Hessian(), true};
    SolveOutcome out;
    highs_engine().solve(problem, out);
    const Results &r = out.results;
    if (r.x && (r.status == TVX_STATUS_OPTIMAL || r.status == TVX_STATUS_SUB_OPTIMAL)) {
      if (!point_violation(asked, *r.x).empty()) return Search::kFailed;
      if (integrality == tightest ||
          point_violation(asked, integers_rounded(asked, *r.x)).empty()) {
        point_ = *r.x;
        return Search::kPoint;
      }
      continue;
    }
    if (r.status == TVX_STATUS_INFEASIBLE && out.code == TVX_ERROR_OKAY) return Search::kNone;
    if (p_.context.stop_requested() || out.code == TVX_ERROR_ABORT_TIME_LIMIT) {
      return Search::kStopped;
    }
    return Search::kFailed;
  }
  return Search::kFailed;
}

Settled Settler::stopped(Settled s) {
  s.kind = Settled::kStopped;
  s.code = p_.context.stop_requested() ? p_.context.stop_code() : TVX_ERROR_ABORT_TIME_LIMIT;
  return s;
}

Settler::Lp Settler::root(Settled &s) {
  std::unique_ptr<OsiClpSolverInterface> lp = relaxation({});
  const Lp status = lp ? solve(*lp) : Lp::kInfeasible;
  if (status == Lp::kFailed && rayless_) {
    followed_ = followed_ray(*lp);
    return bounded_by_highs(s);
  }
  if (status == Lp::kOptimal && !small_ray_) {
    // CBC's search refuses points beyond the library's infinity, and would
    // end with none.
    followed_ = beyond_infinity(*lp);
    const char why[] = "The LP relaxation's optimum lies beyond the library's infinity";
    if (unbounded_to_infinity(s, why) == Search::kStopped) return Lp::kStopped;
  }
  if (status == Lp::kOptimal && small_ray_) {
    // CLP's dual simplex follows such a ray out to 1e20, where its nodes
    // end wrong or never: the search gets the row of the bound, and LPs
    // unscaled.
    p_.log().line(
        "The LP relaxation has a ray whose cost is within the dual tolerance; bounding "
        "the objective by its optimum.");
    s.unbounded = true;
    s.unscaled = true;
    s.bound = lp->getObjValue();
  }
  return status;
}

double Settler::highs_optimum(const OsiClpSolverInterface &lp) {
  const double none = std::numeric_limits<double>::quiet_NaN();
  const double left = seconds_left();
  if (left <= 0) return none;
  const int n = lp.getNumCols(), m = lp.getNumRows();
  Store model;
  if (!as_store(lp, f_.cost, model)) return none;
  ParamValues params = p_.params;
  params[Param::MaxTime] = std::min(left, kInfinity);
  params[Param::SPX_MaxIterations] = ParamValues()[Param::SPX_MaxIterations];
  const Problem problem{model, params, p_.context, Hessian(), false};
  SolveOutcome out;
  highs_engine().solve(problem, out);
  const Results &r = out.results;
  if (out.code != TVX_ERROR_OKAY || r.status != TVX_STATUS_OPTIMAL || !r.x || !r.dual ||
      int_size(*r.x) != n || int_size(*r.dual) != m) {
    return none;
  }
  return proven_optimum(lp, *r.x, *r.dual);
}

double Settler::proven_optimum(const OsiClpSolverInterface &lp, const std::vector<double> &x,
                               const std::vector<double> &y) const {
  const double none = std::numeric_limits<double>::quiet_NaN();
  const int n = lp.getNumCols(), m = lp.getNumRows();
  // The point within the bounds and rows, relative to the rows' terms.
  const double primal = p_.param(Param::SPX_PrimalTolerance);
  for (int j = 0; j < n; ++j) {
    const double v = x[to_size(j)];
    if (!(v >= within_infinity(lp.getColLower()[j]) - primal &&
          v <= within_infinity(lp.getColUpper()[j]) + primal)) {
      return none;
    }
  }
  const CoinPackedMatrix &by_row = *lp.getMatrixByRow();
  std::vector<double> activity(to_size(m));
  for (int i = 0; i < m; ++i) {
    const RowAt at = row_at(by_row.getVector(i), x.data());
    const double room = primal * std::max(1.0, at.size);
    if (!(at.sum >= within_infinity(lp.getRowLower()[i]) - room &&
          at.sum <= within_infinity(lp.getRowUpper()[i]) + room)) {
      return none;
    }
    activity[to_size(i)] = at.sum;
  }
  // The bound the duals prove (cost.x >= it at every point of lp): each
  // row's and column's least share, priced at the side it may reach. A
  // price within the dual tolerance toward a side without end is none:
  // taken at the point.
  const auto share = [&](double price, double at, double low, double high, double size) {
    if (price == 0) return 0.0L;
    const double side = within_infinity(price > 0 ? low : high);
    if (std::fabs(side) < kInfinity) return static_cast<long double>(price) * side;
    if (std::fabs(price) > dual_tolerance_ * std::max(1.0, size)) return -HUGE_VALL;
    return static_cast<long double>(price) * at;
  };
  long double proved = 0, objective = 0;
  for (int i = 0; i < m; ++i) {
    proved +=
        share(y[to_size(i)], activity[to_size(i)], lp.getRowLower()[i], lp.getRowUpper()[i], 1.0);
  }
  const CoinPackedMatrix &by_col = *lp.getMatrixByCol();
  for (int j = 0; j < n; ++j) {
    const CoinShallowPackedVector col = by_col.getVector(j);
    long double reduced = f_.cost[to_size(j)];
    double size = std::fabs(f_.cost[to_size(j)]);
    for (int e = 0; e < col.getNumElements(); ++e) {
      const double term = col.getElements()[e] * y[to_size(col.getIndices()[e])];
      reduced -= term;
      size += std::fabs(term);
    }
    proved += share(static_cast<double>(reduced), x[to_size(j)], lp.getColLower()[j],
                    lp.getColUpper()[j], size);
    objective += static_cast<long double>(f_.cost[to_size(j)]) * x[to_size(j)];
  }
  const double found = static_cast<double>(objective), bound = static_cast<double>(proved);
  // Within a gap that the bound row's own room (bound_row_side) covers.
  if (!(std::fabs(found - bound) <= kDualityGap * std::max(1.0, std::fabs(found)))) return none;
  return std::min(found, bound);
}

Settler::Lp Settler::bounded_by_highs(Settled &s) {
  const std::unique_ptr<OsiClpSolverInterface> lp = relaxation({});
  const double optimum = highs_optimum(*lp);
  if (std::isnan(optimum)) return Lp::kFailed;
  // The root's LP with the bound row. Scaled, CLP follows the pivot below
  // its tolerance out past the row; unscaled, the row stops it, and from
  // there the scaled LP ends at the bound. That basis starts the search,
  // whose nodes need the scaling (unscaled, the dual simplex refused the
  // pivot of 1.767e-6 that the node x2 = 0 needs, and lost the optimum).
  const BoundRow row = bound_row(f_.cost, optimum);
  lp->addRow(int_size(row.index), row.index.data(), row.value.data(), row.side, lp->getInfinity());
  bool scaled = true;
  OsiHintStrength strength = OsiHintIgnore;
  lp->getHintParam(OsiDoScale, scaled, strength);
  lp->setHintParam(OsiDoScale, false, OsiHintDo);
  lp->initialSolve();
  if (!stop_.fired && !lp->isProvenOptimal()) {
    // Unscaled, the dual simplex may still take such a pivot for none and
    // end unbounded, where the primal's ratio test meets the bound row
    // (-0.3706 x3 beside -1.853e10 x2, x2 <= 4e4: x3 stopped at -2e15).
    lp->setHintParam(OsiDoDualInInitial, false, OsiHintDo);
    lp->initialSolve();
  }
  lp->setHintParam(OsiDoScale, scaled, strength);
  if (stop_.fired || !lp->isProvenOptimal()) return Lp::kFailed;
  lp->resolve();
  if (stop_.fired || !lp->isProvenOptimal() || !root_at_bound(lp->getObjValue(), optimum)) {
    return Lp::kFailed;
  }
  p_.log().line(
      "CLP calls the LP relaxation unbounded though it has no ray; bounding the objective by "
      "its optimum as HiGHS finds it.");
  s.unbounded = true;
  s.bound = optimum;
  s.start.reset(lp->getWarmStart());
  return Lp::kOptimal;
}

Settler::Search Settler::unbounded_to_infinity(Settled &s, const char *why) {
  const Search found = followed_.empty() ? Search::kFailed : kept_to_infinity(followed_);
  if (found == Search::kPoint) {
    p_.log().line(std::string(why) +
                  "; a point keeps the direction it follows out to the library's infinity.");
    s.kind = Settled::kUnbounded;
    s.unbounded = true;
    s.along = std::move(along_);
  }
  return found;
}

Settled Settler::unsettled(Settled s) {
  switch (unbounded_to_infinity(s, "CLP calls the LP relaxation unbounded though it has no ray")) {
    case Search::kPoint:
      return s;
    case Search::kStopped:
      return stopped(s);
    default:
      break;
  }
  switch (feasible(Fixed())) {
    case Search::kNone:
      s.kind = Settled::kNoPoint;
      return s;
    case Search::kStopped:
      return stopped(s);
    default:
      return gave_up(s, "CLP found no answer for the relaxation");
  }
}

std::vector<double> Settler::followed_ray(const OsiClpSolverInterface &lp) {
  std::vector<double> d;
  if (!lp.isProvenDualInfeasible()) return d;
  const std::vector<double *> rays = lp.getPrimalRays(1);
  if (!rays.empty() && rays.front() != nullptr) {
    d.assign(rays.front(), rays.front() + lp.getNumCols());
  }
  for (double *r : rays) delete[] r;
  return d;
}

std::vector<double> Settler::beyond_infinity(const OsiClpSolverInterface &lp) const {
  const int n = std::min(lp.getNumCols(), p_.model.num_vars());
  const double *x = lp.getColSolution();
  double largest = 0;
  for (int j = 0; j < n; ++j) largest = std::max(largest, std::fabs(x[j]));
  if (!(largest >= kInfinity && largest < kInf)) return {};
  std::vector<double> d(to_size(lp.getNumCols()), 0.0);
  for (int j = 0; j < n; ++j) {
    const double move = x[j] / largest;
    if (std::fabs(move) > kNeeded) d[to_size(j)] = move;
  }
  return d;
}

Settler::Search Settler::kept_to_infinity(const std::vector<double> &d) {
  const std::vector<double> step = integral_step(d);
  if (step.size() != f_.cost.size()) return Search::kFailed;
  // Along the step the cost falls beyond the dual tolerance per unit of its
  // largest move, and no column meets a bound.
  const double inf = lp_.getInfinity();
  double largest = 0, slope = 0;
  for (int j = 0; j < int_size(step); ++j) {
    const double v = step[to_size(j)];
    if (j < p_.model.num_vars()) largest = std::max(largest, std::fabs(v));
    slope -= f_.cost[to_size(j)] * v;
    if ((v > 0 && lp_.getColUpper()[j] < inf) || (v < 0 && lp_.getColLower()[j] > -inf)) {
      return Search::kFailed;
    }
  }
  if (!(largest > 0 && slope > dual_tolerance_ * largest)) return Search::kFailed;
  const Search found = feasible(Fixed(), {}, step);
  if (found == Search::kStopped) return found;
  if (found != Search::kPoint || !held_to_infinity(point_, step)) return Search::kFailed;
  along_ = points_along(point_, d);
  return Search::kPoint;
}

bool Settler::held_to_infinity(const std::vector<double> &x,
                               const std::vector<double> &step) const {
  const std::size_t n = to_size(p_.model.num_vars());
  std::vector<double> y(n);
  for (double steps = 1; steps < kInf; steps *= 10) {
    bool beyond = false;
    for (std::size_t j = 0; j < n; ++j) {
      y[j] = x[j] + steps * step[j];
      beyond = beyond || std::fabs(y[j]) >= kInfinity;
    }
    if (beyond) return true;
    if (!point_violation(p_, y).empty()) return false;
  }
  return false;
}

Settler::Lp Settler::part_status(Lp status, const Fixed &part) {
  if (status != Lp::kFailed) return status;
  switch (feasible(part)) {
    case Search::kNone:
      return Lp::kInfeasible;
    case Search::kStopped:
      return Lp::kStopped;
    default:
      return Lp::kFailed;
  }
}

Settled Settler::run() {
  Settled s;
  if (infeasible_for_highs()) {
    p_.log().line("Infeasible: HiGHS proves that the model has no point.");
    s.kind = Settled::kNoPoint;
    return s;
  }
  // With every column bounded so is the relaxation, and no LP is needed.
  if (!ray_possible(lp_)) return s;
  const Lp status = root(s);
  if (status == Lp::kStopped) return stopped(s);
  if (status == Lp::kFailed) return unsettled(s);
  if (status != Lp::kUnbounded) return s;
  s.unbounded = true;
  p_.log().line("The LP relaxation is unbounded; settling it before the search.");
  std::vector<Fixed> parts{Fixed()};
  bool any_bounded = false;
  double bound = kInfinity;
  for (int count = 0; !parts.empty(); ++count) {
    if (count >= kMaxParts) {
      return gave_up(s, "the unbounded relaxation splits into too many parts");
    }
    if (p_.context.stop_requested() || Clock::now() >= deadline_) return stopped(s);
    const Fixed part = std::move(parts.back());
    parts.pop_back();
    std::unique_ptr<OsiClpSolverInterface> lp = relaxation(part);
    if (!lp) continue;
    switch (part_status(solve(*lp), part)) {
      case Lp::kOptimal:
        any_bounded = true;
        bound = std::min(bound, lp->getObjValue());
        continue;
      case Lp::kInfeasible:
        continue;
      case Lp::kStopped:
        return stopped(s);
      case Lp::kFailed:
        return gave_up(s, "CLP found no answer for a part of the unbounded relaxation");
      case Lp::kUnbounded:
        break;
    }
    switch (split(part, parts)) {
      case Search::kPoint:
        s.kind = Settled::kUnbounded;
        s.along = std::move(along_);
        return s;
      case Search::kStopped:
        return stopped(s);
      case Search::kFailed:
        return gave_up(s, "CBC found no answer for a part of the unbounded relaxation");
      case Search::kNone:
        break;
    }
  }
  if (!any_bounded) {
    s.kind = Settled::kNoPoint;
    return s;
  }
  s.bound = bound;
  return s;
}

}  // namespace

BoundRow bound_row(const std::vector<double> &cost, double bound) {
  BoundRow row;
  for (std::size_t j = 0; j < cost.size(); ++j) {
    if (cost[j] == 0) continue;
    row.index.push_back(static_cast<int>(j));
    row.value.push_back(cost[j]);
  }
  row.side = bound_row_side(bound);
  return row;
}

bool root_at_bound(double root, double bound) {
  const double scale = std::max(1.0, std::fabs(bound));
  return root >= bound - kRootBelowBound * scale && root <= bound + kDualityGap * scale;
}

bool no_point_by_highs(const Problem &p, const Formulation &f, const OsiClpSolverInterface &lp,
                       const ClpStop &stop) {
  // Without its sets and indicators, which HiGHS does not take, the model
  // holds no fewer points.
  Store model(p.model);
  const auto all = [](int n) {
    std::vector<int> index(to_size(n));
    for (int k = 0; k < n; ++k) index[to_size(k)] = k;
    return index;
  };
  if (model.num_sos() > 0) model.delete_sos(model.num_sos(), all(model.num_sos()).data());
  if (model.num_genconstrs() > 0) {
    model.delete_genconstrs(model.num_genconstrs(), all(model.num_genconstrs()).data());
  }
  if (!within_linear_limits(model, true, highs_engine())) return false;
  const Problem question{model, p.params, p.context, Hessian(), true};
  return Settler(question, f, lp, stop).no_point_by_highs();
}

Settled settle_relaxation(const Problem &p, const Formulation &f, const OsiClpSolverInterface &lp,
                          const ClpStop &stop) {
  return Settler(p, f, lp, stop).run();
}

}  // namespace tvx
