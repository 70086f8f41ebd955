#include "data/GeoJsonError.h"

#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace {

QString captureStackTrace() {
  void* frames[64];
  const int count = backtrace(frames, 64);
  const std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count),
                                                             &std::free);
  if (!symbols) return QStringLiteral("(traza de pila no disponible)");
  QString trace;
  for (int i = 0; i < count; ++i) {
    if (i > 0) trace.append(u'\n');
    trace.append(QStringLiteral("#%1 ").arg(i)).append(QString::fromLocal8Bit(symbols.get()[i]));
  }
  return trace;
}

}  // namespace

GeoJsonError::GeoJsonError(QString description)
    : description_(std::move(description)), stackTrace_(captureStackTrace()) {}
