/*
 * Blends a turned or scaled picture over frame pixels in the integer arithmetic of cairo and
 * pixman, so that the rounding matches theirs. cairoSampling comes first: it turns a
 * device-to-picture matrix into a 16.16 matrix and a whole-pixel offset. blendTurned takes that
 * result, finds the picture position of the first covered pixel in each row and steps along the
 * row from there. Where the processor has AVX2, runs of eight pixels go through blendRunAvx2 and
 * the rest through blendPixel, so a change to the arithmetic of one must be made in the other too.
 */
#include "engine/turned_blend.h"

#include <pixman.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Only says that the path is compiled in; blendTurned still asks the processor before using it.
#define POMUTA_HAS_AVX2_PATH 1
#endif

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

// The arithmetic below must round exactly as cairo's and pixman's own builds do: no fused
// multiply-adds in the double-precision part.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace engine {

namespace {

// cairo's conversion to 16.16: round to nearest through the double's mantissa.
int32_t fixed1616(double d) {
    // At this size a double's last mantissa bit is worth 2^-16, so the addition itself rounds to
    // 16.16 and leaves the result in the low 32 bits, negatives in two's complement. 1.5 gives
    // 0x18000 and -0.5 gives 0xffff8000. Values outside the 16.16 range wrap.
    const double shifted = d + 103079215104.0;  // 1.5 * 2^36
    uint64_t bits = 0;
    std::memcpy(&bits, &shifted, sizeof bits);
    return static_cast<int32_t>(static_cast<uint32_t>(bits));
}

constexpr double kPixmanMaxInt = 32767;  // half of pixman's integer range, less one
constexpr double kScalingEpsilon = 1.0 / 256;

// True for a matrix near a plain, mirrored or quarter-turned copy: the determinant is about 1 or
// -1 and one of the two diagonals is about zero. Squaring the determinant lets mirrored ones
// through.
bool hasUnityScale(const cairo_matrix_t& m) {
    const double det = m.xx * m.yy - m.yx * m.xy;
    if (std::fabs(det * det - 1.0) < kScalingEpsilon) {
        if (std::fabs(m.xy) < kScalingEpsilon && std::fabs(m.yx) < kScalingEpsilon)
            return true;
        if (std::fabs(m.xx) < kScalingEpsilon && std::fabs(m.yy) < kScalingEpsilon)
            return true;
    }
    return false;
}

// pixman works in fixed point with rounded matrix entries, which moves a translation by a
// little more the further it is from the origin; cairo pins the middle of what it composites.
bool toPixman(const cairo_matrix_t& m, int32_t t[3][3], double xc, double yc) {
    t[0][0] = fixed1616(m.xx);
    t[0][1] = fixed1616(m.xy);
    t[0][2] = fixed1616(m.x0);
    t[1][0] = fixed1616(m.yx);
    t[1][1] = fixed1616(m.yy);
    t[1][2] = fixed1616(m.y0);
    t[2][0] = 0;
    t[2][1] = 0;
    t[2][2] = 1 << 16;
    // Such a matrix keeps its plainly rounded entries; the range check and the pinning below are
    // not applied to it.
    if (hasUnityScale(m))
        return true;
    if (std::fabs(m.xx) > kPixmanMaxInt || std::fabs(m.xy) > kPixmanMaxInt ||
        std::fabs(m.x0) > kPixmanMaxInt || std::fabs(m.yx) > kPixmanMaxInt ||
        std::fabs(m.yy) > kPixmanMaxInt || std::fabs(m.y0) > kPixmanMaxInt)
        return false;
    cairo_matrix_t inv = m;
    // Without an inverse the drift cannot be measured, so the rounded entries stand.
    if (cairo_matrix_invert(&inv) != CAIRO_STATUS_SUCCESS)
        return true;
    pixman_transform_t pt;
    // Each pass sends the middle through the rounded matrix and back through the exact inverse,
    // turns the miss into picture units and takes it off the translation. An entry can be off by
    // half a unit of 1/65536, which 1000 pixels from the origin is already up to 500 units. It
    // ends once the correction rounds to zero; after five passes the last result is kept.
    for (int tries = 5; tries > 0; --tries) {
        std::memcpy(pt.matrix, t, sizeof pt.matrix);
        pixman_vector_t v;
        v.vector[0] = fixed1616(xc);
        v.vector[1] = fixed1616(yc);
        v.vector[2] = 1 << 16;
        // Fails when the result does not fit in 16.16; the translation reached so far is kept.
        if (!pixman_transform_point_3d(&pt, &v))
            return true;
        double x = pixman_fixed_to_double(v.vector[0]);
        double y = pixman_fixed_to_double(v.vector[1]);
        cairo_matrix_transform_point(&inv, &x, &y);
        x -= xc;
        y -= yc;
        cairo_matrix_transform_distance(&m, &x, &y);
        const int32_t dx = fixed1616(x), dy = fixed1616(y);
        t[0][2] -= dx;
        t[1][2] -= dy;
        if (dx == 0 && dy == 0)
            return true;
    }
    return true;
}

// x * a / 255 on each of the four channels, rounded as pixman rounds.
inline uint32_t mulUn8(uint32_t x, uint32_t a) {
    // Two channels share one multiplication, each with 16 bits of room. Adding 128 and then the
    // value's own high byte divides by 255 with rounding: 200 * 128 + 128 = 25728, plus 100 is
    // 25828, and the high byte is 100.
    uint32_t rb = (x & 0x00ff00ffu) * a + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    uint32_t ag = ((x >> 8) & 0x00ff00ffu) * a + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
    return rb | ag;
}

// x + y on each channel, saturated.
inline uint32_t addUn8(uint32_t x, uint32_t y) {
    uint32_t rb = (x & 0x00ff00ffu) + (y & 0x00ff00ffu);
    // A carry in bit 8 turns 0x100 into 0xff, which fills the channel; without one, the 0x100 is
    // masked off below. 200 + 100 = 0x12c has a carry and becomes 255.
    rb |= 0x01000100u - ((rb >> 8) & 0x00ff00ffu);
    uint32_t ag = ((x >> 8) & 0x00ff00ffu) + ((y >> 8) & 0x00ff00ffu);
    ag |= 0x01000100u - ((ag >> 8) & 0x00ff00ffu);
    return (rb & 0x00ff00ffu) | ((ag & 0x00ff00ffu) << 8);
}

// The four neighbours weighted by 7-bit distances, each channel truncated.
inline uint32_t bilinear(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int distx, int disty) {
    const uint64_t dx = static_cast<uint64_t>(distx) << 1, dy = static_cast<uint64_t>(disty) << 1;
    // The doubled distances make the four weights add up to 65536, so a channel's sum needs at
    // most 24 bits.
    const uint64_t wbr = dx * dy, wtr = dx * (256 - dy), wbl = (256 - dx) * dy,
                   wtl = (256 - dx) * (256 - dy);
    // The channels are paired so that 24-bit sums cannot run into each other: blue starts at bit 0
    // and alpha at bit 24, green at bit 8 and red at bit 32. The masks below take the top byte of
    // each sum.
    auto ab = [](uint64_t p) { return p & 0xff0000ffull; };
    auto rg = [](uint64_t p) { return ((p << 16) & 0x000000ff00000000ull) | (p & 0x0000ff00ull); };
    uint64_t f = ab(tl) * wtl + ab(tr) * wtr + ab(bl) * wbl + ab(br) * wbr;
    uint64_t r = f & 0x0000ff0000ff0000ull;
    f = rg(tl) * wtl + rg(tr) * wtr + rg(bl) * wbl + rg(br) * wbr;
    r |= ((f >> 16) & 0x000000ff00000000ull) | (f & 0xff000000ull);
    return static_cast<uint32_t>(r >> 16);
}

// The coverage at an opacity, rounded as cairo's span renderer rounds it.
inline uint32_t fade(uint32_t coverage, uint32_t opacity) {
    // The bias is 0x7f, not the 0x80 of mulUn8, and it shows: coverage 128 at opacity 1 gives 0
    // here, where mulUn8 would give 1. At opacity 255 the coverage comes back unchanged.
    const uint32_t t = coverage * opacity + 0x7f;
    return ((t >> 8) + t) >> 8;
}

// One frame pixel: the picture sampled at fx, fy (picture pixels, 16.16, pixel centres at
// halves), through coverage m, over the frame pixel `out`.
inline void blendPixel(const TurnedSource& source, uint32_t m, uint32_t& out, pixman_fixed_t fx,
                       pixman_fixed_t fy) {
    if (m == 0)
        return;
    // Moves pixel centres onto whole numbers, so that a position of 10.5 reads pixel 10 with no
    // share of its neighbours.
    const pixman_fixed_t sx = fx - pixman_fixed_1 / 2, sy = fy - pixman_fixed_1 / 2;
    // The top 7 bits of the 16-bit fraction; the lower 9 are dropped.
    const int distx = (sx >> 9) & 0x7f, disty = (sy >> 9) & 0x7f;
    const int px = sx >> 16, py = sy >> 16;
    const int lastX = source.width - 1, lastY = source.height - 1;
    // Both neighbours are clamped, so positions outside the picture repeat its edge pixels. The
    // shift above rounds down, so a position just left of pixel 0 gives -1 and then 0.
    const int ax = std::clamp(px, 0, lastX), bx = std::clamp(px + 1, 0, lastX);
    const int ay = std::clamp(py, 0, lastY), by = std::clamp(py + 1, 0, lastY);
    const auto* top =
        reinterpret_cast<const uint32_t*>(source.data + static_cast<size_t>(ay) * source.stride);
    const auto* bottom =
        reinterpret_cast<const uint32_t*>(source.data + static_cast<size_t>(by) * source.stride);
    uint32_t s = bilinear(top[ax], top[bx], bottom[ax], bottom[bx], distx, disty);
    if (s == 0)
        return;
    if (m != 0xff)
        s = mulUn8(s, m);
    const uint32_t ia = (~s >> 24) & 0xff;
    // The sample's colours already include its alpha, so only the frame is scaled, by 255 minus
    // that alpha. The frame counts as opaque, and its top byte is written back as zero.
    const uint32_t d = ia == 0 ? s : addUn8(mulUn8(out | 0xff000000u, ia), s);
    out = d & 0x00ffffffu;
}

#ifdef POMUTA_HAS_AVX2_PATH
// Lets these functions use AVX2 while the rest is built for any x86 processor. They may run only
// after the check in blendTurned.
#define POMUTA_AVX2 __attribute__((target("avx2"))) inline

// Each pixel's 16-bit value for all four of its channels, in the order the byte unpacks leave
// the pixels: the low half pixels 0, 1 (4, 5), the high half 2, 3 (6, 7).
POMUTA_AVX2 __m256i spreadLo(__m256i v) {
    // Copies the value into the upper 16 bits too; the unpack then doubles each 32-bit element,
    // which makes four equal channels.
    const __m256i twice = _mm256_or_si256(v, _mm256_slli_epi32(v, 16));
    return _mm256_unpacklo_epi32(twice, twice);
}
POMUTA_AVX2 __m256i spreadHi(__m256i v) {
    const __m256i twice = _mm256_or_si256(v, _mm256_slli_epi32(v, 16));
    return _mm256_unpackhi_epi32(twice, twice);
}
// x / 255 of products x * a, rounded as pixman rounds: (x * a + 128) * 257 >> 16.
POMUTA_AVX2 __m256i div255(__m256i product) {
    // The largest product, 255 * 255 + 128 = 65153, still fits in 16 unsigned bits, and the high
    // half of the multiplication is the shift by 16.
    return _mm256_mulhi_epu16(_mm256_add_epi16(product, _mm256_set1_epi16(0x80)),
                              _mm256_set1_epi16(0x0101));
}
POMUTA_AVX2 __m256i clampTo(__m256i v, __m256i last) {
    return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), last);
}
// Top and bottom neighbours blended with 7-bit weights: at most 255 * 128, so 16 bits hold it.
POMUTA_AVX2 __m256i vertical(__m256i top, __m256i bottom, __m256i wt, __m256i wb) {
    return _mm256_add_epi16(_mm256_mullo_epi16(top, wt), _mm256_mullo_epi16(bottom, wb));
}
// One pixel of each lane, its left and right values side by side, weighted in one multiply-add.
template <int Pixel>
POMUTA_AVX2 __m256i horizontal(__m256i leftRight, __m256i weights) {
    // Times 0x55 repeats the pixel's 2-bit number in all four shuffle slots: pixel 2 gives 0xaa.
    const __m256i w = _mm256_shuffle_epi32(weights, Pixel * 0x55);
    // Two 7-bit weights have been applied by now, hence 14 bits, truncated as in bilinear.
    return _mm256_srli_epi32(_mm256_madd_epi16(leftRight, w), 14);
}

