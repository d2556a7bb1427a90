// paragon.conf: the settings under the command line, --print-config, and the
// message for each kind of bad line.
#include <gtest/gtest.h>

#include "shell/cli.h"
#include "shell/options.h"
#include "shell/settings_file.h"

namespace paragon::shell {
namespace {

// Checks how Options is filled and how commands are picked from words. Settings text goes in first
// and arguments after it, and configText then prints each value with its origin. findCommand
// splits the words into a command and the arguments left over, and checkOptionsFor holds the given
// options against that command, or against nullptr when there is none. UsageError is the refusal
// in all of these paths, and the tests look for parts of its text. The settings text is passed as
// a string, so FILE_NAME serves as the label expected in origins and messages.
const std::string FILE_NAME = "/home/op/.config/paragon/paragon.conf";

TEST(Settings, FileUnderTheCommandLineAndWhereEachCameFrom) {
    Options o;
    applySettingsText(o,
                      "# my radio\n"
                      "port = /dev/ttyUSB0\r\n"
                      "  pause=600  \n"
                      "\n"
                      "drive = b=/srv/mems\n"
                      "image = \"/usr/share/my panel.bsv\"\n"
                      "simulate = off\n"
                      "quiet = yes\n",
                      FILE_NAME);
    // Must follow the file: pause is 600 after the text, and the argument turns it into 0 with the
    // command line as its origin.
    applyArguments(o, {"--pause", "0", "status"});
    EXPECT_EQ(o.port, "/dev/ttyUSB0");
    EXPECT_EQ(o.pause.count(), 0);
    EXPECT_EQ(o.image.value(), "/usr/share/my panel.bsv");
    EXPECT_TRUE(o.quiet);
    EXPECT_FALSE(o.simulate);
    // The whole listing is compared, order included, so a new setting or a changed default has to
    // be entered here too. Values come out normalised: off prints as no, and b=/srv/mems as
    // B=/srv/mems.
    EXPECT_EQ(configText(o), "port = /dev/ttyUSB0  (" + FILE_NAME + ":2)\n" + "simulate = no  (" + FILE_NAME + ":7)\n" +
                                 "pause = 0  (command line)\n"
                                 "reply-timeout = 2000  (default)\n"
                                 "image = /usr/share/my panel.bsv  (" +
                                 FILE_NAME + ":6)\n" +
                                 "drive = A=.  (default)\n"
                                 "drive = B=/srv/mems  (" +
                                 FILE_NAME + ":5)\n" +
                                 "drive = C=.  (default)\n"
                                 "drive = D=.  (default)\n"
                                 "trace =  (default)\n"
                                 "listen =  (default)\n"
                                 "status-age = 1000  (default)\n"
                                 "quiet = yes  (" +
                                 FILE_NAME + ":8)\n");
}

TEST(Settings, ABadLineNamesTheFileAndTheLine) {
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"port /dev/ttyS1", "not of the form key = value"},
        {"colour = red", "'colour' is not a setting"},
        {"json = yes", "'json' is not a setting"},  // a one-shot option, not a setting
        {"pause = soon", "not a number of milliseconds"},
        {"simulate = maybe", "takes yes or no"},
        {"drive = E=/tmp", "drive letter must be A, B, C or D"},
        {"port = \"/dev/tty", "closing double quote"},
        {"= 5", "a key is missing"},
        {"port =", "needs a device name"},
    };
    for (const auto& [line, reason] : bad) {
        Options o;
        try {
            // The comment and the empty line in front put the bad line at number 3, which the
            // expected prefix relies on.
            applySettingsText(o, "# first\n\n" + line + "\n", FILE_NAME);
            // Reached only when nothing was thrown, so an accepted bad line fails the test.
            ADD_FAILURE() << line;
        } catch (const UsageError& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind(FILE_NAME + ":3: ", 0), 0u) << what;
            EXPECT_NE(what.find(reason), std::string::npos) << what;
        }
    }
}

TEST(Commands, FoundByTheirWordsWithTheArgumentsLeft) {
    std::vector<std::string> args;
    EXPECT_EQ(findCommand({"memory", "load", "a.mem"}, args).words, "memory load");
    EXPECT_EQ(args, (std::vector<std::string>{"a.mem"}));
    EXPECT_EQ(findCommand({"set", "freq", "14.25"}, args).words, "set");
    // The same vector held a.mem before, so findCommand has to replace its contents, not append to
    // them.
    EXPECT_EQ(args, (std::vector<std::string>{"freq", "14.25"}));

    const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
        {{"frob"}, "unknown command 'frob'"},
        {{"memory"}, "'memory' needs one of: read, load, show, export, import"},
        {{"memory", "erase", "x"}, "unknown command 'memory erase'"},
        {{"status", "now"}, "too many arguments; usage: paragon status"},
        {{"memory", "import", "a.csv"}, "too few arguments; usage: paragon memory import CSV OUT"},
    };
    for (const auto& [words, message] : bad) {
        try {
            findCommand(words, args);
            ADD_FAILURE() << words[0];
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

TEST(Commands, AnOptionOnlyWhereItIsTaken) {
    std::vector<std::string> args;
    // These references are used after further findCommand calls, so a Command has to outlive the
    // call that found it.
    const Command& status = findCommand({"status"}, args);
    const Command& load = findCommand({"memory", "load", "x"}, args);
    EXPECT_NO_THROW(checkOptionsFor(&status, parseOptions({"--json", "--port", "P", "--simulate"})));
    EXPECT_NO_THROW(checkOptionsFor(&load, parseOptions({"--since", "o", "--pause", "0", "--quiet"})));
    EXPECT_NO_THROW(checkOptionsFor(nullptr, parseOptions({"--pause", "0", "--image", "i", "--drive", "A=/x"})));
    EXPECT_THROW(checkOptionsFor(&status, parseOptions({"--since", "o"})), UsageError);
    // The same option passes for memory load and for no command at all, so the refusal depends on
    // the command, not on the option's form.
    EXPECT_THROW(checkOptionsFor(&status, parseOptions({"--pause", "0"})), UsageError);
    EXPECT_THROW(checkOptionsFor(nullptr, parseOptions({"--json"})), UsageError);
    // The network server's options: the full screen and serve.
    const Command& serve = findCommand({"serve"}, args);
    EXPECT_NO_THROW(checkOptionsFor(&serve, parseOptions({"--listen", "0", "--status-age", "5", "--simulate"})));
    EXPECT_NO_THROW(checkOptionsFor(nullptr, parseOptions({"--listen", "0", "--status-age", "5"})));
    EXPECT_THROW(checkOptionsFor(&status, parseOptions({"--listen", "0"})), UsageError);
    // From the settings file an option is never refused: it is not given.
    Options fromFile;
    applySettingsText(fromFile, "quiet = yes\nimage = x\n", "f");
    EXPECT_NO_THROW(checkOptionsFor(&status, fromFile));
}

}  // namespace
}  // namespace paragon::shell
