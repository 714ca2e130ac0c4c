// The lobby's coroutines: the ready-flag hold, the presence loop over the loopback web host,
// and the external identity post.
#include "Game/Tests/GameTestSupport.h"

#include <string.h>

#include <string>
#include <vector>

#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/Tests/Support/StartedRoutines.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Requests/SupportFiles.h"
#include "Game/UI/PresenceService.h"
#include "Game/Lobby/LobbyMainScreen.h"
#include "Game/Lobby/LobbyRoutines.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/Tests/Support/LoopbackWebHost.h"
#include "Game/Session/Pack/PackHead.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Tests/FakeEngine/NetworkFakes.h"
#include "Platform/ClassLibrary/Collections/Interfaces.h"

namespace lobby_routines_tests
{

using namespace game_test;
using game::LobbyRoutines;
using game::PresenceService;

namespace
{
    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    // Gives the seconds of the wait the routine is standing on, or -1 when the current value is
    // null or something other than a WaitForSeconds. The marker keeps a wrong yield an ordinary
    // failed comparison instead of a null access.
    float WaitOf(const Ref<System::Collections::IEnumerator>& routine)
    {
        Ref<MorvaEngine::WaitForSeconds> wait = As<MorvaEngine::WaitForSeconds>(routine->get_Current());
        return wait.Get() != nullptr ? wait->seconds : -1.0f;
    }

    class LobbyRoutinesTest : public GameTest
    {
    protected:
        // The report time, the host flag and the recorded panels outlive a single test, so they
        // are put back here. Otherwise a report time left at 601.5 would hold back the reports of
        // a later test that starts its clock near zero.
        void TearDown() override
        {
            PresenceService::lastReportTime = 0.0f;
            game::SupportFiles::alternateHost = false;
            ForgetPanels();
            GameTest::TearDown();
        }
    };

    TEST_F(LobbyRoutinesTest, ClickLockHoldsTheReadyFlagForFiveSeconds)
    {
        Ref<game::LobbyMainScreen> screen = AddScript<game::LobbyMainScreen>("Lobby");
        screen->ready = true;
        LobbyRoutines::Routine lock = LobbyRoutines::ClickLockRoutine(screen);
        // The test steps the routine itself, so no real time passes. The first step clears the
        // flag and yields the wait; the second stands for the moment after the wait and sets the
        // flag again.
        ASSERT_TRUE(lock->MoveNext());
        EXPECT_FALSE(screen->ready);
        EXPECT_EQ(WaitOf(lock), 5.0f);
        EXPECT_FALSE(lock->MoveNext());
        EXPECT_TRUE(screen->ready);

        screen->ready = true;
        LobbyRoutines::Routine early = LobbyRoutines::ClickLockRoutine(screen);
        ASSERT_TRUE(early->MoveNext());
        // Disposing during the wait ends the routine without its last step, so the flag stays
        // false. Code that stops this routine early can't count on it to make the lobby ready
        // again.
        Cast<System::IDisposable>(early)->Dispose();
        EXPECT_FALSE(early->MoveNext());
        EXPECT_FALSE(screen->ready);
    }

