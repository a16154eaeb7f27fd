// Callbacks during a MIP search, through the C functions: where and when
// they are called, what they read, what they submit, how they stop a solve;
// and SIGINT during a solve.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tarvex.h"
#include "test_support.h"

namespace {

using test_support::kArg;
using test_support::kNaN;
// The code every query made from the wrong where returns; it is also what a solve or IIS search
// started inside a callback returns (Nested).
constexpr int kWhere = TVX_ERROR_CB_INVALID_WHERE;
// What each malformed submission in kBadCalls must return, whatever argument is wrong.
constexpr int kBad = TVX_ERROR_CB_INVALID_SUBMISSION;

// The callback as a std::function, through usrdata.
using Body = std::function<int(void *cbdata, int where)>;

// The C callback handed to TVXsetcallbackfunc: usrdata is a Body that must outlive the solve, and
// the Body's return goes back to the library unchanged, where a nonzero value can end the solve
// (see the Stop cases). The model handle is ignored.
int trampoline(TVXmodel *, void *cbdata, int where, void *usrdata) {
  return (*static_cast<Body *>(usrdata))(cbdata, where);
}

// Returns -12345 when the query fails; the failure is a non-fatal expectation tagged with the what
// code, so the callback goes on.
int get_int(void *cb, int where, int what) {
  int v = -12345;
  EXPECT_EQ(TVXcbget(cb, where, what, &v), TVX_ERROR_OKAY) << what;
  return v;
}

// Like get_int, for double answers, with the same -12345 left when the query fails.
double get_dbl(void *cb, int where, int what) {
  double v = -12345;
  EXPECT_EQ(TVXcbget(cb, where, what, &v), TVX_ERROR_OKAY) << what;
  return v;
}

// An array of n entries, empty when the library gives none.
std::vector<double> get_array(void *cb, int where, int what, int n) {
  // The library answers with a pointer to an array of its own; the n entries are copied into a
  // vector, so the test can still read them after the call returns.
  double *a = nullptr;
  EXPECT_EQ(TVXcbget(cb, where, what, &a), TVX_ERROR_OKAY) << what;
  return a == nullptr ? std::vector<double>() : std::vector<double>(a, a + n);
}

// Owns one environment and at most one model; the destructor frees the model before the
// environment. Copying is deleted because two copies would free the same handles.
class Fixture {
 public:
  explicit Fixture(const std::string &logfile = "") {
    EXPECT_EQ(TVXloadenv(&env_, logfile.c_str()), TVX_ERROR_OKAY);
  }
  ~Fixture() {
    // model stays null when vars was never called or its TVXnewmodel failed.
    if (model) TVXfreemodel(model);
    TVXfreeenv(env_);
  }
  Fixture(const Fixture &) = delete;
  Fixture &operator=(const Fixture &) = delete;

  // One column per entry of obj, so lb, ub and types (one type letter per column) must have the
  // same length. ASSERT_EQ returns only from this helper, so a caller goes on with a null model.
  void vars(const std::vector<double> &obj, const std::vector<double> &lb,
            const std::vector<double> &ub, const std::string &types) {
    ASSERT_EQ(TVXnewmodel(env_, &model, "m", static_cast<int>(obj.size()), obj.data(), lb.data(),
                          ub.data(), types.c_str(), nullptr),
              TVX_ERROR_OKAY);
  }
  // A ranged row, lower <= val.x <= upper; a one-sided row passes TVX_INFINITY or -TVX_INFINITY
  // for its open side.
  void row(const std::vector<int> &ind, const std::vector<double> &val, double lower,
           double upper) {
    ASSERT_EQ(TVXaddrangeconstr(model, static_cast<int>(ind.size()), ind.data(), val.data(), lower,
                                upper, nullptr),
              TVX_ERROR_OKAY);
  }
  void maximize() { ASSERT_EQ(TVXsetintattr(model, "ModelSense", TVX_MAXIMIZE), TVX_ERROR_OKAY); }
  // Sets the parameter on the environment of the model, so vars must come first.
  void param(const char *name, double value) {
    ASSERT_EQ(TVXsetdblparam(TVXgetenv(model), name, value), TVX_ERROR_OKAY);
  }

  // The Body is kept in body_, whose address is what usrdata points to, so it stays valid for the
  // whole TVXoptimize; a later call replaces it in place.
  int optimize(Body body) {
    body_ = std::move(body);
    EXPECT_EQ(TVXsetcallbackfunc(model, trampoline, &body_), TVX_ERROR_OKAY);
    return TVXoptimize(model);
  }
  // Clears the callback so the run has none; with none the interrupt tests expect HiGHS's search
  // instead of CBC's.
  int optimize() {
    EXPECT_EQ(TVXsetcallbackfunc(model, nullptr, nullptr), TVX_ERROR_OKAY);
    return TVXoptimize(model);
  }
  // NaN is left when the attribute cannot be read, for example when the run has no solution.
  double objval() {
    double v = kNaN;
    EXPECT_EQ(TVXgetdblattr(model, "ObjVal", &v), TVX_ERROR_OKAY);
    return v;
  }
  int status() {
    int s = -1;
    EXPECT_EQ(TVXgetintattr(model, "Status", &s), TVX_ERROR_OKAY);
    return s;
  }
  // Reads X for columns 0 to n-1 through an explicit index list.
  std::vector<double> x(int n) {
    std::vector<int> ind(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) ind[static_cast<std::size_t>(j)] = j;
    std::vector<double> v(static_cast<std::size_t>(n));
    EXPECT_EQ(TVXgetdblattrlist(model, "X", n, ind.data(), v.data()), TVX_ERROR_OKAY);
    return v;
  }

  // Public so the tests can pass the handle to the C functions directly.
  TVXmodel *model = nullptr;

