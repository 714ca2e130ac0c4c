// The climbing table view's camera layouts, panel tweens and chat list.
#include "Game/Games/CardGame4/Tests/CardGame4TableRig.h"

#include "Game/Common/ListView.h"
#include "Game/Tests/LaunchedTweens.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"

namespace card_game4_view_panel_tests
{
    using namespace card_game4_rig;
    using MorvaEngine::Vector3;
    using StringRef = Ref<System::String>;

    // Runs the real view code but replaces two of its virtual methods with recorders, so a test
    // can check which delayed actions and seat-state changes the view asked for without any of
    // them taking effect.
    class PanelView : public CardGame4View
    {
        QUORAX_CLASS(PanelView, "CardGame4Tests", "PanelView", CardGame4View)

    public:
        PanelView() {}
        // Notes the request and starts nothing, so the effect of a delayed action never shows up
        // in these tests; they check the request itself.
        void StartDelayedAction(int32_t action, int32_t slot, float seconds) override { delayed.push_back({ action, slot, seconds }); }
        void ShowSeatStates(bool shown) override { seatStates.push_back(shown); }
        struct Delayed
        {
            int32_t action, slot;
            float seconds;
        };
        std::vector<Delayed> delayed;
        std::vector<bool> seatStates;

    protected:
        // Both vectors are named here and ended before the base part is finalized, the same
        // derived-first order a C++ destructor would follow.
        void Finalize() override
        {
            game_test::EndMembers(delayed, seatStates);
            CardGame4View::Finalize();
        }
    };

    class CardGame4ViewPanelTest : public CardGame4Test
    {
    protected:
        // The base fixture goes first because the rules object used in the last step comes from
        // it. The view is attached to the rules last, once it exists.
        void SetUp() override
        {
            CardGame4Test::SetUp();
            // The tween log is emptied here and again in TearDown. The pop-in test expects exactly
            // three launches and reads them by index, so one left over from elsewhere would shift
            // all three.
            game_test::ForgetTweens();
            panels = AddScript<PanelView>("PanelTable");
            rules->set_View(panels);
        }
        void TearDown() override
        {
            game_test::ForgetTweens();
            panels = nullptr;
            CardGame4Test::TearDown();
        }
        // Builds two transforms at (x, 0, 0) and (x, 1, 0). The x names the anchor set and the y
        // names the element, so a position read back later tells both which set was used and which
        // index it was matched to.
        CardGame4View::Transforms Anchors(const std::string& name, float x)
        {
            CardGame4View::Transforms anchors = Array<Ref<MorvaEngine::Transform>>::New(2);
            for (int32_t i = 0; i < 2; ++i)
            {
                anchors->at(i) = Part(name + std::to_string(i))->get_transform();
                anchors->at(i)->set_position(Vector3(x, (float)i, 0.0f));
            }
            return anchors;
        }
        // Reads the field of view from the last recorded engine call. The text holds the target
        // and the value, such as "<Camera>, 52", and is "none" when the setter was not called.
        static std::string FieldOfView()
        {
            auto call = fake_engine::Recorder().Last("MorvaEngine.Camera::set_fieldOfView(System.Single)");
            return call.has_value() ? call->args : "none";
        }
        // Compares each axis on its own with an absolute tolerance of 0.001, which is enough for
        // the decimal positions and angles used here.
        static bool Near(const Vector3& a, const Vector3& b) { return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f && std::abs(a.z - b.z) < 1e-3f; }
        Ref<PanelView> panels;
    };

