#include "engine/NoiseGenerator.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

void NoiseGenerator::prepare (double rate, std::uint32_t seed)
{
    sampleRate = rate;
    // xorshift never leaves the all-zero state.
    state = seed != 0 ? seed : 0xa1b2c3d4u;
    b0 = b1 = b2 = b3 = b4 = b5 = b6 = 0.0f;
    brown = 0.0f;
    brownCoefficient = (float) std::min (std::max (6.283185307179586 * 16.0 / std::max (rate, 1.0), 0.0), 1.0);
}

void NoiseGenerator::nextSamples (NoiseGenerator& left, NoiseGenerator& right, float* leftOut, float* rightOut, int n)
{
#if defined(__SSE2__)
    // Lane 0 is the left generator, lane 1 the right; lanes 2 and 3 idle. Every lane
    // takes the same float operations in the same order as nextSample, so the values
    // are the same bit for bit (no fused multiply-add on this target).
    const int colour = left.colour;

    if (colour == right.colour && (colour == 0 || colour == 1 || colour == 2))
    {
        const auto pair = [] (float l, float r) { return _mm_setr_ps (l, r, 0.0f, 0.0f); };
        const auto store = [leftOut, rightOut] (int i, __m128 v)
        {
            alignas (16) float lanes[4];
            _mm_store_ps (lanes, v);
            leftOut[i] = lanes[0];
            rightOut[i] = lanes[1];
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
            for (int i = 0; i < n; ++i)
                store (i, nextWhite());
        }
        else if (colour == 1)
        {
            __m128 b0 = pair (left.b0, right.b0), b1 = pair (left.b1, right.b1), b2 = pair (left.b2, right.b2);
            __m128 b3 = pair (left.b3, right.b3), b4 = pair (left.b4, right.b4), b5 = pair (left.b5, right.b5);
            __m128 b6 = pair (left.b6, right.b6);
            const auto c = [] (float v) { return _mm_set1_ps (v); };

            for (int i = 0; i < n; ++i)
            {
                const __m128 w = nextWhite();
                b0 = _mm_add_ps (_mm_mul_ps (c (0.99886f), b0), _mm_mul_ps (c (0.0555179f), w));
                b1 = _mm_add_ps (_mm_mul_ps (c (0.99332f), b1), _mm_mul_ps (c (0.0750759f), w));
                b2 = _mm_add_ps (_mm_mul_ps (c (0.969f), b2), _mm_mul_ps (c (0.153852f), w));
                b3 = _mm_add_ps (_mm_mul_ps (c (0.8665f), b3), _mm_mul_ps (c (0.3104856f), w));
                b4 = _mm_add_ps (_mm_mul_ps (c (0.55f), b4), _mm_mul_ps (c (0.5329522f), w));
                b5 = _mm_sub_ps (_mm_mul_ps (c (-0.7616f), b5), _mm_mul_ps (c (0.016898f), w));
                __m128 sum = _mm_add_ps (_mm_add_ps (_mm_add_ps (b0, b1), b2), b3);
                sum = _mm_add_ps (_mm_add_ps (_mm_add_ps (sum, b4), b5), b6);
                sum = _mm_add_ps (sum, _mm_mul_ps (c (0.5362f), w));
                store (i, _mm_mul_ps (sum, c (0.11f)));
                b6 = _mm_mul_ps (c (0.115926f), w);
            }

            alignas (16) float lanes[4];
            const auto unpack = [&lanes] (__m128 v, float& l, float& r)
            {
                _mm_store_ps (lanes, v);
                l = lanes[0];
                r = lanes[1];
            };
            unpack (b0, left.b0, right.b0);
            unpack (b1, left.b1, right.b1);
            unpack (b2, left.b2, right.b2);
            unpack (b3, left.b3, right.b3);
            unpack (b4, left.b4, right.b4);
            unpack (b5, left.b5, right.b5);
            unpack (b6, left.b6, right.b6);
        }
        else
        {
            __m128 brown = pair (left.brown, right.brown);
            const __m128 coefficient = pair (left.brownCoefficient, right.brownCoefficient);
            const __m128 lowest = _mm_set1_ps (-1.0f), highest = _mm_set1_ps (1.0f), share = _mm_set1_ps (0.02f);

            for (int i = 0; i < n; ++i)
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
        return;
    }
#endif

    for (int i = 0; i < n; ++i)
    {
        leftOut[i] = left.nextSample();
        rightOut[i] = right.nextSample();
    }
}
