#pragma once
// [SECTION] EaseFunctions: the easing-curve utility of the chip-betting game: 22 curves by
// number, step sequences, an eased straight move and Bézier and Catmull-Rom paths through
// nodes (positions or transforms), all lazy sequences consumed one element a frame.
//   - Get (kind 0..21, EaseKind): the curve, made on the first request and cached; null for
//     any other number. Curves take (start s, change c, elapsed e, duration d); a duration of
//     0 or less gives s + c from every curve (no 0/0 reaches a position). The constants are
//     single precision (pi/2 = 1.5707964); ExpoIn starts at s + c 2^-10, ExpoOut ends at
//     s + c (1 - 2^-10), ExpoInOut has both offsets.
//   - TimerSteps (duration): 0, then the elapsed time growing by Time.deltaTime while below
//     the duration, then the first elapsed at or past it once; nothing for a duration of 0 or
//     less. CountSteps (start, end, step): start, start + step, ... while at most end.
//   - MoveSequence: EaseVector of each step (the distance end - start taken at the first
//     step); the slice form steps 0 .. slices + 1 over a duration of slices + 1, so it yields
//     slices + 2 points from start to end.
//   - BezierSequence, CatmullRomSequence: PathInterpolation's sequences (PathInterpolation.h)
//     over the nodes, converted through the cached Identity and TransformPosition delegates
//     at every step (moving transforms are followed); the slice forms of the Bézier step
//     0 .. slices + 1 over slices + 1.
//   - Bezier (ease, points, elapsed, duration): De Casteljau's reduction in place, each
//     component of point j replaced by ease(p_j, p_j+1 - p_j, elapsed, duration) for levels
//     n-1 down to 1; answers point 0. The array is overwritten; an empty one raises
//     IndexOutOfRangeException, one point answers itself.
//   - CatmullRom (p0, p1, p2, p3, elapsed, duration): the Catmull-Rom weights at
//     t = elapsed / duration; t = 1 gives p2 exactly.
// Every sequence is its own first enumerator; each further enumeration starts a fresh one
// with the same arguments. Main thread only (the timer steps read the frame time).

#include "Game/GameImages.h"
#include "Managed/Api/Math/Vector.h"
#include "Platform/ClassLibrary/Collections/Interfaces.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace MorvaEngine
{
    class Transform;
}

namespace game
{
    // (start, change, elapsed, duration) -> the eased value; change is the distance to the
    // end value. Several targets run in order; the last one's result is the answer.
    class EaseFunction final : public System::MulticastDelegate, public quorax::DelegateType<EaseFunction, float(float, float, float, float)>
    {
        QUORAX_CLASS(EaseFunction, "", "EaseFunction", System::MulticastDelegate)
    };

    enum class EaseKind : int32_t
    {
        Linear, QuadIn, QuadOut, QuadInOut, CubicIn, CubicOut, CubicInOut, QuartIn, QuartOut, QuartInOut, QuintIn, QuintOut,
        QuintInOut, SineIn, SineOut, SineInOut, ExpoIn, ExpoOut, ExpoInOut, CircIn, CircOut, CircInOut, Count
    };

    // A lazy sequence of step values (the timer's elapsed times or a counter's values).
    class StepSequence final : public System::Object
    {
        QUORAX_CLASS(StepSequence, "", "StepSequence", System::Object, System::Collections::Generic::IEnumerable<float>,
                     System::Collections::Generic::IEnumerator<float>)

    public:
        StepSequence(bool timer, float duration, int32_t start, int32_t end, int32_t step)
            : timer(timer), duration(duration), start(start), end(end), step(step), claimed(false), state(0), elapsed(0), counter(0), current(0)
        {
        }
        Ref<System::Collections::Generic::IEnumerator<float>> GetEnumerator();
        bool MoveNext();
        float get_Current() { return current; }
        void Reset();  // NotSupportedException
        void Dispose() { state = kEnded; }

