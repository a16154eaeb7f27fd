// The state of a CBC search with a callback (callback_search.h) and the
// hooks that move it: the search's own objects call them
// (callback_objects.h), and so does the site of each call
// (callback_site.h).
#ifndef TARVEX_ENGINES_CBC_CALLBACK_HOOKS_H
#define TARVEX_ENGINES_CBC_CALLBACK_HOOKS_H

#include <cmath>
#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

#include <OsiRowCut.hpp>

#include "engines/cbc/formulation.h"
#include "solve/callback.h"
#include "solve/engine.h"

class CbcModel;
class CbcSimpleInteger;
class CoinShallowPackedVector;
class OsiBranchingInformation;
class OsiCuts;
class OsiSolverInterface;

namespace tvx {

// A node of the main search while CBC processes it: CBC's node count, which
// moves as each node is taken up and stays put from its first cut round to
// its branching (the current node pointer does not: it changes between
// the two).
struct NodeTag {
  int count = -1;
  bool operator==(const NodeTag &o) const { return count == o.count; }
  bool operator!=(const NodeTag &o) const { return !(*this == o); }
};

// A branching request of a MIPNODE call, for the node that made it.
struct Request {
  int column = -1;
  int way = 1;
  double value = 0;  // between the arms: floor(value) is the down arm's bound
  NodeTag node;
};

class SearchHooks {
 public:
  SearchHooks(const Problem &p, const Formulation &f, const OsiSolverInterface &lp);

  // ---- The search's course (CallbackSearch) ---------------------------------
  void attach(CbcModel &cbc);
  void begin(const std::vector<double> &start);
  bool approve_candidate(const double *x);
  void record_incumbent(const double *x);
  void node_done();
  void end();
  std::vector<OsiRowCut> judge_along(const std::vector<std::vector<double>> &along);

  // ---- The search's objects (callback_objects.h) ----------------------------
  // The heuristic of the given solutions: whether one is waiting, and the
  // best, into x, when it improves on value and the incumbent (false: none).
  bool has_given(const CbcModel *model) const {
    return model == cbc_ && (!given_.empty() || pending_);
  }
  bool next_given(const CbcModel *model, double &value, double *x);
  // The generator's round at a node of the main search (solver is CBC's).
  void round(const OsiSolverInterface &solver, OsiCuts &cs);
  // The gate: whether the point under test is a candidate still to judge,
  // and its branch on one.
  bool unjudged(const CbcModel *model, const OsiBranchingInformation *info);
  void judge_at_branch(const CbcModel *model, const OsiBranchingInformation *info);
  // The request for column at the node under way, or null.
  const Request *request_for(const CbcModel *model, int column) const;

  const std::vector<OsiRowCut> &pool() const { return pool_; }

  // ---- What a call's site reaches (callback_site.h) -------------------------
  int model_columns() const { return n_model_; }
  int columns() const { return n_cols_; }
  const Problem &problem() const { return p_; }
  const Formulation &formulation() const { return f_; }
  // Whether the search is under way: before it (judge_along), cbc() is
  // not to be read.
  bool searching() const { return cbc_ != nullptr; }
  const CbcModel &cbc() const { return *cbc_; }
  double sign() const { return sign_; }
  // An objective of the formulation (minimised) in the model's sense, an
  // infinite one as reported (+-TVX_INFINITY).
  double model_objective(double v) const {
    return std::isinf(v) ? as_reported(sign_ * v) : sign_ * v + p_.model.objcon();
  }
  double objective(const double *x) const {
    double v = 0;
    for (int j = 0; j < n_cols_; ++j) v += f_.cost[to_size(j)] * x[j];
    return v;
  }
  bool has_incumbent() const { return !incumbent_.empty(); }
  const std::vector<double> &incumbent() const { return incumbent_; }
  int solutions() const { return solutions_; }
  // The search's bound (minimised), -inf before one is known.
  double bound() const;
  // The formulation by column: starts (n_cols + 1), rows, values.
  void by_column(std::vector<int> &starts, std::vector<int> &rows,
                 std::vector<double> &values) const;
  // The submissions, checked as solve/callback.h says: a TVXcbresult.
  int add_cut(const CutRow &row);
  int request(const OsiSolverInterface &node, int column, int way, double value);
  int offer(const std::vector<double> &given, double *objval);

