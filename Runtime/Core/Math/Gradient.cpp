#include "Runtime/Core/Math/Gradient.h"

#include <emmintrin.h>

namespace
{
const float kInverse65535 = 1.0f / 65535.0f;

uint16_t TimeToFixed(float time)
{
    // NaN clamps to 0.
    const float clamped = time > 0.0f ? (time < 1.0f ? time : 1.0f) : 0.0f;
    return static_cast<uint16_t>(clamped * 65535.0f + 0.5f);
}

// Exchange sort over neighbours, stepping back after each swap; equal times keep their
// order. Swap moves one key (its channels of the set) together with its time.
template<class Swap>
void SortByTime(uint16_t* times, int n, Swap swap)
{
    int i = 0;
    while (i + 1 < n)
    {
        if (times[i] > times[i + 1])
        {
            const uint16_t t = times[i];
            times[i] = times[i + 1];
            times[i + 1] = t;
            swap(i, i + 1);
            if (i > 0)
                --i;
        }
        else
            ++i;
    }
}

// Per lane: the time in key units, clamped to the keys' range. maxps answers its second
// operand when the first is NaN, so a NaN time takes the first key's time.
inline __m128 KeyUnits4(__m128 times, const uint16_t* keyTimes, int count)
{
    const __m128 t = _mm_mul_ps(times, _mm_set1_ps(65535.0f));
    const __m128 first = _mm_set1_ps(static_cast<float>(keyTimes[0]));
    const __m128 last = _mm_set1_ps(static_cast<float>(keyTimes[count - 1]));
    return _mm_min_ps(_mm_max_ps(t, first), last);
}

// Per lane: the first key from `start` whose time is not below the lane's time (the last key
// when none is). The walk over the keys stops once every lane has its key.
inline void FindKeys4(const uint16_t* keyTimes, int count, int start, __m128 t, int out[4])
{
    __m128i index = _mm_set1_epi32(count - 1);
    __m128i found = _mm_setzero_si128();
    for (int k = start; k < count; ++k)
    {
        const __m128i reached = _mm_castps_si128(_mm_cmpge_ps(_mm_set1_ps(static_cast<float>(keyTimes[k])), t));
        const __m128i first = _mm_andnot_si128(found, reached);
        index = _mm_or_si128(_mm_andnot_si128(first, index), _mm_and_si128(first, _mm_set1_epi32(k)));
        found = _mm_or_si128(found, reached);
        if (_mm_movemask_ps(_mm_castsi128_ps(found)) == 0xF)
            break;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), index);
}

// One key set (colour or alpha) for four times: the result of each lane holds all four
// channels of the blended or held keys; the caller keeps the channels of the set.
void EvaluateSet4(const ColorRGBAf* keys, const uint16_t* keyTimes, int count, bool fixed, __m128 times,
                  __m128 out[4])
{
    if (count < 2)
    {
        for (int lane = 0; lane < 4; ++lane)
            out[lane] = _mm_set1_ps(1.0f);
        return;
    }
    const __m128 t = KeyUnits4(times, keyTimes, count);
    alignas(16) int j[4];
    if (fixed)
    {
        FindKeys4(keyTimes, count, 0, t, j);
        for (int lane = 0; lane < 4; ++lane)
            out[lane] = _mm_loadu_ps(keys[j[lane]].GetPtr());
        return;
    }
    FindKeys4(keyTimes, count, 1, t, j);
    const __m128 a0 = _mm_setr_ps(keyTimes[j[0] - 1], keyTimes[j[1] - 1], keyTimes[j[2] - 1], keyTimes[j[3] - 1]);
    const __m128 b0 = _mm_setr_ps(keyTimes[j[0]], keyTimes[j[1]], keyTimes[j[2]], keyTimes[j[3]]);
    const __m128 span = _mm_max_ps(_mm_sub_ps(b0, a0), _mm_set1_ps(0.00001f));
    // minps answers 1 for a NaN fraction, as the comparison f < 1 does.
    const __m128 f = _mm_min_ps(_mm_div_ps(_mm_sub_ps(t, a0), span), _mm_set1_ps(1.0f));
    alignas(16) float fraction[4];
    _mm_store_ps(fraction, f);
    for (int lane = 0; lane < 4; ++lane)
    {
        const __m128 ka = _mm_loadu_ps(keys[j[lane] - 1].GetPtr());
        const __m128 kb = _mm_loadu_ps(keys[j[lane]].GetPtr());
        out[lane] = _mm_add_ps(ka, _mm_mul_ps(_mm_set1_ps(fraction[lane]), _mm_sub_ps(kb, ka)));
    }
}

