// The search aids of search_aids.h.
#include "engines/cbc/search_aids.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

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
#include <CglTwomir.hpp>
#include <CoinPackedMatrix.hpp>
#include <CoinWarmStart.hpp>
#include <OsiClpSolverInterface.hpp>
#include <OsiCuts.hpp>
#include <OsiSolverInterface.hpp>

#include "engines/cbc/completion.h"
#include "engines/cbc/integer_object.h"

namespace tvx {
namespace {

// Whether CBC's rounding heuristic may run on f, on its own or inside the
// feasibility pump: it moves an integer column toward a bound, and one with
// an infinite bound it moves without end. Nor where a bound reaches
// kAllWhole: the pump's sub-MIP takes a whole value there for fractional
// (its rounding of value + 0.5) and aborts on an assertion.
bool rounding_ends(const Formulation &f) {
  for (std::size_t j = 0; j < f.col_lb.size(); ++j) {
    if (f.integer[j] &&
        !(std::fabs(f.col_lb[j]) < kAllWhole && std::fabs(f.col_ub[j]) < kAllWhole)) {
      return false;
    }
  }
  return true;
}

// The rows whose knapsack covers double arithmetic can tell: those whose
// sides and terms at their larger finite bound (a binary's is 1; the
// generator nets the others into the side) stay within kKnapsackReach. It
// sums them and judges a cover with absolute tolerances of 1e-8, under the
// rounding of larger numbers: beside 1.25e13 x8, -0.005 x6 - 0.5 x2 <= 0
// became the cover x2 + x6 + x8 >= 1, which cut off the optimum at 0.
std::vector<int> knapsack_rows(const OsiSolverInterface &base) {
  constexpr double kKnapsackReach = 1e6;
  const CoinPackedMatrix &rows = *base.getMatrixByRow();
  const double inf = base.getInfinity();
  const auto finite = [inf](double v) { return std::fabs(v) < inf ? std::fabs(v) : 0.0; };
  std::vector<int> tested;
  for (int i = 0; i < base.getNumRows(); ++i) {
    double reach = std::max(finite(base.getRowLower()[i]), finite(base.getRowUpper()[i]));
    const CoinShallowPackedVector row = rows.getVector(i);
    for (int e = 0; e < row.getNumElements(); ++e) {
      const int j = row.getIndices()[e];
      const double bound = std::max(finite(base.getColLower()[j]), finite(base.getColUpper()[j]));
      reach = std::max(reach, std::fabs(row.getElements()[e]) * std::max(bound, 1.0));
    }
    if (reach <= kKnapsackReach) tested.push_back(i);
  }
  return tested;
}

// CBC's flow cover generator takes a row of one binary column and others
// whose side is within 1e-6 of zero for a variable bound with a side of
// zero: a row scaled down far, as CBC's own cuts come (2.7e-6 x4 - 0.0027
// x5 >= -6.8e-7 is x4 <= 0.251 + 999.749 x5), lost its side, and the cuts
// built on x4 <= 999.749 x5 cut off every point with x5 = 0 < x4. It sees
// the node without those rows; the rest are taken as they are.
class FlowCoverGuard final : public CglCutGenerator {
 public:
  CglCutGenerator *clone() const override { return new FlowCoverGuard(*this); }
  void generateCuts(const OsiSolverInterface &si, OsiCuts &cs,
                    const CglTreeInfo info = CglTreeInfo()) override {
    const std::vector<int> taken_wrongly = sides_lost(si);
    if (taken_wrongly.empty()) {
      flow_.generateCuts(si, cs, info);
      return;
    }
    const std::unique_ptr<OsiSolverInterface> kept(si.clone());
    kept->deleteRows(int_size(taken_wrongly), taken_wrongly.data());
    kept->setColSolution(si.getColSolution());
    flow_.generateCuts(*kept, cs, info);
  }

 private:
  // The generator's own margin for a side of zero.
  static constexpr double kZeroSide = 1e-6;

