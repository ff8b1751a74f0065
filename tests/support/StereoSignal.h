#pragma once

#include "support/Analysis.h"

#include <vector>

// A pair of sample vectors for effects that process left and right in place, with
// spans for the analysis helpers.
namespace brennix::test
{
struct Stereo
{
    std::vector<float> left, right;
    explicit Stereo (size_t n) : left (n, 0.0f), right (n, 0.0f) {}
    Span l (int start = 0, int count = -1) const { return { left.data() + start, count < 0 ? (int) left.size() - start : count }; }
    Span r (int start = 0, int count = -1) const { return { right.data() + start, count < 0 ? (int) right.size() - start : count }; }
};

} // namespace brennix::test
