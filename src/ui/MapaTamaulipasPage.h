// The map screen's description: its platform label and tile source; it creates the screen's state.
#pragma once

#include "map/TileSource.h"
#include "platform/Clock.h"

#include <QString>

#include <memory>

class MapaTamaulipasPageState;

// The map screen's description. Immutable; the state it creates lives until the window closes.
class MapaTamaulipasPage {
 public:
  // The screen's map and animations run on `clock` (none: the current one), which must outlive
  // the screen.
  explicit MapaTamaulipasPage(TileSource tiles = {}, Clock* clock = nullptr)
      : tiles_(std::move(tiles)), clock_(clock ? clock : &Clock::current()) {}

  // Platform label shown in the top bar's title.
  const QString plataforma = QStringLiteral("Windows");

  const TileSource& tiles() const { return tiles_; }
  Clock& clock() const { return *clock_; }
  std::unique_ptr<MapaTamaulipasPageState> createState() const;

 private:
  TileSource tiles_;
  Clock* clock_;
};
