#pragma once

#include "map/TileSource.h"

#include <QString>
#include <QStringList>

// What the arguments and the environment ask of the program: run with a tile source, or print
// help or the version, or refuse. Read before any window exists, so printing needs no display.
struct CommandLine {
  enum class Action { run, print, fail };

  // Gives the tile URL template when --tile-url is absent; empty counts as absent.
  static constexpr char kTileUrlVariable[] = "ZORVIK_TILE_URL";

  Action action = Action::run;
  TileSource tiles;  // for run
  QString text;      // print: for standard output; fail: the one line for standard error

  // `arguments` start with the program's name; `tileUrlVariable` is the variable's value.
  static CommandLine parse(const QStringList& arguments, const QString& tileUrlVariable);
  static QString version();

  // Writes `text` to its stream and returns the exit status: 0 after printing, 2 on failure.
  int finish() const;
};
