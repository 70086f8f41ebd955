#include "color/Hct.h"

#include "color/Cam16.h"
#include "color/ColorMath.h"
#include "color/HctSolver.h"

Hct::Hct(uint32_t argb) : _argb(argb | 0xFF000000u) {
  const Cam16 cam = Cam16::fromArgb(_argb);
  _hue = cam.hue;
  _chroma = cam.chroma;
  _tone = colormath::lstarFromArgb(_argb);
}

Hct Hct::from(double hue, double chroma, double tone) { return Hct(solveHct(hue, chroma, tone)); }

Hct Hct::fromArgb(uint32_t argb) { return Hct(argb); }
