// Files of the current directory: existence test, deletion, whole-file
// writes whose failure is told, and the size of the machine's memory (for
// the check before the probe arrays are created).
#pragma once

#include <cstdint>
#include <string>

// True when a regular file of that name exists.
bool FileExists(const std::string& name);

// Deletes the file when it exists; a failure is not reported.
void DeleteFile(const std::string& name);

// Creates the file or rewrites it: the bytes are written from its start and
// the file is then cut to their length (the content is the same as after a
// truncation, without freeing its blocks first). False when it cannot be
// created, written whole, cut or closed; error then says why.
bool WriteWholeFile(const std::string& name, const std::string& bytes, std::string& error);

// Removes whatever bears the name. True when nothing of that name is left
// (also when there was nothing); false, with the reason in error, when it
// is still there.
bool RemoveName(const std::string& name, std::string& error);

// Bytes of physical memory of the machine (0 when unknown).
uint64_t PhysicalMemoryBytes();
