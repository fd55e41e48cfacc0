// Files of the current directory: existence test, deletion, and the size of
// the machine's memory (for the check before the probe arrays are created).
#pragma once

#include <cstdint>
#include <string>

// True when a regular file of that name exists.
bool FileExists(const std::string& name);

// Deletes the file when it exists; a failure is not reported.
void DeleteFile(const std::string& name);

// Bytes of physical memory of the machine (0 when unknown).
uint64_t PhysicalMemoryBytes();
