#pragma once
// The one fused multiply-add of the math code.
// The build uses -ffp-contract=off, so a*b + c is never fused implicitly; every place whose
// result must be bit-identical between the scalar references and the 4-wide routines fuses
// explicitly through Madd. Without -mfma the builtin becomes a call to the C library's fmaf,
// which is correctly rounded; inside a target("fma") function it is one instruction.

// a * b + c with a single rounding.
inline float Madd(float a, float b, float c)
{
    return __builtin_fmaf(a, b, c);
}
