/*
 * Computes eased values and plays them out as positions along straight lines, Bézier curves and
 * Catmull-Rom splines. A curve turns a start s, a change c, an elapsed e and a duration d into one
 * value, and Get hands the curves out by number as shared delegates. A StepSequence supplies the
 * elapsed values, from frame time or by counting, and a straight move feeds each one to its curve
 * for the next position. Timed steps add the frame time on each request, so they should be
 * advanced once per frame; counted steps do not depend on time.
 */
#include "Game/Common/EaseFunctions.h"

#include <math.h>

#include <iterator>

#include "Game/Common/PathInterpolation.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Time.h"
#include "Platform/ClassLibrary/Collections/ArrayList.h"

namespace game
{
    using MorvaEngine::Vector3;

    namespace
    {
        constexpr float kEaseHalfPi = 1.5707964f;
        constexpr float kEasePi = 3.1415927f;

        // t = e / d, 1 past the end.
        inline float EaseT(float e, float d) { return e > d ? 1.0f : e / d; }
        // h = e / (d / 2), 2 past the end.
        inline float EaseH(float e, float d) { return e > d ? 2.0f : e / (d / 2.0f); }
        // u = e / d - 1, 0 past the end.
        inline float EaseU(float e, float d) { return e > d ? 0.0f : e / d - 1.0f; }
        // min(e, d) / d
        inline float EaseM(float e, float d) { return (e < d ? e : d) / d; }

        using EaseCurve = float (*)(float, float, float, float);
        // One maker is instantiated per curve, so the table below can hold plain function
        // addresses at compile time while a delegate is bound only when Get first needs it.
        template<EaseCurve F>
        Ref<EaseFunction> EaseMake() { return EaseFunction::Bind<F>(); }
        using EaseMaker = Ref<EaseFunction> (*)();
        // The position in this table is the kind number that Get takes, so moving a row changes
        // the curve behind a number: Get(5) is CubicOut.
        constexpr EaseMaker kEaseMakers[] = {
            &EaseMake<&EaseFunctions::Linear>,     // 0
            &EaseMake<&EaseFunctions::QuadIn>,     // 1
            &EaseMake<&EaseFunctions::QuadOut>,    // 2
            &EaseMake<&EaseFunctions::QuadInOut>,  // 3
            &EaseMake<&EaseFunctions::CubicIn>,    // 4
            &EaseMake<&EaseFunctions::CubicOut>,   // 5
            &EaseMake<&EaseFunctions::CubicInOut>, // 6
            &EaseMake<&EaseFunctions::QuartIn>,    // 7
            &EaseMake<&EaseFunctions::QuartOut>,   // 8
            &EaseMake<&EaseFunctions::QuartInOut>, // 9
            &EaseMake<&EaseFunctions::QuintIn>,    // 10
            &EaseMake<&EaseFunctions::QuintOut>,   // 11
            &EaseMake<&EaseFunctions::QuintInOut>, // 12
            &EaseMake<&EaseFunctions::SineIn>,     // 13
            &EaseMake<&EaseFunctions::SineOut>,    // 14
            &EaseMake<&EaseFunctions::SineInOut>,  // 15
            &EaseMake<&EaseFunctions::ExpoIn>,     // 16
            &EaseMake<&EaseFunctions::ExpoOut>,    // 17
            &EaseMake<&EaseFunctions::ExpoInOut>,  // 18
            &EaseMake<&EaseFunctions::CircIn>,     // 19
            &EaseMake<&EaseFunctions::CircOut>,    // 20
            &EaseMake<&EaseFunctions::CircInOut>,  // 21
        };
        // Catches a row added or dropped without changing kKindCount, which is also the bound Get
        // checks; it does not notice two rows swapped.
        static_assert(std::size(kEaseMakers) == EaseFunctions::kKindCount);

        // The node conversions of the timed Bézier, sliced Bézier and Catmull-Rom paths, made
        // on first use (static storage: the collector sees them).
        Ref<PathInterpolation::ToVector3<Vector3>> s_EasePointNodes[3];
        Ref<PathInterpolation::ToVector3<EaseFunctions::TransformRef>> s_EaseTransformNodes[3];
        // The values index the two slot arrays above, so a further use needs both arrays made
        // longer than 3.
        enum EaseNodeUse
        {
            kTimedBezierNodes,
            kSlicedBezierNodes,
            kSplineNodes
        };