  static std::vector<int> sides_lost(const OsiSolverInterface &si) {
    const CoinPackedMatrix &rows = *si.getMatrixByRow();
    const char *type = si.getColType(true);
    const char *sense = si.getRowSense();
    const double *side = si.getRightHandSide();
    std::vector<int> lost;
    for (int i = 0; i < si.getNumRows(); ++i) {
      if (sense[i] == 'R' || sense[i] == 'N' || side[i] == 0 || std::fabs(side[i]) > kZeroSide) {
        continue;
      }
      const CoinShallowPackedVector row = rows.getVector(i);
      int binaries = 0;
      for (int e = 0; e < row.getNumElements(); ++e) {
        if (type[row.getIndices()[e]] == 1) ++binaries;
      }
      if (binaries == 1 && row.getNumElements() > 1) lost.push_back(i);
    }
    return lost;
  }

  CglFlowCover flow_;
};

// The node LP with each row whose largest coefficient lies beyond
// kTableauReach scaled by a power of two (so exact) that brings that
// coefficient to 1; null when there is none. The basis and point stay. Below
// it, what an entry of the tableau dropped at 1e-13 carries per unit of a
// column lies within the primal tolerance.
std::unique_ptr<OsiSolverInterface> in_row_terms(const OsiSolverInterface &si) {
  constexpr double kTableauReach = 1e6;
  CoinPackedMatrix rows(*si.getMatrixByRow());
  const int m = si.getNumRows();
  std::vector<double> lb(si.getRowLower(), si.getRowLower() + m);
  std::vector<double> ub(si.getRowUpper(), si.getRowUpper() + m);
  const double inf = si.getInfinity();
  bool scaled = false;
  for (int i = 0; i < m; ++i) {
    double *value = rows.getMutableElements() + rows.getVectorFirst(i);
    const int length = rows.getVectorSize(i);
    double largest = 0;
    for (int e = 0; e < length; ++e) largest = std::max(largest, std::fabs(value[e]));
    if (!(largest > kTableauReach)) continue;
    const double scale = std::exp2(-std::ceil(std::log2(largest)));
    for (int e = 0; e < length; ++e) value[e] *= scale;
    if (lb[to_size(i)] > -inf) lb[to_size(i)] *= scale;
    if (ub[to_size(i)] < inf) ub[to_size(i)] *= scale;
    scaled = true;
  }
  if (!scaled) return nullptr;
  auto lp = std::make_unique<OsiClpSolverInterface>();
  lp->loadProblem(rows, si.getColLower(), si.getColUpper(), si.getObjCoefficients(), lb.data(),
                  ub.data());
  for (int j = 0; j < si.getNumCols(); ++j) {
    if (si.isInteger(j)) lp->setInteger(j);
  }
  lp->setColSolution(si.getColSolution());
  const std::unique_ptr<CoinWarmStart> basis(si.getWarmStart());
  lp->setWarmStart(basis.get());
  return lp;
}

// CBC's Gomory generator takes an entry of a row of the tableau below its
// factorization's zero tolerance (1e-13) for none, though a row's slack
// carries the entry into the cut times the row's coefficients: beside
// -1e13 x5 in a row, an entry of 9.4e-14 carried 0.94 of x5, and the cut
// without it cut off the optimum (x5 = 1) by 0.21, where the same row in
// units 1e5 times smaller kept it. It sees the node in row terms
// (in_row_terms), where an entry is as large as what it carries; the
// cuts, over the columns, are those of the node itself. A slack of integer
// terms may be scaled out of being integral, which weakens a cut only.
class RowTermsGomory final : public CglCutGenerator {
 public:
  explicit RowTermsGomory(int limit) { gomory_.setLimit(limit); }
  CglCutGenerator *clone() const override { return new RowTermsGomory(*this); }
  void generateCuts(const OsiSolverInterface &si, OsiCuts &cs,
                    const CglTreeInfo info = CglTreeInfo()) override {
    const std::unique_ptr<OsiSolverInterface> scaled = in_row_terms(si);
    gomory_.generateCuts(scaled ? *scaled : si, cs, info);
  }
  // CBC asks the generator itself what it needs and may do.
  void refreshSolver(OsiSolverInterface *solver) override {
    gomory_.refreshSolver(solver);
    setGlobalCuts(gomory_.canDoGlobalCuts());
  }
  bool needsOptimalBasis() const override { return gomory_.needsOptimalBasis(); }
  int maximumLengthOfCutInTree() const override { return gomory_.maximumLengthOfCutInTree(); }