// Clamped to [0, 1] (NaN to 0), times 255, plus 0.5, truncated; four channels at once.
inline uint32_t ColorTo8Bit(__m128 c)
{
    const __m128 clamped = _mm_min_ps(_mm_max_ps(c, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    const __m128i v = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(clamped, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
    const __m128i words = _mm_packs_epi32(v, v);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}
}  // namespace

Gradient::Gradient() : m_NumColorKeys(2), m_NumAlphaKeys(2), m_Mode(kModeBlend)
{
    for (int i = 0; i < kMaxKeys; ++i)
    {
        m_Keys[i] = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
        m_ColorTimes[i] = 0;
        m_AlphaTimes[i] = 0;
    }
    m_Keys[0] = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Keys[1] = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_ColorTimes[1] = 65535;
    m_AlphaTimes[1] = 65535;
}

void Gradient::SetColorKeys(const GradientColorKey* keys, int count)
{
    int n = keys != nullptr ? count : 0;
    n = n < 0 ? 0 : (n > kMaxKeys ? kMaxKeys : n);
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].r = keys[i].color.r;
        m_Keys[i].g = keys[i].color.g;
        m_Keys[i].b = keys[i].color.b;
        m_ColorTimes[i] = TimeToFixed(keys[i].time);
    }
    m_NumColorKeys = static_cast<uint8_t>(n);
    SortByTime(m_ColorTimes, n, [this](int a, int b) {
        for (int c = 0; c < 3; ++c)
        {
            const float v = m_Keys[a][c];
            m_Keys[a][c] = m_Keys[b][c];
            m_Keys[b][c] = v;
        }
    });
    EnsureTwoColorKeys();
}

void Gradient::SetAlphaKeys(const GradientAlphaKey* keys, int count)
{
    int n = keys != nullptr ? count : 0;
    n = n < 0 ? 0 : (n > kMaxKeys ? kMaxKeys : n);
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].a = keys[i].alpha;
        m_AlphaTimes[i] = TimeToFixed(keys[i].time);
    }
    m_NumAlphaKeys = static_cast<uint8_t>(n);
    SortByTime(m_AlphaTimes, n, [this](int a, int b) {
        const float v = m_Keys[a].a;
        m_Keys[a].a = m_Keys[b].a;
        m_Keys[b].a = v;
    });
    EnsureTwoAlphaKeys();
}

void Gradient::EnsureTwoColorKeys()
{
    if (m_NumColorKeys >= 2)
        return;
    m_NumColorKeys = 2;
    m_Keys[1].r = m_Keys[0].r;
    m_Keys[1].g = m_Keys[0].g;
    m_Keys[1].b = m_Keys[0].b;
    m_ColorTimes[0] = 0;
    m_ColorTimes[1] = 65535;
}

void Gradient::EnsureTwoAlphaKeys()
{
    if (m_NumAlphaKeys >= 2)
        return;
    m_NumAlphaKeys = 2;
    m_Keys[1].a = m_Keys[0].a;
    m_AlphaTimes[0] = 0;
    m_AlphaTimes[1] = 65535;
}

void Gradient::RepairAfterRead()
{
    if (m_NumColorKeys > kMaxKeys)
        m_NumColorKeys = kMaxKeys;
    if (m_NumAlphaKeys > kMaxKeys)
        m_NumAlphaKeys = kMaxKeys;
    EnsureTwoColorKeys();
    EnsureTwoAlphaKeys();
}

