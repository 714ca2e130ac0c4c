/*
 * Evaluates keyframed curves by turning the segment around a time into a cubic polynomial and
 * leaving it in a cache for later times. On a miss the time is first handled by the wrap mode,
 * then FindSegment picks the two keys, BuildSegmentCache derives the coefficients and the cache
 * evaluates them. Ping-pong takes another path, through WrapTimeIntoRange and a direct Hermite
 * blend of the keys. The searches rely on keys sorted by time, which AddKey and AssignSorted
 * establish, and on cached polynomials being dropped once keys change.
 */
#include "Runtime/Core/Math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
// Component access, so that steps and coefficients are computed per component.
template<class T> struct CurveComponents;
// The primary template has no definition, so a new value type needs its own specialisation here
// before the curve code compiles for it.
template<> struct CurveComponents<float>
{
    enum { kCount = 1 };
    static float* Get(float& v) { return &v; }
    static const float* Get(const float& v) { return &v; }
};
template<> struct CurveComponents<Vector3f>
{
    enum { kCount = 3 };
    static float* Get(Vector3f& v) { return v.GetPtr(); }
    static const float* Get(const Vector3f& v) { return v.GetPtr(); }
};
template<> struct CurveComponents<Quaternionf>
{
    enum { kCount = 4 };
    static float* Get(Quaternionf& v) { return v.GetPtr(); }
    static const float* Get(const Quaternionf& v) { return v.GetPtr(); }
};

const float kCurveInfinity = __builtin_inff();

// False for NaN as well as for both infinities.
inline bool IsFinite(float f) { return __builtin_isfinite(f); }

template<class T>
bool IsFiniteValue(const T& v)
{
    const float* c = CurveComponents<T>::Get(v);
    for (int k = 0; k < CurveComponents<T>::kCount; ++k)
        if (!IsFinite(c[k]))
            return false;
    return true;
}
}  // namespace

template<class T>
std::pair<float, float> AnimationCurve<T>::GetRange() const
{
    if (m_Curve.empty())
        return std::pair<float, float>(kCurveInfinity, -kCurveInfinity);
    return std::pair<float, float>(m_Curve.front().time, m_Curve.back().time);
}

// The cache supplies only a starting index, never a result, so a stale hint costs time at most. At
// or after the last key both outputs name that key.
template<class T>
void AnimationCurve<T>::FindSegment(const Cache& cache, float t, int& lhs, int& rhs) const
{
    const int n = static_cast<int>(m_Curve.size());
    const KeyframeType* keys = m_Curve.data();

    // Nearby first: consecutive evaluations mostly stay in or next to the cached segment.
    // A hint from a cache of another (or an edited) curve may lie outside the keys.
    const int a = cache.index;
    if (a >= 0 && a < n)
    {
        if (keys[a].time < t)
        {
            // Looks at up to three following keys. With keys at 0, 1, 2, 3, 4, a hint of 2 and t =
            // 3.5, key 3 is not later than t but key 4 is, giving the segment 3..4.
            for (int i = 0; i < 3; ++i)
            {
                const int k = a + 1 + i;
                if (k >= n)
                    break;
                if (t < keys[k].time)
                {
                    lhs = a + i;
                    rhs = k;
                    return;
                }
            }
        }
        else
        {
            for (int i = 0; i < 3; ++i)
            {
                const int k = a - i;
                if (k < 0)
                    break;
                if (keys[k].time <= t)
                {
                    lhs = k;
                    // The last key has no right neighbour, so it bounds the segment on both sides.
                    rhs = k + 1 < n ? k + 1 : n - 1;
                    return;
                }
            }
        }
    }

    // First key later than t.
    int first = 0;
    int count = n;
    // Keys before first are not later than t, and keys from first + count on are later. For times
    // 0, 1, 2, 3 and t = 1.5 the search ends with first = 2, so the segment is 1..2. A NaN time
    // fails each comparison and ends at the last key.
    while (count > 0)
    {
        const int step = count / 2;
        const int mid = first + step;
        if (!(t < keys[mid].time))
        {
            first = mid + 1;
            count -= step + 1;
        }
        else
            count = step;
    }
    // A wrapped time can round to just before the first key.
    lhs = first > 0 ? first - 1 : 0;
    rhs = first < n ? first : n - 1;
}

