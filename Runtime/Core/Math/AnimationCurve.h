#pragma once
// Keyframed curves: cubic Hermite segments between sorted keys, with wrap rules before the
// first and after the last key. One implementation over the value type, instantiated for
// float, Vector3f and Quaternionf (AnimationCurve.cpp).
//
// Evaluation is on hot paths (particles, audio), so each curve keeps two caches holding the
// polynomial of the last segment used; a hit costs one comparison pair and a Horner step,
// and a miss searches outward from the cached segment before falling back to a binary
// search. Evaluation allocates nothing and locks nothing: two threads evaluating one curve
// at once must each pass their own cache.

#include <stddef.h>
#include <stdint.h>

#include <utility>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

// The zero of a curve's value type: what a curve without keys evaluates to.
template<class T> inline T AnimationCurveZero();
template<> inline float AnimationCurveZero<float>() { return 0.0f; }
template<> inline Vector3f AnimationCurveZero<Vector3f>() { return Vector3f(0.0f, 0.0f, 0.0f); }
template<> inline Quaternionf AnimationCurveZero<Quaternionf>() { return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f); }

// One key. A slope of +infinity (per component) makes the segment it bounds hold the value
// of its left key; -infinity is not a step.
template<class T>
struct Keyframe
{
    float time;
    T value;
    T inSlope;
    T outSlope;

    Keyframe() = default;  // trivial: key arrays are not filled
    Keyframe(float inTime, const T& inValue)
        : time(inTime), value(inValue), inSlope(AnimationCurveZero<T>()), outSlope(AnimationCurveZero<T>()) {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
    static const char* GetTypeString() { return "Keyframe"; }
    static constexpr bool kMightContainPPtr = false;
    // Floats only, stored as they lie in memory: the binary kinds move key arrays as blocks.
    static constexpr bool kStoredAsInMemory = true;
    static constexpr size_t kMinimumByteSize = sizeof(float) + 3 * sizeof(T);
};
static_assert(sizeof(Keyframe<float>) == 16 && sizeof(Keyframe<Vector3f>) == 40 && sizeof(Keyframe<Quaternionf>) == 52,
              "keys are floats without gaps");

template<class T>
class AnimationCurve
{
public:
    typedef Keyframe<T> KeyframeType;
    typedef dynamic_array<KeyframeType> KeyframeArray;

    // What happens before the first and after the last key.
    enum WrapMode
    {
        kWrapPingPong = 0,
        kWrapRepeat = 1,
        kWrapClamp = 2,
    };

    // The polynomial of one segment, shifted to absolute time: within [time, timeEnd) the
    // value at t is ((c0*u + c1)*u + c2)*u + c3 with u = t - time.
    struct Cache
    {
        int32_t index;    // left key of the segment: where the next search starts
        float time;       // +infinity: holds nothing
        float timeEnd;    // exclusive
        T coeff[4];

        Cache() : coeff() { Invalidate(); }
        void Invalidate()
        {
            index = 0;
            time = __builtin_inff();
            timeEnd = -__builtin_inff();
        }
        bool Contains(float t) const { return time <= t && t < timeEnd; }
        T Evaluate(float t) const
        {
            const float u = t - time;
            return ((coeff[0] * u + coeff[1]) * u + coeff[2]) * u + coeff[3];
        }
    };

    AnimationCurve() : m_PreInfinity(kWrapClamp), m_PostInfinity(kWrapClamp), m_RotationOrder(kDefaultRotationOrder) {}

    // Both caches: index 0, holding nothing. Needed after any change of the keys.
    void InvalidateCache()
    {
        m_EvaluationCache.Invalidate();
        m_ClampCache.Invalidate();
    }

    // The value at t with the infinity modes applied; null cache = the curve's own.
    // Float curves only.
    T Evaluate(float t, Cache* cache = nullptr) const requires(__is_same(T, float))
    {
        Cache& c = cache != nullptr ? *cache : m_EvaluationCache;
        if (m_Curve.size() == 1)
            return m_Curve[0].value;
        if (c.Contains(t))
            return c.Evaluate(t);
        return EvaluateCacheMiss(t, c);
    }

    // The value at t, holding the end keys' values outside the keys whatever the modes;
    // null cache = the curve's clamp cache. Quaternion results are not normalised.
    T EvaluateClamped(float t, Cache* cache = nullptr) const
    {
        Cache& c = cache != nullptr ? *cache : m_ClampCache;
        if (m_Curve.size() == 1)
            return m_Curve[0].value;
        if (c.Contains(t))
            return c.Evaluate(t);
        return EvaluateClampedCacheMiss(t, c);
    }

