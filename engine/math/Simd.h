#pragma once

#include <cstdint>

#include <emmintrin.h>

namespace brennix::engine
{

// The engine's vector values: four floats (Float4), four 32-bit integers (Int4) and two
// doubles (Double2) in one SSE2 register each. Every operator and function is one SSE2
// instruction (or the compiler's usual pair for a cast-free load or store), with the
// operands in the order written, so code written with these types computes the same
// bits as the same steps written lane by lane; the engine's other files use these and
// no raw intrinsics. x86-64 always has SSE2; the project builds for nothing else.
//
// Comparisons give lane masks (all bits set where true), which select(), the bitwise
// operators and signBits() take.
namespace simd
{
struct Int4;
struct Double2;

struct Float4
{
    __m128 v;

    Float4() = default;
    Float4 (__m128 x) noexcept : v (x) {}
    explicit Float4 (float x) noexcept : v (_mm_set1_ps (x)) {}
    operator __m128() const noexcept { return v; }

    static Float4 zero() noexcept { return _mm_setzero_ps(); }
    // Lanes 0 to 3 in the order given.
    static Float4 lanes (float a, float b, float c, float d) noexcept { return _mm_setr_ps (a, b, c, d); }
    // x in lane 0, zeros above.
    static Float4 lowOnly (float x) noexcept { return _mm_set_ss (x); }
    static Float4 load (const float* p) noexcept { return _mm_load_ps (p); } // 16-byte aligned
    static Float4 loadUnaligned (const float* p) noexcept { return _mm_loadu_ps (p); }
    static Float4 loadLow (const float* p) noexcept { return _mm_load_ss (p); } // zeros above
    // p[0], p[1] in lanes 0 and 1, zeros above.
    static Float4 loadLowPair (const float* p) noexcept
    {
        return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p)));
    }
    // p[0], p[1] in lanes 0 and 1 as one double's load, zeros above.
    static Float4 loadLowPairAsDouble (const float* p) noexcept
    {
        return _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (p)));
    }
};

struct Int4
{
    __m128i v;

    Int4() = default;
    Int4 (__m128i x) noexcept : v (x) {}
    explicit Int4 (int x) noexcept : v (_mm_set1_epi32 (x)) {}
    operator __m128i() const noexcept { return v; }

    static Int4 zero() noexcept { return _mm_setzero_si128(); }
    static Int4 lanes (int a, int b, int c, int d) noexcept { return _mm_setr_epi32 (a, b, c, d); }
    static Int4 load (const void* p) noexcept { return _mm_load_si128 (static_cast<const __m128i*> (p)); }
    static Int4 loadUnaligned (const void* p) noexcept { return _mm_loadu_si128 (static_cast<const __m128i*> (p)); }
    // Eight bytes into lanes 0 and 1, zeros above.
    static Int4 loadLowPair (const void* p) noexcept { return _mm_loadl_epi64 (static_cast<const __m128i*> (p)); }
};

struct Double2
{
    __m128d v;

    Double2() = default;
    Double2 (__m128d x) noexcept : v (x) {}
    explicit Double2 (double x) noexcept : v (_mm_set1_pd (x)) {}
    operator __m128d() const noexcept { return v; }

    static Double2 zero() noexcept { return _mm_setzero_pd(); }
    static Double2 lanes (double a, double b) noexcept { return _mm_set_pd (b, a); }
    static Double2 lowOnly (double x) noexcept { return _mm_set_sd (x); }
    static Double2 load (const double* p) noexcept { return _mm_load_pd (p); }
    static Double2 loadUnaligned (const double* p) noexcept { return _mm_loadu_pd (p); }
    static Double2 loadLow (const double* p) noexcept { return _mm_load_sd (p); }
};

//==============================================================================
// Float4
inline Float4 operator+ (Float4 a, Float4 b) noexcept { return _mm_add_ps (a, b); }
inline Float4 operator- (Float4 a, Float4 b) noexcept { return _mm_sub_ps (a, b); }
inline Float4 operator* (Float4 a, Float4 b) noexcept { return _mm_mul_ps (a, b); }
inline Float4 operator/ (Float4 a, Float4 b) noexcept { return _mm_div_ps (a, b); }
inline Float4 operator& (Float4 a, Float4 b) noexcept { return _mm_and_ps (a, b); }
inline Float4 operator| (Float4 a, Float4 b) noexcept { return _mm_or_ps (a, b); }
inline Float4 operator^ (Float4 a, Float4 b) noexcept { return _mm_xor_ps (a, b); }
inline Float4 operator< (Float4 a, Float4 b) noexcept { return _mm_cmplt_ps (a, b); }
inline Float4 operator<= (Float4 a, Float4 b) noexcept { return _mm_cmple_ps (a, b); }
inline Float4 operator> (Float4 a, Float4 b) noexcept { return _mm_cmpgt_ps (a, b); }
inline Float4 operator>= (Float4 a, Float4 b) noexcept { return _mm_cmpge_ps (a, b); }
inline Float4 operator== (Float4 a, Float4 b) noexcept { return _mm_cmpeq_ps (a, b); }
// Where a < b is false, NaN included.
inline Float4 notLess (Float4 a, Float4 b) noexcept { return _mm_cmpnlt_ps (a, b); }
// Where a or b is NaN.
inline Float4 unordered (Float4 a, Float4 b) noexcept { return _mm_cmpunord_ps (a, b); }

