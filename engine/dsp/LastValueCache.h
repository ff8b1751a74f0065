#pragma once

#include <limits>
#include <type_traits>

namespace brennix::engine
{

// The input that state derived from it was last worked out for. Control values are
// mostly held for thousands of samples, so work redone at every sample mostly
// recomputes the same numbers: moved (x) tells whether x differs from the last input
// (and takes it as the new one), and the work runs only then. NaN never compares
// equal, so a NaN input always counts as moved, as does any input after forget().
// Only use it for work whose result at -0 equals its result at +0 (those compare equal).
template <typename T>
struct LastInput
{
    static_assert (std::is_floating_point_v<T>, "forget() needs a NaN");

    bool moved (T input) noexcept
    {
        if (input == last)
            return false;
        last = input;
        return true;
    }

    void forget() noexcept { last = std::numeric_limits<T>::quiet_NaN(); }

    T last = std::numeric_limits<T>::quiet_NaN();
};

// One function result remembered for the last input: the result is the function's own,
// so the output is bit for bit that of calling it every time (pure functions only).
struct LastValueCache
{
    template <typename Function>
    float get (float input, Function&& function) noexcept
    {
        if (lastInput.moved (input))
            lastOutput = function (input);
        return lastOutput;
    }

    void forget() noexcept { lastInput.forget(); }

    LastInput<float> lastInput;
    float lastOutput = 0.0f;
};

} // namespace brennix::engine
