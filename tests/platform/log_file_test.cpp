// The server's log file: where it is, that it is made with its directories
// and appended to by each run, one stamped line per entry.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <string>

#include "platform/failure.h"
#include "platform/install_paths.h"
#include "platform/log_file.h"
#include "support/temp_dir.h"

namespace paragon::platform {
namespace {

// Sets an environment variable (or unsets it: none) for the test's time.
class EnvSetting {
public:
    EnvSetting(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~EnvSetting() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ServerLogPath, StateDirectoryThenHomeThenNone) {
    const struct {
        std::optional<std::string> state, home;
        std::string path;
    } cases[] = {
        {"/var/state", "/home/op", "/var/state/paragon/server.log"},
        {std::nullopt, "/home/op", "/home/op/.local/state/paragon/server.log"},
        {"relative/state", "/home/op", "/home/op/.local/state/paragon/server.log"},  // ignored, as the convention says
        {"", "/home/op", "/home/op/.local/state/paragon/server.log"},
        {std::nullopt, std::nullopt, ""},
        {std::nullopt, "", ""},
    };
    for (const auto& c : cases) {
        EnvSetting state("XDG_STATE_HOME", c.state);
        EnvSetting home("HOME", c.home);
        EXPECT_EQ(serverLogPath(), c.path) << c.state.value_or("(unset)") << " " << c.home.value_or("(unset)");
    }
}

TEST(LogFile, MadeWithItsDirectoriesAndAppendedToByEachRun) {
    test::TempDir dir("log");
    const std::string path = dir.file("state/paragon/server.log");
    {
        LogFile log(path);
        log.line("127.0.0.1:40000 connected");
    }
    {
        LogFile log(path);
        log.line("two\nlines\x1b");
    }
    const std::regex expected(
        "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UTC 127\\.0\\.0\\.1:40000 connected\n"
        "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UTC two\\.lines\\.\n");
    EXPECT_TRUE(std::regex_match(test::readFile(path), expected)) << test::readFile(path);
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("state/paragon").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "a state directory is the user's own";
}

TEST(LogFile, OneThatCannotBeOpenedIsAFailureNamingIt) {
    test::TempDir dir("log");
    const std::string blocked = dir.file("file");
    std::ofstream(blocked) << "x";
    try {
        LogFile log(blocked + "/paragon/server.log");
        ADD_FAILURE() << "opened";
    } catch (const Failure& f) {
        EXPECT_NE(std::string(f.what()).find(blocked + "/paragon/server.log"), std::string::npos) << f.what();
    }
}

}  // namespace
}  // namespace paragon::platform
