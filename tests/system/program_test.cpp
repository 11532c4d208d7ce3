#include <gtest/gtest.h>

#include <unistd.h>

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
        ASSERT_EQ(count_program_parameters(), int(c.params.size()));
        for (size_t i = 0; i < c.params.size(); ++i)
            EXPECT_EQ(program_parameter(int(i)), c.params[i]);
        EXPECT_EQ(program_parameter(-1), "");
        EXPECT_EQ(program_parameter(int(c.params.size())), "");
    }
}

TEST(Program, FilenameIsTheAbsolutePathOfThisTestProgram) {
    set_program_arguments({"relative-name"});
    std::string name = program_filename();
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(name.front(), '/');
    EXPECT_EQ(access(name.c_str(), X_OK), 0);
    EXPECT_NE(name.find("system_tests"), std::string::npos);
}

}  // namespace