// a < b ? a : b and a > b ? a : b lane by lane: the second operand where either is
// NaN or both are equal. std::min (a, b) on floats is min (b, a).
inline Float4 min (Float4 a, Float4 b) noexcept { return _mm_min_ps (a, b); }
inline Float4 max (Float4 a, Float4 b) noexcept { return _mm_max_ps (a, b); }
// ~a & b.
inline Float4 andNot (Float4 a, Float4 b) noexcept { return _mm_andnot_ps (a, b); }
inline Float4 select (Float4 mask, Float4 whenTrue, Float4 whenFalse) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, whenTrue), _mm_andnot_ps (mask, whenFalse));
}
// The four sign bits, lane 0 in bit 0.
inline int signBits (Float4 a) noexcept { return _mm_movemask_ps (a); }

inline float first (Float4 a) noexcept { return _mm_cvtss_f32 (a); }
template <int lane>
inline float laneValue (Float4 a) noexcept
{
    static_assert (lane >= 0 && lane < 4, "four lanes");
    if constexpr (lane == 0)
        return _mm_cvtss_f32 (a);
    else
        return _mm_cvtss_f32 (_mm_shuffle_ps (a, a, lane));
}

// { a[i0], a[i1], b[i2], b[i3] }.
template <int i0, int i1, int i2, int i3>
inline Float4 shuffle (Float4 a, Float4 b) noexcept
{
    return _mm_shuffle_ps (a, b, _MM_SHUFFLE (i3, i2, i1, i0));
}
// { a[i0], a[i1], a[i2], a[i3] } through the integer unit (no dependence on a second operand).
template <int i0, int i1, int i2, int i3>
inline Float4 permute (Float4 a) noexcept
{
    return _mm_castsi128_ps (_mm_shuffle_epi32 (_mm_castps_si128 (a), _MM_SHUFFLE (i3, i2, i1, i0)));
}
// The lanes moved up by n, zeros shifted in: { 0, a0, a1, a2 } for n = 1.
template <int n>
inline Float4 shiftLanesUp (Float4 a) noexcept
{
    return _mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (a), 4 * n));
}
// { a0, b0, a1, b1 } and { a2, b2, a3, b3 }.
inline Float4 interleaveLow (Float4 a, Float4 b) noexcept { return _mm_unpacklo_ps (a, b); }
inline Float4 interleaveHigh (Float4 a, Float4 b) noexcept { return _mm_unpackhi_ps (a, b); }
// { a0, a1, b0, b1 } and { b2, b3, a2, a3 }.
inline Float4 lowHalves (Float4 a, Float4 b) noexcept { return _mm_movelh_ps (a, b); }
inline Float4 highHalvesOf (Float4 a, Float4 b) noexcept { return _mm_movehl_ps (a, b); }
// { b0, a1, a2, a3 }.
inline Float4 withFirst (Float4 a, Float4 b) noexcept { return _mm_move_ss (a, b); }

// Lane 0 only; lanes 1 to 3 come from a.
inline Float4 addFirst (Float4 a, Float4 b) noexcept { return _mm_add_ss (a, b); }
inline Float4 mulFirst (Float4 a, Float4 b) noexcept { return _mm_mul_ss (a, b); }
inline Float4 divFirst (Float4 a, Float4 b) noexcept { return _mm_div_ss (a, b); }
inline Float4 minFirst (Float4 a, Float4 b) noexcept { return _mm_min_ss (a, b); }
inline Float4 maxFirst (Float4 a, Float4 b) noexcept { return _mm_max_ss (a, b); }

inline void store (float* p, Float4 a) noexcept { _mm_store_ps (p, a); } // 16-byte aligned
inline void storeUnaligned (float* p, Float4 a) noexcept { _mm_storeu_ps (p, a); }
inline void storeFirst (float* p, Float4 a) noexcept { _mm_store_ss (p, a); }
// Lanes 0 and 1, or 2 and 3, to p[0] and p[1].
inline void storeLowPair (float* p, Float4 a) noexcept { _mm_storel_pi (reinterpret_cast<__m64*> (p), a); }
inline void storeHighPair (float* p, Float4 a) noexcept { _mm_storeh_pi (reinterpret_cast<__m64*> (p), a); }
// { a0, a1, p[0], p[1] }.
inline Float4 loadHighPair (Float4 a, const float* p) noexcept { return _mm_loadh_pi (a, reinterpret_cast<const __m64*> (p)); }

// The same choices on single floats, for code written once for float and Float4.
inline float min (float a, float b) noexcept { return a < b ? a : b; }
inline float max (float a, float b) noexcept { return a > b ? a : b; }
inline float select (bool mask, float whenTrue, float whenFalse) noexcept { return mask ? whenTrue : whenFalse; }
inline float andNot (bool mask, float x) noexcept { return mask ? 0.0f : x; }

