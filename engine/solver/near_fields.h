// Near electric and magnetic fields.
#pragma once

// Computes and prints the requested near fields.
void nfpat();
