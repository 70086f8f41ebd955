#pragma once

#include "data/InfoRecords.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <simdjson.h>

#include <optional>
#include <span>
#include <string_view>

// How values of an information record become display text. A display line is never empty.

// The value of the first member the record holds with a non-null value; absent when none.
std::optional<simdjson::dom::element> firstNonNull(const InfoRecord& record,
                                                   std::span<const std::string_view> names);

// Display lines of a value: arrays give one line per element, texts are split at separators.
QStringList asList(const std::optional<simdjson::dom::element>& value);

// One line from a value; for an event object "year — event", or whichever of the two it has.
QString formatSuceso(simdjson::dom::element value);

// Pieces of the text around every line break (LF or CR LF) and every run of bullets, hyphens,
// en or em dashes and semicolons; empty pieces are kept, the separators dropped.
QStringList splitAtSeparators(QStringView text);
