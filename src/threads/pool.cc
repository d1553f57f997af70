// The budget of a run's threads, the start and join of each of them, and what the run's own
// thread gives back when memory runs short.
#include "threads/pool.h"

#include <algorithm>

namespace stockscreen {

namespace {

// The stack of each thread: the readings keep little on it.
constexpr std::size_t kStackBytes = std::size_t{256} * 1024;

// The address space a thread is started only with, beyond its own needs: its stack, its read
// buffers and what the run's own thread needs meanwhile for the plain reading.
constexpr std::size_t kThreadHeadroom = std::size_t{4} * 1024 * 1024;

// The descriptors the run's own thread may hold at once: an input file, or the report file and
// its directory.
constexpr unsigned kRunDescriptors = 2;

// The pool whose run's thread gives back memory when an allocation fails: one at a time.
std::atomic<ReadingPool*> shortPool{nullptr};

}  // namespace

ReadingPool::Budget ReadingPool::ofMachine() {
  Budget budget;
  budget.threads = std::clamp(platform::processorCount(), 1u, kMostThreads);
  unsigned spare = platform::spareDescriptors(kMostThreads + kRunDescriptors);
  budget.descriptors = spare > kRunDescriptors ? spare - kRunDescriptors : 0;
  return budget;
}

ReadingPool::ReadingPool(Budget budget)
    : budget_(budget),
      freeThreads_(std::min(budget.threads, kMostThreads + 1) - (budget.threads > 0 ? 1 : 0)),
      freeDescriptors_(budget.descriptors) {
  ReadingPool* none = nullptr;
  if (budget.threads > 1 && shortPool.compare_exchange_strong(none, this)) {
    owner_ = std::this_thread::get_id();
    handlesMemory_ = true;
    previousHandler_ = std::set_new_handler(onMemoryShort);
  }
}

ReadingPool::~ReadingPool() {
  for (Ticket ticket = 0; ticket < static_cast<Ticket>(kMostThreads); ++ticket) join(ticket);
  if (handlesMemory_) {
    std::set_new_handler(previousHandler_);
    shortPool = nullptr;
  }
}

void ReadingPool::hold(Held* held) noexcept {
  for (Held*& slot : held_) {
    if (slot == nullptr || slot == held) {
      slot = held;
      return;
    }
  }
}

void ReadingPool::letGo(Held* held) noexcept {
  for (Held*& slot : held_) {
    if (slot == held) slot = nullptr;
  }
}

// An allocation failed. On the run's own thread, the pool gives back what its readings hold,
// once, and the allocation is tried again when that was anything; anywhere else, and after
// that, it fails.
void ReadingPool::onMemoryShort() {
  ReadingPool* pool = shortPool.load();
  if (pool == nullptr || std::this_thread::get_id() != pool->owner_ || !pool->giveBack()) {
    throw std::bad_alloc();
  }
}

// True when anything was given back: a reading under way or a result not taken yet. Only the
// threads that the run's own thread started are joined here; each of them joins its own.
bool ReadingPool::giveBack() noexcept {
  if (alone_.exchange(true)) return false;
  bool given = false;
  for (Ticket ticket = 0; ticket < static_cast<Ticket>(kMostThreads); ++ticket) {
    bool reading;
    {
      MutexLock lock(mutex_);
      reading = uses_[ticket].used && uses_[ticket].byOwner;
    }
    if (reading) join(ticket);
    given = given || reading;
  }
  for (Held*& held : held_) {
    if (held != nullptr) held->drop();
    given = given || held != nullptr;
    held = nullptr;
  }
  return given;
}

ReadingPool::Ticket ReadingPool::takeSlot(bool opensFile) {
  if (alone_.load() || freeThreads_ == 0 || (opensFile && freeDescriptors_ == 0)) {
    return kNoThread;
  }
  for (Ticket ticket = 0; ticket < static_cast<Ticket>(kMostThreads); ++ticket) {
    Use& use = uses_[ticket];
    if (use.used) continue;
    use = Use{true, opensFile, std::this_thread::get_id() == owner_};
    --freeThreads_;
    if (opensFile) --freeDescriptors_;
    return ticket;
  }
  return kNoThread;
}

void ReadingPool::giveSlotBack(Ticket ticket) {
  Use& use = uses_[ticket];
  ++freeThreads_;
  if (use.opensFile) ++freeDescriptors_;
  use = Use{};
}

ReadingPool::Ticket ReadingPool::startTask(std::function<void()>&& task, bool opensFile) noexcept {
  Ticket ticket;
  {
    MutexLock lock(mutex_);
    ticket = takeSlot(opensFile);
  }
  if (ticket == kNoThread) return kNoThread;
  Slot& slot = slots_[ticket];
  slot.task = std::move(task);
  if (platform::addressSpaceLeft(kThreadHeadroom) &&
      slot.thread.start(runTask, &slot, kStackBytes)) {
    return ticket;
  }
  slot.task = nullptr;
  MutexLock lock(mutex_);
  giveSlotBack(ticket);
  return kNoThread;
}

void ReadingPool::runTask(void* slot) { static_cast<Slot*>(slot)->task(); }

void ReadingPool::join(Ticket ticket) noexcept {
  if (ticket < 0 || ticket >= static_cast<Ticket>(kMostThreads)) return;
  {
    MutexLock lock(mutex_);
    if (!uses_[ticket].used) return;
  }
  Slot& slot = slots_[ticket];
  slot.thread.join();
  slot.task = nullptr;
  MutexLock lock(mutex_);
  giveSlotBack(ticket);
}

}  // namespace stockscreen
