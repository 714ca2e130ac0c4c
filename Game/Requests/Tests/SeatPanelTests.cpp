// The card table's seat panel: bound by its seat, the turn mark, the speech bubble.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Session/GameBase.h"
#include "Game/Common/GameImage.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/UI/SeatPanel.h"
#include "Game/UI/ScrollingTextList.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace seat_panel_tests
{

using namespace game_test;

    // Three players, seats 0 to 2, with the middle one empty, and a panel whose labels and markers
    // are wired by hand. The panel finds its player through the shared RequestApi, so the fixture
    // fills that list and empties it again.
    class SeatPanelTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();  // the bubble sizes a rectangle
            api = game::RequestApi::get_Instance();
            // RequestApi is a shared instance, so the list is replaced rather than added to;
            // players left by another test would shift the seats.
            api->players = New<game::RequestApi::PlayerList>();
            for (int32_t i = 0; i < 3; ++i)
            {
                Ref<game::PlayerInfo> p = New<game::PlayerInfo>();
                p->UserId = 60 + i;
                p->PlayerId = 60 + i;
                p->Nickname = Str(("Seat " + std::to_string(i)).c_str());
                p->set_Coins(100 * (i + 1));
                api->players->Add(p);
            }
            // Emptied in place, not removed: the list keeps its length and index 2 still belongs
            // to "Seat 2".
            api->players->set_Item(1, nullptr);
            panel = AddScript<game::SeatPanel>("Panel");
            Ref<MorvaEngine::GameObject> go = panel->get_gameObject();
            panel->amountLabel = AddScriptTo<MorvaEngine::UI::Text>(Engine().CreateGameObject("Amount", go));
            panel->nameLabel = AddScriptTo<MorvaEngine::UI::Text>(Engine().CreateGameObject("Name", go));
            panel->stateMarker = Engine().CreateGameObject("State", go);
            panel->stateFlagMarker = Engine().CreateGameObject("StateFlag", go);
            panel->activeMarker = Engine().CreateGameObject("Turn", go);
            panel->pictureImage = AddScriptTo<game::GameImage>(Engine().CreateGameObject("Picture", go));
        }
        void TearDown() override
        {
            // Everything restored here is shared state that outlives the fixture: the player list,
            // the current game, the transform class and the spatial fakes.
            api->players = New<game::RequestApi::PlayerList>();
            game::GameBase::current = nullptr;
            Engine().transformClass = nullptr;
            fake_engine::SpatialFakes::Get().Reset();
            GameTest::TearDown();
        }

        Ref<game::RequestApi> api;
        Ref<game::SeatPanel> panel;
    };

    TEST_F(SeatPanelTest, ItBindsThePlayerOfItsSeatAndShowsTheTurnMarkOnlyForThatSeat)
    {
        // A new panel belongs to no seat until one is set.
        EXPECT_EQ(panel->seat, -1);
        panel->seatIndex = 0;  // the panel binds by `seat`, whatever the status index held
        const struct
        {
            // The order matters. The last case expects "Seat 0" because the case before it wrote
            // that name and the hidden panel does not rewrite it. An actor of -1 matches no seat,
            // so the mark is off.
            int32_t seat, actor;
            bool shown, turn;
            const char* name;
        } cases[] = {
            { 2, 2, true, true, "Seat 2" }, { 2, 0, true, false, "Seat 2" }, { 0, -1, true, false, "Seat 0" },
            { 1, 1, false, false, "Seat 0" },  // an empty seat hides, its texts kept
        };
        for (const auto& c : cases)
        {
            panel->seat = c.seat;
            panel->Refresh(c.actor);
            EXPECT_EQ(panel->get_gameObject()->get_activeSelf(), c.shown) << c.seat;
            EXPECT_EQ(Utf8(panel->nameLabel->get_text()), c.name) << c.seat;
            // For an empty seat the panel itself is hidden, so the state of its mark is left open.
            if (c.shown)
                EXPECT_EQ(panel->activeMarker->get_activeSelf(), c.turn) << c.seat << "/" << c.actor;
        }
    }

    TEST_F(SeatPanelTest, TheBubbleShowsTheTextForItsDefaultTimeAndNothingWithoutOne)
    {
        // The fixture leaves the bubble unset, so this call checks that the panel copes with
        // having none.
        panel->ShowBubble(QUORAX_STR("ignored"));  // no bubble: nothing to show
        Ref<game::TipBubble> bubble = AddScriptTo<game::TipBubble>(Engine().CreateGameObject("Bubble", panel->get_gameObject()));
        Ref<MorvaEngine::UI::Image> background = AddScriptTo<MorvaEngine::UI::Image>(Engine().CreateGameObject("Back", bubble->get_gameObject()));
        bubble->Background = background;
        bubble->Label = AddScriptTo<MorvaEngine::UI::Text>(Engine().CreateGameObject("Label", background->get_gameObject()));
        // Deliberately not the default, so that the last check can see ShowBubble put the default
        // back.
        bubble->Duration = 9.0f;
        // Starts hidden, so that its being active later is the work of ShowBubble.
        background->get_gameObject()->SetActive(false);
        panel->bubble = bubble;
        panel->ShowBubble(QUORAX_STR("hello"));
        EXPECT_EQ(Utf8(bubble->Label->get_text()), "hello");
        EXPECT_TRUE(bubble->Visible);
        EXPECT_TRUE(background->get_gameObject()->get_activeSelf());
        EXPECT_EQ(bubble->Duration, game::TipBubble::kDefaultDuration);
    }
}
