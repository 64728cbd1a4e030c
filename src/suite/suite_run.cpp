/*
 * Replays the recordings of a suite's checks in child processes and turns the outcomes into
 * verdicts and a JUnit report. RunSuite shares the checks out among threads; RunCheck plays one
 * check's recordings in order until one fails, and RunRecording does a single replay in a scratch
 * directory of its own. Expected frames and logs are rewritten only after the runner has exited
 * with 0, and what a failed run left in its diff folder is copied out before the scratch directory
 * goes. The threads share the result list, the finished flags and the count of checks already
 * told, which a mutex guards, and an atomic index that hands out the work.
 */
#include "suite/suite_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "base/text_lines.h"
#include "base/threads.h"
#include "platform/child_process.h"
#include "platform/files.h"
#include "platform/temporary_directory.h"
#include "session/frame_dump.h"

namespace zub {
namespace {

namespace fs = std::filesystem;

// Copies the game's directory, less folders of expected frames (the suite's
// own, often large, never read by the game).
bool CopyGame(const std::string& from, const std::string& to, std::string* why) {
  std::error_code ec;
  fs::create_directories(to, ec);
  for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path& path = it->path();
    if (it->is_directory(ec) && path.extension() == ".frames") {
      // Without this the increment that follows the continue would go down into the folder and
      // copy its contents after all.
      it.disable_recursion_pending();
      continue;
    }
    // The iterator gives a directory before its contents, so a file's target folder has been made
    // by the time the file is copied.
    const fs::path target = fs::path(to) / fs::relative(path, from, ec);
    if (it->is_directory(ec))
      fs::create_directories(target, ec);
    else if (it->is_regular_file(ec))
      fs::copy_file(path, target, fs::copy_options::overwrite_existing, ec);
    if (ec) break;
  }
  if (ec && why) *why = "cannot copy " + from + " to " + to + ": " + ec.message();
  return !ec;
}

std::string WithoutPrefix(std::string_view line) {
  constexpr std::string_view prefix = "zub-headless: ";
  return std::string(line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : line);
}

// The line that says what went wrong in a runner's output.
std::string WhatFailed(const ChildResult& run) {
  // Status 5 is taken as a reported difference, and its line is looked for first. With another
  // status, or when no such line is found, the last line that is neither empty nor indented stands
  // for the failure.
  const std::vector<std::string_view> lines = TextLines(run.output);
  // The runner's report of a difference ends with where it wrote what it
  // got: the scratch directory, which goes; the suite says where it keeps it.
  // A log's difference goes on in indented lines: "  expected: ...".
  if (run.status == 5)
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string_view line = lines[i];
      if (line.find(" differs from ") == std::string::npos && line.find(" was expected") == std::string::npos)
        continue;
      std::string what = WithoutPrefix(line.substr(0, line.find("; wrote ")));
      for (size_t j = i + 1; j < lines.size() && lines[j].rfind("  ", 0) == 0; ++j) {
        std::string more(lines[j].substr(2));  // "got:      x": the label aligned
        const size_t colon = more.find(':');
        // Leaves one space after the colon. In "got:      x" the colon is at 3 and the x at 10, so
        // 10 - 3 - 2 = 5 of the six spaces are erased, which gives "got: x".
        if (colon != std::string::npos) more.erase(colon + 1, more.find_first_not_of(' ', colon + 1) - colon - 2);
        // The first detail follows a heading that ends in ':' after a space, later ones after ";
        // ", as in "a differs from b: expected: 1; got: 2".
        what += (what.back() == ':' ? " " : "; ") + more;
      }
      return what;
    }
  std::string last;
  for (const std::string_view line : lines)
    if (!line.empty() && line[0] != ' ') last = WithoutPrefix(line);
  const std::string how =
      run.signal ? "ended by signal " + std::to_string(run.signal) : "exited with " + std::to_string(run.status);
  return "zub-headless " + how + (last.empty() ? "" : ": " + last);
}

// The frames a rebaseline keeps of those the run showed, and what it could not.
std::set<uint32_t> FramesToKeep(const SuiteCheck& check, const SuiteRecording& recording,
                                const std::set<uint32_t>& shown, std::vector<std::string>& missing) {
  // The check's own keep= comes first, then the numbers of the frames already expected, then
  // "last". With keep= "10 last" and frames 1, 10 and 42 shown, 10 and 42 are chosen. This has to
  // run before WriteFrames, which changes the folder the second choice is read from.
  std::vector<std::string> keep = check.keep;
  if (keep.empty())
    for (uint32_t n : FrameNumbersIn(recording.frames)) keep.push_back(std::to_string(n));
  if (keep.empty()) keep.push_back("last");
  std::set<uint32_t> chosen;
  for (const std::string& word : keep) {
    if (word == "all") {
      chosen.insert(shown.begin(), shown.end());
    } else if (word == "last") {
      if (!shown.empty()) chosen.insert(*shown.rbegin());
    } else if (shown.count(static_cast<uint32_t>(std::stoul(word)))) {
      chosen.insert(static_cast<uint32_t>(std::stoul(word)));
    } else {
      // A frame that was not shown does not fail the run; RunRecording adds its number to the
      // summary.
      missing.push_back(word);
    }
  }
  return chosen;
}

