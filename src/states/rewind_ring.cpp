/*
 * Keeps the newest state whole and each earlier one as an LZO-packed XOR difference from its
 * successor, so going back costs one unpacking per step. Push() hands states to a worker thread,
 * whose Take() makes the difference and then lets Trim() drop the oldest; without threads Push()
 * calls Take() itself. One mutex guards the lists and counters. Apart from SoFar(), the calls that
 * read or change the history first wait until the worker has nothing left to do.
 */
#include "states/rewind_ring.h"

#include <algorithm>

#include "base/threads.h"
#include "storage/lzo_codec.h"

namespace zub {
namespace {

// `from` XOR `to`, as long as the longer of them (the shorter counts as
// zeros past its end).
std::vector<uint8_t> Xor(const std::vector<uint8_t>& from, const std::vector<uint8_t>& to) {
  // Applying the same XOR again gives the other side back. From {5, 7} and {5, 6, 9} comes {0, 1,
  // 9}; that with {5, 6, 9} gives {5, 7, 0}, and StepBack() cuts the padding off.
  std::vector<uint8_t> out(std::max(from.size(), to.size()), 0);
  std::copy(from.begin(), from.end(), out.begin());
  for (size_t i = 0; i < to.size(); ++i) out[i] ^= to[i];
  return out;
}

// The bytes of the section with `tag`; none where there is no such section.
const std::vector<uint8_t>& SectionOrNone(const std::vector<StateSection>& sections, uint32_t tag) {
  static const std::vector<uint8_t> kNone;
  const std::vector<uint8_t>* bytes = FindSection(sections, tag);
  return bytes ? *bytes : kNone;
}

// Capacity counts rather than size, since that is what the vector occupies. Adding and removing a
// delta must both use this, or bytes_ drifts.
size_t SizeOf(const std::vector<uint8_t>& packed) { return packed.capacity() + 64; }

}  // namespace

RewindRing::RewindRing(size_t maxFrames, size_t maxBytes) : maxFrames_(maxFrames), maxBytes_(maxBytes) {
  // Started in the body, when all members have been constructed, because the worker uses them at
  // once.
  if (kThreadsAvailable) worker_ = std::thread(&RewindRing::Work, this);
}

RewindRing::~RewindRing() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so that the worker cannot miss it between testing its condition and
    // falling asleep.
    ending_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void RewindRing::Push(uint32_t frame, std::vector<StateSection> sections) {
  if (!kThreadsAvailable) {
    Take({frame, std::move(sections)});
    return;
  }
  {
    std::unique_lock lock(mutex_);
    // A thread that falls behind holds the pusher back rather than letting
    // the states waiting for it pile up.
    taken_.wait(lock, [this] { return pending_.size() < kMostPending; });
    pending_.push_back({frame, std::move(sections)});
  }
  wake_.notify_one();
}

void RewindRing::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return ending_ || !pending_.empty(); });
    // Ending comes before the queue: states still waiting are dropped.
    if (ending_) return;
    Pushed pushed = std::move(pending_.front());
    pending_.pop_front();
    // Once popped, the state is in neither the queue nor the history. This flag makes WaitIdle()
    // wait for it all the same.
    busy_ = true;
    taken_.notify_all();
    lock.unlock();
    Take(std::move(pushed));
    lock.lock();
    busy_ = false;
    if (pending_.empty()) idle_.notify_all();
  }
}

// The worker's part: the difference back from this state to the one before.
// The ring's lists are touched under the lock, the packing outside it.
void RewindRing::Take(Pushed pushed) {
  std::vector<StateSection>& sections = pushed.sections;
  Frame frame;
  bool differs = false;
  {
    std::lock_guard lock(mutex_);
    differs = haveNewest_;
  }
  if (differs) {
    // newest_ is read here without the lock. That works because StepBack() and Clear(), which also
    // change it, wait for the worker to be idle first. A section found only in the new state gets
    // no delta, so stepping back leaves it out.
    for (const StateSection& older : newest_) {
      const std::vector<uint8_t> x = Xor(older.bytes, SectionOrNone(sections, older.tag));
      std::vector<uint8_t> packed = x.empty() ? std::vector<uint8_t>() : CompressLzo(x, false);
      packed.shrink_to_fit();
      frame.deltas.push_back({older.tag, older.bytes.size(), std::move(packed)});
    }
  }
  std::lock_guard lock(mutex_);
  if (differs) {
    // The delta rebuilds the older state, so it carries that state's number and not the pushed
    // one.
    frame.number = newestFrame_;
    for (const Delta& delta : frame.deltas) bytes_ += SizeOf(delta.packed);
    frames_.push_back(std::move(frame));
  }
  newest_ = std::move(sections);
  newestFrame_ = pushed.frame;
  haveNewest_ = true;
  Trim();
}

