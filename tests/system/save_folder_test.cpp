// The save folder: the data folder while it is writable, else the game's folder in the user's
// data folder as the XDG rules name it.
#include "system/save_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Sets or clears an environment variable for the scope.
class Env {
public:
    Env(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~Env() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SaveFolder, FollowsXdgDataHomeOnlyWhenItIsAbsolute) {
    struct Case {
        std::optional<std::string> dataHome, home;
        std::string folder;
    };
    const Case cases[] = {
        {"/data/me", "/home/me", "/data/me/skyfloater/"},
        {"/data/me/", "/home/me", "/data/me/skyfloater/"},
        {"relative/data", "/home/me", "/home/me/.local/share/skyfloater/"},
        {"", "/home/me/", "/home/me/.local/share/skyfloater/"},
        {std::nullopt, "/home/me", "/home/me/.local/share/skyfloater/"},
        {"/data/me", std::nullopt, "/data/me/skyfloater/"},
    };
    for (const Case& c : cases) {
        Env dataHome("XDG_DATA_HOME", c.dataHome);
        Env home("HOME", c.home);
        EXPECT_EQ(user_save_folder(), c.folder) << c.dataHome.value_or("(unset)");
    }
}

class SaveFolderIn : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        char pattern[] = "/tmp/sf-save-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        fs::permissions(root_, fs::perms::all);
        fs::create_directory(root_ / "data");
        fs::current_path(root_ / "data");
    }
    void TearDown() override {
        fs::current_path(old_);
        choose_save_folder();
        fs::remove_all(root_);
    }
    // Runs body as an ordinary user (root may write anywhere) and returns its exit code.
    template <class F>
    static int as_user(F body) {
        const pid_t child = fork();
        if (child == 0) {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
            _exit(body());
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    fs::path root_, old_;
};

TEST_F(SaveFolderIn, AWritableDataFolderKeepsTheSaves) {
    Env dataHome("XDG_DATA_HOME", (root_ / "xdg").string());
    choose_save_folder();
    EXPECT_EQ(save_folder(), "./");
    EXPECT_TRUE(saves_in_data_folder());
    EXPECT_EQ(save_path("balloon.sav"), "./balloon.sav");
    EXPECT_EQ(make_save_folder(), 1);
    EXPECT_FALSE(fs::exists(root_ / "xdg"));
}

// A data folder the player may not write: the user's folder, made with every missing parent,
// owner-only.
TEST_F(SaveFolderIn, AReadOnlyDataFolderSendsTheSavesToTheUsersFolder) {
    fs::permissions(root_ / "data", fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    const fs::path xdg = root_ / "xdg" / "deeper";
    Env dataHome("XDG_DATA_HOME", xdg.string());
    EXPECT_EQ(as_user([&] {
                  choose_save_folder();
                  if (save_folder() != xdg.string() + "/skyfloater/" || saves_in_data_folder())
                      return 2;
                  if (save_path("screens/") != xdg.string() + "/skyfloater/screens/") return 3;
                  return make_save_folder() == 1 ? 0 : 4;
              }),
              0);
    struct stat st {};
    ASSERT_EQ(stat((xdg / "skyfloater").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid() == 0 ? 65534u : geteuid());
}

TEST_F(SaveFolderIn, MakingFailsWhereNothingMayBeWritten) {
    // A file where a folder should be, and a read-only parent.
    std::FILE* blocker = std::fopen((root_ / "blocker").c_str(), "w");
    ASSERT_NE(blocker, nullptr);
    std::fclose(blocker);
    fs::create_directory(root_ / "locked");
    fs::permissions(root_ / "locked",
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(root_ / "data", fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    for (const fs::path& place : {root_ / "blocker", root_ / "locked"}) {
        Env dataHome("XDG_DATA_HOME", place.string());
        EXPECT_EQ(as_user([] {
                      choose_save_folder();
                      return make_save_folder();
                  }),
                  0)
            << place;
    }
    // No folder at all: neither XDG_DATA_HOME nor a home.
    Env dataHome("XDG_DATA_HOME", std::nullopt);
    Env home("HOME", "not/absolute");
    EXPECT_EQ(as_user([] {
                  choose_save_folder();
                  // User 65534's home in the password database is no place to save either.
                  return save_folder().empty() || make_save_folder() == 0 ? 0 : 1;
              }),
              0);
}

}  // namespace
