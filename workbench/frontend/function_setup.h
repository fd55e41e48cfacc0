// Set-up of one objective function: its default run parameters and decision
// space from a table of 36 entries, the user's editing, the fixed dimension
// counts, the probe count of the "2D GRID" placement, "INFILE.DAT" for the
// antenna problems, the step cap of very high dimensions and the length of
// the decision-space diagonal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "numbers/arrays.h"
#include "numbers/numbers.h"

// One entry of the set-up table. Bounds: axis 1 in [lo1, hi1], axis 2 in
// [lo2, hi2], and every axis in [lo1, hi1] unless two_axes.
struct SetupEntry {
  std::string key;
  int16_t nd;       // default number of dimensions
  bool fixed_nd;    // the default is imposed again after the editing
  int16_t np_nd;    // probes per dimension
  int32_t nt;       // time steps
  Real lo1, hi1;
  bool two_axes;
  Real lo2, hi2;
  bool grid;        // "2D GRID" sets Np = NpNd squared
};

// The 36 entries, in the order of the selection keys; the antenna bounds use
// the constants Pi and PiOver2, so the table is built after they are set.
std::vector<SetupEntry> SetupTable();

// Loads the entry of FunctionName, lets the user edit it, and sets up the
// decision space and its start copies; for every key, caps Nt at 200 above
// 100 dimensions and computes Ldiag.
void SetupFunction(std::string& FunctionName, int16_t& Nd, int16_t& Np, int32_t& Nt, Real& G,
                   Real& DelT, Real& Alpha, Real& Beta, Real& Frep, Array3<Real>& R,
                   Array3<Real>& A, Array2<Real>& M, Array1<Real>& XiMin, Array1<Real>& XiMax,
                   Array1<Real>& XiMinStart, Array1<Real>& XiMaxStart, Real& Ldiag,
                   std::string& InitProbes, std::string& InitAccel, std::string& FrepMode);
