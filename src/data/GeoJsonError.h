#pragma once

#include <QString>

// Why a boundary load failed. The stack trace is taken when the error is created, so it shows
// where the failure arose rather than where it was reported.
class GeoJsonError {
 public:
  explicit GeoJsonError(QString description);

  const QString& description() const { return description_; }
  const QString& stackTrace() const { return stackTrace_; }

 private:
  QString description_;
  QString stackTrace_;
};