// Writes the expected frames: the chosen ones, in place of those there were.
bool WriteFrames(const std::set<uint32_t>& chosen, const std::string& from, const std::string& to,
                 std::string* why) {
  std::error_code ec;
  fs::create_directories(to, ec);
  // Old frames outside the choice are removed, so that a later comparison does not expect them.
  // Just the files that FrameNumbersIn recognises are touched. Unlike in CopyGame, `why` must not
  // be null.
  for (uint32_t n : FrameNumbersIn(to))
    if (!chosen.count(n)) fs::remove(fs::path(to) / FrameFileName(n), ec);
  for (uint32_t n : chosen) {
    fs::copy_file(fs::path(from) / FrameFileName(n), fs::path(to) / FrameFileName(n),
                  fs::copy_options::overwrite_existing, ec);
    if (ec) break;
  }
  if (ec) *why = "cannot write " + to + ": " + ec.message();
  return !ec;
}

// Keeps what a differing run wrote (the frame got and its difference, the
// log as it came) in DIFF/CHECK/RECORDING/.
std::string KeepDifferences(const std::string& from, const SuiteOptions& options, const SuiteCheck& check,
                            const SuiteRecording& recording) {
  std::error_code ec;
  // An empty string tells the caller that there is no kept folder to name, and it then leaves its
  // summary as it is.
  if (fs::is_empty(from, ec)) return "";
  // For the suite's own directory the check's name is ".", so play.rec goes to
  // "suite-diffs/./play", which the normalising at the end shortens to "suite-diffs/play". Checks
  // run at the same time have different names and so do not share a folder.
  const fs::path to = fs::path(options.diffDirectory) / check.name / fs::path(recording.file).stem();
  fs::create_directories(to, ec);
  for (const auto& entry : fs::directory_iterator(from, ec))
    fs::copy_file(entry.path(), to / entry.path().filename(), fs::copy_options::overwrite_existing, ec);
  return ec ? "" : to.lexically_normal().string();
}

// The summary stays empty for a pass that wrote nothing; after a rebaseline it says what was
// written, and after a failure why. The details are the runner's output.
struct RecordingOutcome {
  bool passed = false;
  std::string summary, details;
};

