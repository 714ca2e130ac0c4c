// The local platform's fault words, each written to RUN/control as a play writes it and
// seen from the outside: by HTTPS requests and game-server connections of our own.
#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/LocalPlatform.h"
#include "Tools/LocalPlatform/Tests/PlatformTestClient.h"

namespace fault_word_tests
{
    using namespace platform_test_client;

    const std::string kData = MORVA_LOCAL_PLATFORM_DATA;
    constexpr long kStalledRequestSeconds = 2;  // a stalled request is given up after this
    constexpr int kFrameWaitMs = 5000;
    constexpr int kGameGreeting = 30007;  // the game server's first frame on a connection
    constexpr int kSecondClientWaitMs = 30000;  // the helper program starts, signs in and logs in

    int PortOf(const std::string& host) { return atoi(host.substr(host.find(':') + 1).c_str()); }

    class FaultWordTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Run = MakeTempFolder();
            ASSERT_FALSE(m_Run.empty());
            localplatform::PlatformOptions options;
            options.dataFolder = kData;
            options.runFolder = m_Run;
            m_Platform = std::make_unique<localplatform::LocalPlatform>(options);
            std::string error;
            ASSERT_TRUE(m_Platform->Start(&error)) << error;
            m_Web = "https://" + m_Platform->WebHost();
            m_GamePort = PortOf(m_Platform->GameHost());
        }
        void TearDown() override
        {
            m_Platform.reset();
            EXPECT_EQ(system(("rm -rf '" + m_Run + "'").c_str()), 0);
        }

        // Appended as a play appends it, then taken as the program's loop takes it.
        void Say(const std::string& words)
        {
            std::ofstream(m_Run + "/control", std::ios::app) << words;
            m_Platform->ReadControl();
        }

        Http Ip(long timeoutSeconds = kFetchSeconds) { return Fetch(m_Web + "/ip", m_Platform->CaFile(), nullptr, timeoutSeconds); }

        std::string m_Run;
        std::unique_ptr<localplatform::LocalPlatform> m_Platform;
        std::string m_Web;
        int m_GamePort = 0;
    };

    TEST_F(FaultWordTest, DropGameEndsTheOpenGameConnectionsAndNewOnesStillStart)
    {
        GameConnection first(m_GamePort), second(m_GamePort);
        ASSERT_EQ(first.Next(kFrameWaitMs).msgId, kGameGreeting);
        ASSERT_EQ(second.Next(kFrameWaitMs).msgId, kGameGreeting);
        Say("drop-game\n");
        for (GameConnection* c : {&first, &second})
        {
            bool closed = false;
            EXPECT_EQ(c->Next(kFrameWaitMs, &closed).msgId, 0);
            EXPECT_TRUE(closed);
        }
        GameConnection again(m_GamePort);
        EXPECT_EQ(again.Next(kFrameWaitMs).msgId, kGameGreeting);
        // The web host is untouched.
        EXPECT_EQ(Ip().code, CURLE_OK);
        EXPECT_FALSE(access((m_Run + "/control").c_str(), F_OK) == 0);
    }

    TEST_F(FaultWordTest, StallWebLeavesRequestsUnansweredUntilResume)
    {
        ASSERT_EQ(Ip().status, 200);
        Say("stall-web\n");
        const Http stalled = Ip(kStalledRequestSeconds);
        EXPECT_EQ(stalled.code, CURLE_OPERATION_TIMEDOUT) << curl_easy_strerror(stalled.code);
        EXPECT_EQ(stalled.status, 0);
        // A gate post is held the same way.
        const std::string form = "data=x";
        EXPECT_EQ(Fetch(m_Web + "/service/gate", m_Platform->CaFile(), &form, kStalledRequestSeconds).code, CURLE_OPERATION_TIMEDOUT);
        // The game server still answers.
        GameConnection game(m_GamePort);
        EXPECT_EQ(game.Next(kFrameWaitMs).msgId, kGameGreeting);
        Say("resume\n");
        const Http answered = Ip();
        EXPECT_EQ(answered.code, CURLE_OK) << curl_easy_strerror(answered.code);
        EXPECT_EQ(answered.status, 200);
    }

    TEST_F(FaultWordTest, RefuseClosesBothPortsAndResumeReopensTheSameOnes)
    {
        const std::string webHost = m_Platform->WebHost(), gameHost = m_Platform->GameHost();
        GameConnection open(m_GamePort);
        ASSERT_EQ(open.Next(kFrameWaitMs).msgId, kGameGreeting);
        Say("refuse\n");
        const Http refused = Ip();
        EXPECT_EQ(refused.code, CURLE_COULDNT_CONNECT) << curl_easy_strerror(refused.code);
        const int gameFd = loopback::ConnectLoopback(m_GamePort);
        EXPECT_LT(gameFd, 0);
        if (gameFd >= 0)
            close(gameFd);
        // Refusing twice, and a resume of a stall that never was, change nothing more.
        Say("refuse\n");
        Say("resume\nresume\n");
        EXPECT_EQ(m_Platform->WebHost(), webHost);
        EXPECT_EQ(m_Platform->GameHost(), gameHost);
        const Http again = Ip();
        EXPECT_EQ(again.code, CURLE_OK) << curl_easy_strerror(again.code);
        GameConnection later(m_GamePort);
        EXPECT_EQ(later.Next(kFrameWaitMs).msgId, kGameGreeting);
        // A game connection open before the refusal was left alone (drop-game ends those).
        open.Send(30006, "");
        EXPECT_EQ(open.Next(kFrameWaitMs).msgId, 30006);
    }

    // A real second client of the account (the platform's own helper program) signs in and
    // logs in to message game 1: the first client's game connection, logged in to a game of
    // the table host (1) or of the hall (3), gets message 8 and its end; another account's
    // connection goes on.
    class SecondSignInTest : public FaultWordTest, public ::testing::WithParamInterface<int>
    {
    };

    TEST_P(SecondSignInTest, EndsTheAccountsGameConnectionWithMessage8)
    {
        const int messageGame = GetParam();
        auto logIn = [&](const std::string& account, const std::string& password, GameConnection& game) {
            const Reply signIn = PostFrame(m_Web, m_Platform->CaFile(), 50001,
                                           "{\"account\":" + JsonText(account) + ",\"password\":" + JsonText(password) + ",\"platform\":2}", "");
            JsonDocument body;
            body.Parse(signIn.frame.body.c_str());
            if (!signIn.isFrame || !body.IsObject() || !body.HasMember("Player"))
                return false;
            const std::string header = ",\"UserId\":" + std::to_string(body["Player"]["UserId"].GetInt());
            if (game.Next(kFrameWaitMs).msgId != kGameGreeting || !game.Send(30001, "", header) || game.Next(kFrameWaitMs).msgId != 30001 ||
                !game.Send(messageGame * 10000 + 5000, "{}", header))
                return false;
            return game.Next(kFrameWaitMs).msgId == messageGame * 10000 + 5002;
        };
        GameConnection first(m_GamePort), guest(m_GamePort);
        ASSERT_TRUE(logIn("player1", "secret99", first));
        ASSERT_TRUE(logIn("guest", "guest", guest));

        Say("second-sign-in player1 secret99\n");
        bool closed = false;
        EXPECT_EQ(first.Next(kSecondClientWaitMs, &closed).msgId, 8);
        // A client that does not close on it is closed by the server a little later.
        EXPECT_EQ(first.Next(kSecondClientWaitMs, &closed).msgId, 0);
        EXPECT_TRUE(closed);
        closed = false;
        guest.Send(30006, "");
        EXPECT_EQ(guest.Next(kFrameWaitMs, &closed).msgId, 30006);
        EXPECT_FALSE(closed);
    }

    INSTANTIATE_TEST_SUITE_P(TableAndHallGames, SecondSignInTest, ::testing::Values(1, 3));

    TEST_F(FaultWordTest, ASecondSignInTakesAnAccountAndAPasswordOfPlainCharactersOnly)
    {
        for (const char* word : {"second-sign-in", "second-sign-in player1", "second-sign-in player1 secret99 more", "second-sign-in ../x secret99",
                                 "second-sign-in player1 se'cret99", "second-sign-in --ca secret99", "second-sign-in player1 $(secret99)",
                                 "second-sign-in player1 -secret99"})
        {
            std::string error;
            EXPECT_FALSE(m_Platform->ApplyFault(word, &error)) << word;
            EXPECT_NE(error.find("second-sign-in"), std::string::npos) << error;
            EXPECT_EQ(error.find("secret99"), std::string::npos) << error;
        }
    }

    // A second person joins the user's room by its number: the platform's helper program
    // signs player2 in and sends the room screen's 5013 with the number, on the room's message
    // game (card game 1's when the word names none, the landlord's 3 when it names it); the
    // owner's connection hears of the new member (5017, mode 1).
    class JoinRoomTest : public FaultWordTest, public ::testing::WithParamInterface<int>
    {
    };

    TEST_P(JoinRoomTest, SeatsASecondClientInTheOwnersRoomByItsNumber)
    {
        const int messageGame = GetParam();
        const int base = messageGame * 10000;
        const Reply signIn = PostFrame(m_Web, m_Platform->CaFile(), 50001, "{\"account\":\"player1\",\"password\":\"secret99\",\"platform\":2}", "");
        JsonDocument player;
        player.Parse(signIn.frame.body.c_str());
        ASSERT_TRUE(signIn.isFrame && player.IsObject() && player.HasMember("Player"));
        const int owner = player["Player"]["UserId"].GetInt();
        const std::string header = ",\"UserId\":" + std::to_string(owner);
        GameConnection game(m_GamePort);
        ASSERT_EQ(game.Next(kFrameWaitMs).msgId, kGameGreeting);
        ASSERT_TRUE(game.Send(30001, "", header));
        ASSERT_EQ(game.Next(kFrameWaitMs).msgId, 30001);
        ASSERT_TRUE(game.Send(base + 5000, "{}", header));
        ASSERT_EQ(game.Next(kFrameWaitMs).msgId, base + 5002);
        // The game's first row (GameId 0); the landlord's options: wild cards.
        const std::string options = messageGame == 1 ? "1000" : "0001000";
        ASSERT_TRUE(game.Send(base + 5011, "{\"Room\":{\"Rules\":{\"RuleKey\":\"\",\"LimitValue\":0,\"TotalRounds\":1,\"GameId\":0,\"ModeFlag\":0,\"OptionText\":\"" + options + "\"}}}", header));
        // The first frame of `id` whose body is an object with `member` (of `value` when it is
        // not -1), within the wait.
        auto until = [&](int id, const char* member, int waitMs, int value = -1) {
            JsonDocument body;
            for (loopback::Frame f = game.Next(waitMs); f.msgId != 0; f = game.Next(waitMs))
            {
                body.Parse(f.body.c_str());
                if (f.msgId == id && !body.HasParseError() && body.IsObject() && body.HasMember(member) &&
                    (value == -1 || (body[member].IsInt() && body[member].GetInt() == value)))
                    return body;
            }
            body.SetNull();
            return body;
        };
        const JsonDocument opened = until(base + 5016, "RoomNumber", kFrameWaitMs);
        ASSERT_TRUE(opened.IsObject());
        const std::string number = opened["RoomNumber"].GetString();
        ASSERT_EQ(number.size(), 6u);

        Say("join-room player2 secret77 " + number + (messageGame == 1 ? std::string() : " " + std::to_string(messageGame)) + "\n");
        const JsonDocument members = until(base + 5017, "Mode", kSecondClientWaitMs, 1);
        ASSERT_TRUE(members.IsObject());
        const int joined = members.HasMember("Value") ? members["Value"].GetInt() : 0;
        EXPECT_GT(joined, 0);
        EXPECT_NE(joined, owner);
    }

    INSTANTIATE_TEST_SUITE_P(CardGameAndLandlordRooms, JoinRoomTest, ::testing::Values(1, 3));

    TEST_F(FaultWordTest, JoinRoomTakesPlainCredentialsAndASixDigitNumberOnly)
    {
        for (const char* word : {"join-room", "join-room player2 secret77", "join-room player2 secret77 12345", "join-room player2 secret77 1234567",
                                 "join-room player2 secret77 12345a", "join-room player2 secret77 123456 more", "join-room ../x secret77 123456",
                                 "join-room player2 $(secret77) 123456", "join-room player2 secret77 -12345",
                                 "join-room player2 secret77 123456 0", "join-room player2 secret77 123456 07", "join-room player2 secret77 123456 100",
                                 "join-room player2 secret77 123456 --ca", "join-room player2 secret77 123456 3 more"})
        {
            std::string error;
            EXPECT_FALSE(m_Platform->ApplyFault(word, &error)) << word;
            EXPECT_NE(error.find("join-room"), std::string::npos) << error;
            EXPECT_EQ(error.find("secret77"), std::string::npos) << error;
        }
    }

    TEST_F(FaultWordTest, AnUnknownWordIsSkippedAndTheWordsAfterItAreDone)
    {
        std::string error;
        EXPECT_FALSE(m_Platform->ApplyFault("explode", &error));
        EXPECT_NE(error.find("explode"), std::string::npos) << error;
        Say("explode\n\n  refuse  \n");
        EXPECT_EQ(Ip().code, CURLE_COULDNT_CONNECT);
        Say("resume\n");
        EXPECT_EQ(Ip().code, CURLE_OK);
    }
}
