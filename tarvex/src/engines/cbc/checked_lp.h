// CLP for the CBC search, with a second opinion on infeasible LPs. CLP's
// dual simplex, warm-started from a basis that holds a column of a row of
// wide coefficients (x - 1e10 y with y basic near 0), finds LPs infeasible
// that are not: moving y to a new bound offers it only pivots of 1e-10,
// below its tolerance, and a node so lost takes its subtree with it. An
// LP of a wide matrix that CLP finds infeasible (and not merely beyond the
// cutoff) is solved again from the slack basis, as CBC's own check of a
// solution solves. Strong branching, whose hot starts this cannot reach,
// is for LPs that are not wide.
#ifndef TARVEX_ENGINES_CBC_CHECKED_LP_H
#define TARVEX_ENGINES_CBC_CHECKED_LP_H

#include <OsiClpSolverInterface.hpp>

namespace tvx {

class CheckedClp final : public OsiClpSolverInterface {
 public:
  CheckedClp() = default;
  // CBC and its heuristics work on clones: they stay checked.
  OsiSolverInterface *clone(bool copy_data = true) const override;
  void resolve() override;
};

// Whether lp's nonzero coefficients span a ratio of kWide or more.
bool wide_coefficients(const OsiSolverInterface &lp);

}  // namespace tvx

#endif