        // Binds the slot through a reference, so the assignment fills the static array and later
        // calls for the same use get the same delegate.
        Ref<PathInterpolation::ToVector3<Vector3>> EasePointNode(EaseNodeUse use)
        {
            Ref<PathInterpolation::ToVector3<Vector3>>& slot = s_EasePointNodes[use];
            if (slot.Get() == nullptr)
                slot = PathInterpolation::ToVector3<Vector3>::Bind<&EaseFunctions::Identity>();
            return slot;
        }
        Ref<PathInterpolation::ToVector3<EaseFunctions::TransformRef>> EaseTransformNode(EaseNodeUse use)
        {
            Ref<PathInterpolation::ToVector3<EaseFunctions::TransformRef>>& slot = s_EaseTransformNodes[use];
            if (slot.Get() == nullptr)
                slot = PathInterpolation::ToVector3<EaseFunctions::TransformRef>::Bind<&EaseFunctions::TransformPosition>();
            return slot;
        }

        // The nodes as the list the path sequences read (transforms stay references: a moved
        // one is followed).
        template<class T>
        Ref<System::Collections::IList> EaseNodeList(const Ref<Array<T>>& nodes)
        {
            Ref<System::Collections::ArrayList> list = New<System::Collections::ArrayList>();
            for (int32_t i = 0; i < nodes->get_Length(); ++i)
            {
                // ArrayList holds object references: a transform reference goes in as it is, a
                // Vector3 value has to be boxed first. The choice is made at compile time for each
                // T.
                if constexpr (quorax::detail::IsRefType<T>::value)
                    list->Add(nodes->at(i));
                else
                    list->Add(Box(nodes->at(i)));
            }
            return list;
        }
    }

    // An eased straight move over its step sequence.
    class MoveEnumerator final : public PathEnumerator
    {
        QUORAX_CLASS(MoveEnumerator, "", "MoveEnumerator", PathEnumerator)

    public:
        // duration counts only when sliced is false and slices only when it is true; the two
        // MoveSequence overloads pass 0 for the one not used.
        MoveEnumerator(Ref<EaseFunction> ease, Vector3 start, Vector3 end, float duration, bool sliced, int32_t slices)
            : ease(ease), start(start), end(end), duration(duration), sliced(sliced), slices(slices)
        {
        }

    protected:
        // The coroutine takes the reference as a by-value parameter, which its frame keeps, so the
        // fields it works on stay alive between steps.
        detail::PathBody Start() override { return Run(Ref<MoveEnumerator>(this)); }
        // Passes on the constructor arguments alone, so the new enumerator starts from the first
        // position however far this one has got.
        Ref<PathEnumerator> Fresh() override { return New<MoveEnumerator>(ease, start, end, duration, sliced, slices); }
        void Release() override
        {
            // The field is cleared before Dispose, so a second call, for instance after Run has
            // released the steps at its end, finds null and does nothing.
            Ref<System::Collections::Generic::IEnumerator<float>> running = stepEnumerator;
            stepEnumerator = nullptr;
            if (running.Get() != nullptr)
                Ref<System::IDisposable>(running)->Dispose();
        }

    private:
        static detail::PathBody Run(Ref<MoveEnumerator> self)
        {
            // Curves take the change and not the end point: from x 2 to x 10 the distance is 8.
            self->distance = self->end - self->start;
            // The span must equal the last counted step, or the curve would not finish with the
            // steps. With slices 3 the steps are 0, 1, 2, 3, 4 over a span of 4, giving five
            // positions.
            self->span = self->sliced ? (float)(self->slices + 1) : self->duration;
            self->stepEnumerator = (self->sliced ? EaseFunctions::CountSteps(0, self->slices + 1, 1) : EaseFunctions::TimerSteps(self->duration))->GetEnumerator();
            while (Ref<System::Collections::IEnumerator>(self->stepEnumerator)->MoveNext())
            {
                // The last timed step may lie past the span; the curves clamp it, so the final
                // position does not overshoot the end.
                self->position = EaseFunctions::EaseVector(self->ease, self->start, self->distance, self->stepEnumerator->get_Current(), self->span);
                co_yield self->position;
            }
            self->Release();
        }