    TEST_F(CardGame4ViewPanelTest, TheTopViewAndBackMoveTheCameraAndEveryAnchoredObject)
    {
        panels->tableCamera = Cast<MorvaEngine::Camera>(Engine().AddComponent(Part("camera", true), ClassOf<MorvaEngine::Camera>()));
        panels->seatGroup = New<game::SeatViewGroup>();
        // An empty array, not a null one: the group exists but has no seat views to place, which
        // keeps this test to the camera and the anchored objects.
        panels->seatGroup->Views = Array<Ref<game::SeatView>>::New(0);
        panels->cardsLeftAlerts = Parts("alert", 2);
        panels->cameraMovable2 = Array<Ref<MorvaEngine::Transform>>::New(2);
        for (int32_t i = 0; i < 2; ++i)
            panels->cameraMovable2->at(i) = Part("movable" + std::to_string(i))->get_transform();
        // Four different x values make each layout recognisable: 100 and 200 are the two top sets,
        // 300 and 400 the two angled ones. The alerts are expected to follow the first set of each
        // pair and the movable transforms the second.
        panels->topAnchors1 = Anchors("top1_", 100.0f);
        panels->topAnchors2 = Anchors("top2_", 200.0f);
        panels->angledAnchors1 = Anchors("angled1_", 300.0f);
        panels->angledAnchors2 = Anchors("angled2_", 400.0f);
        Ref<MorvaEngine::Transform> camera = panels->tableCamera->get_transform();
        // The first toggle goes to the top view and sets stateFlag; the second clears it and
        // returns to the angled view.
        panels->ToggleCameraLayout();
        EXPECT_TRUE(panels->stateFlag);
        EXPECT_TRUE(Near(Vector3(-11435.0f, -1100.0f, -204.6f), camera->get_localPosition()));
        EXPECT_TRUE(Near(Vector3(89.9802f, 179.9999f, 0.0f), camera->get_localEulerAngles()));
        EXPECT_EQ("<Camera>, 52", FieldOfView());
        EXPECT_FLOAT_EQ(100.0f, panels->cardsLeftAlerts->at(1)->get_transform()->get_position().x);
        EXPECT_FLOAT_EQ(200.0f, panels->cameraMovable2->at(1)->get_position().x);
        panels->ToggleCameraLayout();
        EXPECT_FALSE(panels->stateFlag);
        // Coming back changes only z in the position, from -204.6 to -180. The tilt drops from
        // about 90 to 58.7 degrees and the field of view from 52 to 50.
        EXPECT_TRUE(Near(Vector3(-11435.0f, -1100.0f, -180.0f), camera->get_localPosition()));
        EXPECT_TRUE(Near(Vector3(58.6845f, 180.0f, 0.0f), camera->get_localEulerAngles()));
        EXPECT_EQ("<Camera>, 50", FieldOfView());
        for (int32_t i = 0; i < 2; ++i)
        {
            EXPECT_TRUE(Near(Vector3(300.0f, (float)i, 0.0f), panels->cardsLeftAlerts->at(i)->get_transform()->get_position())) << i;
            EXPECT_TRUE(Near(Vector3(400.0f, (float)i, 0.0f), panels->cameraMovable2->at(i)->get_position())) << i;
        }
        // Each toggle reports to ShowSeatStates once: false on entering the top view, true on
        // leaving it.
        EXPECT_EQ((std::vector<bool>{ false, true }), panels->seatStates);
    }