    // The value at t computed directly from the keys: no cache is written.
    T EvaluateUncached(float t) const;

    // (first key time, last key time); (+infinity, -infinity) without keys.
    std::pair<float, float> GetRange() const;

    // Inserts in time order and returns the index, or -1 (and adds nothing) when a key with
    // exactly the same time exists. Invalidates both caches.
    int AddKey(const KeyframeType& key);
    // The keys become a copy of the count given (none for a negative count), sorted by time;
    // keys of equal time keep their order. Invalidates both caches.
    void AssignSorted(const KeyframeType* keys, int count);
    // Erases the keys in [first, end) (clamped to the key array). Invalidates both caches.
    void RemoveKeys(int first, int end);
    // Erases every key whose time or value is infinite or NaN. Leaves the caches alone.
    void RemoveInvalidKeys();
    // time *= factor, slopes /= factor on every key; invalidates both caches.
    void ScaleTime(float factor);
    // Out-slope of key i and in-slope of key i + 1 become the segment's gradient. Leaves the
    // caches alone; a segment index outside the keys does nothing.
    void MakeSegmentLinear(int i);
    void MakeLinear();

    // The keys bounding t (lhs <= rhs), searching outward from cache.index first. The curve
    // must have at least one key.
    void FindSegment(const Cache& cache, float t, int& lhs, int& rhs) const;
    // Fills the cache with the polynomial of the segment lhs..rhs, shifted by offset.
    void BuildSegmentCache(Cache& cache, int lhs, int rhs, float offset) const;
    // t mapped into the key range by the infinity modes.
    float WrapTimeIntoRange(float t) const;

    int GetKeyCount() const { return static_cast<int>(m_Curve.size()); }
    // Editing a key in place leaves the caches alone: call InvalidateCache afterwards.
    KeyframeType& GetKey(int i) { return m_Curve[i]; }
    const KeyframeType& GetKey(int i) const { return m_Curve[i]; }

    int GetPreInfinity() const { return m_PreInfinity; }
    int GetPostInfinity() const { return m_PostInfinity; }
    // A cached wrapped segment belongs to the old mode, so these invalidate both caches.
    void SetPreInfinity(int mode) { m_PreInfinity = mode; InvalidateCache(); }
    void SetPostInfinity(int mode) { m_PostInfinity = mode; InvalidateCache(); }
    // Stored and serialized for Euler curves; evaluation does not read it.
    int GetRotationOrder() const { return m_RotationOrder; }
    void SetRotationOrder(int order) { m_RotationOrder = order; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        enum { kCurveFieldFlags = 0x1 };  // the hide-in-editor mark of every curve field
        transfer.SetVersion(2);
        transfer.Transfer(m_Curve, "m_Curve", kCurveFieldFlags);
        transfer.Transfer(m_PreInfinity, "m_PreInfinity", kCurveFieldFlags);
        transfer.Transfer(m_PostInfinity, "m_PostInfinity", kCurveFieldFlags);
        transfer.Transfer(m_RotationOrder, "m_RotationOrder", kCurveFieldFlags);
        if (transfer.IsReading())
            InvalidateCache();
    }
    static const char* GetTypeString() { return "AnimationCurve"; }
    static constexpr bool kMightContainPPtr = false;
    // For tests and tools that look at the caches.
    const Cache& GetEvaluationCache() const { return m_EvaluationCache; }
    const Cache& GetClampCache() const { return m_ClampCache; }

private:
    enum { kDefaultRotationOrder = 4 };  // the scripting interface's Euler order

    // Reached only through the float-only Evaluate. Left unconstrained: clang 14 also
    // instantiates constrained members in explicit instantiations, and Evaluate's body must
    // then still name a callable function.
    T EvaluateCacheMiss(float t, Cache& cache) const;
    T EvaluateClampedCacheMiss(float t, Cache& cache) const;
    void SetConstantCache(Cache& cache, int index, float time, float timeEnd, const T& value) const;

    mutable Cache m_EvaluationCache;
    mutable Cache m_ClampCache;
    KeyframeArray m_Curve;
    int32_t m_PreInfinity;
    int32_t m_PostInfinity;
    int32_t m_RotationOrder;
};

extern template class AnimationCurve<float>;
extern template class AnimationCurve<Vector3f>;
extern template class AnimationCurve<Quaternionf>;
