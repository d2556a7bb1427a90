// files_test.cpp - disk files: reading, replacing without ever damaging the
// old file, and finding a typed name whatever its letter case.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/files.h"
#include "support/temp_dir.h"

namespace paragon::platform {
namespace {

namespace fs = std::filesystem;

// Runs a real DiskFiles on a temporary directory that each test gets afresh. put, contentOf and
// namesInDir reach the disk through the standard library and not through files, so what DiskFiles
// does is checked by independent means. failureNumber turns a thrown Failure into its number, with
// 0 for an action that threw nothing. temp must stay declared before dir, because members are
// initialised in order of declaration and dir takes its path from temp.
class DiskFilesTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir + "/" + name; }
    void put(const std::string& name, const std::string& content) const {
        // The stream is a temporary, closed at the end of this statement, so the content is in the
        // file before the test goes on. An existing file is emptied first.
        std::ofstream(path(name), std::ios::binary) << content;
    }
    std::string contentOf(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> namesInDir() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        // A directory iterator promises no order, so the names are sorted before they are compared
        // with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    static mode_t modeOf(const std::string& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0);
        // The mask drops the file type bits and leaves the permission bits, so a regular file can
        // be compared with a plain 0640.
        return st.st_mode & 07777;
    }
    std::string readAll(const std::string& p) {
        auto in = files.openForReading(p);
        std::string got;
        // The end is a negative number, so a byte of 0xFF has to arrive as 255. If it came as -1
        // the loop would stop there and the content would look cut short.
        for (int b; (b = in->get()) >= 0;) got.push_back(static_cast<char>(b));
        EXPECT_EQ(in->get(), -1) << "the end stays the end";
        return got;
    }
    // Only Failure is caught. Another exception type passes through and fails the test, instead of
    // being taken for a number.
    int failureNumber(const std::function<void()>& action) {
        try {
            action();
        } catch (const Failure& f) {
            return f.number();
        }
        return 0;
    }

    DiskFiles files;
    test::TempDir temp{"files"};  // made writable again before it is removed
    std::string dir = temp.str();
};

TEST_F(DiskFilesTest, ReadsEveryByteAcrossItsBuffers) {
    std::string content;
    // 7 and 256 share no factor, so each run of 256 bytes holds all byte values once, 0 and 255
    // among them: 0, 7, 14 and so on up to 252, then 3. A byte lost or doubled where one buffer
    // follows another shifts the rest and shows in the comparison.
    for (int i = 0; i < 20000; ++i) content.push_back(static_cast<char>(i * 7 % 256));
    put("big", content);
    put("empty", "");
    EXPECT_EQ(readAll(path("big")), content);
    EXPECT_EQ(readAll(path("empty")), "");
}

TEST_F(DiskFilesTest, OpeningForReadingFailsWithTheManualsNumbers) {
    put("plain", "x");
    fs::create_directory(path("sub"));
    struct Case {
        std::string path;
        int number;
    };
    // The name of 300 letters is over the 255 bytes that the usual Linux file systems allow for
    // one name. A missing directory counts as a missing file here, whereas openForReplacing
    // reports it as PATH_ERROR.
    std::vector<Case> cases = {
        {path("missing"), FILE_NOT_FOUND},
        {path("nodir/missing"), FILE_NOT_FOUND},
        {path("plain/missing"), FILE_NOT_FOUND},  // a file where a directory was typed
        {path("sub"), PATH_ERROR},
        {path(std::string(300, 'n')), BAD_FILE_NAME},
    };
    for (const Case& c : cases) EXPECT_EQ(failureNumber([&] { files.openForReading(c.path); }), c.number) << c.path;
}

TEST_F(DiskFilesTest, AReadErrorAfterOpeningIsAFailure) {
    // The process's own memory opens, and reading its unmapped first page fails.
    auto in = files.openForReading("/proc/self/mem");
    // Only the read is inside failureNumber. Had the opening failed, its exception would have
    // ended the test, so the number is sure to come from get.
    EXPECT_EQ(failureNumber([&] { in->get(); }), DEVICE_IO_ERROR);
}

