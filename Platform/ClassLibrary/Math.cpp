// [SECTION] Math

#include "Platform/ClassLibrary/Math.h"

#include <math.h>

#include "Platform/ClassLibrary/Format.h"

using namespace quorax;
using System::Math;
using System::MidpointRounding;

namespace
{
    constexpr const char* kNegateMinimum = "Negating the minimum value of a twos complement number is invalid.";

    // The minimum has no positive counterpart: int8_t holds -128 but not 128. It is tested before
    // negating, since negating the int32_t or int64_t minimum is undefined in C++. Narrow types
    // are negated as int and cast back, so -127 becomes 127.
    template<class T>
    T IntegerAbs(T value)
    {
        if (value == std::numeric_limits<T>::min())
            System::detail::ThrowOverflow(kNegateMinimum);
        return value < 0 ? (T)-value : value;
    }

    [[noreturn]] void ThrowNaN()
    {
        Throw(New<System::ArithmeticException>(QUORAX_STR("Function does not accept floating point Not-a-Number values.")));
    }

    // 10^digits for the digits Round accepts.
    constexpr double kPowers10[16] = { 1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15 };

    // The modes differ only on exact halves: 2.5 gives 2 with ToEven and 3 with AwayFromZero, and
    // -2.5 gives -2 and -3. Every mode other than ToEven takes the second path, so callers that
    // accept a mode run CheckMode first.
    double RoundWhole(double value, MidpointRounding mode)
    {
        if (mode == MidpointRounding::ToEven)
            return nearbyint(value);  // the default rounding mode: half to even, sign kept
        return round(value);          // half away from zero
    }

    // An enum value can be cast from any int32_t. Without this test, an unknown mode such as 7
    // would silently round away from zero in RoundWhole.
    void CheckMode(MidpointRounding mode)
    {
        if (mode != MidpointRounding::ToEven && mode != MidpointRounding::AwayFromZero)
            System::detail::ThrowArgument("The value '' is not valid for this usage of the type MidpointRounding.", "mode");
    }
}

int8_t Math::Abs(int8_t value) { return IntegerAbs(value); }
int16_t Math::Abs(int16_t value) { return IntegerAbs(value); }
int32_t Math::Abs(int32_t value) { return IntegerAbs(value); }
int64_t Math::Abs(int64_t value) { return IntegerAbs(value); }
// Floating values need no minimum test: fabsf only clears the sign, so -0.0 becomes 0.0 and
// negative infinity becomes positive.
float Math::Abs(float value) { return fabsf(value); }
double Math::Abs(double value) { return fabs(value); }

// A NaN on either side comes out. Max(NaN, 1) returns a through isnan; Max(1, NaN) fails both
// tests, as comparisons with NaN are false, and returns b, the NaN. Min relies on the same order
// of tests.
float Math::Max(float a, float b) { return a > b || isnan(a) ? a : b; }
double Math::Max(double a, double b) { return a > b || isnan(a) ? a : b; }
float Math::Min(float a, float b) { return a < b || isnan(a) ? a : b; }
double Math::Min(double a, double b) { return a < b || isnan(a) ? a : b; }

