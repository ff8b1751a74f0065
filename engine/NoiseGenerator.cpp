#include "engine/NoiseGenerator.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

void NoiseGenerator::prepare (double rate, std::uint32_t seed)
{
    sampleRate = rate;
    // xorshift never leaves the all-zero state.
    state = seed != 0 ? seed : 0xa1b2c3d4u;
    std::fill (std::begin (pink), std::end (pink), 0.0f);
    brown = 0.0f;
    brownCoefficient = (float) std::min (std::max (6.283185307179586 * 16.0 / std::max (rate, 1.0), 0.0), 1.0);
}

#if defined(__SSE2__)
// Lane 0 is the left generator, lane 1 the right; lanes 2 and 3 idle. Every lane
// takes the same float operations in the same order as nextSample, so the values
// are the same bit for bit (no fused multiply-add on this target). Both generators
// have colour 0, 1 or 2. A fixed count (the voice's three draws per host step) lets
// the compiler lay the draws out without a loop.
template <int fixedCount>
void NoiseGenerator::drawLanes (NoiseGenerator& left, NoiseGenerator& right, float* leftOut, float* rightOut, int n) noexcept
{
    const int count = fixedCount > 0 ? fixedCount : n;
    const int colour = left.colour;

    const auto pair = [] (float l, float r) { return _mm_setr_ps (l, r, 0.0f, 0.0f); };
    const auto store = [leftOut, rightOut] (int i, __m128 v)
    {
        _mm_store_ss (leftOut + i, v);
        _mm_store_ss (rightOut + i, _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
    };

    __m128i state = _mm_setr_epi32 ((int) left.state, (int) right.state, 0, 0);
    const __m128 scale = _mm_set1_ps (4.656613e-10f);

    const auto nextWhite = [&state, scale]
    {
        state = _mm_xor_si128 (state, _mm_slli_epi32 (state, 13));
        state = _mm_xor_si128 (state, _mm_srli_epi32 (state, 17));
        state = _mm_xor_si128 (state, _mm_slli_epi32 (state, 5));
        return _mm_mul_ps (_mm_cvtepi32_ps (state), scale);
    };

    if (colour == 0)
    {
        for (int i = 0; i < count; ++i)
            store (i, nextWhite());
    }
    else if (colour == 1)
    {
        // Two filter terms of both sides per vector: {b0 L, b0 R, b1 L, b1 R},
        // {b2, b3}, {b4, b5}, and {b6, 0.5362 w} as the fourth pair, one product of the
        // previous and the current white values with their factors (b6 is 0.115926
        // times the previous one, the same float nextSample keeps). b5's
        // "- 0.016898 w" is the sum with (-0.016898) w, the same float. The lanes add
        // the terms in nextSample's grouping: {b0 + b2} + {b4 + b6} in the lower pair,
        // {b1 + b3} + {b5 + 0.5362 w} in the upper, then the upper pair onto the lower.
        const __m128 lowLeft = _mm_loadu_ps (left.pink), highLeft = _mm_loadu_ps (left.pink + 4);
        const __m128 lowRight = _mm_loadu_ps (right.pink), highRight = _mm_loadu_ps (right.pink + 4);
        __m128 b01 = _mm_unpacklo_ps (lowLeft, lowRight);
        __m128 b23 = _mm_unpackhi_ps (lowLeft, lowRight);
        __m128 b45 = _mm_unpacklo_ps (highLeft, highRight);
        // {b6 L, b6 R, w L, w R} of the last draw; the white values go to the low pair.
        const __m128 tail = _mm_unpackhi_ps (highLeft, highRight);
        __m128 previousWhite = _mm_movehl_ps (tail, tail);

        const __m128 pole01 = _mm_setr_ps (0.99886f, 0.99886f, 0.99332f, 0.99332f);
        const __m128 gain01 = _mm_setr_ps (0.0555179f, 0.0555179f, 0.0750759f, 0.0750759f);
        const __m128 pole23 = _mm_setr_ps (0.969f, 0.969f, 0.8665f, 0.8665f);
        const __m128 gain23 = _mm_setr_ps (0.153852f, 0.153852f, 0.3104856f, 0.3104856f);
        const __m128 pole45 = _mm_setr_ps (0.55f, 0.55f, -0.7616f, -0.7616f);
        const __m128 gain45 = _mm_setr_ps (0.5329522f, 0.5329522f, -0.016898f, -0.016898f);
        const __m128 gainsLast = _mm_setr_ps (0.115926f, 0.115926f, 0.5362f, 0.5362f);
        const __m128 scaleOut = _mm_set1_ps (0.11f);

        for (int i = 0; i < count; ++i)
        {
            const __m128 w = nextWhite();
            const __m128 ww = _mm_movelh_ps (w, w);
            b01 = _mm_add_ps (_mm_mul_ps (pole01, b01), _mm_mul_ps (gain01, ww));
            b23 = _mm_add_ps (_mm_mul_ps (pole23, b23), _mm_mul_ps (gain23, ww));
            b45 = _mm_add_ps (_mm_mul_ps (pole45, b45), _mm_mul_ps (gain45, ww));
            const __m128 last = _mm_mul_ps (gainsLast, _mm_movelh_ps (previousWhite, w));
            previousWhite = w;
            const __m128 halves = _mm_add_ps (_mm_add_ps (b01, b23), _mm_add_ps (b45, last));
            const __m128 sum = _mm_mul_ps (_mm_add_ps (halves, _mm_movehl_ps (halves, halves)), scaleOut);
            store (i, sum);
        }

        // {b6 L, b6 R, w L, w R}, b6 as nextSample stores it.
        const __m128 newTail = _mm_movelh_ps (_mm_mul_ps (gainsLast, previousWhite), previousWhite);
        _mm_storeu_ps (left.pink, _mm_shuffle_ps (b01, b23, _MM_SHUFFLE (2, 0, 2, 0)));
        _mm_storeu_ps (right.pink, _mm_shuffle_ps (b01, b23, _MM_SHUFFLE (3, 1, 3, 1)));
        _mm_storeu_ps (left.pink + 4, _mm_shuffle_ps (b45, newTail, _MM_SHUFFLE (2, 0, 2, 0)));
        _mm_storeu_ps (right.pink + 4, _mm_shuffle_ps (b45, newTail, _MM_SHUFFLE (3, 1, 3, 1)));
    }
    else
    {
        __m128 brown = pair (left.brown, right.brown);
        const __m128 coefficient = pair (left.brownCoefficient, right.brownCoefficient);
        const __m128 lowest = _mm_set1_ps (-1.0f), highest = _mm_set1_ps (1.0f), share = _mm_set1_ps (0.02f);

        for (int i = 0; i < count; ++i)
        {
            const __m128 w = nextWhite();
            brown = _mm_add_ps (brown, _mm_add_ps (_mm_mul_ps (_mm_sub_ps (w, brown), coefficient), _mm_mul_ps (share, w)));
            // Operands in this order, the min and max pick as std::min (std::max (x,
            // -1), 1) does, a NaN included.
            brown = _mm_min_ps (highest, _mm_max_ps (lowest, brown));
            store (i, brown);
        }

        alignas (16) float lanes[4];
        _mm_store_ps (lanes, brown);
        left.brown = lanes[0];
        right.brown = lanes[1];
    }

    alignas (16) std::uint32_t states[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (states), state);
    left.state = states[0];
    right.state = states[1];
}
#endif

void NoiseGenerator::nextSamples (NoiseGenerator& left, NoiseGenerator& right, float* leftOut, float* rightOut, int n)
{
#if defined(__SSE2__)
    const int colour = left.colour;

    if (colour == right.colour && (colour == 0 || colour == 1 || colour == 2))
    {
        if (n == 3)
            drawLanes<3> (left, right, leftOut, rightOut, n);
        else
            drawLanes<0> (left, right, leftOut, rightOut, n);

        return;
    }
#endif

    for (int i = 0; i < n; ++i)
    {
        leftOut[i] = left.nextSample();
        rightOut[i] = right.nextSample();
    }
}
