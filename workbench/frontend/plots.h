// The pictures the main sequence draws: the function before the run, the
// initial probes of each two-dimensional run, and the results of the best
// re-run (series plots, best-fitness box, probe table and evolution,
// trajectories), with the plotter settings file they share.
#pragma once

#include "frontend/function_plots.h"
#include "frontend/plot_interface.h"
#include "frontend/probe_table.h"
#include "frontend/series_plots.h"
#include "frontend/trajectory_plots.h"
