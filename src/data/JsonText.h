#pragma once

#include <QString>

#include <simdjson.h>

// How a value from a data file becomes text: strings unchanged, integers in decimal, floating-point
// numbers as the shortest text that reads back to the same double (".0" added when whole),
// arrays and objects in bracketed form with unquoted strings and members in file order.
QString jsonTextForm(simdjson::dom::element value);
QString doubleTextForm(double value);
