#pragma once
// [SECTION] ProgressBar and ProgressValue: a UI bar whose fill width follows a target
// percentage at Speed pixels per second, with a percentage label (the digits and "%", padded
// on the left to 5 characters: 7 reads "   7%", 100 " 100%") and OnFull raised once in the frame the bar reaches a full
// target. Percentages round to the nearest integer, halves to even (12.5 gives 12, 13.5
// gives 14). The full width is the fill's width at start; the fill is sized from its
// parent's left edge, inset by half the difference to this object's own width.

#include "Game/Common/effect_param/UiBehaviours.h"
#include "Game/GameImages.h"

namespace MorvaEngine
{
    class RectTransform;
    namespace Events
    {
        template<class... T> class MorvaEvent;
    }
    namespace UI
    {
        class Text;
    }
}

namespace game
{
    class ProgressValue final : public System::Object
    {
        QUORAX_CLASS(ProgressValue, "", "ProgressValue", System::Object)

    public:
        ProgressValue() {}
        ProgressValue(float total, float value)
        {
            Total = total;
            Value = value;
        }
        float get_Ratio() { return Value / Total; }
        float get_Percent() { return Value / Total * 100.0f; }
        int32_t get_PercentInt() { return static_cast<int32_t>(get_Percent()); }
        int32_t get_ValueInt() { return static_cast<int32_t>(Value); }

        float Value;
        float Total;
    };

    class ProgressBar final : public UiEventBehaviour
    {
        QUORAX_CLASS(ProgressBar, "", "ProgressBar", UiEventBehaviour)

    public:
        static constexpr const char* kPercentSuffix = "%";
        static constexpr int32_t kLabelWidth = 5;  // "   7%", " 100%"

        ProgressBar();
        void Start() override;
        void Update();
        float GetPercent();
        void SetPercent(float x);
        void AddPercent(float x);
        void SubtractPercent(float x);
        bool IsFull() { return Target->Value == Full->Value; }
        bool IsSettled() { return Shown == Target->Value; }
        float get_Shown() { return Shown; }
        void set_Shown(float value) { Shown = value; }
        void FireFull();
        void ShowWidth(float w);

        Ref<MorvaEngine::RectTransform> Fill;
        Ref<ProgressValue> Full;
        Ref<ProgressValue> Target;
        float Shown;
        Ref<MorvaEngine::UI::Text> Label;
        int32_t Speed;
        bool NotifyWhenFull;
        Ref<MorvaEngine::Events::MorvaEvent<>> OnFull;
        float Inset;
    };
}