// Eight pixels at a time, with the same integer arithmetic as blendPixel. Returns where it
// stopped; fx and fy are moved on to there.
__attribute__((target("avx2"))) int blendRunAvx2(const TurnedSource& source,
                                                 const unsigned char* coverage, uint8_t opacity,
                                                 uint32_t* out, int x, int end, pixman_fixed_t& fx,
                                                 pixman_fixed_t& fy, pixman_fixed_t ux,
                                                 pixman_fixed_t uy) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // How far each of the eight pixels lies from the first, added to fx in every round.
    const __m256i stepX = _mm256_mullo_epi32(lane, _mm256_set1_epi32(ux));
    const __m256i stepY = _mm256_mullo_epi32(lane, _mm256_set1_epi32(uy));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi32(pixman_fixed_1 / 2);
    const __m256i weightMask = _mm256_set1_epi32(0x7f);
    const __m256i full = _mm256_set1_epi32(128);
    const __m256i lastX = _mm256_set1_epi32(source.width - 1);
    const __m256i lastY = _mm256_set1_epi32(source.height - 1);
    const __m256i rowWords = _mm256_set1_epi32(source.stride / 4);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i c255 = _mm256_set1_epi32(255);
    const __m256i noAlpha = _mm256_set1_epi32(0x00ffffff);
    const int* base = reinterpret_cast<const int*>(source.data);
    // The loop's step also runs on continue, so fx and fy keep pace with x over skipped blocks.
    // The bound keeps reads and writes before end.
    for (; x + 8 <= end; x += 8, fx += 8 * ux, fy += 8 * uy) {
        const __m128i cover8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(coverage + x));
        if (_mm_testz_si128(cover8, cover8))
            continue;
        __m256i m = _mm256_cvtepu8_epi32(cover8);
        // The same sum as fade; it can be left out at 255, where fade changes nothing.
        if (opacity != 255) {
            const __m256i t = _mm256_add_epi32(_mm256_mullo_epi32(m, _mm256_set1_epi32(opacity)),
                                               _mm256_set1_epi32(0x7f));
            m = _mm256_srli_epi32(_mm256_add_epi32(_mm256_srli_epi32(t, 8), t), 8);
        }
        const __m256i sx = _mm256_sub_epi32(_mm256_add_epi32(_mm256_set1_epi32(fx), stepX), half);
        const __m256i sy = _mm256_sub_epi32(_mm256_add_epi32(_mm256_set1_epi32(fy), stepY), half);
        const __m256i dx = _mm256_and_si256(_mm256_srli_epi32(sx, 9), weightMask);
        const __m256i dy = _mm256_and_si256(_mm256_srli_epi32(sy, 9), weightMask);
        // This shift must keep the sign, so that positions before the picture clamp to 0. The one
        // for the weights need not, as the mask drops the upper bits.
        const __m256i px = _mm256_srai_epi32(sx, 16), py = _mm256_srai_epi32(sy, 16);
        const __m256i ax = clampTo(px, lastX), bx = clampTo(_mm256_add_epi32(px, one), lastX);
        // Gathers count in 32-bit words from base, so rows are turned into words; the stride has
        // to be a multiple of 4.
        const __m256i rowA = _mm256_mullo_epi32(clampTo(py, lastY), rowWords);
        const __m256i rowB =
            _mm256_mullo_epi32(clampTo(_mm256_add_epi32(py, one), lastY), rowWords);
        const __m256i tl = _mm256_i32gather_epi32(base, _mm256_add_epi32(rowA, ax), 4);
        const __m256i tr = _mm256_i32gather_epi32(base, _mm256_add_epi32(rowA, bx), 4);
        const __m256i bl = _mm256_i32gather_epi32(base, _mm256_add_epi32(rowB, ax), 4);
        const __m256i br = _mm256_i32gather_epi32(base, _mm256_add_epi32(rowB, bx), 4);

        const __m256i wt = _mm256_sub_epi32(full, dy);
        const __m256i wtLo = spreadLo(wt), wtHi = spreadHi(wt);
        const __m256i wbLo = spreadLo(dy), wbHi = spreadHi(dy);
        const __m256i leftLo =
            vertical(_mm256_unpacklo_epi8(tl, zero), _mm256_unpacklo_epi8(bl, zero), wtLo, wbLo);
        const __m256i leftHi =
            vertical(_mm256_unpackhi_epi8(tl, zero), _mm256_unpackhi_epi8(bl, zero), wtHi, wbHi);
        const __m256i rightLo =
            vertical(_mm256_unpacklo_epi8(tr, zero), _mm256_unpacklo_epi8(br, zero), wtLo, wbLo);
        const __m256i rightHi =
            vertical(_mm256_unpackhi_epi8(tr, zero), _mm256_unpackhi_epi8(br, zero), wtHi, wbHi);
        // Left and right weights of each pixel side by side.
        const __m256i pair = _mm256_or_si256(_mm256_sub_epi32(full, dx), _mm256_slli_epi32(dx, 16));
        // AVX2 unpacks work within each 128-bit lane, so p0 holds pixels 0 and 4, p1 pixels 1 and
        // 5, and so on.
        const __m256i p0 = horizontal<0>(_mm256_unpacklo_epi16(leftLo, rightLo), pair);
        const __m256i p1 = horizontal<1>(_mm256_unpackhi_epi16(leftLo, rightLo), pair);
        const __m256i p2 = horizontal<2>(_mm256_unpacklo_epi16(leftHi, rightHi), pair);
        const __m256i p3 = horizontal<3>(_mm256_unpackhi_epi16(leftHi, rightHi), pair);
        // The sample in 16-bit channels, then through the coverage.
        const __m256i sLo = div255(_mm256_mullo_epi16(_mm256_packus_epi32(p0, p1), spreadLo(m)));
        const __m256i sHi = div255(_mm256_mullo_epi16(_mm256_packus_epi32(p2, p3), spreadHi(m)));
        // This pack also stays within its lanes, which undoes the split and puts pixels 0 to 7
        // back in order.
        const __m256i s = _mm256_packus_epi16(sLo, sHi);
        const __m256i ia = _mm256_sub_epi32(c255, _mm256_srli_epi32(s, 24));
        auto* dst = reinterpret_cast<__m256i*>(out + x);
        const __m256i d = _mm256_loadu_si256(dst);
        const __m256i dLo = div255(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), spreadLo(ia)));
        const __m256i dHi = div255(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), spreadHi(ia)));
        // Saturates as addUn8 does.
        const __m256i blended = _mm256_adds_epu8(_mm256_packus_epi16(dLo, dHi), s);
        // Pixels outside the coverage keep what they had.
        const __m256i covered = _mm256_cmpgt_epi32(m, zero);
        _mm256_storeu_si256(dst,
                            _mm256_blendv_epi8(d, _mm256_and_si256(blended, noAlpha), covered));
    }
    return x;
}
#endif

}  // namespace

