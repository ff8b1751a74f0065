#pragma once

#include <limits>

namespace brennix::engine
{

// Remembers one function result for the last input. Control values are mostly held
// for thousands of samples, so a transcendental call per sample mostly recomputes the
// same number. The result is the function's own, so the output is bit for bit that of
// calling it every time; only use it with pure functions whose value at -0 equals
// their value at +0 (those compare equal).
struct LastValueCache
{
    template <typename Function>
    float get (float input, Function&& function) noexcept
    {
        // NaN never compares equal, so it is recomputed each time.
        if (! (input == lastInput))
        {
            lastInput = input;
            lastOutput = function (input);
        }
        return lastOutput;
    }

    void forget() noexcept { lastInput = std::numeric_limits<float>::quiet_NaN(); }

    float lastInput = std::numeric_limits<float>::quiet_NaN();
    float lastOutput = 0.0f;
};

} // namespace brennix::engine
