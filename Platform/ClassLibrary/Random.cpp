// [SECTION] Random

#include "Platform/ClassLibrary/Random.h"

#include "Platform/ClassLibrary/DateTime.h"
#include "Platform/ClassLibrary/Format.h"

using namespace quorax;
using System::Random;

namespace
{
    constexpr int32_t kBig = 0x7FFFFFFF;
    constexpr int32_t kSeed = 161803398;
}

// Two generators created within the same clock tick get the same seed and so the same sequence.
Random::Random() : Random((int32_t)(uint32_t)(uint64_t)DateTime::get_UtcNow().get_Ticks()) {}

Random::Random(int32_t seed)
{
    m_SeedArray = quorax::Array<int32_t>::New(56);
    int32_t* a = m_SeedArray->data();
    // The sign of the seed is dropped, so 5 and -5 give the same sequence. INT32_MIN has no
    // positive counterpart in int32_t and is mapped to INT32_MAX.
    const int32_t subtraction = seed == INT32_MIN ? INT32_MAX : (seed < 0 ? -seed : seed);
    int32_t mj = kSeed - subtraction;
    a[55] = mj;
    int32_t mk = 1;
    for (int32_t i = 1; i < 55; ++i)
    {
        // 21 and 55 share no factor, so ii visits 1 to 54 once each, in scattered order: 21, 42, 8
        // and so on. Entry 55 was set above.
        const int32_t ii = (21 * i) % 55;
        a[ii] = mk;
        mk = mj - mk;
        if (mk < 0)
            mk += kBig;
        mj = a[ii];
    }
    // Four passes mix the table in place; later entries use ones already changed, so the loop
    // order is part of the sequence.
    for (int32_t k = 1; k < 5; ++k)
        for (int32_t i = 1; i < 56; ++i)
        {
            a[i] -= a[1 + (i + 30) % 55];
            if (a[i] < 0)
                a[i] += kBig;
        }
    // The two positions stay 21 apart around the ring 1 to 55; the first sample combines entries 1
    // and 22.
    m_Inext = 0;
    m_Inextp = 21;
}

int32_t Random::InternalSample()
{
    int32_t* a = m_SeedArray->data();
    int32_t next = m_Inext + 1;
    int32_t nextp = m_Inextp + 1;
    if (next >= 56)
        next = 1;
    if (nextp >= 56)
        nextp = 1;
    int32_t value = a[next] - a[nextp];
    // Keeps the result below kBig, without which Sample could return 1 and Next(maxValue) could
    // return maxValue.
    if (value == kBig)
        --value;
    if (value < 0)
        value += kBig;
    // The sample replaces the entry it came from and feeds later draws, so each call changes the
    // state.
    a[next] = value;
    m_Inext = next;
    m_Inextp = nextp;
    return value;
}

double Random::Sample() { return InternalSample() * (1.0 / kBig); }

// Two samples for ranges wider than Int32.MaxValue: the second picks the sign.
double Random::SampleForLargeRange()
{
    int32_t result = InternalSample();
    if (InternalSample() % 2 == 0)
        result = -result;
    // Shifts -(kBig - 1)..kBig - 1 up to start at 0, then divides by one more than the largest
    // sum, so the result stays below 1.
    double d = result;
    d += kBig - 1;
    d /= 2.0 * (uint32_t)kBig - 1;
    return d;
}

int32_t Random::Next() { return InternalSample(); }

int32_t Random::Next(int32_t maxValue)
{
    if (maxValue < 0)
        detail::ThrowArgumentOutOfRange("maxValue", "'maxValue' must be greater than zero.");
    // Goes through the virtual Sample, so an override changes the ranged forms; Next() and
    // NextBytes draw from InternalSample directly.
    return (int32_t)(Sample() * maxValue);
}

int32_t Random::Next(int32_t minValue, int32_t maxValue)
{
    if (minValue > maxValue)
        detail::ThrowArgumentOutOfRange("minValue", "'minValue' cannot be greater than maxValue.");
    // Computed in 64 bits, as the full int32_t span is 4294967295.
    const int64_t range = (int64_t)maxValue - minValue;
    if (range <= kBig)
        return (int32_t)(Sample() * (double)range) + minValue;
    // The scaled sample may exceed int32_t, so minValue is added in 64 bits before narrowing.
    return (int32_t)((int64_t)(SampleForLargeRange() * (double)range) + minValue);
}

double Random::NextDouble() { return Sample(); }

void Random::NextBytes(Ref<quorax::Array<uint8_t>> buffer)
{
    if (buffer.Get() == nullptr)
        ThrowArgumentNull("buffer");
    for (uint8_t& b : *buffer)
        b = (uint8_t)(InternalSample() % 256);
}

// [SECTION] Metadata
QUORAX_REGISTER(System::Random, "mscorlib.dll")
{
    QUORAX_FIELD(m_Inext, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Inextp, QUORAX_PRIVATE);
    QUORAX_FIELD(m_SeedArray, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(int32_t);
    QUORAX_OVERLOAD(Next, int32_t());
    QUORAX_OVERLOAD(Next, int32_t(int32_t));
    QUORAX_OVERLOAD(Next, int32_t(int32_t, int32_t));
    QUORAX_METHOD(NextDouble);
    QUORAX_METHOD(NextBytes);
    QUORAX_METHOD(Sample, QUORAX_PROTECTED);
}
