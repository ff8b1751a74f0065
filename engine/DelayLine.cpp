#include "engine/DelayLine.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

void DelayLine::prepare (double newSampleRate, int minimumLength)
{
    sampleRate = newSampleRate;

    int length = 1;
    while (length < minimumLength)
        length <<= 1;

    ring.assign ((size_t) length, 0.0f);
    mask = length - 1;
    writeIndex = 0;
}

void DelayLine::clear()
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    writeIndex = 0;
}

bool DelayLine::readFractionalAhead (const float* delays, float* out, int count) const noexcept
{
    if (ring.empty() || count <= 0 || count > maximumRun)
        return false;

    // Where each read falls depends on nothing but its delay and the write index, so the
    // positions go first, with readFractional's operations in the same order; only the
    // reads themselves are a gather.
    int whole[maximumRun];
    float frac[maximumRun];
    const double longest = (double) ((int) ring.size() - 1);
    double nearest = longest;
    int i = 0;
#if defined(__SSE2__)
    {
        const __m128d zero = _mm_setzero_pd(), upper = _mm_set1_pd (longest), largest = _mm_set1_pd (FLT_MAX);
        const __m128d absMask = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL)), one = _mm_set1_pd (1.0);
        __m128d nearestV = upper;
        for (; i + 2 <= count; i += 2)
        {
            const __m128d v = _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (delays + i))));
            // Finite floats keep their magnitude in double; NaN compares false.
            const __m128d finite = _mm_cmple_pd (_mm_and_pd (v, absMask), largest);
            // maxpd and minpd keep their second operand on a tie, as std::clamp keeps the value.
            const __m128d d = _mm_and_pd (finite, _mm_min_pd (upper, _mm_max_pd (zero, v)));
            nearestV = _mm_min_pd (nearestV, d);
            const __m128d w = _mm_cvtepi32_pd (_mm_setr_epi32 ((writeIndex + i) & mask, (writeIndex + i + 1) & mask, 0, 0));
            const __m128d position = _mm_sub_pd (w, d);
            __m128d floor = _mm_cvtepi32_pd (_mm_cvttpd_epi32 (position));
            floor = _mm_sub_pd (floor, _mm_and_pd (_mm_cmpgt_pd (floor, position), one));
            _mm_storel_epi64 (reinterpret_cast<__m128i*> (whole + i), _mm_cvttpd_epi32 (floor));
            _mm_storel_pi (reinterpret_cast<__m64*> (frac + i), _mm_cvtpd_ps (_mm_sub_pd (position, floor)));
        }
        nearest = std::min (_mm_cvtsd_f64 (nearestV), _mm_cvtsd_f64 (_mm_unpackhi_pd (nearestV, nearestV)));
    }
#endif
    for (; i < count; ++i)
    {
        const float delay = delays[i];
        const double d = std::isfinite (delay) ? std::clamp ((double) delay, 0.0, longest) : 0.0;
        nearest = std::min (nearest, d);
        const double position = (double) ((writeIndex + i) & mask) - d;
        int w = (int) position;
        if ((double) w > position)
            --w;
        whole[i] = w;
        frac[i] = (float) (position - (double) w);
    }

    // Read i reaches back no later than the slot d - 1 before its own write index, which
    // is i slots on from the first push's: with every d above count it lies before them.
    if (! (nearest > (double) count))
        return false;

    const float* const data = ring.data();
    for (int j = 0; j < count; ++j)
    {
        const int k = whole[j] & mask;
        const float a = data[k];
        const float b = data[(k + 1) & mask];
        out[j] = a + (b - a) * frac[j];
    }
    // Interpolating between a tiny sample and its neighbour can cancel to a subnormal.
    for (int j = 0; j < count; ++j)
        out[j] = std::abs (out[j]) < 1.0e-30f ? 0.0f : out[j];
    return true;
}

void DelayLine::pushRun (const float* x, int count) noexcept
{
    if (ring.empty())
        return;

    const int length = (int) ring.size();
    while (count > 0)
    {
        const int piece = std::min (count, length - writeIndex);
        std::memcpy (ring.data() + writeIndex, x, (size_t) piece * sizeof (float));
        writeIndex = (writeIndex + piece) & mask;
        x += piece;
        count -= piece;
    }
}
