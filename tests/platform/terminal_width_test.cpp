// The width the one-shot commands fit their progress bar to: the terminal's
// own, else COLUMNS, else 80. Standard error is put on a file for the test,
// so the answer does not depend on where the tests are run from.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/pty.h"
#include "platform/signals.h"

namespace paragon::platform {
namespace {

struct StandardErrorOn {
    int saved = ::dup(STDERR_FILENO);
    explicit StandardErrorOn(const std::string& path) {
        int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~StandardErrorOn() {
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
    }
};

// COLUMNS as the test found it, put back at the end.
struct ColumnsKept {
    std::optional<std::string> kept =
        std::getenv("COLUMNS") ? std::optional<std::string>(std::getenv("COLUMNS")) : std::nullopt;
    ~ColumnsKept() {
        if (kept)
            ::setenv("COLUMNS", kept->c_str(), 1);
        else
            ::unsetenv("COLUMNS");
    }
};

TEST(TerminalWidth, ColumnsWhereNoTerminalSaysElseEighty) {
    ColumnsKept columnsKept;
    StandardErrorOn notATerminal("/dev/null");
    const std::pair<const char*, int> cases[] = {
        {"132", 132}, {"40", 40}, {"", 80}, {"wide", 80}, {"0", 80}, {"-5", 80}, {"100x", 80}, {nullptr, 80},
    };
    for (const auto& [columns, width] : cases) {
        SCOPED_TRACE(columns ? columns : "(unset)");
        if (columns)
            ::setenv("COLUMNS", columns, 1);
        else
            ::unsetenv("COLUMNS");
        EXPECT_EQ(standardErrorColumns(), width);
    }
}

// A terminal's own width wins over COLUMNS, which a shell sets only when
// asked and does not follow a resize.
TEST(TerminalWidth, TheTerminalsOwnWidthFirst) {
    ColumnsKept columnsKept;
    PseudoTerminal pty;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 57;
    ASSERT_EQ(::ioctl(pty.masterFd(), TIOCSWINSZ, &size), 0);
    ::setenv("COLUMNS", "132", 1);
    {
        StandardErrorOn terminal(pty.slavePath());
        EXPECT_EQ(standardErrorColumns(), 57);
    }
}

}  // namespace
}  // namespace paragon::platform
