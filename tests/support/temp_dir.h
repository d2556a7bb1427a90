// temp_dir.h - a directory of a test's own: made fresh and unique under the
// system's temporary directory (mkdtemp, so parallel test programs never
// share one), and removed with everything in it when the object goes, even
// where a test left a part of it read-only.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace paragon::test {

class TempDir {
public:
    // label names the directory ("paragon-LABEL-XXXXXX"), so one left behind
    // by a killed test says whose it was. Throws when none can be made.
    explicit TempDir(std::string_view label = "test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // The path of an entry in it.
    std::string file(std::string_view name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// The whole of a file a program under test wrote; empty when it is not
// there (yet).
std::string readFile(const std::string& path);

}  // namespace paragon::test
