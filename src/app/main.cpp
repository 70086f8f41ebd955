#include "app/MyApp.h"
#include "platform/DebugLog.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  debuglog::write(QStringLiteral("[ZORVIK-5] Iniciando en Windows"));
  MyApp app;
  app.show();
  return QApplication::exec();
}
