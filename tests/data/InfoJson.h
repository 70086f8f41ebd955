#pragma once

#include "data/InfoRecords.h"

#include <QByteArray>

#include <string>
#include <string_view>

// A record, or any JSON value, built from JSON text written in a test.
inline InfoRecord infoRecordOf(std::string_view json) {
  const std::string array = "[" + std::string(json) + "]";
  return parseInfoRecords(QByteArray(array.data(), static_cast<qsizetype>(array.size()))).front();
}
