// Rows over integer columns: a.x takes only multiples of the greatest
// common divisor of the coefficients, so a side between two multiples can
// move to the nearer one inside, and a row whose sides hold no multiple has
// no integer point. Every point of the model keeps the rows, so this holds
// with sets, indicators and cuts alike; both engines judge rows by it.
#ifndef TARVEX_SOLVE_DIVISIBILITY_H
#define TARVEX_SOLVE_DIVISIBILITY_H

#include <vector>

#include "store/store.h"

namespace tvx {

// Coefficients read as integers are exact in a double below this (2^53).
constexpr double kExactInteger = 9007199254740992.0;

// The power of ten, 1 to 10^6, that makes every coefficient of the row an
// integer (within 1e-9 of its size) below kExactInteger when every column
// with a term is integer (integer[j]); 0 otherwise. The least such.
double integer_unit(const int *ind, const double *val, int length,
                    const std::vector<char> &integer);

// The gcd of the row's coefficients when every column with a term is
// integer (integer[j]) and every coefficient, times a power of ten up to
// 10^6, an integer below 2^53 (exact): decimal data in any units, 0.23937
// and 0.47874 as 23937 and 47874 over 10^5. 0 otherwise.
double coefficient_gcd(const int *ind, const double *val, int length,
                       const std::vector<char> &integer);

// Moves lb and ub (either may be infinite) inward to multiples of the
// row's gcd; false when none is left between them. A side within tolerance
// of a multiple (the primal tolerance, or what double precision leaves of
// a large side) counts as that multiple, as the engines take such a row
// met. Rows without a gcd are left as they are.
bool divisible_sides(const int *ind, const double *val, int length,
                     const std::vector<char> &integer, double tolerance, double &lb, double &ub);

// The same for a row that also has other columns, or integer ones off the
// gcd's lattice (a term of 1e-8 beside 3 and 1), of finite bounds lb[j]
// and ub[j] (a semi-continuous column's taken with 0): when their terms
// span less than the gcd of the rest, a.x lies in windows around the
// multiples, and a side between two windows moves to the nearer one
// inside, or, within tolerance of the one outside, to its edge.
bool divisible_sides(const int *ind, const double *val, int length,
                     const std::vector<char> &integer, const std::vector<double> &lb_of,
                     const std::vector<double> &ub_of, double tolerance, double &lb, double &ub);

// Per column of the model, whether it takes integer values only.
std::vector<char> integer_columns(const Store &model);

// The first row of the model with no multiple of its gcd between its
// sides (divisible_sides), -1 for none.
int row_without_integer_point(const Store &model, double tolerance);

}  // namespace tvx

#endif
