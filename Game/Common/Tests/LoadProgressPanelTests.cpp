// The content loading panel over the loader's statics: progress figures (no total, more
// remaining than total, rounding, the item name), the finish paths by status kind, the first
// run marker read through the host, and the tip rotation on real time.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Common/GameRoot.h"
#include "Game/UI/LoadProgressPanel.h"
#include "Game/Common/Panels/PanelTexts.h"
#include "Game/Common/Services/ContentLoader.h"
#include "Game/UI/ResourceService.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/IO/File.h"

namespace load_progress_panel_tests
{
    using namespace game_test;
    // Copies up to the first null character, since the text is passed as a C string.
    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }
    using game::ContentLoader;
    using game::ContentLoadTotals;
    using game::LoadProgressPanel;
    using MorvaEngine::UI::Image;
    using MorvaEngine::UI::Text;
    namespace texts = game::load_panel_texts;

    // The recorder's name for the integer draw. The tip test sets its result, so that the starting
    // tip is known.
    constexpr const char* kIntDraw = "MorvaEngine.Random::RandomRangeInt(System.Int32,System.Int32)";

    // What the host answers for the marker file: a text, none, or an error.
    enum class Marker { Text, Empty, Missing, Raises };
    // A global because Host is a plain function without a fixture to read from; a test sets it
    // before the panel asks for the marker.
    Marker g_Marker = Marker::Missing;

    // Stands in for the host and looks at the operation alone; the two argument arrays are
    // ignored, so the path that is read is not checked here.
    Ref<System::Object> Host(int32_t op, game::ObjectArray, game::ObjectArray)
    {
        // Other operations get null, so just the file read depends on g_Marker.
        if (op != game::BaseFun::kOpReadFile)
            return nullptr;
        Ref<game::FileData> data = New<game::FileData>();
        switch (g_Marker)
        {
            case Marker::Text: data->text = QUORAX_STR("1"); return data;
            case Marker::Empty: data->text = QUORAX_STR(""); return data;
            // A reply does arrive, but its text was never set; this differs from Empty, where the
            // text is set and has no characters.
            case Marker::Missing: return data;
            // The last case needs no break because Throw does not return.
            case Marker::Raises: Throw(New<System::IO::FileNotFoundException>(QUORAX_STR("no marker")));
        }
        return nullptr;
    }

    class LoadProgressPanelTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();
            // The loader keeps its totals and events in statics, so they are cleared before the
            // panel is made and again in TearDown, where the panel's subscriptions have to go too.
            ContentLoader::Reset();
            game::BaseFun::hostHandler = game::HostHandler::Create(&Host);
            g_Marker = Marker::Missing;
            panel = AddScript<LoadProgressPanel>("Panel");
            // Index 0 shows the overall share and index 1 the current item's; the tests read them
            // in that order.
            panel->bars = Array<Ref<Image>>::New(2);
            panel->bars->at(0) = AddScript<Image>("Overall");
            panel->bars->at(1) = AddScript<Image>("Item");
            panel->labels = Array<Ref<Text>>::New(1);
            panel->labels->at(0) = AddScript<Text>("Percent");
            panel->doneObject = Engine().CreateGameObject("Done");
            panel->busyObject = Engine().CreateGameObject("Busy");
            panel->errorLabel = AddScript<Text>("Error");
            panel->statusLabel = AddScript<Text>("Status");
            panel->tipLabel = AddScript<Text>("Tip");
        }
        void TearDown() override
        {
            ContentLoader::Reset();
            fake_engine::SettingsFakes::Get().Reset();
            game::BaseFun::hostHandler = nullptr;
            // Start stores the panel in this static, which would keep it alive after its test.
            LoadProgressPanel::Instance = nullptr;
            game::GameRoot::SetInstanceForTests(nullptr);
            panel = nullptr;
            GameTest::TearDown();
        }
        std::string Percent() { return Utf8(panel->labels->at(0)->get_text()); }
        bool Active(Ref<MorvaEngine::GameObject> o) { return o->get_activeSelf(); }

        Ref<LoadProgressPanel> panel;
    };

    TEST_F(LoadProgressPanelTest, ProgressWithoutATotalChangesNothing)
    {
        // Recognisable starting values, so that a write of any kind shows up, even one of an empty
        // text or a zero fill.
        panel->labels->at(0)->set_text(QUORAX_STR("before"));
        panel->bars->at(0)->set_fillAmount(0.25f);
        // Items and a path are set but totalCount stays as Reset left it. The missing total has to
        // stop the update before the item name is taken from the path.
        ContentLoader::remainingCount = 3;
        ContentLoader::currentPath = QUORAX_STR("a/b.pak");
        // The arguments carry nothing of use: the figures come from the loader's statics.
        panel->OnProgress(nullptr, 0.0f);
        EXPECT_EQ(Percent(), "before");
        EXPECT_FLOAT_EQ(panel->bars->at(0)->get_fillAmount(), 0.25f);
        EXPECT_TRUE(panel->currentItem.Get() == nullptr);
    }

    TEST_F(LoadProgressPanelTest, ProgressFiguresAreRoundedAndPassedOnAsComputed)
    {
        // Two of three are done: 2 / 3 = 0.6667, rounded to 0.67 for the bar and to 67% for the
        // label.
        ContentLoader::totalCount = 3;
        ContentLoader::remainingCount = 1;
        // The folders are dropped and the name is cut at its first dot, so ".v2.pak" goes and
        // "hall_set" stays.
        ContentLoader::currentPath = QUORAX_STR("bundles/tables/hall_set.v2.pak");
        ContentLoader::currentProgress = 0.4f;
        panel->OnProgress(nullptr, 0.0f);
        EXPECT_EQ(Utf8(panel->currentItem), "hall_set");
        EXPECT_FLOAT_EQ(panel->bars->at(1)->get_fillAmount(), 0.4f);
        EXPECT_FLOAT_EQ(panel->bars->at(0)->get_fillAmount(), 0.67f);
        EXPECT_EQ(Percent(), std::string(texts::kUpdatePrefix) + "67%");

        // No current path: the overall percentage, rounded; the item name stays; a name
        // without the end separator is taken whole.
        ContentLoader::currentPath = nullptr;
        // 12.345 percent is 0.12345 as a share, rounded to 0.12 for the item's bar.
        ContentLoadTotals::overallPercent = 12.345f;
        panel->OnProgress(nullptr, 0.0f);
        EXPECT_FLOAT_EQ(panel->bars->at(1)->get_fillAmount(), 0.12f);
        EXPECT_EQ(Utf8(panel->currentItem), "hall_set");
        ContentLoader::currentPath = QUORAX_STR("top/plain");
        panel->OnProgress(nullptr, 0.0f);
        EXPECT_EQ(Utf8(panel->currentItem), "plain");

        // More remaining than total: a negative fill (the image clamps it, the label shows it).
        panel->isFirstRun = true;
        // (2 - 3) / 2 = -0.5, which the label shows as -50%. isFirstRun set above selects the
        // other prefix.
        ContentLoader::totalCount = 2;
        ContentLoader::remainingCount = 3;
        panel->OnProgress(nullptr, 0.0f);
        EXPECT_EQ(Percent(), std::string(texts::kFirstRunPrefix) + "-50%");
        EXPECT_FLOAT_EQ(panel->bars->at(0)->get_fillAmount(), 0.0f);
        // Negative remaining counts as none left.
        ContentLoader::remainingCount = -4;
        panel->OnProgress(nullptr, 0.0f);
        EXPECT_EQ(Percent(), std::string(texts::kFirstRunPrefix) + "100%");
    }

    TEST_F(LoadProgressPanelTest, FinishPathsByStatusKind)
    {
        // Finishing switches the game root on or off, so an instance must be registered first.
        Ref<game::GameRoot> root = AddScript<game::GameRoot>("Root");
        game::GameRoot::SetInstanceForTests(root);
        struct Case
        {
            const char* status;
            bool ok, shownBefore;
            bool statusShown, busyShown, errorShown, shownAfter, doneShown;
        };
        // The cases keep bare pointers into these strings, so the strings have to outlive the
        // table.
        const std::string a = std::string(texts::kStatusPrefixA) + "x";
        const std::string b = std::string(texts::kStatusPrefixB) + "x";
        // The first five characters of the kind A prefix; an incomplete prefix must not count as
        // kind A.
        const std::string shortA = std::string(texts::kStatusPrefixA).substr(0, 5);
        const Case cases[] = {
            { a.c_str(), true, false, true, false, false, false, false },     // kind A: the status, panel stays down
            { b.c_str(), true, true, false, true, false, true, false },       // kind B while shown: done hidden, shown again
            { "other", true, true, false, true, false, true, true },          // neither: done shown, panel up
            { shortA.c_str(), true, false, false, true, false, true, false }, // too short for kind A
            { "other", false, false, false, false, true, true, false },       // failure: the error label
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.status + std::string(c.ok ? " ok" : " failed"));
            panel->shown = c.shownBefore;
            // All cases share one panel, so what an earlier case left is overwritten first. The
            // bar gets 0.5 so that its return to 0 after a success can be seen.
            panel->doneObject->SetActive(false);
            panel->bars->at(0)->set_fillAmount(0.5f);
            panel->OnFinished(S(c.status), c.ok);
            EXPECT_EQ(Active(panel->statusLabel->get_gameObject()), c.statusShown);
            EXPECT_EQ(Active(panel->busyObject), c.busyShown);
            EXPECT_EQ(Active(panel->errorLabel->get_gameObject()), c.errorShown);
            EXPECT_EQ(panel->shown, c.shownAfter);
            EXPECT_EQ(Active(panel->doneObject), c.doneShown);
            // The root is enabled exactly when the panel is down: the kind A case leaves the panel
            // hidden and the root running.
            EXPECT_EQ(root->get_enabled(), !c.shownAfter);
            if (c.ok)
                EXPECT_FLOAT_EQ(panel->bars->at(0)->get_fillAmount(), 0.0f);
            else
                EXPECT_EQ(Utf8(panel->errorLabel->get_text()), texts::kFailureText);
        }
    }

    TEST_F(LoadProgressPanelTest, StartSubscribesAndTheStageHidesThePanel)
    {
        // Set before Start, which reads the marker into isFirstRun; that in turn picks the update
        // prefix expected below.
        g_Marker = Marker::Text;
        panel->Start();
        EXPECT_FALSE(panel->isFirstRun);
        EXPECT_EQ(LoadProgressPanel::Instance.Get(), panel.Get());
        // Raised through the loader's event and not called on the panel, so it shows that Start
        // subscribed.
        ContentLoader::Finished.Invoke(QUORAX_STR("other"), true);
        EXPECT_TRUE(panel->shown);
        // (4 - 1) / 4 = 0.75, so the label reads 75%.
        ContentLoader::totalCount = 4;
        ContentLoader::remainingCount = 1;
        ContentLoader::Progress.Invoke(Ref<System::Object>(), 0.0f);
        EXPECT_EQ(Percent(), std::string(texts::kUpdatePrefix) + "75%");
        ContentLoader::Stage.Invoke(Ref<System::Object>());
        EXPECT_FALSE(panel->shown);
        EXPECT_FALSE(Active(panel->busyObject));
    }

    TEST_F(LoadProgressPanelTest, AMissingEmptyOrUnreadableMarkerIsTheFirstRun)
    {
        const std::pair<Marker, bool> cases[] = { { Marker::Text, false }, { Marker::Empty, true }, { Marker::Missing, true }, { Marker::Raises, true } };
        for (const auto& [marker, first] : cases)
        {
            g_Marker = marker;
            EXPECT_EQ(LoadProgressPanel::IsFirstRun(), first) << (int)marker;
        }
        // With no handler there is nobody to read the marker, and that counts as a first run too.
        game::BaseFun::hostHandler = nullptr;
        EXPECT_TRUE(LoadProgressPanel::IsFirstRun());
    }

    TEST_F(LoadProgressPanelTest, TipsStartAtTheDrawnIndexAfterThreeSecondsThenFollowInOrder)
    {
        // Fixes the draw at 3, so the rotation starts with tip 3 and not with the first one.
        fake_engine::Recorder().SetResult(kIntDraw, 3);
        panel->tipLabel->set_text(QUORAX_STR(""));
        // Moves the clock before calling Update, which compares it with the time of the last
        // change.
        auto at = [&](float seconds) {
            Engine().realtimeSinceStartup = seconds;
            panel->Update();
            return Utf8(panel->tipLabel->get_text());
        };
        // Exactly three seconds is not enough; the time passed has to be more than three.
        EXPECT_EQ(at(3.0f), "");
        EXPECT_EQ(at(3.1f), texts::kTips[3]);
        // 1.9 seconds after the change at 3.1, so the tip stays. At 6.2 it is 3.1 seconds, and the
        // next one follows.
        EXPECT_EQ(at(5.0f), texts::kTips[3]);
        EXPECT_EQ(at(6.2f), texts::kTips[4]);
        // Index 4 is the last tip, so the one after it is 0 again.
        EXPECT_EQ(at(9.3f), texts::kTips[0]);
        // An inactive tip line does not rotate.
        panel->tipLabel->get_gameObject()->SetActive(false);
        // 10.7 seconds have passed since the last change, enough for a visible line to move on, so
        // the old text shows that the rotation stopped.
        EXPECT_EQ(at(20.0f), texts::kTips[0]);
    }
}
