#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

// Every test program runs headless with one QApplication, so widget and network tests can share it.
int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
