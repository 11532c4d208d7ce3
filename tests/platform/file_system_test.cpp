#include "platform/file_system.h"
#include "tests/support/temp_folder_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using FileSystem = harness::TempFolderTest;

// A new file is only ever new: whatever holds the name already (a file, a link to one, a
// dangling link, a FIFO nobody writes to, a folder) makes it fail at once, and nothing is
// written through a link, not even a file made where a dangling one points.
TEST_F(FileSystem, ANewFileNeverTakesOverAName) {
    const std::string kept = put("kept", "old");
    ASSERT_EQ(symlink(kept.c_str(), (dir + "/to-kept").c_str()), 0);
    ASSERT_EQ(symlink((dir + "/nowhere").c_str(), (dir + "/dangling").c_str()), 0);
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
    ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0700), 0);
    for (const char* name : {"kept", "to-kept", "dangling", "fifo", "folder"})
        EXPECT_FALSE(write_new_file_synced(dir + "/" + name, "new")) << name;
    EXPECT_EQ(contents(kept), "old");
    EXPECT_FALSE(path_info(dir + "/nowhere").exists);

    const std::string made = dir + "/made";
    const std::string big(200000, 'b');
    ASSERT_TRUE(write_new_file_synced(made, big));
    EXPECT_EQ(contents(made), big);
    ASSERT_TRUE(write_new_file_synced(dir + "/empty", ""));
    EXPECT_EQ(path_info(dir + "/empty").size, 0);
}

// What a path names, read without waiting: a link leads to what it names, a FIFO is refused
// without a writer, and a path through a file is missing rather than failed.
TEST_F(FileSystem, OpeningForReadingTellsWhatThePathNames) {
    const std::string file = put("file", "12345");
    ASSERT_EQ(symlink(file.c_str(), (dir + "/link").c_str()), 0);
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink((dir + "/fifo").c_str(), (dir + "/to-fifo").c_str()), 0);
    struct Case {
        std::string path;
        OpenedKind kind;
    } const cases[] = {
        {file, OPENED_REGULAR},
        {dir + "/link", OPENED_REGULAR},
        {dir + "/fifo", OPEN_NOT_REGULAR},
        {dir + "/to-fifo", OPEN_NOT_REGULAR},
        {dir, OPEN_NOT_REGULAR},
        {dir + "/missing", OPEN_MISSING},
        {file + "/inside", OPEN_MISSING},
    };
    for (const Case& c : cases) {
        const OpenedFile opened = open_regular_for_reading(c.path);
        EXPECT_EQ(opened.kind, c.kind) << c.path;
        EXPECT_EQ(opened.descriptor >= 0, c.kind == OPENED_REGULAR) << c.path;
        if (opened.kind != OPENED_REGULAR) continue;
        EXPECT_EQ(opened.size, 5u);
        char bytes[8] = {};
        EXPECT_EQ(read_descriptor(opened.descriptor, bytes, sizeof bytes), 5);
        EXPECT_EQ(std::string(bytes, 5), "12345");
        EXPECT_EQ(read_descriptor(opened.descriptor, bytes, sizeof bytes), 0);
        EXPECT_TRUE(close_descriptor(opened.descriptor));
    }
}

// Folders: making one tells a taken name from a failure, a listing leaves out "." and "..", and
// the lock is among open descriptors, so a second one of this same process waits its turn.
TEST_F(FileSystem, FoldersAreMadeListedAndLocked) {
    put("file", "x");
    EXPECT_EQ(make_folder(dir + "/new"), FOLDER_MADE);
    EXPECT_EQ(make_folder(dir + "/new"), FOLDER_EXISTS);
    EXPECT_EQ(make_folder(dir + "/file"), FOLDER_EXISTS);
    EXPECT_EQ(make_folder(dir + "/missing/new"), FOLDER_FAILED);
    struct stat st {};
    ASSERT_EQ(stat((dir + "/new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);

    const auto names = list_folder(dir);
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(names->size(), 2u);
    for (const std::string& name : *names) EXPECT_TRUE(name == "file" || name == "new") << name;
    EXPECT_FALSE(list_folder(dir + "/file").has_value());
    EXPECT_FALSE(list_folder(dir + "/missing").has_value());

    EXPECT_EQ(open_folder(dir + "/file"), -1);
    const int first = open_folder(dir);
    const int second = open_folder(dir);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_EQ(try_lock_exclusive(first), LOCK_TAKEN);
    EXPECT_EQ(try_lock_exclusive(second), LOCK_BUSY);
    EXPECT_TRUE(close_descriptor(first));
    EXPECT_EQ(try_lock_exclusive(second), LOCK_TAKEN);
    EXPECT_TRUE(close_descriptor(second));
    EXPECT_EQ(try_lock_exclusive(-1), LOCK_REFUSED);
}

}  // namespace
