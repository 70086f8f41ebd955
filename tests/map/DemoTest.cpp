#include "BoundaryRings.h"
#include "support/ManualClock.h"
#include "map/MapView.h"
#include "support/SettledView.h"
#include "platform/DebugLog.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QNetworkProxy>
#include <QPainter>
#include <QTest>

namespace {

// A light tile with its grid line and its name, so the grab shows which tile went where.
QByteArray labelledTile(const QByteArray& path) {
  QImage image(256, 256, QImage::Format_RGB32);
  image.fill(QColor(0xF2, 0xEF, 0xE9));
  QPainter painter(&image);
  painter.setPen(QColor(0xB0, 0xC8, 0xE0));
  painter.drawRect(0, 0, 255, 255);
  painter.drawLine(0, 128, 256, 110);
  painter.setPen(QColor(0x80, 0x80, 0x80));
  painter.drawText(QRect(0, 0, 256, 256), Qt::AlignCenter, QString::fromLatin1(path));
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace

TEST(Demo, TheRealBoundariesOverTilesWithMaskAndMarker) {
  const auto rings = loadBoundaryRings();
  ASSERT_GE(rings.size(), 43u);

  LoopbackHttpServer server;
  server.setHandler([](const LoopbackHttpServer::Request& r) {
    return LoopbackHttpServer::ok(labelledTile(r.path));
  });
  QNetworkAccessManager network;
  network.setProxy(QNetworkProxy::NoProxy);
  ManualClock clock;
  MapView view(TileSource{server.baseUrl() + "/{z}/{x}/{y}.png"}, &network, &clock);
  view.setInitialFit(kTamaulipasBounds, {16, 90, 16, 16});
  view.resize(1024, 768);

  std::vector<PolygonDesc> polygons;
  for (const auto& ring : rings) {
    polygons.push_back({ring, {}, QColor(0xFF7E0707), true, Qt::white, 1.5, Qt::RoundCap, Qt::RoundJoin});
  }
  view.addPolygonLayer()->setPolygons(polygons);
  auto world = std::make_shared<const Ring>(Ring{{90, -180}, {90, 180}, {-90, 180}, {-90, -180}});
  view.addPolygonLayer()->setPolygons(
      {{world, rings, QColor(0, 0, 0, 102), true, Qt::black, 0.0, Qt::RoundCap, Qt::RoundJoin}});
  const GeoPoint victoria{23.74, -99.15};
  view.markerLayer()->setMarker(MarkerDesc{victoria, {56, 56}, [](QPainter& p, QRectF r) {
                                             const QColor c(0xFF9B6969);
                                             p.setRenderHint(QPainter::Antialiasing);
                                             p.setBrush(QColor(c.red(), c.green(), c.blue(), 89));
                                             p.setPen(QPen(c, 2));
                                             p.drawEllipse(r.adjusted(1, 1, -1, -1));
                                           }});

  view.grab();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.tileLayer()->loader().pendingCount() == 0; }, 10000));
  clock.advance(200);
  const QImage image = settledGrab(view);
  const QString out = QDir(QCoreApplication::applicationDirPath()).filePath("map_demo.png");
  image.save(out);

  const MapTransform t = view.mapTransform();
  const QColor inside = QColor::fromRgb(image.pixel(t.geoToScreen({24.9, -98.6}).toPoint()));
  EXPECT_EQ(inside, QColor(0x7E, 0x07, 0x07));
  const QColor gulf = QColor::fromRgb(image.pixel(t.geoToScreen({24.0, -96.5}).toPoint()));
  EXPECT_NEAR(gulf.red(), 0xF2 * 0.6, 3);  // a tile under the mask
  const QColor marker = QColor::fromRgb(image.pixel(t.geoToScreen(victoria).toPoint()));
  EXPECT_GT(marker.red(), 0x7E);  // the marker's translucent fill over the dark red
}
