// The floor for the app's start-up: the least a Qt Widgets program of this build does to show a
// 1280x800 window, one filled rectangle and nothing else. Started by bench_app_startup exactly as
// it starts the app: "--child <launch ns>" with the parent's clock reading just before the spawn.
// Prints "floor_ms" (launch to the end of the first frame), "floor_cpu_ms" (the process's CPU
// time) and the milestones on the way as bench_app_startup does, then quits.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

std::int64_t monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

double cpuMs(clockid_t clock) {
  timespec cpu{};
  clock_gettime(clock, &cpu);
  return double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6;
}

void milestone(const char* name, std::int64_t launchNs) {
  std::printf("floor_%s_ms %.3f\nfloor_%s_ui_cpu %.3f\n", name,
              double(monotonicNs() - launchNs) / 1e6, name, cpuMs(CLOCK_THREAD_CPUTIME_ID));
}

class RectangleWindow : public QWidget {
 public:
  explicit RectangleWindow(std::int64_t launchNs) : launchNs_(launchNs) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xE0, 0xE0, 0xE0));
    painter.fillRect(rect().adjusted(100, 100, -100, -100), QColor(0x7E, 0x07, 0x07));
    if (done_) return;
    done_ = true;
    // The frame is complete once the event that carried this paint has returned.
    QTimer::singleShot(0, this, [this] { finish(); });
  }

 private:
  void finish() {
    std::printf("floor_ms %.3f\nfloor_cpu_ms %.3f\nfloor_ui_cpu %.3f\n",
                double(monotonicNs() - launchNs_) / 1e6, cpuMs(CLOCK_PROCESS_CPUTIME_ID),
                cpuMs(CLOCK_THREAD_CPUTIME_ID));
    std::fflush(stdout);
    QCoreApplication::quit();
  }

  std::int64_t launchNs_;
  bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || std::strcmp(argv[1], "--child") != 0) {
    std::fprintf(stderr, "usage: %s --child <launch ns>\n", argv[0]);
    return 2;
  }
  const std::int64_t launchNs = std::strtoll(argv[2], nullptr, 10);
  milestone("at_main", launchNs);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  milestone("application", launchNs);
  RectangleWindow window(launchNs);
  window.resize(1280, 800);
  window.show();
  milestone("shown", launchNs);
  return QApplication::exec();
}