TEST_F(DiskFilesTest, AnUnreadableFileIsPermissionDenied) {
    if (::geteuid() == 0) GTEST_SKIP() << "running as root, where file permissions are not enforced";
    put("secret", "x");
    ::chmod(path("secret").c_str(), 0);
    EXPECT_EQ(failureNumber([&] { files.openForReading(path("secret")); }), PERMISSION_DENIED);
}

TEST_F(DiskFilesTest, ReplacingTakesEffectOnlyOnCommit) {
    // Mode 0640 differs from what a new file gets under the common umask 022 (0666 without 022 is
    // 0644), so a replacement that forgot the old file's mode would show.
    put("MEMS.DAT", "old");
    ::chmod(path("MEMS.DAT").c_str(), 0640);
    {
        auto out = files.openForReplacing(path("MEMS.DAT"));
        out->write("new ");
        out->write("content");
        EXPECT_EQ(contentOf("MEMS.DAT"), "old") << "before commit";
        out->commit();
    }
    // out has been destroyed by now, so these checks cover what its destructor does after a commit
    // as well as the commit itself.
    EXPECT_EQ(contentOf("MEMS.DAT"), "new content");
    EXPECT_EQ(modeOf(path("MEMS.DAT")), 0640u) << "the replaced file's mode stays";
    EXPECT_EQ(namesInDir(), std::vector<std::string>{"MEMS.DAT"}) << "no temporary file left";
}

TEST_F(DiskFilesTest, ANewFileGetsTheUsualModeForItsUser) {
    // 0666 without the bits of 027 is 0640, so a new file left with a private 0600 would fail, as
    // would one that ignored the umask. The umask belongs to the whole process and is put back
    // before the check, so that later tests do not inherit it.
    mode_t previous = ::umask(027);
    {
        auto out = files.openForReplacing(path("NEW.DAT"));
        out->write("x");
        out->commit();
    }
    ::umask(previous);
    EXPECT_EQ(modeOf(path("NEW.DAT")), 0640u);
}

TEST_F(DiskFilesTest, WithoutCommitNothingChanges) {
    put("MEMS.DAT", "old");
    {
        // Two replacements are open at once in one directory, one for a file that exists and one
        // for a new name. Both are destroyed without a commit, and each has to clean up after
        // itself.
        auto out = files.openForReplacing(path("MEMS.DAT"));
        out->write("half a table");
        auto other = files.openForReplacing(path("NEW.DAT"));
        other->write("x");
    }
    EXPECT_EQ(contentOf("MEMS.DAT"), "old");
    EXPECT_EQ(namesInDir(), std::vector<std::string>{"MEMS.DAT"}) << "no temporary file, no new file";
}

TEST_F(DiskFilesTest, ALinkStaysALinkToTheReplacedFile) {
    put("real.dat", "old");
    // The link's target is relative, so it counts from the directory of the link and not from the
    // program's working directory.
    fs::create_symlink("real.dat", path("link.dat"));
    auto out = files.openForReplacing(path("link.dat"));
    out->write("new");
    out->commit();
    // out is still alive here, so commit alone must have put the new content in place, without
    // help from the destructor.
    EXPECT_TRUE(fs::is_symlink(path("link.dat")));
    EXPECT_EQ(contentOf("real.dat"), "new");
}

TEST_F(DiskFilesTest, AFailedWriteKeepsTheOldFile) {
    // A file size limit makes the write fail the way a full disk does, and
    // needs no privileges.
    put("MEMS.DAT", "old");
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write returns an error instead.
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // Only the soft limit goes down. The hard limit stays, so a process without privileges may
    // raise the soft one again afterwards.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept until the limit is lifted. The limit holds for the whole process, and a
    // failed check could otherwise be unable to print its message to a log file.
    int number = failureNumber([&] {
        auto out = files.openForReplacing(path("MEMS.DAT"));
        out->write(std::string(5000, 'x'));
        out->commit();
    });
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(number, DEVICE_IO_ERROR);
    EXPECT_EQ(contentOf("MEMS.DAT"), "old");
    EXPECT_EQ(namesInDir(), std::vector<std::string>{"MEMS.DAT"});
}

