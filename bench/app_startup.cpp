// Start-up of the real app, headless: from the moment the process is launched to the end of the
// first frame that paints the municipality polygons, and the resident memory at that point.
//
// Without arguments the program launches itself `--runs` times (default 15), each child a fresh
// process, and prints for each run "startup_ms", the process's CPU time "startup_cpu_ms" (all
// threads) and "rss_mb", one per line.
// The launch instant is taken by the parent just before posix_spawn and handed to the child, so
// the figure includes exec, dynamic loading and Qt's start-up.
#include "app/MyApp.h"
#include "ui/MapaTamaulipasPageState.h"
#include "map/MapView.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QTimer>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::int64_t monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

double residentMb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      double kb = 0;
      status >> kb;
      return kb / 1024.0;
    }
    status.ignore(1 << 12, '\n');
  }
  return -1;
}

// Notes the first paint of the map view after the load's rebuild; the frame is complete once the
// event that carried the paint has returned, which is when the zero timer fires.
class FirstFrameProbe : public QObject {
 public:
  FirstFrameProbe(MapaTamaulipasPageState& state, std::int64_t launchNs, QString grabPath)
      : state_(state), launchNs_(launchNs), grabPath_(std::move(grabPath)) {
    QObject::connect(&state, &MapaTamaulipasPageState::loaded, this,
                     [this] { rebuildsAtLoad_ = state_.rebuildCount(); });
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && rebuildsAtLoad_ >= 0 && !done_ &&
        state_.rebuildCount() > rebuildsAtLoad_ && state_.municipios()->size() == 43) {
      done_ = true;
      QTimer::singleShot(0, this, [this] { finish(); });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void finish() {
    const double ms = double(monotonicNs() - launchNs_) / 1e6;
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    const double cpuMs = double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6;
    std::printf("startup_ms %.3f\nstartup_cpu_ms %.3f\nrss_mb %.2f\n", ms, cpuMs, residentMb());
    std::fflush(stdout);
    if (!grabPath_.isEmpty()) state_.frame()->window()->grab().save(grabPath_);
    QCoreApplication::quit();
  }

  MapaTamaulipasPageState& state_;
  std::int64_t launchNs_;
  QString grabPath_;
  int rebuildsAtLoad_ = -1;
  bool done_ = false;
};

// Milestones on the way, in ms since the launch, to tell where the time goes.
void milestone(const char* name, std::int64_t launchNs) {
  std::printf("%s %.3f\n", name, double(monotonicNs() - launchNs) / 1e6);
}

int child(int argc, char** argv, std::int64_t launchNs, const char* grab) {
  milestone("at_main_ms", launchNs);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  milestone("application_ms", launchNs);
  MyApp app;
  milestone("window_built_ms", launchNs);
  FirstFrameProbe probe(app.state(), launchNs, grab ? QString::fromLocal8Bit(grab) : QString());
  QObject::connect(&app.state(), &MapaTamaulipasPageState::loaded, &probe,
                   [launchNs] { milestone("loaded_ms", launchNs); });
  app.state().mapView()->installEventFilter(&probe);
  app.show();
  milestone("shown_ms", launchNs);
  // A start that never paints the polygons ends with a failure instead of hanging the run.
  QTimer::singleShot(20'000, &application, [] {
    std::fprintf(stderr, "no frame with the polygons within 20 s\n");
    QCoreApplication::exit(1);
  });
  return QApplication::exec();
}

int parent(const char* self, int runs) {
  for (int i = 0; i < runs; ++i) {
    const std::string launch = std::to_string(monotonicNs());
    std::vector<char*> args{const_cast<char*>(self), const_cast<char*>("--child"),
                            const_cast<char*>(launch.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self, nullptr, nullptr, args.data(), environ) != 0) {
      std::perror("posix_spawn");
      return 1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
    return child(argc, argv, std::strtoll(argv[2], nullptr, 10), argc >= 4 ? argv[3] : nullptr);
  }
  int runs = 15;
  if (argc >= 3 && std::strcmp(argv[1], "--runs") == 0) runs = std::atoi(argv[2]);
  return parent("/proc/self/exe", runs);
}
