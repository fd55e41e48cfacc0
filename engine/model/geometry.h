// The geometry section: reads the geometry cards, builds and connects the
// structure and prints its tables.
#pragma once

// Reads the geometry cards up to GE from the deck and builds the structure.
void datagn();
