// Two routines of the run control that no part of the engine calls.
#pragma once

// Does nothing.
void error();

// Sets its five real arguments to 1.0 and the two integers (third and sixth)
// to 1.
void getput(double& a1, double& a2, int& i3, double& a4, double& a5, int& i6, double& a7);
