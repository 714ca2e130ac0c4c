/*
 * Packs a rotation curve into integer, rotation and float bit vectors and rebuilds it from them.
 * Packing walks the keys once for times and values and again for the slopes. Unpacking first
 * checks that the three vectors agree on one key count, then fills scratch arrays and hands the
 * finished keys to the curve. The number of slope values alone tells the reader whether out slopes
 * were stored.
 */
#include "Runtime/Mesh/CompressedAnimationCurve.h"

#include <math.h>

namespace
{
    bool HasNaN(const Quaternionf& q)
    {
        return isnan(q.x) || isnan(q.y) || isnan(q.z) || isnan(q.w);
    }
    // Saturating: NaN and anything below 0 give 0, anything past the range its top.
    uint32_t HundredthsOf(float seconds)
    {
        const double hundredths = (double)seconds * 100.0;
        if (!(hundredths > 0.0))
            return 0;
        if (hundredths >= 4294967295.0)
            return 0xFFFFFFFFu;
        return (uint32_t)hundredths;
    }
    bool SameBits(const Quaternionf& a, const Quaternionf& b)
    {
        // Compares bytes, not values, so 0 and -0 count as different and the out slopes are then
        // stored.
        return memcmp(&a, &b, sizeof(Quaternionf)) == 0;
    }
}

void CompressedAnimationCurve::CompressQuatCurve(const AnimationCurve<Quaternionf>& curve, const core::string& path)
{
    const int keys = curve.GetKeyCount();
    // Starts at 0, so only negative times move the origin: keys at -0.5, 0 and 0.25 give
    // hundredths 0, 50 and 75, stored as 0, 50 and 25, and come back as 0, 0.5 and 0.75.
    float smallest = 0.0f;
    for (int k = 0; k < keys; ++k)
        if (curve.GetKey(k).time < smallest)
            smallest = curve.GetKey(k).time;

    dynamic_array<uint32_t> times(kMemVertexData);
    dynamic_array<Quaternionf> values(kMemVertexData);
    bool outSlopes = false;
    uint32_t previous = 0;
    for (int k = 0; k < keys; ++k)
    {
        const Keyframe<Quaternionf>& key = curve.GetKey(k);
        const uint32_t c = HundredthsOf(key.time - smallest);
        times.push_back(c - previous);
        previous = c;
        values.push_back(key.value);
        outSlopes |= HasNaN(key.inSlope) || !SameBits(key.inSlope, key.outSlope);
    }
    m_Times.Pack(times.data(), keys);
    m_Values.Pack(values.data(), keys);

    dynamic_array<Quaternionf> slopes(kMemVertexData);
    for (int k = 0; k < keys; ++k)
        slopes.push_back(curve.GetKey(k).inSlope);
    // Out slopes follow all the in slopes, which is why the reader finds the one for key k at keys
    // + k.
    for (int k = 0; outSlopes && k < keys; ++k)
        slopes.push_back(curve.GetKey(k).outSlope);
    m_Slopes.Pack(reinterpret_cast<const float*>(slopes.data()), 4, 16, (int)slopes.size(), 6, false);

    m_PreInfinity = curve.GetPreInfinity();
    m_PostInfinity = curve.GetPostInfinity();
    m_Path = path;
}

bool CompressedAnimationCurve::DecompressQuatCurve(AnimationCurve<Quaternionf>& curve, core::string& path) const
{
    const uint32_t keys = m_Times.GetNumItems();
    const uint32_t slopeItems = m_Slopes.GetNumItems();
    // Four floats a key means in slopes alone, eight means both. The products are 64-bit so a huge
    // count cannot wrap into a match, and the key limit keeps the int casts below positive.
    if (m_Values.GetNumItems() != keys || (slopeItems != (uint64_t)keys * 4 && slopeItems != (uint64_t)keys * 8) || keys > 0x7FFFFFFF)
        return false;
    // Zero-bit times and slopes claim any count without data; the rotations (32 bits each)
    // bound it by the bytes stored, before room is made for the keys.
    if (!m_Times.IsConsistent() || !m_Values.IsConsistent() || !m_Slopes.IsConsistent())
        return false;
    dynamic_array<uint32_t> times(kMemVertexData);
    dynamic_array<Quaternionf> values(kMemVertexData);
    dynamic_array<Quaternionf> slopes(kMemVertexData);
    times.resize_without_fill(keys, true);
    values.resize_without_fill(keys, true);
    slopes.resize_without_fill(slopeItems / 4, true);
    if (!m_Times.Unpack(times.data(), (int)keys) || !m_Values.Unpack(values.data(), (int)keys) ||
        (slopeItems != 0 && !m_Slopes.Unpack(reinterpret_cast<float*>(slopes.data()), 4, 16)))
        return false;

    // Keys that share a hundredth all stay: the times only ever grow.
    const bool outSlopes = slopeItems == (uint64_t)keys * 8;
    dynamic_array<Keyframe<Quaternionf>> rebuilt(kMemVertexData);
    rebuilt.resize_without_fill(keys, true);
    // 64 bits hold the sum of up to 2^31 - 1 differences of 32 bits each without wrapping.
    uint64_t running = 0;
    for (uint32_t k = 0; k < keys; ++k)
    {
        running += times[k];
        Keyframe<Quaternionf> key((float)((double)running * 0.01), values[k]);
        key.inSlope = slopes[k];
        key.outSlope = outSlopes ? slopes[keys + k] : slopes[k];
        rebuilt[k] = key;
    }
    // The curve and the path are first touched here, after the last failing return.
    curve.AssignSorted(rebuilt.data(), (int)keys);
    curve.SetPreInfinity(m_PreInfinity);
    curve.SetPostInfinity(m_PostInfinity);
    curve.InvalidateCache();
    path = m_Path;
    return true;
}
