#include "map/BackgroundThreads.h"

#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

bool lowerThreadPriority() {
  thread_local bool lowered = false;
  if (std::exchange(lowered, true)) return false;
  const sched_param batch{};
  sched_setscheduler(0, SCHED_BATCH, &batch);
  setpriority(PRIO_PROCESS, id_t(gettid()), 10);
  return true;
}

void lowerBlendHelpers() {
  // Threads lowered so far, and whether a round of tasks is on its way.
  static std::atomic<int> lowered{0};
  static std::atomic<bool> asking{false};
  QThreadPool& pool = *QThreadPool::globalInstance();
  const int threads = pool.maxThreadCount();
  if (lowered.load() >= threads || asking.exchange(true)) return;
  pool.setExpiryTimeout(-1);
  // One task a thread: each waits, briefly, until all have begun, so that no thread takes two.
  struct Meeting {
    std::mutex mutex;
    std::condition_variable all;
    int arrived = 0;
  };
  const auto meeting = std::make_shared<Meeting>();
  for (int i = 0; i < threads; ++i) {
    pool.start([meeting, threads] {
      if (lowerThreadPriority()) ++lowered;
      std::unique_lock lock(meeting->mutex);
      if (++meeting->arrived == threads) {
        asking.store(false);
        meeting->all.notify_all();
        return;
      }
      if (!meeting->all.wait_for(lock, std::chrono::milliseconds(2), [&] { return meeting->arrived >= threads; })) {
        asking.store(false);
      }
    });
  }
}
