// Junction basis functions of the wire currents: the coefficients of the
// a + b sin(ks) + c cos(ks) form of each basis function on every segment it
// covers, built from the segment lengths and radii and the end links that
// the connection pass left. Results go to the block segj.
#pragma once

// Coefficients a, b, c of basis function i on segment j (all 0 when j is
// not covered by it).
void sbf(int i, int j, double& a, double& b, double& c);

// Every basis-function component that is not zero on segment j, into segj:
// the basis functions of the segments met at end 1, then at end 2, then j's
// own; bf_segment names the segment whose basis function each one is.
void trio(int j);

// Basis function i whole, into segj: its components on the segments met at
// end 1, then at end 2, then on i itself; bf_segment names the segment each
// component lies on. end_cap 0 leaves out the free-end term of the centre.
void tbf(int i, int end_cap);

// Charge constant ln(1/(pi a)) - gamma of segment k (radius a in
// wavelengths): at a junction the basis functions give each segment a
// charge density inversely proportional to it.
double junction_charge_constant(int k);
