/*
 * Animates a bar's fill towards a target, with all lengths kept in pixels and percentages worked
 * out from the full width. Start measures that width and creates Full and Target, so the percent
 * methods work only after it. Setting a percentage moves just the target; Update then moves Shown
 * towards it frame by frame and redraws the fill and label through ShowWidth.
 */
#include "Game/Common/ProgressBar.h"

#include "Game/Common/GameText.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Events/MorvaEvent.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Math.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    namespace
    {
        // Halves to even, as the label and GetPercent read it.
        int32_t ProgressBarRound(float percent) { return static_cast<int32_t>(System::Math::Round(static_cast<double>(percent))); }
    }

    // Created here and not in Start, so listeners can be added before the bar starts.
    ProgressBar::ProgressBar() { OnFull = New<MorvaEngine::Events::MorvaEvent<>>(); }

    void ProgressBar::Start()
    {
        UiEventBehaviour::Start();
        const float width = Fill->get_rect().get_width();
        Full = New<ProgressValue>(0.0f, width);
        Target = New<ProgressValue>(width, 0.0f);
        Ref<MorvaEngine::RectTransform> own = GetComponent<MorvaEngine::RectTransform>();
        // Half the spare width: an object 220 wide with a fill of 200 gives an inset of 10.
        // ShowWidth needs both this and Full, so it is called last.
        Inset = (own->get_rect().get_width() - width) * 0.5f;
        ShowWidth(0.0f);
    }

    float ProgressBar::GetPercent() { return static_cast<float>(ProgressBarRound(Target->Value / Full->Value * 100.0f)); }

    void ProgressBar::SetPercent(float x)
    {
        Target->Value = x * Full->Value / 100.0f;
        // The limits are tested on the rounded percentage. With a full width of 200,
        // SetPercent(120) first stores 240, reads back 120 and calls itself with 100, which stores
        // 200; the second call goes no deeper.
        if (GetPercent() < 0.0f)
            SetPercent(0.0f);
        else if (GetPercent() > 100.0f)
            SetPercent(100.0f);
    }

    void ProgressBar::AddPercent(float x)
    {
        // Adds to the rounded percentage, so a fraction in the old target is lost: 12.5 reads as
        // 12, and adding 5 gives 17.
        SetPercent(GetPercent() + x);
        if (GetPercent() > 100.0f)
            SetPercent(100.0f);
    }

    void ProgressBar::SubtractPercent(float x)
    {
        SetPercent(GetPercent() - x);
        if (GetPercent() < 0.0f)
            SetPercent(0.0f);
    }

    void ProgressBar::FireFull() { OnFull->Invoke(); }

    void ProgressBar::ShowWidth(float w)
    {
        // The label is optional; without one only the fill is resized.
        if (MorvaEngine::Object::op_Implicit(Label))
        {
            Ref<System::String> text = System::String::Concat(System::ToString(ProgressBarRound(w / Full->Value * 100.0f)), Text(kPercentSuffix));
            Label->set_text(text->PadLeft(kLabelWidth));
        }
        Fill->SetInsetAndSizeFromParentEdge(MorvaEngine::RectTransform::Edge::Left, Inset, w);
    }

    void ProgressBar::Update()
    {
        const float t = Target->Value;
        if (Shown == t)
            return;
        const float move = MorvaEngine::Time::get_deltaTime() * static_cast<float>(Speed);
        // Min and Max stop the step at the target: falling from 50 to 45 with a step of 10 gives
        // 45, not 40. Landing exactly on it is what lets the equality tests here and above
        // succeed.
        Shown = Shown < t ? System::Math::Min(Shown + move, t) : System::Math::Max(Shown - move, t);
        Shown = System::Math::Max(0.0f, System::Math::Min(Shown, Full->Value));
        ShowWidth(Shown);
        // Once the bar has arrived, the next frame returns early, so the event is not repeated
        // while the bar rests at full.
        if (NotifyWhenFull && Shown == t && IsFull())
            FireFull();
    }
}

QUORAX_REGISTER(game::ProgressValue, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(float, float);
    QUORAX_FIELD(Value);
    QUORAX_FIELD(Total);
    QUORAX_METHOD(get_Ratio);
    QUORAX_METHOD(get_Percent);
    QUORAX_METHOD(get_PercentInt);
    QUORAX_METHOD(get_ValueInt);
}
QUORAX_REGISTER(game::ProgressBar, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(Fill);
    QUORAX_FIELD(Full);
    QUORAX_FIELD(Target);
    QUORAX_FIELD(Shown);
    QUORAX_FIELD(Label);
    QUORAX_FIELD(Speed);
    QUORAX_FIELD(NotifyWhenFull);
    QUORAX_FIELD(OnFull);
    QUORAX_FIELD(Inset);
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
    QUORAX_METHOD(GetPercent);
    QUORAX_METHOD(SetPercent);
    QUORAX_METHOD(AddPercent);
    QUORAX_METHOD(SubtractPercent);
    QUORAX_METHOD(IsFull);
    QUORAX_METHOD(IsSettled);
    QUORAX_METHOD(get_Shown);
    QUORAX_METHOD(set_Shown);
    QUORAX_METHOD(FireFull);
    QUORAX_METHOD(ShowWidth);
}
