// A model as the CBC search states it: the model's own columns first, in
// their order, so a point of the search is a point of the model; what is
// added follows them:
//   - per indicator, one slack column per side of its row (two for '='),
//     the row scaled as the model's are (solve/prepare.h, row_scale),
//     each in an SOS1 with the indicator's active binary, so the row holds
//     exactly whenever the indicator is active. When the row's violation has
//     a finite, small bound M, the slack is also bounded by M(1 - binary),
//     which only tightens the relaxation;
//   - per indicator active at 0, a complement column c = 1 - binary;
//   - per semi-continuous or semi-integer variable whose range excludes 0,
//     a switch binary (see formulation.cpp).
// A row over integer columns with integer coefficients has its sides moved
// inward to multiples of their greatest common divisor, or to the windows
// about them that its other terms reach (solve/divisibility.h); equations
// over integers with no integer point in common make the model infeasible
// (solve/integer_lattice.h). A big-M
// term of a one-sided row over a column of values 0 and 1 (or -1) is
// brought down to what the row needs, which no integer point tells from
// the row as given (formulation.cpp, tighten_big_m). Columns a
// row holds at their bounds, or at the one value its lattice leaves them,
// are fixed there. An equality's side gets room for its rounding, and an
// inequality's side with a fraction whose ulp lies beyond the tolerance
// moves out to the next double (formulation.cpp). Nothing is presolved away.
#ifndef TARVEX_ENGINES_CBC_FORMULATION_H
#define TARVEX_ENGINES_CBC_FORMULATION_H

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <CoinPackedMatrix.hpp>

#include "solve/prepare.h"
#include "store/store.h"

namespace tvx {

// CLP fails on matrix elements of 1e20 or more (and the search then
// reports a feasible model infeasible). CBC takes no more than HiGHS does,
// though: a MIP goes to one or the other by whether it has a callback,
// which must not decide whether the model is refused, nor whether a row is
// given up front or as a callback's cut.
constexpr double kCbcLargestCoefficient = 1e15;

// The columns and rows handed to CLP, the model's own first.
struct Formulation {
  // Costs are the model's times direction (-1 for a maximisation) and
  // scale, a power of two (formulation.cpp, objective_scale): costs above
  // 1e6 are brought down toward that, no cost below 1, since CLP weighs
  // infeasibility against costs at 1e10 and with costs near that takes
  // feasible relaxations for infeasible; costs all below 1/1024 are brought
  // up, and the smallest up to some 4e-6 as far as the largest allows,
  // since CLP's absolute tolerance would take them for none.
  double direction = 1, scale = 1;
  std::vector<double> col_lb, col_ub, cost;
  std::vector<char> integer;
  // Per column, the unit within which the search's sets take its value
  // for 0 (solve/zero_units.h): the model's for its own columns, the least
  // of 1 and the larger finite bound for those added.
  std::vector<double> unit;
  // Per model column, the unit it is stated in (engine.cpp: its small unit,
  // solve/prepare.h): the formulation's x_j is the model's x_j / unit[j].
  // Empty when every one is 1. Callbacks see and give the model's values.
  std::vector<double> model_unit;
  CoinPackedMatrix rows{false, 0, 0};  // row-ordered
  std::vector<double> row_lb, row_ub;
  // No point can satisfy the sets or a row's divisibility (found while
  // stating them), and why.
  bool infeasible = false;
  std::string why;
  // SOS sets: type (1 or 2), members and their weights; once settled, the
  // members stand in the order of their weights and weights are dropped.
  struct Set {
    int type;
    std::vector<int> member;
    std::vector<double> weight;
  };
  std::vector<Set> sets;
  // Semi-continuous and semi-integer variables whose range excludes 0.
  struct Switch {
    int column;
    double lb, ub;
  };
  std::vector<Switch> switches;
  // Per indicator, its slack columns.
  std::vector<std::vector<int>> slacks;

  int add_column(double lb, double ub, bool is_integer) {
    col_lb.push_back(lb);
    col_ub.push_back(ub);
    cost.push_back(0);
    integer.push_back(is_integer ? 1 : 0);
    double larger = 0;
    for (double b : {lb, ub}) {
      if (std::isfinite(b)) larger = std::max(larger, std::fabs(b));
    }
    unit.push_back(larger > 0 ? std::min(1.0, larger) : 1.0);
    return int_size(col_lb) - 1;
  }
  // A cost, objective or reduced cost of the formulation in the model's
  // terms.
  double model_units(double v) const { return v * direction / scale; }
  // The unit of column j of the formulation (1 for those added).
  double unit_of(int j) const {
    return to_size(j) < model_unit.size() ? model_unit[to_size(j)] : 1.0;
  }
  void add_row(const std::vector<int> &ind, const std::vector<double> &val, double lb, double ub) {
    rows.appendRow(int_size(ind), ind.data(), val.data());
    row_lb.push_back(lb);
    row_ub.push_back(ub);
  }
};

// Whether f is the model's own MIP: no sets, switches or indicator slacks
// (a MIP that reaches CBC only for its callback).
inline bool set_free(const Formulation &f) {
  return f.sets.empty() && f.switches.empty() && f.slacks.empty();
}

// A row's activity at the point x and the size of its terms there, for
// judging the row relative to what it sums.
struct RowAt {
  double sum = 0;
  double size = 0;
};
inline RowAt row_at(const CoinShallowPackedVector &row, const double *x) {
  RowAt at;
  for (int e = 0; e < row.getNumElements(); ++e) {
    const double t = row.getElements()[e] * x[row.getIndices()[e]];
    at.sum += t;
    at.size += std::fabs(t);
  }
  return at;
}

// The formulation of model, minimising (a maximisation's costs negated, and
// large costs scaled); tolerance: the primal tolerance, within which a side
// counts as a multiple of its row's coefficients' gcd.
Formulation formulate(const Store &model, double tolerance);

// The range of a.x over the columns' bounds in f.
std::pair<double, double> activity_range(const std::vector<int> &ind,
                                         const std::vector<double> &val, const Formulation &f);

// Where a side is the least (least) or else the most of a.x that
// activity_range sums: how far inside that side the exact sum lies, what
// the rounding of the sum hid (0 or less where the side is met exactly or
// beyond it).
double rounded_slack(const std::vector<int> &ind, const std::vector<double> &val,
                     const Formulation &f, bool least);

// Whether such a side holds column j of coefficient a at its end: not
// where its move (a step of an integer column, the range of another) fits
// in the slack. -3e14 x1 - 0.003 x0 <= -3e14 summed to its side at x0 = 1
// and held x0 there, where x0 = 0 meets it as well.
bool held_at_end(const Formulation &f, int j, double a, double slack);

// The room an equality of terms ind, val and side (as stated) gets for its
// side's rounding (rounding_room): none where a continuous column free
// within finite bounds moves the row in steps within the tolerance, as its
// values meet the side then. The search takes the room to its end: at
// x1 = 1, -37400000 x1 + 1.396e-9 x3 + 228000 x2 == -37400000.000002794,
// scaled by 256, let x3 drift by 11.9, and a cost that a row ties to x3
// eight times over went 0.085 beyond the optimum, which the same row in
// units 1000 times smaller, given no room, kept.
double side_room(const std::vector<int> &ind, const std::vector<double> &val, double side,
                 const Formulation &f, double tolerance);

}  // namespace tvx

#endif
