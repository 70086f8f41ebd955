// The map screen's description: its platform label and tile source; it creates the screen's state.
#include "ui/MapaTamaulipasPage.h"

#include "ui/MapaTamaulipasPageState.h"

std::unique_ptr<MapaTamaulipasPageState> MapaTamaulipasPage::createState() const {
  return std::make_unique<MapaTamaulipasPageState>(*this);
}
