// The block size of a child program's standard output.
#pragma once
#include <cstddef>
#include <string>

namespace platform {

// A program that writes its standard output through the C library's streams
// sends it in blocks of the stream's buffer: on a pipe a few kilobytes, one
// system call and one wake-up of the reader each. Adds to an environment
// block (entries NAME=VALUE, each ended by a zero byte) what gives such a
// child a buffer of `bytes` instead (the system's stdbuf library, preloaded
// after any the block already names). What the child writes stays the same;
// it only leaves in larger blocks, the last at the child's end. False, with
// the block unchanged, where the system has no such library.
bool AddChildOutputBuffer(std::string& environment, std::size_t bytes);

}  // namespace platform
