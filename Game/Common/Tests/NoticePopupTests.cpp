// The stacked notice popup: alpha caps by stack position, the real-time fade and rise, the
// label width, the line height measured from the popup's rect, and a fade time of zero.
#include "Game/Tests/GameTestSupport.h"

#include <cmath>

#include "Game/Common/Services/NoticePopup.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace notice_popup_tests
{

using namespace game_test;

namespace
{
    // A text whose preferred width the test sets.
    class PopupText final : public MorvaEngine::UI::Text
    {
        QUORAX_CLASS(PopupText, "", "NoticePopupTestText", MorvaEngine::UI::Text)

    public:
        PopupText() {}
        // The override fixes the measurement the popup sizes its label from, so the expected
        // widths don't hang on a font: a width of 100 gives a label 250 wide.
        float get_preferredWidth() override { return width; }
        float width;
    };

    // This string is the key for queueing the clone that Instantiate returns and for counting
    // clone calls, so it must match the recorded signature exactly.
    constexpr const char* kCloneSingle = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";
    constexpr const char* kDestroy = "MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)";
    // The objects destroyed so far, by name.
    std::vector<std::string> Destroyed()
    {
        // Each string is the whole argument list of one call, the object's printed form and then
        // the delay, as in "<GameObject>, 0", in the order of the calls.
        std::vector<std::string> names;
        for (const fake_engine::RecordedCall& call : fake_engine::Recorder().Of(kDestroy))
            names.push_back(call.args);
        return names;
    }

    class NoticePopupTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // This must come before the first AddScript, since the casts to RectTransform here and
            // in Entry need objects created with that class of transform.
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
            popup = AddScript<game::NoticePopup>("Popup");
            // The height of 30 is what the popup measures as its line height; with three visible
            // lines it gives a rise of 90.
            Cast<MorvaEngine::RectTransform>(popup->get_transform())->set_sizeDelta(MorvaEngine::Vector2(400.0f, 30.0f));
            // Show does nothing without a prefab, so the tests need one even though the clones
            // they see are queued by hand.
            popup->entryPrefab = Entry(1.0f);
            popup->duration = 2.0f;
        }
        void TearDown() override
        {
            Engine().transformClass = nullptr;
            GameTest::TearDown();
        }
        // A label of 20 units' height at that alpha, its text 100 units wide.
        Ref<game::NoticePopupEntry> Entry(float alpha)
        {
            Ref<game::NoticePopupEntry> entry = AddScript<game::NoticePopupEntry>("Entry");
            Ref<PopupText> text = AddScriptTo<PopupText>(entry->get_gameObject());
            text->width = 100.0f;
            text->set_color(MorvaEngine::Color(1.0f, 1.0f, 1.0f, alpha));
            entry->text = text;
            // The width of 10 is a placeholder that Show replaces, while the height of 20 must
            // survive it.
            Cast<MorvaEngine::RectTransform>(entry->get_transform())->set_sizeDelta(MorvaEngine::Vector2(10.0f, 20.0f));
            return entry;
        }
        // Shows a text; the clone Instantiate hands out is a fresh opaque label, started.
        Ref<game::NoticePopupEntry> Show(const char* text)
        {
            // The clone has to exist and be queued before popup->Show asks for it. Start is called
            // by hand, and only after the popup has filled in the entry.
            Ref<game::NoticePopupEntry> clone = Entry(1.0f);
            fake_engine::Recorder().QueueObjectResult(kCloneSingle, clone.GetObject());
            popup->Show(Ref<System::String>(QuoraxStringNew(text)));
            clone->Start();
            return clone;
        }
        static float Alpha(const Ref<game::NoticePopupEntry>& entry) { return entry->text->get_color().a; }

        Ref<game::NoticePopup> popup;
    };

    TEST_F(NoticePopupTest, FourTextsInOneFrameAreCappedByPositionAndTheFourthGoesAtTheNextPass)
    {
        // shown[] runs from oldest to newest, while the popup's list runs from newest to oldest,
        // so shown[i] sits at list index 3 - i.
        Ref<game::NoticePopupEntry> shown[4];
        for (int i = 0; i < 4; ++i)
            shown[i] = Show("notice");
        // Newest first: 1, 2/3, 1/3 and 0.
        EXPECT_FLOAT_EQ(Alpha(shown[3]), 1.0f);
        // The cap falls by a third for each newer label: 1 - position / 3, so position 1 gives 2/3
        // and position 3 gives 0.
        EXPECT_FLOAT_EQ(Alpha(shown[2]), 2.0f / 3.0f);
        EXPECT_FLOAT_EQ(Alpha(shown[1]), 1.0f / 3.0f);
        // At most zero rather than equal to it, because the float arithmetic of the cap may land a
        // hair below.
        EXPECT_LE(Alpha(shown[0]), 0.0f);
        ASSERT_EQ(popup->entries->get_Count(), 4);
        EXPECT_EQ(popup->entries->get_Item(0).Get(), shown[3].Get());

        // Show only dims the fourth label; it stays in the list until this pass finds its alpha
        // used up, then removes and destroys it.
        popup->Update();
        ASSERT_EQ(popup->entries->get_Count(), 3);
        EXPECT_EQ(popup->entryCount, 4);  // as the pass found them
        // One destroy call, for the label's GameObject and not just its component, with no delay.
        EXPECT_EQ(Destroyed(), (std::vector<std::string>{ "<GameObject>, 0" }));
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(popup->entries->get_Item(3 - i).Get(), shown[i].Get());
    }

    TEST_F(NoticePopupTest, ALabelAlreadyFainterThanItsCapKeepsItsAlpha)
    {
        // Built without the Show helper, which would hand out an opaque label.
        Ref<game::NoticePopupEntry> faint = Entry(0.25f);
        fake_engine::Recorder().QueueObjectResult(kCloneSingle, faint.GetObject());
        popup->Show(QUORAX_STR("faint"));
        Show("next");
        // The second text pushes this label to position 1. The cap is an upper limit, so the
        // smaller of 0.25 and 2/3 wins; assigning the cap outright would make a faded label
        // brighten again.
        EXPECT_FLOAT_EQ(Alpha(faint), 0.25f);  // under its cap of 2/3
    }

    TEST_F(NoticePopupTest, ShowSizesTheLabelParentsItAndHandsItTheFade)
    {
        Ref<game::NoticePopupEntry> entry = Show("Seat taken");
        EXPECT_EQ(Utf8(entry->text->get_text()), "Seat taken");
        Ref<MorvaEngine::RectTransform> rect = Cast<MorvaEngine::RectTransform>(entry->get_transform());
        // The margin is 150, added to the preferred width of 100.
        EXPECT_EQ(rect->get_sizeDelta().x, 250.0f);  // the text's 100 and the margin
        EXPECT_EQ(rect->get_sizeDelta().y, 20.0f);
        EXPECT_EQ(entry->duration, 2.0f);
        // Taken from the popup's own rect, 30 high, and not from the label's height of 20.
        EXPECT_EQ(popup->lineHeight, 30.0f);
        EXPECT_EQ(entry->rise, 90.0f);  // three lines
        // The recorded arguments name only types, so the native parent is compared to prove which
        // two objects were joined.
        EXPECT_EQ(Engine().NativeOf(entry->get_gameObject())->parent, Engine().NativeOf(popup->get_gameObject()));
        EXPECT_EQ(fake_engine::Recorder().Last("MorvaEngine.Transform::SetParent(MorvaEngine.Transform,System.Boolean)")->args,
                  "<RectTransform>, <RectTransform>, 0");
    }

    TEST_F(NoticePopupTest, ALabelFadesAndRisesOverItsDurationOfRealTimeWhateverTheTimeScale)
    {
        // With scaled time stopped, the fade can only advance by reading realtimeSinceStartup.
        Engine().timeScale = 0.0f;
        Engine().realtimeSinceStartup = 10.0f;
        Ref<game::NoticePopupEntry> entry = Show("fading");
        // One of the two seconds has passed, so progress is 0.5: alpha 1 - 0.5 and height 90 * 0.5
        // = 45.
        Engine().realtimeSinceStartup = 11.0f;
        entry->Update();
        EXPECT_FLOAT_EQ(Alpha(entry), 0.5f);
        EXPECT_FLOAT_EQ(entry->get_transform()->get_localPosition().y, 45.0f);
        Engine().realtimeSinceStartup = 12.0f;
        entry->Update();
        EXPECT_EQ(Alpha(entry), 0.0f);
        EXPECT_FLOAT_EQ(entry->get_transform()->get_localPosition().y, 90.0f);  // rise = lineHeight * maxVisible
        // The entry's Update only fades and moves it. Taking it off the list and destroying it is
        // left to the popup's Update.
        ASSERT_EQ(popup->entries->get_Count(), 1);
        EXPECT_TRUE(Destroyed().empty());
        popup->Update();
        EXPECT_EQ(popup->entries->get_Count(), 0);
        EXPECT_EQ(Destroyed().size(), 1u);
    }

    TEST_F(NoticePopupTest, APopupOfNoHeightMeasuresAgainAtEveryShowAndItsLabelsDoNotRise)
    {
        // A line height of 0 doubles as "not measured yet", so a popup without a height never
        // settles on a value.
        Cast<MorvaEngine::RectTransform>(popup->get_transform())->set_sizeDelta(MorvaEngine::Vector2(400.0f, 0.0f));
        Ref<game::NoticePopupEntry> first = Show("a");
        EXPECT_EQ(popup->lineHeight, 0.0f);
        Cast<MorvaEngine::RectTransform>(popup->get_transform())->set_sizeDelta(MorvaEngine::Vector2(400.0f, 25.0f));
        Ref<game::NoticePopupEntry> second = Show("b");
        // The rise is worked out when a label is shown, as 0 * 3 here, and the later measurement
        // doesn't reach back to this label.
        EXPECT_EQ(first->rise, 0.0f);
        EXPECT_EQ(popup->lineHeight, 25.0f);  // measured again, as it was still 0
        EXPECT_EQ(second->rise, 75.0f);
    }

    TEST_F(NoticePopupTest, AFadeTimeOfZeroFadesAtOnceWithoutANaN)
    {
        popup->duration = 0.0f;
        Engine().realtimeSinceStartup = 5.0f;
        Ref<game::NoticePopupEntry> entry = Show("at once");
        entry->Update();  // no time has passed: 0 / 0 without the guard
        // A fade without length counts as finished, so the popup's next pass removes the label
        // like any other faded one.
        EXPECT_EQ(Alpha(entry), 0.0f);
        EXPECT_FALSE(std::isnan(entry->get_transform()->get_localPosition().y));
        popup->Update();
        EXPECT_EQ(popup->entries->get_Count(), 0);
    }

    TEST_F(NoticePopupTest, WithoutAPrefabShowDoesNothing)
    {
        popup->entryPrefab = nullptr;
        popup->Show(QUORAX_STR("lost"));
        EXPECT_EQ(popup->entries->get_Count(), 0);
        // Show gives up before it clones, so no stray object is left behind.
        EXPECT_EQ(fake_engine::Recorder().Count(kCloneSingle), 0u);
    }

    TEST_F(NoticePopupTest, DestroyEntryIgnoresNullAndDestroyedEntries)
    {
        game::NoticePopup::DestroyEntry(nullptr);
        Ref<game::NoticePopupEntry> entry = Entry(1.0f);
        game::NoticePopup::DestroyEntry(entry);
        EXPECT_EQ(Destroyed().size(), 1u);
        // The reference is still non-null after this, but its engine object is gone. The count
        // staying at 1 shows that DestroyEntry tells the two apart and asks for no second destroy.
        Engine().Destroy(entry);
        game::NoticePopup::DestroyEntry(entry);
        EXPECT_EQ(Destroyed().size(), 1u);
    }
}

}  // namespace notice_popup_tests

// PopupText lives in an unnamed namespace, which this qualified name can reach only from within
// the same source file, so the registration has to stay here.
QUORAX_REGISTER(notice_popup_tests::PopupText, "NoticePopupTests.dll")
{
    QUORAX_CONSTRUCTOR();
}