RecordingOutcome RunRecording(const SuiteCheck& check, const SuiteRecording& recording, const SuiteOptions& options) {
  RecordingOutcome outcome;
  // Sets the summary and returns a copy of the outcome, whose passed is still false. Details
  // stored before the call are kept.
  auto fail = [&](const std::string& why) {
    outcome.summary = recording.file + ": " + why;
    return outcome;
  };
  // An expected failure is compared as it is, never rewritten.
  const bool rewrite = !check.expectFailure && options.rebaseline != Rebaseline::kNone;
  // Frames and log are decided separately, and neither is both compared and written. With
  // kMissing, a recording that has frames but no log has its frames compared and its log written;
  // with kAll both are written and nothing is compared.
  const bool haveFrames = IsDirectory(recording.frames), haveLog = FileExists(recording.log);
  const bool writeFrames = rewrite && (options.rebaseline == Rebaseline::kAll || !haveFrames);
  const bool writeLog = rewrite && (options.rebaseline == Rebaseline::kAll || !haveLog);
  const bool compareFrames = haveFrames && !writeFrames, compareLog = haveLog && !writeLog;
  // With nothing to compare or write, a replay would pass without having tested anything, so it
  // counts as a failure.
  if (!compareFrames && !compareLog && !writeFrames && !writeLog)
    return fail("no expected frames (" + fs::path(recording.frames).filename().string() + "/) or log (" +
                fs::path(recording.log).filename().string() + "); --rebaseline-missing writes them");

  std::string why;
  const auto scratch = TemporaryDirectory::Make("zub-suite", &why);
  if (!scratch) return fail(why);
  // File names are appended to this path without a separator, so it has to end in '/'.
  const std::string s = scratch->Path();
  if (!CopyGame(check.game, s + "game", &why)) return fail(why);
  std::vector<std::string> argv{options.runner, "--events", recording.events, "--quiet", "--data-dir", s + "saves",
                                "--diff-dir", s + "diff"};
  if (check.frames) argv.insert(argv.end(), {"--frames", std::to_string(*check.frames)});
  if (compareFrames) argv.insert(argv.end(), {"--expect-frames", recording.frames});
  if (compareLog) argv.insert(argv.end(), {"--expect-log", recording.log});
  if (writeFrames) argv.insert(argv.end(), {"--dump-frames", s + "frames"});
  if (writeLog) argv.insert(argv.end(), {"--log", s + "log.txt"});
  // The check's options follow the suite's own, and the game's directory comes last. ReadSettings
  // has refused the names in kSuiteOwned, so they do not appear here a second time.
  argv.insert(argv.end(), check.options.begin(), check.options.end());
  argv.push_back(s + "game");
  // Made before the run, so that KeepDifferences finds a folder to look into even when the runner
  // wrote nothing there.
  MakeDirectories(s + "diff");
  const ChildResult run = RunChild(argv, {s, ""});
  outcome.details = run.output;
  if (!run.started) return fail("cannot run " + options.runner);
  if (run.status != 0) {
    fail(WhatFailed(run));
    if (const std::string kept = KeepDifferences(s + "diff", options, check, recording); !kept.empty()) {
      outcome.summary += " (kept in " + kept + ")";
      // The runner's output names the scratch folder, which will be gone when someone reads the
      // report, so its path is replaced by the kept one. The 4 is the length of "diff".
      for (size_t at; (at = outcome.details.find(s + "diff")) != std::string::npos;)
        outcome.details.replace(at, s.size() + 4, kept);
    }
    return outcome;
  }

  // From here on the runner has exited with 0. With kMissing, a difference in the compared part
  // has therefore already returned, and the missing part is not written from a run that failed.
  std::vector<std::string> wrote, missing;
  if (writeFrames) {
    const std::set<uint32_t> chosen = FramesToKeep(check, recording, FrameNumbersIn(s + "frames"), missing);
    if (!WriteFrames(chosen, s + "frames", recording.frames, &why)) return fail(why);
    wrote.push_back(std::to_string(chosen.size()) + " frame" + (chosen.size() == 1 ? "" : "s"));
  }
  if (writeLog) {
    const auto log = ReadWholeFile(s + "log.txt");
    if (!log || !WriteFileReplacing(recording.log, log->data(), log->size())) return fail("cannot write " + recording.log);
    wrote.push_back("the log");
  }
  outcome.passed = true;
  // At most two entries, the frames before the log. A full summary reads "play.rec: wrote 2 frames
  // and the log; never shown: 90".
  if (!wrote.empty()) {
    outcome.summary = recording.file + ": wrote " + wrote[0] + (wrote.size() > 1 ? " and " + wrote[1] : "");
    if (!missing.empty()) {
      outcome.summary += "; never shown:";
      for (const std::string& m : missing) outcome.summary += " " + m;
    }
  }
  return outcome;
}