// Gives nothing when the picture is only moved or when its numbers are too large for this
// arithmetic, so the caller needs another way to draw it. A sample is found by adding the offset
// to the device pixel and then applying the matrix.
std::optional<PictureSampling> cairoSampling(const cairo_matrix_t& deviceToPicture, int boxX,
                                             int boxY, int boxWidth, int boxHeight) {
    const cairo_matrix_t& d = deviceToPicture;
    if (d.xx == 1.0 && d.yx == 0.0 && d.xy == 0.0 && d.yy == 1.0)
        return std::nullopt;
    // pixman takes integer offsets of 16 bits: cairo moves as much of the translation into them
    // as keeps both parts small.
    cairo_matrix_t m = d;
    cairo_matrix_translate(&m, 0, 0);
    PictureSampling out;
    if (m.x0 != 0.0 || m.y0 != 0.0) {
        double tx = m.x0, ty = m.y0;
        double norm = std::max(std::fabs(tx), std::fabs(ty));
        // Each pair of signs solves for the shift that leaves a translation as large as the shift
        // itself, and the smallest one wins. At scale 2 with x0 = -300, a shift of 100 leaves -300
        // + 2 * 100 = -100, so both parts are 100 instead of one being 300.
        for (int i = -1; i < 2; i += 2) {
            for (int j = -1; j < 2; j += 2) {
                double den = (m.xx + i) * (m.yy + j) - m.xy * m.yx;
                // No single solution for this pair of signs.
                if (std::fabs(den) < DBL_EPSILON)
                    continue;
                double x = m.y0 * m.xy - m.x0 * (m.yy + j);
                double y = m.x0 * m.yx - m.y0 * (m.xx + i);
                den = 1 / den;
                x *= den;
                y *= den;
                const double newNorm = std::max(std::fabs(x), std::fabs(y));
                if (norm > newNorm) {
                    norm = newNorm;
                    tx = x;
                    ty = y;
                }
            }
        }
        // The offset must be whole pixels; the fraction stays behind in the matrix.
        tx = std::floor(tx);
        ty = std::floor(ty);
        // Written as a negation so that NaN is refused too; it also keeps the casts to int in
        // range.
        if (!(std::fabs(tx) < 1e9 && std::fabs(ty) < 1e9))
            return std::nullopt;
        out.offsetX = static_cast<int>(-tx);
        out.offsetY = static_cast<int>(-ty);
        // Makes up for the offset, so the two together still map a pixel to the same place.
        cairo_matrix_translate(&m, tx, ty);
    }
    // The box counts only through its middle, the point toPixman pins; another box can round the
    // translation differently.
    const double xc = boxX + boxWidth / 2., yc = boxY + boxHeight / 2.;
    if (!toPixman(m, out.matrix, xc, yc))
        return std::nullopt;
    return out;
}