int32_t Math::Sign(float value)
{
    // NaN is neither above nor below zero, so without this test it would fall through to 0.
    if (isnan(value))
        ThrowNaN();
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

int32_t Math::Sign(double value)
{
    if (isnan(value))
        ThrowNaN();
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

double Math::Round(double value) { return RoundWhole(value, MidpointRounding::ToEven); }
double Math::Round(double value, int32_t digits) { return Round(value, digits, MidpointRounding::ToEven); }
double Math::Round(double value, MidpointRounding mode)
{
    CheckMode(mode);
    return RoundWhole(value, mode);
}

// Scales by a power of ten, rounds to a whole number and scales back. Round(1.125, 2) makes 112.5,
// which gives 1.12 with ToEven and 1.13 with AwayFromZero. Infinities leave through the size test;
// NaN fails that test and passes through the arithmetic as NaN.
double Math::Round(double value, int32_t digits, MidpointRounding mode)
{
    // Must precede the table lookup, as digits indexes kPowers10, which has 16 entries, 0 to 15.
    if (digits < 0 || digits > 15)
        System::detail::ThrowArgumentOutOfRange("digits", "Rounding digits must be between 0 and 15, inclusive.");
    CheckMode(mode);
    // Beyond 1e16 every double is whole already.
    if (fabs(value) >= 1e16)
        return value;
    const double power = kPowers10[digits];
    return RoundWhole(value * power, mode) / power;
}

// On -2.5, Floor gives -3, while Ceiling and Truncate both give -2.
double Math::Floor(double value) { return floor(value); }
double Math::Ceiling(double value) { return ceil(value); }
double Math::Truncate(double value) { return trunc(value); }
// Arguments outside the domain raise no managed exception here: the C library's result is returned
// as it is, so Sqrt(-1) is NaN.
double Math::Sqrt(double value) { return sqrt(value); }
double Math::Pow(double x, double y) { return pow(x, y); }
double Math::Exp(double value) { return exp(value); }
double Math::Log(double value) { return log(value); }
double Math::Log10(double value) { return log10(value); }
double Math::Sin(double value) { return sin(value); }
double Math::Cos(double value) { return cos(value); }
double Math::Tan(double value) { return tan(value); }
double Math::Asin(double value) { return asin(value); }
double Math::Acos(double value) { return acos(value); }
double Math::Atan(double value) { return atan(value); }
double Math::Atan2(double y, double x) { return atan2(y, x); }
double Math::Sinh(double value) { return sinh(value); }
double Math::Cosh(double value) { return cosh(value); }
double Math::Tanh(double value) { return tanh(value); }
// The quotient is rounded to the nearest whole number, not truncated, so the result can be
// negative for positive arguments: for 5 and 3, 5/3 rounds to 2 and 5 - 6 is -1.
double Math::IEEERemainder(double x, double y) { return remainder(x, y); }

double Math::Log(double value, double newBase)
{
    // Bases that have no logarithm give NaN, as the managed library answers.
    if (isnan(value))
        return value;
    if (isnan(newBase))
        return newBase;
    // log(1) is 0, so the division below would give an infinity for most values instead of NaN.
    if (newBase == 1)
        return NAN;
    // Such a base has an infinite logarithm, and the division would give zero for an ordinary
    // value. The value 1 is let through, because its logarithm is 0 and zero is the intended
    // answer.
    if (value != 1 && (newBase == 0 || isinf(newBase)))
        return NAN;
    return log(value) / log(newBase);
}

int32_t Math::DivRem(int32_t a, int32_t b, int32_t& result)
{
    // a and b are copies, so result may refer to the same variable the caller passed as either of
    // them.
    result = Rem(a, b);
    return Div(a, b);
}

int64_t Math::DivRem(int64_t a, int64_t b, int64_t& result)
{
    result = Rem(a, b);
    return Div(a, b);
}

// [SECTION] Metadata
QUORAX_REGISTER_TYPE(System::MidpointRounding, "mscorlib.dll");

QUORAX_REGISTER(System::Math, "mscorlib.dll")
{
    QUORAX_FIELD(PI);
    QUORAX_FIELD(E);
    // Overloaded names are registered with a full signature, since the name alone would not say
    // which function is meant. Names with one function use QUORAX_METHOD.
    QUORAX_OVERLOAD(Abs, int8_t(int8_t));
    QUORAX_OVERLOAD(Abs, int16_t(int16_t));
    QUORAX_OVERLOAD(Abs, int32_t(int32_t));
    QUORAX_OVERLOAD(Abs, int64_t(int64_t));
    QUORAX_OVERLOAD(Abs, float(float));
    QUORAX_OVERLOAD(Abs, double(double));
    QUORAX_OVERLOAD(Max, int32_t(int32_t, int32_t));
    QUORAX_OVERLOAD(Max, int64_t(int64_t, int64_t));
    QUORAX_OVERLOAD(Max, float(float, float));
    QUORAX_OVERLOAD(Max, double(double, double));
    QUORAX_OVERLOAD(Min, int32_t(int32_t, int32_t));
    QUORAX_OVERLOAD(Min, int64_t(int64_t, int64_t));
    QUORAX_OVERLOAD(Min, float(float, float));
    QUORAX_OVERLOAD(Min, double(double, double));
    QUORAX_OVERLOAD(Sign, int32_t(int32_t));
    QUORAX_OVERLOAD(Sign, int32_t(double));
    QUORAX_OVERLOAD(Round, double(double));
    QUORAX_OVERLOAD(Round, double(double, int32_t));
    QUORAX_OVERLOAD(Round, double(double, MidpointRounding));
    QUORAX_OVERLOAD(Round, double(double, int32_t, MidpointRounding));
    QUORAX_METHOD(Floor);
    QUORAX_METHOD(Ceiling);
    QUORAX_METHOD(Truncate);
    QUORAX_METHOD(Sqrt);
    QUORAX_METHOD(Pow);
    QUORAX_METHOD(Exp);
    QUORAX_OVERLOAD(Log, double(double));
    QUORAX_OVERLOAD(Log, double(double, double));
    QUORAX_METHOD(Log10);
    QUORAX_METHOD(Sin);
    QUORAX_METHOD(Cos);
    QUORAX_METHOD(Tan);
    QUORAX_METHOD(Asin);
    QUORAX_METHOD(Acos);
    QUORAX_METHOD(Atan);
    QUORAX_METHOD(Atan2);
    QUORAX_METHOD(Sinh);
    QUORAX_METHOD(Cosh);
    QUORAX_METHOD(Tanh);
    QUORAX_METHOD(IEEERemainder);
    QUORAX_METHOD(BigMul);
    QUORAX_OVERLOAD(DivRem, int32_t(int32_t, int32_t, int32_t&));
    QUORAX_OVERLOAD(DivRem, int64_t(int64_t, int64_t, int64_t&));
}
