// scoped_flags.h - what a server's serving pass marks while it runs: a
// flag raised for as long as an exchange of its own is under way, and the
// depth of serve() calls (an operation's waits serve the other clients
// too). Both are put back on every way out, a thrown Failure included, so
// a radio that fails in the middle never leaves a server thinking the line
// is still its own.
#pragma once

namespace paragon::net {

// Sets a flag for as long as the object lives.
class Raise {
public:
    explicit Raise(bool& flag) : flag_(flag) { flag_ = true; }
    ~Raise() { flag_ = false; }
    Raise(const Raise&) = delete;
    Raise& operator=(const Raise&) = delete;

private:
    bool& flag_;
};

// Counts one level deeper for as long as the object lives.
class Nest {
public:
    explicit Nest(int& depth) : depth_(depth) { ++depth_; }
    ~Nest() { --depth_; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;

private:
    int& depth_;
};

}  // namespace paragon::net
