// The pictures and numbers of an arm64 build are those of x86-64 only while the compiler keeps
// each product and sum a rounding of its own: aarch64 has a fused multiply-add, and GCC uses it
// for a * b + c unless the build says -ffp-contract=off. The operands are volatile, so the
// expression is computed at run time, as the renderer's are, and not folded by the compiler.
#include <gtest/gtest.h>

#include <cmath>

namespace {

template <typename Real>
Real productPlusSum(Real a, Real b, Real c) {
    volatile Real va = a, vb = b, vc = c;
    return va * vb + vc;
}

TEST(RoundingAsWritten, ProductAndSumRoundSeparately) {
    // (1 + e)^2 = 1 + 2e + e^2: the e^2 falls below the last bit of the rounded product, so
    // subtracting 1 + 2e leaves 0 when the product rounds first, and e^2 when it is fused.
    const double e = std::ldexp(1.0, -30);
    EXPECT_EQ(productPlusSum(1.0 + e, 1.0 + e, -(1.0 + 2 * e)), 0.0);
    const float f = std::ldexp(1.0f, -13);
    EXPECT_EQ(productPlusSum(1.0f + f, 1.0f + f, -(1.0f + 2 * f)), 0.0f);
}

}  // namespace
