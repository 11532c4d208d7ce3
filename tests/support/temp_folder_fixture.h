// A GoogleTest fixture for tests of real files: a fresh folder under /tmp for each test (named
// after the suite, removed with everything in it afterwards), a way to put a file there and one
// to read a file back whole.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace harness {

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string suite =
            ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
        for (char& c : suite)
            if (c == '/') c = '-';  // parameterised suites are named Prefix/Suite
        std::string pattern = "/tmp/sf-" + suite + "-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        const std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // Writes bytes to the file name in the test's folder and returns its path.
    std::string put(const std::string& name, const std::string& bytes) {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The whole file, or nothing where it cannot be read.
    static std::string contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::string dir;
};

}  // namespace harness