    TEST_F(LobbyRoutinesTest, PresenceIsReportedOnceMoreThanThreeHundredSecondsPassed)
    {
        LoopbackWebHost host;
        ASSERT_TRUE(host.Start());
        host.UseServer();
        // The runner is a static field, so it is set for this test and cleared again at the end.
        // The script type is of no importance here.
        game::BaseFun::coroutineRunner = AddScript<game::LobbyMainScreen>("Runner");
        StartedRoutines started;
        PresenceService::lastReportTime = 0.0f;
        LobbyRoutines::Routine loop = LobbyRoutines::PresenceLoop();
        // A report needs strictly more than 300 seconds since the last one. From 0, 299 is too
        // early and 301 reports. From 301, the times 311 and 601 give 10 and exactly 300, so
        // neither reports, and 601.5 gives 300.5 and does.
        struct
        {
            float now;
            bool reports;
        } steps[] = { { 299.0f, false }, { 301.0f, true }, { 311.0f, false }, { 601.0f, false }, { 601.5f, true } };
        int expected = 0;
        for (const auto& step : steps)
        {
            Engine().realtimeSinceStartup = step.now;
            ASSERT_TRUE(loop->MoveNext());
            // The loop yields the same ten-second wait whether or not it reported, so a report
            // that falls due during a wait goes out on the next pass.
            EXPECT_EQ(WaitOf(loop), 10.0f);
            if (step.reports)
            {
                ++expected;
                // The report time is already stored before the report's own routine has been run,
                // so the loop doesn't wait for the send to finish before it starts counting again.
                EXPECT_EQ(PresenceService::LastReportTime(), step.now);
                // Runs the captured report to its end here, so that its frame has reached the
                // loopback server before the clock moves on.
                ASSERT_TRUE(LoopbackWebHost::Run(started.routine));
            }
            EXPECT_EQ(started.count, expected) << step.now;
        }
        const std::vector<loopback::Frame> frames = host.server.GateFrames();
        // One frame for each of the two reporting steps, 301 and 601.5. The size is asserted first
        // because the lines below index into the vector.
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0].msgId, PresenceService::kPresenceId);
        EXPECT_NE(frames[0].headerJson.find("[0,1]"), std::string::npos) << frames[0].headerJson;
        host.Stop();
        game::BaseFun::coroutineRunner = nullptr;
    }

    // The limit counts UTF-8 bytes, not characters, so a cut can fall inside one. Two letters and
    // four characters take 2 + 4 * 3 = 14 bytes, which leaves two of the fifth character's three
    // bytes. Those decode to one replacement character, and the result is 17 bytes when written as
    // UTF-8 again.
    TEST_F(LobbyRoutinesTest, NameIsCutAfterSixteenBytes)
    {
        EXPECT_EQ(Utf8(LobbyRoutines::CutName(S("abcdefghijklmno"))), "abcdefghijklmno");      // 15 bytes
        EXPECT_EQ(Utf8(LobbyRoutines::CutName(S("abcdefghijklmnopq"))), "abcdefghijklmnop");    // 17 bytes
        // Two bytes and five three-byte characters: the fifth is cut after its second byte.
        EXPECT_EQ(Utf8(LobbyRoutines::CutName(S("ab\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD"))),
                  "ab\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xEF\xBF\xBD");
        EXPECT_EQ(Utf8(LobbyRoutines::CutName(S("a\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD"))),
                  "a\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD");  // 16 bytes stay
    }

    TEST_F(LobbyRoutinesTest, IdentityPostSendsItsFormAndOpensTheBoxOfItsReply)
    {
        // The request api is a shared instance, so the id and the two texts set here are put back
        // to zero and null at the end of the test.
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->set_UserId(808);
        // The name has 17 bytes, one over the limit, so the expected form below also shows that
        // the post sends the cut name, ending in p.
        api->set_ExternalName(S("abcdefghijklmnopq"));
        api->set_ExternalId(S("ext-1"));
        struct
        {
            const char* reply;
            const char* error;
            const char* box;  // "" for none
        } cases[] = {
            { LobbyRoutines::kReplyOne, "", LobbyRoutines::kReplyOneText },
            { LobbyRoutines::kReplyTwo, "", LobbyRoutines::kReplyTwoText },
            { "other", "", "" },
            { "", "Couldn't connect", LobbyRoutines::kErrorText },
        };
        for (const auto& c : cases)
        {
            // Clears the boxes of the case before, since the checks below compare the whole list
            // of shown boxes.
            ForgetPanels();
            LobbyRoutines::Routine post = LobbyRoutines::ExternalFormPost(S("t1"), S("t 2"), S("t3"));
            ASSERT_TRUE(post->MoveNext());
            fake_engine::FakeWWW* www = fake_engine::NetworkFakes::Get().LastWWW();
            EXPECT_EQ(www->url, LobbyRoutines::kFormAddresses[0]);
            // The body is compared as one string, which fixes the order of the fields as well as
            // their values. The space in "t 2" is form-encoded as a plus sign.
            EXPECT_EQ(std::string(www->postData.begin(), www->postData.end()),
                      "type=1&userid=808&nickname=abcdefghijklmnop&openid=ext-1&text1=t1&text2=t+2&text3=t3");
            // The reply, the error and the done mark are all set before the routine is stepped
            // again, because that step reads them and finishes the post.
            www->bytes.assign(c.reply, c.reply + strlen(c.reply));
            www->error = c.error;
            www->done = true;
            EXPECT_FALSE(post->MoveNext());
            if (*c.box == '\0')
                EXPECT_TRUE(ShownBoxes().empty()) << c.reply;
            else
                EXPECT_EQ(ShownBoxes(), (std::vector<std::string>{ std::string("1,0,") + c.box })) << c.reply;
        }
        // The flag is set before the routine is made and stepped, and the request then goes to the
        // second address of the pair. Only the address matters here, so this post is left
        // unfinished.
        game::SupportFiles::alternateHost = true;
        ASSERT_TRUE(LobbyRoutines::ExternalFormPost(S("t1"), S("t2"), S("t3"))->MoveNext());
        EXPECT_EQ(fake_engine::NetworkFakes::Get().LastWWW()->url, LobbyRoutines::kFormAddresses[1]);
        api->set_ExternalName(nullptr);
        api->set_ExternalId(nullptr);
        api->set_UserId(0);
    }

    TEST_F(LobbyRoutinesTest, LobbyScreenStatics)
    {
        // The static fields are filled by the type's initialiser, so it is run before they are
        // read.
        TypeInit<game::LobbyMainScreen>();
        EXPECT_EQ(Utf8(game::LobbyMainScreen::screenText), game::LobbyMainScreen::kScreenText);
        EXPECT_EQ(game::LobbyMainScreen::slot.Get(), nullptr);
        // The length is asserted before the last element, index 2, is read.
        ASSERT_EQ(game::LobbyMainScreen::table->get_Length(), 3);
        EXPECT_EQ(game::LobbyMainScreen::table->at(2), game::LobbyMainScreen::kTable[2]);
    }
}

