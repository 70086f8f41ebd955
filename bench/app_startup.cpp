// Start-up of the real app, headless: from the moment the process is launched to the end of the
// first frame that paints the municipality polygons, and the resident memory at that point.
//
// Without arguments the program launches itself `--runs` times (default 15), each child a fresh
// process, and prints for each run "startup_ms", the process's CPU time "startup_cpu_ms" (all
// threads) and "rss_mb", one per line. Each run of the app alternates with a run of the floor,
// bench_empty_window (an empty window of the same build), which prints "floor_ms" and
// "floor_cpu_ms". Then `--split-runs` times (default 3) the app starts on the boundary data set
// with every edge split into 16, and prints the same keys with the prefix "split16_".
// The launch instant is taken by the parent just before posix_spawn and handed to the child, so
// the figure includes exec, dynamic loading and Qt's start-up. Tiles are asked of a loopback port
// the parent listens on and never answers: the start-up sends its requests, and no tile arrives.
#include "app/MyApp.h"
#include "data/GeoJsonLoader.h"
#include "map/MapView.h"
#include "map/TileSource.h"
#include "platform/AssetStore.h"
#include "ui/MapaTamaulipasPageState.h"

#include "SplitEdges.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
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

double threadCpuMs() {
  timespec cpu{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
  return double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6;
}

// Key prefix of every line a child prints: empty for the real data set.
std::string gPrefix;

void print(const char* key, double value) {
  std::printf("%s%s %.3f\n", gPrefix.c_str(), key, value);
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
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    print("startup_ms", double(monotonicNs() - launchNs_) / 1e6);
    print("startup_ui_cpu", threadCpuMs());
    print("startup_cpu_ms", double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6);
    print("rss_mb", residentMb());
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

// Milestones on the way, in ms since the launch, to tell where the time goes; with the UI
// thread's CPU time so far ("<name>_ui_cpu"), which a busy machine does not inflate.
void milestone(const std::string& name, std::int64_t launchNs) {
  print((name + "_ms").c_str(), double(monotonicNs() - launchNs) / 1e6);
  print((name + "_ui_cpu").c_str(), threadCpuMs());
}

struct ChildOptions {
  std::int64_t launchNs = 0;
  const char* grab = nullptr;    // --grab <png>: saves the window once the polygons are painted
  const char* assets = nullptr;  // --assets <folder>: reads the data files from there
  const char* tiles = nullptr;   // --tiles <url template>
};

int child(int argc, char** argv, const ChildOptions& options) {
  const std::int64_t launchNs = options.launchNs;
  milestone("at_main", launchNs);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  if (options.assets) AssetStore::setRoot(QString::fromLocal8Bit(options.assets));
  milestone("application", launchNs);
  TileSource tiles;
  if (options.tiles) tiles.urlTemplate = QString::fromLocal8Bit(options.tiles);
  MyApp app(tiles);
  // The app's own size, which the offscreen platform's small screen would shrink.
  app.window()->resize(MyApp::kWindowSize);
  milestone("window_built", launchNs);
  FirstFrameProbe probe(app.state(), launchNs,
                        options.grab ? QString::fromLocal8Bit(options.grab) : QString());
  QObject::connect(&app.state(), &MapaTamaulipasPageState::loaded, &probe,
                   [launchNs] { milestone("loaded", launchNs); });
  app.state().mapView()->installEventFilter(&probe);
  app.show();
  milestone("shown", launchNs);
  // A start that never paints the polygons ends with a failure instead of hanging the run.
  QTimer::singleShot(20'000, &application, [] {
    std::fprintf(stderr, "no frame with the polygons within 20 s\n");
    QCoreApplication::exit(1);
  });
  return QApplication::exec();
}

// Starts `program` with "--child <launch ns>" and `extra`, and waits for it; false if it failed.
bool launch(const std::string& program, const std::vector<std::string>& extra) {
  std::vector<std::string> words{program, "--child", std::to_string(monotonicNs())};
  words.insert(words.end(), extra.begin(), extra.end());
  std::vector<char*> args;
  for (std::string& word : words) args.push_back(word.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, args.data(), environ) != 0) {
    std::perror("posix_spawn");
    return false;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", program.c_str());
    return false;
  }
  return true;
}

QByteArray readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return QByteArray::fromStdString(text);
}

// A folder of assets beside the real ones with the boundary data set split 16 times; empty when
// it could not be made.
std::filesystem::path makeSplitAssets(const std::filesystem::path& binDir) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "zorvik-split16-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  const fs::path root(pattern);
  try {
    const QByteArray split = splitEveryEdge(readFile(binDir / kBoundaryAssetPath), 16);
    fs::create_directories(root / "assets/geo");
    fs::create_directories(root / "assets/data");
    std::ofstream(root / kBoundaryAssetPath, std::ios::binary)
        .write(split.constData(), std::streamsize(split.size()));
    fs::copy_file(binDir / "assets/data/municipios_info.json",
                  root / "assets/data/municipios_info.json");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "split data set: %s\n", error.what());
    fs::remove_all(root);
    return {};
  }
  return root;
}

int runAll(const std::string& self, const std::string& floor, std::vector<std::string> app,
           int runs, int splitRuns) {
  namespace fs = std::filesystem;
  for (int i = 0; i < runs; ++i) {
    // Alternating which goes first keeps a drift of the machine's load from favouring either.
    const bool appFirst = i % 2 == 0;
    if (!launch(appFirst ? self : floor, appFirst ? app : std::vector<std::string>{})) return 1;
    if (!launch(appFirst ? floor : self, appFirst ? std::vector<std::string>{} : app)) return 1;
  }
  if (splitRuns <= 0) return 0;
  const fs::path assets = makeSplitAssets(fs::path(self).parent_path());
  if (assets.empty()) return 1;
  app.insert(app.end(), {"--assets", assets.string(), "--prefix", "split16_"});
  bool ok = true;
  for (int i = 0; i < splitRuns && ok; ++i) ok = launch(self, app);
  fs::remove_all(assets);
  return ok ? 0 : 1;
}

// A socket listening on a free loopback port, which accepts into its backlog and never answers;
// -1 when none could be opened. `port` receives its number.
int silentListener(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 64) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

int parent(int runs, int splitRuns) {
  namespace fs = std::filesystem;
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const std::string floor = (self.parent_path() / "bench_empty_window").string();
  int port = 0;
  const int listener = silentListener(port);
  if (listener < 0) {
    std::perror("loopback tile port");
    return 1;
  }
  const std::vector<std::string> app{
      "--tiles", "http://127.0.0.1:" + std::to_string(port) + "/{z}/{x}/{y}.png"};
  const int status = runAll(self.string(), floor, app, runs, splitRuns);
  close(listener);
  return status;
}


}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
    ChildOptions options;
    options.launchNs = std::strtoll(argv[2], nullptr, 10);
    for (int i = 3; i + 1 < argc; i += 2) {
      if (std::strcmp(argv[i], "--grab") == 0) options.grab = argv[i + 1];
      if (std::strcmp(argv[i], "--assets") == 0) options.assets = argv[i + 1];
      if (std::strcmp(argv[i], "--prefix") == 0) gPrefix = argv[i + 1];
      if (std::strcmp(argv[i], "--tiles") == 0) options.tiles = argv[i + 1];
    }
    return child(argc, argv, options);
  }
  int runs = 15;
  int splitRuns = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--split-runs") == 0) splitRuns = std::atoi(argv[i + 1]);
  }
  return parent(runs, splitRuns);
}
