// A stand-in for the engine in the current directory: a shell script
// "VRX1500" that writes, as the listing named on the second line of
// "INFILE.DAT", a radiation-pattern table whose first row shows a total
// gain, so that the workbench's side of an evaluation is tested without the
// engine's cost. It uses shell builtins only, so that a run costs about a
// millisecond.
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <string>

// Installs the script. The gain is a shell word in double quotes (columns
// 37 to 44 of the row after the "DEGREES  DEGREES" line); it may use $seg,
// the segment count of the deck's first wire card ("GW 1,N,..."), and $deck,
// the deck's text. The shell lines in before run first, after $seg and
// $deck are set (they may end the script early, as a failing engine would).
inline void InstallFakeEngine(const std::string& gain, const std::string& before = "") {
  {
    std::ofstream script("VRX1500", std::ios::binary | std::ios::trunc);
    script << "#!/bin/sh\n"
           << "{ read in; read out; } < INFILE.DAT\n"
           << "in=${in%\r}; out=${out%\r}\n"
           << "seg=0; deck=\n"
           << "while IFS= read -r line; do deck=\"$deck$line\n\"\n"
           << "  case $line in 'GW 1,'*) n=${line#GW 1,}; seg=${n%%,*};; esac\n"
           << "done < \"$in\"\n"
           << before << "\n"
           << "printf ' THETA     PHI\\r\\n DEGREES  DEGREES\\r\\n%36s%8s\\r\\n' '' \"" << gain
           << "\" > \"$out\"\n";
  }
  ::chmod("VRX1500", 0755);
}
