// Solution of the moment equations for one excitation vector. Without new
// unknowns of a loaded structure this is the ordinary symmetric solution;
// the bordered solution with new unknowns is not available yet and stops
// the run with a listing line that says so.
#include "solver/solgf.h"

#include "blocks.h"
#include "listing.h"
#include "solver/factor.h"
#include "units.h"

void solgf(cplx* a, cplx*, cplx*, cplx*, cplx* b, int* pivots, int ns, int, int n, int ms,
           int, int m, int neq, int neq2, int) {
  if (neq2 <= 0) {
    const int f2 = matpar.ngf_case <= 0 ? 14 : 13;
    solves(a, pivots, b, neq, 1, ns, n, ms, m, 13, f2);
    return;
  }
  wlist(3, "(' SOLUTION OF A LOADED STRUCTURE WITH NEW UNKNOWNS IS NOT AVAILABLE YET')");
  error_stop();
}
