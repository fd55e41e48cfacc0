// Stand-ins for the pictures: each accepts its arguments and draws nothing,
// so that the main sequence runs whole until the plots are drawn for real.
#include "frontend/plots.h"

// Stand-in: writes no settings file.
void WriteGnuplotIni(int16_t&, int16_t&, int16_t&, int16_t&) {}

// Stand-in: draws no probe picture.
void PlotProbes2D(Array3<Real>&, int16_t&, int32_t&, int32_t&, Array1<Real>&, Array1<Real>&,
                  Real&, Real&, int16_t&, int32_t&, std::string&, std::string&, Real&) {}

// Stand-in: draws no curve.
void PlotParrottF4(std::string&, Array1<Real>&, Array1<Real>&, Array3<Real>&) {}

// Stand-in: draws no surface.
void PlotFunctionSurface(std::string&, Array1<Real>&, Array1<Real>&, Array3<Real>&) {}

// Stand-in: deletes nothing.
void DeleteProbeFiles() {}

// Stand-in: shows no box and leaves probe and step as they are.
void ShowBestFitness(int16_t&, int16_t&, int32_t&, Array2<Real>&, Array3<Real>&, int16_t&,
                     int32_t&, std::string&) {}

// Stand-in: draws no plot.
void PlotBestFitness(int16_t&, int16_t&, int32_t&, Real&, Real&, Real&, Real&, Real&,
                     Array2<Real>&, std::string&, std::string&, std::string&, std::string&,
                     Real&) {}

// Stand-in: draws no plot.
void PlotAverageDistance(int16_t&, int16_t&, int32_t&, Real&, Real&, Real&, Real&, Real&,
                         Array2<Real>&, std::string&, std::string&, std::string&, std::string&,
                         Array3<Real>&, Real&, Real&) {}

// Stand-in: draws no plot.
void PlotBestProbeNumber(int16_t&, int16_t&, int32_t&, Real&, Real&, Real&, Real&, Real&,
                         Array2<Real>&, std::string&, std::string&, std::string&, std::string&,
                         Real&) {}

// Stand-in: draws no paths.
void PlotBestTrajectories2D(int16_t&, Array2<Real>&, Array3<Real>&, Array1<Real>&, Array1<Real>&,
                            int16_t&, int16_t&, int32_t&, std::string&) {}

// Stand-in: draws no paths.
void PlotProbeTrajectories2D(int16_t&, Array2<Real>&, Array3<Real>&, Array1<Real>&,
                             Array1<Real>&, int16_t&, int16_t&, int32_t&, std::string&) {}

// Stand-in: draws no paths.
void PlotBestTrajectories3D(int16_t&, Array2<Real>&, Array3<Real>&, Array1<Real>&,
                            Array1<Real>&, int16_t&, int16_t&, int32_t&, std::string&) {}

// Stand-in: writes no table.
void WriteProbeCoordinates(int16_t&, int16_t&, int16_t&, int32_t&, Real&, Real&, Real&, Real&,
                           Real&, Array3<Real>&, Array2<Real>&, std::string&, std::string&,
                           std::string&, std::string&, Real&) {}

// Stand-in: draws no plot.
void PlotProbeEvolution(int16_t&, int16_t&, int16_t&, int32_t&, Real&, Real&, Real&, Real&,
                        Real&, Array3<Real>&, Array2<Real>&, std::string&, std::string&,
                        std::string&, std::string&, Real&) {}
