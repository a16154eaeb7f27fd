// The choice among the answers of an LP's runs (answer_choice.h).
#include "engines/highs/answer_choice.h"

#include <cmath>
#include <string>
#include <utility>

namespace tvx {
namespace {

// Names a status for the log lines of add and claim; any status without a case, UNKNOWN among
// them, reads "no answer".
const char *status_name(int status) {
  switch (status) {
    case TVX_STATUS_OPTIMAL:
      return "OPTIMAL";
    case TVX_STATUS_INFEASIBLE:
      return "INFEASIBLE";
    case TVX_STATUS_UNBOUNDED:
      return "UNBOUNDED";
    case TVX_STATUS_INF_OR_UBD:
      return "INF_OR_UBD";
    case TVX_STATUS_SUB_OPTIMAL:
      return "SUB_OPTIMAL";
    default:
      return "no answer";
  }
}

// The numerical error for a point left unproven: the interior-point code only when stats exist and
// the run took interior iterations but no simplex ones, else the simplex code.
int numeric_code(const SolveOutcome &answer) {
  const std::optional<SolveStats> &s = answer.results.stats;
  return s && s->ipm_iters > 0 && s->spx_iters == 0 ? TVX_ERROR_INTERIOR_NUMERIC
                                                    : TVX_ERROR_SIMPLEX_NUMERIC;
}

// The objective of x as a minimisation, negated under any other sense, so a smaller value is
// better in keep_point and agreed: maximising 3 x at x = 2 gives -6.
double objective_at(const Store &lp, const std::vector<double> &x) {
  double sum = 0;
  for (int j = 0; j < lp.num_vars(); ++j) sum += lp.vars().obj[to_size(j)] * x[to_size(j)];
  return lp.sense() == TVX_MINIMIZE ? sum : -sum;
}

}  // namespace

bool worth_retrying(int code) {
  return code == TVX_ERROR_OKAY || code == TVX_ERROR_SIMPLEX_NUMERIC ||
         code == TVX_ERROR_INTERIOR_NUMERIC || code == TVX_ERROR_ERROR;
}

bool AnswerChoice::add(SolveOutcome answer, const char *run) {
  Results &r = answer.results;
  Judgement judgement;
  const int status = r.status;
  // A certificate needs the point, duals and reduced costs, so all three must be present; OPTIMAL
  // is set only for the judgement and the status HiGHS gave is put back when it does not certify.
  if ((status == TVX_STATUS_UNKNOWN || status == TVX_STATUS_SUB_OPTIMAL) && r.x && r.dual &&
      r.reduced_cost) {
    // HiGHS judged its point in absolute terms; it may hold in relative ones.
    r.status = TVX_STATUS_OPTIMAL;
    judgement = judge_lp_answer(lp_, r, tol_);
    if (judgement.verdict == Verdict::kCertified) {
      answer.code = TVX_ERROR_OKAY;
    } else {
      r.status = status;
    }
  } else {
    judgement = judge_lp_answer(lp_, r, tol_);
  }
  const std::string head = std::string("Run (") + run + "): " + status_name(r.status);
  if (judgement.verdict == Verdict::kCertified) {
    log_.line(head + ", certified.");
    settled_ = std::move(answer);
    return true;
  }
  log_.line(head + ", " + (judgement.verdict == Verdict::kUnproven ? "unproven: " : "failed: ") +
            judgement.why + ".");
  // Only the first INF_OR_UBD is kept; take returns it only when no run showed a point and none
  // stopped.
  if (r.status == TVX_STATUS_INF_OR_UBD && !first_) first_ = answer;
  // Each such answer overwrites stop_code_ and stopped_, so the latest one is kept.
  if (!worth_retrying(answer.code)) {
    stop_code_ = answer.code;
    stopped_ = answer;
  }
  // point_seen_ is updated before claim runs below, so this run's own point can refute its own
  // INFEASIBLE; keep_point uses the loose tolerance, so take may still report a point slightly
  // outside the rows.
  if (r.x) {
    point_seen_ = point_seen_ || primal_fault(lp_, *r.x, tol_).empty();
    if (primal_fault(lp_, *r.x, loose()).empty()) keep_point(answer);
  }
  return judgement.verdict == Verdict::kUnproven && claim(answer, judgement);
}

// An unproven INFEASIBLE or UNBOUNDED is settled by a second run's same
// claim; a point within the rows refutes an infeasibility.
bool AnswerChoice::claim(SolveOutcome &answer, const Judgement &judgement) {
  const int status = answer.results.status;
  if (status == TVX_STATUS_INFEASIBLE && point_seen_) return false;
  if (claim_ && claim_->results.status == status) {
    log_.line(std::string("Two runs answer ") + status_name(status) + " (" + judgement.why +
              "): taken as confirmed.");
    settled_ = std::move(answer);
    return true;
  }
  // Only the first claim is kept: INFEASIBLE, then UNBOUNDED, then INFEASIBLE settles at the third
  // run.
  if (!claim_) claim_ = std::move(answer);
  return false;
}

// The best point of the runs that answered an optimum or could not.
void AnswerChoice::keep_point(SolveOutcome &answer) {
  const int status = answer.results.status;
  if (status != TVX_STATUS_OPTIMAL && status != TVX_STATUS_SUB_OPTIMAL &&
      status != TVX_STATUS_UNKNOWN) {
    return;
  }
  const double objective = objective_at(lp_, *answer.results.x);
  objectives_.push_back(objective);
  // A tie keeps the earlier point; objectives_ grows for every kept-or-not point, the best one's
  // included.
  if (point_ && objective >= point_objective_) return;
  point_objective_ = objective;
  point_ = answer;
}

// Whether another run's point has the best point's objective, within the
// dual tolerance of its terms.
bool AnswerChoice::agreed() const {
  // Two, since the best point's own objective is among objectives_ and always counts once.
  const double within = tol_.dual * objective_size(lp_, *point_->results.x);
  int count = 0;
  for (const double objective : objectives_) {
    if (std::fabs(objective - point_objective_) <= within) ++count;
  }
  return count >= 2;
}

SolveOutcome AnswerChoice::take() {
  if (settled_) return std::move(*settled_);
  if (point_) {
    const bool agree = agreed();
    SolveOutcome out = std::move(*point_);
    Results &r = out.results;
    r.status = TVX_STATUS_OPTIMAL;
    // OPTIMAL is set so the judgement tests an optimum's certificate, at kLooseFactor times the
    // tolerances.
    const Judgement judgement = judge_lp_answer(lp_, r, loose());
    if (judgement.verdict == Verdict::kCertified || agree) {
      log_.line(
          std::string("No run certified its answer; the best point is reported as optimal: ") +
          (judgement.verdict == Verdict::kCertified
               ? "its certificate holds at " + std::to_string(static_cast<int>(kLooseFactor)) +
                     " times the tolerances."
               : "runs of other settings agree on its objective."));
      out.code = TVX_ERROR_OKAY;
      return out;
    }
    log_.line("No run certified its answer; the best point is reported as suboptimal (" +
              judgement.why + ").");
    r.status = TVX_STATUS_SUB_OPTIMAL;
    // A stop request's code wins over the numerical one.
    out.code = stop_code_ != TVX_ERROR_OKAY ? stop_code_ : numeric_code(out);
    return out;
  }
  // Without a point, a stopped run comes before the first INF_OR_UBD; an unconfirmed claim_ is
  // never returned.
  if (stopped_) return std::move(*stopped_);
  if (first_) return std::move(*first_);
  log_.line("No run certified its answer, and none showed a point.");
  SolveOutcome out;
  out.code = stop_code_ != TVX_ERROR_OKAY ? stop_code_ : TVX_ERROR_SIMPLEX_NUMERIC;
  return out;
}

}  // namespace tvx
