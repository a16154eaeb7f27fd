// Where an SOS member's value counts as 0: in its column's own units. A
// tolerance of 1e-5 is nothing for a column in units of 1, and everything
// for one in units of 1e-6 (bounds of 4e-6, or a coefficient of 3e6 beside
// a side of 5), whose every value the same tolerance would take for 0. So a
// value counts as 0 within a tolerance times its column's unit: the least
// of 1, the magnitude of its larger finite bound, and for each row
// (indicator rows too) (1 + the magnitude of its larger finite side) over
// its coefficient there, the value whose term the row's own tolerance just
// allows. No unit exceeds 1, so a column in large units is judged as
// before. The answer check and the CBC search's sets judge by the same
// units, the search far inside the check's tolerance.
#ifndef TARVEX_SOLVE_ZERO_UNITS_H
#define TARVEX_SOLVE_ZERO_UNITS_H

#include <vector>

#include "store/store.h"

namespace tvx {

// Per variable of model, its unit.
std::vector<double> zero_units(const Store &model);

}  // namespace tvx

#endif
