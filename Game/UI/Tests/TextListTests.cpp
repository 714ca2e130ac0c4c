// The text list, its items and the tip bubble on the fake engine's rect transforms, with
// items and clones built in code.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/UI/DialogTexts.h"
#include "Game/UI/ScrollingTextList.h"
#include "Game/UI/Tests/Support/TextListBuilder.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Collections/List.h"

using namespace game_test;
using game::ScrollingTextList;
using game::TextListItem;

QUORAX_REGISTER(game_test::SizedText, "TextListTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using B = TextListBuilder;
    // Calls are counted under this signature of Destroy, so the counts below are of requests to
    // destroy, not of objects already gone.
    constexpr const char* kDestroy = "MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)";

    class TextListTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // Objects the fake engine makes from here on carry a RectTransform, which the size
            // checks below rely on.
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
        }
        void TearDown() override
        {
            // The engine and the spatial fakes are shared between tests, so both are put back
            // before the base class closes down; otherwise the next test would inherit them.
            Engine().transformClass = nullptr;
            fake_engine::SpatialFakes::Get().Reset();
            GameTest::TearDown();
        }
    };

    TEST_F(TextListTest, SetRecordGrowsThePreferredHeightOnlyByWhatTheSecondTextExceedsTheBase)
    {
        // The preferred height starts at 30 and the second text is 15 high. That is under the base
        // of 20, so the first record leaves 30 as it is.
        Ref<TextListItem> item = B::Item(30.0f, 15.0f);
        EXPECT_EQ(item->BaseHeight, 20.0f);
        EXPECT_EQ(item->SetRecord(B::Record(-2, "fits")), 30.0f);
        EXPECT_EQ(game_test::Utf8(item->SecondText->get_text()), "fits");
        EXPECT_EQ(game_test::Utf8(item->KindLabel->get_text()), game::dialog_texts::kKindLabels[2]);
        // 26 is 6 over the base, so the height goes from 30 to 36. The next record adds its 6 to
        // the grown height, not to the first 30, which gives 42.
        Cast<SizedText>(item->SecondText)->height = 26.0f;
        EXPECT_EQ(item->SetRecord(B::Record(0, "taller")), 36.0f);
        EXPECT_EQ(item->SetRecord(B::Record(0, "taller again")), 42.0f);  // the difference once more
        // Without a first text or kind label the rest is still shown.
        item->KindLabel = nullptr;
        // A text of 10 is under the base: it adds nothing, and the growth of the earlier records
        // is not taken back.
        Cast<SizedText>(item->SecondText)->height = 10.0f;
        EXPECT_EQ(item->SetRecord(B::Record(0, "short")), 42.0f);
    }

    TEST_F(TextListTest, AnItemShownBeforeItStartedTakesItsBaseFirstAndItsLaterStartKeepsIt)
    {
        // A fresh clone gets its record before the engine starts it.
        Ref<TextListItem> item = B::Item(30.0f, 26.0f, false);
        item->Layout = nullptr;
        // With the base at 0, SetRecord has to measure it before it compares: 30 + (26 - 20) = 36.
        // Comparing against the 0 would add the whole 26 and give 56.
        item->BaseHeight = 0.0f;
        EXPECT_EQ(item->SetRecord(B::Record(0, "six over")), 36.0f);
        EXPECT_EQ(item->BaseHeight, 20.0f);
        // The rect is now 26 high. A Start that measured again would take 26 as the base, and
        // later texts would then grow the item by 6 too little.
        B::Rect(item->SecondTextRect->get_gameObject(), 100.0f, 26.0f);  // laid out to its text
        item->Start();
        EXPECT_EQ(item->BaseHeight, 20.0f);
    }

    TEST_F(TextListTest, KindsMinusFourToMinusOneHaveTheirLabelsAndEveryOtherKindTheFifth)
    {
        namespace t = game::dialog_texts;
        // The label index is the kind plus 4: -4 gives 0 and -1 gives 3. The kinds -5 and 0 lie
        // just outside that range on either side.
        const std::pair<int32_t, const char*> cases[] = { { -4, t::kKindLabels[0] }, { -3, t::kKindLabels[1] }, { -2, t::kKindLabels[2] },
                                                          { -1, t::kKindLabels[3] }, { 0, t::kOtherKindLabel },  { -5, t::kOtherKindLabel },
                                                          { 2, t::kOtherKindLabel } };
        for (const auto& [kind, label] : cases)
            EXPECT_EQ(Utf8(TextListItem::LabelForKind(kind)), label) << kind;
    }

    TEST_F(TextListTest, AFullListDropsItsOldestItemAndTheContentFollowsTheItems)
    {
        // The view is 300 by 100 and the list holds at most 3 items.
        Ref<ScrollingTextList> list = B::List(300.0f, 100.0f, 3);
        EXPECT_EQ(list->ViewWidth, 300.0f);
        EXPECT_EQ(list->ViewHeight, 100.0f);
        std::vector<Ref<TextListItem>> items;
        // One clone is prepared for each of the five AddRecord calls and they are used in this
        // order, so items[4] is the one that shows "e". Each counts 40 towards the content height.
        for (int i = 0; i < 5; ++i)
            items.push_back(B::NextClone(40.0f, 10.0f));
        list->AddRecord(B::Record(0, "a"));
        list->AddRecord(B::Record(0, "b"));
        // 80 fits the view: the content keeps the view's size.
        EXPECT_EQ(list->ContentHeight, 80.0f);
        EXPECT_EQ(list->Content->get_sizeDelta().y, 100.0f);
        list->AddRecord(B::Record(0, "c"));
        // Three items of 40 exceed the view's 100, so the content now takes their height while its
        // width stays that of the view.
        EXPECT_EQ(list->ContentHeight, 120.0f);
        EXPECT_EQ(list->Content->get_sizeDelta().y, 120.0f);
        EXPECT_EQ(list->Content->get_sizeDelta().x, 300.0f);
        // From here an added item of 40 is offset by a dropped one of 40, so the height stays at
        // 120.
        list->AddRecord(B::Record(0, "d"));
        list->AddRecord(B::Record(0, "e"));
        ASSERT_EQ(list->get_Count(), 3);
        EXPECT_EQ(list->ContentHeight, 120.0f);
        std::vector<std::string> shown;
        // Index 0 is the oldest record still held.
        for (int32_t i = 0; i < list->get_Count(); ++i)
            shown.push_back(Utf8(list->GetRecord(i)->secondText));
        EXPECT_EQ(shown, (std::vector<std::string>{ "c", "d", "e" }));
        EXPECT_EQ(fake_engine::Recorder().Count(kDestroy), 2u);  // the two oldest items' objects
        // The clones sit under the content at scale 1; the item's inner holder reads the record.
        EXPECT_EQ(items[4]->get_transform()->get_parent().Get(), list->Content.Get());
        EXPECT_EQ(items[4]->get_transform()->get_localScale().x, 1.0f);
        // The true takes in inactive children as well. Both holders must return the very record
        // object the list keeps, since pointers are compared, not contents.
        Ref<MorvaEngine::ArrayOf<MorvaEngine::Component>> holders = items[4]->get_gameObject()->GetComponentsInChildren(TypeOf<game::ParamNode>(), true);
        ASSERT_EQ(holders->get_Length(), 2);
        for (int32_t i = 0; i < holders->get_Length(); ++i)
            EXPECT_EQ(Cast<game::ParamNode>(holders->at(i))->GetValue().Get(), list->GetRecord(2).Get());
        // Clear destroys every item and reads the view size again.
        list->Clear();
        EXPECT_EQ(list->get_Count(), 0);
        EXPECT_EQ(list->ContentHeight, 0.0f);
        // The recorder was not reset in between: 2 items dropped for room plus the 3 that Clear
        // removes.
        EXPECT_EQ(fake_engine::Recorder().Count(kDestroy), 5u);
    }

    TEST_F(TextListTest, ATipBubbleSizesToItsTextAndHidesOnTheFirstFrameAfterItsDuration)
    {
        for (bool right : { true, false })
        {
            SCOPED_TRACE(right ? "right" : "left");
            Ref<game::TipBubble> bubble = B::Add<game::TipBubble>(B::Object("bubble"));
            EXPECT_EQ(bubble->Duration, 2.5f);
            Ref<MorvaEngine::UI::Image> background = B::Add<MorvaEngine::UI::Image>(B::Object("background", bubble->get_gameObject()));
            // The background's width of 20 is replaced by the label's 40 plus 10, while its height
            // of 30 is kept.
            B::Rect(background->get_gameObject(), 20.0f, 30.0f);
            Ref<SizedText> label = B::Add<SizedText>(B::Object("label", background->get_gameObject()));
            label->width = 40.0f;
            bubble->Background = background;
            bubble->Label = label;
            bubble->ExtendsRight = right;
            // The clock is set before Show, because the duration counts from the time at which the
            // bubble is shown.
            Engine().realtimeSinceStartup = 100.0f;
            bubble->Show(QUORAX_STR("hello"), 2.5f);
            EXPECT_EQ(Utf8(label->get_text()), "hello");
            const MorvaEngine::Vector2 size = background->get_rectTransform()->get_sizeDelta();
            EXPECT_EQ(size.x, 50.0f);
            EXPECT_EQ(size.y, 30.0f);
            // The shift is half the new width of 50, with its sign taken from the direction. The
            // label moves the opposite way by half its own width of 40.
            EXPECT_EQ(background->get_transform()->get_localPosition().x, right ? 25.0f : -25.0f);
            EXPECT_EQ(label->get_transform()->get_localPosition().x, right ? -20.0f : 20.0f);
            EXPECT_TRUE(background->get_gameObject()->get_activeSelf());
            // The times run forward on one bubble. At 102.5 exactly 2.5 seconds have passed and it
            // still shows, so the limit itself counts as visible. Both 102.5 and 102.5625 are
            // exact as floats, which keeps rounding out of this edge.
            for (const auto& [at, visible] : { std::pair{ 102.4f, true }, std::pair{ 102.5f, true }, std::pair{ 102.5625f, false } })
            {
                Engine().realtimeSinceStartup = at;
                bubble->Update();
                EXPECT_EQ(bubble->Visible, visible) << at;
                EXPECT_EQ(background->get_gameObject()->get_activeSelf(), visible) << at;
            }
        }
    }
}
