// Radiation patterns.
#pragma once

// Computes and prints the requested radiation pattern.
void rdpat();
