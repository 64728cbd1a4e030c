#pragma once
// Runs a suite's checks: each recording replayed by the headless runner in
// a child process, in a scratch copy of the game with its own saves folder,
// several checks at once; compares or rewrites the expected frames and logs.
#include <functional>
#include <string>
#include <vector>

#include "suite/suite_checks.h"

namespace zub {

enum class Rebaseline {
  kNone,     // compare with what is expected
  kMissing,  // write the expected frames or log where a recording has none, compare the rest
  kAll,      // write every recording's expected frames and log from this run
};

struct SuiteOptions {
  std::string runner;   // the headless runner's path
  unsigned jobs = 1;    // checks run at once
  Rebaseline rebaseline = Rebaseline::kNone;
  std::string diffDirectory = "suite-diffs";  // where CHECK/RECORDING/ keeps what differed
};

enum class Verdict {
  kPass,
  kFail,            // it differs, or did not run as it should
  kExpectedFail,    // it failed, as its suite.ini says it does
  kUnexpectedPass,  // it passed, though its suite.ini says it fails: the suite fails
};

struct CheckResult {
  Verdict verdict = Verdict::kPass;
  std::string summary;  // one line: what failed first, or what was written
  std::string details;  // the runner's own words, for a report
  double seconds = 0;
};

// The word of the verdict on a check's line: PASS, FAIL, XFAIL, XPASS.
const char* VerdictWord(Verdict verdict);
// True when the verdict fails the suite.
bool FailsTheSuite(Verdict verdict);

// Runs every check; `done` is called for each in the checks' order, as soon
// as it and all before it have finished. The results are in the same order.
std::vector<CheckResult> RunSuite(const std::vector<SuiteCheck>& checks, const SuiteOptions& options,
                                  const std::function<void(const SuiteCheck&, const CheckResult&)>& done);

// The JUnit XML report of a suite run, for CI systems.
std::string JunitReport(const std::string& suiteName, const std::vector<SuiteCheck>& checks,
                        const std::vector<CheckResult>& results);

}  // namespace zub
