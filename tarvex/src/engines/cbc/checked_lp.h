// CLP for the CBC search, with a second opinion on infeasible LPs. CLP's
// dual simplex, warm-started from a basis that holds a column of a row of
// wide coefficients (x - 1e10 y with y basic near 0), finds LPs infeasible
// that are not: moving y to a new bound offers it only pivots of 1e-10,
// below its tolerance, and a node so lost takes its subtree with it. An
// LP of a wide matrix that CLP finds infeasible (and not merely beyond the
// cutoff) is solved again from the slack basis, as CBC's own check of a
// solution solves, and without the cutoff: from there the dual simplex
// took an objective that was no bound for one, and stopped at 0.167,
// beyond the cutoff, where the node's optimum was -9.83 (x3's cost of
// -1e-6 over its range of 1e7 left out, beside 1e-7 x3 - 1e8 x4): the
// search lost the optimum. Strong branching, whose hot starts this cannot
// reach, is for LPs that are not wide.
//
// CLP's dual simplex also finds LPs with a cost of 1e15 or more (less once
// its scaling has magnified it) infeasible that are not, from the slack
// basis too: a relaxation whose one point pays a penalty of 1e17. As
// feasibility does not depend on the costs, an LP with a large cost found
// infeasible is asked again without them, and one that has a point is
// solved from it by the primal simplex. Strong branching, whose hot starts
// this cannot reach either, is not for such LPs: beside an incumbent, over
// costs of 2.5e16, they dropped the root's better arm, and the optimum with it.
// A cost is as large as what moving a row by a unit through its column
// costs: a penalty of 3.3e7 on x7, whose row 2.442e-6 x7 + 8718000 x3 >=
// 867440998 a cut bound x3 in, held the node's only points at x7 = 9.9e11,
// which neither simplex reached (the dual's pivot through x3 was 3e-13),
// and the search answered INFEASIBLE. Without its costs such an LP is
// asked of the primal simplex where the dual finds no point, and from the
// point the primal simplex weighs infeasibility at the most
// (kLargestInfeasibilityCost): at 3.3e10 it traded the point back for the
// penalty, and ended infeasible again.
//
// CLP judges optimality in its scaled terms, where the reduced cost of a
// column beside a large coefficient can fall under its dual tolerance: an
// LP called optimal at x0 = 0 whose reduced cost of x0 was -0.017 in the
// model's terms (x0 beside -1e10 in a big-M row) hid the node's better
// point, and the search answered 3.04 for 3.057. CLP says so in its
// secondary status, and an LP so ended is solved on unscaled by the primal
// simplex from where it ended. That simplex, without the scaling that made
// its pivots fair, can call a bounded LP unbounded: a column of 1.767e-6
// beside 8e9 in an equality moves the other by 2.2e-16 per unit, below its
// pivot tolerance, and the root LP of a relaxation the settling had found
// without a ray (relaxation.h) ended the search without an answer. An LP
// the cleanup ends unbounded keeps the answer of its scaled solve, and its
// row duals and reduced costs (below) go unchecked: they are off in
// unscaled terms by nature.
//
// CLP scales a row whose coefficients span many orders of magnitude by
// their geometric mean, and judges its dual in those terms: a dual of
// -2e-15, of the wrong sign but within the tolerance there, beside 3.65e13
// gave a column a reduced cost of 0.07, and the root LP ended optimal at
// -2.47 where its optimum is -3.91; the search took that for its bound and
// lost the optimum. An LP with a dual of the wrong sign beyond the dual
// tolerance once multiplied by its row's largest coefficient is solved
// again by the primal simplex with the rows scaled by their largest
// coefficients, in whose terms that dual is judged. That primal simplex can
// accept no pivot of the row's slack and call the LP optimal again, the
// dual still wrong (0.5 beside 8.6e12: 931.43 for 1800); the dual simplex
// is then asked from the basis it ended at.
//
// CBC's check of a candidate asks to try its LP without scaling, where CLP
// meets the pivots of a small coefficient over a large one below its
// tolerance: beside -60000 x1 in an equality, 3e-6 x0 carried x0's cost
// of -1e-4, the primal simplex and the dual alike called the LP optimal
// with the row holding x0 at a dual of the wrong sign, and the candidate
// at 13/3 was taken for 5.04. An LP so asked whose row dual is still wrong
// after the primal simplex in row terms is solved from the slack basis
// with scaling; where that is no better, the unscaled answer stands. So is
// one that CLP calls optimal with a column nonbasic at neither bound whose
// reduced cost lies beyond the dual tolerance: 5.4e-6 x2 in an equality
// beside 29000 x4, x2 free, moved x4 by 5.7e-11 per unit of x2, below
// CLP's pivot tolerance unscaled, and x2 stayed at 0 with a reduced cost
// of 3.9e-7; the candidate at 0.0289 was taken for 0.0743.
//
// CLP meets a column's bounds within its tolerance, which beside a large
// coefficient moves a row far more than any point within the bounds does:
// unscaled, as CBC's check of a candidate solves, x3 ended 6e-9 below its
// bound of -2e-5, beside 2e10 x3 in an equality; CBC takes the column to its
// bound, the equality then broke by 119, and every candidate was refused.
// An LP whose point, its columns taken into their bounds, breaks a row that
// the move took there is solved again with a tighter primal tolerance, and
// kept from the basis that gives. So is one whose point so taken costs more
// beyond the tolerance: a penalty column 3.67e-9 below 0 at a cost of 1e8
// met the bound row of a settled relaxation (engine.cpp) at x3 = -1, where
// the optimum had x3 = -14/3, and CBC's check, which costs the point taken
// into the bounds, priced the optimum's candidate at -0.2914 for -0.658. A
// resolve too: warm-started at the root, CLP held a penalty of 1e17 2e-6
// below 0, a gain of 2e11 beside the optimum's 3.3e10 at x1 = 1; its point,
// x1 = 0, was integral, and the search ended at 2e7 for -3.33e10. A column
// beyond its bound by less than any tolerance stays there at each (x4
// 2.2e-16 below 0 beside 2.2e9 x4 in an equality broke it by 4.8e-7 once
// taken to 0, and every candidate was refused): an LP asked to try unscaled
// is then solved from the slack basis with such columns held at the bounds
// they pass, and the LP as it is solved again from the basis that gives,
// which is kept where its point is not off too.
//
// The search runs on a relaxation settled bounded (relaxation.h), so no
// node LP is unbounded, yet CLP ends some unbounded: beside a big-M row of
// 1e14 its scaled reduced cost of a ray of free integers whose costs cancel
// (x1 up and x6 down along x1 + x6 == 8 + x8) came out 1.7e-5, beyond its
// dual tolerance, and CBC dropped the node, the optimum with it. An LP a
// resolve ends unbounded is solved again, unscaled, by the primal simplex,
// as the settling solves such an LP.
//
// A column's reduced cost within the dual tolerance is worth its range:
// x1 over [0, 3e5], beside x4 in 0.114 x4 - 1.14e-7 x1 <= 0 with x4's cost
// 1e-4, had a reduced cost of 1e-10 and was left at 0, and the LP's optimum
// 3e-5 short (the same model in units where x1's range is 3 found it). So
// is a row's slack, and a range without end is worth what the basis lets
// it move: the slack of -x1 - 3 x2 <= -3, x1 free, had a dual of 1e-9
// through 1e-6 x1 beside x3's cost of 0.001, and x1 stayed at 3 where
// moving it to 999500001 was worth 1. An LP where such a reduced cost over
// its range (one without end, whatever it is) exceeds the tolerance is
// solved again by the primal simplex with its costs raised (by a power of
// two, to kLargestRaisedCost at most) until that reduced cost lies beyond
// the tolerance, then once more from there with its own. A column left at
// a bound whose raised cost would pass that (a penalty avoided) is held
// there without its cost meanwhile: a penalty of 3.3e7 at 0 left x3's cost
// of 3.9e-9 over [76923, 307692] unraised, 9e-4 short.
//
// CLP meets a row within its tolerance, absolutely, which a row whose terms
// cancel cannot be met to once their ulp lies beyond it (in the units of
// the columns left to meet the row, whose bounds it holds to the tolerance
// too): CBC's check of a candidate fixed x0 = -250000000050302 and x3 = 1
// in -2.5e9 x3 - 1e-5 x0 + 0.001 x1 <= 0.50102, which x1 = -2 meets
// exactly with the data as given, and CLP broke the row by 4.3e-7, the
// rounding of 1e-5 x0; every candidate was refused and the model answered
// INFEASIBLE. An LP found infeasible is solved again with its sides given
// room for the rounding of its terms (as an equality's side has for its
// own, formulation.h), and the answer with that room stands; a row broken
// by more stays broken. CLP, given that room, may call optimal the point it
// found infeasible, another row broken there in unscaled terms beside its
// fixed columns (0.1 x5 + 1e7 x6 - 1e-6 x0 >= 0.0999982 by 1e-4 at x6 = 1
// and x0 = 10000000150001, where the equality beside 10000 x0 had no point
// within the tolerance): such an answer is solved again, unscaled, by the
// primal simplex.
#ifndef TARVEX_ENGINES_CBC_CHECKED_LP_H
#define TARVEX_ENGINES_CBC_CHECKED_LP_H

