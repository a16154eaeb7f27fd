// What an engine is handed, prepared once by the dispatcher for every engine,
// the CBC settler and the IIS search's solves alike:
//   - the bounds of integral variables (integer, binary, semi-integer, and
//     the variable of an indicator) rounded inward to integers, within the
//     integrality tolerance: engines differ on fractional ones, and CBC
//     aborts on them. The model's own values stay as the user set them;
//   - the data checked against the limits of the engine chosen (DataLimits).
#ifndef TARVEX_SOLVE_PREPARE_H
#define TARVEX_SOLVE_PREPARE_H

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "solve/engine.h"
#include "store/store.h"

namespace tvx {

class PreparedModel {
 public:
  // tolerance: how far from an integer a bound may be and still count as
  // that integer. May throw std::bad_alloc.
  PreparedModel(const Store &model, double tolerance);

  // The model with rounded bounds: model itself when no bound moved.
  const Store &model() const { return rounded_ ? *rounded_ : model_; }
  // Why no point can exist: an integer or binary variable with no integer
  // within its bounds; "" when each has one. A semi-integer one is left 0.
  const std::string &no_integer() const { return no_integer_; }

 private:
  const Store &model_;
  std::unique_ptr<Store> rounded_;
  std::string no_integer_;
};

// The factor, a power of two (so exact), by which CBC and HiGHS are handed
// row i of model, its sides and (HiGHS) its dual. They judge points against
// rows with absolute tolerances: too tight for rows of large coefficients
// (optima were lost with rows scaled by 1e7), too loose for rows of tiny
// ones (rows of 1e-8 lost their meaning). A row whose largest coefficient
// lies below 1/1024 is scaled up to bring it to 1; one whose coefficients
// all lie above 1 is scaled down toward that, no further than its smallest
// coefficient or nonzero side reaching 1. So no coefficient or side is made
// smaller than both its own value and 1: a big-M row keeps its small terms,
// which engines drop or cannot tell from zero once scaled under their
// tolerances, and a small side its meaning (1e10 x >= 1, scaled to x >=
// 1e-10, was met at x = 0 within their tolerance). A row whose
// smallest coefficient lies below kSmallestToldCoefficient is scaled up
// toward it, no further than its largest reaching
// kLargestRaisedCoefficient: the tolerance spans whole steps of an integer
// column's tiny term (67 x3 - 1e8 x4 + 1e-7 x2 + 1e-8 x0 <= -8e-8 was met
// at 0 within 1e-7, where it holds only at x4 = 1 or x2 < 0, and the
// optimum was lost; the same row in units 100 times larger held). Finite
// sides stay within kSideReach.
constexpr double kSmallestToldCoefficient = 0x1p-20;
constexpr double kLargestRaisedCoefficient = 1e10;
double row_scale(const Store &model, int i);
// The same for a row given by its n coefficients and its sides (a cut).
double row_scale(const double *value, int n, double lhs, double rhs);

// The factor, a power of two, by which CBC and HiGHS are handed the costs of
// an objective whose costs all lie below 1/1024: one that brings the
// largest to 1. Engines judge reduced costs with an absolute tolerance,
// under which such an objective is no objective at all, and the same model
// in other units would be solved otherwise. 1 for other objectives.
double tiny_cost_scale(const Store &model);

// A MIP's continuous column boxed in small units (both bounds within
// kSmallUnit) is handed to CBC and HiGHS in units of its larger bound, a
// power of two (so exact): they judge bounds and rows with absolute
// tolerances, which in the column's own units are coarse. Beside a column
// bounded by 8.3e-5 with 5.9e6 in a row HiGHS's presolve took a model for
// infeasible, and CBC kept a column bounded by 9.4e-7 at 1e-12 where a row
// of 8e7 held it at 0. Not by the units of its rows: a column scaled up
// beside a row of 1e11 broke HiGHS's simplex.
constexpr double kSmallUnit = 1.0 / 1024;

// The unit of a continuous column of bounds lb and ub (either may be
// infinite): 1 unless both lie within kSmallUnit and one is not 0.
double small_unit(double lb, double ub);

// A MIP's continuous column of finite bounds whose cost no cost scale
// brings to kSmallestToldCost (beside the largest cost raised to
// kLargestRaisedCost) is handed to CBC and HiGHS in larger units, a power
// of two (so exact), up to its larger bound and no further than that raise
// needs to bring its cost there: they judge reduced costs with an absolute
// tolerance, under which its cost is none, though over its range it may be
// worth much (1e-9 x4 over [2500, 25000] beside costs of 1e5 was left at
// 2500 by CLP, 5e-6 short of the optimum that the same model in units ten
// times smaller found; HiGHS left 5e-9 x4 over [0, 2e7] beside 1e7 at 2e7,
// 0.05 over it). No coefficient of its gets beyond
// kLargestRaisedCoefficient. cost: the column's; largest_cost: the model's
// largest in magnitude; largest_coefficient: the column's largest in its
// rows. 1 for other columns.
double tiny_cost_unit(double lb, double ub, double cost, double largest_cost,
                      double largest_coefficient);

// Whether a scale keeps finite sides within this.
constexpr double kSideReach = 1e15;

// The room an equality's side gets for the rounding of its activity,
// beside tolerance, the primal tolerance: a point that meets the side sums
// terms at least as large as it, within an ulp or two of them, and where an
// ulp of the side lies beyond the tolerance no point of doubles may meet it
// (465660000 x1 + 34000 x0 == 11940102000 at x1 = 3 / 0.117 and x0 = 3
// broke by an ulp, 1.9e-6, and the model had no point). None below that,
// where the tolerance holds the rounding (CLP's presolve took a row of
// 1.46e7 x0 + 0.0099 x4 given a range of 2.6e-8 for infeasible), and none
// for an inequality, whose points may keep inside it: a side of
// -999999999.999999 beside -1e9 x5 says x0 + 1e-6 x3 <= 1e-6 within 8 of
// its ulps, which room of 4 took away.
inline double rounding_room(double side, double tolerance) {
  constexpr double kUlps = 2;
  const double ulp = std::numeric_limits<double>::epsilon() * std::fabs(side);
  return std::isfinite(ulp) && ulp > tolerance ? kUlps * ulp : 0;
}

// An inequality's side with a fraction, whose ulp lies beyond the
// tolerance, is decimal data rounded to a double: a point whose activity
// rounds to it meets it, where an engine, a big-M column fixed, takes the
// rest exactly (x1 - 1e10 x0 - 1e-6 x3 <= -10000000001.000002 at x0 = 1
// says x1 - 1e-6 x3 <= -1.0000019, which the one point, x1 = -1 and x3 = 1,
// broke by 9e-7: CBC answered INFEASIBLE; 1.8e9 x5 - 3e-7 x8 <=
// 5399999999.990999 held x5 = 3 only at x8 = 30002.7, beyond its bound
// 30000, and HiGHS's presolve took an unbounded MIP for infeasible). The
// side moves out to the next double, no further: its points may keep
// inside it, unlike an equality's (rounding_room). A whole side is exact
// (x0 <= 4529530843237131 over an integer x0). A row up front and a
// callback's cut alike.
inline double inequality_side(double side, double away, double tolerance) {
  if (!std::isfinite(side) || side == std::nearbyint(side)) return side;
  const double next = std::nextafter(side, away);
  return std::fabs(next - side) > tolerance ? next : side;
}

// A power of two 2^k (k <= 0) that brings the magnitudes from smallest to
// largest (both > 0) down toward largest = target, no further than
// smallest = 1: 1 when smallest is 1 or less.
double shrink_scale(double smallest, double largest, double target);

// Engines judge reduced costs with an absolute tolerance (1e-7), under
// which a small cost beside large ones is taken for none: CLP took costs of
// some ten times it for none, HiGHS's MIP costs of 3e-8 and 3e-9.
// raise_cost_scale brings the smallest cost up toward kSmallestToldCost, no
// cost beyond kLargestRaisedCost.
constexpr double kSmallestToldCost = 0x1p-18;
constexpr double kLargestRaisedCost = 1e6;

// A power of two 2^k (k >= 0) that brings costs of magnitudes from smallest
// to largest (both > 0) up toward smallest = kSmallestToldCost, no further
// than largest = kLargestRaisedCost: 1 when smallest is that already, or
// largest is at the ceiling.
double raise_cost_scale(double smallest, double largest);

// The smallest and largest magnitudes of the model's nonzero costs; both 0
// when it has none.
struct CostRange {
  double smallest = 0, largest = 0;
};
CostRange cost_range(const Store &model);

// The first value of p's data at or beyond limits, named with the engine
// that has them; "" when all are within.
std::string beyond_limits(const Problem &p, const DataLimits &limits, const std::string &engine);

}  // namespace tvx

#endif
