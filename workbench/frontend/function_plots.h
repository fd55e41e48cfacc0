// Pictures of the objective before the run: the Parrott F4 curve and the
// surface of a two-dimensional function; and the removal of the data files
// of the probe-evolution plot.
#pragma once

#include <string>

#include "numbers/arrays.h"
#include "numbers/numbers.h"

// Curve of the one-dimensional Parrott F4 function over XiMin(1)..XiMax(1)
// in the file "ParrottF4" (draws only for that key; R(1, 1, 0) is scratch).
void PlotParrottF4(std::string& FunctionName, Array1<Real>& XiMin, Array1<Real>& XiMax,
                   Array3<Real>& R);

// Surface of a two-dimensional function over its decision space in the file
// "TwoDplot.DAT" (25 by 25 points for the antenna problems, else 100 by 100;
// R(1, 1, 0) and R(1, 2, 0) are scratch); waits until the plotter ends.
void PlotFunctionSurface(std::string& FunctionName, Array1<Real>& XiMin, Array1<Real>& XiMax,
                         Array3<Real>& R);

// Removes the probe data files "P1".."P15" that exist.
void DeleteProbeFiles();
