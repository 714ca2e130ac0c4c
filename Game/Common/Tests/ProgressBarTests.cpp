// The animated progress bar: the fill reaching its target at Speed, halves-to-even
// percentages, the padded label, clamped additions and OnFull raised once.
#include "Game/Tests/GameTestSupport.h"

#include <string>

#include "Game/Common/ProgressBar.h"
#include "Managed/Api/Events/MorvaAction.h"
#include "Managed/Api/Events/MorvaEvent.h"
#include "Managed/UI/Widgets/Text.h"

namespace progress_bar_tests
{
    using namespace game_test;
    using MorvaEngine::Rect;

    // Runs the bar against faked rectangles and a fixed frame time, so each expected width can be
    // worked out by hand. Setting or adding a percentage changes only the target, kept in pixels
    // of the fill's full width; Update then moves the shown width towards it. MakeBar must finish
    // its wiring before it calls Start, and RunFor stands in for the frame loop. Percentages are
    // read from the target, so they change at once, while the shown width lags behind.
    class ProgressBarTest : public GameTest
    {
    protected:
        // A 300-pixel fill in a 320-pixel bar, 100 pixels a second.
        Ref<game::ProgressBar> MakeBar(bool withLabel = true)
        {
            Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject("Bar");
            // The bar is 20 pixels wider than the fill, 10 on either side, which is the Inset the
            // first test expects.
            fake_engine::SpatialFakes::Get().SetRect(Engine().AddComponent(go, ClassOf<MorvaEngine::RectTransform>()), Rect(0, 0, 320, 20));
            Ref<MorvaEngine::GameObject> fill = Engine().CreateGameObject("Fill", go);
            Ref<MorvaEngine::Component> fillRect = Engine().AddComponent(fill, ClassOf<MorvaEngine::RectTransform>());
            fake_engine::SpatialFakes::Get().SetRect(fillRect, Rect(0, 0, 300, 20));
            Ref<game::ProgressBar> bar = AddScriptTo<game::ProgressBar>(go);
            bar->Fill = Cast<MorvaEngine::RectTransform>(fillRect);
            if (withLabel)
                bar->Label = AddScriptTo<MorvaEngine::UI::Text>(Engine().CreateGameObject("Label", go));
            bar->Speed = 100;
            // Comes last because the rectangles, Fill, Label and Speed have to be in place; the
            // inset and the "0%" label are checked straight after it.
            bar->Start();
            return bar;
        }
        static void RunFor(Ref<game::ProgressBar> bar, float seconds, int32_t frames)
        {
            // Splits the time evenly: one second over 10 frames is 0.1 a frame, or 10 pixels at
            // Speed 100.
            fake_engine::FakeEngine::Get().deltaTime = seconds / static_cast<float>(frames);
            for (int32_t i = 0; i < frames; ++i)
                bar->Update();
        }
        static std::string LabelText(Ref<game::ProgressBar> bar) { return Utf8(bar->Label->get_text()); }
    };

    TEST_F(ProgressBarTest, HalfTheBarIsReachedAfterItsWidthOverSpeed)
    {
        Ref<game::ProgressBar> bar = MakeBar();
        EXPECT_FLOAT_EQ(bar->Inset, 10.0f);
        // The number is padded to four characters before the percent sign, so the label keeps its
        // length from 0 to 100.
        EXPECT_EQ(LabelText(bar), "   0%");
        bar->SetPercent(50.0f);
        EXPECT_FLOAT_EQ(bar->Target->Value, 150.0f);
        RunFor(bar, 1.0f, 10);
        // One second covers 100 of the 150 pixels. The next would reach 200 but is held at 150.
        EXPECT_FLOAT_EQ(bar->get_Shown(), 100.0f);
        EXPECT_FALSE(bar->IsSettled());
        RunFor(bar, 1.0f, 10);  // never past the target
        EXPECT_FLOAT_EQ(bar->get_Shown(), 150.0f);
        EXPECT_TRUE(bar->IsSettled());
        EXPECT_FLOAT_EQ(bar->Fill->get_sizeDelta().x, 150.0f);
        // The pivot term keeps the fill's left edge at the inset whatever the pivot is: with a
        // pivot of 0.5, x would be 10 + 75 = 85.
        EXPECT_FLOAT_EQ(bar->Fill->get_anchoredPosition().x, 10.0f + 150.0f * bar->Fill->get_pivot().x);
        // And back down.
        bar->SubtractPercent(80.0f);
        // 50 less 80 is held at 0, and is reported before a single frame has run.
        EXPECT_FLOAT_EQ(bar->GetPercent(), 0.0f);
        RunFor(bar, 2.0f, 4);
        EXPECT_FLOAT_EQ(bar->get_Shown(), 0.0f);
    }

