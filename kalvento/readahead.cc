#include "kalvento/readahead.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <system_error>
#include <thread>
#include <utility>

#include "base/failure.h"
#include "kalvento/eng_vmt.h"
#include "kalvento/retrieve.h"
#include "units/interrupt.h"

namespace readahead {

namespace {

// Days, and entries, a table is read ahead of the pages at most: enough
// that the threads of the tables seldom wait for each other through the
// loop (it takes a day of every table at once), a few pages' room. A side
// that waits for the other is woken once half the ring is there for it,
// not for every day: a wake is a system call.
constexpr uint32_t RingDays = 128;
constexpr uint32_t RingEntries = 2048;

// What a thread read of one day: the first `count` of `entries`, or the
// failure it met reading them.
struct Slot {
  DateRec date;
  std::vector<walk::Entry> entries;
  size_t count = 0;
  eng_vmt::Carried failure;
};

// One data table's thread and its ring of days: `produced` days of the
// plan read, `consumed` of them taken; the slots hold the days between,
// day i in slot i % RingDays, and the entries read and taken of those days
// (`read` - `taken` held in the ring). `readerWaits` while the thread waits
// for room, `takerWaits` while Take waits for a day. What the thread writes
// and what Take writes lie on cache lines of their own: shared, each write
// of one side would take the line from the other. The thread reads through
// `own`, tables holding only its table (moved there from the run's tables
// while it reads, and back after): the run's cursors of all tables stand
// side by side, and threads writing there would share their cache lines.
struct Table {
  int16_t t = 0;
  RunTables own;
  Slot slots[RingDays];
  std::vector<std::string> room;  // the thread's spare texts
  std::thread thread;
  alignas(64) std::atomic<uint32_t> produced{0};
  std::atomic<uint64_t> read{0};
  std::atomic<bool> readerWaits{false};
  alignas(64) std::atomic<uint32_t> consumed{0};
  std::atomic<uint64_t> taken{0};
  std::atomic<bool> takerWaits{false};
};

// The entries in the ring of `r`.
uint64_t Held(const Table& r) { return r.read.load() - r.taken.load(); }

// Waits until `ready(counter's value)`, `waiting` set while it may sleep
// (the side that changes the counter wakes it only then).
template <typename Ready>
void WaitFor(std::atomic<uint32_t>& counter, std::atomic<bool>& waiting, Ready ready) {
  for (;;) {
    uint32_t v = counter.load(std::memory_order_acquire);
    if (ready(v)) return;
    waiting.store(true);
    v = counter.load();  // after the flag: a change made before it is seen here
    if (!ready(v)) counter.wait(v);
    waiting.store(false);
  }
}

// Entry `n` of `entries`: a new one, its text's room taken from `room`,
// when there are only n.
walk::Entry& EntryAt(std::vector<walk::Entry>& entries, size_t n, std::vector<std::string>& room) {
  if (n == entries.size()) {
    entries.emplace_back();
    if (!room.empty()) {
      entries.back().text = std::move(room.back());
      room.pop_back();
    }
  }
  return entries[n];
}

}  // namespace

// The threads of a run, one a data table in table order, and the days of
// the plan handed over so far.
struct Ahead {
  const RunSpec& spec;
  RunTables& tables;
  std::vector<DateRec> plan;
  std::atomic<bool> stop{false};
  std::vector<std::unique_ptr<Table>> readers;
  uint32_t taken = 0;
};

namespace {

// Waits until the ring of `r` has room for day `i`; false when the reader
// is being stopped.
bool WaitForRoom(const Ahead& a, Table& r, uint32_t i) {
  WaitFor(r.consumed, r.readerWaits, [&](uint32_t c) {
    return a.stop.load() || (i - c < RingDays && Held(r) < RingEntries);
  });
  return !a.stop.load();
}

// Hands the first `n` days of the plan read by `r` over to Take, the last
// of them holding `entries` entries; wakes Take when it waits and half a
// ring is there, or this is the thread's last day.
void Publish(const Ahead& a, Table& r, uint32_t n, size_t entries, bool last) {
  r.read.store(r.read.load(std::memory_order_relaxed) + entries);
  r.produced.store(n);
  if (r.takerWaits.load() && (last || n == a.plan.size() || n - r.consumed.load() >= RingDays / 2 ||
                              Held(r) >= RingEntries / 2))
    r.produced.notify_one();
}

// Moves the cursor of data table `t`, and its entries when they are kept
// in memory, from `from` to `to`.
void MoveTable(RunTables& from, RunTables& to, int16_t t) {
  to.DataTbl[t] = from.DataTbl[t];
  to.DataRec[t] = from.DataRec[t];
  to.CurrDataRec_i[t] = from.CurrDataRec_i[t];
  to.TotalDataRecs_i[t] = from.TotalDataRecs_i[t];
  to.SortedData[t] = std::move(from.SortedData[t]);
}

// Every day of the plan for table `r`, until the first failure or stop.
void ReadPlan(const Ahead& a, Table& r) {
  for (uint32_t i = 0; i < a.plan.size(); ++i) {
    if (!WaitForRoom(a, r, i)) return;
    Slot& s = r.slots[i % RingDays];
    s.date = a.plan[i];
    try {
      s.count = ReadTableDay(a.spec, r.own, s.date, r.t, s.entries, 0, r.room);
    } catch (...) {
      s.failure = eng_vmt::Carry();
      Publish(a, r, i + 1, 0, true);
      return;
    }
    Publish(a, r, i + 1, s.count, false);
  }
}

// The thread of table `r`.
void Read(const Ahead& a, Table& r) {
  interrupt::LeaveSignals();
  ReadPlan(a, r);
}

}  // namespace

size_t ReadTableDay(const RunSpec& spec, RunTables& tables, const DateRec& date, int16_t t,
                    std::vector<walk::Entry>& entries, size_t n, std::vector<std::string>& room) {
  for (;; ++n) {
    walk::Entry& e = EntryAt(entries, n, room);
    if (!retrieve::RetrieveData(spec, tables, date, t, e.text)) return n;
    e.table = t;
    e.record = tables.CurrDataRec_i[t] - 1;
  }
}

void Stop::operator()(Ahead* ahead) const {
  ahead->stop.store(true);
  for (const std::unique_ptr<Table>& r : ahead->readers) {
    r->consumed.fetch_add(1);  // wakes a thread waiting for room
    r->consumed.notify_one();
  }
  for (const std::unique_ptr<Table>& r : ahead->readers) {
    if (r->thread.joinable()) r->thread.join();
    MoveTable(r->own, ahead->tables, r->t);
  }
  delete ahead;
}

Reader Start(const RunSpec& spec, RunTables& tables, std::vector<DateRec> plan) {
  Reader ahead(new Ahead{spec, tables, std::move(plan), {false}, {}, 0});
  if (ahead->plan.empty()) return ahead;
  const int count = std::min<int32_t>(spec.DataTables_i, MaxTables);
  for (int16_t t = 1; t <= count; ++t) {
    ahead->readers.push_back(std::make_unique<Table>());
    ahead->readers.back()->t = t;
    MoveTable(tables, ahead->readers.back()->own, t);
  }
  try {
    for (const std::unique_ptr<Table>& r : ahead->readers)
      r->thread = std::thread(Read, std::cref(*ahead), std::ref(*r));
  } catch (const std::system_error&) {
    return nullptr;  // no more threads: the tables go back, to be read in turn
  }
  return ahead;
}

size_t Take(Ahead& ahead, const DateRec& date, std::vector<walk::Entry>& entries, size_t n,
            std::vector<std::string>& room) {
  interrupt::FailOnSignal();  // the reading threads leave signals to this one
  const uint32_t day = ahead.taken;
  failure::Require(day < ahead.plan.size() && daterec::DateEqual(ahead.plan[day], date));
  for (const std::unique_ptr<Table>& r : ahead.readers) {
    WaitFor(r->produced, r->takerWaits, [day](uint32_t p) { return p > day; });
    Slot& s = r->slots[day % RingDays];
    if (s.failure.failure) eng_vmt::Raise(s.failure);
    for (size_t k = 0; k < s.count; ++k, ++n) {
      walk::Entry& e = EntryAt(entries, n, room);
      walk::Entry& read = s.entries[k];
      std::swap(e.text, read.text);  // the thread gets the room of the text it replaces
      e.table = read.table;
      e.record = read.record;
    }
    r->taken.store(r->taken.load(std::memory_order_relaxed) + s.count);
  }
  ahead.taken = day + 1;
  for (const std::unique_ptr<Table>& r : ahead.readers) {
    r->consumed.store(ahead.taken);
    if (r->readerWaits.load() && r->produced.load() - ahead.taken <= RingDays / 2 &&
        Held(*r) <= RingEntries / 2)
      r->consumed.notify_one();
  }
  return n;
}

}  // namespace readahead