// Covers columns x0 to x1 and rows y0 to y1, the ends excluded. They index the target directly and
// are not clipped here, so they must lie inside both the frame and the coverage.
void blendTurned(const TurnedSource& source, const PictureSampling& sampling,
                 const TurnedTarget& target, int x0, int y0, int x1, int y1) {
    if (!source.data || source.width <= 0 || source.height <= 0)
        return;
    pixman_transform_t transform;
    std::memcpy(transform.matrix, sampling.matrix, sizeof transform.matrix);
    // One pixel to the right moves the picture position by the matrix's first column.
    const pixman_fixed_t ux = sampling.matrix[0][0], uy = sampling.matrix[1][0];
#ifdef POMUTA_HAS_AVX2_PATH
    static const bool avx2 = __builtin_cpu_supports("avx2");
#endif
    for (int y = y0; y < y1; ++y) {
        const unsigned char* coverage =
            target.coverage + static_cast<size_t>(y) * target.coverageStride;
        // Trims uncovered pixels at both ends, so the transform and the sampling start at the
        // first covered one. Gaps inside the run are left to the blending, which skips them.
        int lo = x0, hi = x1;
        while (lo < hi && coverage[lo] == 0) ++lo;
        while (hi > lo && coverage[hi - 1] == 0) --hi;
        if (lo == hi)
            continue;
        pixman_vector_t v;
        // The half is the pixel's centre, taken after the whole-pixel offset.
        v.vector[0] = pixman_int_to_fixed(lo + sampling.offsetX) + pixman_fixed_1 / 2;
        v.vector[1] = pixman_int_to_fixed(y + sampling.offsetY) + pixman_fixed_1 / 2;
        v.vector[2] = pixman_fixed_1;
        // A position too large for 16.16 leaves the row as it is.
        if (!pixman_transform_point_3d(&transform, &v))
            continue;
        pixman_fixed_t fx = v.vector[0], fy = v.vector[1];
        auto* out =
            reinterpret_cast<uint32_t*>(target.data + static_cast<size_t>(y) * target.stride);
        int x = lo;
#ifdef POMUTA_HAS_AVX2_PATH
        // Returns with fewer than eight pixels to go and with fx and fy moved on, so the loop
        // below carries on from the same position.
        if (avx2)
            x = blendRunAvx2(source, coverage, target.opacity, out, lo, hi, fx, fy, ux, uy);
#endif
        for (; x < hi; ++x, fx += ux, fy += uy)
            blendPixel(source, fade(coverage[x], target.opacity), out[x], fx, fy);
    }
}

}  // namespace engine
