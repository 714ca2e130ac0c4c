// The private chat window over the chat centre: placing pending messages into the chat list,
// the friend change, the poll's cadence (read from what the routine yields) and the send.
#include "Game/Tests/GameTestSupport.h"

#include <memory>
#include <string>
#include <vector>

#include "Game/UI/ChatViews.h"
#include "Game/Requests/AppEvents.h"
#include "Game/Common/Tests/Support/ChatListRig.h"
#include "Game/Common/Tests/Support/StartedRoutines.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/UI/DialogTexts.h"
#include "Game/UI/PrivateChatCenter.h"
#include "Game/UI/PrivateChatWindow.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace private_chat_window_tests
{

using namespace game_test;
using game::ChatListView;
using game::AppEvents;
using game::PrivateChatCenter;
using game::PrivateChatWindow;

namespace
{
    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    // Feeds a history reply in through AppEvents as JSON instead of calling the centre directly.
    // The page must not be empty, because the requested range is taken from the first and last id:
    // DeliverPage(7, { 4, 12 }) reports start 4, end 12 and two messages that carry nothing but
    // their Id.
    void DeliverPage(int32_t user, std::vector<int64_t> ids)
    {
        std::string list;
        for (int64_t id : ids)
            list += (list.empty() ? "" : ",") + std::string("{\"Id\":") + std::to_string(id) + "}";
        const std::string body = "{\"UserId\":" + std::to_string(user) + ",\"RequestedStart\":" + std::to_string(ids.front()) +
                                 ",\"RequestedEnd\":" + std::to_string(ids.back()) + ",\"Messages\":[" + list + "]}";
        AppEvents::OnHttpReply(New<game::MsgHead>(70030), S(body));
    }

    // Gives each test one window with friend 7 set but not yet shown. Messages from DeliverPage
    // wait in the window's Pending list until a Refresh moves them into ChatList. Pending() and
    // Shown() return the ids at those two stages, so a test can tell a waiting message from a
    // placed one.
    class PrivateChatWindowTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // The notice texts are static and outlive a test; the send test counts them from zero.
            game::NoticeService::get_ShownTexts()->Clear();
            // The reset comes before get_Instance so that the centre held here starts without
            // conversations from an earlier test.
            PrivateChatCenter::ResetForTests();
            center = PrivateChatCenter::get_Instance();
            window = AddScript<PrivateChatWindow>("window");
            rig = std::make_unique<ChatListRig>(300.0f, 400.0f, ChatListView::kDefaultMaxItems);
            ChatListRig::ServePrefab(0);
            for (int i = 0; i < 40; ++i)
                ChatListRig::NextTextEntry(10.0f);
            window->ChatList = rig->list;
            window->HeaderView = AddScript<game::ChatHeaderView>("header");
            window->InputBox = AddScript<MorvaEngine::UI::InputField>("input");
            game::BaseFun::coroutineRunner = AddScript<game::ChatHeaderView>("runner");
            center->RequestMessages(7, false);  // the conversation, nothing sent
            // This records the friend but puts nothing in the list: ShownFriendId stays 0 until
            // ShowConversation runs.
            window->SetFriend(7);
        }
        // The centre, the window and the coroutine runner are held in statics, which the fixture's
        // destruction would not release, so they are cleared by hand. The rig is a member and
        // would otherwise live past GameTest::TearDown, so it is reset before that call.
        void TearDown() override
        {
            AppEvents::ResetForTests();
            game::BaseFun::coroutineRunner = nullptr;
            center = nullptr;
            window = nullptr;
            rig.reset();
            GameTest::TearDown();
        }
        std::vector<int64_t> Shown()
        {
            std::vector<int64_t> ids;
            for (int32_t i = 0; i < window->ChatList->get_Count(); ++i)
                ids.push_back(window->ChatList->GetMessage(i)->Id);
            return ids;
        }
        std::vector<int64_t> Pending()
        {
            std::vector<int64_t> ids;
            for (const Ref<game::ChatMessage>& m : *window->Pending)
                ids.push_back(m->Id);
            return ids;
        }

        GameLogCapture log;
        std::unique_ptr<ChatListRig> rig;
        static inline Ref<PrivateChatCenter> center;
        static inline Ref<PrivateChatWindow> window;
    };

    TEST_F(PrivateChatWindowTest, PendingMessagesArePlacedInIdOrderAndShownIdsAreDropped)
    {
        EXPECT_EQ(window->HeaderView->FriendId, 7);
        window->ShowConversation();
        // The three pages arrive out of id order on purpose, so the sorted result below has to
        // come from Refresh and not from the order of arrival.
        DeliverPage(7, { 5 });
        DeliverPage(7, { 3 });
        DeliverPage(7, { 9 });
        window->Refresh();
        EXPECT_EQ(Shown(), (std::vector<int64_t>{ 3, 5, 9 }));
        EXPECT_TRUE(Pending().empty());
        // Between shown items, after the last; an id already shown leaves without an item.
        DeliverPage(7, { 4, 12 });
        window->Refresh();
        EXPECT_EQ(Shown(), (std::vector<int64_t>{ 3, 4, 5, 9, 12 }));
        // Index 2 holds id 5, so this queues a message that is already in the list. Refresh must
        // take it out of Pending without making a second item.
        window->Pending->Add(window->ChatList->GetMessage(2));
        window->Refresh();
        EXPECT_EQ(Shown(), (std::vector<int64_t>{ 3, 4, 5, 9, 12 }));
        EXPECT_TRUE(Pending().empty());
    }

    TEST_F(PrivateChatWindowTest, TwentyFiveMessagesArePlacedOverThreeRefreshesAndOlderOnesWaitWhileTheListIsFull)
    {
        std::vector<int64_t> ids;
        for (int64_t i = 1; i <= 25; ++i)
            ids.push_back(i);
        window->ShowConversation();
        DeliverPage(7, ids);
        std::vector<int32_t> counts;
        for (int i = 0; i < 3; ++i)
        {
            window->Refresh();
            counts.push_back(window->ChatList->get_Count());
        }
        // One refresh places at most ten messages, so 25 need three: ten, ten and the remaining
        // five.
        EXPECT_EQ(counts, (std::vector<int32_t>{ 10, 20, 25 }));
        EXPECT_EQ(Shown(), ids);
        // A full list: an older message stays pending at every refresh; a newer one goes in and
        // the entry made first (25, placed first as the newest) leaves.
        window->ChatList->MaxItems = 25;
        // Id 0 is older than the 25 shown ids and belongs at the front, where the full list has no
        // room for it.
        window->Pending->Add(New<game::ChatMessage>());  // id 0
        DeliverPage(7, { 30 });
        window->Refresh();
        // The second refresh checks that the old message keeps waiting, not just that it was
        // passed over while 30 was being placed.
        window->Refresh();
        EXPECT_EQ(Pending(), (std::vector<int64_t>{ 0 }));
        EXPECT_EQ(window->ChatList->get_Count(), 25);
        // Once 25 has left, the list is 1 to 24 followed by 30, so index 23 holds 24 and index 24
        // holds 30. The count stays at 25.
        EXPECT_EQ(window->ChatList->GetMessage(23)->Id, 24);
        EXPECT_EQ(window->ChatList->GetMessage(24)->Id, 30);
    }

    TEST_F(PrivateChatWindowTest, ChangingTheFriendClearsTheListOnTheNextShow)
    {
        DeliverPage(7, { 1, 2 });
        window->ShowConversation();  // shown friend 0 -> 7: the stored messages pend
        EXPECT_EQ(Pending(), (std::vector<int64_t>{ 1, 2 }));
        window->Refresh();
        EXPECT_EQ(window->ChatList->get_Count(), 2);
        window->ShowConversation();  // same friend, items shown: kept, nothing taken
        EXPECT_EQ(window->ChatList->get_Count(), 2);
        EXPECT_TRUE(Pending().empty());
        window->SetFriend(8);
        // SetFriend alone leaves the old friend's items in place; the ShowConversation that
        // follows notices the change and clears them. Nothing was delivered for friend 8, so the
        // list stays empty.
        EXPECT_EQ(window->ChatList->get_Count(), 2);
        window->ShowConversation();
        EXPECT_EQ(window->ChatList->get_Count(), 0);
        EXPECT_EQ(window->ShownFriendId, 8);
    }

    TEST_F(PrivateChatWindowTest, ThePollAsksForNewerAboutOnceASecondAndOlderAfterItWhileTheConversationHasOlder)
    {
        StartedRoutines started;
        window->OnEnable();
        // The test keeps the routine that OnEnable started and advances it by hand, so no real
        // time passes.
        Ref<System::Collections::IEnumerator> poll = started.routine;
        ASSERT_NE(poll.Get(), nullptr);
        // Each request starts one request coroutine; the poll's waits are summed between them.
        auto step = [&](float* waited) {
            // The count is a running total, so the difference across one MoveNext is the number of
            // coroutines that this step started.
            const int before = StartedRoutines::count;
            EXPECT_TRUE(poll->MoveNext());
            if (Ref<MorvaEngine::WaitForSeconds> wait = As<MorvaEngine::WaitForSeconds>(poll->get_Current()); wait.Get() != nullptr)
                *waited += wait->seconds;
            return StartedRoutines::count - before;
        };
        float waited = 0.0f;
        std::vector<float> sentAfter;
        for (int i = 0; i < 16; ++i)
        {
            const float before = waited;  // the request goes out before the step's wait
            if (step(&waited) > 0)
                sentAfter.push_back(before);
        }
        // The expected waits are 0.1 s once and then 0.2 s each, so requests go out after 0.9, 1.9
        // and 2.9 s, in the 6th, 11th and 16th steps.
        ASSERT_EQ(sentAfter.size(), 3u);
        EXPECT_NEAR(sentAfter[0], 0.1f + 4 * 0.2f, 1e-4);
        EXPECT_NEAR(sentAfter[1] - sentAfter[0], 1.0f, 1e-4);
        // With older history the older fetch follows 0.2 s after the newer one.
        DeliverPage(7, { 1, 2 });
        DeliverPage(7, { 10, 11 });
        // The pages cover 1 to 2 and 10 to 11, leaving 3 to 9 undelivered. The timing below
        // depends on the conversation reporting older messages, hence an assert.
        ASSERT_TRUE(center->GetConversation(7)->HasOlderMessages());
        std::vector<int> starts;
        for (int i = 0; i < 6; ++i)
            starts.push_back(step(&waited));
        // The last loop ended on a request, so four quiet steps come first, then the newer fetch
        // and, one step later, the older one.
        EXPECT_EQ(starts, (std::vector<int>{ 0, 0, 0, 0, 1, 1 }));
        // An inactive window ends the poll.
        window->get_gameObject()->SetActive(false);
        bool ended = false;
        // The limit of ten steps makes a poll that never ends fail the test instead of hanging it.
        for (int i = 0; i < 10 && !ended; ++i)
            ended = !poll->MoveNext();
        EXPECT_TRUE(ended);
    }

    TEST_F(PrivateChatWindowTest, AnEmptySendShowsThePromptAndAMessageGoesToTheCentreWithTypeOne)
    {
        StartedRoutines started;
        window->OnSend();
        ASSERT_EQ(game::NoticeService::get_ShownTexts()->get_Count(), 1);
        EXPECT_EQ(Utf8(game::NoticeService::get_ShownTexts()->get_Item(0)), game::dialog_texts::kEmptyMessagePrompt);
        EXPECT_EQ(StartedRoutines::count, 0);
        // RequestApi is a shared instance, so its player is put back at the end. The checks in
        // between are EXPECTs, which do not return early and so cannot skip the restore.
        Ref<game::PlayerInfo> kept = game::RequestApi::get_Instance()->myPlayer;
        game::RequestApi::get_Instance()->myPlayer = New<game::PlayerInfo>();
        window->InputBox->set_text(S("hello"));
        window->OnSend();
        EXPECT_EQ(StartedRoutines::count, 1);  // the 70029 request
        EXPECT_EQ(Utf8(window->InputBox->get_text()), "");
        // Still the one prompt from the empty send: a message with text adds no notice.
        EXPECT_EQ(game::NoticeService::get_ShownTexts()->get_Count(), 1);
        game::RequestApi::get_Instance()->myPlayer = kept;
    }
}

}  // namespace private_chat_window_tests
