#pragma once
// [SECTION] System.Random: Knuth's subtractive generator, so a seed always gives the same
// sequence. Without a seed it takes the low 32 bits of the clock's UTC ticks
// (DateTime::SetClock makes that deterministic too).

#include "Platform/Quorax/Quorax.h"

namespace System
{
    class Random : public Object
    {
        QUORAX_CLASS(Random, "System", "Random", Object)

    public:
        Random();
        explicit Random(int32_t seed);

        virtual int32_t Next();  // 0 <= result < Int32.MaxValue
        // 0 <= result < maxValue (0 when maxValue is 0); ArgumentOutOfRangeException below 0.
        virtual int32_t Next(int32_t maxValue);
        // minValue <= result < maxValue (minValue when equal); ArgumentOutOfRangeException
        // when minValue > maxValue.
        virtual int32_t Next(int32_t minValue, int32_t maxValue);
        virtual double NextDouble();  // 0 <= result < 1
        virtual void NextBytes(quorax::Ref<quorax::Array<uint8_t>> buffer);

    protected:
        virtual double Sample();

    private:
        int32_t InternalSample();
        double SampleForLargeRange();

        int32_t m_Inext;
        int32_t m_Inextp;
        quorax::Ref<quorax::Array<int32_t>> m_SeedArray;  // 56 entries, 0 unused
    };
}
