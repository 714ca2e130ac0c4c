// The mall's data object: the replies it decodes, the data it keeps and the callbacks it
// calls, and the router's hand-over while a mall is open.
#include "Game/Session/Tests/Support/RoomFixture.h"

#include <string>
#include <vector>

#include "Game/Common/RecordList.h"
#include "Game/Games/CardGame5/RecordScreen.h"
#include "Game/Games/Mahjong136/Ui/NoticeService.h"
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

    std::vector<std::string> s_Calls;

    const char* kData = R"({"code":0,"data":{"player":{"worn":[3,-1,7,2],"coins":12345678901,"bankAmount":50},)"
                        R"("catalogue":[{"id":11,"style":3,"name":"Hat","price":20,"typeCode":13}],"owned":[{"id":11,"quantity":2}]}})";

    class RecordScreenTest : public RoomTest
    {
    protected:
        void SetUp() override
        {
            RoomTest::SetUp();
            s_Calls.clear();
            records = New<RecordScreen>();
            RecordScreen::set_Instance(records);
            records->replyCallback = System::Action<>::Create([] { s_Calls.push_back("data"); });
            records->add_PasswordChanged(System::Action<>::Create([] { s_Calls.push_back("password"); }));
            records->add_ItemUsed(System::Action<>::Create([] { s_Calls.push_back("used"); }));
            records->add_WornChanged(System::Action<>::Create([] { s_Calls.push_back("worn"); }));
        }
        void TearDown() override
        {
            RecordScreen::set_Instance(nullptr);
            records = nullptr;
            RoomTest::TearDown();
        }
        void Reply(int32_t id, const char* body) { records->HandleMessage(New<game::MsgHead>(id), body != nullptr ? Str(body) : nullptr); }

        Ref<RecordScreen> records;
    };

    TEST_F(RecordScreenTest, DataKeepsThePlayerTheCatalogueAndTheOwnedItemsAndCallsBack)
    {
        Reply(80001, kData);
        EXPECT_EQ(s_Calls, (std::vector<std::string>{ "data" }));
        ASSERT_NE(records->data.Get(), nullptr);
        EXPECT_EQ(records->data->player->coins, 12345678901LL);
        EXPECT_EQ(records->data->player->bankAmount, 50);
        ASSERT_EQ(records->data->catalogue->get_Count(), 1);
        Ref<game::MallCatalogueEntry> hat = records->data->catalogue->get_Item(0);
        EXPECT_EQ(hat->id, 11);
        EXPECT_EQ(hat->style, 3);
        EXPECT_EQ(Utf8(hat->name), "Hat");
        EXPECT_EQ(hat->price, 20);
        EXPECT_EQ(hat->typeCode, 13);
        ASSERT_EQ(records->data->owned->get_Count(), 1);
        EXPECT_EQ(records->data->owned->get_Item(0)->quantity, 2);

        Ref<Array<int32_t>> worn = records->GetWorn();
        EXPECT_EQ(std::vector<int32_t>(worn->begin(), worn->end()), (std::vector<int32_t>{ 3, -1, 7, 2 }));
        worn->at(0) = 9;  // a new array each time
        EXPECT_EQ(records->GetWorn()->at(0), 3);
        EXPECT_TRUE(RecordScreen::CanUse(New<game::RecordListItem>()));
        EXPECT_FALSE(RecordScreen::CanUse(nullptr));
    }

    TEST_F(RecordScreenTest, PasswordUseAndWearRepliesRaiseTheirNotificationsInOrder)
    {
        Reply(80003, R"({"code":0})");
        Reply(80005, R"({"code":0})");
        Reply(80006, R"({"code":0})");
        Reply(80002, R"({"code":0})");  // no data: nothing to tell
        EXPECT_EQ(s_Calls, (std::vector<std::string>{ "password", "used", "worn" }));
        s_Calls.clear();
        Reply(80006, kData);  // with data: stored first
        EXPECT_EQ(s_Calls, (std::vector<std::string>{ "data", "worn" }));
        EXPECT_EQ(records->GetWorn()->at(2), 7);
    }

    TEST_F(RecordScreenTest, FailuresShowTheirMessageAndUnreadableBodiesChangeNothing)
    {
        Reply(80001, kData);
        s_Calls.clear();
        game::NoticeService::get_ShownTexts()->Clear();
        Reply(80001, R"({"code":3,"message":"Wrong password"})");
        Reply(80003, R"({"code":1})");
        EXPECT_EQ(Notices(), (std::vector<std::string>{ "Wrong password", "" }));
        for (const char* bad : { "{broken", static_cast<const char*>(nullptr) })
            Reply(80004, bad);
        EXPECT_TRUE(s_Calls.empty());
        EXPECT_EQ(records->data->player->coins, 12345678901LL);
        EXPECT_TRUE(Logged(2, "Mall reply that does not read: 80004"));
    }

    TEST_F(RecordScreenTest, TheRouterHandsMallRepliesToTheOpenMallOnly)
    {
        game::MessageRouter::OnMessage(New<game::MsgHead>(80007), Str(kData));
        EXPECT_EQ(s_Calls, (std::vector<std::string>{ "data" }));
        RecordScreen::set_Instance(nullptr);
        game::MessageRouter::OnMessage(New<game::MsgHead>(80001), Str(kData));
        EXPECT_EQ(s_Calls.size(), 1u);
        EXPECT_TRUE(Logged(0, "No mall open for message 80001"));
    }
}

}  // namespace record_screen_tests
