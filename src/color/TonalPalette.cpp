#include "color/TonalPalette.h"

#include "color/HctSolver.h"

uint32_t TonalPalette::tone(double tone) const { return solveHct(_hue, _chroma, tone); }
