// Special ordered sets for the CBC search: members in order, any sign, a
// member counting as 0 below a magnitude far inside the answer check's
// tolerance, in its own units (solve/zero_units.h). (CBC's own sets take
// negative values as 0 and assume every member can be 0 at any node, which
// integer branching breaks.)
#ifndef TARVEX_ENGINES_CBC_ORDERED_SETS_H
#define TARVEX_ENGINES_CBC_ORDERED_SETS_H

#include "engines/cbc/formulation.h"

class CbcModel;
class CbcObject;

namespace tvx {

// A new object for set k of f (its members, their units and its type),
// identified by k; the caller owns it.
CbcObject *new_ordered_set(CbcModel *model, const Formulation &f, int k);

// Whether x keeps every ordered set of model as its branching judges them.
// CBC takes a heuristic's point on its integer columns alone, and the
// answer check's tolerance on a bound lets a semi-continuous column in
// small units stand between 0 and its switch's bound.
bool keeps_sets(const CbcModel &model, const double *x);

// Whether value v of column j of f counts as away from 0 in f's sets.
bool away_from_zero(const Formulation &f, int j, double v);
// Whether x (one value per column of f) keeps every set of f, a member
// away from 0 as away_from_zero says.
bool keeps_sets(const Formulation &f, const double *x);

}  // namespace tvx

#endif
