// CLP for the CBC search, with a second opinion on infeasible LPs. CLP's
// dual simplex, warm-started from a basis that holds a column of a row of
// wide coefficients (x - 1e10 y with y basic near 0), finds LPs infeasible
// that are not: moving y to a new bound offers it only pivots of 1e-10,
// below its tolerance, and a node so lost takes its subtree with it. An
// LP of a wide matrix that CLP finds infeasible (and not merely beyond the
// cutoff) is solved again from the slack basis, as CBC's own check of a
// solution solves. Strong branching, whose hot starts this cannot reach,
// is for LPs that are not wide.
//
// CLP's dual simplex also finds LPs with a cost of 1e15 or more (less once
// its scaling has magnified it) infeasible that are not, from the slack
// basis too: a relaxation whose one point pays a penalty of 1e17. As
// feasibility does not depend on the costs, an LP with a large cost found
// infeasible is asked again without them, and one that has a point is
// solved from it by the primal simplex. Strong branching, whose hot starts
// this cannot reach either, is not for such LPs: beside an incumbent, over
// costs of 2.5e16, they dropped the root's better arm, and the optimum with it.
//
// CLP judges optimality in its scaled terms, where the reduced cost of a
// column beside a large coefficient can fall under its dual tolerance: an
// LP called optimal at x0 = 0 whose reduced cost of x0 was -0.017 in the
// model's terms (x0 beside -1e10 in a big-M row) hid the node's better
// point, and the search answered 3.04 for 3.057. Its point likewise: x0
// near -2.5e14 beside 1e-5 was left 0.97 beyond its branch's bound, and
// each arm was lost with the point the bound rounded x0 to. CLP says so in
// its secondary status, and an LP so ended is solved on unscaled by the
// primal simplex from where it ended.
//
// CLP scales a row whose coefficients span many orders of magnitude by
// their geometric mean, and judges its dual in those terms: a dual of
// -2e-15, of the wrong sign but within the tolerance there, beside 3.65e13
// gave a column a reduced cost of 0.07, and the root LP ended optimal at
// -2.47 where its optimum is -3.91; the search took that for its bound and
// lost the optimum. An LP with a dual of the wrong sign beyond the dual
// tolerance once multiplied by its row's largest coefficient is solved
// again by the primal simplex with the rows scaled by their largest
// coefficients, in whose terms that dual is judged.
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
  // Whether a row's dual has the wrong sign beyond the dual tolerance once
  // multiplied by the row's largest coefficient.
  bool wrong_row_dual() const;
  // The LP solved again by the primal simplex, scaled by its largest
  // coefficients.
  void solve_in_row_terms();
};

// Whether lp's nonzero coefficients span a ratio of kWide or more.
bool wide_coefficients(const OsiSolverInterface &lp);
// Whether lp has a cost of kLargeCost or more, whose LPs CLP's dual simplex
// may find infeasible that are not.
bool large_costs(const OsiSolverInterface &lp);

}  // namespace tvx

#endif
