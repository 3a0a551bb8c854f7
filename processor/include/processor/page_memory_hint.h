// How much page memory one page of a job needs, so that it can be made ready
// while Ghostscript starts instead of on the first page.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The bytes of the larger of a page's two buffers (its bitmap and the packed
// copy that thins it) for a page of the paper (DMPAPER code; Letter when not
// known) at `resolution` from the BMP device; 0 for a device we cannot tell.
std::size_t ExpectedPageBytes(int32_t paperCode, int32_t resolution, const std::string& device);
