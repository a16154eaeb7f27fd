// The cut generators and heuristics of a CBC search: the main search's, and
// the settler's searches for a feasible point (relaxation.h).
#ifndef TARVEX_ENGINES_CBC_SEARCH_AIDS_H
#define TARVEX_ENGINES_CBC_SEARCH_AIDS_H

#include "engines/cbc/formulation.h"
#include "solve/engine.h"

class CbcModel;
class OsiSolverInterface;

namespace tvx {

// Adds them to cbc, which keeps its own copies; base is the formulation f
// as loaded, alive as long as cbc. Probing is left out: with the sets in
// the model its bound fixings were seen to cut off true optima. Heuristics
// know only integer variables: the search must refuse their points that
// break a set. Two-MIR cuts join where f is the model's own MIP. Knapsack
// covers only of rows whose numbers the generator's absolute tolerances
// can tell apart (a big-M row's are not).
void add_search_aids(CbcModel &cbc, const Problem &p, const Formulation &f,
                     const OsiSolverInterface &base);

}  // namespace tvx

#endif
