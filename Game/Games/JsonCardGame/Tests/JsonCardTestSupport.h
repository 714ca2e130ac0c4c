/*
 * Lets a test drive a JsonCardGame with server messages built by hand and read back the scores it
 * applies. The fixture seats four players in the shared RequestApi and makes a recording game the
 * current one; Feed then passes a JSON text to that game's OnTableMessage. StateJson builds such a
 * text from SeatJson values, and the recording subclass notes a score before the base class
 * handles it. RequestApi and GameBase hold shared state, so SetUp and TearDown both reset it to
 * keep one test's table out of the next.
 */
#pragma once
// The JSON card game's test support: a game object whose scores are recorded, four players
// at server seats 0..3 (the user at a seat chosen per test), and state texts built from the
// members the server writes.

#include <string>
#include <tuple>
#include <vector>

#include "Game/Games/JsonCardGame/JsonCardGame.h"
#include "Game/Games/JsonCardGame/JsonCardGameTexts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Common/Tests/Support/CardRig.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace json_card_test
{
    using namespace quorax;
    using Score = std::tuple<int32_t, int32_t, int32_t>;  // (seat, kind, amount)

    class ScoreRecordingGame : public game::jsoncard::JsonCardGame
    {
        QUORAX_CLASS(ScoreRecordingGame, "JsonCardTests", "ScoreRecordingGame", game::jsoncard::JsonCardGame)

    public:
        ScoreRecordingGame() {}
        std::vector<Score> scores;

    protected:
        void ApplySeatScore(int32_t seat, int32_t kind, int32_t amount) override
        {
            // Noted before the base runs, so scores stays in call order; the base then gets the
            // same arguments, and the game plays on as it does without the recorder.
            scores.emplace_back(seat, kind, amount);
            JsonCardGame::ApplySeatScore(seat, kind, amount);
        }
        void Finalize() override
        {
            game_test::EndMembers(scores);
            JsonCardGame::Finalize();
        }
    };

    // One seat's JSON: null for an empty seat.
    struct SeatJson
    {
        int32_t value = 0;
        std::vector<int32_t> hand;
        bool done = false;
        int32_t shownCard = 0;
        // When set, StateJson writes null and ignores the other fields.
        bool empty = false;
    };
    inline SeatJson Valued(int32_t value, std::vector<int32_t> hand = {}, bool done = false, int32_t shownCard = 0)
    {
        SeatJson s;
        s.value = value;
        s.hand = std::move(hand);
        s.done = done;
        s.shownCard = shownCard;
        return s;
    }
    inline SeatJson EmptySeat()
    {
        SeatJson s;
        s.empty = true;
        return s;
    }

    // The value goes in as it stands, so a string value has to bring its own quotes, while
    // numbers, true, null and nested JSON need none.
    inline std::string Member(const char* name, const std::string& value) { return std::string("\"") + name + "\":" + value; }

    inline std::string HandJson(const std::vector<int32_t>& hand)
    {
        std::string out = "[";
        // The comma goes before each element but the first: an empty hand gives [] and the cards 3
        // and 4 give [3,4].
        for (size_t i = 0; i < hand.size(); ++i)
            out += (i ? "," : "") + std::to_string(hand[i]);
        return out + "]";
    }

    // Seats are written in list order, so a gap must be passed as EmptySeat() or the seats after
    // it move down one index.
    inline std::string StateJson(int32_t phase, int32_t turnSeat, int32_t lastSeat, const std::vector<SeatJson>& seats)
    {
        namespace t = game::jsoncard::texts;
        std::string list = "[";
        for (size_t i = 0; i < seats.size(); ++i)
        {
            const SeatJson& s = seats[i];
            list += i ? "," : "";
            list += s.empty ? "null"
                            : "{" + Member(t::kSeatValue, std::to_string(s.value)) + "," + Member(t::kHand, HandJson(s.hand)) + "," +
                                  Member(t::kDone, s.done ? "true" : "false") + "," + Member(t::kShownCard, std::to_string(s.shownCard)) + "}";
        }
        list += "]";
        return "{" + Member(t::kStateKind, "7") + "," + Member(t::kPhase, std::to_string(phase)) + "," + Member(t::kTurnSeat, std::to_string(turnSeat)) +
               "," + Member(t::kSeats, list) + "," + Member(t::kLastSeat, std::to_string(lastSeat)) + "}";
    }

    class JsonCardTest : public game_test::CardRigTest
    {
    protected:
        static constexpr int32_t kPlayers = 4;

        void SetUp() override
        {
            CardRigTest::SetUp();
            api = game::RequestApi::get_Instance();
            api->players = New<game::RequestApi::PlayerList>();
            for (int32_t i = 0; i < kPlayers; ++i)
            {
                Ref<game::PlayerInfo> p = New<game::PlayerInfo>();
                // Place equals the index in the player list, which is what lets SetMySeat look a
                // player up by seat.
                p->Place = i;
                p->UserId = 101 + i;
                p->Nickname = quorax_test::Str(("p" + std::to_string(i)).c_str());
                api->players->Add(p);
            }
            SetMySeat(0);
            // The statics are cleared before the game is constructed, so it starts with no
            // registrations and no current game left over.
            game::GameBase::registrationCount = 0;
            game::GameBase::current = nullptr;
            table = New<ScoreRecordingGame>();
            game::GameBase::SetCurrent(table);
        }
        void TearDown() override
        {
            game::GameBase::registrationCount = 0;
            game::GameBase::current = nullptr;
            api->myPlayer = nullptr;
            api->players = New<game::RequestApi::PlayerList>();
            table = nullptr;
            CardRigTest::TearDown();
        }
        // The seat indexes the list SetUp filled, so it must be 0 to 3.
        void SetMySeat(int32_t seat) { api->myPlayer = api->players->get_Item(seat); }
        void Feed(const std::string& json) { table->OnTableMessage(quorax_test::Str(json.c_str())); }

        Ref<game::RequestApi> api;
        Ref<ScoreRecordingGame> table;
    };
}