        Ref<EaseFunction> ease;
        Vector3 start;
        Vector3 end;
        float duration;
        bool sliced;
        int32_t slices;
        Vector3 distance;
        float span;  // the duration the curve runs over
        Vector3 position;
        // Kept in the object and not as a local of the coroutine, so that Release can reach it
        // from outside Run.
        Ref<System::Collections::Generic::IEnumerator<float>> stepEnumerator;
    };

    // [SECTION] Curves
    Ref<EaseFunction> EaseFunctions::Get(int32_t kind)
    {
        // A number out of range yields a null reference and not a default curve, so callers must
        // test the result before Invoke.
        if (kind < 0 || kind >= kKindCount)
            return Ref<EaseFunction>();
        if (curves.Get() == nullptr)
            curves = Array<Ref<EaseFunction>>::New(kKindCount);
        Ref<EaseFunction>& slot = curves->at(kind);
        if (slot.Get() == nullptr)
            slot = kEaseMakers[kind]();
        return slot;
    }

    // A duration of 0 or less is the end at once: s + c.
#define EASE_ENDED_AT_ONCE() \
    if (!(d > 0.0f))         \
    return s + c

    float EaseFunctions::Linear(float s, float c, float e, float d)
    {
        // The test comes before the division by d. Written as a negated comparison, it also
        // catches a NaN duration, which d <= 0 would let through.
        EASE_ENDED_AT_ONCE();
        return s + c * EaseM(e, d);
    }
    float EaseFunctions::QuadIn(float s, float c, float e, float d)
    {
        EASE_ENDED_AT_ONCE();
        const float t = EaseT(e, d);
        // Half way through, t is 0.5 and a quarter of c has been added.
        return s + c * t * t;
    }
    float EaseFunctions::QuadOut(float s, float c, float e, float d)
    {
        EASE_ENDED_AT_ONCE();
        const float t = EaseT(e, d);
        // This adds c * t * (2 - t): at t 0.5 that is 0.5 * 1.5, or three quarters of c.
        return s - c * t * (t - 2.0f);
    }
    float EaseFunctions::QuadInOut(float s, float c, float e, float d)
    {
        EASE_ENDED_AT_ONCE();
        // h runs from 0 to 2, so each half of the duration has a unit range of its own, and the
        // halves meet at s + c / 2.
        const float h = EaseH(e, d);
        if (h < 1.0f)
            return s + c / 2.0f * h * h;
        const float u = h - 1.0f;
        // u runs from 0 to 1 here: with e 1.5 of d 2, h is 1.5, u is 0.5 and the result is s +
        // 0.875 * c.
        return s - c / 2.0f * (u * (u - 2.0f) - 1.0f);
    }
    float EaseFunctions::CubicIn(float s, float c, float e, float d)
    {
        EASE_ENDED_AT_ONCE();
        const float t = EaseT(e, d);
        return s + c * t * t * t;
    }
    float EaseFunctions::CubicOut(float s, float c, float e, float d)
    {
        EASE_ENDED_AT_ONCE();
        const float u = EaseU(e, d);
        // u runs from -1 up to 0, so its cube plus 1 runs from 0 to 1; half way it is 1 - 0.125,
        // or 0.875.
        return s + c * (u * u * u + 1.0f);
    }
    float EaseFunctions::CubicInOut(float s, float c, float e, float d)
    {
        EASE_ENDED_AT_ONCE();
        const float h = EaseH(e, d);
        if (h < 1.0f)
            return s + c / 2.0f * h * h * h;
        // The offset is 2 and not 1 as in QuadInOut, so u runs from -1 to 0; at three quarters of
        // the time u is -0.5 and the result s + 0.9375 * c.
        const float u = h - 2.0f;
        return s + c / 2.0f * (u * u * u + 2.0f);
    }
    float EaseFunctions::QuartIn(float s, float c, float e, float d)
    {
        EASE_ENDED_AT_ONCE();
        const float t = EaseT(e, d);
        return s + c * t * t * t * t;
    }
    float EaseFunctions::QuartOut(float s, float c, float e, float d)
    {
        EASE_ENDED_AT_ONCE();
        const float u = EaseU(e, d);
        // An even power loses the sign of u, so the formula subtracts where CubicOut adds: at half
        // time u^4 is 0.0625 and 0.9375 of c is added.
        return s - c * (u * u * u * u - 1.0f);
    }
    float EaseFunctions::QuartInOut(float s, float c, float e, float d)
    {
        EASE_ENDED_AT_ONCE();
        const float h = EaseH(e, d);
        if (h < 1.0f)
            return s + c / 2.0f * h * h * h * h;
        const float u = h - 2.0f;
        // At h 1, u is -1 and the bracket 1 - 2, so this half starts at s + c / 2, where the first
        // one stops.
        return s - c / 2.0f * (u * u * u * u - 2.0f);
    }
    float EaseFunctions::QuintIn(float s, float c, float e, float d)
    {
        EASE_ENDED_AT_ONCE();
        const float t = EaseT(e, d);
        return s + c * t * t * t * t * t;
    }
    float EaseFunctions::QuintOut(float s, float c, float e, float d)
    {
        EASE_ENDED_AT_ONCE();
        const float u = EaseU(e, d);
        // The odd power keeps u negative, so 1 is added as in CubicOut: at half time 0.96875 of c
        // is reached.
        return s + c * (u * u * u * u * u + 1.0f);
    }
    float EaseFunctions::QuintInOut(float s, float c, float e, float d)
    {
        EASE_ENDED_AT_ONCE();
        const float h = EaseH(e, d);
        if (h < 1.0f)
            return s + c / 2.0f * h * h * h * h * h;
        const float u = h - 2.0f;
        return s + c / 2.0f * (u * u * u * u * u + 2.0f);
    }
    float EaseFunctions::SineIn(float s, float c, float e, float d)
    {
        EASE_ENDED_AT_ONCE();
        // The angle goes from 0 to a quarter turn, so the cosine falls from 1 to 0 and the part
        // taken off shrinks from c to nothing.
        return s + c - c * cosf(EaseM(e, d) * kEaseHalfPi);
    }
    float EaseFunctions::SineOut(float s, float c, float e, float d)
    {
        EASE_ENDED_AT_ONCE();
        // A sine reaches half its height at a third of a quarter turn, so half of c is added after
        // a third of the time.
        return s + c * sinf(EaseM(e, d) * kEaseHalfPi);
    }
    float EaseFunctions::SineInOut(float s, float c, float e, float d)
    {
        EASE_ENDED_AT_ONCE();
        // The cosine covers half a turn, from 1 to -1; the bracket goes from 0 to -2, which times
        // -c / 2 gives 0 to c.
        return s - c / 2.0f * (cosf(kEasePi * EaseM(e, d)) - 1.0f);
    }
    float EaseFunctions::ExpoIn(float s, float c, float e, float d)
    {
        EASE_ENDED_AT_ONCE();
        // Each tenth of the duration doubles the added part: half of c at 0.9, all of it at 1. At
        // e 0 the added part is c / 1024, as the power is then 2^-10.
        return s + c * powf(2.0f, 10.0f * (EaseM(e, d) - 1.0f));
    }
    float EaseFunctions::ExpoOut(float s, float c, float e, float d)
    {
        EASE_ENDED_AT_ONCE();
        // The part still missing halves with each tenth of the duration, so half of c is added at
        // 0.1 of it.
        return s + c * (1.0f - powf(2.0f, -10.0f * EaseM(e, d)));
    }
    float EaseFunctions::ExpoInOut(float s, float c, float e, float d)
    {
        EASE_ENDED_AT_ONCE();
        const float h = EaseH(e, d);
        if (h < 1.0f)
            return s + c / 2.0f * powf(2.0f, 10.0f * (h - 1.0f));
        // At h 1 both formulas give s + c / 2; at h 1.1 the power is 2^-1 and 0.75 of c is added.
        return s + c / 2.0f * (2.0f - powf(2.0f, -10.0f * (h - 1.0f)));
    }
    float EaseFunctions::CircIn(float s, float c, float e, float d)
    {
        EASE_ENDED_AT_ONCE();
        const float t = EaseT(e, d);
        // EaseT stops at 1, which keeps the root's argument from falling below 0 past the end. At
        // t 0.6 the root is 0.8 and 0.2 of c is added.
        return s - c * (sqrtf(1.0f - t * t) - 1.0f);
    }
    float EaseFunctions::CircOut(float s, float c, float e, float d)
    {
        EASE_ENDED_AT_ONCE();
        const float u = EaseU(e, d);
        // Past the end u is 0, the root 1 and the result s + c. At e 0.4 of d 1, u is -0.6 and 0.8
        // of c is added.
        return s + c * sqrtf(1.0f - u * u);
    }
    float EaseFunctions::CircInOut(float s, float c, float e, float d)
    {
        EASE_ENDED_AT_ONCE();
        const float h = EaseH(e, d);
        if (h < 1.0f)
            return s - c / 2.0f * (sqrtf(1.0f - h * h) - 1.0f);
        const float u = h - 2.0f;
        // With u from -1 to 0 the root climbs from 0 to 1: at h 1.4 it is 0.8 and 0.9 of c is
        // added.
        return s + c / 2.0f * (sqrtf(1.0f - u * u) + 1.0f);
    }
#undef EASE_ENDED_AT_ONCE

