// The hooks of callback_search.h: the search's state, its cut pool, and
// the judging of candidates.
#include "engines/cbc/callback_search.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <CbcModel.hpp>
#include <CbcSimpleInteger.hpp>
#include <OsiCuts.hpp>
#include <OsiSolverInterface.hpp>

#include "engines/cbc/callback_hooks.h"
#include "engines/cbc/callback_objects.h"
#include "engines/cbc/callback_site.h"
#include "engines/cbc/completion.h"
#include "solve/answer_check.h"
#include "solve/prepare.h"

namespace tvx {
namespace {

constexpr int kDefaultPriority = 1000;  // CbcObject's
constexpr int kRequestPriority = 0;     // chosen before every other object
// Judged candidates remembered, so that CBC taking one asks nothing again.
constexpr std::size_t kApprovedKept = 16;
// A point improves on the incumbent when its objective is lower by more
// than this, relative to the larger of 1 and the incumbent's magnitude. A
// point no better within rounding (the incumbent handed over again, a copy
// of a point judged already) is no news: not judged, offered or counted.
constexpr double kObjectiveTie = 1e-9;
// A candidate counts as judged when it matches a judged point entry by
// entry within this: CBC presents a point judged in its node's cut round
// again when it takes it, as a copy of its own. Far below every tolerance
// of the search, so no other point passes for it; a copy that misses it is
// only judged again.
constexpr double kSamePoint = 1e-9;
// A cut is stated as the same row up front would be (scaled by a power of
// two, solve/prepare.h), and a point's violation is measured on the cut as
// stated, in units of its largest coefficient (at least 1), as CLP, which
// scales its rows again, meets it. A point breaks a cut when it is off by
// more than SPX/PrimalTolerance, as CLP would take it with the row up front
// (a wider margin let candidates through that CBC's check then refused, and
// their nodes were lost); a cut cuts off the incumbent, or lies outside the
// columns' bounds, when off by more than that and never by less than this.
constexpr double kMinCutTolerance = 1e-6;
// CBC leaves out of its cut rounds, without a word, a cut whose lower side
// lies above this or whose upper side lies below its negative: a cut is
// scaled down by a power of two until its sides keep within.
constexpr double kCbcCutSide = 1e10;
// The rounding of a cut's terms at a point, left out of its violation: a
// few ulps of their size, as the gate allows a row's (rounding_gate.h).
constexpr double kTermRounding = 8 * std::numeric_limits<double>::epsilon();
// How often a cut goes into the rounds of one node: once more after CBC left
// it out among others.
constexpr int kCutTries = 2;

}  // namespace

SearchHooks::SearchHooks(const Problem &p, const Formulation &f, const OsiSolverInterface &lp)
    : p_(p),
      f_(f),
      lp_(lp),
      callback_(*p.context.callback),
      n_model_(p.model.num_vars()),
      n_cols_(int_size(f.col_lb)),
      sign_(f.model_units(1.0)),
      tol_(std::max(kMinCutTolerance, p.param(Param::SPX_PrimalTolerance))),
      clp_tol_(p.param(Param::SPX_PrimalTolerance)),
      int_tol_(p.param(Param::MIP_IntegerTolerance)) {}

// ---- The search's course ----------------------------------------------------

void SearchHooks::attach(CbcModel &cbc) {
  cbc_ = &cbc;
  // Steps of integer columns alone hold whatever rows come.
  bool steps_hold = true;
  for (int j = 0; j < n_cols_; ++j) {
    const std::size_t k = to_size(j);
    if (f_.cost[k] != 0 && f_.col_lb[k] < f_.col_ub[k] && !f_.integer[k]) steps_hold = false;
  }
  increment_ = steps_hold ? -1 : cbc.getDblParam(CbcModel::CbcCutoffIncrement);
  integer_of_ = add_search_objects(cbc, *this, f_.integer);
}

// CBC deduces from the rows it starts with whether the objective moves in
// steps (costs of integer columns, and of continuous ones that rows of +-1
// tie to them), and then cuts off everything within a step of the
// incumbent. The callback's cuts are rows it did not see: a continuous
// column that no row bound at the start may be bound by a cut, and the
// better points within the step were lost. Where a continuous column has a
// cost, the increment is put back before CBC sets a cutoff from it.
void SearchHooks::keep_increment() {
  if (increment_ >= 0 && cbc_->getDblParam(CbcModel::CbcCutoffIncrement) != increment_) {
    cbc_->setDblParam(CbcModel::CbcCutoffIncrement, increment_);
  }
}

void SearchHooks::begin(const std::vector<double> &start) {
  call_with_site(callback_, *this, TVX_CB_MIPSTART);
  std::vector<std::vector<double>> points;
  if (!start.empty() && violates_pool(start.data(), 0, Held::kNone)) {
    // Completed again within the cuts given at MIPSTART.
    std::vector<double> given = p_.model.vars().start;
    given.resize(to_size(n_cols_), kUndefined);
    points.push_back(complete_point(p_, f_, lp_, given, pool_));
  } else if (!start.empty()) {
    points.push_back(start);
  }
  for (std::vector<double> &x : given_) points.push_back(std::move(x));
  given_.clear();
  // The best is the incumbent at once, and CBC's once the heuristic of the
  // given solutions hands it over (or the search ends): installed now, its
  // cutoff would take the step CBC deduces at the start (keep_increment).
  for (std::vector<double> &x : points) {
    if (x.empty()) continue;
    const double obj = objective(x.data());
    if (!improves(obj) || !judge(x.data(), Held::kAll)) continue;
    incumbent_ = std::move(x);
    incumbent_obj_ = obj;
    ++solutions_;
    pending_ = true;
  }
}

std::vector<OsiRowCut> SearchHooks::judge_along(const std::vector<std::vector<double>> &along) {
  for (const std::vector<double> &x : along) {
    if (p_.context.stop_requested() || !pool_.empty()) break;
    judge(x.data(), Held::kNone);
  }
  // The points were judged without the cuts to come: none stays approved
  // or given, lest the search take one that breaks them.
  std::vector<OsiRowCut> cuts;
  cuts.swap(pool_);
  approved_.clear();
  given_.clear();
  return cuts;
}

bool SearchHooks::approve_candidate(const double *x) {
  keep_increment();
  if (approved(x)) return !violates_pool(x, 0, Held::kAll);
  return judge(x, Held::kAll);
}

void SearchHooks::record_incumbent(const double *x) {
  // CBC reports some incumbents twice, and heuristics raise the event for
  // points they have yet to hand in: only a count that moved is news.
  const int count = cbc_->getSolutionCount();
  if (count <= counted_) return;
  counted_ = count;
  const double obj = objective(x);
  if (pending_ && !(obj > incumbent_obj_)) pending_ = false;
  if (!improves(obj)) return;
  incumbent_.assign(x, x + n_cols_);
  incumbent_obj_ = obj;
  ++solutions_;
}

void SearchHooks::node_done() { drop_request(); }

void SearchHooks::end() {
  // Solutions given after the last node that ran heuristics, and a start
  // CBC has yet to take. CBC's own way in reads state the search has torn
  // down; the plain copy does not.
  double value = incumbent_obj_;
  std::vector<double> x(to_size(n_cols_));
  if (best_given(value, x.data()) && judge(x.data(), Held::kAll)) {
    cbc_->setBestSolution(x.data(), n_cols_, value, false);
    incumbent_ = std::move(x);
    incumbent_obj_ = value;
    ++solutions_;
  } else if (pending_) {
    const double *best = cbc_->bestSolution();
    if (best == nullptr || objective(best) > incumbent_obj_) {
      cbc_->setBestSolution(incumbent_.data(), n_cols_, incumbent_obj_, false);
    }
  }
  pending_ = false;
}

// ---- The search's objects ---------------------------------------------------

void SearchHooks::round(const OsiSolverInterface &solver, OsiCuts &cs) {
  if (&solver != cbc_->solver() || p_.context.stop_requested()) return;
  keep_increment();
  const NodeTag now = node_now();
  if (now != node_) {
    node_ = now;
    call_node_ = true;
    tries_.assign(pool_.size(), 0);
    if (request_.node != now) drop_request();
  }
  sync_check_lp();
  const double *x = solver.getColSolution();
  // The pool first: the node is re-solved with the cuts its point breaks
  // on their sides as stated, as a cut given for it would reject it, before
  // anything is asked about this point (judged in a cut's units, 1e-5 off
  // beside terms of 9e6 kept the cut from the LP, and the node was lost
  // with its point, taken for feasible). A cut its LP holds already
  // is met as CLP meets it. CBC leaves some cuts of a round out: one of two
  // it finds parallel among them, which comes again alone, and one its
  // point breaks by too little for CBC, which would come without end.
  mark_held(solver);
  tries_.resize(pool_.size(), 0);
  bool pooled = false;
  for (std::size_t k = 0; k < pool_.size(); ++k) {
    if (held_[k] == 1 || tries_[k] >= kCutTries || pool_[k].violated(x) <= clp_tol_) continue;
    cs.insert(pool_[k]);
    ++tries_[k];
    pooled = true;
  }
  if (pooled) return;
  std::size_t first_new = pool_.size();
  if (call_node_) {
    call_with_site(callback_, *this, TVX_CB_MIPNODE, &solver);
    call_node_ = pool_.size() > first_new;
  }
  if (!call_node_ && !p_.context.stop_requested() && improves(objective(x)) && !approved(x) &&
      others_satisfied(x, nullptr)) {
    judge(x, Held::kAtNode);
  }
  tries_.resize(pool_.size(), 0);
  for (std::size_t k = first_new; k < pool_.size(); ++k) {
    cs.insert(pool_[k]);
    ++tries_[k];
  }
}

bool SearchHooks::unjudged(const CbcModel *model, const OsiBranchingInformation *info) {
  if (model != cbc_) return false;
  const double *x = info != nullptr ? info->solution_ : model->testSolution();
  if (x == nullptr || !improves(objective(x)) || approved(x)) return false;
  // A point that breaks the model's rows is CLP's, judged in its scaled
  // terms, with nothing left to split (the rounding gate): CBC's check
  // re-solves it with its integer columns fixed, and the point it keeps is
  // judged then. Judged here, it would be rejected and its node re-solved
  // to the same point without end.
  return others_satisfied(x, info) &&
         point_violation(p_, std::vector<double>(x, x + n_model_)).empty();
}

void SearchHooks::judge_at_branch(const CbcModel *model, const OsiBranchingInformation *info) {
  if (!unjudged(model, info)) return;
  mark_held(info != nullptr && info->solver_ != nullptr ? *info->solver_ : *model->solver());
  judge(info != nullptr ? info->solution_ : model->testSolution(), Held::kAtNode);
}

const Request *SearchHooks::request_for(const CbcModel *model, int column) const {
  if (model != cbc_ || request_.column != column || request_.node != node_now()) return nullptr;
  return &request_;
}

bool SearchHooks::next_given(const CbcModel *model, double &value, double *x) {
  if (model != cbc_ || p_.context.stop_requested()) {
    given_.clear();
    return false;
  }
  if (best_given(value, x)) return true;
  if (!pending_ || !(incumbent_obj_ < value)) return false;
  std::copy(incumbent_.begin(), incumbent_.end(), x);
  value = incumbent_obj_;
  return true;
}

bool SearchHooks::best_given(double &value, double *x) {
  // The best point goes; the others, no better, are dropped.
  const std::vector<double> *best = nullptr;
  double best_obj = std::min(value, incumbent_obj_);
  for (const std::vector<double> &g : given_) {
    const double obj = objective(g.data());
    if (obj < best_obj && improves(obj)) {
      best = &g;
      best_obj = obj;
    }
  }
  if (best != nullptr) {
    std::copy(best->begin(), best->end(), x);
    value = best_obj;
  }
  given_.clear();
  return best != nullptr;
}

// ---- What a call's site reaches ---------------------------------------------

double SearchHooks::bound() const {
  if (cbc_ == nullptr) return -kInf;
  const double b = cbc_->getBestPossibleObjValue();
  return std::fabs(b) < kInfinity ? b : -kInf;
}

void SearchHooks::by_column(std::vector<int> &starts, std::vector<int> &rows,
                            std::vector<double> &values) const {
  const CoinPackedMatrix &m = f_.rows;  // row-ordered
  starts.assign(to_size(n_cols_) + 1, 0);
  for (int i = 0; i < m.getNumRows(); ++i) {
    const CoinShallowPackedVector row = m.getVector(i);
    for (int k = 0; k < row.getNumElements(); ++k) ++starts[to_size(row.getIndices()[k]) + 1];
  }
  for (int j = 0; j < n_cols_; ++j) starts[to_size(j) + 1] += starts[to_size(j)];
  rows.assign(to_size(starts.back()), 0);
  values.assign(to_size(starts.back()), 0.0);
  std::vector<int> next(starts.begin(), starts.end() - 1);
  for (int i = 0; i < m.getNumRows(); ++i) {
    const CoinShallowPackedVector row = m.getVector(i);
    for (int k = 0; k < row.getNumElements(); ++k) {
      const int at = next[to_size(row.getIndices()[k])]++;
      rows[to_size(at)] = i;
      values[to_size(at)] = row.getElements()[k];
    }
  }
}

int SearchHooks::add_cut(const CutRow &row) {
  const double rhs = finite_or_inf(row.rhs);
  // NOLINTNEXTLINE(bugprone-narrowing-conversions): +infinity in ?: is no narrowing
  double lb = row.sense == '<' ? -kInf : rhs, ub = row.sense == '>' ? kInf : rhs;
  if ((std::isinf(lb) && lb > 0) || (std::isinf(ub) && ub < 0)) return TVX_CB_INCORRECT;
  std::vector<int> ind;
  std::vector<double> val;
  for (std::size_t k = 0; k < row.ind.size(); ++k) {
    if (row.val[k] == 0) continue;
    ind.push_back(row.ind[k]);
    val.push_back(row.val[k]);
  }
  const double scale = cut_scale(val, lb, ub);
  for (double &a : val) a *= scale;
  const double side_lb = lb * scale, side_ub = ub * scale;
  const bool equality = lb == ub;
  const double room = equality ? side_room(ind, val, side_ub, f_, clp_tol_) : 0;
  // As up front: a side an ulp below terms that meet it as decimal data
  // left a column of cost 3e16 to make up the ulp (3.6e4 lost).
  lb = equality ? side_lb - room : inequality_side(side_lb, -kInf, clp_tol_);
  ub = equality ? side_ub + room : inequality_side(side_ub, kInf, clp_tol_);
  const auto [low, high] = activity_range(ind, val, f_);
  if (lb <= low && high <= ub) return TVX_CB_DECLINED;
  OsiRowCut cut;
  cut.setRow(int_size(ind), ind.data(), val.data());
  cut.setLb(std::isinf(lb) ? -COIN_DBL_MAX : lb);
  cut.setUb(std::isinf(ub) ? COIN_DBL_MAX : ub);
  cut.setGloballyValid(true);
  const double allowed = tol_ * cut_unit(cut);
  if (low > ub + allowed || high < lb - allowed) {
    // No point within the bounds satisfies it: as it would up front, it
    // leaves the model no feasible point, and it is said to be incorrect.
    // The pool takes two rows that contradict each other, which every LP
    // finds infeasible (an empty row, or one whose excess CLP's tolerances
    // forgive, would be dropped or met, the node re-solved without end).
    const int first = 0;
    const double one = 1;
    for (const double side : {1.0, -1.0}) {
      OsiRowCut never;
      never.setRow(1, &first, &one);
      never.setLb(side > 0 ? side : -COIN_DBL_MAX);
      never.setUb(side > 0 ? COIN_DBL_MAX : side);
      never.setGloballyValid(true);
      pool_.push_back(never);
    }
    sync_check_lp();
    return TVX_CB_INCORRECT;
  }
  if (has_incumbent() && violation(cut, incumbent_.data()) > tol_) return TVX_CB_INCORRECT;
  // A cut given again (a callback gives its violated rows at every
  // candidate, and CLP meets them within its tolerance) is the one in the
  // pool, met as CBC's LPs meet it.
  for (const OsiRowCut &pooled : pool_) {
    if (pooled == cut) return TVX_CB_ACCEPTED;
  }
  pool_.push_back(cut);
  hold_forced(ind, val, side_lb, side_ub);
  sync_check_lp();
  return TVX_CB_ACCEPTED;
}

// A side that the terms reach only with every column at a bound holds the
// columns there, as the same row up front does (formulation.cpp): the room
// an equality's side gets for its rounding would let them drift where
// nothing else holds them (-2.5e11 x1 + 3e-6 x0 == -2.5e11 took x0 = 40.8
// at x1 = 1, a break of 1.2e-4 within the room).
void SearchHooks::hold_forced(const std::vector<int> &ind, const std::vector<double> &val,
                              double lb, double ub) {
  const auto [low, high] = activity_range(ind, val, f_);
  const bool least = std::isfinite(low) && low == ub;
  if (!least && !(std::isfinite(high) && high == lb)) return;
  const double slack = rounded_slack(ind, val, f_, least);
  for (std::size_t k = 0; k < ind.size(); ++k) {
    const auto j = to_size(ind[k]);
    if (!(f_.col_lb[j] < f_.col_ub[j]) || !held_at_end(f_, ind[k], val[k], slack)) continue;
    const double value = (val[k] > 0) == least ? f_.col_lb[j] : f_.col_ub[j];
    const std::vector<double> one{1.0};
    const double scale = cut_scale(one, value, value);
    const double room = rounding_room(value * scale, clp_tol_);
    OsiRowCut cut;
    cut.setRow(1, &ind[k], &scale);
    cut.setLb(value * scale - room);
    cut.setUb(value * scale + room);
    cut.setGloballyValid(true);
    // Not where the incumbent, taken before, keeps the cut within its room:
    // the pool holds the incumbent.
    if (has_incumbent() && violation(cut, incumbent_.data()) > tol_) continue;
    if (std::find(pool_.begin(), pool_.end(), cut) == pool_.end()) pool_.push_back(cut);
  }
}

int SearchHooks::request(const OsiSolverInterface &node, int column, int way, double value) {
  CbcSimpleInteger *integer = integer_of_[to_size(column)];
  if (integer == nullptr) return TVX_CB_DECLINED;
  const double split = std::floor(value);
  if (split < node.getColLower()[column] || split + 1 > node.getColUpper()[column]) {
    return TVX_CB_INCORRECT;
  }
  drop_request();
  request_ = Request{column, way < 0 ? -1 : 1, split + 0.5, node_now()};
  integer->setPriority(kRequestPriority);
  // Strong branching could settle the node on another column first: the
  // node branches as asked.
  strong_ = cbc_->numberStrong();
  cbc_->setNumberStrong(0);
  return TVX_CB_ACCEPTED;
}

int SearchHooks::offer(const std::vector<double> &given, double *objval) {
  if (objval != nullptr) *objval = TVX_UNDEFINED;
  for (int j = 0; j < n_cols_; ++j) {
    const double v = given[to_size(j)];
    if (v == kUndefined || !f_.integer[to_size(j)]) continue;
    if (std::fabs(v - std::nearbyint(v)) > int_tol_) return TVX_CB_INCORRECT;
  }
  // Completed within the pool: a completion that breaks a cut would only be
  // refused when judged.
  const std::vector<double> x = complete_point(p_, f_, lp_, given, pool_);
  if (x.empty()) return TVX_CB_INCORRECT;
  const double obj = objective(x.data());
  if (objval != nullptr) *objval = model_objective(obj);
  if (!improves(obj)) return TVX_CB_DECLINED;
  given_.push_back(x);
  return TVX_CB_ACCEPTED;
}

// ---- Judging ----------------------------------------------------------------

bool SearchHooks::improves(double obj) const {
  return !has_incumbent() ||
         obj < incumbent_obj_ - kObjectiveTie * std::max(1.0, std::fabs(incumbent_obj_));
}

double SearchHooks::cut_scale(const std::vector<double> &val, double lb, double ub) {
  double scale = row_scale(val.data(), int_size(val), lb, ub);
  // Raised until its largest coefficient reaches 1: a candidate is judged
  // against a new cut, and CBC takes it, by its break on the cut as stated,
  // absolutely, where CLP, with the row in its LP, meets it in its own
  // scaled terms. Unscaled, 0.001 x2 + 0.0005 x3 >= 0.0005 broken by 1e-4
  // in x2 at x3 = 0 was within CLP's 1e-7, and the candidate was taken.
  double largest = 0;
  for (const double a : val) largest = std::max(largest, std::fabs(a) * scale);
  if (largest > 0 && largest < 1) scale *= std::exp2(std::ceil(-std::log2(largest)));
  const double beyond = std::max(lb * scale / kCbcCutSide, -ub * scale / kCbcCutSide);
  if (beyond > 1) scale *= std::exp2(-std::ceil(std::log2(beyond)));
  return scale;
}

double SearchHooks::cut_unit(const OsiRowCut &cut) {
  const CoinPackedVector &row = cut.row();
  double largest = 1;
  for (int k = 0; k < row.getNumElements(); ++k) {
    largest = std::max(largest, std::fabs(row.getElements()[k]));
  }
  return largest;
}

double SearchHooks::violation(const OsiRowCut &cut, const double *x) {
  // Never in units larger than the cut's terms and side at x: x - 1e9 y <=
  // -1 is broken by 1 at x = y = 0, not by 1e-9.
  const CoinPackedVector &row = cut.row();
  double size = 0;
  for (int k = 0; k < row.getNumElements(); ++k) {
    size += std::fabs(row.getElements()[k] * x[row.getIndices()[k]]);
  }
  if (cut.lb() > -COIN_DBL_MAX) size = std::max(size, std::fabs(cut.lb()));
  if (cut.ub() < COIN_DBL_MAX) size = std::max(size, std::fabs(cut.ub()));
  // Nor for the rounding of its terms: CLP's points broke -5000 x0 + 1.5155
  // x4 == -20000 at x0 = 10000000150001 by 24, beside terms of 5e16 whose
  // ulp is 8: 0.0048 in units of 5000, and every candidate was refused.
  const double broken = std::max(0.0, cut.violated(x) - kTermRounding * size);
  return broken / std::min(cut_unit(cut), 1 + size);
}

void SearchHooks::mark_held(const OsiSolverInterface &lp) {
  held_.assign(pool_.size(), 0);
  // Given to the node's LP: there, or left out by CBC, whose verdict it is.
  const bool here = node_ == node_now();
  for (std::size_t k = 0; here && k < pool_.size() && k < tries_.size(); ++k) {
    held_[k] = tries_[k] > 0 ? 2 : 0;
  }
  const CoinPackedMatrix &by_row = *lp.getMatrixByRow();
  for (int i = int_size(f_.row_lb); i < lp.getNumRows(); ++i) {
    const CoinShallowPackedVector row = by_row.getVector(i);
    for (std::size_t k = 0; k < pool_.size(); ++k) {
      if (held_[k] != 1 && same_row(pool_[k], row, lp.getRowLower()[i], lp.getRowUpper()[i])) {
        held_[k] = 1;
      }
    }
  }
}

bool SearchHooks::same_row(const OsiRowCut &cut, const CoinShallowPackedVector &row, double lb,
                           double ub) {
  // Infinite sides as CLP reports them or as the cut holds them.
  const auto side = [](double v) { return std::fabs(v) >= kInfinity ? (v > 0 ? kInf : -kInf) : v; };
  const CoinPackedVector &elements = cut.row();
  const int n = elements.getNumElements();
  if (row.getNumElements() != n || side(lb) != side(cut.lb()) || side(ub) != side(cut.ub())) {
    return false;
  }
  // CLP keeps a row's elements in the order given, mostly.
  bool in_order = true;
  for (int e = 0; e < n && in_order; ++e) {
    in_order = row.getIndices()[e] == elements.getIndices()[e] &&
               row.getElements()[e] == elements.getElements()[e];
  }
  if (in_order) return true;
  for (int e = 0; e < n; ++e) {
    const int j = elements.getIndices()[e];
    const double a = elements.getElements()[e];
    bool found = false;
    for (int f = 0; f < n && !found; ++f) {
      found = row.getIndices()[f] == j && row.getElements()[f] == a;
    }
    if (!found) return false;
  }
  return true;
}

bool SearchHooks::violates_pool(const double *x, std::size_t from, Held held) const {
  for (std::size_t k = from; k < pool_.size(); ++k) {
    const bool in_lp =
        held == Held::kAll || (held == Held::kAtNode && k < held_.size() && held_[k]);
    if (violation(pool_[k], x) > (in_lp ? tol_ : clp_tol_)) return true;
  }
  return false;
}

// CBC takes a candidate as the point its check gives: the integer columns
// fixed at the candidate's values, the rest re-solved over the LP it keeps
// for the check, the formulation as the root had it, without the search's
// cuts. Should a cut of the pool hold continuous columns, that point can
// break it where the candidate kept it, and the candidate was lost. As rows
// of that LP (globally valid, like every cut of the pool), the check keeps
// them as the node did.
void SearchHooks::sync_check_lp() {
  OsiSolverInterface *lp = cbc_ != nullptr ? cbc_->continuousSolver() : nullptr;
  if (lp == nullptr) return;
  if (lp != check_lp_ || lp->getNumRows() != check_lp_rows_) {
    check_lp_ = lp;
    check_lp_cuts_ = 0;
  }
  for (; check_lp_cuts_ < pool_.size(); ++check_lp_cuts_) {
    const OsiRowCut &cut = pool_[check_lp_cuts_];
    lp->addRow(cut.row(), cut.lb(), cut.ub());
  }
  check_lp_rows_ = lp->getNumRows();
}

bool SearchHooks::approved(const double *x) const {
  for (const std::vector<double> &a : approved_) {
    bool same = true;
    for (int j = 0; j < n_cols_ && same; ++j) same = std::fabs(a[to_size(j)] - x[j]) <= kSamePoint;
    if (same) return true;
  }
  return false;
}

bool SearchHooks::others_satisfied(const double *x, const OsiBranchingInformation *info) {
  OsiBranchingInformation local = info != nullptr ? *info : cbc_->usefulInformation();
  local.solution_ = x;
  // Some objects (the ordered sets) test the model's point, not info's.
  const double *saved = cbc_->testSolution();
  cbc_->setTestSolution(x);
  bool satisfied = true;
  for (int i = 0; i < cbc_->numberObjects() && satisfied; ++i) {
    const OsiObject *object = cbc_->objects()[i];
    if (is_gate(object)) continue;
    int way = 0;
    satisfied = object->infeasibility(&local, way) <= 0;
  }
  cbc_->setTestSolution(saved);
  return satisfied;
}

bool SearchHooks::judge(const double *x, Held held) {
  if (violates_pool(x, 0, held)) return false;
  if (!improves(objective(x))) return true;  // no new incumbent: nothing to ask
  // A point the callback cannot see is not taken after a stop.
  if (p_.context.stop_requested()) return false;
  if (!point_violation(p_, std::vector<double>(x, x + n_model_)).empty()) return false;
  const std::size_t first_new = pool_.size();
  call_with_site(callback_, *this, TVX_CB_MIPSOL, nullptr, x);
  if (violates_pool(x, first_new, Held::kNone)) return false;
  // A cut the call gave for this candidate is met as the same row up front
  // would be, on its side as stated: a break within the cut's terms at x
  // (1e-5 beside terms of 640) is no break in CLP's units, yet beyond the
  // tolerance of the row up front, and the candidate was taken. Should the
  // node's LP keep the point, the cut is in the pool when it comes again,
  // and it is judged as the pool's cuts are.
  for (std::size_t k = first_new; k < pool_.size(); ++k) {
    if (pool_[k].violated(x) > clp_tol_) return false;
  }
  approved_.emplace_back(x, x + n_cols_);
  if (approved_.size() > kApprovedKept) approved_.pop_front();
  return true;
}

NodeTag SearchHooks::node_now() const { return NodeTag{cbc_->getNodeCount()}; }

void SearchHooks::drop_request() {
  if (request_.column >= 0) {
    integer_of_[to_size(request_.column)]->setPriority(kDefaultPriority);
    cbc_->setNumberStrong(strong_);
  }
  request_ = Request();
}

// ---- CallbackSearch ---------------------------------------------------------

CallbackSearch::CallbackSearch(const Problem &p, const Formulation &f, const OsiSolverInterface &lp)
    : hooks_(new SearchHooks(p, f, lp)) {}

CallbackSearch::~CallbackSearch() = default;

void CallbackSearch::attach(CbcModel &cbc) { hooks_->attach(cbc); }
void CallbackSearch::begin(const std::vector<double> &start) { hooks_->begin(start); }
bool CallbackSearch::approve_candidate(const double *x) { return hooks_->approve_candidate(x); }
void CallbackSearch::record_incumbent(const double *x) { hooks_->record_incumbent(x); }
void CallbackSearch::node_done() { hooks_->node_done(); }
void CallbackSearch::end() { hooks_->end(); }
const std::vector<OsiRowCut> *CallbackSearch::pool() const { return &hooks_->pool(); }
std::vector<OsiRowCut> CallbackSearch::judge_along(const std::vector<std::vector<double>> &along) {
  return hooks_->judge_along(along);
}

}  // namespace tvx
