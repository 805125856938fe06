#pragma once
// Each thread that owns a window has one message queue. PostMessage from any thread appends to the
// queue of the thread that owns the target window; only the owner takes messages out (its modal loops).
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
  // Blocks until a message is there.
  MSG Wait();

 private:
  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::deque<MSG> m_messages;
};
