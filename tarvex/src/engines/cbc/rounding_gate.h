// CBC takes a node's point as a candidate once every integer column lies
// within the integrality tolerance, then rounds those columns, fixes them
// and re-solves the others before it keeps the point. Beside a large
// coefficient (a big-M row, a cut far from 1) rounding a column by less
// than the tolerance moves a row by far more than the primal tolerance, and
// CLP, which judges rows in its scaled terms, may break such a row at its
// own point already: the point kept is then another one, worse or refused,
// and the node it came from is lost with it (x - 1e8 y <= 0 took x = 5 at
// y = 0). The gate calls such a point unsatisfied (so too one that breaks a
// row, or a cut of the pool, net of its integer columns' terms, as
// breaks_rows judges a candidate) and branches on an integer column of the
// row broken the most, relative to its size: the one whose rounding moves
// it most, at the integers either side of its value, else the one of the
// largest coefficient, next to its integer value within finite bounds.
// Each branch shrinks a column's range, so it ends; only where no column
// has finite bounds is one split within infinite ones, whose arms beyond
// its value the search's limits end. A point that is not a candidate yet,
// whose integral columns' rounding already breaks a row, gets that branch
// too, on such a column of finite bounds: CBC's objects branch on the
// fractional ones first, and over integers without finite bounds may never
// reach a candidate.
// A row that breaks only once the columns fixed at the node take their
// values exactly cannot be mended by a branch: CLP holds a fixed basic
// column anywhere within its tolerance (y = 7.4e-9 with y fixed at 0 met
// x - 1e10 y <= 0 at x = 74), and judges a row of wide coefficients in its
// scaled terms. The gate then branches one way, adding the row with its
// fixed columns moved to its sides as a cut of the node, which its subtree
// keeps and CLP meets in the terms of the other columns; a node that has
// that cut already is not given it again.
#ifndef TARVEX_ENGINES_CBC_ROUNDING_GATE_H
#define TARVEX_ENGINES_CBC_ROUNDING_GATE_H

#include <vector>

class CbcModel;
class CbcObject;
class OsiRowCut;

namespace tvx {

// A new gate over the columns j with integer[j]; the caller owns it. Its
// branches act through CBC's integer object of the column, which the model
// must hold by the time it branches. pool: the callback's cuts, which the
// gate judges like rows of the LP (CBC leaves some out of its LPs), or null.
CbcObject *new_rounding_gate(CbcModel *model, std::vector<char> integer,
                             const std::vector<OsiRowCut> *pool);

// Whether a candidate x of model's search breaks a row of its continuous
// LP once the columns that rows hold at the LP's bounds, its integer
// columns rounded, take those bounds: a point CLP met within its tolerance
// that no exact point near it meets (a heuristic's, which no gate judges).
bool breaks_held_rows(const CbcModel &model, const double *x);

// Whether a candidate x of model's search, its integer columns rounded,
// breaks a row of its continuous LP beyond the tolerance allowed for the
// row's side and terms, as the gate judges a node's point, or for what
// remains of them once its integer columns' terms are netted into the side
// (a big-M term that meets the side leaves the small terms to decide).
// Once the LP with the integer columns fixed is infeasible unscaled, CBC's
// check takes CLP's point in its scaled terms, and its own allows 2e-5: at
// z = 0, a heuristic's point broke 35 y - 2.5e9 z - 0.04 x <= -2e-5 by
// 1.7e-6, its terms 1.8e-5, and the optimum, at z = 1, was cut off.
bool breaks_rows(const CbcModel &model, const double *x);
// The same beyond tolerance in place of the LP's primal tolerance.
bool breaks_rows(const CbcModel &model, const double *x, double tolerance);

// Whether the row of terms ind, val (n of them) and sides lb, ub breaks at x
// beyond the tolerance allowed for the side and terms that remain once the
// terms of its settled columns are netted into the side, and beyond their
// rounding (a few ulps): the test breaks_rows makes of a candidate with its
// integer columns rounded, and CheckedClp of an LP with columns fixed.
bool breaks_net_of(const int *ind, const double *val, int n, double lb, double ub, const double *x,
                   const std::vector<char> &settled, double tolerance);

}  // namespace tvx

#endif
