// One run of the probe optimizer and the routines it uses.
#include "optimizer/optimizer_run.h"

InitialProbePictureFn InitialProbePicture;
