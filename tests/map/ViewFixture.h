/*
 * Builds a fresh 400 by 400 MapView for each test and collects the debug lines written meanwhile
 * in `log`. The view works with the fixture's own network manager and clock, so a test moves its
 * time by advancing `clock`.
 */
#pragma once

#include "support/ManualClock.h"
#include "map/MapView.h"
#include "platform/DebugLog.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <QNetworkProxy>

#include <memory>

// A shown view on a stepped clock, its tiles served plain blue from a loopback server.
class ViewFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    network.setProxy(QNetworkProxy::NoProxy);
    previousSink = debuglog::setSink([this](const QString& line) { log.append(line); });
    TileSource source;
    source.urlTemplate = server.baseUrl() + "/ok/{z}/{x}/{y}.png";
    view = std::make_unique<MapView>(source, &network, &clock);
    view->resize(400, 400);
    view->setCamera(start);
    view->grab();  // delivers the size
  }
  void TearDown() override {
    // The view goes while the sink still points at `log`. The sink captures `this`, so the
    // previous one must be back before the fixture is destroyed.
    view.reset();
    debuglog::setSink(previousSink);
  }

  MapTransform transform() const { return view->mapTransform(); }

  const Camera start{{23.5, -98.5}, 6.0, 0.0};
  LoopbackHttpServer server;
  QNetworkAccessManager network;
  ManualClock clock;
  QStringList log;
  debuglog::Sink previousSink;
  std::unique_ptr<MapView> view;
};
