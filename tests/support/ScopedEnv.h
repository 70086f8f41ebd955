/*
 * Both constructors save the variable's earlier state before changing it, and the destructor puts
 * it back.
 */
#pragma once

#include <QByteArray>
#include <QtGlobal>

// Sets (or unsets) an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QByteArray& value)
      : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
    qputenv(name, value);
  }
  explicit ScopedEnv(const char* name)
      : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
    qunsetenv(name);
  }
  ~ScopedEnv() {
    if (m_had) {
      qputenv(m_name, m_old);
    } else {
      qunsetenv(m_name);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Only the pointer is kept, so the string must outlive this object, as a literal does.
  const char* m_name;
  // Tells a variable set to empty from an unset one; m_old is empty for both.
  bool m_had;
  QByteArray m_old;
};