 private:
  TVXenv *env_ = nullptr;
  Body body_;
};

// max value.x s.t. weight.x <= capacity over binaries, with its optimum by
// dynamic programming (integer weights).
struct Knapsack {
  // Doubles, so value can be the objective and weight the row's coefficients as they stand.
  std::vector<double> value, weight;
  // An int, because it sizes the dynamic-programming table.
  int capacity;
  double optimum;
};

// The same seed always gives the same instance. Each weight is 20 + (0 to 59), so 20 to 79, and
// each value is its weight plus 0 to 24, so no item is worth less than it weighs. The capacity is
// half the total weight, rounded down by integer division, so only part of the items fit.
Knapsack knapsack(int n, unsigned seed) {
  Knapsack k;
  int total = 0;
  for (int j = 0; j < n; ++j) {
    seed = seed * 1103515245u + 12345u;
    const int w = 20 + static_cast<int>((seed >> 8) % 60u);
    seed = seed * 1103515245u + 12345u;
    k.weight.push_back(w);
    k.value.push_back(w + static_cast<int>((seed >> 8) % 25u));
    total += w;
  }
  k.capacity = total / 2;
  // best[c] is the largest value of a subset of weight at most c. Each item's loop runs c
  // downward, so best[c - w] still holds the value before this item and no item is taken twice: an
  // item of weight 20 and value 30 raises best[20] through best[capacity] to at least 30.
  std::vector<double> best(static_cast<std::size_t>(k.capacity) + 1, 0);
  for (int j = 0; j < n; ++j) {
    for (int c = k.capacity; c >= static_cast<int>(k.weight[j]); --c) {
      best[c] = std::max(best[c], best[c - static_cast<int>(k.weight[j])] + k.value[j]);
    }
  }
  k.optimum = best[static_cast<std::size_t>(k.capacity)];
  return k;
}

// n binaries costed by value, one row weight.x <= capacity, and the objective maximized.
void build(Fixture &f, const Knapsack &k) {
  const int n = static_cast<int>(k.value.size());
  f.vars(k.value, std::vector<double>(n, 0), std::vector<double>(n, 1), std::string(n, 'B'));
  std::vector<int> ind(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) ind[static_cast<std::size_t>(j)] = j;
  f.row(ind, k.weight, -TVX_INFINITY, k.capacity);
  f.maximize();
}

// ---- Where and when ---------------------------------------------------------

struct Seen {
  // relval is NaN except for MIPNODE calls, the only where that answers TVX_CB_MIP_RELVAL.
  int where;
  double best, bound, relval;
  int solutions;
};

TEST(Knapsack, EveryWhereInOrderAndTheOptimumUnchanged) {
  const Knapsack k = knapsack(30, 7);
  Fixture f;
  build(f, k);
  std::vector<Seen> seen;
  const int n = 30;
  ASSERT_EQ(f.optimize([&](void *cb, int where) {
    // Best objective, bound and solution count are read at every where, so these three queries
    // must succeed at MIPSTART, MIPNODE and MIPSOL alike.
    Seen s{where, get_dbl(cb, where, TVX_CB_MIP_OBJBST), get_dbl(cb, where, TVX_CB_MIP_OBJBND),
           kNaN, get_int(cb, where, TVX_CB_MIP_SOLCNT)};
    // The knapsack has no indicator or other constraint that adds engine columns, so the presolved
    // space has exactly the model's 30 columns.
    EXPECT_EQ(get_int(cb, where, TVX_CB_PRE_NUMVARS), n);
    if (where == TVX_CB_MIPNODE) s.relval = get_dbl(cb, where, TVX_CB_MIP_RELVAL);
    if (where == TVX_CB_MIPSOL) {
      // The candidate and its objective agree.
      const std::vector<double> x = get_array(cb, where, TVX_CB_MIP_SOL, n);
      double v = 0, w = 0;
      for (int j = 0; j < n; ++j) v += k.value[j] * x[j], w += k.weight[j] * x[j];
      EXPECT_NEAR(v, s.best, 1e-6);
      EXPECT_LE(w, k.capacity + 1e-6);
    }
    seen.push_back(s);
    return 0;
  }),
            TVX_ERROR_OKAY);
  EXPECT_EQ(f.status(), TVX_STATUS_OPTIMAL);
  EXPECT_NEAR(f.objval(), k.optimum, 1e-6);

  ASSERT_FALSE(seen.empty());
  // MIPSTART comes first, before any solution exists, and it comes only once.
  EXPECT_EQ(seen.front().where, TVX_CB_MIPSTART);
  EXPECT_EQ(seen.front().solutions, 0);
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(),
                          [](const Seen &s) { return s.where == TVX_CB_MIPSTART; }),
            1);
  EXPECT_GT(std::count_if(seen.begin(), seen.end(),
                          [](const Seen &s) { return s.where == TVX_CB_MIPNODE; }),
            0);
  // Starting at -infinity, the first candidate always passes the improvement check.
  double last = -TVX_INFINITY;
  int solutions = 0;
  for (const Seen &s : seen) {
    if (s.where == TVX_CB_MIPSOL) {
      EXPECT_GT(s.best, last);  // each candidate improves (max)
      last = s.best;
      EXPECT_LE(s.best, k.optimum + 1e-6);
      solutions = s.solutions;
    }
    if (s.where == TVX_CB_MIPNODE) {
      EXPECT_GE(s.relval, s.best - 1e-6);  // a node not pruned can still improve
      // In a maximization the bound never falls below the optimum.
      EXPECT_GE(s.bound, k.optimum - 1e-6);
    }
    // The solution count never drops below the count seen at the latest MIPSOL.
    EXPECT_GE(s.solutions, solutions);
  }
  // The last candidate reported is the optimum itself.
  EXPECT_NEAR(last, k.optimum, 1e-6);

  // The same model without the callback.
  ASSERT_EQ(f.optimize(), TVX_ERROR_OKAY);
  // The callback was cleared, so this run has none and must reach the same optimum.
  EXPECT_NEAR(f.objval(), k.optimum, 1e-6);
}

// Constraints known only to the callback: of each pair (2k, 2k + 1) at most
// one item, added as a cut when a candidate breaks it.
double pairs_by_enumeration(const Knapsack &k) {
  // Each pair has three states, none, item 2p or item 2p + 1, so code is read as a base-3 number
  // with one digit per pair. For 22 items there are 11 pairs and 3^11 = 177147 codes; a digit of 2
  // at pair p selects j = 2p + 1. When n is odd, the last item is never taken.
  const int pairs = static_cast<int>(k.value.size()) / 2;
  double best = 0;
  long total = 1;
  for (int p = 0; p < pairs; ++p) total *= 3;
  for (long code = 0; code < total; ++code) {
    long c = code;
    double v = 0, w = 0;
    for (int p = 0; p < pairs; ++p, c /= 3) {
      if (c % 3 == 0) continue;
      const int j = 2 * p + static_cast<int>(c % 3) - 1;
      v += k.value[j];
      w += k.weight[j];
    }
    if (w <= k.capacity) best = std::max(best, v);
  }
  return best;
}

class Lazy : public ::testing::TestWithParam<unsigned> {};

