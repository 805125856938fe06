/*
 * Keeps one message queue per thread in a process-wide registry keyed by thread id. Current
 * creates the calling thread's queue and registers it, a thread_local owner unregisters it when
 * the thread ends, and ForThread lets posters find it. A poster that already holds the shared
 * pointer keeps the queue alive after its thread has gone.
 */
#include "platform/ui/ThreadMessageQueue.h"

#include <map>

#include "platform/ui/SpinWait.h"

namespace {

// Never destroyed: detached worker threads may still end (and unregister their queues) while the
// process runs its exit handlers.
std::mutex& RegistryMutex() {
  static auto* m = new std::mutex;
  return *m;
}

std::map<std::thread::id, std::shared_ptr<ThreadMessageQueue>>& Registry() {
  static auto* r = new std::map<std::thread::id, std::shared_ptr<ThreadMessageQueue>>;
  return *r;
}

// Removes the thread's queue from the registry when the thread ends.
struct QueueOwner {
  std::shared_ptr<ThreadMessageQueue> queue;
  ~QueueOwner() {
    if (!queue) return;
    std::lock_guard lock(RegistryMutex());
    Registry().erase(std::this_thread::get_id());
  }
};

}  // namespace

std::shared_ptr<ThreadMessageQueue> ThreadMessageQueue::Current() {
  thread_local QueueOwner owner;
  if (!owner.queue) {
    owner.queue = std::make_shared<ThreadMessageQueue>();
    std::lock_guard lock(RegistryMutex());
    Registry()[std::this_thread::get_id()] = owner.queue;
  }
  return owner.queue;
}

std::shared_ptr<ThreadMessageQueue> ThreadMessageQueue::ForThread(std::thread::id thread) {
  std::lock_guard lock(RegistryMutex());
  auto it = Registry().find(thread);
  return it == Registry().end() ? nullptr : it->second;
}

void ThreadMessageQueue::Post(const MSG& msg) {
  {
    std::lock_guard lock(m_mutex);
    m_messages.push_back(msg);
    // The count is stored under the lock, so it never runs ahead of the deque that Wait reads.
    m_count.store(m_messages.size(), std::memory_order_release);
  }
  m_ready.notify_one();
}

MSG ThreadMessageQueue::Wait() {
  // The spin's result is ignored: if it times out, the condition wait below still blocks until a
  // message is there.
  SpinUntil([this] { return m_count.load(std::memory_order_acquire) != 0; });
  std::unique_lock lock(m_mutex);
  m_ready.wait(lock, [this] { return !m_messages.empty(); });
  MSG msg = m_messages.front();
  m_messages.pop_front();
  m_count.store(m_messages.size(), std::memory_order_release);
  return msg;
}
