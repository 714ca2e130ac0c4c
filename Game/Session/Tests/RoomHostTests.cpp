// The local platform's table host and the client's room session, each from its own code: the
// client's request records (written by the client's writer) open, join, start and query a room
// at the host over its wire, and the host's room records (5016 to 5020, and the room-end update 5025) go through the client's
// router and dispatcher. What the room session then holds is checked against what the test
// asked for, the host's raw bodies read with a plain JSON reader, and the accounts' change.
// Two rooms go the same way to their end: card game 1's and the landlord's with wild cards
// (whose every round must be dealt with a wild rank: the room's option text reached the rules).
#include "Game/Session/Tests/Support/RoomFixture.h"

#include "Game/Session/MessageRouter.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/TableHost/Tests/Support/HostRig.h"

namespace room_host_tests
{
    using namespace room_test;
    using game::MessageRouter;
    using game::PackUtil;
    using game::RequestApi;

    const std::string kData = MORVA_LOCAL_PLATFORM_DATA;
    constexpr int32_t kOwner = 100001;      // player1
    constexpr int32_t kMessenger = 100003;  // the messaging account, 30,000 coins
    // The host's ids: codes under a message game (1 card game 1, 3 the landlord).
    constexpr int32_t kLogin = 5000, kEntry = 5002, kOpenRoom = 5011, kJoinRoom = 5013, kRoomFlag = 5015, kRoomUpdate = 5016,
                      kRoomMembers = 5017, kRoundResults = 5018, kRoomQuery = 5020, kRoomEnd = 5025;
    constexpr int32_t kShedGame = 1, kLandlordGame = 3;
    constexpr int32_t HostId(int32_t messageGame, int32_t code) { return messageGame * wire::kGameIdFactor + code; }
    constexpr int32_t kBase = kGame * wire::kGameIdFactor;  // the client's ids (the fixture's game)
    constexpr double kWait = 10.0;
    constexpr int32_t kRounds = 3;
    constexpr double kWholeRoom = 90.0;

    // One three-seat game whose turn clock is short: the host plays every seat, a room of three
    // rounds ends by itself.
    // The landlord's three-seat row beside it (its room's options choose the variant).
    const char kCatalogue[] = R"({"tables":[{"entry":1,"messageGame":1,"rules":"shed","name":"three","seats":3,"turnSeconds":0.05,)"
                              R"("bots":["b1","b2","b3"],"levels":[{"stake":10,"minCoins":0,"maxCoins":100000000},)"
                              R"({"stake":100,"minCoins":0,"maxCoins":100000000},{"stake":1000,"minCoins":0,"maxCoins":100000000}]},)"
                              R"({"entry":3,"messageGame":3,"rules":"landlord","name":"three","seats":3,"turnSeconds":0.05,)"
                              R"("bots":["b1","b2","b3"],"levels":[{"stake":10,"minCoins":0,"maxCoins":100000000},)"
                              R"({"stake":100,"minCoins":0,"maxCoins":100000000},{"stake":1000,"minCoins":0,"maxCoins":100000000}]}]})";
    // The landlord's options: character 3 set, wild cards.
    constexpr const char kWildOptions[] = "0001000";

    JsonDocument Json(const std::string& text)
    {
        JsonDocument d;
        d.Parse(text.c_str(), text.size());
        return d;
    }

    int64_t CoinsOf(localplatform::AccountStore& accounts, int32_t userId)
    {
        std::string account, player;
        if (!accounts.FindSignedIn(userId, &account, &player))
            return -1;
        const JsonDocument d = Json(player);
        return d.IsObject() && d.HasMember("Coins") ? d["Coins"].GetInt64() : -1;
    }

    bool LogIn(host_rig::Client& client, int32_t userId, int32_t messageGame)
    {
        if (client.Next(kWait).msgId != wire::kSessionCheckId)
            return false;
        client.Send(wire::kSessionStartId, "", userId);
        if (client.Next(kWait).msgId != wire::kSessionStartId)
            return false;
        client.Send(HostId(messageGame, kLogin), "{}", userId);
        return client.Until(HostId(messageGame, kEntry), kWait).msgId == HostId(messageGame, kEntry);
    }