// The offset moves a segment to where a repeat plays it: with keys at 0 and 2, t = 5 wraps to 1,
// so offset 4 makes the cache cover 4 to 6.
template<class T>
void AnimationCurve<T>::BuildSegmentCache(Cache& cache, int lhs, int rhs, float offset) const
{
    const KeyframeType& l = m_Curve[lhs];
    const KeyframeType& r = m_Curve[rhs];
    cache.index = lhs;
    cache.time = l.time + offset;
    cache.timeEnd = r.time + offset;

    const float span = r.time - l.time;
    // The lower bound keeps the divisions below finite when both keys share a time.
    const float dx = span > 0.0001f ? span : 0.0001f;
    const float w = 1.0f / (dx * dx);

    const float* lv = CurveComponents<T>::Get(l.value);
    const float* rv = CurveComponents<T>::Get(r.value);
    const float* lOut = CurveComponents<T>::Get(l.outSlope);
    const float* rIn = CurveComponents<T>::Get(r.inSlope);
    float* c0 = CurveComponents<T>::Get(cache.coeff[0]);
    float* c1 = CurveComponents<T>::Get(cache.coeff[1]);
    float* c2 = CurveComponents<T>::Get(cache.coeff[2]);
    float* c3 = CurveComponents<T>::Get(cache.coeff[3]);
    for (int k = 0; k < CurveComponents<T>::kCount; ++k)
    {
        const float m1 = lOut[k];
        const float m2 = rIn[k];
        // Decided per component, so x may step while y interpolates. An infinite slope must not
        // reach the arithmetic below, which would yield infinities or NaN.
        if (m1 == kCurveInfinity || m2 == kCurveInfinity)
        {
            c0[k] = 0.0f;
            c1[k] = 0.0f;
            c2[k] = 0.0f;
            c3[k] = lv[k];
            continue;
        }
        const float dy = rv[k] - lv[k];
        // Coefficients are in unscaled time from the left key. With dx = 2, dy = 4 and flat
        // slopes, c0 = -1 and c1 = 3: the rise is 2 at u = 1 and the full 4 at u = 2.
        c0[k] = w * (m1 * dx + dx * m2 - dy - dy) / dx;
        c1[k] = w * (dy + dy + dy - m1 * dx - m1 * dx - dx * m2);
        c2[k] = m1;
        c3[k] = lv[k];
    }
}

template<class T>
void AnimationCurve<T>::SetConstantCache(Cache& cache, int index, float time, float timeEnd, const T& value) const
{
    cache.index = index;
    cache.time = time;
    cache.timeEnd = timeEnd;
    cache.coeff[0] = AnimationCurveZero<T>();
    cache.coeff[1] = AnimationCurveZero<T>();
    cache.coeff[2] = AnimationCurveZero<T>();
    cache.coeff[3] = value;
}

// Called once the cache is known not to contain t. One cache entry must serve later times without
// asking for the mode again, so its time range may not cross the edge of the keys.
template<class T>
T AnimationCurve<T>::EvaluateCacheMiss(float t, Cache& cache) const
{
    const int n = static_cast<int>(m_Curve.size());
    if (n == 0)
        return AnimationCurveZero<T>();
    const float first = m_Curve.front().time;
    const float last = m_Curve.back().time;
    if (!IsFinite(first) || !IsFinite(last))
        return AnimationCurveZero<T>();

    // The last key's own time counts as past the end, matching the exclusive timeEnd. Under repeat
    // it therefore gives the first key's value: with keys at 0 and 2, t = 2 wraps to 0.
    const bool post = t >= last;
    if (post || t < first)
    {
        // Ping-pong, or a value outside the enum, ends in EvaluateUncached and leaves the passed
        // cache untouched, so such times are searched for on every call.
        const int mode = post ? m_PostInfinity : m_PreInfinity;
        if (mode == kWrapRepeat)
        {
            const float length = last - first;
            // Keys that all share one time span nothing to repeat.
            float w = first;
            // floor rounds downwards, so times before the keys wrap forwards: with keys at 0 and
            // 2, t = -0.5 becomes 1.5.
            if (length != 0.0f)
                w = first + ((t - first) - length * std::floor((t - first) / length));
            if (post)
            {
                if (w < first)
                    w = first;
                if (w > last)
                    w = last;
            }
            int lhs, rhs;
            FindSegment(cache, w, lhs, rhs);
            BuildSegmentCache(cache, lhs, rhs, t - w);
            // The shifted segment meets the key range's edge only up to the rounding of
            // t - w: it must not answer for a time inside the keys. Its start is the origin
            // of its polynomial, so one that reaches back into the keys holds nothing.
            if (!post)
                cache.timeEnd = std::min(cache.timeEnd, first);
            else if (cache.time < last)
            {
                // Evaluation has to come before the range is emptied. With timeEnd equal to time,
                // Contains fails for every t, while the index survives as a search hint.
                const T value = cache.Evaluate(t);
                cache.timeEnd = cache.time;
                return value;
            }
        }
        else if (mode == kWrapClamp)
        {
            const T& value = post ? m_Curve.back().value : m_Curve.front().value;
            // An infinite time would turn the constant polynomial into NaN (0 * infinity)
            // and, before the keys, leave a cache starting at -infinity that does the same
            // to every later time it serves.
            if (!IsFinite(t))
                return value;
            // After the keys one entry serves all later finite times. Before them it reaches 1000
            // back from t: for t = -5 and a first key at 0 it covers -1005 up to 0.
            if (post)
                SetConstantCache(cache, n - 1, last, kCurveInfinity, value);
            else
                SetConstantCache(cache, 0, t - 1000.0f, first, value);
        }
        else
            return EvaluateUncached(t);
    }
    else
    {
        int lhs, rhs;
        FindSegment(cache, t, lhs, rhs);
        BuildSegmentCache(cache, lhs, rhs, 0.0f);
    }
    return cache.Evaluate(t);
}

