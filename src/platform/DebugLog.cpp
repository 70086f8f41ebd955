#include "platform/DebugLog.h"

#include <cstdio>

namespace debuglog {
namespace {

void writeToStderr(const QString& message) {
  const QByteArray bytes = message.toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

Sink& currentSink() {
  static Sink sink = writeToStderr;
  return sink;
}

}  // namespace

void write(const QString& message) { currentSink()(message); }

Sink setSink(Sink sink) {
  Sink previous = std::move(currentSink());
  currentSink() = sink ? std::move(sink) : Sink(writeToStderr);
  return previous;
}

}  // namespace debuglog