    // A host frame as the client's socket hands it to the router (under the client's game).
    void Deliver(const loopback::Frame& frame)
    {
        Ref<game::MsgHead> header = New<game::MsgHead>(kBase + frame.msgId % wire::kGameIdFactor);
        MessageRouter::OnMessage(header, Str(frame.body.c_str()));
    }

    std::string Body(Ref<System::Object> record) { return Utf8(PackUtil::ToJson(record)); }

    std::vector<int32_t> Values(Ref<Array<int32_t>> values)
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; values.Get() != nullptr && i < values->get_Length(); ++i)
            out.push_back(values->at(i));
        return out;
    }

    class RoomHostTest : public RoomTest
    {
    protected:
        void SetUp() override
        {
            RoomTest::SetUp();
            tablehost::TableHostOptions options;
            options.seed = 11;
            options.botDelay = 0.0;
            options.roundEndSeconds = 0.05;
            options.settleSeconds = 0.05;
            options.nextHandSeconds = 0.05;
            options.turnSeconds = 0.05;  // the landlord's bids too (their own clock is ten seconds)
            rig = std::make_unique<host_rig::Rig>(kData);
            std::string error, loginState, record;
            ASSERT_TRUE(rig->Start(kCatalogue, options, {{"player1", "secret99"}}, &error)) << error;
            ASSERT_TRUE(rig->Accounts().ExchangeMessagingCode(rig->Accounts().GrantMessagingCode(), &loginState));
            ASSERT_TRUE(rig->Accounts().SignInByMessaging("oM7k2QfX9dLr4TzW8bNc1VhY", &record));
            entry->ScoreUnit = 1;
            RequestApi::get_Instance()->get_MyPlayer()->UserId = kOwner;
        }
        void TearDown() override
        {
            rig.reset();
            RoomTest::TearDown();
        }
        void PlayRoomToItsEnd(int32_t messageGame, const char* options, std::vector<bool>& dealtWild);
        std::unique_ptr<host_rig::Rig> rig;
    };

    // A room of the message game (its row's entry the same number) opened by the owner with the
    // options, joined by the messaging account, started and played by the host to its end;
    // whether each round was dealt with a wild rank in dealtWild.
    void RoomHostTest::PlayRoomToItsEnd(int32_t messageGame, const char* options, std::vector<bool>& dealtWild)
    {
        host_rig::Client owner(rig->Port()), guest(rig->Port());
        ASSERT_TRUE(LogIn(owner, kOwner, messageGame));
        ASSERT_TRUE(LogIn(guest, kMessenger, messageGame));
        const int64_t ownerBefore = CoinsOf(rig->Accounts(), kOwner), guestBefore = CoinsOf(rig->Accounts(), kMessenger);
        Ref<RoomSession> session = RoomSession::get_Instance();

        // Opened with the client's own request record.
        Ref<game::ReqG5011> open = New<game::ReqG5011>();
        open->Room = New<RoomInfo>();
        open->Room->Rules = New<game::RoomRule>();
        open->Room->Rules->TotalRounds = kRounds;
        open->Room->Rules->GameId = messageGame;  // the game's row: its entry number
        open->Room->Rules->OptionText = Str(options);
        owner.Send(HostId(messageGame, kOpenRoom), Body(open), kOwner);
        const loopback::Frame opened = owner.Until(HostId(messageGame, kRoomUpdate), kWait);
        ASSERT_EQ(opened.msgId, HostId(messageGame, kRoomUpdate));
        const std::string number = Json(opened.body)["RoomNumber"].GetString();
        ASSERT_EQ(number.size(), 6u);
        Deliver(opened);
        Ref<RoomInfo> room = session->CurrentRoom;
        ASSERT_NE(room.Get(), nullptr);
        EXPECT_EQ(Utf8(room->RoomNumber), number);
        EXPECT_EQ(room->OwnerId, kOwner);
        EXPECT_EQ(room->State, 5);
        EXPECT_EQ(room->Rules->TotalRounds, kRounds);
        EXPECT_EQ(room->Rules->GameId, messageGame);
        EXPECT_EQ(Utf8(room->Rules->OptionText), options);
        EXPECT_TRUE(room->IsNotBegun());
        EXPECT_EQ(room->CountMembers(), 1);
        ASSERT_EQ(room->Members->get_Length(), 3);
        EXPECT_EQ(room->Members->at(0)->UserId, kOwner);
        EXPECT_EQ(Utf8(room->Members->at(0)->Name), "玩家一");
        EXPECT_TRUE(SessionController::IsUserInRoom(room));
        // The opener's whole membership (mode 0) follows: one member, the owner.
        const loopback::Frame membership = owner.Until(HostId(messageGame, kRoomMembers), kWait);
        ASSERT_EQ(membership.msgId, HostId(messageGame, kRoomMembers));
        EXPECT_EQ(Json(membership.body)["Mode"].GetInt(), 0);
        Deliver(membership);
        EXPECT_EQ(session->CurrentRoom->CountMembers(), 1);

        // Joined by number with the client's record; the owner's membership update names the guest.
        Ref<game::ReqG5013> join = New<game::ReqG5013>();
        join->Text1 = Str(number.c_str());
        join->Text2 = Str("");
        guest.Send(HostId(messageGame, kJoinRoom), Body(join), kMessenger);
        const loopback::Frame joined = owner.Until(HostId(messageGame, kRoomMembers), kWait);
        ASSERT_EQ(joined.msgId, HostId(messageGame, kRoomMembers));
        Deliver(joined);
        room = session->CurrentRoom;
        EXPECT_EQ(room->CountMembers(), 2);
        EXPECT_EQ(room->Members->at(1)->UserId, kMessenger);
        EXPECT_EQ(Values(room->MemberSeats), (std::vector<int32_t>{0, 1, 2}));
        const std::vector<std::string> notices = Notices();
        ASSERT_FALSE(notices.empty());
        EXPECT_NE(notices.back().find("信使"), std::string::npos) << notices.back();

        // Started by the owner (the client's boxed flag): every room record to the room's end.
        owner.Send(HostId(messageGame, kRoomFlag), Body(quorax::Box(true)), kOwner);
        std::vector<int64_t> rawTotals(3, 0);
        int roundMessages = 0;
        bool wildSeen = false;
        bool ended = false;
        for (const double end = host_rig::Now() + kWholeRoom; !ended && host_rig::Now() < end;)
        {
            const loopback::Frame f = owner.Next(end - host_rig::Now());
            guest.Next(0.001);  // the guest's frames are taken, not read
            const int32_t code = f.msgId - HostId(messageGame, 0);
            if (code == kRoomUpdate || code == kRoomEnd || code == kRoomMembers || code == kRoundResults)
                Deliver(f);
            const JsonDocument raw = Json(f.body);
            if (code == kRoundResults)
            {
                ++roundMessages;
                const JsonValue& scores = raw["Rounds"][0]["Scores"];
                for (rapidjson::SizeType i = 0; i < scores.Size() && i < 3; ++i)
                    rawTotals[i] += scores[i].GetInt();
                dealtWild.push_back(wildSeen);
                wildSeen = false;
            }
            // A table message's wild weight (the landlord's; card game 1's have none).
            if (raw.IsObject() && raw.HasMember("wild") && raw["wild"].IsInt() && raw["wild"].GetInt() > 0)
                wildSeen = true;
            ended = code == kRoomEnd && raw.HasMember("EndTime");
        }
        ASSERT_TRUE(ended);
        EXPECT_EQ(roundMessages, kRounds);
        room = session->CurrentRoom;
        EXPECT_EQ(room->FinishedRounds, kRounds);
        EXPECT_EQ(room->CurrentRound, 0);
        EXPECT_EQ(room->State, 0);
        ASSERT_EQ(room->Rounds->get_Count(), kRounds);
        for (int32_t r = 0; r < kRounds; ++r)
            EXPECT_EQ(room->Rounds->get_Item(r)->RoundNumber, r + 1);
        EXPECT_NE(room->StartTime.get_Ticks(), 0);
        EXPECT_NE(room->EndTime.get_Ticks(), 0);
        const int32_t bot = room->Members->at(2)->UserId;
        EXPECT_TRUE(bot != 0 && bot != kOwner && bot != kMessenger) << bot;

        // The room screen's totals: the host's round scores summed, and the accounts' change.
        const std::vector<int32_t> totals = Values(session->MemberTotals);
        ASSERT_EQ(totals.size(), 3u);
        EXPECT_EQ(std::vector<int64_t>(totals.begin(), totals.end()), rawTotals);
        EXPECT_EQ(totals[0], CoinsOf(rig->Accounts(), kOwner) - ownerBefore);
        EXPECT_EQ(totals[1], CoinsOf(rig->Accounts(), kMessenger) - guestBefore);
        EXPECT_EQ(totals[0] + totals[1] + totals[2], 0);
        ASSERT_NE(controller->CurrentScores.Get(), nullptr);
        EXPECT_EQ(controller->CurrentScores->at(0)->Total, totals[0]);
        EXPECT_EQ(controller->CurrentScores->at(1)->Total, totals[1]);

        // The room-end query, as the client's timer writes it after the last round (marking the
        // room's result to open with the reply): the ended room comes back and the
        // room screen's result shows each member's total, the accounts' change.
        RoomSession::get_Instance()->Callback = System::Action<bool>::Bind<&SessionController::OnQueryResult>(controller);
        controller->SetOpenedFromRecord(true);
        controller->RequestedRoomView = 1;  // as the query's sender marks it
        Ref<game::ReqG5020> query = New<game::ReqG5020>();
        query->Kind = 1;
        query->GameId = messageGame;
        owner.Send(HostId(messageGame, kRoomQuery), Body(query), kOwner);
        const loopback::Frame reply = owner.Until(HostId(messageGame, kRoomQuery), kWait);
        ASSERT_EQ(reply.msgId, HostId(messageGame, kRoomQuery));
        Deliver(reply);
        ASSERT_NE(session->QueriedRoom.Get(), nullptr);
        EXPECT_EQ(Utf8(session->QueriedRoom->RoomNumber), number);
        EXPECT_EQ(session->QueriedRoom->FinishedRounds, kRounds);
        EXPECT_EQ(session->LastQuery->Kind, 1);
        Ref<game::ResultPanel> result = controller->EndResultPanel;
        ASSERT_TRUE(result->get_gameObject()->get_activeSelf());
        Ref<game::ResultLayout> threeMembers = result->Layouts->at(1);
        EXPECT_FALSE(result->Layouts->at(0)->get_gameObject()->get_activeSelf());
        ASSERT_TRUE(threeMembers->get_gameObject()->get_activeSelf());
        // The members' accounts' change; the bot has no account: the host's own round scores.
        const int64_t changes[] = {CoinsOf(rig->Accounts(), kOwner) - ownerBefore, CoinsOf(rig->Accounts(), kMessenger) - guestBefore, rawTotals[2]};
        const int32_t ids[] = {kOwner, kMessenger, bot};
        for (int i = 0; i < 3; ++i)
        {
            Ref<game::ResultRow> row = threeMembers->Rows->at(i);
            // Shown as the result row writes a total of multiplier 1: a plus sign above zero.
            const std::string shown = (changes[i] > 0 ? "+" : "") + std::to_string(changes[i]);
            EXPECT_EQ(Utf8(row->FinalLabel->tag), shown) << "row " << i;
            EXPECT_EQ(Utf8(row->ScoreText->get_text()), std::to_string(changes[i]) + " x 1") << "row " << i;
            EXPECT_EQ(Utf8(row->IdText->get_text()), Utf8(game::session_texts::ResultIdPrefix()) + std::to_string(ids[i])) << "row " << i;
        }
        EXPECT_EQ(threeMembers->RoundList->items->get_Count(), kRounds);
        EXPECT_EQ(rig->Host().Refusals(), 0);
    }

    TEST_F(RoomHostTest, TheHostsRoomRecordsReadByTheClientGiveTheHostsValuesAndTheTotalsTheAccountsChange)
    {
        std::vector<bool> dealtWild;
        PlayRoomToItsEnd(kShedGame, "1000", dealtWild);
        EXPECT_EQ(dealtWild, std::vector<bool>(kRounds, false));
    }

    // The landlord's room with the wild-card option: the same records and totals, every round
    // dealt with a wild rank.
    TEST_F(RoomHostTest, AWildLandlordRoomEndsWithTheTotalsTheAccountsChangeAndAWildRankEveryRound)
    {
        std::vector<bool> dealtWild;
        PlayRoomToItsEnd(kLandlordGame, kWildOptions, dealtWild);
        EXPECT_EQ(dealtWild, std::vector<bool>(kRounds, true));
    }
}