template<class T>
T AnimationCurve<T>::EvaluateClampedCacheMiss(float t, Cache& cache) const
{
    const int n = static_cast<int>(m_Curve.size());
    if (n == 0)
        return AnimationCurveZero<T>();
    const float first = m_Curve.front().time;
    const float last = m_Curve.back().time;
    // Strict on both sides, so t equal to the last time goes through the segment search. When that
    // yields the last key on both sides, u is 0 and the result is its value, but the cached range
    // is empty and the next call misses again.
    if (t > last || t < first)
    {
        const bool post = t > last;
        const T& value = post ? m_Curve.back().value : m_Curve.front().value;
        if (!IsFinite(t))
            return value;  // see EvaluateCacheMiss
        if (post)
            SetConstantCache(cache, n - 1, last, kCurveInfinity, value);
        else
            SetConstantCache(cache, 0, t - 1000.0f, first, value);
    }
    else
    {
        int lhs, rhs;
        FindSegment(cache, t, lhs, rhs);
        BuildSegmentCache(cache, lhs, rhs, 0.0f);
    }
    return cache.Evaluate(t);
}

// Times on either end key come back unchanged; only times strictly outside are mapped.
template<class T>
float AnimationCurve<T>::WrapTimeIntoRange(float t) const
{
    if (m_Curve.empty())
        return t;
    const float first = m_Curve.front().time;
    const float last = m_Curve.back().time;
    int mode;
    float clampTo;
    if (t < first)
    {
        mode = m_PreInfinity;
        clampTo = first;
    }
    else if (t > last)
    {
        mode = m_PostInfinity;
        clampTo = last;
    }
    else
        return t;

    const float d = t - first;
    const float length = last - first;
    if (mode == kWrapClamp)
        return clampTo;
    if (mode == kWrapPingPong)
    {
        // A triangle wave of period twice the length. With keys at 0 and 2, t = 3 gives x = 1 and
        // maps to 1, on the way back, and t = 5 gives x = -1 and also maps to 1, going forwards
        // again.
        const float twice = 2.0f * length;
        const float x = d - twice * std::floor(d / twice) - length;
        return first + (length - std::fabs(x));
    }
    // Any mode other than clamp and ping-pong repeats. With keys at 1 and 3, t = 6 gives d = 5,
    // less two lengths of 2, and so maps to 2.
    return first + (d - length * std::floor(d / length));
}

template<class T>
T AnimationCurve<T>::EvaluateUncached(float t) const
{
    const int n = static_cast<int>(m_Curve.size());
    if (n == 0)
        return AnimationCurveZero<T>();
    // One key spans no time, and wrapping would divide by that zero length.
    if (n == 1)
        return m_Curve[0].value;

    const float wrapped = WrapTimeIntoRange(t);
    int lhs, rhs;
    FindSegment(m_EvaluationCache, wrapped, lhs, rhs);
    const KeyframeType& l = m_Curve[lhs];
    const KeyframeType& r = m_Curve[rhs];

    // Unlike the cached path, a segment of no length is not widened: it gives the left value.
    const float dx = r.time - l.time;
    float s = 0.0f;
    T m0 = AnimationCurveZero<T>();
    T m1 = AnimationCurveZero<T>();
    if (dx != 0.0f)
    {
        // s runs from 0 to 1 across the segment, so the slopes are scaled by its length to match.
        s = (wrapped - l.time) / dx;
        m0 = l.outSlope * dx;
        m1 = r.inSlope * dx;
    }
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Hermite weights: at s = 0.5 the two values weigh 0.5 each and the slopes 0.125 and -0.125.
    // At s = 0 only the left value counts, which is what a segment of no length relies on.
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = 3.0f * s2 - 2.0f * s3;
    const float h11 = s3 - s2;
    T value = m0 * h10 + l.value * h00 + m1 * h11 + r.value * h01;

    float* out = CurveComponents<T>::Get(value);
    const float* lv = CurveComponents<T>::Get(l.value);
    const float* lOut = CurveComponents<T>::Get(l.outSlope);
    const float* rIn = CurveComponents<T>::Get(r.inSlope);
    // Stepped components are overwritten after the blend, since an infinite slope has already
    // spoilt them there.
    for (int k = 0; k < CurveComponents<T>::kCount; ++k)
        if (lOut[k] == kCurveInfinity || rIn[k] == kCurveInfinity)
            out[k] = lv[k];
    return value;
}

