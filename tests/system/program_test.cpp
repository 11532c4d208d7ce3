/*
 * Checks how program arguments are filtered and indexed, and that the program finds its own file.
 * set_program_arguments replaces one shared list, so the tests that depend on it set it first. The
 * last test starts a copy of this binary, which runs the filename test again with the expected
 * path in its environment.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "system/program.h"

namespace {

TEST(Program, ParametersSkipTheProcessSerialNumber) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> params;
    };
    const Case cases[] = {
        {{"prog", "-f"}, {"-f"}},
        {{"prog", "-psn_0_4711"}, {}},
        {{"prog", "a", "-psn_0_9", "b"}, {"a", "b"}},
        {{"prog", "-psn_1", "-psn_2"}, {"-psn_2"}},  // only the first is the serial number
        {{"prog", "-psn"}, {"-psn"}},                // too short to be one
        {{"prog"}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        set_program_arguments(c.args);
        // Stops the test on a wrong count, before the loop indexes by it.
        ASSERT_EQ(count_program_parameters(), int(c.params.size()));
        for (size_t i = 0; i < c.params.size(); ++i)
            EXPECT_EQ(program_parameter(int(i)), c.params[i]);
        EXPECT_EQ(program_parameter(-1), "");
        EXPECT_EQ(program_parameter(int(c.params.size())), "");
    }
}

TEST(Program, FilenameIsTheAbsolutePathOfThisTestProgram) {
    // A name that is no path shows that the answer does not come from the arguments.
    set_program_arguments({"relative-name"});
    std::string name = program_filename();
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(name.front(), '/');
    EXPECT_EQ(access(name.c_str(), X_OK), 0);
    EXPECT_NE(name.find("system_tests"), std::string::npos);
    // Set when a copy of this program runs from a long path (below).
    if (const char* expected = std::getenv("SF_EXPECTED_PROGRAM")) {
        EXPECT_EQ(name, expected);
    }
}

TEST(Program, FilenameLongerThanTheFirstReadIsNotCut) {
    // A copy of this program more than 255 bytes deep, asked for its own name.
    char pattern[] = "/tmp/sf-long-XXXXXX";
    // mkdtemp fills in the X's in place, so pattern has to be a writable array.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string root = pattern;
    std::string folder = root;
    while (folder.size() < 400) folder += "/" + std::string(60, 'd');
    // Seven folders of 61 characters bring the 19 of root to 446, and this makes 459. The file
    // name stays system_tests because the filename test looks for it.
    std::string copy = folder + "/system_tests";
    std::string self = program_filename();
    ASSERT_EQ(
        std::system(("mkdir -p '" + folder + "' && cp '" + self + "' '" + copy + "'").c_str()), 0);
    // The filter keeps the copy from running this test and copying itself again. Its output is
    // dropped, so the exit status alone carries the result.
    std::string run = "SF_EXPECTED_PROGRAM='" + copy + "' '" + copy +
                      "' --gtest_filter=Program.FilenameIsTheAbsolutePathOfThisTestProgram"
                      " >/dev/null 2>&1";
    // EXPECT, not ASSERT, so that the folder is removed after a failure too.
    EXPECT_EQ(std::system(run.c_str()), 0);
    ASSERT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0);
}

}  // namespace