#include <OsiClpSolverInterface.hpp>

namespace tvx {

class CheckedClp final : public OsiClpSolverInterface {
 public:
  CheckedClp();
  // CBC and its heuristics work on clones: they stay checked.
  OsiSolverInterface *clone(bool copy_data = true) const override;
  void initialSolve() override;
  void resolve() override;

 private:
  // Whether CLP found the LP infeasible, and not merely beyond the cutoff.
  bool infeasible() const;
  // The LP found infeasible judged again without its costs where it has a
  // large one.
  void recheck_without_costs();
  // The LP found infeasible judged again with its sides given room for the
  // rounding of its terms, where that lies beyond the tolerance.
  void recheck_with_room();
  // CLP's solve (initial: initialSolve, else resolve) with its cleanup of
  // scaled optima, whose scaled answer stands where the cleanup ends
  // unbounded.
  void clp_solve(bool initial);
  // The LP a resolve found unbounded solved again, unscaled, by the primal
  // simplex.
  void solve_unscaled_primal();
  // Whether CLP found the LP optimal in its scaled terms only, the unscaled
  // reduced costs breaking optimality.
  bool scaled_only() const;
  // Whether a row's dual has the wrong sign beyond the dual tolerance once
  // multiplied by the row's largest coefficient.
  bool wrong_row_dual() const;
  // The LP solved again by the primal simplex, scaled by its largest
  // coefficients.
  void solve_in_row_terms();
  // Whether CBC asks to try the LP without scaling, as its check of a
  // candidate does.
  bool unscaled_on_trial() const;
  // Whether a column that CLP left nonbasic at neither bound (free, or
  // superbasic) has a reduced cost beyond the dual tolerance.
  bool inner_reduced_cost() const;
  // The LP solved again from the slack basis with scaling.
  void solve_scaled_from_slack();
  // The LP solved again with a tighter primal tolerance where its point
  // breaks a row, or costs more, once its columns are taken into their
  // bounds; else, asked to try unscaled, from the basis of the LP with the
  // columns beyond their bounds held at them.
  void solve_within_bounds();
  // The smallest reduced cost of a column or row slack left at a bound that
  // its cost pushes from, whose reduced cost below kBeyondTolerance times
  // the dual tolerance over its range (one without end: unknown, so
  // counted) is worth more than the tolerance: 0 when there is none.
  double idle_reduced_cost() const;
  // The LP solved again by the primal simplex from where it ended (the
  // dual where that takes no pivot), its costs raised so that reduced lies
  // beyond the dual tolerance, and then with its own costs.
  void solve_with_costs_raised(double reduced);
};

// Whether lp's nonzero coefficients span a ratio of kWide or more.
bool wide_coefficients(const OsiSolverInterface &lp);
// Whether lp has a cost of kLargeCost or more, or one that moves a row by a
// unit at that cost through a coefficient below 1, whose LPs CLP's simplex
// may find infeasible that are not.
bool large_costs(const OsiSolverInterface &lp);

}  // namespace tvx

#endif
