#pragma once
// Each thread that owns a window has one message queue. PostMessage from any thread appends to the
// queue of the thread that owns the target window; only the owner takes messages out (its modal loops).
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/ui/WinTypes.h"

class ThreadMessageQueue {
 public:
  // The queue of the calling thread, made on first use and dropped when the thread ends.
  static std::shared_ptr<ThreadMessageQueue> Current();
  // The queue of another thread, or null when that thread has none.
  static std::shared_ptr<ThreadMessageQueue> ForThread(std::thread::id thread);

  void Post(const MSG& msg);
  // Blocks until a message is there. A worker that posts and waits for the answer, once per file of a
  // long list, would otherwise pay for putting this thread to sleep and waking it each time: the wait
  // first watches the queue for a few tens of microseconds.
  MSG Wait();

 private:
  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::deque<MSG> m_messages;
  std::atomic<std::size_t> m_count{0};  // m_messages.size(), to be watched without the lock
};
