// scoped_flags.h - the depth of the arbiter's serve() calls (a job's waits
// serve the front ends too), put back on every way out, a thrown Failure
// included, so that a radio that fails in the middle of a job never leaves
// the arbiter thinking it is still inside it.
#pragma once

namespace paragon::net {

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
