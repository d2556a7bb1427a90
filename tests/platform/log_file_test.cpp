// The server's log file: where it is, that it is made with its directories
// and appended to by each run, one stamped line per entry, bounded with one
// earlier file; and the one-line form of what clients sent, which drives
// no terminal or viewer that shows it.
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
#include "platform/trace.h"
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
        EXPECT_EQ(serverLogPath(stateDirectory()), c.path)
            << c.state.value_or("(unset)") << " " << c.home.value_or("(unset)");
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

TEST(LogFile, BoundedWithOneEarlierFileAlsoWhenTwoRunsShareIt) {
    test::TempDir dir("log");
    const std::string path = dir.file("server.log");
    constexpr std::size_t CAP = 2000;
    {
        LogFile first(path, CAP);
        LogFile second(path, CAP);
        for (int i = 0; i < 300; ++i) (i % 2 ? second : first).line("line " + std::to_string(i) + std::string(40, '-'));
    }
    const std::string now = test::readFile(path), before = test::readFile(path + ".1");
    EXPECT_LE(now.size(), CAP);
    EXPECT_LE(before.size(), CAP);
    EXPECT_GT(before.size(), CAP / 2) << "the earlier file is kept";
    EXPECT_NE(now.find("line 299-"), std::string::npos) << "the newest line is in the file";
    EXPECT_FALSE(std::ifstream(path + ".2")) << "one earlier file only";
}

TEST(LogLine, ControlsOfEveryKindShownAsDots) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"plain text", "plain text"},
        {"esc\x1b[2Jbell\x07"
         "del\x7f",
         "esc.[2Jbell.del."},
        {"csi \xc2\x9b"
         "31m",
         "csi .31m"},  // U+009B, the C1 control sequence introducer
        {"raw \x9b"
         "31m",
         "raw .31m"},                       // not UTF-8 at all
        {"nel \xc2\x85 end", "nel . end"},  // U+0085, a C1 line end
        {"a\xe2\x80\xae"
         "txt.exe",
         "a.txt.exe"},                                     // U+202E turns what follows around
        {"\xe2\x81\xa6isolate\xe2\x81\xa9", ".isolate."},  // U+2066, U+2069
        {"ls\xe2\x80\xa8ps\xe2\x80\xa9", "ls.ps."},        // line and paragraph separators
        {"caf\xc3\xa9 \xe6\x97\xa5\xf0\x9f\x93\xbb", "caf\xc3\xa9 \xe6\x97\xa5\xf0\x9f\x93\xbb"},
        {"overlong \xc0\xaf", "overlong .."},
        {"cut \xe2\x80", "cut .."},
        {"surrogate \xed\xa0\x80", "surrogate ..."},
        {"beyond \xf4\x90\x80\x80", "beyond ...."},
    };
    for (const auto& c : cases) EXPECT_EQ(oneLine(c.text), c.shown) << c.text;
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
