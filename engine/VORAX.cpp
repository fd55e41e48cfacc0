// Program entry of the engine: the run control does the whole run and ends
// the process itself.
#include "model/run_control.h"

int main() { vorax_main(); }
