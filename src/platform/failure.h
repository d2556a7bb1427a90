// failure.h - the one failure type of the program, and the way out.
//
// Every platform operation that cannot do its job (the serial line, the
// disk, the terminal) throws a Failure carrying the error number the
// operator's manual lists for it. Nothing above the platform layer returns
// error codes: the main error trap catches Failure, beeps and starts a new
// pass of the main loop. The one local catch is the memory-table file's
// "FILE NOT FOUND" retry, which tests number() == FILE_NOT_FOUND.
//
// EndProgram is not a failure: it is how "X", a termination signal, or a
// fatal start-up condition leave through the normal path, so that every
// owner of a device (serial port, terminal) restores it in its destructor.
#pragma once

#include <stdexcept>
#include <string>

namespace paragon::platform {

// Error numbers, as the radio-control program has always reported them.
enum ErrorNumber : int {
    ILLEGAL_FUNCTION_CALL = 5,  // a value the radio cannot take (a frequency out of range)
    DEVICE_TIMEOUT = 24,        // the radio did not answer within the reply time-out
    DEVICE_FAULT = 25,          // the radio took the commands but its status does not show the result
    FILE_NOT_FOUND = 53,
    INPUT_PAST_END = 62,  // a file ended before all its fields were read
    DISK_FULL = 61,
    DEVICE_IO_ERROR = 57,  // line error (framing, break, parity) or a device gone
    BAD_FILE_NAME = 64,
    DEVICE_UNAVAILABLE = 68,  // the radio port cannot be opened
    BUFFER_OVERFLOW = 69,     // the receiver lost bytes (overrun)
    PERMISSION_DENIED = 70,
    DISK_NOT_READY = 71,  // a drive letter that names no drive
    PATH_ERROR = 76,
};

class Failure : public std::runtime_error {
public:
    Failure(int number, const std::string& what) : std::runtime_error(what), number_(number) {}
    int number() const noexcept { return number_; }

private:
    int number_;
};

// Thrown to end the program through its normal path; caught only in main().
struct EndProgram {
    int exitStatus = 0;
    std::string message;  // printed after the terminal is restored, if not empty
};

}  // namespace paragon::platform