TEST_P(Lazy, CutsAtMipsolReachTheTrueOptimum) {
  const Knapsack k = knapsack(22, GetParam());
  Fixture f;
  build(f, k);
  int rejected = 0;
  ASSERT_EQ(f.optimize([&](void *cb, int where) {
    // Cuts are added only against candidates, at MIPSOL.
    if (where != TVX_CB_MIPSOL) return 0;
    const std::vector<double> x = get_array(cb, where, TVX_CB_MIP_SOL, 22);
    for (int j = 0; j < 22; j += 2) {
      // Binaries, so a sum above 1.5 means both items of the pair are at 1, even with values a
      // little off the integers.
      if (x[j] + x[j + 1] > 1.5) {
        const int ind[] = {j, j + 1};
        const double val[] = {1, 1};
        // Each broken pair gets x_j + x_{j+1} <= 1, and the call is expected to return
        // TVX_ERROR_OKAY.
        EXPECT_EQ(TVXcbcut(cb, 2, ind, val, '<', 1), TVX_ERROR_OKAY);
        ++rejected;
      }
    }
    return 0;
  }),
            TVX_ERROR_OKAY);
  // At least one candidate broke a pair, so the cuts did steer the search.
  EXPECT_GT(rejected, 0);
  // The optimum is the brute-force one under the pair constraints, which can lie below k.optimum.
  EXPECT_NEAR(f.objval(), pairs_by_enumeration(k), 1e-6);
  const std::vector<double> x = f.x(22);
  for (int j = 0; j < 22; j += 2) EXPECT_LE(x[j] + x[j + 1], 1 + 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Lazy, ::testing::Values(1u, 2u, 3u, 4u));

// ---- Queries ------------------------------------------------------------------

// What each code answers at each where: OKAY, or CB_INVALID_WHERE for the
// node's own data outside MIPNODE.
TEST(Queries, AvailabilityPerWhere) {
  const Knapsack k = knapsack(12, 3);
  Fixture f;
  build(f, k);
  // The codes that describe the node itself; everywhere but MIPNODE they must be refused with
  // CB_INVALID_WHERE.
  const int node_only[] = {TVX_CB_MIP_RELVAL, TVX_CB_MIP_RELPRE, TVX_CB_MIP_RELRDCPRE,
                           TVX_CB_MIP_LB,     TVX_CB_MIP_UB,     TVX_CB_MIP_REL};
  std::vector<int> wheres;
  ASSERT_EQ(f.optimize([&](void *cb, int where) {
    wheres.push_back(where);
    // The PRE codes and the MIP codes are two ranges with a gap between them; on reaching
    // PRE_OBJCONST + 1 the loop jumps to MIP_OBJBST. This relies on PRE_NUMVARS <= PRE_OBJCONST <
    // MIP_OBJBST <= MIP_REL.
    for (int what = TVX_CB_PRE_NUMVARS; what <= TVX_CB_MIP_REL; ++what) {
      if (what == TVX_CB_PRE_OBJCONST + 1) what = TVX_CB_MIP_OBJBST;
      double buffer[2] = {0, 0};  // big enough for an int, a double or a pointer
      const int rc = TVXcbget(cb, where, what, buffer);
      const bool node =
          std::find(std::begin(node_only), std::end(node_only), what) != std::end(node_only);
      if (what == TVX_CB_MIP_UB + 1) {  // the one gap in the MIP codes
        EXPECT_EQ(rc, TVX_ERROR_CB_INVALID_WHAT);
      } else {
        // Every other code in either range must answer OKAY at every where.
        EXPECT_EQ(rc, node && where != TVX_CB_MIPNODE ? kWhere : TVX_ERROR_OKAY)
            << "what " << what << " where " << where;
      }
    }
    return 0;
  }),
            TVX_ERROR_OKAY);
  // Each of the three wheres came up at least once, so every row of the availability table was
  // checked.
  for (int w : {TVX_CB_MIPSTART, TVX_CB_MIPNODE, TVX_CB_MIPSOL}) {
    EXPECT_NE(std::find(wheres.begin(), wheres.end(), w), wheres.end()) << w;
  }
}

TEST(Queries, RefusalsAndALateCbdata) {
  const Knapsack k = knapsack(10, 5);
  Fixture f;
  build(f, k);
  void *kept = nullptr;
  ASSERT_EQ(f.optimize([&](void *cb, int where) {
    // Every query below is expected to be refused, so neither v nor d is read.
    int v;
    double d;
    // The where passed differs from the call's own, so even a query that is valid everywhere is
    // refused.
    EXPECT_EQ(TVXcbget(cb, where == TVX_CB_MIPSTART ? TVX_CB_MIPSOL : TVX_CB_MIPSTART,
                       TVX_CB_MIP_SOLCNT, &v),
              kWhere);
    // 999 and -1 lie outside every what code, in either type of buffer.
    EXPECT_EQ(TVXcbget(cb, where, 999, &v), TVX_ERROR_CB_INVALID_WHAT);
    EXPECT_EQ(TVXcbget(cb, where, -1, &d), TVX_ERROR_CB_INVALID_WHAT);
    // A null output pointer and a null cbdata are both argument errors.
    EXPECT_EQ(TVXcbget(cb, where, TVX_CB_MIP_SOLCNT, nullptr), kArg);
    EXPECT_EQ(TVXcbget(nullptr, where, TVX_CB_MIP_SOLCNT, &v), kArg);
    // A cbdata kept from an earlier call is refused in this one.
    if (kept != nullptr) {
      EXPECT_EQ(TVXcbget(kept, where, TVX_CB_MIP_SOLCNT, &v), kArg);
    }
    // kept always holds the cbdata of the latest call.
    kept = cb;
    return 0;
  }),
            TVX_ERROR_OKAY);
  int v;
  // After TVXoptimize has returned, the last cbdata is refused by both a query and a cut.
  EXPECT_EQ(TVXcbget(kept, TVX_CB_MIPNODE, TVX_CB_MIP_SOLCNT, &v), kArg);
  const int ind[] = {0};
  const double val[] = {1};
  EXPECT_EQ(TVXcbcut(kept, 1, ind, val, '<', 1), kArg);
}

// The presolved space: the model's columns first, then the engine's (here
// an indicator's slack); the model's arrays are the first part.
TEST(Queries, PresolvedSpaceExtendsTheModel) {
  Fixture f;
  // Minimize x0 + 2 x1 + 3 x2 with x0 binary, x1 and x2 in [0, 10], and x1 + x2 >= 2; the
  // indicator says that x0 = 1 forces x1 <= 0.5.
  f.vars({1, 2, 3}, {0, 0, 0}, {1, 10, 10}, "BCC");
  f.row({1, 2}, {1, 1}, 2, TVX_INFINITY);
  const int ind[] = {1};
  const double val[] = {1};
  ASSERT_EQ(TVXaddgenconstrIndicator(f.model, nullptr, 0, 1, 1, ind, val, '<', 0.5),
            TVX_ERROR_OKAY);
  ASSERT_EQ(f.optimize([&](void *cb, int where) {
    const int columns = get_int(cb, where, TVX_CB_PRE_NUMVARS);
    // The indicator makes the engine add columns beyond the model's three.
    EXPECT_GT(columns, 3);
    const std::vector<double> obj = get_array(cb, where, TVX_CB_PRE_OBJ, columns);
    EXPECT_EQ(std::vector<double>(obj.begin(), obj.begin() + 3), (std::vector<double>{1, 2, 3}));
    const int nnz = get_int(cb, where, TVX_CB_PRE_NUMNZS);
    int *starts = nullptr;
    EXPECT_EQ(TVXcbget(cb, where, TVX_CB_PRE_STARTS, &starts), TVX_ERROR_OKAY);
    EXPECT_NE(starts, nullptr);
    // Returning here keeps the code below from dereferencing a null starts after the failed
    // expectation.
    if (starts == nullptr) return 0;
    EXPECT_EQ(starts[0], 0);
    // starts has one entry per column plus one: it opens at 0 and closes at the number of
    // nonzeros.
    EXPECT_EQ(starts[columns], nnz);
    if (where == TVX_CB_MIPNODE) {
      const std::vector<double> rel = get_array(cb, where, TVX_CB_MIP_RELPRE, columns);
      const std::vector<double> model = get_array(cb, where, TVX_CB_MIP_REL, 3);
      // The relaxation in model space is the first three entries of the one in the presolved
      // space.
      EXPECT_EQ(std::vector<double>(rel.begin(), rel.begin() + 3), model);
    }
    return 0;
  }),
            TVX_ERROR_OKAY);
  EXPECT_NEAR(f.objval(), 4, 1e-6);  // the indicator leaves x0 = 0: y + z >= 2 at cost 2
}

// A second thread may make the calls while the callback waits.
TEST(Queries, FromAnotherThreadDuringTheCall) {
  const Knapsack k = knapsack(10, 9);
  Fixture f;
  build(f, k);
  int calls = 0;
  ASSERT_EQ(f.optimize([&](void *cb, int where) {
    int v = -1;
    // The query runs on another thread, using the same cbdata, while the callback's thread waits
    // in join; it must answer the knapsack's 10 columns.
    std::thread([&] {
      EXPECT_EQ(TVXcbget(cb, where, TVX_CB_PRE_NUMVARS, &v), TVX_ERROR_OKAY);
    }).join();
    EXPECT_EQ(v, 10);
    ++calls;
    return 0;
  }),
            TVX_ERROR_OKAY);
  EXPECT_GT(calls, 0);
}

// ---- Submissions ------------------------------------------------------------------

struct BadCall {
  const char *name;
  int (*run)(void *cb);
};

// Shared arrays for the bad calls: kBadInd's 12 is one past the last column of the 12-item
// knapsack, and kNanVal has a NaN coefficient.
const int kInd[] = {0, 1};
const double kVal[] = {1, 1};
const int kBadInd[] = {0, 12};
const double kNanVal[] = {1, kNaN};

// Each call differs from a valid one in a single argument, so the whole submission must be checked
// before any of it is taken.
const BadCall kBadCalls[] = {
    {"cut: negative count", [](void *cb) { return TVXcbcut(cb, -1, kInd, kVal, '<', 1); }},
    {"cut: null arrays", [](void *cb) { return TVXcbcut(cb, 2, nullptr, kVal, '<', 1); }},
    {"cut: index past the end", [](void *cb) { return TVXcbcut(cb, 2, kBadInd, kVal, '<', 1); }},
    {"cut: NaN coefficient", [](void *cb) { return TVXcbcut(cb, 2, kInd, kNanVal, '<', 1); }},
    {"cut: NaN side", [](void *cb) { return TVXcbcut(cb, 2, kInd, kVal, '<', kNaN); }},
    {"cut: unknown sense", [](void *cb) { return TVXcbcut(cb, 2, kInd, kVal, 'L', 1); }},
    {"presolved cut: index past the end",
     [](void *cb) {
       // A negative index into the presolved space.
       const int ind[] = {-1};
       return TVXcbcutp(cb, 1, ind, kVal, '<', 1);
     }},
    {"branch: negative index", [](void *cb) { return TVXcbbranch(cb, -1, 1, 0.5); }},
    {"branch: index past the end", [](void *cb) { return TVXcbbranch(cb, 12, 1, 0.5); }},
    {"branch: NaN value", [](void *cb) { return TVXcbbranch(cb, 0, 1, kNaN); }},
    {"presolved branch: past the end", [](void *cb) { return TVXcbbranchp(cb, 99, 1, 0.5); }},
    {"solution: null", [](void *cb) { return TVXcbsolution(cb, nullptr, nullptr); }},
    {"solution: infinite value",
     [](void *cb) {
       std::vector<double> x(12, 0);
       // One infinite entry in an otherwise full point of 12 columns.
       x[3] = INFINITY;
       return TVXcbsolution(cb, x.data(), nullptr);
     }},
};

TEST(Submissions, CheckedWholeBeforeAnythingIsTaken) {
  const Knapsack k = knapsack(12, 11);
  Fixture f;
  build(f, k);
  ASSERT_EQ(f.optimize([&](void *cb, int where) {
    if (where != TVX_CB_MIPNODE) return 0;
    // The optimum below is unchanged, so no bad call left anything in the search.
    for (const BadCall &c : kBadCalls) EXPECT_EQ(c.run(cb), kBad) << c.name;
    return 0;
  }),
            TVX_ERROR_OKAY);
  EXPECT_NEAR(f.objval(), k.optimum, 1e-6);
}

// x0 + x1 + x2 <= 2 over binaries, max x0 + 2 x1 + 3 x2 (optimum 5 at
// (0, 1, 1)).
void small(Fixture &f) {
  // The small model is used by the cut, solution, nested-solve and change tests.
  f.vars({1, 2, 3}, {0, 0, 0}, {1, 1, 1}, "BBB");
  f.row({0, 1, 2}, {1, 1, 1}, -TVX_INFINITY, 2);
  f.maximize();
}

TEST(Cuts, ResultsSayWhatHappened) {
  Fixture f;
  small(f);
  std::vector<int> results;
  bool done = false;
  ASSERT_EQ(f.optimize([&](void *cb, int where) {
    // Only the first MIPSOL submits anything.
    if (done || where != TVX_CB_MIPSOL) return 0;
    done = true;
    const int one[] = {0}, two[] = {1, 2};
    const double val[] = {1, 1};
    // The first three cuts remove no point within the bounds, so they are declined. The fourth, x0
    // = 0, removes points but keeps the optimum (0, 1, 1), so it is taken and the optimum stays 5.
    results = {
        TVXcbcut(cb, 1, one, val, '<', 5),       // every point
        TVXcbcut(cb, 0, nullptr, val, '>', -1),  // an empty row that always holds
        TVXcbcut(cb, 2, two, val, '<', 2),       // holds everywhere already
        TVXcbcut(cb, 1, one, val, '=', 0),       // valid, taken
    };
    return 0;
  }),
            TVX_ERROR_OKAY);
  EXPECT_EQ(results,
            (std::vector<int>{TVX_CB_DECLINED, TVX_CB_DECLINED, TVX_CB_DECLINED, TVX_CB_ACCEPTED}));
  EXPECT_NEAR(f.objval(), 5, 1e-6);
}

// A row that nothing within the bounds satisfies is incorrect, and as the
// same row up front, it leaves the model infeasible.
TEST(Cuts, OneThatNothingSatisfiesIsIncorrectAndKept) {
  const int one[] = {0};
  const double val[] = {1};
  // With n = 0 the arrays are never read, and the row is 0 <= -1.
  for (int n : {1, 0}) {  // x0 <= -1; an empty row 0 <= -1
    Fixture f;
    small(f);
    int result = -100;
    ASSERT_EQ(f.optimize([&](void *cb, int where) {
      // The -100 sentinel limits the cut to the first MIPSOL.
      if (result == -100 && where == TVX_CB_MIPSOL) result = TVXcbcut(cb, n, one, val, '<', -1);
      return 0;
    }),
              TVX_ERROR_OKAY);
    EXPECT_EQ(result, TVX_CB_INCORRECT) << n;
    // An incorrect cut is still kept, so the run ends infeasible, as the same row given up front
    // would.
    EXPECT_EQ(f.status(), TVX_STATUS_INFEASIBLE) << n;
  }
}

// The empty knapsack given at MIPSTART makes sure of an incumbent at the
// root (heuristics may have found better ones since).
TEST(Cuts, OneThatCutsOffTheIncumbentIsRefused) {
  const Knapsack k = knapsack(24, 13);
  Fixture f;
  build(f, k);
  int result = -100, count = -1, again = -100;
  double best = kNaN, again_obj = kNaN;
  ASSERT_EQ(f.optimize([&](void *cb, int where) {
    if (where == TVX_CB_MIPSTART) {
      EXPECT_EQ(TVXcbsolution(cb, std::vector<double>(24, 0.0).data(), nullptr), TVX_CB_ACCEPTED);
    }
    // Only the first MIPNODE acts.
    if (where != TVX_CB_MIPNODE || result != -100) return 0;
    count = get_int(cb, where, TVX_CB_MIP_SOLCNT);
    best = get_dbl(cb, where, TVX_CB_MIP_OBJBST);
    // At MIPNODE, MIP_SOL gives the incumbent.
    const std::vector<double> x = get_array(cb, where, TVX_CB_MIP_SOL, 24);
    // Not all of the incumbent's items.
    std::vector<int> ind;
    for (int j = 0; j < 24; ++j) {
      if (x[j] > 0.5) ind.push_back(j);
    }
    const std::vector<double> val(ind.size(), 1.0);
    // The cut limits the incumbent's items to one fewer than it has, so it cuts off the incumbent:
    // items {3, 7, 9} give x3 + x7 + x9 <= 2. An empty incumbent gives 0 <= -1, which nothing
    // satisfies, so that is refused as well.
    result = TVXcbcut(cb, static_cast<int>(ind.size()), ind.data(), val.data(), '<',
                      static_cast<double>(ind.size()) - 1);
    again = TVXcbsolution(cb, x.data(), &again_obj);  // no better than itself
    return 0;
  }),
            TVX_ERROR_OKAY);
  EXPECT_GE(count, 1);
  EXPECT_EQ(result, TVX_CB_INCORRECT);
  EXPECT_EQ(again, TVX_CB_DECLINED);
  // A declined solution still reports its objective, here the incumbent's own.
  EXPECT_EQ(again_obj, best);
  EXPECT_NEAR(f.objval(), k.optimum, 1e-6);
}

TEST(Solutions, GivenAtMipnodeBecomesTheIncumbent) {
  const Knapsack k = knapsack(24, 13);
  Fixture f;
  build(f, k);
  // The optimum by a search without callback.
  ASSERT_EQ(f.optimize(), TVX_ERROR_OKAY);
  // The optimal packing from the run without callback, used to build the partial point.
  const std::vector<double> best = f.x(24);
  std::vector<int> results;
  std::vector<double> objvals;
  std::vector<std::pair<int, double>> after;  // (where, best objective) after the gift
  bool given = false;
  ASSERT_EQ(f.optimize([&](void *cb, int where) {
    // After the gift, every later call records its where and its best objective.
    if (given) after.push_back({where, get_dbl(cb, where, TVX_CB_MIP_OBJBST)});
    if (given || where != TVX_CB_MIPNODE) return 0;
    given = true;
    double obj = 0;
    // TVX_UNDEFINED marks an entry the library is to complete.
    std::vector<double> bad(24, 0), fractional(24, 0), partial(24, TVX_UNDEFINED);
    for (int j = 0; j < 24; ++j) bad[j] = 1;  // breaks the capacity
    fractional[0] = 0.5;
    for (int j = 0; j < 24; ++j) {
      // Items outside the optimum are fixed at 0; the others are left open.
      if (best[j] < 0.5) partial[j] = 0;  // the others left to the completion
    }
    // Taking all 24 items breaks the capacity, and x0 = 0.5 is not integral, so both points are
    // incorrect.
    results.push_back(TVXcbsolution(cb, bad.data(), &obj));
    results.push_back(TVXcbsolution(cb, fractional.data(), &obj));
    // Only the items left out are given: the completion packs the others.
    results.push_back(TVXcbsolution(cb, partial.data(), &obj));
    objvals.push_back(obj);
    // The empty knapsack, which is always feasible.
    results.push_back(TVXcbsolution(cb, std::vector<double>(24, 0).data(), &obj));
    objvals.push_back(obj);
    return 0;
  }),
            TVX_ERROR_OKAY);
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(results[0], TVX_CB_INCORRECT);
  EXPECT_EQ(results[1], TVX_CB_INCORRECT);
  EXPECT_EQ(results[2], TVX_CB_ACCEPTED);  // nothing is found before the first node's first round
  EXPECT_NEAR(objvals[0], k.optimum, 1e-6);
  // The empty knapsack is feasible: 0 unless something better came first.
  EXPECT_TRUE(results[3] == TVX_CB_ACCEPTED || results[3] == TVX_CB_DECLINED) << results[3];
  // obj is 0 whether that point was accepted or declined.
  EXPECT_EQ(objvals[1], 0);
  // MIPSOL follows with the gift.
  ASSERT_FALSE(after.empty());
  const auto sol = std::find_if(after.begin(), after.end(),
                                [](const std::pair<int, double> &e) { return e.first == 4; });
  ASSERT_NE(sol, after.end());
  EXPECT_NEAR(sol->second, k.optimum, 1e-6);
  EXPECT_NEAR(f.objval(), k.optimum, 1e-6);
}

TEST(Solutions, PartialIsCompleted) {
  Fixture f;
  small(f);
  std::vector<int> results;
  std::vector<double> objvals;
  ASSERT_EQ(f.optimize([&](void *cb, int where) {
    if (where != TVX_CB_MIPSTART) return 0;
    double obj = 0;
    // x2 = 1 given, x0 and x1 completed (the LP takes x1 = 1): 5.
    const double partial[] = {TVX_UNDEFINED, TVX_UNDEFINED, 1};
    results.push_back(TVXcbsolution(cb, partial, &obj));
    objvals.push_back(obj);
    // x0 = x1 = x2 = 1 breaks the row: no completion.
    const double full[] = {1, 1, 1};
    results.push_back(TVXcbsolution(cb, full, &obj));
    objvals.push_back(obj);
    return 0;
  }),
            TVX_ERROR_OKAY);
  EXPECT_EQ(results, (std::vector<int>{TVX_CB_ACCEPTED, TVX_CB_INCORRECT}));
  EXPECT_NEAR(objvals[0], 5, 1e-6);
  // For an incorrect point obj is set to TVX_UNDEFINED.
  EXPECT_EQ(objvals[1], TVX_UNDEFINED);
  EXPECT_NEAR(f.objval(), 5, 1e-6);
}

// ---- Branching ------------------------------------------------------------------

TEST(Branch, RequestAtTheRootIsTheFirstSplit) {
  const Knapsack k = knapsack(40, 17);
  Fixture f;
  build(f, k);
  f.param("MIP/GapRel", 0);
  f.param("MIP/GapAbs", 0);
  int chosen = -1;
  int asked = -100, outside = -100;
  std::vector<std::pair<double, double>> children;
  ASSERT_EQ(f.optimize([&](void *cb, int where) {
    // Between the accepted request and the first child node, a branch asked for at MIPSOL must be
    // declined.
    if (where == TVX_CB_MIPSOL && asked == TVX_CB_ACCEPTED && children.empty()) {
      EXPECT_EQ(TVXcbbranch(cb, chosen, 1, 0.5), TVX_CB_DECLINED);  // not at MIPSOL
    }
    if (where != TVX_CB_MIPNODE) return 0;
    const int depth = get_int(cb, where, TVX_CB_MIP_DEPTH);
    if (asked == -100 && depth == 0) {
      // A variable the node leaves free, fractional or not.
      const std::vector<double> lb = get_array(cb, where, TVX_CB_MIP_LB, 40);
      const std::vector<double> ub = get_array(cb, where, TVX_CB_MIP_UB, 40);
      // The first column that the root leaves free.
      for (int j = 0; j < 40 && chosen < 0; ++j) {
        if (lb[j] < ub[j]) chosen = j;
      }
      outside = TVXcbbranch(cb, chosen, -1, 3.5);  // no split in [0, 1] there
      // Splitting at 0.5 in [0, 1] gives children with the column at 0 and at 1.
      asked = TVXcbbranch(cb, chosen, -1, 0.5);
    } else if (asked == TVX_CB_ACCEPTED && depth == 1) {
      const std::vector<double> lb = get_array(cb, where, TVX_CB_MIP_LB, 40);
      const std::vector<double> ub = get_array(cb, where, TVX_CB_MIP_UB, 40);
      // Each depth-1 node's bounds on the chosen column are recorded; the check below expects them
      // equal, so each child has it fixed.
      children.push_back({lb[chosen], ub[chosen]});
    }
    return 0;
  }),
            TVX_ERROR_OKAY);
  EXPECT_EQ(outside, TVX_CB_INCORRECT);
  ASSERT_EQ(asked, TVX_CB_ACCEPTED);
  ASSERT_FALSE(children.empty());
  for (const auto &b : children) EXPECT_EQ(b.first, b.second) << b.first << " " << b.second;
  EXPECT_NEAR(f.objval(), k.optimum, 1e-6);
}

TEST(Branch, OnAContinuousVariableIsNotTaken) {
  Fixture f;
  // Minimize x0 + x1 with x0 integer, x1 continuous and x0 + x1 >= 2.5; the optimum is 2.5.
  f.vars({1, 1}, {0, 0}, {4, 4}, "IC");
  f.row({0, 1}, {1, 1}, 2.5, TVX_INFINITY);
  std::vector<int> results;
  ASSERT_EQ(f.optimize([&](void *cb, int where) {
    if (where != TVX_CB_MIPNODE || !results.empty()) return 0;
    // Column 1 is continuous both in the model and in the presolved space, so a branch on it is
    // declined either way.
    results = {TVXcbbranch(cb, 1, 1, 1.5), TVXcbbranchp(cb, 1, 1, 1.5)};
    return 0;
  }),
            TVX_ERROR_OKAY);
  EXPECT_EQ(results, (std::vector<int>{TVX_CB_DECLINED, TVX_CB_DECLINED}));
  EXPECT_NEAR(f.objval(), 2.5, 1e-6);
}

// ---- Stopping -------------------------------------------------------------------

struct StopCase {
  const char *name;
  int where;   // where the callback stops the solve
  int result;  // what it returns there
  int code;    // what TVXoptimize returns
};

class Stop : public ::testing::TestWithParam<StopCase> {};

// After the callback's stop, no further callback call may come (after stays 0).
TEST_P(Stop, TheResultEndsTheSolveAtOnce) {
  const StopCase &c = GetParam();
  const Knapsack k = knapsack(40, 21);
  Fixture f;
  build(f, k);
  int after = 0;
  bool stopped = false;
  EXPECT_EQ(f.optimize([&](void *, int where) {
    if (stopped) {
      ++after;
      return 0;
    }
    if (where != c.where) return 0;
    stopped = true;
    return c.result;
  }),
            c.code);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(after, 0);
  const int status = f.status();
  // SUB_OPTIMAL when the run had an incumbent, UNKNOWN otherwise; in either case the incumbent is
  // at most the optimum.
  EXPECT_TRUE(status == TVX_STATUS_SUB_OPTIMAL || status == TVX_STATUS_UNKNOWN) << status;
  if (status == TVX_STATUS_SUB_OPTIMAL) {
    EXPECT_LE(f.objval(), k.optimum + 1e-6);
  }
}

// -9002 ends the solve with ABORT_CTRL_C, -1 and a positive 3 end it with ERROR, and -5002 comes
// back as it was returned.
INSTANTIATE_TEST_SUITE_P(
    Results, Stop,
    ::testing::Values(StopCase{"AbortAtStart", TVX_CB_MIPSTART, -9002, TVX_ERROR_ABORT_CTRL_C},
                      StopCase{"AbortAtNode", TVX_CB_MIPNODE, -9002, TVX_ERROR_ABORT_CTRL_C},
                      StopCase{"AbortAtSolution", TVX_CB_MIPSOL, -9002, TVX_ERROR_ABORT_CTRL_C},
                      StopCase{"ErrorAtNode", TVX_CB_MIPNODE, -1, TVX_ERROR_ERROR},
                      StopCase{"OwnCodeAtNode", TVX_CB_MIPNODE, -5002, -5002},
                      StopCase{"PositiveAtNode", TVX_CB_MIPNODE, 3, TVX_ERROR_ERROR}),
    [](const auto &case_info) { return std::string(case_info.param.name); });

// Stopping at the first MIPSOL keeps that candidate as the result, so ObjVal equals what the
// callback saw.
TEST(Stop, AfterAnIncumbentItIsKept) {
  const Knapsack k = knapsack(40, 23);
  Fixture f;
  build(f, k);
  double seen = kNaN;
  EXPECT_EQ(f.optimize([&](void *cb, int where) {
    if (where != TVX_CB_MIPSOL) return 0;
    seen = get_dbl(cb, where, TVX_CB_MIP_OBJBST);
    return -9002;
  }),
            TVX_ERROR_ABORT_CTRL_C);
  ASSERT_EQ(f.status(), TVX_STATUS_SUB_OPTIMAL);
  EXPECT_NEAR(f.objval(), seen, 1e-6);
}

TEST(Nested, ASolveInsideTheCallbackIsRefused) {
  Fixture f, other;
  small(f);
  small(other);
  std::vector<int> results;
  ASSERT_EQ(f.optimize([&](void *, int where) {
    if (where != TVX_CB_MIPSTART) return 0;
    // A solve of the model itself, a solve of another model and an IIS search are all refused
    // while the callback runs.
    results = {TVXoptimize(f.model), TVXoptimize(other.model), TVXcomputeIIS(other.model)};
    return 0;
  }),
            TVX_ERROR_OKAY);
  EXPECT_EQ(results, (std::vector<int>{kWhere, kWhere, kWhere}));
  // Outside the callback the other model solves.
  EXPECT_EQ(other.optimize(), TVX_ERROR_OKAY);
}

// ---- Changes during the run ---------------------------------------------------------

// A change made while the search runs, from the callback itself or from
// another thread: the result of the old problem is dropped and the call
// says so; names and MIP starts are no change of the problem.
struct ChangeCase {
  const char *name;
  int (*change)(TVXmodel *);
  int result;  // what the callback returns after the change
  int code;    // what TVXoptimize returns
};

// Setting x2 <= 0 changes the problem: the optimum falls from 5 to 3, at x0 = x1 = 1.
int bound(TVXmodel *m) {
  const int j = 2;
  const double ub = 0;
  return TVXsetdblattrlist(m, "UB", 1, &j, &ub);
}

int bound_from_a_thread(TVXmodel *m) {
  int rc = -1;
  // The join makes sure the change is done, and rc set, before the callback returns.
  std::thread([&] { rc = bound(m); }).join();
  return rc;
}

int rename_var(TVXmodel *m) {
  const int j = 0;
  const char *name = "renamed";
  return TVXsetstrattrlist(m, "VarName", 1, &j, &name);
}

int start(TVXmodel *m) {
  const int j = 0;
  const double one = 1;
  return TVXsetdblattrlist(m, "Start", 1, &j, &one);
}

class Change : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(Change, OnlyAChangeOfTheProblemDropsTheResult) {
  const ChangeCase &c = GetParam();
  Fixture f;
  small(f);  // max x0 + 2 x1 + 3 x2, x0 + x1 + x2 <= 2: 5
  bool changed = false;
  EXPECT_EQ(f.optimize([&](void *, int where) {
    // The change is made once, at the first MIPSTART.
    if (changed || where != TVX_CB_MIPSTART) return 0;
    changed = true;
    EXPECT_EQ(c.change(f.model), TVX_ERROR_OKAY);
    return c.result;
  }),
            c.code);
  ASSERT_TRUE(changed);
  // A dropped result leaves status UNKNOWN and no ObjVal, and a new solve takes in the changed
  // bound.
  if (c.code != TVX_ERROR_OKAY) {
    EXPECT_EQ(f.status(), TVX_STATUS_UNKNOWN);
    double v = kNaN;
    EXPECT_EQ(TVXgetdblattr(f.model, "ObjVal", &v), TVX_ERROR_NO_SOLN);
    // Solved again, the changed problem (x2 <= 0) gives its own optimum.
    EXPECT_EQ(f.optimize(), TVX_ERROR_OKAY);
    EXPECT_NEAR(f.objval(), 3, 1e-9);
  } else {
    EXPECT_NEAR(f.objval(), 5, 1e-9);
  }
}

// A stop after a change gives NO_SOLN like a finished run, since run_on_snapshot discards stopped
// results too; an error is returned as it came.
INSTANTIATE_TEST_SUITE_P(
    Cases, Change,
    ::testing::Values(ChangeCase{"Bound", bound, 0, TVX_ERROR_NO_SOLN},
                      ChangeCase{"BoundFromAThread", bound_from_a_thread, 0, TVX_ERROR_NO_SOLN},
                      ChangeCase{"BoundThenStop", bound, -9002, TVX_ERROR_NO_SOLN},
                      ChangeCase{"BoundThenError", bound, -1, TVX_ERROR_ERROR},
                      ChangeCase{"Name", rename_var, 0, TVX_ERROR_OKAY},
                      ChangeCase{"Start", start, 0, TVX_ERROR_OKAY}),
    [](const auto &case_info) { return std::string(case_info.param.name); });

TEST(Change, DuringAnIisSearchDropsIt) {
  Fixture f;
  // x0 + x1 >= 2 and x0 + x1 + x2 <= 1 over binaries have no point in common.
  f.vars({0, 0, 0}, {0, 0, 0}, {1, 1, 1}, "BBB");
  f.row({0, 1}, {1, 1}, 2, TVX_INFINITY);
  f.row({0, 1, 2}, {1, 1, 1}, -TVX_INFINITY, 1);
  Body change;
  // Registered before the Body is assigned; the Body is only read once TVXcomputeIIS calls the
  // callback.
  ASSERT_EQ(TVXsetcallbackfunc(f.model, trampoline, &change), TVX_ERROR_OKAY);
  bool changed = false;
  change = [&](void *, int) {
    if (!changed) {
      EXPECT_EQ(bound(f.model), TVX_ERROR_OKAY);
    }
    changed = true;
    return 0;
  };
  EXPECT_EQ(TVXcomputeIIS(f.model), TVX_ERROR_IIS_NO_SOLN);
  EXPECT_TRUE(changed);
  int in = -1;
  const int row = 0;
  // The changed model drops the IIS too, so IISConstr is refused.
  EXPECT_EQ(TVXgetintattrlist(f.model, "IISConstr", 1, &row, &in), TVX_ERROR_IIS_NO_SOLN);
}

// ---- IIS --------------------------------------------------------------------------

TEST(Iis, CalledDuringTheFeasibilitySolves) {
  Fixture f;
  f.vars({0, 0, 0}, {0, 0, 0}, {1, 1, 1}, "BBB");
  f.row({0, 1}, {1, 1}, 2, TVX_INFINITY);
  f.row({0, 1, 2}, {1, 1, 1}, -TVX_INFINITY, 1);  // with the row above: no point
  // x2 <= 1 holds for any binary, so it plays no part in the conflict.
  f.row({2}, {1}, -TVX_INFINITY, 1);
  Body count;
  int calls = 0;
  ASSERT_EQ(TVXsetcallbackfunc(f.model, trampoline, &count), TVX_ERROR_OKAY);
  count = [&](void *, int) {
    ++calls;
    return 0;
  };
  ASSERT_EQ(TVXcomputeIIS(f.model), TVX_ERROR_OKAY);
  EXPECT_GT(calls, 0);
  int in = -1;
  const int row = 0;
  ASSERT_EQ(TVXgetintattrlist(f.model, "IISConstr", 1, &row, &in), TVX_ERROR_OKAY);
  // Row 0 belongs to the IIS.
  EXPECT_EQ(in, 1);

  // Assigning the Body through the same registered pointer changes the callback without
  // registering it again; -9002 stops the IIS search with ABORT_CTRL_C.
  count = [&](void *, int) { return -9002; };
  EXPECT_EQ(TVXcomputeIIS(f.model), TVX_ERROR_ABORT_CTRL_C);
}

// ---- SIGINT -----------------------------------------------------------------------

// A market split (Cornuejols-Dawande) with slacks: always feasible, hard
// to prove optimal, so the search runs until it is stopped.
void market_split(Fixture &f) {
  // 4 equality rows over 30 binaries with coefficients 0 to 99; each row has a pair of slacks, +1
  // and -1, and only the slacks carry costs.
  const int m = 4, n = 30;
  unsigned seed = 99;
  std::vector<double> obj(n + 2 * m, 0), lb(n + 2 * m, 0), ub(n + 2 * m, TVX_INFINITY);
  std::string types(n, 'B');
  types += std::string(static_cast<std::size_t>(2 * m), 'C');
  for (int j = 0; j < n; ++j) ub[j] = 1;
  for (int j = n; j < n + 2 * m; ++j) obj[j] = 1;
  f.vars(obj, lb, ub, types);
  for (int i = 0; i < m; ++i) {
    std::vector<int> ind;
    std::vector<double> val;
    double sum = 0;
    for (int j = 0; j < n; ++j) {
      seed = seed * 1103515245u + 12345u;
      const double a = static_cast<double>((seed >> 8) % 100u);
      ind.push_back(j);
      val.push_back(a);
      sum += a;
    }
    ind.push_back(n + 2 * i);
    val.push_back(1);
    ind.push_back(n + 2 * i + 1);
    val.push_back(-1);
    // Each row asks for half its coefficient sum, rounded down, and the slacks take up whatever
    // the binaries miss.
    f.row(ind, val, std::floor(sum / 2), std::floor(sum / 2));
  }
}

// Installs a SIGINT handler for its lifetime and puts the previous one back on destruction.
class SigintGuard {
 public:
  explicit SigintGuard(void (*handler)(int)) {
    // Zero-initialized, so sa_flags is 0.
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &previous_);
  }
  ~SigintGuard() { sigaction(SIGINT, &previous_, nullptr); }

 private:
  struct sigaction previous_;
};

