// The lobby view's refresher: a kind-6 message's entry reaches the view, which is switched on,
// refreshed and then refreshed again every 21st frame; other kinds, unreadable bodies and a
// missing view change nothing.
#include "Game/Tests/GameTestSupport.h"

#include <string>

#include "Game/Common/Services/SmallShared.h"
#include "Game/Lobby/LobbyServices.h"
#include "Game/Lobby/ViewRefresher.h"
#include "Game/UI/PrivateChatCenter.h"
#include "Game/Common/RefreshableComponent.h"
#include "Managed/Api/Particles/ParticleSystem.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace view_refresher_tests
{
    // Counts the refreshes of the object it is on.
    class RefreshCount final : public game::RefreshableComponent
    {
        // A real registered component is needed, since SetUp attaches it to the view's object
        // through AddScriptTo like any other script.
        QUORAX_CLASS(RefreshCount, "", "ViewRefresherTestCount", game::RefreshableComponent)

    public:
        RefreshCount() {}
        void Refresh() override { ++count; }
        int32_t count;
    };
}

// Registration stands outside the namespace and uses the full name, which is why the namespace
// closes above and is opened again below.
QUORAX_REGISTER(view_refresher_tests::RefreshCount, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace view_refresher_tests
{
    using namespace game_test;
    // Recorder name of the particle system's play call; the tests count its calls to see whether
    // the effect was started.
    constexpr const char* kPlay = "MorvaEngine.ParticleSystem::Internal_Play(MorvaEngine.ParticleSystem)";

    class ViewRefresherTest : public GameTest
    {
    protected:
        // The view is switched off here so that a test can tell when a message switched it on. The
        // particle system is added before Start, which is what fills the refresher's effect from
        // its own object. The view is handed over by hand afterwards.
        void SetUp() override
        {
            GameTest::SetUp();
            view = AddScript<game::LobbyView>("Lobby");
            counter = AddScriptTo<RefreshCount>(view->get_gameObject());
            view->get_gameObject()->SetActive(false);
            refresher = AddScript<game::ViewRefresher>("Refresher");
            AddScriptTo<MorvaEngine::ParticleSystem>(refresher->get_gameObject());
            refresher->Start();
            refresher->view = view;
        }
        static Ref<game::ChatMessage> Message(int32_t kind, const char* body)
        {
            Ref<game::ChatMessage> message = New<game::ChatMessage>();
            message->Kind = kind;
            message->Text1 = Str(body);
            return message;
        }
        // Returns -1 for a key without an entry, so the tests use no entry with that value.
        int32_t ValueOf(int32_t key)
        {
            for (int32_t i = 0; i < view->entries->get_Count(); ++i)
                if (view->entries->get_Item(i)->key == key)
                    return view->entries->get_Item(i)->value;
            return -1;
        }

        Ref<game::LobbyView> view;
        Ref<RefreshCount> counter;
        Ref<game::ViewRefresher> refresher;
    };

    TEST_F(ViewRefresherTest, AKindSixMessageFillsShowsAndRefreshesTheViewAndPlaysTheEffect)
    {
        ASSERT_NE(refresher->effect.Get(), nullptr) << "the particle system on its own object";
        // Counted beforehand and compared as a difference, so plays recorded earlier do not
        // matter.
        const size_t plays = fake_engine::Recorder().Count(kPlay);
        GameLogCapture log;
        Ref<game::ChatMessage> message = Message(6, R"({"key":3,"value":40})");
        refresher->OnMessage(message);
        EXPECT_TRUE(log.Contains(R"(ViewRefresher: message {"key":3,"value":40})"));
        EXPECT_TRUE(view->get_gameObject()->get_activeSelf());
        EXPECT_EQ(ValueOf(3), 40);
        EXPECT_EQ(counter->count, 1);
        // The held message is what lets Update go on refreshing, as the next test shows.
        EXPECT_EQ(refresher->lastMessage.Get(), message.Get());
        EXPECT_EQ(fake_engine::Recorder().Count(kPlay), plays + 1);
        // A second message of the same key updates its entry.
        refresher->OnMessage(Message(6, R"({"key":3,"value":41})"));
        // The count of 1 below matters as much as the value: appending a second entry for key 3
        // would leave ValueOf finding the old 40 first.
        EXPECT_EQ(ValueOf(3), 41);
        EXPECT_EQ(view->entries->get_Count(), 1);
    }

    TEST_F(ViewRefresherTest, WhileAMessageIsHeldEveryTwentyFirstFrameRefreshesTheViewAgain)
    {
        // Thirty frames are more than one period of 21, so a refresh without a message would show
        // up. The counter staying at 0 also means idle frames do not shorten the first period
        // after a message.
        for (int32_t frame = 0; frame < 30; ++frame)
            refresher->Update();
        EXPECT_EQ(counter->count, 0) << "nothing held: no refresh";
        EXPECT_EQ(refresher->frameCounter, 0);
        refresher->OnMessage(Message(6, R"({"key":1,"value":2})"));
        ASSERT_EQ(counter->count, 1);
        for (int32_t frame = 1; frame <= 63; ++frame)
        {
            refresher->Update();
            // Integer division: frames 1 to 20 expect only the refresh made by OnMessage, frame 21
            // expects 2 and frame 63 expects 4.
            const int32_t expected = 1 + frame / 21;
            ASSERT_EQ(counter->count, expected) << "frame " << frame;
        }
        // A destroyed view is not refreshed; the count goes on.
        refresher->view = nullptr;
        // Frame 63 ended a period, so these 21 frames make up a whole one and a live view would
        // have reached 5.
        for (int32_t frame = 0; frame < 21; ++frame)
            refresher->Update();
        EXPECT_EQ(counter->count, 4);
    }

    TEST_F(ViewRefresherTest, OtherKindsUnreadableBodiesAndAMissingViewOnlyLog)
    {
        const size_t plays = fake_engine::Recorder().Count(kPlay);
        struct Case { int32_t kind; const char* body; const char* logged; bool withView; };
        // Each case breaks one condition and keeps the others: the kind, the body, then the view.
        // The message line is expected even for the kind that is ignored.
        const Case cases[] = {
            { 5, R"({"key":3,"value":40})", "ViewRefresher: message ", true },
            { 6, "not json", game::ViewRefresher::kUnreadLog, true },
            { 6, R"({"key":3,"value":40})", "ViewRefresher: message ", false },
        };
        for (const Case& c : cases)
        {
            refresher->view = c.withView ? view : nullptr;
            GameLogCapture log;
            refresher->OnMessage(Message(c.kind, c.body));
            EXPECT_TRUE(log.Contains(c.logged)) << c.kind << " " << c.body;
            EXPECT_FALSE(view->get_gameObject()->get_activeSelf()) << c.kind << " " << c.body;
            EXPECT_EQ(counter->count, 0) << c.kind << " " << c.body;
            // A message that is turned down must not be held either, or Update would start
            // refreshing the view for it.
            EXPECT_EQ(refresher->lastMessage.Get(), nullptr) << c.kind << " " << c.body;
        }
        // Checked once after the loop, as the view is the same for all three cases and would have
        // kept an entry from any of them.
        EXPECT_EQ(view->entries->get_Count(), 0);
        EXPECT_EQ(fake_engine::Recorder().Count(kPlay), plays);
        // Without an effect the message is shown all the same.
        refresher->view = view;
        // The view is put back first, since the last case left it null; now only the effect is
        // absent.
        refresher->effect = nullptr;
        refresher->OnMessage(Message(6, R"({"key":2,"value":7})"));
        EXPECT_EQ(counter->count, 1);
    }
}
