// The map screen's description: its platform label and tile source; it creates the screen's state.
#pragma once

#include "map/TileSource.h"

#include <QString>

#include <memory>

class MapaTamaulipasPageState;

// The map screen's description. Immutable; the state it creates lives until the window closes.
class MapaTamaulipasPage {
 public:
  explicit MapaTamaulipasPage(TileSource tiles = {}) : tiles_(std::move(tiles)) {}

  // Platform label shown in the top bar's title.
  const QString plataforma = QStringLiteral("Windows");

  const TileSource& tiles() const { return tiles_; }
  std::unique_ptr<MapaTamaulipasPageState> createState() const;

 private:
  TileSource tiles_;
};
