// Storage of the stage trace.
#include "model/stage_trace.h"

std::vector<std::string> stage_trace;

void trace_stage(const char* name) { stage_trace.emplace_back(name); }
