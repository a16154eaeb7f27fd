// The search aids of search_aids.h.
#include "engines/cbc/search_aids.h"

#include <cmath>

#include <CbcHeuristic.hpp>
#include <CbcHeuristicDiveCoefficient.hpp>
#include <CbcHeuristicFPump.hpp>
#include <CbcHeuristicLocal.hpp>
#include <CbcHeuristicRINS.hpp>
#include <CbcModel.hpp>
#include <CglClique.hpp>
#include <CglFlowCover.hpp>
#include <CglGomory.hpp>
#include <CglKnapsackCover.hpp>
#include <CglMixedIntegerRounding2.hpp>

namespace tvx {
namespace {

// Whether CBC's rounding heuristic may run on f, on its own or inside the
// feasibility pump: it moves an integer column toward a bound, and one with
// an infinite bound it moves without end.
bool rounding_ends(const Formulation &f) {
  for (std::size_t j = 0; j < f.col_lb.size(); ++j) {
    if (f.integer[j] && (std::isinf(f.col_lb[j]) || std::isinf(f.col_ub[j]))) return false;
  }
  return true;
}

}  // namespace

void add_search_aids(CbcModel &cbc, const Formulation &f) {
  CglGomory gomory;
  gomory.setLimit(300);
  CglKnapsackCover knapsack;
  CglClique clique;
  clique.setStarCliqueReport(false);
  clique.setRowCliqueReport(false);
  CglMixedIntegerRounding2 rounding;
  CglFlowCover flow;
  cbc.addCutGenerator(&gomory, -1, "Gomory");
  cbc.addCutGenerator(&knapsack, -1, "Knapsack");
  cbc.addCutGenerator(&clique, -1, "Clique");
  cbc.addCutGenerator(&rounding, -1, "MixedIntegerRounding2");
  cbc.addCutGenerator(&flow, -1, "FlowCover");

  CbcRounding round(cbc);
  CbcHeuristicFPump pump(cbc);
  CbcHeuristicLocal local(cbc);
  CbcHeuristicRINS rins(cbc);
  CbcHeuristicDiveCoefficient dive(cbc);
  if (rounding_ends(f)) {
    cbc.addHeuristic(&round);
    cbc.addHeuristic(&pump);
  }
  cbc.addHeuristic(&local);
  cbc.addHeuristic(&rins);
  cbc.addHeuristic(&dive);
}

}  // namespace tvx