 private:
  bool improves(double obj) const;
  // Puts CBC's cutoff increment back where CBC's deduction of it does not
  // hold.
  void keep_increment();
  // The power of two by which a cut of coefficients val (none 0) and
  // sides lb, ub is stated: as the same row up front (solve/prepare.h),
  // its largest coefficient at least 1, its sides within what CBC takes.
  static double cut_scale(const std::vector<double> &val, double lb, double ub);
  // Adds to the pool, stated as cuts are, a cut column == bound for each
  // column that the stated cut of sides lb, ub holds at a bound.
  void hold_forced(const std::vector<int> &ind, const std::vector<double> &val, double lb,
                   double ub);
  // The unit of a stated cut's violations: its largest coefficient, at
  // least 1.
  static double cut_unit(const OsiRowCut &cut);
  // How far x is outside cut beyond the rounding of its terms at x, in
  // units of cut_unit, or of its terms and sides at x where those are
  // smaller.
  static double violation(const OsiRowCut &cut, const double *x);
  // Which cuts of the pool the LP that gave a point holds: CLP met them
  // there in its own scaled terms, and the point is judged against them
  // within the pool's wider tolerance (within CLP's, a point CLP keeps
  // could be rejected and its node re-solved to it without end). kAll: a
  // point of CBC's check or of a completion, LPs that hold every cut;
  // kAtNode: the node's LP point, whose LP holds the cuts marked in held_
  // (or CBC left them out of it, as it meets them); kNone: any other point.
  enum class Held { kAll, kAtNode, kNone };
  // Whether x breaks a cut of the pool, from the from-th on: one its LP
  // holds beyond tol_, another beyond CLP's tolerance (as CLP would not
  // take it with the same row up front, nor CBC's check, which then lost
  // the node).
  bool violates_pool(const double *x, std::size_t from, Held held) const;
  // Marks in held_ the cuts of the pool that are rows of lp (1), or that
  // went into the rounds of the node under way (2).
  void mark_held(const OsiSolverInterface &lp);
  static bool same_row(const OsiRowCut &cut, const CoinShallowPackedVector &row, double lb,
                       double ub);
  // The pool's cuts added, as rows, to the LP CBC checks candidates with.
  void sync_check_lp();
  bool approved(const double *x) const;
  bool others_satisfied(const double *x, const OsiBranchingInformation *info);
  // MIPSOL with a candidate better than the incumbent; false: rejected.
  // held: the cuts its LP holds; those the call gives, none.
  bool judge(const double *x, Held held);
  // Of the solutions given, the best that improves on value and the
  // incumbent, into x and value; the others are dropped. False: none.
  bool best_given(double &value, double *x);
  NodeTag node_now() const;
  void drop_request();

  const Problem &p_;
  const Formulation &f_;
  const OsiSolverInterface &lp_;
  CallbackContext &callback_;
  CbcModel *cbc_ = nullptr;
  const int n_model_, n_cols_;
  // tol_: how far a cut may cut off the incumbent or lie outside the
  // bounds (kMinCutTolerance); clp_tol_: CLP's, how far a point may break
  // a cut its LP does not hold.
  const double sign_, tol_, clp_tol_, int_tol_;
  // CBC's cutoff increment before the search; -1 where CBC's own holds.
  double increment_ = -1;

  std::vector<OsiRowCut> pool_;
  // The LP of CBC's checks and how many of the pool's cuts are rows of it,
  // its row count with them.
  const OsiSolverInterface *check_lp_ = nullptr;
  std::size_t check_lp_cuts_ = 0;
  int check_lp_rows_ = 0;
  std::deque<std::vector<double>> approved_;
  std::vector<double> incumbent_;  // empty without one
  bool pending_ = false;           // the incumbent is a start CBC has yet to take
  double incumbent_obj_ = kInf;
  int solutions_ = 0;
  int counted_ = 0;                         // CBC's solution count at the last incumbent taken
  std::vector<std::vector<double>> given_;  // complete points, to offer
  // The integer object of each column in CBC's list, null for others.
  std::vector<CbcSimpleInteger *> integer_of_;
  Request request_;
  int strong_ = 0;          // CBC's strong branching candidates, none while a request waits
  NodeTag node_;            // of the last round
  std::vector<char> held_;  // per cut of the pool: mark_held's
  std::vector<int> tries_;  // per cut of the pool: rounds of node_ it went into
  bool call_node_ = true;   // MIPNODE is due at this round
};

}  // namespace tvx

#endif