// Dropping from the front is harmless to the rest, because each delta depends only on newer
// states. The whole newest state is not counted and stays, even if a single delta over the byte
// limit empties the list.
void RewindRing::Trim() {
  while (!frames_.empty() && (frames_.size() > maxFrames_ || bytes_ > maxBytes_)) {
    for (const Delta& delta : frames_.front().deltas) bytes_ -= SizeOf(delta.packed);
    frames_.pop_front();
  }
}

void RewindRing::WaitIdle(std::unique_lock<std::mutex>& lock) {
  idle_.wait(lock, [this] { return pending_.empty() && !busy_; });
}

std::optional<std::vector<StateSection>> RewindRing::StepBack() {
  std::unique_lock lock(mutex_);
  WaitIdle(lock);
  if (frames_.empty()) return std::nullopt;
  Frame frame = std::move(frames_.back());
  frames_.pop_back();
  std::vector<StateSection> older;
  for (Delta& delta : frame.deltas) {
    bytes_ -= SizeOf(delta.packed);
    const std::vector<uint8_t>& to = SectionOrNone(newest_, delta.tag);
    // The packed XOR was as long as the longer of the two sections, so its unpacked length follows
    // from the stored size and the newer section.
    const size_t length = std::max(delta.size, to.size());
    std::vector<uint8_t> bytes;
    if (length > 0) {
      auto x = DecompressLzo(delta.packed, length);
      if (!x || x->size() != length) return std::nullopt;
      bytes = Xor(*x, to);
    }
    bytes.resize(delta.size);
    older.push_back({delta.tag, std::move(bytes)});
  }
  // The rebuilt state becomes the base for the next step back, and the next push makes its
  // difference against it.
  newest_ = older;
  newestFrame_ = frame.number;
  return older;
}

// Does not wait for the worker, so states still queued or being packed are missing from these
// numbers.
RewindRing::Usage RewindRing::SoFar() {
  std::lock_guard lock(mutex_);
  return {frames_.size(), bytes_};
}

std::optional<std::vector<StateSection>> RewindRing::Newest() {
  std::unique_lock lock(mutex_);
  WaitIdle(lock);
  if (!haveNewest_) return std::nullopt;
  return newest_;
}

std::optional<uint32_t> RewindRing::NewestFrame() {
  std::unique_lock lock(mutex_);
  WaitIdle(lock);
  if (!haveNewest_) return std::nullopt;
  return newestFrame_;
}

std::optional<uint32_t> RewindRing::OldestFrame() {
  std::unique_lock lock(mutex_);
  WaitIdle(lock);
  if (!haveNewest_) return std::nullopt;
  // Without deltas the newest state is also the oldest one that can be had.
  return frames_.empty() ? newestFrame_ : frames_.front().number;
}

void RewindRing::Clear() {
  std::unique_lock lock(mutex_);
  // Clearing while the worker is packing would let it add its delta to the emptied list
  // afterwards.
  WaitIdle(lock);
  frames_.clear();
  newest_.clear();
  // The next push then finds nothing to differ from and starts a new history; the old frame number
  // is not read until then.
  haveNewest_ = false;
  bytes_ = 0;
}

size_t RewindRing::Frames() {
  std::unique_lock lock(mutex_);
  WaitIdle(lock);
  return frames_.size();
}

// Counts the packed differences alone, not the newest state held whole.
size_t RewindRing::Bytes() {
  std::unique_lock lock(mutex_);
  WaitIdle(lock);
  return bytes_;
}

}  // namespace zub