    TEST_F(CardGame4ViewPanelTest, PopInAndSlideInShowTheirObjectShrinkOutNever)
    {
        GameObjectRef popped = Part("popped"), shrunk = Part("shrunk"), slid = Part("slid");
        panels->PopIn(popped);
        panels->ShrinkOut(shrunk);
        panels->SlideIn(slid);
        EXPECT_TRUE(Active(popped));
        EXPECT_FALSE(Active(shrunk));
        EXPECT_TRUE(Active(slid));
        // An assertion that stops the test, because the loop below reads launches 0 to 2 and must
        // not run past the end of the log.
        ASSERT_EQ(3, game_test::LaunchedTweens());
        struct Expected
        {
            const char* kind;
            GameObjectRef target;
            const char* key;
            Vector3 to;
            float time;
        };
        // The rows stand in the order of the three calls above, since row i is compared with
        // launch i.
        const Expected expected[] = {
            { "ScaleTo", popped, game::Tween::kScale, Vector3(1.0f, 1.0f, 1.0f), 1.0f },
            { "ScaleTo", shrunk, game::Tween::kScale, Vector3(0.1f, 0.1f, 0.1f), 1.0f },
            { "MoveTo", slid, game::Tween::kPosition, Vector3(11.0f, -3.9f, 0.0f), 0.3f },
        };
        for (int32_t i = 0; i < 3; ++i)
        {
            Ref<game_test::TweenCall> call = game_test::LaunchedTween(i);
            EXPECT_EQ(expected[i].kind, quorax_test::Utf8(call->kind)) << i;
            EXPECT_EQ(expected[i].target.Get(), call->target.Get()) << i;
            // The destination is a boxed value in the tween's argument table, stored under a key
            // that differs between scaling and moving, so each row carries its own key.
            EXPECT_TRUE(Near(expected[i].to, Unbox<Vector3>(call->arguments->get_Item(S(expected[i].key))))) << i;
            EXPECT_FLOAT_EQ(expected[i].time, Unbox<float>(call->arguments->get_Item(S(game::Tween::kTime)))) << i;
            // The completion handler is given the tweened object itself, which is how a handler
            // shared by name can know which object to act on.
            EXPECT_EQ(expected[i].target.Get(), call->arguments->get_Item(S(game::Tween::kCompleteArgument)).Get()) << i;
        }
        // The shrink hides its object when it is done.
        EXPECT_EQ("HideObject", quorax_test::Utf8(Cast<System::String>(game_test::LaunchedTween(1)->arguments->get_Item(S(game::Tween::kComplete)))));
    }

    TEST_F(CardGame4ViewPanelTest, FiftyChatLinesAllShowInOrderAndEachScrollsLater)
    {
        // chatLines is a static member of the view and so outlives a single test. It gets a new
        // list here and is set back to null at the end, so the fifty lines do not reach other
        // tests.
        CardGame4View::chatLines = New<CardGame4View::StringList>();
        panels->chatList = AddScriptTo<game::ListView>(Part("chat list", true));
        for (int32_t i = 0; i < 50; ++i)
            panels->AddChatLine(S(("line " + std::to_string(i)).c_str()));
        // All fifty lines must be kept, with no trimming of old ones. The test stops here if they
        // are not, since item 49 is read next.
        ASSERT_EQ(50, panels->chatList->items->get_Count());
        // The first two and the last entry are enough to show that new lines go to the end and
        // that the oldest stays at index 0.
        for (int32_t i : { 0, 1, 49 })
        {
            Ref<game::ListEntry> entry = Cast<game::ListEntry>(panels->chatList->items->get_Item(i));
            EXPECT_EQ("line " + std::to_string(i), quorax_test::Utf8(Cast<System::String>(entry->data))) << i;
        }
        // One scroll request per added line. They are recorded and not run, so they pile up to
        // fifty here.
        ASSERT_EQ(50u, panels->delayed.size());
        EXPECT_EQ(CardGame4View::kScrollChat, panels->delayed.back().action);
        EXPECT_FLOAT_EQ(0.05f, panels->delayed.back().seconds);
        CardGame4View::chatLines = nullptr;
    }

    TEST_F(CardGame4ViewPanelTest, JoinTextsRunsThePartsTogether)
    {
        EXPECT_EQ("", quorax_test::Utf8(CardGame4View::JoinTexts(Array<StringRef>::New(0))));
        Ref<Array<StringRef>> parts = Array<StringRef>::New(3);
        // The empty middle part shows that no separator is put between parts: "a", "" and "bc"
        // give "abc".
        parts->at(0) = S("a");
        parts->at(1) = S("");
        parts->at(2) = S("bc");
        EXPECT_EQ("abc", quorax_test::Utf8(CardGame4View::JoinTexts(parts)));
    }
}
