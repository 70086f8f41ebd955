#pragma once

#include "data/InfoRecords.h"

#include <QByteArray>

#include <string>
#include <string_view>

// A record, or any JSON value, built from JSON text written in a test.
inline InfoRecord infoRecordOf(std::string_view json) {
  // Appended piece by piece: GCC 12 at -O3 reports a false -Wrestrict for "[" + std::string(...).
  std::string array;
  array.reserve(json.size() + 2);
  array.append(1, '[').append(json).append(1, ']');
  return parseInfoRecords(QByteArray(array.data(), static_cast<qsizetype>(array.size()))).front();
}
