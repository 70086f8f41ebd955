// ThreadSanitizer builds only. Qt is not instrumented, so the locks inside it that hand a task's
// data to a worker and its result back (QFutureInterface's mutex, the thread pool's queue, the
// posted-event queue, a thread engine's barrier) are invisible, and every hand-off reads as a
// race. The Qt entry points that our code, and Qt's header templates compiled into it, call to
// hand over are wrapped here: each call counts as a turn of one lock standing for all of Qt's,
// before and after the real function (found with dlsym(RTLD_NEXT)). A race between our threads
// is still reported whenever one side reaches the other's data without passing through Qt.
#include "support/TsanQtSync.h"

#if defined(__SANITIZE_THREAD__)

#include <sanitizer/tsan_interface.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <type_traits>

namespace {

char qtLocks;

void lockAndUnlock() {
  __tsan_acquire(&qtLocks);
  __tsan_release(&qtLocks);
}

void* realFunction(const char* name) {
  void* real = dlsym(RTLD_NEXT, name);
  if (!real) {
    std::fprintf(stderr, "TsanQtSync: %s not found\n", name);
    std::abort();
  }
  return real;
}

template <typename Result, typename... Args>
Result callLocked(Result (*real)(Args...), Args... args) {
  lockAndUnlock();
  if constexpr (std::is_void_v<Result>) {
    real(args...);
    lockAndUnlock();
  } else {
    Result result = real(args...);
    lockAndUnlock();
    return result;
  }
}

}  // namespace

void tsanQtSync::eventDelivered() { lockAndUnlock(); }

// Defined by their mangled names, so that Qt's headers, which declare them, stay out of this file.
// Each resolves the real function once.
#define LOCKED(Result, symbol, Params, ...)                                                      \
  extern "C" Result symbol Params {                                                              \
    static const auto real = reinterpret_cast<decltype(&symbol)>(realFunction(#symbol));          \
    return callLocked(real, __VA_ARGS__);                                                                \
  }
#define LOCKED_MEMBER(Result, symbol) LOCKED(Result, symbol, (void* self), self)

// QFutureInterfaceBase: starting, reporting, waiting, reading results and continuations.
LOCKED_MEMBER(void, _ZN20QFutureInterfaceBase13reportStartedEv)
LOCKED_MEMBER(void, _ZN20QFutureInterfaceBase14reportFinishedEv)
LOCKED_MEMBER(void, _ZN20QFutureInterfaceBase14reportCanceledEv)
LOCKED_MEMBER(void, _ZN20QFutureInterfaceBase15waitForFinishedEv)
LOCKED_MEMBER(void, _ZN20QFutureInterfaceBase6cancelEv)
LOCKED_MEMBER(void, _ZN20QFutureInterfaceBase17cleanContinuationEv)
LOCKED_MEMBER(void, _ZN20QFutureInterfaceBase24rethrowPossibleExceptionEv)
LOCKED_MEMBER(void*, _ZN20QFutureInterfaceBase15resultStoreBaseEv)
LOCKED_MEMBER(void*, _ZNK20QFutureInterfaceBase15resultStoreBaseEv)
LOCKED_MEMBER(void*, _ZNK20QFutureInterfaceBase5mutexEv)
LOCKED_MEMBER(bool, _ZNK20QFutureInterfaceBase10isCanceledEv)
LOCKED_MEMBER(bool, _ZNK20QFutureInterfaceBase10isFinishedEv)
LOCKED_MEMBER(bool, _ZNK20QFutureInterfaceBase9isStartedEv)
LOCKED_MEMBER(bool, _ZNK20QFutureInterfaceBase9isRunningEv)
LOCKED_MEMBER(bool, _ZNK20QFutureInterfaceBase12hasExceptionEv)
LOCKED_MEMBER(bool, _ZNK20QFutureInterfaceBase6derefTEv)
LOCKED_MEMBER(bool, _ZNK20QFutureInterfaceBase4refTEv)
LOCKED(void, _ZN20QFutureInterfaceBase13waitForResultEi, (void* self, int index), self, index)
LOCKED(void, _ZN20QFutureInterfaceBase18reportResultsReadyEii, (void* self, int begin, int end), self,
       begin, end)
LOCKED(void, _ZN20QFutureInterfaceBase15reportExceptionERK10QException, (void* self, void* e), self, e)
// std::function is passed by address.
LOCKED(void, _ZN20QFutureInterfaceBase15setContinuationESt8functionIFvRKS_EE, (void* self, void* f),
       self, f)
LOCKED(void, _ZN20QFutureInterfaceBase15setContinuationESt8functionIFvRKS_EEP27QFutureInterfaceBasePrivate,
       (void* self, void* f, void* data), self, f, data)

// The thread pool's queue: what a task reads was written before it was queued.
LOCKED(void, _ZN11QThreadPool5startEP9QRunnablei, (void* self, void* task, int priority), self, task,
       priority)
LOCKED(bool, _ZN11QThreadPool8tryStartEP9QRunnable, (void* self, void* task), self, task)

// A function queued on a pool goes straight into our code on the worker, so it is queued wrapped
// in one that takes the lock first. std::function is passed by address.
#define LOCKED_TASK(Result, symbol, Params, ...)                                                 \
  extern "C" Result symbol Params {                                                              \
    static const auto real = reinterpret_cast<decltype(&symbol)>(realFunction(#symbol));          \
    std::function<void()> locked = [inner = std::move(*task)] {                                   \
      lockAndUnlock();                                                                            \
      inner();                                                                                    \
    };                                                                                            \
    return callLocked(real, __VA_ARGS__);                                                         \
  }
LOCKED_TASK(void, _ZN11QThreadPool5startESt8functionIFvvEEi,
            (void* self, std::function<void()>* task, int priority), self, &locked, priority)
LOCKED_TASK(bool, _ZN11QThreadPool8tryStartESt8functionIFvvEE, (void* self, std::function<void()>* task),
            self, &locked)

// The posted-event queue, a queued call included; the UI thread's side is eventDelivered().
LOCKED(bool, _ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv,
       (void* object, void* slot, int type, void* ret), object, slot, type, ret)
LOCKED(void, _ZN16QCoreApplication9postEventEP7QObjectP6QEventi, (void* receiver, void* event, int priority),
       receiver, event, priority)

// A thread engine's workers check for cancellation between blocks and meet at its barrier.
LOCKED_MEMBER(bool, _ZN12QtConcurrent16ThreadEngineBase10isCanceledEv)
LOCKED_MEMBER(void, _ZN12QtConcurrent16ThreadEngineBase23acquireBarrierSemaphoreEv)

#else

void tsanQtSync::eventDelivered() {}

#endif
