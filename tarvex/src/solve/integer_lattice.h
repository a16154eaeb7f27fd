// Equality rows over integer-valued columns taken together: each may have
// integer points where the rows together have none (x7 odd by one row, a
// multiple of 4 by another), and a search over free integers then never
// ends. Column operations that keep the integer lattice (adding an integer
// multiple of one column to another) bring the rows to echelon form, whose
// rows are then solved one by one in integers. Exact integer arithmetic
// only: on overflow, or past a cap on the work, nothing is claimed.
#ifndef TARVEX_SOLVE_INTEGER_LATTICE_H
#define TARVEX_SOLVE_INTEGER_LATTICE_H

#include <string>
#include <vector>

#include "store/store.h"

namespace tvx {

// The rows of a connected set of the model's rows that no integer point
// meets together, bounds aside; empty when none is proven. A row takes
// part when every column with a term is integer-valued (integer_columns),
// its coefficients are integers after decimal scaling (integer_unit), and
// its sides, each widened by the tolerance as divisible_sides takes them,
// hold one multiple of its gcd only: the row is then an equation in
// integers. Rows that no integer meets alone are left to
// row_without_integer_point.
std::vector<int> rows_without_common_integer_point(const Store &model, double tolerance);

// Why the model is infeasible, for the log, when those rows are found.
std::string common_integer_point_why(const std::vector<int> &rows);

}  // namespace tvx

#endif
