// A fresh folder under /tmp to work in: the test's working directory while
// the object lives, removed with all it holds afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace drelk_test {

class ScratchDir {
 public:
  // Creates the folder and makes it the working directory.
  void Enter() {
    char name[] = "/tmp/drelk-test-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    path_ = name;
    char* here = getcwd(nullptr, 0);
    ASSERT_NE(here, nullptr);
    previous_ = here;
    std::free(here);
    ASSERT_EQ(chdir(path_.c_str()), 0);
  }

  // Back to the folder the test started in; the scratch folder goes.
  void Leave() {
    if (path_.empty()) return;
    EXPECT_EQ(chdir(previous_.c_str()), 0);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    path_.clear();
  }

  ~ScratchDir() { Leave(); }

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

}  // namespace drelk_test
