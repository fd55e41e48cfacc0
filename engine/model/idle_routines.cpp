// Two routines of the run control that no part of the engine calls.
#include "model/idle_routines.h"

void error() {}

void getput(double& a1, double& a2, int& i3, double& a4, double& a5, int& i6, double& a7) {
  a1 = a2 = a4 = a5 = a7 = 1.0;
  i3 = i6 = 1;
}
