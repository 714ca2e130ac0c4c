// The private chat centre: the conversation store fed through the message hub (ranges,
// duplicates, the 500-message bound, older history), and, over real loopback HTTP to the test
// server's frame gate, the request bodies, the rate-limited user-info and picture queues and
// the picture downloads (PNG bytes written with libpng).
#include "Game/Tests/GameTestSupport.h"

#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Game/Common/AppMain.h"
#include "Game/Requests/AppEvents.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/Tests/Support/LoopbackWebHost.h"
#include "Game/Requests/Tests/Support/PngPicture.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/UI/PrivateChatCenter.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Collections/Queue.h"

namespace private_chat_center_tests
{

using namespace game_test;
using game::ChatConversation;
using game::ChatIdRange;
using game::AppEvents;
using game::PrivateChatCenter;
using httptest::GateAnswer;

namespace chat_center_test
{
    // An empty behaviour. The fixture attaches it as a script and sets it as
    // BaseFun::coroutineRunner, so code that starts coroutines through that field has a live
    // object to start them on.
    class Runner final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Runner, "", "ChatCenterTestRunner", MorvaEngine::ManagedBehaviour)

    public:
        Runner() {}
    };
}

QUORAX_REGISTER(chat_center_test::Runner, "PrivateChatCenterTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using fake_engine::CoroutineDriver;
    using fake_engine::Recorder;
    // The recorder finds a call by this exact text, both when a result is set for it and when its
    // last arguments are read back, so it must match the engine signature character for character.
    constexpr const char* kCreateSprite = "MorvaEngine.Sprite::INTERNAL_CALL_Create(MorvaEngine.Texture2D,MorvaEngine.Rect&,MorvaEngine.Vector2&,"
                                          "System.Single,System.UInt32,MorvaEngine.SpriteMeshType,MorvaEngine.Vector4&)";
    // The signed-in player's id. It comes back as Int2 in the body of a sent message.
    constexpr int32_t kMe = 900;

    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    // The sender defaults to 7, so user info delivered for user 7 supplies the name and picture of
    // these messages.
    std::string MessageJson(int64_t id, int32_t sender = 7) { return "{\"Id\":" + std::to_string(id) + ",\"SenderId\":" + std::to_string(sender) + "}"; }
    // A page of the user's conversation with messages first..last (every step ids).
    std::string PageJson(int32_t user, int64_t start, int64_t end, std::vector<int64_t> ids, int64_t serverOldest = 0)
    {
        // The ids are independent of start and end: a page may ask for 35..60 and hold just 36 and
        // 59, or hold nothing. That lets a test tell the requested bounds from the ids really
        // received.
        std::string list;
        for (int64_t id : ids)
            list += (list.empty() ? "" : ",") + MessageJson(id);
        return "{\"UserId\":" + std::to_string(user) + ",\"ServerValue\":3,\"ServerOldestId\":" + std::to_string(serverOldest) +
               ",\"RequestedStart\":" + std::to_string(start) + ",\"RequestedEnd\":" + std::to_string(end) + ",\"Messages\":[" + list + "]}";
    }
    // Both ends are included: Span(1, 3) gives 1, 2, 3. A from above to gives an empty list.
    std::vector<int64_t> Span(int64_t from, int64_t to)
    {
        std::vector<int64_t> ids;
        for (int64_t i = from; i <= to; ++i)
            ids.push_back(i);
        return ids;
    }
    // Hands the reply straight to the message hub without any server, so its effect on the store
    // can be asserted on the next line. Picture downloads that a reply sets off run as coroutines
    // and still need Settle.
    void Deliver(int32_t msgId, const std::string& body) { AppEvents::OnHttpReply(New<game::MsgHead>(msgId), S(body)); }

    // Copies the ranges into plain pairs, in stored order, so that EXPECT_EQ compares values
    // rather than references and the order counts too.
    std::vector<std::pair<int64_t, int64_t>> RangesOf(const Ref<ChatConversation>& c)
    {
        std::vector<std::pair<int64_t, int64_t>> out;
        for (const Ref<ChatIdRange>& r : *c->Ranges)
            out.emplace_back(r->FromId, r->ToId);
        return out;
    }
    std::vector<int64_t> IdsOf(const Ref<PrivateChatCenter::MessageList>& list)
    {
        std::vector<int64_t> out;
        for (const Ref<game::ChatMessage>& m : *list)
            out.push_back(m->Id);
        return out;
    }

    class PrivateChatCenterTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            CoroutineDriver::Install();
            // Answers any resource request with a new sprite, whatever is asked for. Default
            // pictures therefore exist without real bundles, and a test recognises one by
            // comparing its pointer with the entry in DefaultAvatars.
            game::BundleManager::resourceLoader = game::ResourceLoader::Create(
                [](int32_t, Ref<System::String>, Ref<System::String>, Ref<System::String>) -> Ref<MorvaEngine::Object> {
                    return Ref<MorvaEngine::Object>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "default"));
                });
            game::BaseFun::coroutineRunner = AddScript<chat_center_test::Runner>("runner");
            api = game::RequestApi::get_Instance();
            // RequestApi is a shared instance that outlives the test, so its player is kept here
            // and put back in TearDown.
            savedPlayer = api->myPlayer;
            api->myPlayer = New<game::PlayerInfo>();
            api->myPlayer->UserId = kMe;
            // The shown texts are shared as well; clearing them lets a test count notices from
            // zero.
            game::NoticeService::get_ShownTexts()->Clear();
            // The reset has to come before get_Instance, otherwise the centre would still hold the
            // conversations, user infos and queues of the test before.
            PrivateChatCenter::ResetForTests();
            center = PrivateChatCenter::get_Instance();
        }
        void TearDown() override
        {
            // Coroutines are stopped first, while the host, the player and the runner they may use
            // are still in place.
            CoroutineDriver::StopAll();
            // Tests that never call StartHost have no server to stop.
            if (hostStarted)
                host.Stop();
            AppEvents::ResetForTests();
            api->myPlayer = savedPlayer;
            game::BaseFun::coroutineRunner = nullptr;
            game::BundleManager::resourceLoader = nullptr;
            center = nullptr;
            GameTest::TearDown();
        }
        // Called first by the tests that need real HTTP. A failed ASSERT leaves just this helper,
        // not the calling test; hostStarted is then still false, so TearDown does not stop the
        // host.
        void StartHost()
        {
            ASSERT_TRUE(host.Start());
            hostStarted = true;
            // The old transport is destroyed before the new one is built. With the assignment
            // alone, the new one would be constructed while the old one still existed. UseServer
            // follows once the new transport is in place.
            host.transport.reset();
            host.transport = std::make_unique<fake_engine::WebTransport>(true);  // the pictures come through WWW
            host.UseServer();
        }
        // Frames until the condition holds (the transport gets a moment of real time); false
        // after 20 s.
        bool Pump(const std::function<bool()>& done)
        {
            // A steady clock keeps the limit right even if the system time is changed during the
            // run.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            // The condition is tested before the first frame, so one that already holds costs no
            // frame and no wait.
            while (!done())
            {
                if (std::chrono::steady_clock::now() > end)
                    return false;
                // Real and game time run apart: each round sleeps about 1 ms for the sockets but
                // advances the game by 0.02 s, so one game second passes in 50 rounds.
                usleep(1000);
                CoroutineDriver::Frame(0.02f);
            }
            return true;
        }
        // Frames until every started coroutine has ended.
        bool Settle() { return Pump([] { return CoroutineDriver::Running() == 0; }); }
        // Filters the frames the server has recorded since it started, in their order. The list
        // grows through a test: pages[1] is the second such frame of the whole test, not of the
        // latest step.
        std::vector<loopback::Frame> FramesOf(int32_t msgId)
        {
            std::vector<loopback::Frame> out;
            for (const loopback::Frame& f : host.server.GateFrames())
                if (f.msgId == msgId)
                    out.push_back(f);
            return out;
        }
        Ref<ChatConversation> Conversation(int32_t user)
        {
            // Relies on a side effect: asking for older messages of an unknown user creates the
            // conversation and sends nothing. Once the user has stored ranges the same call does
            // send a request, so use this for users new to the test.
            center->RequestMessages(user, false);  // creates it without sending
            return center->GetConversation(user);
        }

        GameLogCapture log;
        LoopbackWebHost host;
        bool hostStarted = false;
        // Static, so these are shared by the fixture's tests; SetUp assigns them anew before each
        // test.
        static inline Ref<game::RequestApi> api;
        static inline Ref<game::PlayerInfo> savedPlayer;
        static inline Ref<PrivateChatCenter> center;
    };

    // Overlaps is not symmetric: it asks whether an end of b lies in a. So 5..6 does not overlap
    // 1..30, while 1..30 does overlap 5..6.
    TEST(ChatIdRangeTest, OverlapsCountsTheOtherRangesEndsInsideThisOneAndMergeSpansBoth)
    {
        struct Case
        {
            int64_t a0, a1, b0, b1;
            bool overlaps;
        } cases[] = {
            { 1, 10, 5, 25, true },    // b's start inside
            { 20, 30, 5, 25, true },   // b's end inside
            { 1, 10, 10, 12, true },   // bounds included
            { 1, 10, 11, 12, false },  // beside
            { 5, 6, 1, 30, false },    // b holds a wholly: neither end inside
            { 1, 30, 5, 6, true },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.a0) + ".." + std::to_string(c.a1) + " with " + std::to_string(c.b0) + ".." + std::to_string(c.b1));
            Ref<ChatIdRange> a = New<ChatIdRange>(c.a0, c.a1), b = New<ChatIdRange>(c.b0, c.b1);
            EXPECT_EQ(a->Overlaps(b), c.overlaps);
            Ref<ChatIdRange> m = ChatIdRange::Merge(a, b);
            // Merge answers null exactly where Overlaps is false. Otherwise it takes the outer
            // bounds: 1..10 with 5..25 gives 1..25, and 20..30 with 5..25 gives 5..30.
            ASSERT_EQ(m.Get() != nullptr, c.overlaps);
            if (m.Get() != nullptr)
            {
                EXPECT_EQ(m->FromId, std::min(c.a0, c.b0));
                EXPECT_EQ(m->ToId, std::max(c.a1, c.b1));
            }
        }
    }

    // One conversation is fed page after page, so each step builds on the ranges and messages left
    // by the one before.
    TEST_F(PrivateChatCenterTest, PagesMergeTheirRangesAndMessagesWithoutDuplicates)
    {
        Ref<ChatConversation> c = Conversation(7);
        Deliver(70030, PageJson(7, 1, 10, Span(1, 10)));
        Deliver(70030, PageJson(7, 20, 30, Span(20, 30)));
        EXPECT_EQ(RangesOf(c), (std::vector<std::pair<int64_t, int64_t>>{ { 1, 10 }, { 20, 30 } }));
        // This page bridges the gap: 5 lies in 1..10 and 25 in 20..30, so the three join into
        // 1..30. Of its 21 messages just 11..19 are new, which makes 10 + 11 + 9 = 30.
        Deliver(70030, PageJson(7, 5, 25, Span(5, 25)));
        EXPECT_EQ(RangesOf(c), (std::vector<std::pair<int64_t, int64_t>>{ { 1, 30 } }));
        EXPECT_EQ(IdsOf(c->Messages), Span(1, 30));
        EXPECT_EQ(c->NewMessages->get_Count(), 30);
        EXPECT_EQ(c->OldestId, 1);
        EXPECT_EQ(c->NewestId, 30);
        EXPECT_EQ(c->ServerValue, 3);
        // The new messages in the order they were inserted. A page repeating stored messages
        // adds nothing; a page inside a stored range leaves one range.
        std::vector<int64_t> inserted = Span(1, 10);
        for (int64_t id : Span(20, 30))
            inserted.push_back(id);
        // 11..19 arrived last, so they stand last among the new messages, although Messages itself
        // is sorted by id.
        for (int64_t id : Span(11, 19))
            inserted.push_back(id);
        EXPECT_EQ(IdsOf(center->TakeNewMessages(7)), inserted);
        // Taking empties the list. With a conversation present the second take gives an empty
        // list, not null.
        EXPECT_EQ(center->TakeNewMessages(7)->get_Count(), 0);
        Deliver(70030, PageJson(7, 12, 18, Span(12, 18)));
        EXPECT_EQ(c->Messages->get_Count(), 30);
        EXPECT_EQ(c->NewMessages->get_Count(), 0);
        EXPECT_EQ(RangesOf(c), (std::vector<std::pair<int64_t, int64_t>>{ { 1, 30 } }));
        // A page over a stored range wholly takes it in.
        Deliver(70030, PageJson(7, 40, 50, { 45 }));
        // The resulting range is 36..59, not 35..60: it follows the ids received, not the bounds
        // requested. It also covers 45 from the page before.
        Deliver(70030, PageJson(7, 35, 60, { 36, 59 }));
        EXPECT_EQ(RangesOf(c), (std::vector<std::pair<int64_t, int64_t>>{ { 1, 30 }, { 36, 59 } }));
        // Insertion order again: 45 came with the earlier page and so precedes 36.
        EXPECT_EQ(IdsOf(center->TakeNewMessages(7)), (std::vector<int64_t>{ 45, 36, 59 }));
        EXPECT_EQ(c->NewestId, 59);
        // No conversation: the reply is ignored; a page without messages copies the server's
        // values only.
        Deliver(70030, PageJson(8, 1, 5, Span(1, 5)));
        EXPECT_EQ(center->GetConversation(8).Get(), nullptr);
        // Asking for 70..80 and getting nothing adds no range, so the count stays at two while
        // ServerOldestId becomes 99.
        Deliver(70030, PageJson(7, 70, 80, {}, 99));
        EXPECT_EQ(c->ServerOldestId, 99);
        EXPECT_EQ(c->Ranges->get_Count(), 2);
    }

    TEST_F(PrivateChatCenterTest, TheFiveHundredAndFirstMessageDropsTheOldest)
    {
        Ref<ChatConversation> c = Conversation(7);
        Deliver(70030, PageJson(7, 1, 500, Span(1, 500)));
        EXPECT_EQ(c->Messages->get_Count(), 500);
        EXPECT_EQ(c->OldestId, 1);
        // One message past the bound: id 1 goes, the count returns to 500, and OldestId must move
        // on to 2 along with the list.
        Deliver(70030, PageJson(7, 501, 501, { 501 }));
        EXPECT_EQ(c->Messages->get_Count(), 500);
        EXPECT_EQ(c->OldestId, 2);
        EXPECT_EQ(c->NewestId, 501);
        EXPECT_EQ(c->Messages->get_Item(0)->Id, 2);
    }

    TEST_F(PrivateChatCenterTest, OlderHistoryIsKnownByTheRangesAndTheServersOldestId)
    {
        struct Case
        {
            const char* name;
            std::vector<std::string> pages;
            // With one range the server's oldest id decides: 3 is below 10, so older messages
            // exist; 10 equals the range's start, so none do. Two ranges answer true even with 10
            // as the server's oldest, since a gap lies between 20 and 30.
            bool older;
        } cases[] = {
            { "no range", {}, false },
            { "one range, server holds older", { PageJson(7, 10, 20, { 10, 20 }, 3) }, true },
            { "one range, server holds no older", { PageJson(7, 10, 20, { 10, 20 }, 10) }, false },
            { "two ranges", { PageJson(7, 10, 20, { 10, 20 }, 10), PageJson(7, 30, 40, { 30 }, 10) }, true },
        };
        // Raised before each case, giving users 101 to 104, so no case sees the ranges of another.
        int32_t user = 100;
        for (const Case& k : cases)
        {
            SCOPED_TRACE(k.name);
            Ref<ChatConversation> c = Conversation(++user);
            // The pages were written for user 7 and are readdressed here. The loop copies each
            // string because replace changes it in place; 10 is the length of the replaced text,
            // from the opening quote of UserId to the 7.
            for (std::string page : k.pages)
                Deliver(70030, page.replace(page.find("\"UserId\":7"), 10, "\"UserId\":" + std::to_string(user)));
            EXPECT_EQ(c->HasOlderMessages(), k.older);
        }
    }

    TEST_F(PrivateChatCenterTest, ReadsWithoutAConversationAnswerNothingAndAllMessagesClearTheNewOnes)
    {
        // The answers without a conversation differ: null from TakeNewMessages, an empty list from
        // GetAllMessages, false from HasNewMessages. None of these reads creates a conversation,
        // as the null from GetConversation shows.
        EXPECT_EQ(center->TakeNewMessages(5).Get(), nullptr);
        EXPECT_EQ(center->GetAllMessages(5)->get_Count(), 0);
        EXPECT_FALSE(center->HasNewMessages(5));
        EXPECT_EQ(center->GetConversation(5).Get(), nullptr);
        Conversation(5);
        Deliver(70030, PageJson(5, 1, 3, { 1, 2, 3 }));
        // Cleared after the delivery, so the single line counted below comes from HasNewMessages
        // itself, which logs the number of new messages, here 3.
        log.Clear();
        EXPECT_TRUE(center->HasNewMessages(5));
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_NE(log.Messages()[0].find("3"), std::string::npos);
        EXPECT_EQ(IdsOf(center->GetAllMessages(5)), (std::vector<int64_t>{ 1, 2, 3 }));
        EXPECT_FALSE(center->HasNewMessages(5));
    }

    TEST_F(PrivateChatCenterTest, UserInfosTakeTheirDefaultPictureByKindAndNamesComeOnDemand)
    {
        Conversation(7);
        Deliver(70030, PageJson(7, 1, 1, { 1 }));
        Ref<game::ChatMessage> m = center->GetAllMessages(7)->get_Item(0);
        // No info for sender 7 is stored yet, so name and picture are null. The same message
        // object answers with both further down, so they are looked up when asked for, not fixed
        // when the message arrived.
        EXPECT_EQ(m->GetSenderName().Get(), nullptr);
        EXPECT_EQ(m->GetSenderAvatar().Get(), nullptr);
        Deliver(70031, "{\"UserId\":7,\"Name\":\"Ann\",\"PictureKind\":7}");
        Ref<game::ChatUserInfo> info = center->GetUserInfo(7);
        ASSERT_NE(info.Get(), nullptr);
        // The reply said kind 7, which is stored as 0, and the picture is the very object at index
        // 0 of DefaultAvatars.
        EXPECT_EQ(info->PictureKind, 0);
        ASSERT_NE(center->DefaultAvatars->at(0).Get(), nullptr);
        EXPECT_EQ(info->Picture.Get(), center->DefaultAvatars->at(0).Get());
        EXPECT_EQ(Utf8(m->GetSenderName()), "Ann");
        EXPECT_EQ(m->GetSenderAvatar().Get(), center->DefaultAvatars->at(0).Get());
        // A second reply for the same user keeps the stored one.
        Deliver(70031, "{\"UserId\":7,\"Name\":\"Bob\",\"PictureKind\":1}");
        EXPECT_EQ(Utf8(center->GetUserInfo(7)->Name), "Ann");
        EXPECT_EQ(Utf8(m->GetSenderName()), "Ann");
    }

    TEST_F(PrivateChatCenterTest, RequestBodiesReachTheServerAsSpecified)
    {
        StartHost();
        // Older without a conversation: created, nothing sent; newer: after-id 0 (the JSON
        // writer leaves zeros out; the server reads them back as 0).
        center->RequestMessages(7, false);
        ASSERT_NE(center->GetConversation(7).Get(), nullptr);
        center->RequestMessages(8, true);
        ASSERT_TRUE(Settle());
        std::vector<loopback::Frame> pages = FramesOf(70030);
        ASSERT_EQ(pages.size(), 1u);
        // Long1 is the after-id and is missing because it is zero; Long2 is -1 when newer messages
        // are wanted.
        EXPECT_EQ(pages[0].body, "{\"Int1\":8,\"Long2\":-1}");
        // With stored ranges: newer after the newest id, older before the last range's start.
        Deliver(70030, PageJson(7, 1, 10, Span(1, 10)));
        Deliver(70030, PageJson(7, 20, 30, Span(20, 30)));
        center->RequestMessages(7, true);
        // Settling between the two requests fixes the order of their frames, on which the indexes
        // below depend.
        ASSERT_TRUE(Settle());
        center->RequestMessages(7, false);
        ASSERT_TRUE(Settle());
        pages = FramesOf(70030);
        ASSERT_EQ(pages.size(), 3u);
        EXPECT_EQ(pages[1].body, "{\"Int1\":7,\"Long1\":30,\"Long2\":-1}");
        // For older messages the fields swap roles: Long1 is -1 and Long2 the before-id. It is 20,
        // the start of the last range 20..30, not 1, so the gap 11..19 is filled first.
        EXPECT_EQ(pages[2].body, "{\"Int1\":7,\"Long1\":-1,\"Long2\":20}");
        center->SendMessage(7, 1, S("hi there"));
        ASSERT_TRUE(Settle());
        std::vector<loopback::Frame> sends = FramesOf(70029);
        ASSERT_EQ(sends.size(), 1u);
        // Int1 is the receiver, Int2 the player's own id kMe, and Int3 the second argument of
        // SendMessage.
        EXPECT_EQ(sends[0].body, "{\"Int1\":7,\"Int2\":900,\"Int3\":1,\"Text1\":\"hi there\"}");
        for (const loopback::Frame& f : host.server.GateFrames())
            EXPECT_TRUE(f.checksumValid);
    }

    TEST_F(PrivateChatCenterTest, ASendResultWithoutMessagesShowsTheServersFirstTextAndAReplyPageIsMerged)
    {
        StartHost();
        // The two answers are used up in order, one for each send: first a result with texts but
        // no messages, then a page holding message 31.
        host.server.ScriptGate(70029, { GateAnswer::Reply(70029, "{\"UserId\":7}", ",\"Texts\":[\"muted\",\"other\"]"),
                                        GateAnswer::Reply(70029, PageJson(7, 31, 31, { 31 })) });
        Conversation(7);
        center->SendMessage(7, 1, S("one"));
        ASSERT_TRUE(Settle());
        ASSERT_EQ(game::NoticeService::get_ShownTexts()->get_Count(), 1);
        EXPECT_EQ(Utf8(game::NoticeService::get_ShownTexts()->get_Item(0)), "muted");
        center->SendMessage(7, 1, S("two"));
        ASSERT_TRUE(Settle());
        // Still one notice: the reply that carried a page showed no text and went into the
        // conversation instead.
        EXPECT_EQ(game::NoticeService::get_ShownTexts()->get_Count(), 1);
        EXPECT_EQ(IdsOf(center->GetAllMessages(7)), (std::vector<int64_t>{ 31 }));
    }

    TEST_F(PrivateChatCenterTest, OneInfoRequestGoesOutEveryEleventhTickAtTheLaterCopyOfARepeatedId)
    {
        StartHost();
        // The replies are scripted in the order the requests are expected, 5 before 3. Each
        // carries its own user id, so the infos are stored under the right users.
        host.server.ScriptGate(70031, { GateAnswer::Reply(70031, "{\"UserId\":5,\"Name\":\"Eve\"}"),
                                        GateAnswer::Reply(70031, "{\"UserId\":3,\"Name\":\"Dan\"}") });
        // Asked for 3, 5, 3: the first 3 is dropped for its later copy; 5 is asked twice in a
        // row but queued once.
        EXPECT_EQ(center->GetUserInfo(3).Get(), nullptr);
        EXPECT_EQ(center->GetUserInfo(5).Get(), nullptr);
        EXPECT_EQ(center->GetUserInfo(5).Get(), nullptr);
        EXPECT_EQ(center->GetUserInfo(3).Get(), nullptr);
        // Four asks leave three entries: 3, 5, 3. An id equal to the last one queued is not added
        // again, but an earlier copy further forward does not prevent queuing.
        EXPECT_EQ(center->InfoQueue->get_Count(), 3);
        std::vector<int> sentAt;
        for (int tick = 1; tick <= 33; ++tick)
        {
            // Counting before the tick and settling after it ties each frame to the tick that sent
            // it.
            const size_t before = FramesOf(70031).size();
            center->Tick();
            ASSERT_TRUE(Settle());
            if (FramesOf(70031).size() > before)
                sentAt.push_back(tick);
        }
        // Tick 11 drops the leading 3, which has a later copy, and sends 5; tick 22 sends the
        // remaining 3; at tick 33 the queue is empty and nothing goes out.
        EXPECT_EQ(sentAt, (std::vector<int>{ 11, 22 }));
        std::vector<std::string> args;
        for (const loopback::Frame& f : FramesOf(70031))
        {
            // The user id travels in the header's Args, not in the body. Eleven characters cover
            // the key, the colon, a one-digit id in brackets and the comma; a longer id would be
            // cut.
            args.push_back(f.headerJson.substr(f.headerJson.find("\"Args\""), 11));
            EXPECT_EQ(f.body, "\"\"");  // no body: the request service sends the empty text
        }
        EXPECT_EQ(args, (std::vector<std::string>{ "\"Args\":[5],", "\"Args\":[3]," }));
        ASSERT_NE(center->GetUserInfo(3).Get(), nullptr);
        EXPECT_EQ(Utf8(center->GetUserInfo(5)->Name), "Eve");
    }

    TEST_F(PrivateChatCenterTest, TheTickJoinsThePeriodicSlotOfTheApplication)
    {
        Ref<game::AppMain> app = AddScript<game::AppMain>("app");
        game::AppMain::SetInstance(app);
        // The centre made in SetUp existed before this application. A new one has to be created
        // after SetInstance so that it can join the slot.
        PrivateChatCenter::ResetForTests();
        center = PrivateChatCenter::get_Instance();
        // Looks the slot up on each call, so after a reset it reaches whichever centre holds the
        // slot then.
        auto invoke = [&] { app->ActionsB->at(PrivateChatCenter::kTickSlot)->Invoke(); };
        ASSERT_NE(app->ActionsB->at(PrivateChatCenter::kTickSlot).Get(), nullptr);
        for (int i = 0; i < 10; ++i)
            invoke();
        // The countdown starts at 10 and ten ticks bring it to 0. The eleventh finds 0 and sets it
        // back to 10, hence one period of eleven ticks.
        EXPECT_EQ(center->TickCountdown, 0);
        invoke();
        EXPECT_EQ(center->TickCountdown, 10);
        // A reset instance takes the slot over: the old one ticks no more.
        Ref<PrivateChatCenter> old = center;
        PrivateChatCenter::ResetForTests();
        center = PrivateChatCenter::get_Instance();
        invoke();
        // One more call lowers the new centre's countdown from 10 to 9 and leaves the old one's at
        // 10.
        EXPECT_EQ(old->TickCountdown, 10);
        EXPECT_EQ(center->TickCountdown, 9);
        Engine().Destroy(app);
    }

    TEST_F(PrivateChatCenterTest, PicturesDownloadFromWebAddressesOnlyAndAFailedDownloadIsQueuedAgain)
    {
        StartHost();
        host.server.AddRoute(httptest::MakeRoute("/pics/5.png", 200, PngPicture(48, 32), { { "Content-Type", "image/png" } }));
        host.server.AddRoute(httptest::MakeRoute("/pics/bad.png", 200, "not a picture", { { "Content-Type", "image/png" } }));
        Ref<MorvaEngine::Sprite> made = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "pic"));
        // Sprite creation now returns this one object, so a downloaded picture can be told from a
        // default by its pointer.
        Recorder().SetObjectResult(kCreateSprite, made.GetObject());
        // Counts the GET requests for one exact path over the whole test, so repeated downloads
        // show up as a higher number.
        auto gets = [&](const std::string& target) {
            size_t n = 0;
            for (const httptest::Request& r : host.server.Requests())
                n += r.method == "GET" && r.target == target ? 1 : 0;
            return n;
        };
        const std::string base = host.server.BaseUrl();
        // Four users, four outcomes: 5 gets a real PNG, 6 an address that is not a web address, 8
        // a path without a route, and 9 a successful answer whose bytes are no picture.
        Deliver(70031, "{\"UserId\":5,\"PictureKind\":1,\"PictureUrl\":\"" + base + "/pics/5.png\"}");
        Deliver(70031, "{\"UserId\":6,\"PictureUrl\":\"file:///etc/passwd\"}");
        Deliver(70031, "{\"UserId\":8,\"PictureUrl\":\"" + base + "/pics/missing.png\"}");
        Deliver(70031, "{\"UserId\":9,\"PictureUrl\":\"" + base + "/pics/bad.png\"}");
        ASSERT_TRUE(Settle());
        EXPECT_EQ(center->GetUserInfo(5)->Picture.Get(), made.Get());
        // The 48 and 32 are the size of the PNG served above, so the sprite was cut from the
        // decoded picture at its full size.
        EXPECT_EQ("<Texture2D>, 0, 0, 48, 32, 0.5, 0.5, 100, 0, 1, 0, 0, 0, 0", Recorder().Last(kCreateSprite)->args);
        // The file address is never fetched and keeps its default picture.
        EXPECT_EQ(center->GetUserInfo(6)->Picture.Get(), center->DefaultAvatars->at(0).Get());
        for (const httptest::Request& r : host.server.Requests())
            EXPECT_EQ(r.target.find("passwd"), std::string::npos);
        // Undecodable bytes keep the default and are not asked again; a 404 is queued again.
        EXPECT_EQ(center->GetUserInfo(9)->Picture.Get(), center->DefaultAvatars->at(0).Get());
        // The failed download went back into the queue but was not repeated at once; the next try
        // waits for the ticks.
        EXPECT_EQ(gets("/pics/missing.png"), 1u);
        ASSERT_EQ(center->AvatarQueue->get_Count(), 1);
        EXPECT_EQ(center->AvatarQueue->Peek(), 8);
        // Eleven ticks are one full period, enough for a single queued download to start. Just one
        // entry is waiting, so no settling is needed between the ticks.
        for (int tick = 0; tick < 11; ++tick)
            center->Tick();
        ASSERT_TRUE(Settle());
        EXPECT_EQ(gets("/pics/missing.png"), 2u);
        EXPECT_EQ(gets("/pics/bad.png"), 1u);
        // The second 404 queued user 8 once more, so the count is one again after the retry.
        EXPECT_EQ(center->AvatarQueue->get_Count(), 1);
    }
}

}  // namespace private_chat_center_tests
