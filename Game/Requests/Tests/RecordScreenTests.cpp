// The record screen's model: the messages 80001 to 80007 it decodes, the information it
// keeps, the user's own record it updates, the boxes it shows and the callbacks it calls,
// and the router's hand-over while a screen is open.
#include "Game/Session/Tests/Support/RoomFixture.h"

#include <string>
#include <utility>
#include <vector>

#include "Game/Common/RecordList.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/RecordScreenTexts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/RecordScreen.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace record_screen_tests
{

namespace
{
    using namespace room_test;
    using game::RecordScreen;

    // Lives outside the fixture so that the lambdas, which capture nothing, can append to it. The
    // tests compare the order of the names as well as their presence.
    std::vector<std::string> s_Calls;

    // Coins does not fit in 32 bits and one balance is negative, so a narrowed or unsigned field
    // would show up. Item 11 is in both lists, which lets a purchase find its name in ListA.
    const char* kData = R"({"Key":42,"Player":{"Marks":[3,-1,7,2],"Coins":12345678901,"ValueA":50,"ValueB":6},)"
                        R"("ListA":[{"id":11,"style":3,"name":"Hat","price":20,"typeCode":13}],"ListB":[{"id":11,"quantity":2}]})";

    class RecordScreenTest : public RoomTest
    {
    protected:
        void SetUp() override
        {
            RoomTest::SetUp();
            s_Calls.clear();
            records = New<RecordScreen>();
            // The router finds the open screen through this instance, while Reply bypasses the
            // router and calls the screen directly.
            RecordScreen::set_Instance(records);
            records->InfoCallback = System::Action<>::Create([] { s_Calls.push_back("info"); });
            records->add_StatusCallback(System::Action<>::Create([] { s_Calls.push_back("status"); }));
            records->add_UpdateCallback(System::Action<>::Create([] { s_Calls.push_back("update"); }));
            records->add_BalanceCallback(System::Action<>::Create([] { s_Calls.push_back("balance"); }));
            api = game::RequestApi::get_Instance();
            // The api object is shared beyond this test, so its player is put aside here and given
            // back in TearDown.
            savedMe = api->myPlayer;
            api->myPlayer = New<game::PlayerInfo>();
            // Differs from the 50 in kData, so a test can tell which of the two records a message
            // changed.
            api->myPlayer->ValueA = 9;
        }
        void TearDown() override
        {
            RecordScreen::set_Instance(nullptr);
            api->myPlayer = savedMe;
            savedMe = nullptr;
            // The statics would otherwise keep the objects reachable after the test has ended.
            records = nullptr;
            RoomTest::TearDown();
        }
        // A null body arrives as a null string, not an empty one, which is how the tests send a
        // message without any content.
        void Reply(int32_t id, const char* body) { records->HandleMessage(New<game::MsgHead>(id), body != nullptr ? Str(body) : nullptr); }

        std::vector<int32_t> MyBalances() { return std::vector<int32_t>(api->myPlayer->Marks->begin(), api->myPlayer->Marks->end()); }
        // The total of boxes shown so far, so tests take it before a message and compare the
        // difference.
        size_t Boxes() { return game_test::ShownBoxes().size(); }

        static inline Ref<RecordScreen> records;  // static: where the collector looks
        static inline Ref<game::RequestApi> api;
        static inline Ref<game::PlayerInfo> savedMe;
    };

    TEST_F(RecordScreenTest, TheInformationKeepsThePlayerAndBothListsAndCallsBack)
    {
        Reply(80001, kData);
        EXPECT_EQ(s_Calls, (std::vector<std::string>{ "info" }));
        ASSERT_NE(records->information.Get(), nullptr);
        EXPECT_EQ(42, api->recordKey);
        // 12345678901 is above the 32-bit range and has to survive decoding in full.
        EXPECT_EQ(records->information->Player->Coins, 12345678901LL);
        EXPECT_EQ(records->information->Player->ValueA, 50);
        Ref<game::MallCatalogueEntry> hat = records->FindItem(11);
        ASSERT_NE(hat.Get(), nullptr);
        EXPECT_EQ(Utf8(hat->name), "Hat");
        EXPECT_EQ(records->FindItem(12).Get(), nullptr);
        EXPECT_EQ(records->information->ListB->get_Item(0)->quantity, 2);

        Ref<Array<int32_t>> balances = records->GetBalances();
        EXPECT_EQ(std::vector<int32_t>(balances->begin(), balances->end()), (std::vector<int32_t>{ 3, -1, 7, 2 }));
        // Writing 9 into the returned array must leave the record untouched, so the next call
        // still gives 3.
        balances->at(0) = 9;  // a new array each time
        EXPECT_EQ(records->GetBalances()->at(0), 3);
        EXPECT_TRUE(RecordScreen::CanAfford(New<game::RecordListItem>()));
        EXPECT_FALSE(RecordScreen::CanAfford(nullptr));
    }

    TEST_F(RecordScreenTest, BalancesReachBothRecordsAndCallBalanceThenUpdate)
    {
        game_test::GameLogCapture log;
        Reply(80001, kData);
        // Drops the "info" entry that message 80001 produced, leaving just the calls made by the
        // balances.
        s_Calls.clear();
        Reply(80006, R"({"Balances":[1,2,3,4]})");
        Ref<Array<int32_t>> balances = records->GetBalances();
        EXPECT_EQ(std::vector<int32_t>(balances->begin(), balances->end()), (std::vector<int32_t>{ 1, 2, 3, 4 }));
        EXPECT_EQ(MyBalances(), (std::vector<int32_t>{ 1, 2, 3, 4 }));
        EXPECT_EQ(s_Calls, (std::vector<std::string>{ "balance", "update" }));

        // Fewer than four: dropped with an error line.
        s_Calls.clear();
        Reply(80006, R"({"Balances":[5,6,7]})");
        // Nothing of a short list is applied: the first balance is still 1 from the earlier
        // message, not 5.
        EXPECT_EQ(records->GetBalances()->at(0), 1);
        EXPECT_TRUE(s_Calls.empty());
        EXPECT_TRUE(log.Contains("Record screen: fewer than four balances"));
    }

    TEST_F(RecordScreenTest, BalancesOverARecordWithFewerThanFourAreDroppedWhole)
    {
        game_test::GameLogCapture log;
        // The information's player holds three balances, then none.
        const std::pair<const char*, std::vector<int32_t>> infos[] = { { R"({"Key":1,"Player":{"Marks":[3,-1,7]}})", { 3, -1, 7 } },
                                                                       { R"({"Key":1,"Player":{"Marks":[]}})", {} } };
        for (const auto& [info, kept] : infos)
        {
            Reply(80001, info);
            // My record gets room for all four, so the information's short record is the only
            // reason left to drop the message.
            api->myPlayer->Marks = Array<int32_t>::New(RecordScreen::kBalanceCount);
            s_Calls.clear();
            Reply(80006, R"({"Balances":[1,2,3,4]})");
            Ref<Array<int32_t>> held = records->information->Player->Marks;
            // Marks sent as an empty list has to be kept as an empty array, not null, before its
            // contents are compared.
            ASSERT_NE(held.Get(), nullptr) << info;
            EXPECT_EQ(std::vector<int32_t>(held->begin(), held->end()), kept) << info;
            EXPECT_EQ(MyBalances(), (std::vector<int32_t>{ 0, 0, 0, 0 })) << info;
            EXPECT_TRUE(s_Calls.empty()) << info;
        }
        EXPECT_TRUE(log.Contains("Record screen: a record holds fewer than four balances"));

        // My own record short: neither record changes.
        Reply(80001, kData);
        // The reverse case: the information holds four balances and my record two. Both lengths
        // have to be checked before either record is written, or the first balance below would
        // already be 1 instead of 3.
        api->myPlayer->Marks = Array<int32_t>::New(2);
        Reply(80006, R"({"Balances":[1,2,3,4]})");
        EXPECT_EQ(records->GetBalances()->at(0), 3);
        EXPECT_EQ(MyBalances(), (std::vector<int32_t>{ 0, 0 }));
    }

    TEST_F(RecordScreenTest, APurchaseShowsOneBoxPerItemAndTakesItsSubRecord)
    {
        Reply(80001, kData);
        const size_t before = Boxes();
        // Item 11 is in the catalogue as Hat, while 99 is unknown, so the two boxes take different
        // forms.
        Reply(80004, R"({"Status":3,"Name":"Pack","Amount":2,"Items":[{"ItemId":11,"Count":4},{"ItemId":99,"Count":1}],)"
                     R"("Info":{"Player":{"Marks":[0,0,0,1],"Coins":5,"ValueA":1,"ValueB":2},"ListB":[]}})");
        std::vector<std::string> boxes = game_test::ShownBoxes();
        // Stops the test here if a box is missing, since the lines below index into the list.
        ASSERT_EQ(before + 2, boxes.size());
        namespace texts = game::record_screen_texts;
        const std::string got = std::string(texts::kItemGot) + "Pack" + texts::kItemTimes + "2";
        EXPECT_NE(std::string::npos, boxes[before].find(got + texts::kItemWith + "4" + texts::kItemOf + "Hat" + texts::kItemEnd));
        // Without a catalogue entry the box leaves out the count and the item name and goes
        // straight to the closing text.
        EXPECT_NE(std::string::npos, boxes[before + 1].find(got + texts::kItemEnd));
        EXPECT_EQ(5, records->information->Player->Coins);
        EXPECT_EQ(5, api->myPlayer->Coins);
        // An empty ListB in the sub-record replaces the old list, whereas an absent ListA leaves
        // the catalogue alone.
        EXPECT_EQ(0, records->information->ListB->get_Count());
        EXPECT_NE(records->FindItem(11).Get(), nullptr);  // no list A in the sub-record: kept
    }

    TEST_F(RecordScreenTest, AGiftRaisesOnlyTheInformationsAmountAndResultsCallStatusOnKindOne)
    {
        Reply(80001, kData);
        s_Calls.clear();
        Reply(80007, R"({"Amount":5,"Name":"Ann","Second":3})");
        // The gift is added to the amount held: 50 + 5 = 55. My own record stays at 9, not 14.
        EXPECT_EQ(55, records->information->Player->ValueA);
        EXPECT_EQ(9, api->myPlayer->ValueA);

        const size_t before = Boxes();
        // Kind 2 shows its text in a box without a status call; kind 1 makes the call.
        Reply(80003, R"({"Kind":2,"Text":"Saved"})");
        EXPECT_TRUE(s_Calls.empty());
        EXPECT_EQ(before + 1, Boxes());
        Reply(80003, R"({"Kind":1,"Text":"Saved"})");
        EXPECT_EQ(s_Calls, (std::vector<std::string>{ "status" }));
    }

    TEST_F(RecordScreenTest, UpdatesBeforeTheInformationAndUnreadableBodiesChangeNothing)
    {
        game_test::GameLogCapture log;
        // All four messages get the same body with readable fields, so for message 80006 it is the
        // missing information, not a missing list, that stops the balances.
        for (int32_t id : { 80004, 80005, 80006, 80007 })
            Reply(id, R"({"Balances":[1,2,3,4],"Amount":5,"Status":3})");
        Reply(80002, R"({"Id":1,"Player":{"Coins":3}})");
        EXPECT_EQ(records->information.Get(), nullptr);
        EXPECT_TRUE(s_Calls.empty());
        EXPECT_EQ(api->myPlayer->Coins, 0);
        EXPECT_TRUE(log.Contains("Record screen: no information yet for message 80006"));

        Reply(80001, kData);
        s_Calls.clear();
        // The cast is needed because a braced list deduces a single element type, and a bare
        // nullptr has a type of its own.
        for (const char* bad : { "{broken", static_cast<const char*>(nullptr) })
            for (int32_t id : { 80001, 80002, 80003, 80004, 80005, 80006, 80007 })
                Reply(id, bad);
        EXPECT_TRUE(s_Calls.empty());
        // Even an unreadable 80001 keeps the information already held instead of clearing it.
        EXPECT_EQ(records->information->Player->Coins, 12345678901LL);
        EXPECT_TRUE(log.Contains("Record screen: a body that does not read, message 80002"));

        // A player update without a player shows its notice; with one it reaches my record.
        game::NoticeService::get_ShownTexts()->Clear();
        Reply(80002, R"({"Id":1,"Notice":"Not found"})");
        // The shown texts were cleared just before, so this list holds only the notice from the
        // message without a player.
        EXPECT_EQ(Notices(), (std::vector<std::string>{ "Not found" }));
        Reply(80002, R"({"Id":1,"Player":{"Coins":3,"Marks":[4,4,4,4]}})");
        EXPECT_EQ(3, api->myPlayer->Coins);
        EXPECT_EQ(MyBalances(), (std::vector<int32_t>{ 4, 4, 4, 4 }));
    }

    TEST_F(RecordScreenTest, APartialUpdateTakesListBAndThePlayer)
    {
        Reply(80001, kData);
        s_Calls.clear();
        Reply(80005, R"({"Player":{"Coins":77,"Marks":[1,1,1,1]},"ListB":[{"id":11,"quantity":9}]})");
        EXPECT_EQ(77, records->information->Player->Coins);
        EXPECT_EQ(77, api->myPlayer->Coins);
        EXPECT_EQ(9, records->information->ListB->get_Item(0)->quantity);
        // The player brings new balances too, yet only the update callback runs; the balance
        // callback stays silent for this message.
        EXPECT_EQ(s_Calls, (std::vector<std::string>{ "update" }));
    }

    TEST_F(RecordScreenTest, TheRouterHandsMessagesToTheOpenScreenOnly)
    {
        game::MessageRouter::OnMessage(New<game::MsgHead>(80001), Str(kData));
        EXPECT_EQ(s_Calls, (std::vector<std::string>{ "info" }));
        // Stands for a closed screen: the same message now finds no instance, so the number of
        // calls stays at one and the router logs it instead.
        RecordScreen::set_Instance(nullptr);
        game::MessageRouter::OnMessage(New<game::MsgHead>(80001), Str(kData));
        EXPECT_EQ(s_Calls.size(), 1u);
        EXPECT_TRUE(Logged(0, "No mall open for message 80001"));
    }
}

}  // namespace record_screen_tests