CheckResult RunCheck(const SuiteCheck& check, const SuiteOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  CheckResult result;
  bool passed = check.problem.empty();
  std::string firstFailure = check.problem, wrote;
  if (passed && !IsDirectory(check.game)) {
    passed = false;
    firstFailure = "the game " + check.game + " is not a directory";
  }
  // The first failure ends the loop, so later recordings are not played, and one failing recording
  // is enough to satisfy expect=fail.
  for (size_t i = 0; passed && i < check.recordings.size(); ++i) {
    const RecordingOutcome outcome = RunRecording(check, check.recordings[i], options);
    result.details += outcome.details;
    if (!outcome.passed) {
      passed = false;
      firstFailure = outcome.summary;
    } else if (!outcome.summary.empty()) {
      wrote += (wrote.empty() ? "" : "; ") + outcome.summary;
    }
  }
  if (check.expectFailure) {
    result.verdict = passed ? Verdict::kUnexpectedPass : Verdict::kExpectedFail;
    result.summary = passed ? "passed, but suite.ini says it fails (expect=fail)" : firstFailure + " (expected)";
  } else {
    result.verdict = passed ? Verdict::kPass : Verdict::kFail;
    result.summary = passed ? wrote : firstFailure;
  }
  // When the runner gave no output, perhaps because it was not started, the report still gets the
  // reason.
  if (result.details.empty()) result.details = result.summary;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

std::string XmlText(const std::string& text) {
  std::string out;
  // The unsigned type matters: as negative chars, the bytes of UTF-8 sequences from 0x80 up would
  // fail the c >= 0x20 test and be dropped. Apostrophes can stay as they are, since JunitReport
  // puts its attributes in double quotes.
  for (const unsigned char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // XML 1.0 has no other control characters.
        if (c >= 0x20 || c == '\n' || c == '\t') out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

}  // namespace

const char* VerdictWord(Verdict verdict) {
  switch (verdict) {
    case Verdict::kPass: return "PASS";
    case Verdict::kFail: return "FAIL";
    case Verdict::kExpectedFail: return "XFAIL";
    case Verdict::kUnexpectedPass: return "XPASS";
  }
  // Reached only by a value outside the enumeration. Leaving out a default case lets compilers
  // warn when a new verdict has no word.
  return "?";
}

bool FailsTheSuite(Verdict verdict) { return verdict == Verdict::kFail || verdict == Verdict::kUnexpectedPass; }

std::vector<CheckResult> RunSuite(const std::vector<SuiteCheck>& checks, const SuiteOptions& options,
                                  const std::function<void(const SuiteCheck&, const CheckResult&)>& done) {
  std::vector<CheckResult> results(checks.size());
  // vector<bool> packs its flags into shared words, so even threads that set different elements
  // need the mutex.
  std::vector<bool> finished(checks.size(), false);
  std::mutex mutex;
  size_t told = 0;  // the checks before this one have been told
  std::atomic<size_t> next{0};
  auto work = [&] {
    // The atomic increment gives each index to one thread, and a thread stops once it draws an
    // index past the end.
    for (size_t i; (i = next++) < checks.size();) {
      CheckResult result = RunCheck(checks[i], options);
      std::lock_guard<std::mutex> lock(mutex);
      results[i] = std::move(result);
      finished[i] = true;
      // Tells the run of finished checks that starts at `told`. If check 1 finishes before check
      // 0, nothing is told until 0 is done, and then both are, in order. `done` is called with the
      // mutex held, so its calls do not overlap, but a slow one holds up the other threads'
      // results.
      for (; told < checks.size() && finished[told]; ++told)
        if (done) done(checks[told], results[told]);
    }
  };
  // At least one job, even for 0 jobs or an empty suite, and no more than there are checks. The
  // calling thread works too, so 4 jobs start 3 threads.
  const unsigned jobs = kThreadsAvailable ? std::max(1u, std::min<unsigned>(options.jobs, checks.size())) : 1;
  std::vector<std::thread> workers;
  for (unsigned j = 1; j < jobs; ++j) workers.emplace_back(work);
  work();
  // The threads use this function's locals by reference, so they must have ended before it
  // returns.
  for (std::thread& worker : workers) worker.join();
  return results;
}

std::string JunitReport(const std::string& suiteName, const std::vector<SuiteCheck>& checks,
                        const std::vector<CheckResult>& results) {
  size_t failures = 0, skipped = 0;
  double seconds = 0;
  // An expected failure counts as skipped and an unexpected pass as a failure: PASS, XPASS and
  // XFAIL give tests 3, failures 1, skipped 1. The time is the sum over the checks, which can
  // exceed the time that passed when several ran at once.
  for (const CheckResult& r : results) {
    failures += FailsTheSuite(r.verdict);
    skipped += r.verdict == Verdict::kExpectedFail;
    seconds += r.seconds;
  }
  const std::string counts = " tests=\"" + std::to_string(results.size()) + "\" failures=\"" +
                             std::to_string(failures) + "\" errors=\"0\" skipped=\"" + std::to_string(skipped) +
                             "\" time=\"" + Seconds(seconds) + "\"";
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"zub-headless --suite\"" + counts +
                    ">\n  <testsuite name=\"" + XmlText(suiteName) + "\"" + counts + ">\n";
  // Results and checks are matched by index, so both lists must be in the same order, as RunSuite
  // returns them.
  for (size_t i = 0; i < results.size(); ++i) {
    const CheckResult& r = results[i];
    xml += "    <testcase classname=\"" + XmlText(suiteName) + "\" name=\"" + XmlText(checks[i].name) + "\" time=\"" +
           Seconds(r.seconds) + "\"";
    if (r.verdict == Verdict::kPass) {
      xml += "/>\n";
      continue;
    }
    // A skipped element closes itself below, so the literal closing tag is reached only for a
    // failure, whose type is FAIL or XPASS.
    const char* element = r.verdict == Verdict::kExpectedFail ? "skipped" : "failure";
    xml += ">\n      <" + std::string(element) + " message=\"" + XmlText(r.summary) + "\"";
    if (r.verdict == Verdict::kExpectedFail)
      xml += "/>\n";
    else
      xml += " type=\"" + std::string(VerdictWord(r.verdict)) + "\">" + XmlText(r.details) + "</failure>\n";
    xml += "    </testcase>\n";
  }
  return xml + "  </testsuite>\n</testsuites>\n";
}

}  // namespace zub
