#pragma once

#include <cstddef>
#include <vector>

namespace brennix::engine
{
// A parameter a stage holds to a range before it uses the value: its ID, the range, and
// the value it takes while the parameter is unbound.
struct ParameterClamp
{
    const char* id;
    float lowest, highest, fallback;
};

// One row of a stage's clamp table, keyed by the stage's own parameter enum.
template <typename Param>
struct ClampRow
{
    Param param;
    float lowest, highest, fallback;

    // v held to the row's range; NaN passes as it does through std::clamp and jlimit.
    constexpr float hold (float v) const noexcept { return v < lowest ? lowest : (highest < v ? highest : v); }
};

// The row of p in a table, found at compile time where p is a constant. A parameter with
// no row gets an empty range, which clampRow rejects.
template <typename Param, std::size_t N>
constexpr ClampRow<Param> findClampRow (const ClampRow<Param> (&table)[N], Param p) noexcept
{
    for (const auto& row : table)
        if (row.param == p)
            return row;
    return { p, 0.0f, 0.0f, 0.0f };
}

// The row of p in a stage's table, as a compile-time constant: what a stage holds a raw
// value to, and a value moved by modulation too, so each range is written once (in the
// table the parameter layout is tested against). A parameter with no row does not build.
template <const auto& table, auto p>
constexpr auto clampRow() noexcept
{
    constexpr auto row = findClampRow (table, p);
    static_assert (row.lowest < row.highest, "a clamped parameter has a row in its stage's table");
    return row;
}

// A table's rows under their parameters' IDs, for holding each against the parameter layout.
template <typename Param, std::size_t N, typename Ids>
std::vector<ParameterClamp> clampsWithIds (const ClampRow<Param> (&table)[N], const Ids& ids)
{
    std::vector<ParameterClamp> rows;
    for (const auto& row : table)
        rows.push_back ({ ids[(std::size_t) row.param], row.lowest, row.highest, row.fallback });
    return rows;
}
} // namespace brennix::engine
