/*
 * Hands work from other threads to the main thread through one locked queue. A caller off the main
 * thread hooks servicing into the main thread's sleep, appends its work and then either waits or
 * returns. ServiceWorkList takes items out oldest first, runs each and wakes the waiters. Calls
 * made on the main thread skip the queue.
 */
#include "platform/src/host/MainThread.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/src/kernel/Clock.h"
#include "platform/src/kernel/Threads.h"

namespace w32::host {
namespace {

struct Work {
  std::function<void()> run;
  bool done = false;
};

struct WorkList {
  std::mutex lock;
  std::condition_variable finished;
  std::deque<std::shared_ptr<Work>> pending;
};

std::atomic<int> gPending{0};

WorkList& List() {
  static WorkList* list = new WorkList;  // threads may still wait on it during exit
  return *list;
}

void ServiceOnSleep(DWORD) { ServiceWorkList(); }

void HookSleep() {
  static const bool hooked = [] {
    detail::SetMainThreadSleepHook(&ServiceOnSleep);
    return true;
  }();
  (void)hooked;
}

// Puts `work` at the end of the list for the main thread's next service; the caller holds the
// list's lock.
std::shared_ptr<Work> Queue(WorkList& list, std::function<void()> work) {
  auto item = std::make_shared<Work>();
  item->run = std::move(work);
  list.pending.push_back(item);
  gPending.fetch_add(1);
  return item;
}

}  // namespace

bool IsMainThread() { return detail::IsMainThread(); }

void RunOnMainThread(const std::function<void()>& work) {
  if (IsMainThread()) {
    work();
    return;
  }
  HookSleep();
  WorkList& list = List();
  std::unique_lock guard(list.lock);
  const std::shared_ptr<Work> item = Queue(list, work);
  list.finished.wait(guard, [&] { return item->done; });
}

void PostToMainThread(std::function<void()> work) {
  if (IsMainThread()) {
    work();
    return;
  }
  HookSleep();
  WorkList& list = List();
  std::lock_guard guard(list.lock);
  Queue(list, std::move(work));
}

void ServiceWorkList() {
  // The atomic count lets an idle call return without taking the lock.
  if (gPending.load() == 0 || !IsMainThread()) return;
  WorkList& list = List();
  for (;;) {
    std::shared_ptr<Work> item;
    {
      std::lock_guard guard(list.lock);
      if (list.pending.empty()) return;
      item = list.pending.front();
      list.pending.pop_front();
      gPending.fetch_sub(1);
    }
    // Runs with the lock released, so other threads can queue meanwhile and the work may itself
    // service the list.
    item->run();
    {
      std::lock_guard guard(list.lock);
      item->done = true;
    }
    // All waiters share one condition variable, so each is woken and checks its own item's done
    // flag.
    list.finished.notify_all();
  }
}

}  // namespace w32::host
