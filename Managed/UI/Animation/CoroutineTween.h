/*
 * Splits an animation into a struct that computes and reports a value and a generic runner that
 * only measures time. The runner calls ValidTarget, get_duration, get_ignoreTimeScale and
 * TweenValue on T directly, while ITweenValue offers the same four through a function table. Add
 * the callback before StartTween, because the coroutine works on a copy of the struct and ends
 * without a report if that copy has no event. Setters called afterwards on the caller's struct do
 * not reach the running tween, but listeners added to the shared event do.
 */
#pragma once
// [SECTION] MorvaEngine.UI tweens: ColorTween and FloatTween describe one animation (start,
// target, duration, time base) and report each value through their persistent event;
// TweenRunner<T> runs one at a time as a coroutine on a host script component.
//   runner = New<TweenRunner<FloatTween>>();  runner->Init(host);
//   FloatTween tween{};  tween.set_targetValue(1.0f);  tween.set_duration(0.5f);
//   tween.AddOnChangedCallback(MorvaAction<float>::Bind<&Panel::SetAlpha>(panel));
//   runner->StartTween(tween);   // stops the tween running
// Each frame of a running tween reports the value at the elapsed time (the first already one
// frame time in), then the target once more. On an inactive host the target is reported at
// once; a runner without Init warns and starts nothing. Main thread only.

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Events/MorvaEvent.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Math/Color.h"
#include "Managed/UI/UICommon.h"
#include "Managed/UI/UITexts.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace MorvaEngine::UI
{
    // An interface without C++ virtual functions: each call fetches the object's table, passes the
    // object along, and the table's entry casts it back to its real type.
    class ITweenValue
    {
        QUORAX_INTERFACE(ITweenValue, "MorvaEngine.UI.CoroutineTween", "ITweenValue")

    public:
        // The order must match the initialisers in kTable, which are positional.
        // get_ignoreTimeScale and ValidTarget have the same signature, so swapping them would
        // still compile and give the wrong answers.
        struct Table
        {
            void (*TweenValue)(QuoraxObject* self, float floatPercentage);
            bool (*get_ignoreTimeScale)(QuoraxObject* self);
            float (*get_duration)(QuoraxObject* self);
            bool (*ValidTarget)(QuoraxObject* self);
        };
        // One constant table per implementing type. The lambdas capture nothing, so they convert
        // to the plain function pointers above.
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self, float p) { Self<C>(self)->TweenValue(p); },
            [](QuoraxObject* self) { return Self<C>(self)->get_ignoreTimeScale(); },
            [](QuoraxObject* self) { return Self<C>(self)->get_duration(); },
            [](QuoraxObject* self) { return Self<C>(self)->ValidTarget(); },
        };
        void TweenValue(float floatPercentage) { QuoraxTable().TweenValue(QuoraxThis(), floatPercentage); }
        bool get_ignoreTimeScale() { return QuoraxTable().get_ignoreTimeScale(QuoraxThis()); }
        float get_duration() { return QuoraxTable().get_duration(QuoraxThis()); }
        bool ValidTarget() { return QuoraxTable().ValidTarget(QuoraxThis()); }
    };

    enum class ColorTweenMode : int32_t
    {
        // Zero, so a tween created with {} moves all four channels until another mode is set.
        All = 0,
        RGB = 1,    // alpha stays at the start value
        Alpha = 2,  // red, green and blue stay at the start values
    };
    QUORAX_ENUM(ColorTweenMode, "MorvaEngine.UI.CoroutineTween", "ColorTweenMode")

    class ColorTweenCallback final : public Events::MorvaEvent<Color>
    {
        QUORAX_CLASS(ColorTweenCallback, "MorvaEngine.UI.CoroutineTween", "ColorTweenCallback", Events::MorvaEvent<Color>)

    public:
        ColorTweenCallback() { RefreshEventTypeName(); }
    };

    class FloatTweenCallback final : public Events::MorvaEvent<float>
    {
        QUORAX_CLASS(FloatTweenCallback, "MorvaEngine.UI.CoroutineTween", "FloatTweenCallback", Events::MorvaEvent<float>)

    public:
        FloatTweenCallback() { RefreshEventTypeName(); }
    };

    // Copying the struct copies its settings but shares the event that m_Target refers to. The
    // plain fields have no initialisers here, so create it with {} as in the usage above.
    struct ColorTween
    {
        QUORAX_STRUCT(ColorTween, "MorvaEngine.UI.CoroutineTween", "ColorTween", ITweenValue)

        Color get_startColor() const { return m_StartColor; }
        void set_startColor(Color value) { m_StartColor = value; }
        Color get_targetColor() const { return m_TargetColor; }
        void set_targetColor(Color value) { m_TargetColor = value; }
        ColorTweenMode get_tweenMode() const { return m_TweenMode; }
        void set_tweenMode(ColorTweenMode value) { m_TweenMode = value; }
        float get_duration() const { return m_Duration; }
        void set_duration(float value) { m_Duration = value; }
        bool get_ignoreTimeScale() const { return m_IgnoreTimeScale; }
        void set_ignoreTimeScale(bool value) { m_IgnoreTimeScale = value; }
        // Returns the same field as get_duration; the runner and the interface table use the get_
        // form.
        float GetDuration() const { return m_Duration; }
        bool GetIgnoreTimescale() const { return m_IgnoreTimeScale; }
        // Tests that the event exists, not that it has listeners: an event whose listeners were
        // all removed still counts as valid.
        bool ValidTarget() const { return m_Target.Get() != nullptr; }
        // The colour at floatPercentage (clamped to 0..1), only the mode's channels moved.
        void TweenValue(float floatPercentage);
        void AddOnChangedCallback(Ref<Events::MorvaAction<Color>> callback);

        // Null until the first AddOnChangedCallback.
        Ref<ColorTweenCallback> m_Target;
        Color m_StartColor;
        Color m_TargetColor;
        ColorTweenMode m_TweenMode;
        float m_Duration;
        bool m_IgnoreTimeScale;
    };

    // Works like ColorTween with a single number, and therefore has no mode.
    struct FloatTween
    {
        QUORAX_STRUCT(FloatTween, "MorvaEngine.UI.CoroutineTween", "FloatTween", ITweenValue)

        float get_startValue() const { return m_StartValue; }
        void set_startValue(float value) { m_StartValue = value; }
        float get_targetValue() const { return m_TargetValue; }
        void set_targetValue(float value) { m_TargetValue = value; }
        float get_duration() const { return m_Duration; }
        void set_duration(float value) { m_Duration = value; }
        bool get_ignoreTimeScale() const { return m_IgnoreTimeScale; }
        void set_ignoreTimeScale(bool value) { m_IgnoreTimeScale = value; }
        float GetDuration() const { return m_Duration; }
        bool GetIgnoreTimescale() const { return m_IgnoreTimeScale; }
        bool ValidTarget() const { return m_Target.Get() != nullptr; }
        void TweenValue(float floatPercentage);
        void AddOnChangedCallback(Ref<Events::MorvaAction<float>> callback);

        Ref<FloatTweenCallback> m_Target;
        float m_StartValue;
        float m_TargetValue;
        float m_Duration;
        bool m_IgnoreTimeScale;
    };

    // Keeps the handle of the last coroutine it started, so that a new tween can replace the old
    // one. The host component, not the runner, advances the coroutine.
    template<class T>
    class TweenRunner final : public System::Object
    {
        QUORAX_GENERIC_CLASS(TweenRunner, kUiImage, "MorvaEngine.UI.CoroutineTween", "TweenRunner`1", System::Object)

    public:
        TweenRunner() {}

        // Call this before StartTween and not while a tween is running: StopTween asks the current
        // host to stop the coroutine, which must be the host that started it.
        void Init(Ref<ManagedBehaviour> coroutineContainer) { m_CoroutineContainer = coroutineContainer; }

        void StartTween(T info)
        {
            // Tested first because the steps below call into the host. On this path nothing is
            // reported, not even the target value.
            if (Object::CompareObjects(m_CoroutineContainer, nullptr))
            {
                Debug::LogWarning(UITexts::TweenRunnerNoContainer());
                return;
            }
            // Must come before both paths below; otherwise the old coroutine could go on reporting
            // and overwrite the new tween's values.
            StopTween();
            if (!m_CoroutineContainer->get_gameObject()->get_activeInHierarchy())
            {
                // No coroutine is started here, so m_Tween stays null. TweenValue checks for the
                // event itself, so a tween without one does nothing.
                info.TweenValue(1.0f);
                return;
            }
            // Kept because StopCoroutine needs this same enumerator.
            m_Tween = Start(info);
            m_CoroutineContainer->StartCoroutine(m_Tween);
        }

        // The stopped tween keeps the last value it reported.
        void StopTween()
        {
            // Not null means started, not still running: a tween that ends by itself leaves its
            // handle here until the next stop.
            if (m_Tween.Get() == nullptr)
                return;
            m_CoroutineContainer->StopCoroutine(m_Tween);
            m_Tween = nullptr;
        }

    private:
        // One step per frame over its own copy of the tween.
        static Ref<System::Collections::IEnumerator> Start(T tweenInfo)
        {
            // Ends before the first yield, so no value is reported, not even the target.
            if (!tweenInfo.ValidTarget())
                co_return;
            float elapsedTime = 0.0f;
            const float duration = tweenInfo.get_duration();
            // A zero or negative duration skips the loop, so the division below never sees zero
            // and the target is reported straight away.
            while (elapsedTime < duration)
            {
                // Time is added before reporting. With a duration of 0.5 and frames of 0.2,
                // elapsed time runs 0.2, 0.4, 0.6 and the progress is 0.4, 0.8, then 1.2 clamped
                // to 1. While the chosen delta is 0, the same value is reported again each frame.
                elapsedTime += tweenInfo.get_ignoreTimeScale() ? Time::get_unscaledDeltaTime() : Time::get_deltaTime();
                float percentage = elapsedTime / duration;
                percentage = percentage < 0.0f ? 0.0f : (percentage > 1.0f ? 1.0f : percentage);
                tweenInfo.TweenValue(percentage);
                co_yield nullptr;
            }
            // Reached one step after the loop's last report, or at once when the loop was skipped.
            tweenInfo.TweenValue(1.0f);
        }

        Ref<ManagedBehaviour> m_CoroutineContainer;
        Ref<System::Collections::IEnumerator> m_Tween;
    };

    // Both fields are private in C++ but described as protected.
    template<class T>
    QUORAX_DESCRIBE(TweenRunner<T>)
    {
        QUORAX_FIELD(m_CoroutineContainer, QUORAX_PROTECTED);
        QUORAX_FIELD(m_Tween, QUORAX_PROTECTED);
        QUORAX_CONSTRUCTOR();
        QUORAX_METHOD(Init);
        QUORAX_METHOD(StartTween);
        QUORAX_METHOD(StopTween);
    }
}
