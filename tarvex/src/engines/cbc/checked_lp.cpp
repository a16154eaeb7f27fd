// The checked CLP of checked_lp.h.
#include "engines/cbc/checked_lp.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <CoinPackedMatrix.hpp>
#include <CoinWarmStart.hpp>

namespace tvx {
namespace {

// The span of coefficients from which a warm-started LP gets a second
// opinion: pivots of a small coefficient over a large one fall under CLP's
// tolerances from about here.
constexpr double kWide = 1e6;

}  // namespace

OsiSolverInterface *CheckedClp::clone(bool copy_data) const {
  return copy_data ? new CheckedClp(*this) : new CheckedClp();
}

void CheckedClp::resolve() {
  OsiClpSolverInterface::resolve();
  if (!isProvenPrimalInfeasible()) return;
  // The dual simplex stops once its objective passes the cutoff, as CBC asks.
  double limit = 0;
  getDblParam(OsiDualObjectiveLimit, limit);
  if (limit < getInfinity() && getObjValue() * getObjSense() > limit) return;
  if (!wide_coefficients(*this)) return;
  const std::unique_ptr<CoinWarmStart> slack(getEmptyWarmStart());
  setWarmStart(slack.get());
  initialSolve();
}

bool wide_coefficients(const OsiSolverInterface &lp) {
  const CoinPackedMatrix &m = *lp.getMatrixByCol();
  const double *value = m.getElements();
  double largest = 0, smallest = COIN_DBL_MAX;
  for (int j = 0; j < m.getNumCols(); ++j) {
    const CoinBigIndex start = m.getVectorStarts()[j];
    for (CoinBigIndex k = start; k < start + m.getVectorLengths()[j]; ++k) {
      const double a = std::fabs(value[k]);
      if (a == 0) continue;
      largest = std::max(largest, a);
      smallest = std::min(smallest, a);
    }
  }
  return largest >= kWide * smallest;
}

}  // namespace tvx
