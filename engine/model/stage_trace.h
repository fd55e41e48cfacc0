// Trace of the computing stages entered during the run: one name per stage
// entry, in order. Recorded always (a few entries per computation); the tests
// read it to check which stages a card sequence ran.
#pragma once

#include <string>
#include <vector>

extern std::vector<std::string> stage_trace;

// Records the entry of a stage.
void trace_stage(const char* name);
