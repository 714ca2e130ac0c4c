#pragma once
// The audio module's fast power approximations: 2^x and log2(x) from a float's exponent
// field and a short polynomial in its mantissa, and PowApprox built on them. The audio
// manager takes the mixers' suspend threshold through them and the mixer runtime its
// per-sample fader coefficients; they run where a call of the power function per value
// would cost too much. FastExp2 is within 0.6 % and FastLog2 within 0.005 of the real
// functions, exact at integers and at powers of two; PowApprox of a small step is a few
// percent low.

// 2^x for x >= -127 (smaller x counts as -127, which gives 0; 128 and above give infinity).
float FastExp2(float x);
// log2(y) for y > 0 (0 gives -127).
float FastLog2(float y);
// The coefficient that covers the fraction a of a step in n samples: 1 - (1 - a)^(1/n);
// 1 when n <= 0.
float PowApprox(float a, float n);
