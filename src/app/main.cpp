#include "app/CommandLine.h"
#include "app/MyApp.h"
#include "platform/DebugLog.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  const CommandLine command =
      CommandLine::parse(arguments, qEnvironmentVariable(CommandLine::kTileUrlVariable));
  if (command.action != CommandLine::Action::run) return command.finish();

  QApplication application(argc, argv);
  debuglog::write(QStringLiteral("[ZORVIK-5] Iniciando en Windows"));
  MyApp app(command.tiles);
  app.show();
  return QApplication::exec();
}