    // [SECTION] Steps
    Ref<System::Collections::Generic::IEnumerator<float>> StepSequence::GetEnumerator()
    {
        // The first caller gets this object itself; later ones get a new sequence with the same
        // settings that starts at the beginning, so each has a position of its own.
        if (!claimed)
        {
            claimed = true;
            return Ref<StepSequence>(this);
        }
        Ref<StepSequence> fresh = New<StepSequence>(timer, duration, start, end, step);
        // Marks the new sequence as taken, or its own GetEnumerator would hand it out a second
        // time while it is being read.
        fresh->claimed = true;
        return fresh;
    }

    bool StepSequence::MoveNext()
    {
        // Stepping the object directly also takes it, so a later GetEnumerator does not return a
        // half-read sequence.
        claimed = true;
        if (state == kEnded || state == kLast)
        {
            state = kEnded;
            return false;
        }
        if (timer)
        {
            if (state == kFresh)
            {
                // A duration of 0 or less, or NaN, ends with no value at all, so a timed move over
                // it yields no position.
                if (!(0.0f < duration))
                {
                    state = kEnded;
                    return false;
                }
                state = kRunning;
                // The first request yields 0 and adds no frame time. With duration 1 and frames of
                // 0.4 the values are 0, 0.4, 0.8 and 1.2, then the sequence ends.
                elapsed = 0.0f;
            }
            else
                elapsed += MorvaEngine::Time::get_deltaTime();
            current = elapsed;
            // The first time at or past the duration is yielded once; the next request ends.
            if (elapsed >= duration)
                state = kLast;
            return true;
        }
        if (state == kFresh)
        {
            state = kRunning;
            counter = start;
        }
        else
            counter += step;
        // end itself is included: 0 to 4 by 1 yields 0, 1, 2, 3, 4, and a start above end yields
        // nothing. current keeps its last value.
        if (counter > end)
        {
            state = kEnded;
            return false;
        }
        current = (float)counter;
        return true;
    }

