// kept_memory.cpp - see kept_memory.h.
#include "kept_memory.h"

#include "platform/failure.h"
#include "platform/install_paths.h"
#include "platform/private_files.h"

namespace paragon::shell {

namespace {
constexpr const char* KEPT_TABLE_FILE = "/memory-table";
}  // namespace

std::string keptTablePath(std::ostream& err) {
    std::string dir;
    try {
        dir = platform::stateDirectoryToUse();
        platform::makePrivateDirectory(dir);
    } catch (const platform::Failure& f) {
        err << "paragon: the memory table read from the radio is not kept for the next run: " << f.what() << std::endl;
        return "";
    }
    return dir + KEPT_TABLE_FILE;
}

}  // namespace paragon::shell