namespace
{
    // Every coroutine of the lobby is an iterator: its current value read both ways, dispose
    // finishes it, reset is not supported.
    TEST_F(LobbyRoutinesTest, CoroutinesFinishOnDisposeAndDoNotReset)
    {
        Ref<game::LobbyMainScreen> screen = AddScript<game::LobbyMainScreen>("Lobby");
        for (LobbyRoutines::Routine routine : { LobbyRoutines::ClickLockRoutine(screen), LobbyRoutines::PresenceLoop() })
        {
            // The routine is first moved to its first wait, because before that step there is no
            // current value to look at.
            ASSERT_TRUE(routine->MoveNext());
            EXPECT_NE(routine->get_Current().Get(), nullptr);
            EXPECT_TRUE(Raises<System::NotSupportedException>([&] { routine->Reset(); }));
            Cast<System::IDisposable>(routine)->Dispose();
            EXPECT_FALSE(routine->MoveNext());
        }
        // The post is never stepped before it is disposed, which covers the other starting point:
        // a routine that has not begun also refuses Reset and is finished by Dispose.
        LobbyRoutines::Routine post = LobbyRoutines::ExternalFormPost(S("a"), S("b"), S("c"));
        EXPECT_TRUE(Raises<System::NotSupportedException>([&] { post->Reset(); }));
        Cast<System::IDisposable>(post)->Dispose();
        EXPECT_FALSE(post->MoveNext());
    }
}

}  // namespace lobby_routines_tests
