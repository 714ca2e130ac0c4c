// The room player list over the request API's players and the room session's current room:
// a seat's row from its player (empty for user id 0, the default detail for an empty text,
// unchanged past the player list), one row a member on Refresh, the periodic refill, the
// rebuild when the member count changed, and the item texts by name.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Common/ListView.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/ListView.h"
#include "Game/Common/Panels/PanelTexts.h"
#include "Game/Lobby/RoomPlayerList.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace room_player_list_tests
{
    using namespace game_test;
    using game::PlayerInfo;
    using game::RoomPlayerList;
    using game::SeatRow;
    namespace texts = game::seat_row_texts;
    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    class RoomPlayerListTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SpatialFakes::Get().Install();
            game::BaseFun::coroutineRunner = nullptr;  // fills are not started here
            savedPlayers = game::RequestApi::get_Instance()->get_Players();
            players = New<game::RequestApi::PlayerList>();
            game::RequestApi::get_Instance()->set_Players(players);
            game::RoomSession::get_Instance()->CurrentRoom = nullptr;
        }
        void TearDown() override
        {
            game::RequestApi::get_Instance()->set_Players(savedPlayers);
            game::RoomSession::get_Instance()->CurrentRoom = nullptr;
            game::HallController::set_Instance(nullptr);
            fake_engine::SpatialFakes::Get().Reset();
            savedPlayers = nullptr;
            players = nullptr;
            GameTest::TearDown();
        }
        void AddPlayer(int32_t userId, const char* nickname, const char* info, int32_t code, const char* extraText)
        {
            Ref<PlayerInfo> p = New<PlayerInfo>();
            p->UserId = userId;
            p->Nickname = S(nickname);
            p->Text2 = S(info);
            p->Extra->Kind = code;
            p->Extra->TextA = S(extraText);
            players->Add(p);
        }
        // A current room of n members, with its seat list when seated.
        void SetRoom(int32_t n, bool seated)
        {
            Ref<game::RoomInfo> room = New<game::RoomInfo>();
            room->Members = Array<Ref<game::RoomMember>>::New(n);
            if (seated)
                room->MemberSeats = Array<int32_t>::New(n);
            game::RoomSession::get_Instance()->CurrentRoom = room;
        }
        Ref<RoomPlayerList> MakeList()
        {
            Ref<RoomPlayerList> list = AddScript<RoomPlayerList>("Players");
            list->listView = AddScript<game::ListView>("List");
            list->listView->content = Engine().CreateGameObject("Content", list->listView->get_gameObject());
            return list;
        }

        // Static storage is a root for the collector; a test object on the C++ heap is not.
        static inline Ref<game::RequestApi::PlayerList> savedPlayers;
        Ref<game::RequestApi::PlayerList> players;
    };

    TEST_F(RoomPlayerListTest, ASeatsRowComesFromItsPlayer)
    {
        AddPlayer(7, "Ann", "north", 3, "at home");
        AddPlayer(8, "Bo", "east", 0, "");
        AddPlayer(0, "Ghost", "west", 2, "x");
        struct Case
        {
            int32_t seat;
            const char* nickname;
            const char* detail;
            int32_t code, state;
        };
        const Case cases[] = {
            { 0, "Ann", "at home", 3, 0 },
            { 1, "Bo", texts::kDefaultDetail, 0, 0 },  // an empty extra text: the default
            { 2, nullptr, nullptr, 255, -1 },          // user id 0: an empty row
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.seat);
            Ref<SeatRow> row = New<SeatRow>();
            row->Fill(c.seat);
            EXPECT_EQ(row->get_nickname().Get() == nullptr, c.nickname == nullptr);
            if (c.nickname != nullptr)
            {
                EXPECT_EQ(Utf8(row->get_nickname()), c.nickname);
                EXPECT_EQ(Utf8(row->get_detailText()), c.detail);
            }
            EXPECT_EQ(row->get_detailCode(), c.code);
            EXPECT_EQ(row->get_state(), c.state);
        }
        // Past the player list the row keeps what it had.
        Ref<SeatRow> row = New<SeatRow>();
        row->set_detailCode(9);
        row->Fill(3);
        EXPECT_EQ(row->get_detailCode(), 9);
        EXPECT_EQ(row->get_state(), 0);
        EXPECT_EQ(Utf8(SeatRow::get_stateTexts()->at(1)), texts::kDefaultDetail);
        row->Fill(0);
        EXPECT_EQ(Utf8(row->ToString()), std::string(texts::kNameLabel) + "Ann" + texts::kInfoLabel + "north" + texts::kDetailLabel + "at home");
    }

    TEST_F(RoomPlayerListTest, RefreshMakesOneRowAMemberAndMoreSeatsThanPlayersStayEmpty)
    {
        AddPlayer(7, "Ann", "north", 3, "at home");
        SetRoom(3, true);
        Ref<RoomPlayerList> list = MakeList();
        list->Start();
        ASSERT_EQ(list->rows->get_Length(), 3);
        EXPECT_EQ(Utf8(list->rows->at(0)->get_nickname()), "Ann");
        // The rows past the players keep their construction values.
        EXPECT_TRUE(list->rows->at(1)->get_nickname().Get() == nullptr);
        EXPECT_EQ(list->rows->at(1)->get_state(), 0);
        EXPECT_EQ(list->get_listView()->items->get_Count(), 3);
        EXPECT_TRUE(list->get_listView()->itemBinder.Get() != nullptr);

        // Without a room: no rows.
        game::RoomSession::get_Instance()->CurrentRoom = nullptr;
        list->Refresh();
        EXPECT_EQ(list->rows->get_Length(), 0);
    }

    TEST_F(RoomPlayerListTest, ThePeriodicRefreshRefillsOrRebuildsTheRows)
    {
        AddPlayer(7, "Ann", "north", 3, "at home");
        SetRoom(2, true);
        Ref<RoomPlayerList> list = MakeList();
        Ref<game::HallController> hall = AddScript<game::HallController>("Hall");
        game::HallController::set_Instance(hall);
        list->Start();
        // The hall refreshes the list's item views through the list's own binder: count them.
        AddScriptTo<game::UiItem>(Engine().CreateGameObject("Row", list->listView->content));
        static int s_Bound = 0;
        s_Bound = 0;
        list->listView->itemBinder = game::ItemBinder::Create([](Ref<game::UiItem>) { ++s_Bound; });
        Ref<SeatRow> first = list->rows->at(0);
        Cast<PlayerInfo>(players->get_Item(0))->Nickname = S("Ann B");
        list->FixedUpdate();
        EXPECT_EQ(list->rows->at(0).Get(), first.Get());  // the same rows, refilled
        EXPECT_EQ(Utf8(first->get_nickname()), "Ann B");
        EXPECT_EQ(s_Bound, 1) << "the one item view bound again";

        // Another member count: the rows are built again and filled.
        AddPlayer(9, "Cy", "south", 1, "c");
        AddPlayer(10, "Di", "west", 1, "d");
        SetRoom(3, true);
        list->FixedUpdate();
        ASSERT_EQ(list->rows->get_Length(), 3);
        EXPECT_EQ(Utf8(list->rows->at(2)->get_nickname()), "Di");

        // Without the room's seat list nothing is refilled.
        SetRoom(3, false);
        Cast<PlayerInfo>(players->get_Item(2))->Nickname = S("Dee");
        list->FixedUpdate();
        EXPECT_EQ(Utf8(list->rows->at(2)->get_nickname()), "Di");
        // An inactive list does nothing at all.
        list->get_gameObject()->SetActive(false);
        list->FixedUpdate();
        EXPECT_EQ(s_Bound, 3);
    }

    TEST_F(RoomPlayerListTest, ItemsShowTheRowByName)
    {
        Engine().addScriptsAsEngine = true;
        Ref<SeatRow> row = New<SeatRow>();
        row->set_nickname(S("Ann"));
        row->set_detailCode(0);
        row->set_state(0);
        Ref<RoomPlayerList> list = MakeList();
        const std::pair<const char*, std::string> cases[] = {
            { "nickname", "Ann" },
            { "code#1", texts::kCodeTexts[0] },
            { "state", texts::kStateTexts[0] },
        };
        for (const auto& [name, shown] : cases)
        {
            Ref<game::UiItem> item = AddScript<game::UiItem>(name);
            item->label = AddScriptTo<MorvaEngine::UI::Text>(item->get_gameObject());
            item->valueHolder = AddScriptTo<game::ParamNode>(item->get_gameObject());
            item->valueHolder->value = row;
            list->BindItem(item);
            EXPECT_EQ(Utf8(item->label->get_text()), shown) << name;
        }
        Engine().addScriptsAsEngine = false;
    }
}
