/*
 * Turns a tween's progress into a colour or a float, sends the result to the tween's own event,
 * and registers the tween types. Adding the first listener creates that event. After that, whoever
 * drives the tween calls TweenValue with a progress, and the event receives the mixed value.
 * Without an event, TweenValue returns before it computes anything.
 */
#include "Managed/UI/Animation/CoroutineTween.h"

namespace MorvaEngine::UI
{
    namespace
    {
        // NaN fails both comparisons and comes back unchanged.
        float Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }
    }

    void ColorTween::TweenValue(float floatPercentage)
    {
        if (!ValidTarget())
            return;
        Color c = Color::Lerp(m_StartColor, m_TargetColor, floatPercentage);
        // Lerp has moved all four channels, so the mode now puts back those that must stay. From
        // (1, 0, 0, 1) to (0, 0, 1, 0) at 0.5, Lerp gives (0.5, 0, 0.5, 0.5); Alpha reports (1, 0,
        // 0, 0.5) and RGB reports (0.5, 0, 0.5, 1).
        if (m_TweenMode == ColorTweenMode::Alpha)
        {
            c.r = m_StartColor.r;
            c.g = m_StartColor.g;
            c.b = m_StartColor.b;
        }
        else if (m_TweenMode == ColorTweenMode::RGB)
            c.a = m_StartColor.a;
        m_Target->Invoke(c);
    }

    void ColorTween::AddOnChangedCallback(Ref<Events::MorvaAction<Color>> callback)
    {
        // Creating the event here is what makes ValidTarget true. Later callbacks join the same
        // event, so none replaces an earlier one.
        if (m_Target.Get() == nullptr)
            m_Target = New<ColorTweenCallback>();
        m_Target->AddListener(callback);
    }

    void FloatTween::TweenValue(float floatPercentage)
    {
        if (!ValidTarget())
            return;
        // The clamp keeps the result between start and target. From 2 to 10, a progress of 0.25
        // gives 2 + 8 * 0.25 = 4, and 1.5 gives 10.
        m_Target->Invoke(m_StartValue + (m_TargetValue - m_StartValue) * Clamp01(floatPercentage));
    }

    void FloatTween::AddOnChangedCallback(Ref<Events::MorvaAction<float>> callback)
    {
        if (m_Target.Get() == nullptr)
            m_Target = New<FloatTweenCallback>();
        m_Target->AddListener(callback);
    }
}

QUORAX_REGISTER(MorvaEngine::UI::ITweenValue, MorvaEngine::UI::kUiImage)
{
    QUORAX_METHOD(TweenValue);
    QUORAX_METHOD(get_ignoreTimeScale);
    QUORAX_METHOD(get_duration);
    QUORAX_METHOD(ValidTarget);
}
QUORAX_REGISTER_TYPE(MorvaEngine::UI::ColorTweenMode, MorvaEngine::UI::kUiImage);
QUORAX_REGISTER(MorvaEngine::UI::ColorTweenCallback, MorvaEngine::UI::kUiImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(MorvaEngine::UI::FloatTweenCallback, MorvaEngine::UI::kUiImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(MorvaEngine::UI::ColorTween, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_Target, QUORAX_PRIVATE);
    QUORAX_FIELD(m_StartColor, QUORAX_PRIVATE);
    QUORAX_FIELD(m_TargetColor, QUORAX_PRIVATE);
    QUORAX_FIELD(m_TweenMode, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Duration, QUORAX_PRIVATE);
    QUORAX_FIELD(m_IgnoreTimeScale, QUORAX_PRIVATE);
    QUORAX_METHOD(get_startColor);
    QUORAX_METHOD(set_startColor);
    QUORAX_METHOD(get_targetColor);
    QUORAX_METHOD(set_targetColor);
    QUORAX_METHOD(get_tweenMode);
    QUORAX_METHOD(set_tweenMode);
    QUORAX_METHOD(get_duration);
    QUORAX_METHOD(set_duration);
    QUORAX_METHOD(get_ignoreTimeScale);
    QUORAX_METHOD(set_ignoreTimeScale);
    QUORAX_METHOD(GetDuration);
    QUORAX_METHOD(GetIgnoreTimescale);
    QUORAX_METHOD(ValidTarget);
    QUORAX_METHOD(TweenValue);
    QUORAX_METHOD(AddOnChangedCallback);
}
QUORAX_REGISTER(MorvaEngine::UI::FloatTween, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_Target, QUORAX_PRIVATE);
    QUORAX_FIELD(m_StartValue, QUORAX_PRIVATE);
    QUORAX_FIELD(m_TargetValue, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Duration, QUORAX_PRIVATE);
    QUORAX_FIELD(m_IgnoreTimeScale, QUORAX_PRIVATE);
    QUORAX_METHOD(get_startValue);
    QUORAX_METHOD(set_startValue);
    QUORAX_METHOD(get_targetValue);
    QUORAX_METHOD(set_targetValue);
    QUORAX_METHOD(get_duration);
    QUORAX_METHOD(set_duration);
    QUORAX_METHOD(get_ignoreTimeScale);
    QUORAX_METHOD(set_ignoreTimeScale);
    QUORAX_METHOD(GetDuration);
    QUORAX_METHOD(GetIgnoreTimescale);
    QUORAX_METHOD(ValidTarget);
    QUORAX_METHOD(TweenValue);
    QUORAX_METHOD(AddOnChangedCallback);
}
