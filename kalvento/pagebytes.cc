#include "kalvento/pagebytes.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "kalvento/eng_vmt.h"
#include "units/interrupt.h"

namespace pagebytes {

namespace {

// Threads that make pages at most, and the days and entries a batch of
// pages gathers before it goes to them: small pages (a day each) go
// together, so that handing them over costs little beside making them.
constexpr unsigned MaxThreads = 4;
constexpr std::size_t BatchWork = 1024;

// A batch of pages handed to the threads: copies of the first `count` of
// `pages` (the others keep their room), and once made their bytes, or the
// failure met making them.
struct Batch {
  std::vector<walk::Page> pages;
  std::size_t count = 0;
  std::size_t work = 0;  // days and entries of its pages
  std::string bytes;
  eng_vmt::Carried failure;
  bool made = false;
};

// The threads and their batches. Batch i of the file is in slot
// i % slots.size(): the calling thread fills batch `filling` and hands it
// on (`handed` of them so far); the threads take the batches handed in
// order (`taken`); the batches go to the sink in order (`written`), from
// the calling thread, or from a thread of its own when `aside` (`failed`
// once it met a failure, the batch's).
struct Farm {
  Format format;
  Sink sink;
  bool aside = false;
  std::vector<Batch> slots;
  uint64_t filling = 0, handed = 0, written = 0, taken = 0;
  bool stop = false;
  const Batch* failed = nullptr;
  std::mutex lock;
  std::condition_variable work;   // a batch handed, or stop
  std::condition_variable made;   // a batch made, or stop
  std::condition_variable freed;  // a batch written, or a failure
  std::vector<std::thread> threads;
  unsigned makers = 0;  // threads that make batches; none: the calling thread makes them
  PageMaker inLine;     // the calling thread's, when it makes the batches