    TEST_F(ProgressBarTest, PercentagesRoundHalvesToEven)
    {
        Ref<game::ProgressBar> bar = MakeBar();
        struct Case
        {
            float width;
            float percent;
            const char* label;
        };
        // 37.5 of 300 is 12.5 percent and goes down to 12, while 40.5 is 13.5 and goes up to 14.
        // Rounding halves up would fail the first, cutting off the fraction the second.
        const Case cases[] = { { 37.5f, 12.0f, "  12%" }, { 40.5f, 14.0f, "  14%" }, { 21.0f, 7.0f, "   7%" }, { 300.0f, 100.0f, " 100%" } };
        for (const Case& c : cases)
        {
            bar->Target->Value = c.width;
            EXPECT_FLOAT_EQ(bar->GetPercent(), c.percent) << c.width;
            bar->ShowWidth(c.width);
            EXPECT_EQ(LabelText(bar), c.label) << c.width;
        }
        // Without a label only the fill is sized.
        Ref<game::ProgressBar> bare = MakeBar(false);
        bare->ShowWidth(30.0f);
        EXPECT_FLOAT_EQ(bare->Fill->get_sizeDelta().x, 30.0f);
    }

    TEST_F(ProgressBarTest, AddingAndSettingClampToTheBar)
    {
        Ref<game::ProgressBar> bar = MakeBar();
        bar->SetPercent(90.0f);
        bar->AddPercent(30.0f);
        EXPECT_FLOAT_EQ(bar->GetPercent(), 100.0f);
        // No frame has run since the target was set, so being full is a matter of the target, not
        // of the shown width.
        EXPECT_TRUE(bar->IsFull());
        bar->SetPercent(-20.0f);
        EXPECT_FLOAT_EQ(bar->Target->Value, 0.0f);
        bar->SetPercent(250.0f);
        EXPECT_FLOAT_EQ(bar->Target->Value, 300.0f);
    }

    TEST_F(ProgressBarTest, OnFullIsRaisedOnceWhenTheBarFills)
    {
        Ref<game::ProgressBar> bar = MakeBar();
        bar->NotifyWhenFull = true;
        static int s_Fulls;
        // The counter is static so the listener can reach it without a capture, and is therefore
        // zeroed for repeated runs.
        s_Fulls = 0;
        bar->OnFull->AddListener(MorvaEngine::Events::MorvaAction<>::Create([] { ++s_Fulls; }));
        bar->SetPercent(100.0f);
        RunFor(bar, 2.0f, 4);
        // Four frames of 50 pixels show 200 of 300, so nothing is raised yet although the target
        // is already full. The next run fills the bar in two frames, and its other two must not
        // raise the event again.
        EXPECT_EQ(s_Fulls, 0);
        RunFor(bar, 2.0f, 4);
        EXPECT_EQ(s_Fulls, 1);
        bar->SetPercent(100.0f);
        RunFor(bar, 1.0f, 4);
        EXPECT_EQ(s_Fulls, 1);
    }
}
