// The test program's own data and config homes: every saves folder and
// every file of the player's own (controls, the library) the tests make
// lands in a temporary $XDG_DATA_HOME and $XDG_CONFIG_HOME (programs they
// start inherit them), never in the home of whoever runs the suite. Removed
// when the tests end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace zub::testing {
namespace {

class DataHome : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "zub-test-data-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    path_ = pattern;
    setenv("XDG_DATA_HOME", path_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (path_ + "/config").c_str(), 1);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::string path_;
};

[[maybe_unused]] ::testing::Environment* const kDataHome = ::testing::AddGlobalTestEnvironment(new DataHome);

}  // namespace
}  // namespace zub::testing