// Counts calls of the test's own handler; atomic, because the handler runs on signal delivery.
std::atomic<int> g_test_handler_calls{0};
void test_handler(int) { g_test_handler_calls.fetch_add(1); }

// Passing a null new action only reads the handler in place.
void (*current_handler())(int) {
  struct sigaction sa;
  sigaction(SIGINT, nullptr, &sa);
  return sa.sa_handler;
}

// Sends SIGINT once the library has taken it from the test's handler, the
// point a run is sure to reach; gives up when the run ends first.
std::thread send_sigint_to_the_run(const std::atomic<bool> &ended,
                                   std::chrono::milliseconds after = {}) {
  // Waits until the handler is no longer the test's, which means the library has installed its
  // own. ended is read by reference, so the caller must join the thread before ended goes out of
  // scope.
  return std::thread([&ended, after] {
    while (current_handler() == &test_handler) {
      if (ended) return;
      std::this_thread::yield();
    }
    std::this_thread::sleep_for(after);
    // Sent to the whole process, after the optional delay.
    kill(getpid(), SIGINT);
  });
}

struct InterruptCase {
  const char *name;
  bool callback;  // with one the search is CBC's, else HiGHS's
};

class Interrupt : public ::testing::TestWithParam<InterruptCase> {};

TEST_P(Interrupt, SigintStopsTheSolveAndTheHandlerIsPutBack) {
  Fixture f;
  market_split(f);
  f.param("MaxTime", 60);
  SigintGuard guard(test_handler);
  g_test_handler_calls = 0;
  std::atomic<bool> ended{false};
  // Well into the search: stopped, it keeps its incumbent.
  std::thread sender = send_sigint_to_the_run(ended, std::chrono::milliseconds(300));
  const auto begin = std::chrono::steady_clock::now();
  // With a callback that does nothing the search is CBC's; without one it is HiGHS's.
  const int rc = GetParam().callback ? f.optimize([](void *, int) { return 0; }) : f.optimize();
  ended = true;
  sender.join();
  EXPECT_EQ(rc, TVX_ERROR_ABORT_CTRL_C);
  // Far below the 60-second MaxTime, so the signal ended the run, not the time limit.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(30));
  const int status = f.status();
  EXPECT_TRUE(status == TVX_STATUS_SUB_OPTIMAL || status == TVX_STATUS_UNKNOWN) << status;
  // The library took the signal; the test's handler is back afterwards.
  EXPECT_EQ(g_test_handler_calls.load(), 0);
  EXPECT_EQ(current_handler(), &test_handler);
  // With the test's handler back in place, a new SIGINT reaches it exactly once.
  kill(getpid(), SIGINT);
  EXPECT_EQ(g_test_handler_calls.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, Interrupt,
                         ::testing::Values(InterruptCase{"Highs", false},
                                           InterruptCase{"CbcWithCallback", true}),
                         [](const auto &case_info) { return std::string(case_info.param.name); });

// A SIGINT sent as soon as the run has taken the signal stops that run: it
// is never counted into the run's starting value.
TEST(Interrupt, SentAsTheRunTakesTheSignal) {
  // With a log file, the run opens it as it starts.
  Fixture f(test_support::temp_path("sigint.log"));
  market_split(f);
  f.param("MaxTime", 30);
  SigintGuard guard(test_handler);
  g_test_handler_calls = 0;
  // Twenty runs, each interrupted as soon as it takes the signal; every one must stop with
  // ABORT_CTRL_C.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::atomic<bool> ended{false};
    std::thread sender = send_sigint_to_the_run(ended);
    const int rc = f.optimize();
    ended = true;
    sender.join();
    ASSERT_EQ(rc, TVX_ERROR_ABORT_CTRL_C);
    // The test's handler is never reached: each signal landed in the run's own handling.
    ASSERT_EQ(g_test_handler_calls.load(), 0);
  }
}

// A process that ignores SIGINT keeps ignoring it during a solve.
TEST(Interrupt, IgnoredStaysIgnored) {
  Fixture f;
  market_split(f);
  f.param("MaxTime", 1);
  // SIGINT is ignored for the whole test.
  SigintGuard guard(SIG_IGN);
  std::thread sender([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(getpid(), SIGINT);
  });
  const int rc = f.optimize();
  sender.join();
  // The ignored signal does not stop the run, which ends at the 1-second limit, and the handler is
  // still SIG_IGN afterwards.
  EXPECT_EQ(rc, TVX_ERROR_ABORT_TIME_LIMIT);
  EXPECT_EQ(current_handler(), SIG_IGN);
}

}  // namespace