    private:
        static constexpr int32_t kFresh = 0;
        static constexpr int32_t kRunning = 1;
        static constexpr int32_t kLast = 2;  // the timer's last value was yielded
        static constexpr int32_t kEnded = 3;

        bool timer;
        float duration;
        int32_t start;
        int32_t end;
        int32_t step;
        bool claimed;
        int32_t state;
        float elapsed;
        int32_t counter;
        float current;
    };

    class EaseFunctions final : public System::Object
    {
        QUORAX_CLASS(EaseFunctions, "", "EaseFunctions", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using Vector3 = MorvaEngine::Vector3;
        using TransformRef = Ref<MorvaEngine::Transform>;
        using Points = Ref<System::Collections::Generic::IEnumerable<Vector3>>;
        using Steps = Ref<System::Collections::Generic::IEnumerable<float>>;
        using PointNodes = Ref<Array<Vector3>>;
        using TransformNodes = Ref<Array<TransformRef>>;

        static constexpr int32_t kKindCount = (int32_t)EaseKind::Count;

        // [SECTION] Curves
        static Ref<EaseFunction> Get(int32_t kind);
        static float Linear(float s, float c, float e, float d);
        static float QuadIn(float s, float c, float e, float d);
        static float QuadOut(float s, float c, float e, float d);
        static float QuadInOut(float s, float c, float e, float d);
        static float CubicIn(float s, float c, float e, float d);
        static float CubicOut(float s, float c, float e, float d);
        static float CubicInOut(float s, float c, float e, float d);
        static float QuartIn(float s, float c, float e, float d);
        static float QuartOut(float s, float c, float e, float d);
        static float QuartInOut(float s, float c, float e, float d);
        static float QuintIn(float s, float c, float e, float d);
        static float QuintOut(float s, float c, float e, float d);
        static float QuintInOut(float s, float c, float e, float d);
        static float SineIn(float s, float c, float e, float d);
        static float SineOut(float s, float c, float e, float d);
        static float SineInOut(float s, float c, float e, float d);
        static float ExpoIn(float s, float c, float e, float d);
        static float ExpoOut(float s, float c, float e, float d);
        static float ExpoInOut(float s, float c, float e, float d);
        static float CircIn(float s, float c, float e, float d);
        static float CircOut(float s, float c, float e, float d);
        static float CircInOut(float s, float c, float e, float d);

        // [SECTION] Steps and moves
        static Steps TimerSteps(float duration);
        static Steps CountSteps(int32_t start, int32_t end, int32_t step);
        static Vector3 EaseVector(Ref<EaseFunction> ease, Vector3 start, Vector3 distance, float elapsed, float duration);
        static Points MoveSequence(Ref<EaseFunction> ease, Vector3 start, Vector3 end, float duration);
        static Points MoveSequence(Ref<EaseFunction> ease, Vector3 start, Vector3 end, int32_t slices);

        // [SECTION] Paths
        static Points BezierSequence(Ref<EaseFunction> ease, PointNodes nodes, float duration);
        static Points BezierSequence(Ref<EaseFunction> ease, PointNodes nodes, int32_t slices);
        static Points BezierSequence(Ref<EaseFunction> ease, TransformNodes nodes, float duration);
        static Points BezierSequence(Ref<EaseFunction> ease, TransformNodes nodes, int32_t slices);
        static Points CatmullRomSequence(PointNodes nodes, int32_t slices, bool loop);
        static Points CatmullRomSequence(TransformNodes nodes, int32_t slices, bool loop);
        static Vector3 Bezier(Ref<EaseFunction> ease, Ref<Array<Vector3>> points, float elapsed, float duration);
        static Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float elapsed, float duration);

        // [SECTION] Node conversions
        static Vector3 Identity(Vector3 node) { return node; }
        static Vector3 TransformPosition(TransformRef node);

        static inline Ref<Array<Ref<EaseFunction>>> curves;  // one per kind, made on request
    };
}
