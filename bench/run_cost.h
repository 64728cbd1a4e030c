#pragma once
// What a run of another program costs, for the benchmarks that time whole
// programs: its processor time, or the instructions it ran as counted by
// valgrind (cachegrind without its cache model). Processor time is what a
// user pays; the count is the same from run to run whatever else the
// machine does, so small changes show on a busy shared machine. Valgrind
// has no AVX-512: under it a program finds AVX2 at most.
#include <string>
#include <vector>

namespace zub::bench {

enum class Measure { kSeconds, kInstructions };

// Runs argv (argv[0] a path) with `env` added to this process's environment
// (replacing variables of the same names), its output to /dev/null; the
// cost, or a negative value when it could not run or did not exit with 0.
double RunCost(const std::vector<std::string>& argv, const std::vector<std::string>& env, Measure measure);

}  // namespace zub::bench