    // To run the steps again, ask GetEnumerator for a new sequence.
    void StepSequence::Reset() { Throw(New<System::NotSupportedException>()); }

    EaseFunctions::Steps EaseFunctions::TimerSteps(float duration) { return New<StepSequence>(true, duration, 0, 0, 0); }
    EaseFunctions::Steps EaseFunctions::CountSteps(int32_t start, int32_t end, int32_t step) { return New<StepSequence>(false, 0.0f, start, end, step); }

    // [SECTION] Moves
    Vector3 EaseFunctions::EaseVector(Ref<EaseFunction> ease, Vector3 start, Vector3 distance, float elapsed, float duration)
    {
        // Each axis goes through the curve on its own with the same time. With Linear at 1 of 2
        // seconds, a start of 0, 0, 0 and a distance of 10, 0, -4 give 5, 0, -2.
        return Vector3(ease->Invoke(start.x, distance.x, elapsed, duration), ease->Invoke(start.y, distance.y, elapsed, duration),
                       ease->Invoke(start.z, distance.z, elapsed, duration));
    }

    EaseFunctions::Points EaseFunctions::MoveSequence(Ref<EaseFunction> ease, Vector3 start, Vector3 end, float duration)
    {
        return New<MoveEnumerator>(ease, start, end, duration, false, 0);
    }

