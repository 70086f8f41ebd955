#include "support/TsanQtSync.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__SANITIZE_THREAD__)
namespace {

// Under ThreadSanitizer, every event delivered on the UI thread was taken from Qt's queue.
class EventDelivery : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject*, QEvent*) override {
    tsanQtSync::eventDelivered();
    return false;
  }
};

}  // namespace
#endif

// Every test program runs headless with one QApplication, so widget and network tests can share it.
int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Certificates the machine names for OpenSSL are not what these tests are about: tile requests
  // would wait for them to be read. The TLS tests name their own.
  unsetenv("SSL_CERT_FILE");
  unsetenv("SSL_CERT_DIR");
  QApplication app(argc, argv);
#if defined(__SANITIZE_THREAD__)
  app.installEventFilter(new EventDelivery(&app));
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
