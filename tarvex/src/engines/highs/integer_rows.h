// Rows of integer columns that no integer point can meet, found before a MIP
// reaches HiGHS: on 30960000 x - 20640000 y == -15480000 (every value of
// the terms a multiple of 10320000) its search grew its node queue until it
// ran out of memory.
#ifndef TARVEX_ENGINES_HIGHS_INTEGER_ROWS_H
#define TARVEX_ENGINES_HIGHS_INTEGER_ROWS_H

#include "store/store.h"

namespace tvx {

// The first row whose columns are all integer and whose coefficients are
// integers with greatest common divisor g, whose sides hold no multiple of
// g: not within slack of them, slack being what the tolerances allow (a
// column integer_tol off an integer, the row row_tol off its side, relative
// to its terms). -1 when there is none. One pass over the rows.
int row_without_integer_point(const Store &model, double integer_tol, double row_tol);

}  // namespace tvx

#endif
