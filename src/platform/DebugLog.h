#pragma once

#include <QString>

#include <functional>

// The program's diagnostic channel: one plain message per call, no level, no time stamp.
namespace debuglog {

void write(const QString& message);

// Where messages go; standard error unless a test captures them. Returns the previous sink.
using Sink = std::function<void(const QString&)>;
Sink setSink(Sink sink);

}  // namespace debuglog
