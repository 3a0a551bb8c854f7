// Whole-file zlib streams (RFC 1950) as the archive stores them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace rumbo {

// One complete zlib stream of `data` at level 9.
std::string CompressLevel9(const std::string& data);

// Inflates one complete zlib stream, handing the output on in pieces. False
// when the stream is damaged, ends early or is followed by more bytes; the
// pieces handed on so far are then not the file. A file of up to 16 MiB is
// inflated whole in one piece (the fast decoder needs room for all of it);
// a larger one goes through InflateStreamInPieces.
bool InflateStream(const std::uint8_t* data, std::size_t size,
                   const std::function<void(const char* bytes, std::size_t length)>& output);

// The same with zlib's streaming decoder, in pieces of 1 MiB: memory stays
// bounded whatever the file's length.
bool InflateStreamInPieces(const std::uint8_t* data, std::size_t size,
                           const std::function<void(const char* bytes, std::size_t length)>& output);

}  // namespace rumbo