// The caches are dropped even when the key is refused.
template<class T>
int AnimationCurve<T>::AddKey(const KeyframeType& key)
{
    InvalidateCache();
    // First key not earlier than the new one.
    int first = 0;
    int count = static_cast<int>(m_Curve.size());
    while (count > 0)
    {
        const int step = count / 2;
        const int mid = first + step;
        if (m_Curve[mid].time < key.time)
        {
            first = mid + 1;
            count -= step + 1;
        }
        else
            count = step;
    }
    // The search stops at the first key not earlier than the new one, so this is the one place an
    // equal time needs checking.
    if (first < static_cast<int>(m_Curve.size()) && m_Curve[first].time == key.time)
        return -1;
    m_Curve.insert(m_Curve.begin() + first, key);
    return first;
}

template<class T>
void AnimationCurve<T>::AssignSorted(const KeyframeType* keys, int count)
{
    // A null pointer or a negative count empties the curve.
    if (count < 0 || keys == nullptr)
        count = 0;
    m_Curve.resize_without_fill(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        m_Curve[i] = keys[i];
    std::stable_sort(m_Curve.begin(), m_Curve.end(), [](const KeyframeType& a, const KeyframeType& b) { return a.time < b.time; });
    InvalidateCache();
}

template<class T>
void AnimationCurve<T>::RemoveKeys(int first, int end)
{
    const int n = static_cast<int>(m_Curve.size());
    // With five keys, first = -1 and end = 2 erase keys 0 and 1. An empty or reversed range erases
    // nothing.
    if (first < 0)
        first = 0;
    if (end > n)
        end = n;
    if (first < end)
        m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + end);
    InvalidateCache();
}

template<class T>
void AnimationCurve<T>::RemoveInvalidKeys()
{
    // Compacts in place and keeps the order: kept never passes i, so no unread key is overwritten.
    // Slopes are not tested, because an infinite one is a legitimate step.
    size_t kept = 0;
    for (size_t i = 0; i < m_Curve.size(); ++i)
    {
        const KeyframeType& key = m_Curve[i];
        if (IsFinite(key.time) && IsFiniteValue(key.value))
            m_Curve[kept++] = key;
    }
    m_Curve.resize_without_fill(kept);
}

template<class T>
void AnimationCurve<T>::ScaleTime(float factor)
{
    // The factor must be positive: keys are not sorted again, and zero would divide the slopes by
    // zero. With factor 2, a key at time 3 with slope 4 moves to time 6 with slope 2, so the curve
    // keeps its values and is only stretched.
    for (KeyframeType& key : m_Curve)
    {
        key.time *= factor;
        key.inSlope = key.inSlope / factor;
        key.outSlope = key.outSlope / factor;
    }
    InvalidateCache();
}

template<class T>
void AnimationCurve<T>::MakeSegmentLinear(int i)
{
    const int n = static_cast<int>(m_Curve.size());
    if (n < 2 || i < 0 || i > n - 2)
        return;
    KeyframeType& l = m_Curve[i];
    KeyframeType& r = m_Curve[i + 1];
    // Both differences run left minus right, so the signs cancel: value 1 at time 0 and 5 at time
    // 2 give slope 2. With this slope at both ends the cubic and quadratic coefficients vanish.
    const T slope = (l.value - r.value) / (l.time - r.time);
    l.outSlope = slope;
    r.inSlope = slope;
}

template<class T>
void AnimationCurve<T>::MakeLinear()
{
    // The first key's in-slope and the last key's out-slope belong to no segment and stay as they
    // were.
    for (int i = 0; i + 1 < static_cast<int>(m_Curve.size()); ++i)
        MakeSegmentLinear(i);
}

// The member bodies are visible only here, and the header declares these instantiations extern, so
// another value type needs a line in both places.
template class AnimationCurve<float>;
template class AnimationCurve<Vector3f>;
template class AnimationCurve<Quaternionf>;