//==============================================================================
// Int4
inline Int4 operator+ (Int4 a, Int4 b) noexcept { return _mm_add_epi32 (a, b); }
inline Int4 operator- (Int4 a, Int4 b) noexcept { return _mm_sub_epi32 (a, b); }
inline Int4 operator& (Int4 a, Int4 b) noexcept { return _mm_and_si128 (a, b); }
inline Int4 operator^ (Int4 a, Int4 b) noexcept { return _mm_xor_si128 (a, b); }
inline Int4 operator== (Int4 a, Int4 b) noexcept { return _mm_cmpeq_epi32 (a, b); }
inline Int4 operator< (Int4 a, Int4 b) noexcept { return _mm_cmplt_epi32 (a, b); }
inline Int4 operator<< (Int4 a, int bits) noexcept { return _mm_slli_epi32 (a, bits); }
// A logical shift: zeros come in at the top.
inline Int4 shiftRightLogical (Int4 a, int bits) noexcept { return _mm_srli_epi32 (a, bits); }
template <int i0, int i1, int i2, int i3>
inline Int4 permute (Int4 a) noexcept { return _mm_shuffle_epi32 (a, _MM_SHUFFLE (i3, i2, i1, i0)); }
inline int first (Int4 a) noexcept { return _mm_cvtsi128_si32 (a); }
inline void store (void* p, Int4 a) noexcept { _mm_store_si128 (static_cast<__m128i*> (p), a); }
inline void storeUnaligned (void* p, Int4 a) noexcept { _mm_storeu_si128 (static_cast<__m128i*> (p), a); }
inline void storeLowPair (void* p, Int4 a) noexcept { _mm_storel_epi64 (static_cast<__m128i*> (p), a); }

//==============================================================================
// Double2
inline Double2 operator+ (Double2 a, Double2 b) noexcept { return _mm_add_pd (a, b); }
inline Double2 operator- (Double2 a, Double2 b) noexcept { return _mm_sub_pd (a, b); }
inline Double2 operator* (Double2 a, Double2 b) noexcept { return _mm_mul_pd (a, b); }
inline Double2 operator/ (Double2 a, Double2 b) noexcept { return _mm_div_pd (a, b); }
inline Double2 operator& (Double2 a, Double2 b) noexcept { return _mm_and_pd (a, b); }
inline Double2 operator| (Double2 a, Double2 b) noexcept { return _mm_or_pd (a, b); }
inline Double2 operator< (Double2 a, Double2 b) noexcept { return _mm_cmplt_pd (a, b); }
inline Double2 operator> (Double2 a, Double2 b) noexcept { return _mm_cmpgt_pd (a, b); }
inline Double2 andNot (Double2 a, Double2 b) noexcept { return _mm_andnot_pd (a, b); }
inline Double2 sqrt (Double2 a) noexcept { return _mm_sqrt_pd (a); }
// sqrt of b's lane 0 into lane 0, lane 1 from a.
inline Double2 sqrtFirst (Double2 a, Double2 b) noexcept { return _mm_sqrt_sd (a, b); }
inline int signBits (Double2 a) noexcept { return _mm_movemask_pd (a); }
inline double first (Double2 a) noexcept { return _mm_cvtsd_f64 (a); }
inline void store (double* p, Double2 a) noexcept { _mm_store_pd (p, a); }
inline void storeUnaligned (double* p, Double2 a) noexcept { _mm_storeu_pd (p, a); }

//==============================================================================
// Conversions and reinterpretations
inline Float4 asFloat4 (Int4 a) noexcept { return _mm_castsi128_ps (a); }
inline Float4 asFloat4 (Double2 a) noexcept { return _mm_castpd_ps (a); }
inline Int4 asInt4 (Float4 a) noexcept { return _mm_castps_si128 (a); }
inline Float4 toFloat4 (Int4 a) noexcept { return _mm_cvtepi32_ps (a); }
// The two doubles as lanes 0 and 1, zeros above.
inline Float4 toFloat4 (Double2 a) noexcept { return _mm_cvtpd_ps (a); }
// Toward zero, as (int) x; out-of-range lanes give 0x80000000.
inline Int4 truncateToInt4 (Float4 a) noexcept { return _mm_cvttps_epi32 (a); }
inline Int4 truncateToInt4 (Double2 a) noexcept { return _mm_cvttpd_epi32 (a); }
// To nearest, ties to even (the default rounding mode).
inline Int4 roundToInt4 (Float4 a) noexcept { return _mm_cvtps_epi32 (a); }
inline int roundFirstToInt (Float4 a) noexcept { return _mm_cvtss_si32 (a); }
inline std::int64_t truncateFirstToInt64 (Double2 a) noexcept { return _mm_cvttsd_si64 (a); }
// Lanes 0 and 1 as doubles.
inline Double2 lowToDouble2 (Float4 a) noexcept { return _mm_cvtps_pd (a); }
inline Double2 lowToDouble2 (Int4 a) noexcept { return _mm_cvtepi32_pd (a); }
} // namespace simd

} // namespace brennix::engine
