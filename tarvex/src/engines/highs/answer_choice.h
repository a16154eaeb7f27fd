// The choice among the answers of the runs of one LP: the HiGHS engine
// solves an LP again, with other settings, while no answer is settled
// (engine.cpp), and reports the one chosen here.
#ifndef TARVEX_ENGINES_HIGHS_ANSWER_CHOICE_H
#define TARVEX_ENGINES_HIGHS_ANSWER_CHOICE_H

#include <optional>
#include <vector>

#include "engines/highs/certificate.h"
#include "solve/engine.h"

namespace tvx {

// Whether a run that ended with code leaves another run worth while: it
// ended by itself, or in HiGHS's trouble, not at a limit or stop request.
bool worth_retrying(int code);

class AnswerChoice {
 public:
  AnswerChoice(const Store &lp, const CertificateTolerance &tol, LogFile &log)
      : lp_(lp), tol_(tol), log_(log) {}

  // Takes a run's answer, in the model's units: its status as HiGHS gave
  // it, and every value HiGHS had (a point and duals under UNKNOWN too, a
  // point beside an UNBOUNDED). run names the run's settings for the log.
  // True once an answer is settled: one certified (an UNKNOWN whose point
  // and duals certify an optimum is one), or INFEASIBLE or UNBOUNDED
  // without a proof but claimed by two runs, no run having shown a point
  // within the rows.
  bool add(SolveOutcome answer, const char *run);

  // The answer to report: the settled one. Otherwise the best point any run
  // showed within kLooseFactor times the tolerance of the rows: OPTIMAL
  // when its certificate holds at kLooseFactor times the tolerances, or
  // when another run's point has its objective (a dual off by noise on a
  // column without bounds fails any certificate, however close the
  // optimum), else SUB_OPTIMAL with a numerical error (the code of the stop
  // where the runs were stopped). Without
  // a point, the code and status of a run that stopped, or the first
  // run's INF_OR_UBD (which the engine settles), else UNKNOWN with a
  // numerical error: an INFEASIBLE or UNBOUNDED that nothing confirmed is
  // not reported.
  SolveOutcome take();

  // The runs were cut short by a stop request or MaxTime, whose code an
  // answer that is not settled then reports.
  void stop(int code) { stop_code_ = code; }

  // A point's certificate that holds only at this many times the
  // tolerances still makes its optimum reportable, once no run did better.
  static constexpr double kLooseFactor = 100;

 private:
  bool claim(SolveOutcome &answer, const Judgement &judgement);
  void keep_point(SolveOutcome &answer);
  bool agreed() const;
  CertificateTolerance loose() const {
    return CertificateTolerance{tol_.primal * kLooseFactor, tol_.dual * kLooseFactor};
  }

  const Store &lp_;
  CertificateTolerance tol_;
  LogFile &log_;
  std::optional<SolveOutcome> settled_, point_, claim_, first_, stopped_;
  int stop_code_ = TVX_ERROR_OKAY;
  double point_objective_ = 0;      // of point_, as a minimisation
  std::vector<double> objectives_;  // of each run's point, likewise
  bool point_seen_ = false;         // some run showed a point within the rows
};

}  // namespace tvx

#endif