    EaseFunctions::Points EaseFunctions::MoveSequence(Ref<EaseFunction> ease, Vector3 start, Vector3 end, int32_t slices)
    {
        return New<MoveEnumerator>(ease, start, end, 0.0f, true, slices);
    }

    // [SECTION] Paths
    EaseFunctions::Points EaseFunctions::BezierSequence(Ref<EaseFunction> ease, PointNodes nodes, float duration)
    {
        // The same duration goes to the path and to the timer, so the curve is at its end when the
        // timer yields its last value.
        return PathInterpolation::Bezier<Vector3>(ease, EaseNodeList(nodes), EasePointNode(kTimedBezierNodes), duration, TimerSteps(duration));
    }
    EaseFunctions::Points EaseFunctions::BezierSequence(Ref<EaseFunction> ease, PointNodes nodes, int32_t slices)
    {
        // slices + 1 is both the path's duration and the last step, so slices counts the steps
        // between the two ends.
        return PathInterpolation::Bezier<Vector3>(ease, EaseNodeList(nodes), EasePointNode(kSlicedBezierNodes), (float)(slices + 1),
                                                  CountSteps(0, slices + 1, 1));
    }
    EaseFunctions::Points EaseFunctions::BezierSequence(Ref<EaseFunction> ease, TransformNodes nodes, float duration)
    {
        return PathInterpolation::Bezier<TransformRef>(ease, EaseNodeList(nodes), EaseTransformNode(kTimedBezierNodes), duration, TimerSteps(duration));
    }
    EaseFunctions::Points EaseFunctions::BezierSequence(Ref<EaseFunction> ease, TransformNodes nodes, int32_t slices)
    {
        return PathInterpolation::Bezier<TransformRef>(ease, EaseNodeList(nodes), EaseTransformNode(kSlicedBezierNodes), (float)(slices + 1),
                                                       CountSteps(0, slices + 1, 1));
    }
    EaseFunctions::Points EaseFunctions::CatmullRomSequence(PointNodes nodes, int32_t slices, bool loop)
    {
        // Unlike the Bézier paths this takes neither an ease nor a step sequence; slices and loop
        // are passed on as they are.
        return PathInterpolation::CatmullRom<Vector3>(EaseNodeList(nodes), EasePointNode(kSplineNodes), slices, loop);
    }
    EaseFunctions::Points EaseFunctions::CatmullRomSequence(TransformNodes nodes, int32_t slices, bool loop)
    {
        return PathInterpolation::CatmullRom<TransformRef>(EaseNodeList(nodes), EaseTransformNode(kSplineNodes), slices, loop);
    }

    Vector3 EaseFunctions::Bezier(Ref<EaseFunction> ease, Ref<Array<Vector3>> points, float elapsed, float duration)
    {
        // Blends neighbours level by level until one point is left, writing over the array, so
        // callers must pass one they can lose. With Linear at half time, x values 0, 10, 20 become
        // 5, 15 and then 10. One point comes back unchanged; at least one is required.
        for (int32_t level = points->get_Length() - 1; level > 0; --level)
            for (int32_t j = 0; j < level; ++j)
            {
                Vector3& point = points->at(j);  // the array never moves
                // j rises, so point j + 1 still holds the previous level's value when it is read;
                // a falling j would mix two levels.
                point.x = ease->Invoke(point.x, points->at(j + 1).x - point.x, elapsed, duration);
                point.y = ease->Invoke(point.y, points->at(j + 1).y - point.y, elapsed, duration);
                point.z = ease->Invoke(point.z, points->at(j + 1).z - point.z, elapsed, duration);
            }
        return points->at(0);
    }

    Vector3 EaseFunctions::CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float elapsed, float duration)
    {
        // No clamping here: duration must not be 0, and an elapsed past it carries the result on
        // beyond p2.
        const float t = elapsed / duration;
        const float t2 = t * t;
        const float t3 = t2 * t;
        // The four weights add up to 1. At t 0 only w1 is left, giving p1, and at t 1 only w2,
        // giving p2; p0 and p3 just bend the way between. At t 0.5 the weights are -0.0625,
        // 0.5625, 0.5625, -0.0625.
        const float w0 = -0.5f * t3 + t2 - 0.5f * t;
        const float w1 = 1.5f * t3 - 2.5f * t2 + 1.0f;
        const float w2 = -1.5f * t3 + 2.0f * t2 + 0.5f * t;
        const float w3 = 0.5f * t3 - 0.5f * t2;
        return p0 * w0 + p1 * w1 + p2 * w2 + p3 * w3;
    }

    // Reads the position at the moment of the call, which is what lets a path follow a node that
    // moves.
    Vector3 EaseFunctions::TransformPosition(TransformRef node) { return node->get_position(); }
}

