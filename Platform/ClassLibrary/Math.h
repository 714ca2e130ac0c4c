/*
 * Declares a class of static maths functions that keeps no changing state, so calls may come in
 * any order. Integer Max, Min and Sign and the widening multiply are complete here, while the
 * functions that must deal with NaN, raise exceptions or call the C library are defined in
 * Math.cpp. The Round overloads share one rounding step there, steered by MidpointRounding.
 */
#pragma once
// [SECTION] System.Math: the managed maths of the class library over the C library.
// Round rounds half to even unless MidpointRounding::AwayFromZero is asked for; Round
// with digits takes 0..15 of them. Abs of an integer type's minimum raises
// OverflowException; Sign of NaN raises ArithmeticException. Max and Min of floating
// values answer NaN when either is NaN.

#include "Platform/Quorax/Quorax.h"

namespace System
{
    // Matters only when a value lies exactly halfway between two candidates; otherwise both modes
    // give the nearest one.
    enum class MidpointRounding : int32_t
    {
        ToEven = 0,
        AwayFromZero = 1,
    };
    QUORAX_ENUM(MidpointRounding, "System", "MidpointRounding")

    class Math final : public Object
    {
        QUORAX_CLASS(Math, "System", "Math", Object)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)  // a static class
        static constexpr double PI = 3.14159265358979323846;
        static constexpr double E = 2.7182818284590452354;

        // The result keeps the argument's type instead of widening, which is why an integer
        // minimum cannot be answered.
        static int8_t Abs(int8_t value);
        static int16_t Abs(int16_t value);
        static int32_t Abs(int32_t value);
        static int64_t Abs(int64_t value);
        static float Abs(float value);
        static double Abs(double value);

        // There is one overload per width and signedness, so both arguments should have the same
        // type: an int32_t with an int64_t matches two overloads equally well and does not
        // compile. For narrow types the comparison is done in int, and the result converts back
        // without loss.
        static int8_t Max(int8_t a, int8_t b) { return a > b ? a : b; }
        static uint8_t Max(uint8_t a, uint8_t b) { return a > b ? a : b; }
        static int16_t Max(int16_t a, int16_t b) { return a > b ? a : b; }
        static uint16_t Max(uint16_t a, uint16_t b) { return a > b ? a : b; }
        static int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
        static uint32_t Max(uint32_t a, uint32_t b) { return a > b ? a : b; }
        static int64_t Max(int64_t a, int64_t b) { return a > b ? a : b; }
        static uint64_t Max(uint64_t a, uint64_t b) { return a > b ? a : b; }
        static float Max(float a, float b);
        static double Max(double a, double b);
        static int8_t Min(int8_t a, int8_t b) { return a < b ? a : b; }
        static uint8_t Min(uint8_t a, uint8_t b) { return a < b ? a : b; }
        static int16_t Min(int16_t a, int16_t b) { return a < b ? a : b; }
        static uint16_t Min(uint16_t a, uint16_t b) { return a < b ? a : b; }
        static int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
        static uint32_t Min(uint32_t a, uint32_t b) { return a < b ? a : b; }
        static int64_t Min(int64_t a, int64_t b) { return a < b ? a : b; }
        static uint64_t Min(uint64_t a, uint64_t b) { return a < b ? a : b; }
        static float Min(float a, float b);
        static double Min(double a, double b);

        // Every overload answers -1, 0 or 1 as int32_t, whatever the argument's width.
        static int32_t Sign(int8_t value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }
        static int32_t Sign(int16_t value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }
        static int32_t Sign(int32_t value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }
        static int32_t Sign(int64_t value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }
        static int32_t Sign(float value);
        static int32_t Sign(double value);

        static double Round(double value);
        // A scoped enum does not convert to an integer, so Round(x, 1) means one digit, while
        // Round(x, MidpointRounding::AwayFromZero) picks the mode overload.
        static double Round(double value, int32_t digits);
        static double Round(double value, MidpointRounding mode);
        static double Round(double value, int32_t digits, MidpointRounding mode);
        static double Floor(double value);
        static double Ceiling(double value);
        static double Truncate(double value);

        static double Sqrt(double value);
        static double Pow(double x, double y);
        static double Exp(double value);
        static double Log(double value);
        // The value comes first and the base second: Log(8, 2) is about 3.
        static double Log(double value, double newBase);
        static double Log10(double value);
        static double Sin(double value);
        static double Cos(double value);
        static double Tan(double value);
        static double Asin(double value);
        static double Acos(double value);
        static double Atan(double value);
        static double Atan2(double y, double x);
        static double Sinh(double value);
        static double Cosh(double value);
        static double Tanh(double value);
        static double IEEERemainder(double x, double y);

        // One operand is widened before multiplying, so the product is computed in 64 bits: 100000
        // * 100000 gives 10000000000, beyond int32_t. It cannot overflow, as the largest magnitude
        // is 2^62.
        static int64_t BigMul(int32_t a, int32_t b) { return (int64_t)a * b; }
        // DivideByZeroException for b 0, OverflowException for MinValue / -1.
        static int32_t DivRem(int32_t a, int32_t b, int32_t& result);
        static int64_t DivRem(int64_t a, int64_t b, int64_t& result);
    };
}