namespace
{
// Both key sets for four times: r, g, b from the colour keys, a from the alpha keys.
inline void EvaluateLanes(const Gradient& g, const ColorRGBAf* keys, const uint16_t* colorTimes, int colorCount,
                          const uint16_t* alphaTimes, int alphaCount, const float times[4], __m128 out[4])
{
    const bool fixed = g.GetMode() == Gradient::kModeFixed;
    const __m128 t = _mm_loadu_ps(times);
    __m128 alpha[4];
    EvaluateSet4(keys, colorTimes, colorCount, fixed, t, out);
    EvaluateSet4(keys, alphaTimes, alphaCount, fixed, t, alpha);
    const __m128 alphaMask = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
    for (int lane = 0; lane < 4; ++lane)
        out[lane] = _mm_or_ps(_mm_andnot_ps(alphaMask, out[lane]), _mm_and_ps(alphaMask, alpha[lane]));
}
}  // namespace

void Gradient::Evaluate4(const float times[4], ColorRGBAf out[4]) const
{
    __m128 lanes[4];
    EvaluateLanes(*this, m_Keys, m_ColorTimes, m_NumColorKeys, m_AlphaTimes, m_NumAlphaKeys, times, lanes);
    for (int lane = 0; lane < 4; ++lane)
        _mm_storeu_ps(out[lane].GetPtr(), lanes[lane]);
}

ColorRGBA32 Gradient::EvaluateColor32(float time) const
{
    const float times[4] = {time, time, time, time};
    __m128 lanes[4];
    EvaluateLanes(*this, m_Keys, m_ColorTimes, m_NumColorKeys, m_AlphaTimes, m_NumAlphaKeys, times, lanes);
    return ColorRGBA32(ColorTo8Bit(lanes[0]));
}

void Gradient::Evaluate4Color32(const float times[4], ColorRGBA32 out[4]) const
{
    __m128 lanes[4];
    EvaluateLanes(*this, m_Keys, m_ColorTimes, m_NumColorKeys, m_AlphaTimes, m_NumAlphaKeys, times, lanes);
    for (int lane = 0; lane < 4; ++lane)
        out[lane] = ColorRGBA32(ColorTo8Bit(lanes[lane]));
}

void GradientSampleTable::Build(const Gradient& gradient, GradientSampleTable& out)
{
    float* times = out.m_Times;
    const int colorCount = gradient.m_NumColorKeys;
    const int alphaCount = gradient.m_NumAlphaKeys;

    // Colour times by multiplying with the nearest float to 1/65535, alpha times by dividing:
    // the two differ in the last bit for some times, and such pairs stay apart below.
    int n = 0;
    for (int i = 0; i < colorCount; ++i)
        times[n++] = static_cast<float>(gradient.m_ColorTimes[i]) * kInverse65535;
    for (int i = 0; i < alphaCount; ++i)
        times[n++] = static_cast<float>(gradient.m_AlphaTimes[i]) / 65535.0f;

    for (int i = 0; i < n; ++i)
    {
        int j = i + 1;
        while (j < n)
        {
            if (times[j] == times[i])
                times[j] = times[--n];
            else
                ++j;
        }
    }

    // Held colours change just after their key's time.
    if (gradient.m_Mode == Gradient::kModeFixed)
        for (int i = 0; i < n; ++i)
            times[i] -= kInverse65535;

    int i = 0;
    while (i + 1 < n)
    {
        if (times[i] > times[i + 1])
        {
            const float t = times[i];
            times[i] = times[i + 1];
            times[i + 1] = t;
            if (i > 0)
                --i;
        }
        else
            ++i;
    }

    if (n < kMaxSamples)
        times[n++] = 1.0f;
    else
        times[kMaxSamples - 1] = 1.0f;
    for (int k = n; k < kMaxSamples; ++k)
        times[k] = 1.0f;

    const int padded = (n + 3) & ~3;
    for (int k = 0; k < padded; k += 4)
        gradient.Evaluate4Color32(times + k, out.m_Colors + k);
    for (int k = padded; k < kMaxSamples; ++k)
        out.m_Colors[k] = out.m_Colors[padded - 1];

    out.m_Count = n;
    out.m_InverseLengths[0] = 0.0f;
    for (int k = 1; k < kMaxSamples; ++k)
        out.m_InverseLengths[k] = 1.0f / (times[k] - times[k - 1]);
}