QUORAX_REGISTER(game::EaseFunction, game::kGameImage)
{
    QUORAX_METHOD(Invoke);
}

QUORAX_REGISTER(game::StepSequence, game::kGameImage)
{
    QUORAX_FIELD(timer, QUORAX_PRIVATE);
    QUORAX_FIELD(duration, QUORAX_PRIVATE);
    QUORAX_FIELD(start, QUORAX_PRIVATE);
    QUORAX_FIELD(end, QUORAX_PRIVATE);
    QUORAX_FIELD(step, QUORAX_PRIVATE);
    QUORAX_FIELD(claimed, QUORAX_PRIVATE);
    QUORAX_FIELD(state, QUORAX_PRIVATE);
    QUORAX_FIELD(elapsed, QUORAX_PRIVATE);
    QUORAX_FIELD(counter, QUORAX_PRIVATE);
    QUORAX_FIELD(current, QUORAX_PRIVATE);
    QUORAX_METHOD(GetEnumerator);
    QUORAX_METHOD(MoveNext);
    QUORAX_METHOD(get_Current);
    QUORAX_METHOD(Reset);
    QUORAX_METHOD(Dispose);
}

QUORAX_REGISTER(game::MoveEnumerator, game::kGameImage)
{
    QUORAX_FIELD(ease, QUORAX_PRIVATE);
    QUORAX_FIELD(start, QUORAX_PRIVATE);
    QUORAX_FIELD(end, QUORAX_PRIVATE);
    QUORAX_FIELD(duration, QUORAX_PRIVATE);
    QUORAX_FIELD(sliced, QUORAX_PRIVATE);
    QUORAX_FIELD(slices, QUORAX_PRIVATE);
    QUORAX_FIELD(distance, QUORAX_PRIVATE);
    QUORAX_FIELD(span, QUORAX_PRIVATE);
    QUORAX_FIELD(position, QUORAX_PRIVATE);
    QUORAX_FIELD(stepEnumerator, QUORAX_PRIVATE);
}

// Overloaded methods stay C++ only: the registry cannot tell two of one name apart.
QUORAX_REGISTER(game::EaseFunctions, game::kGameImage)
{
    // The array stays null until the first Get with a number in range, and each slot until its own
    // kind is asked for.
    QUORAX_FIELD(curves);
    QUORAX_METHOD(Get);
    QUORAX_METHOD(Linear);
    QUORAX_METHOD(QuadIn);
    QUORAX_METHOD(QuadOut);
    QUORAX_METHOD(QuadInOut);
    QUORAX_METHOD(CubicIn);
    QUORAX_METHOD(CubicOut);
    QUORAX_METHOD(CubicInOut);
    QUORAX_METHOD(QuartIn);
    QUORAX_METHOD(QuartOut);
    QUORAX_METHOD(QuartInOut);
    QUORAX_METHOD(QuintIn);
    QUORAX_METHOD(QuintOut);
    QUORAX_METHOD(QuintInOut);
    QUORAX_METHOD(SineIn);
    QUORAX_METHOD(SineOut);
    QUORAX_METHOD(SineInOut);
    QUORAX_METHOD(ExpoIn);
    QUORAX_METHOD(ExpoOut);
    QUORAX_METHOD(ExpoInOut);
    QUORAX_METHOD(CircIn);
    QUORAX_METHOD(CircOut);
    QUORAX_METHOD(CircInOut);
    // MoveSequence, BezierSequence and CatmullRomSequence each have several overloads and so are
    // absent from this list.
    QUORAX_METHOD(TimerSteps);
    QUORAX_METHOD(CountSteps);
    QUORAX_METHOD(EaseVector);
    QUORAX_METHOD(Bezier);
    QUORAX_METHOD(CatmullRom);
    QUORAX_METHOD(Identity);
    QUORAX_METHOD(TransformPosition);
}
