// The table's small components: the vertical gradient over a vertex helper's mesh and the
// seat status view's binding and display.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Tests/CallLog.h"
#include "Game/Session/GameBase.h"
#include "Game/Common/GameImage.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/AvatarCache.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/SeatStatusView.h"
#include "Game/Requests/VerticalGradient.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Utility/VertexHelper.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace table_components_tests
{

using namespace game_test;
using MorvaEngine::Color32;
using MorvaEngine::UIVertex;
using MorvaEngine::Vector2;
using MorvaEngine::Vector3;

namespace
{
    // The channels as decimal numbers "r,g,b,a"; to_string widens the bytes to integers, so they
    // don't print as characters.
    std::string Text(Color32 c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a); }

    class VerticalGradientTest : public GameTest
    {
    protected:
        // Red and green rise from bottom to top while blue and alpha fall, and the steps differ
        // (255, 100, -100, -200), so swapped ends or mixed channels show up in the expected texts.
        Ref<game::VerticalGradient> Gradient()
        {
            Ref<game::VerticalGradient> g = AddScript<game::VerticalGradient>("Title");
            g->bottomColor = Color32(0, 20, 200, 255);
            g->topColor = Color32(255, 120, 100, 55);
            return g;
        }
        // A quad from y 0 to 100, every corner grey.
        static Ref<MorvaEngine::UI::VertexHelper> Quad()
        {
            // The corners run bottom left, top left, top right, bottom right, and the two
            // triangles share corners 0 and 2. The caller disposes of the helper when done.
            Ref<MorvaEngine::UI::VertexHelper> vh = New<MorvaEngine::UI::VertexHelper>();
            const Vector3 corners[] = { Vector3(0, 0), Vector3(0, 100), Vector3(40, 100), Vector3(40, 0) };
            for (const Vector3& p : corners)
                vh->AddVert(p, Color32(128, 128, 128, 128), Vector2(0, 0));
            vh->AddTriangle(0, 1, 2);
            vh->AddTriangle(2, 3, 0);
            return vh;
        }
        // One "y:r,g,b,a" text per vertex in index order, with the height cut to a whole number.
        static std::vector<std::string> Colours(Ref<MorvaEngine::UI::VertexHelper> vh)
        {
            std::vector<std::string> out;
            for (int32_t i = 0; i < vh->get_currentVertCount(); ++i)
            {
                UIVertex v{};
                vh->PopulateUIVertex(v, i);
                out.push_back(std::to_string(static_cast<int32_t>(v.position.y)) + ":" + Text(v.color));
            }
            return out;
        }
    };

    TEST_F(VerticalGradientTest, ItStartsFromBlackToWhite)
    {
        Ref<game::VerticalGradient> g = AddScript<game::VerticalGradient>("Title");
        EXPECT_EQ(Text(g->bottomColor), "0,0,0,255");
        EXPECT_EQ(Text(g->topColor), "255,255,255,255");
    }

    TEST_F(VerticalGradientTest, TheQuadRunsFromTheBottomColourToTheTopColour)
    {
        Ref<game::VerticalGradient> g = Gradient();
        Ref<MorvaEngine::UI::VertexHelper> vh = Quad();
        // The triangles name corners 0, 1, 2, 2, 3, 0, whose heights are 0, 100, 100, 100, 0, 0;
        // the colours expected below follow that order. The grey of the corners is replaced, not
        // tinted.
        g->ModifyMesh(vh);
        // Back as a triangle list: one vertex per corner of each triangle.
        EXPECT_EQ(Colours(vh), (std::vector<std::string>{ "0:0,20,200,255", "100:255,120,100,55", "100:255,120,100,55", "100:255,120,100,55",
                                                          "0:0,20,200,255", "0:0,20,200,255" }));
        EXPECT_EQ(vh->get_currentIndexCount(), 6);
        vh->Dispose();

        // The middle blends each channel and truncates: 127.5 -> 127, 70, 150, 155.
        Ref<game::VerticalGradient::VertexList> list = New<game::VerticalGradient::VertexList>();
        // The highest and lowest points sit in the middle of the list, so the range has to come
        // from all the vertices and not from the first and last.
        for (float y : { 50.0f, 100.0f, 0.0f, 25.0f })
        {
            UIVertex v{};
            v.position = Vector3(0, y);
            list->Add(v);
        }
        g->Apply(list);
        EXPECT_EQ(Text(list->get_Item(0).color), "127,70,150,155");
        EXPECT_EQ(Text(list->get_Item(1).color), "255,120,100,55");
        EXPECT_EQ(Text(list->get_Item(2).color), "0,20,200,255");
        // A quarter of the way up: red 63.75 is cut to 63, green is 20 + 25, blue 200 - 25 and
        // alpha 255 - 50.
        EXPECT_EQ(Text(list->get_Item(3).color), "63,45,175,205");
    }

    TEST_F(VerticalGradientTest, AFlatMeshTakesTheBottomColourAndAnInactiveEffectChangesNothing)
    {
        Ref<game::VerticalGradient> g = Gradient();
        Ref<game::VerticalGradient::VertexList> flat = New<game::VerticalGradient::VertexList>();
        // All three points lie at height 7, so the range is zero and a plain division by it would
        // have no usable result; the bottom colour is the answer instead.
        for (int32_t i = 0; i < 3; ++i)
        {
            UIVertex v{};
            v.position = Vector3(static_cast<float>(i), 7);
            flat->Add(v);
        }
        g->Apply(flat);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(Text(flat->get_Item(i).color), "0,20,200,255");
        g->Apply(New<game::VerticalGradient::VertexList>());  // empty: nothing

        // Both ways in are checked while the effect is off: ModifyMesh on a helper and Apply on a
        // list.
        g->set_enabled(false);
        Ref<MorvaEngine::UI::VertexHelper> vh = Quad();
        g->ModifyMesh(vh);
        EXPECT_EQ(vh->get_currentVertCount(), 4);  // not even turned into a triangle list
        EXPECT_EQ(Colours(vh)[1], "100:128,128,128,128");
        Ref<game::VerticalGradient::VertexList> list = New<game::VerticalGradient::VertexList>();
        UIVertex v{};
        v.position = Vector3(0, 100);
        v.color = Color32(1, 2, 3, 4);
        list->Add(v);
        list->Add(UIVertex());
        // An active effect would recolour even a flat list, so the kept 1,2,3,4 shows that Apply
        // looks at the enabled state itself and doesn't rely on ModifyMesh to do so.
        g->Apply(list);
        EXPECT_EQ(Text(list->get_Item(0).color), "1,2,3,4");
        vh->Dispose();
    }

    // Three seats in the shared request object's player list, the middle one empty, and a view
    // whose labels, markers and picture are wired by hand to child objects.
    class SeatStatusViewTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            api = game::RequestApi::get_Instance();
            api->players = New<game::RequestApi::PlayerList>();
            for (int32_t i = 0; i < 3; ++i)
            {
                Ref<game::PlayerInfo> p = New<game::PlayerInfo>();
                p->UserId = 40 + i;
                p->PlayerId = 40 + i;
                p->Nickname = Str(("Player " + std::to_string(i)).c_str());
                p->set_Coins(1000 * (i + 1));
                api->players->Add(p);
            }
            // Seat 1 keeps its place in the list but holds no player, so seat 2 still means the
            // player with id 42 and 3000 coins.
            api->players->set_Item(1, nullptr);
            view = AddScript<game::SeatStatusView>("Seat");
            Ref<MorvaEngine::GameObject> go = view->get_gameObject();
            view->amountLabel = AddScriptTo<MorvaEngine::UI::Text>(Engine().CreateGameObject("Amount", go));
            view->nameLabel = AddScriptTo<MorvaEngine::UI::Text>(Engine().CreateGameObject("Name", go));
            view->stateMarker = Engine().CreateGameObject("State", go);
            view->stateFlagMarker = Engine().CreateGameObject("StateFlag", go);
            view->activeMarker = Engine().CreateGameObject("Active", go);
            view->pictureImage = AddScriptTo<game::GameImage>(Engine().CreateGameObject("Picture", go));
            game_test::CallLog::Clear();
        }
        void TearDown() override
        {
            // The player list, controller, room and current game are reached through shared
            // instances or statics, so they would leak into the next test if they weren't cleared
            // here.
            api->players = New<game::RequestApi::PlayerList>();
            game::SessionController::Instance = nullptr;
            game::RoomSession::get_Instance()->CurrentRoom = nullptr;
            game::GameBase::current = nullptr;
            GameTest::TearDown();
        }
        std::string Shown() { return Utf8(view->nameLabel->get_text()) + " / " + Utf8(view->amountLabel->get_text()); }

        Ref<game::RequestApi> api;
        Ref<game::SeatStatusView> view;
    };

    TEST_F(SeatStatusViewTest, ASeatWithoutAPlayerHidesAndKeepsItsTexts)
    {
        // A new view belongs to no seat until an index is set.
        EXPECT_EQ(view->seatIndex, -1);
        view->seatIndex = 0;
        view->Refresh(0);
        EXPECT_EQ(view->playerId, 40);
        EXPECT_EQ(Shown(), "Player 0 / 1000");
        EXPECT_TRUE(view->get_gameObject()->get_activeSelf());
        // Three ways to have no player: seat 1 holds null, 5 lies past the list of three, and -1
        // is the unset index. Each hides the object and sets the id to -1, while the labels keep
        // the text of the last player shown.
        for (int32_t seat : { 1, 5, -1 })
        {
            view->seatIndex = seat;
            view->Refresh(0);
            EXPECT_EQ(view->playerId, -1);
            EXPECT_FALSE(view->get_gameObject()->get_activeSelf());
            EXPECT_EQ(Shown(), "Player 0 / 1000");
        }
        view->seatIndex = 2;
        // Bind on its own finds the player, returns the id and shows the object again after the
        // hidden seats above; no Refresh is needed.
        EXPECT_EQ(view->Bind(), 42);
        EXPECT_TRUE(view->get_gameObject()->get_activeSelf());
    }

    // The table's records as the game server sends them name the player by the user id
    // alone (the record's other id field stays 0): the plate finds its player by that id.
    TEST_F(SeatStatusViewTest, APlayerNamedOnlyByItsUserIdIsShown)
    {
        // Entry 1 is null, so the loop names just the two filled seats.
        for (int32_t i : { 0, 2 })
            api->players->get_Item(i)->PlayerId = 0;
        // A lookup that also matched PlayerId would stop at player 0 when asked for 42 and show
        // "Player 0 / 1000" for seat 2.
        api->players->get_Item(0)->PlayerId = 42;  // another record's user id: not this one
        view->seatIndex = 2;
        view->Refresh(0);
        EXPECT_EQ(view->playerId, 42);
        EXPECT_EQ(Shown(), "Player 2 / 3000");
        // Seat 0 is still found through its user id 40, although its other id now says 42.
        view->seatIndex = 0;
        view->Refresh(0);
        EXPECT_EQ(Shown(), "Player 0 / 1000");
    }

    TEST_F(SeatStatusViewTest, TheMarkersFollowTheStateTheFlagAndTheActiveSeat)
    {
        view->seatIndex = 2;
        Ref<game::PlayerInfo> p = api->players->get_Item(2);
        p->Place = 0;  // its own seat field plays no part
        // The state marker is on for state 3 and off for 2 and 4. The flag marker needs state 3 as
        // well as flag 1, so { 2, 1 } and { 4, 1 } leave it off. The active marker ignores both
        // and compares the argument of Refresh with the view's seat, 2.
        const struct
        {
            int32_t state, flag, active;
            bool stateOn, flagOn, activeOn;
        } cases[] = {
            { 3, 1, 2, true, true, true }, { 3, 0, 0, true, false, false }, { 2, 1, 2, false, false, true }, { 4, 1, 0, false, false, false },
        };
        for (const auto& c : cases)
        {
            p->State = c.state;
            p->Flag = c.flag;
            view->Refresh(c.active);
            EXPECT_EQ(view->stateMarker->get_activeSelf(), c.stateOn) << c.state << "/" << c.flag;
            EXPECT_EQ(view->stateFlagMarker->get_activeSelf(), c.flagOn) << c.state << "/" << c.flag;
            EXPECT_EQ(view->activeMarker->get_activeSelf(), c.activeOn) << c.active;
        }
    }

    TEST_F(SeatStatusViewTest, SeatedItShowsTheRoomsSeatTextScoreAndPicture)
    {
        Ref<game::RoomInfo> room = New<game::RoomInfo>();
        room->Members = Array<Ref<game::RoomMember>>::New(3);
        room->MemberSeats = Array<int32_t>::New(3);
        for (int32_t i = 0; i < 3; ++i)
        {
            room->Members->at(i) = New<game::RoomMember>();
            room->Members->at(i)->Name = Str(("Member " + std::to_string(i)).c_str());
            // Seats run against the member order: member 0 sits at seat 2 and member 2 at seat 0.
            // Using a seat number as a member index would therefore give the wrong name.
            room->MemberSeats->at(i) = 2 - i;
        }
        room->Rounds = New<System::Collections::Generic::List<Ref<game::RoundRecord>>>();
        for (int32_t r = 0; r < 2; ++r)
        {
            Ref<game::RoundRecord> round = New<game::RoundRecord>();
            round->Scores = Array<int32_t>::New(3);
            // Scores are stored by member index, not by seat. Member 0 gets 5 and then 6, which
            // makes the 11 expected at the end.
            round->Scores->at(0) = 5 + r;  // seat 2
            room->Rounds->Add(round);
        }
        game::RoomSession::get_Instance()->CurrentRoom = room;
        Ref<game::SessionController> controller = New<game::SessionController>();
        game::SessionController::Instance = controller;
        controller->set_IsSeated(true);
        // The user is in the room when a member holds the user's id.
        Ref<game::PlayerInfo> me = New<game::PlayerInfo>();
        me->UserId = 7;
        room->Members->at(1)->UserId = 7;
        api->myPlayer = me;
        room->RoomNumber = Str("123456");
        controller->CurrentScores = Array<Ref<game::SeatScore>>::New(3);
        controller->CurrentScores->at(0) = New<game::SeatScore>();
        controller->CurrentScores->at(0)->UserId = 40;
        // A sprite of its own in the image lets the test tell a kept picture from a replaced one.
        Ref<MorvaEngine::Sprite> own = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "Own"));
        view->pictureImage->set_sprite(own);
        view->seatIndex = 0;  // not seated: the player's own nickname and coins, the picture kept
        // The room and its members are already in place, so the seated flag alone makes the view
        // choose the nickname and coins; seated, seat 0 would belong to member 2.
        controller->set_IsSeated(false);
        view->Refresh(-1);
        EXPECT_EQ(Shown(), "Player 0 / 1000");
        EXPECT_EQ(view->pictureImage->get_sprite().Get(), own.Get());
        // The avatar cache answers member 0's entry with its kind's default picture.
        static Ref<MorvaEngine::Sprite> s_Default;
        // The sprite is static because the loader below captures nothing and can reach it only
        // that way.
        s_Default = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "Default"));
        // The loader answers just the first default name and gives null for the rest, so the
        // sprite can't turn up through another name.
        game::BundleManager::resourceLoader = game::ResourceLoader::Create(
            [](int32_t, Ref<System::String>, Ref<System::String>, Ref<System::String> inner) -> Ref<MorvaEngine::Object> {
                return inner.Get() != nullptr && Utf8(inner) == game::AvatarCache::kDefaultNames[0] ? s_Default : nullptr;
            });
        Ref<game::AvatarCache> keptCache = game::AvatarCache::get_Instance();
        // The new cache must be made while the loader is set, since the loader is taken away
        // before the view refreshes. The shared cache is kept aside to be put back.
        game::AvatarCache::set_Instance(New<game::AvatarCache>());
        game::BundleManager::resourceLoader = nullptr;
        controller->set_IsSeated(true);
        view->seatIndex = 2;
        view->Refresh(-1);
        EXPECT_EQ(Shown(), "Member 0 / 11");  // seat 2 is member 0's; its scores over two rounds
        EXPECT_EQ(view->pictureImage->get_sprite().Get(), s_Default.Get());
        // These put back what TearDown above doesn't: the shared cache, the static sprite, which
        // would otherwise be held past the test, and the user's own player. The checks are EXPECT
        // and not ASSERT, so a mismatch doesn't skip these lines.
        game::AvatarCache::set_Instance(keptCache);
        s_Default = nullptr;
        api->myPlayer = nullptr;
    }
}

}  // namespace table_components_tests
