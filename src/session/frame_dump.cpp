/*
 * Names frame files, finds them again in a directory and writes them as PNGs in the background.
 * Add copies a frame into a bounded queue from which the threads in Run take their work, all under
 * one mutex; a single condition variable announces new frames, freed places and the end. Finish
 * lets the writers empty the queue before it joins them, so frames have to be added before that
 * call.
 */
#include "session/frame_dump.h"

#include <algorithm>
#include <cstdio>

#include "base/threads.h"
#include "graphics/png_writer.h"
#include "platform/files.h"

namespace zub {
namespace {

constexpr size_t kMostWaiting = 240;  // about 36 MB of 240 x 320 frames

}  // namespace

std::string FrameFileName(uint32_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%05u.png", number);
  return name;
}

std::set<uint32_t> FrameNumbersIn(const std::string& directory) {
  std::set<uint32_t> numbers;
  for (const DirectoryEntry& e : ListDirectory(directory).value_or(std::vector<DirectoryEntry>())) {
    unsigned number = 0;
    char tail = 0;
    // The final %c shows that the match got past the number, and rebuilding the name rejects other
    // spellings: frame-1.png scans as 1, but its proper name is frame-00001.png.
    if (std::sscanf(e.name.c_str(), "frame-%u.pn%c", &number, &tail) == 2 && tail == 'g' && FrameFileName(number) == e.name)
      numbers.insert(number);
  }
  return numbers;
}

FrameDumper::FrameDumper(std::string directory) : directory_(std::move(directory)) {
  if (!kThreadsAvailable) return;
  const unsigned writers = std::thread::hardware_concurrency() > 2 ? 2 : 1;
  for (unsigned k = 0; k < writers; ++k) writers_.emplace_back([this] { Run(); });
}

FrameDumper::~FrameDumper() { Finish(); }

void FrameDumper::Add(uint32_t number, const Surface& frame) {
  if (!kThreadsAvailable) {  // written at once, on this thread
    if (!WritePng(directory_ + "/" + FrameFileName(number), frame)) failed_ = true;
    return;
  }
  auto copy = Surface::Create(frame.Width(), frame.Height());
  if (!copy) {
    std::lock_guard lock(mutex_);
    failed_ = true;
    return;
  }
  std::copy(frame.Pixels(), frame.Pixels() + static_cast<size_t>(frame.Stride()) * frame.Height(), copy->Pixels());
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return waiting_.size() < kMostWaiting || done_; });
  waiting_.emplace_back(number, std::move(copy));
  changed_.notify_all();
}

bool FrameDumper::Finish() {
  {
    std::lock_guard lock(mutex_);
    done_ = true;
    changed_.notify_all();
  }
  for (std::thread& writer : writers_)
    if (writer.joinable()) writer.join();
  return !failed_;
}

void FrameDumper::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !waiting_.empty() || done_; });
    // The end is taken only with an empty queue, so frames still waiting when Finish is called get
    // written.
    if (waiting_.empty()) return;
    auto [number, frame] = std::move(waiting_.front());
    waiting_.pop_front();
    changed_.notify_all();
    // Writing without the lock lets Add and the other writer use the queue meanwhile.
    lock.unlock();
    const bool written = WritePng(directory_ + "/" + FrameFileName(number), *frame);
    lock.lock();
    if (!written) failed_ = true;
  }
}

}  // namespace zub