  ~Farm() {
    {
      std::lock_guard<std::mutex> hold(lock);
      stop = true;
    }
    work.notify_all();
    made.notify_all();
    for (std::thread& t : threads) t.join();
  }
};

// The oldest batch not yet written.
Batch& Oldest(Farm& f) { return f.slots[f.written % f.slots.size()]; }

// Empties the oldest batch, just written, for a later one.
void Written(Farm& f) {
  Batch& batch = Oldest(f);
  batch.made = false;
  batch.count = batch.work = 0;
  ++f.written;
}

// The bytes of the pages of `batch`, made by `page`.
void Make(const PageMaker& page, Batch& batch) {
  batch.bytes.clear();
  batch.failure = {};
  try {
    for (std::size_t i = 0; i < batch.count; ++i) page(batch.pages[i], batch.bytes);
  } catch (...) {
    batch.failure = eng_vmt::Carry();
  }
}

// A thread: makes the batches handed, in turn with the others, until stopped.
void Run(Farm& f) {
  interrupt::LeaveSignals();
  const PageMaker page = f.format.pager();
  std::unique_lock<std::mutex> hold(f.lock);
  for (;;) {
    f.work.wait(hold, [&] { return f.stop || f.taken < f.handed; });
    if (f.stop) return;
    Batch& batch = f.slots[f.taken++ % f.slots.size()];
    hold.unlock();
    Make(page, batch);
    hold.lock();
    batch.made = true;
    f.made.notify_all();
  }
}

// Hands the batch being filled to the threads (or, without them, makes it).
void Hand(Farm& f) {
  if (f.filling == f.handed || f.slots[f.handed % f.slots.size()].count == 0) return;
  if (f.makers == 0) {
    Batch& batch = f.slots[f.handed++ % f.slots.size()];
    Make(f.inLine, batch);
    batch.made = true;
    return;
  }
  {
    std::lock_guard<std::mutex> hold(f.lock);
    ++f.handed;
  }
  f.work.notify_one();
}

// Writes the oldest batch handed to the sink once it is made (waiting for
// it when `wait`); false when it is not made yet. Raises the failure met
// making it.
bool WriteOldest(Farm& f, bool wait) {
  Batch& batch = Oldest(f);
  {
    std::unique_lock<std::mutex> hold(f.lock);
    if (!batch.made && !wait) return false;
    f.made.wait(hold, [&] { return batch.made; });
  }
  if (batch.failure.failure) eng_vmt::Raise(batch.failure);
  f.sink(batch.bytes);
  std::lock_guard<std::mutex> hold(f.lock);
  Written(f);
  return true;
}

// The thread that writes the batches when `aside`: each once it is made,
// in order, until stopped or the first failure (making a batch or writing
// it), which it leaves for the calling thread.
void WriteAside(Farm& f) {
  interrupt::LeaveSignals();
  std::unique_lock<std::mutex> hold(f.lock);
  for (;;) {
    f.made.wait(hold, [&] { return f.stop || (f.written < f.handed && Oldest(f).made); });
    if (f.stop) return;
    Batch& batch = Oldest(f);
    hold.unlock();
    if (!batch.failure.failure) {
      try {
        f.sink(batch.bytes);
      } catch (...) {
        batch.failure = eng_vmt::Carry();
      }
    }
    hold.lock();
    if (batch.failure.failure) {
      f.failed = &batch;
      f.freed.notify_all();
      return;
    }
    Written(f);
    f.freed.notify_all();
  }
}

// Waits until the thread writing aside has written all but `pending`
// batches; raises its failure. A poll point: a signal that asks the run to
// end ends it here, however long the writes take.
void WaitWritten(Farm& f, uint64_t pending) {
  constexpr std::chrono::milliseconds Poll{20};
  std::unique_lock<std::mutex> hold(f.lock);
  while (!f.freed.wait_for(hold, Poll, [&] { return f.failed || f.handed - f.written <= pending; }))
    interrupt::FailOnSignal();
  interrupt::FailOnSignal();
  if (f.failed) {
    const eng_vmt::Carried failure = f.failed->failure;
    hold.unlock();
    eng_vmt::Raise(failure);
  }
}

// Makes room for one more batch: all slots but one written.
void MakeRoom(Farm& f) {
  if (f.aside) return WaitWritten(f, f.slots.size() - 1);
  while (f.written < f.handed && WriteOldest(f, f.handed - f.written == f.slots.size())) {
  }
}

// The place in the batch being filled for the next page, a batch started
// in a free slot when none is being filled.
walk::Page& NextPage(Farm& f) {
  if (f.filling == f.handed) {
    MakeRoom(f);
    ++f.filling;
  }
  Batch& batch = f.slots[f.handed % f.slots.size()];
  if (batch.count == batch.pages.size()) batch.pages.emplace_back();
  return batch.pages[batch.count++];
}

// Counts `page`, just put in the batch being filled, and hands the batch
// on once it holds enough.
void Added(Farm& f, const walk::Page& page) {
  Batch& batch = f.slots[f.handed % f.slots.size()];
  batch.work += page.days.size();
  for (const walk::Day& day : page.days) batch.work += day.entries.size();
  if (batch.work >= BatchWork) Hand(f);
}

// Starts the threads of `f`.
void Start(Farm& f) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const unsigned count = std::clamp(cores - 1, 1u, MaxThreads);
  f.slots.resize(count + 1);
  try {
    while (f.threads.size() < count) f.threads.emplace_back(Run, std::ref(f));
  } catch (const std::system_error&) {
    // As many as the process may start; with none, the calling thread
    // makes the batches and writes them.
  }
  f.makers = static_cast<unsigned>(f.threads.size());
  if (f.makers == 0) {
    f.inLine = f.format.pager();
    f.aside = false;
    return;
  }
  try {
    if (f.aside) f.threads.emplace_back(WriteAside, std::ref(f));
  } catch (const std::system_error&) {
    f.aside = false;  // written by the calling thread
  }
}

}  // namespace

walk::Writer Writer(Format format, Sink sink, bool aside) {
  auto f = std::make_shared<Farm>();
  f->format = std::move(format);
  f->sink = std::move(sink);
  f->aside = aside;
  walk::Writer w;
  w.begin = [f](const walk::Calendar& calendar) {
    std::string head;
    f->format.head(calendar, head);
    f->sink(head);
    Start(*f);  // after the head: what it set is there for every thread
  };
  w.page = [f](const walk::Page& page) {
    walk::Page& copy = NextPage(*f);
    copy = page;  // assigned: the copy keeps the room of the page it replaces
    Added(*f, copy);
  };
  w.keep = [f](walk::Page& page) {
    walk::Page& kept = NextPage(*f);
    std::swap(kept, page);  // the loop reads its next page into the room of a spent one
    Added(*f, kept);
  };
  w.end = [f] {
    if (f->filling > f->handed) Hand(*f);
    if (f->aside) WaitWritten(*f, 0);
    while (f->written < f->handed) WriteOldest(*f, true);
    std::string tail;
    f->format.tail(tail);
    f->sink(tail);
  };
  return w;
}

}  // namespace pagebytes
