#include "ui/MapaTamaulipasPage.h"
#include "ui/MapaTamaulipasPageState.h"

#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

TEST(PageLoad, LoadsTheRealData) {
  // No tile server answers on this port, so nothing leaves the machine.
  TileSource tiles;
  tiles.urlTemplate = QStringLiteral("http://127.0.0.1:1/{z}/{x}/{y}.png");
  MapaTamaulipasPage page(tiles);
  auto state = page.createState();
  state->initState();
  std::unique_ptr<QWidget> window(state->build());
  window->resize(1280, 800);
  window->show();
  QSignalSpy spy(state.get(), &MapaTamaulipasPageState::loaded);
  ASSERT_TRUE(spy.wait(20000));
  EXPECT_EQ(state->municipios()->size(), 43u);
}