 private:
  CglGomory gomory_;
};

// A heuristic that ends whatever the bounds, for the models that go
// without rounding and the pump: the node's point with its integer columns
// rounded, completed by an LP over the rest (completion.h). Often while the
// search has no incumbent, rarely once it has.
class RoundAndComplete final : public CbcHeuristic {
 public:
  RoundAndComplete(CbcModel &model, const Problem &p, const Formulation &f,
                   const OsiSolverInterface &base)
      : CbcHeuristic(model), p_(p), f_(f), base_(base) {
    setHeuristicName("round and complete");
  }
  CbcHeuristic *clone() const override { return new RoundAndComplete(*this); }
  void resetModel(CbcModel *) override {}
  bool shouldHeurRun(int) override {
    const int every = model_->bestSolution() == nullptr ? kEveryNodeWithout : kEveryNodeWith;
    return model_->getNodeCount() % every == 0;
  }
  int solution(double &value, double *x) override {
    const OsiSolverInterface *solver = model_->solver();
    const std::size_t n = f_.col_lb.size();
    if (solver == nullptr || to_size(solver->getNumCols()) < n) return 0;
    const double *at = solver->getColSolution();
    std::vector<double> given(n, kUndefined);
    for (std::size_t j = 0; j < n; ++j) {
      if (f_.integer[j] && std::isfinite(at[j])) given[j] = at[j];
    }
    const std::vector<double> point = complete_point(p_, f_, base_, given);
    if (point.size() < n) return 0;
    double obj = 0;
    for (std::size_t j = 0; j < n; ++j) obj += f_.cost[j] * point[j];
    if (!(obj < value)) return 0;
    std::copy(point.begin(), point.begin() + static_cast<std::ptrdiff_t>(n), x);
    value = obj;
    return 1;
  }

 private:
  static constexpr int kEveryNodeWithout = 10;
  static constexpr int kEveryNodeWith = 200;
  const Problem &p_;
  const Formulation &f_;
  const OsiSolverInterface &base_;
};

}  // namespace

void add_search_aids(CbcModel &cbc, const Problem &p, const Formulation &f,
                     const OsiSolverInterface &base) {
  RowTermsGomory gomory(300);
  CglKnapsackCover knapsack;
  CglClique clique;
  clique.setStarCliqueReport(false);
  clique.setRowCliqueReport(false);
  CglMixedIntegerRounding2 rounding;
  FlowCoverGuard flow;
  cbc.addCutGenerator(&gomory, -1, "Gomory");
  const std::vector<int> tested = knapsack_rows(base);
  if (int_size(tested) < base.getNumRows()) {
    knapsack.setTestedRowIndices(int_size(tested), tested.data());
  }
  if (!tested.empty()) cbc.addCutGenerator(&knapsack, -1, "Knapsack");
  cbc.addCutGenerator(&clique, -1, "Clique");
  cbc.addCutGenerator(&rounding, -1, "MixedIntegerRounding2");
  cbc.addCutGenerator(&flow, -1, "FlowCover");
  CglTwomir twomir;
  if (set_free(f)) cbc.addCutGenerator(&twomir, -1, "TwoMirCuts");

  CbcRounding round(cbc);
  CbcHeuristicFPump pump(cbc);
  CbcHeuristicLocal local(cbc);
  CbcHeuristicRINS rins(cbc);
  CbcHeuristicDiveCoefficient dive(cbc);
  RoundAndComplete complete(cbc, p, f, base);
  if (rounding_ends(f)) {
    cbc.addHeuristic(&round);
    cbc.addHeuristic(&pump);
  } else {
    cbc.addHeuristic(&complete);
  }
  // Local search and RINS solve sub-MIPs, preprocessed, where CLP's dual
  // simplex aborted the process on an assertion (a model with sets, in
  // small units): only for the model's own MIP.
  if (set_free(f)) {
    cbc.addHeuristic(&local);
    cbc.addHeuristic(&rins);
  }
  cbc.addHeuristic(&dive);
}

}  // namespace tvx