TEST_F(DiskFilesTest, AFullDiskIsDiskFullAndKeepsTheOldFile) {
    // A small disk of its own, in a mount namespace of this test program's
    // own, so nothing outside sees it.
    const std::string disk = path("disk");
    fs::create_directory(disk);
    // The order matters: first a mount namespace of its own, then every mount under / made
    // private, and only then the small disk. Without the second step the new mount could spread
    // back to the namespace the process came from. Each step runs only if the one before it
    // worked.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("paragon-test", disk.c_str(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "cannot mount a small disk here (needs the right to mount)";
    const std::string old = disk + "/MEMS.DAT";
    std::ofstream(old) << "old";
    // Both sizes are larger than the whole disk of 16384 bytes, so neither can succeed.
    for (std::size_t size : {std::size_t{30000}, std::size_t{200000}}) {  // failing at commit, or at a write
        int number = failureNumber([&] {
            auto out = files.openForReplacing(old);
            out->write(std::string(size, 'x'));
            out->commit();
        });
        EXPECT_EQ(number, DISK_FULL) << size;
        std::ifstream in(old);
        std::string content;
        in >> content;
        EXPECT_EQ(content, "old");
        // The distance from the first directory entry to the end iterator is the number of
        // entries, checked after each size so that a leftover of the first round is not blamed on
        // the second.
        EXPECT_EQ(std::distance(fs::directory_iterator(disk), fs::directory_iterator{}), 1) << "only the old file";
    }
    ::umount2(disk.c_str(), MNT_DETACH);
}

TEST_F(DiskFilesTest, AReadOnlyDirectoryIsPermissionDenied) {
    if (::geteuid() == 0) GTEST_SKIP() << "running as root, where directory permissions are not enforced";
    put("MEMS.DAT", "old");
    ::chmod(dir.c_str(), 0555);
    // Nothing is written or committed, so the refusal must come from the opening itself. MEMS.DAT
    // is still writable; it is the directory that takes no new names.
    EXPECT_EQ(failureNumber([&] { files.openForReplacing(path("MEMS.DAT")); }), PERMISSION_DENIED);
    ::chmod(dir.c_str(), 0755);
    EXPECT_EQ(contentOf("MEMS.DAT"), "old");
}

TEST_F(DiskFilesTest, ReplacingADirectoryIsAPathError) {
    fs::create_directory(path("sub"));
    EXPECT_EQ(failureNumber([&] { files.openForReplacing(path("sub")); }), PATH_ERROR);
    EXPECT_EQ(failureNumber([&] { files.openForReplacing(path("nodir/MEMS.DAT")); }), PATH_ERROR);
}

TEST_F(DiskFilesTest, FindsATypedNameWhateverItsLetterCase) {
    put("MEMS.DAT", "");
    // These two names differ only in case, so the test needs a file system that tells them apart.
    // Neither is exactly twice.dat, and with no single match the typed name comes back although no
    // such file exists.
    put("Twice.dat", "");
    put("TWICE.DAT", "");
    fs::create_directory(path("Sub"));
    put("Sub/Band.DAT", "");
    struct Case {
        std::string typed;
        std::string found;
    };
    const std::vector<Case> cases = {
        {"MEMS.DAT", "MEMS.DAT"},         {"mems.dat", "MEMS.DAT"},
        {"Mems.Dat", "MEMS.DAT"},         {"twice.dat", "twice.dat"},  // two candidates: the name as typed
        {"TWICE.DAT", "TWICE.DAT"},       {"other.dat", "other.dat"},
        {"Sub/band.dat", "Sub/Band.DAT"},  // the directories as typed
        {"sub/band.dat", "sub/band.dat"},
    };
    for (const Case& c : cases) EXPECT_EQ(files.pathInDirectory(dir, c.typed), path(c.found)) << c.typed;
    // A directory given with its slash must not end up with two.
    EXPECT_EQ(files.pathInDirectory(dir + "/", "mems.dat"), path("MEMS.DAT"));
}

}  // namespace
}  // namespace paragon::platform
