// Game 5's rules object over a view that records what the rules call: seats and card numbers, room options, card
// texts, the table messages by length, what is sent, automatic play, markers and the tick,
// the turn, the finish order and the result tables.
#include "Game/Games/CardGame5/Game5Texts.h"
#include "Game/Tests/GameTestSupport.h"
#include "Game/Games/CardGame5/Tests/Game5SceneFixture.h"

#include <string>
#include <vector>

#include "Game/Tests/CallLog.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame5/Game5Rules.h"
#include "Game/Games/CardGame5/Game5TableView.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/Encoding.h"

namespace game5_rules_tests
{
    using namespace game_test;
    using game::Game5AutoPlayRecord;
    using game::Game5CardTable;
    using game::Game5FullState;
    using game::Game5Play;
    using game::Game5SeatRecord;
    using game::Game5TableState;
    using game::GameUtil;
    using game::PlayerInfo;
    using game::RequestApi;
    using game::cardgame5::Game5RoomOptions;
    using game::cardgame5::Game5Rules;
    using game::cardgame5::Game5TableView;
    using Bytes = Ref<Array<uint8_t>>;

    using SendingRules = game5_scene_fixture::KeptSendRules;

    // The view's operations the rules call, written to the call record as
    // "Game5TableView.<Name>(<arguments>)" instead of drawing.
    class RecordingView : public Game5TableView
    {
        QUORAX_CLASS(RecordingView, "CardGame5Tests", "RecordingView", Game5TableView)

    public:
        RecordingView() {}
        void OnRecordReceived() override { Add("OnRecordReceived()"); }
        void SetSeatState(int32_t p, int32_t kind, int32_t variant) override
        {
            // The arguments are joined with a comma and a space, so a test can match one exact
            // call, such as SetSeatState(1, 4, 1), or only the name up to its opening bracket.
            Add("SetSeatState(" + std::to_string(p) + ", " + std::to_string(kind) + ", " + std::to_string(variant) + ")");
        }
        void PlaySeatAnim(int32_t p, int32_t effect) override { Add("PlaySeatAnim(" + std::to_string(p) + ", " + std::to_string(effect) + ")"); }
        void RefreshSeat(int32_t seat) override { Add("RefreshSeat(" + std::to_string(seat) + ")"); }
        void CloseResult() override { Add("CloseResult()"); }
        void OnRoundEnd() override { Add("OnRoundEnd()"); }
        void SendStateLater() override { Add("SendStateLater()"); }
        void ShowSeatRecordText(StringRef text) override { Add("ShowSeatRecordText(" + quorax_test::Utf8(text) + ")"); }
        void ShowResultBanner(bool lost) override { Add(std::string("ShowResultBanner(") + (lost ? "lost" : "won") + ")"); }

    private:
        // Every override ends here. The class name in front is part of the recorded text, so the
        // prefixes given to CountCalls have to carry it too.
        static void Add(const std::string& call) { game_test::CallLog::Add(quorax_test::Str(("Game5TableView." + call).c_str())); }
    };
}

QUORAX_REGISTER(game5_rules_tests::RecordingView, game::kGameImage) { QUORAX_CONSTRUCTOR(); }

namespace game5_rules_tests
{
    // Turns the bytes of one kept message back into a record. R cannot be deduced from the
    // argument, so the caller names it, and it must be the type that was sent, since nothing here
    // compares the sizes.
    template<class R>
    R Sent(const std::vector<uint8_t>& bytes)
    {
        Bytes array = Array<uint8_t>::New((int32_t)bytes.size());
        for (size_t i = 0; i < bytes.size(); ++i)
            array->at((int32_t)i) = bytes[i];
        return GameUtil::BytesToStruct<R>(array);
    }

    // The way in, opposite to Sent: the record's bytes as Base64, the form OnTableMessage takes.
    // No type name travels with it; the decoded length alone tells the rules which record it is.
    template<class R>
    Ref<System::String> Encode(const R& record)
    {
        return System::Convert::ToBase64String(GameUtil::StructToBytes(record));
    }

    // Builds a text field byte by byte, so a test can give a length prefix that disagrees with the
    // content. The list must not be longer than length, as the index runs on without a check.
    Bytes Field(std::initializer_list<int> values, int32_t length = Game5Play::kCardTextBytes)
    {
        Bytes field = Array<uint8_t>::New(length);
        int32_t i = 0;
        for (int v : values)
            field->at(i++) = (uint8_t)v;
        return field;
    }

    class Game5RulesTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();  // the random draws
            game_test::CallLog::Clear();
            api = RequestApi::get_Instance();
            api->players = New<RequestApi::PlayerList>();
            for (int32_t i = 0; i < Game5Rules::kSeatCount; ++i)
            {
                Ref<PlayerInfo> p = New<PlayerInfo>();
                // Places count from 0 while seats count from 1, so place 2 is seat 3. The arrays
                // held by seat are likewise indexed with seat - 1.
                p->Place = i;
                p->UserId = 100 + i;
                api->players->Add(p);
            }
            api->myPlayer = api->players->get_Item(2);  // seat 3
            // These two are static and would carry over from the test before, so they are reset
            // before the new rules object is made and once more in TearDown.
            game::GameBase::registrationCount = 0;
            game::GameBase::current = nullptr;
            // The list of sent messages belongs to the class, not to the object. Emptied here, its
            // index 0 is the first message of the running test.
            SendingRules::sent.clear();
            rules = New<SendingRules>();
            view = AddScript<RecordingView>("View");
            rules->SetView(view);
            // The scene objects start inactive, so one found active later was switched on by the
            // rules or by the test itself.
            rules->ActionBar = Hidden("ActionBar");
            rules->set_StateObject(Hidden("AutoPlay"));
            rules->SeatMarkers = Array<Ref<MorvaEngine::GameObject>>::New(Game5Rules::kSeatCount);
            rules->FinishPictures = Array<Ref<MorvaEngine::GameObject>>::New(Game5Rules::kSeatCount);
            for (int32_t i = 0; i < Game5Rules::kSeatCount; ++i)
            {
                rules->SeatMarkers->at(i) = Hidden("Marker");
                rules->FinishPictures->at(i) = Hidden("Finish");
            }
            // A second clearing, after the wiring: calls recorded while the view was being
            // attached must not count towards a test's totals.
            game_test::CallLog::Clear();
        }
        void TearDown() override
        {
            game::GameBase::registrationCount = 0;
            game::GameBase::current = nullptr;
            api->myPlayer = nullptr;
            api->players = New<RequestApi::PlayerList>();
            // The fixture's references are static and would keep the rules and the view reachable
            // after the test, so they are let go before the base class tears the engine down.
            rules = nullptr;
            view = nullptr;
            game_test::CallLog::Clear();
            GameTest::TearDown();
        }
        Ref<MorvaEngine::GameObject> Hidden(const char* name)
        {
            Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject(name);
            go->SetActive(false);
            return go;
        }
        std::vector<std::string> Calls()
        {
            return game_test::CallLog::Calls();
        }
        // Counts calls that begin with the prefix; rfind with position 0 can match only at the
        // start. A name with its opening bracket counts all calls of that method, a full text only
        // the calls with those arguments.
        int32_t CountCalls(const std::string& prefix)
        {
            int32_t n = 0;
            for (const std::string& c : Calls())
                n += c.rfind(prefix, 0) == 0 ? 1 : 0;
            return n;
        }

        // Static: the collector scans static data, not the fixture's heap block.
        static inline Ref<RequestApi> api;
        static inline Ref<SendingRules> rules;
        static inline Ref<RecordingView> view;
    };

    // [SECTION] Seats, card numbers and options
    TEST_F(Game5RulesTest, SeatsTurnAroundMySeatAndOutsideSeatsGiveNoPosition)
    {
        const int32_t expected[7] = { 0, 4, 5, 1, 2, 3, 0 };
        for (int32_t seat = 0; seat <= 6; ++seat)
            EXPECT_EQ(expected[seat], rules->SeatToView(seat)) << seat;
        // Position 1 is mine, so the search over five seats finds seat 3. Over the first two seats
        // nobody sits there, and 0 means not found.
        EXPECT_EQ(3, rules->FindSeatIndex(1, 5));
        EXPECT_EQ(0, rules->FindSeatIndex(1, 2));  // seats 1 and 2 sit at positions 4 and 5
        // With neither a player nor a seat number there is nothing to turn the table around, so
        // even a valid seat gets position 0.
        api->myPlayer = nullptr;
        rules->MySeat = -1;
        EXPECT_EQ(0, rules->SeatToView(1));
    }

    TEST_F(Game5RulesTest, CardFacesGiveSpritesAndSuits)
    {
        struct Case
        {
            int32_t value, sprite, suit;
        };
        // Card numbers run through packs of 54, and the sprite is (value - 1) % 54: 108 gives 107
        // % 54 = 53, and 55 starts again at 0. The multiples of 54 are the edge, since without the
        // subtraction they would fall on sprite 0. Suits change every 13 sprites, except that
        // sprites 52 and 53 have suits 5 and 6 of their own.
        for (const Case& c : { Case{ 54, 53, 6 }, Case{ 108, 53, 6 }, Case{ 55, 0, 1 }, Case{ 53, 52, 5 }, Case{ 107, 52, 5 },
                               Case{ 13, 12, 1 }, Case{ 14, 13, 2 }, Case{ 52, 51, 4 }, Case{ 540, 53, 6 } })
        {
            EXPECT_EQ(c.sprite, Game5Rules::CardSpriteIndex(c.value)) << c.value;
            EXPECT_EQ(c.suit, Game5Rules::CardSuit(c.value)) << c.value;
        }
    }

    TEST_F(Game5RulesTest, RoomOptionsComeFromTheRuleTextsDigits)
    {
        struct Case
        {
            const char* text;
            int32_t joker, f, result;
        };
        // Digits are counted from 0 here: digit 4 is the joker rule, digit 7 gives OptionF 1 and
        // digit 8 gives it 2, whatever their size, as the 5 shows. The last text has 12 digits
        // instead of 13, and its options stay 0 although its digit 4 is 1.
        for (const Case& c : { Case{ "0000000050000", 0, 2, 0 }, Case{ "0000000100010", 0, 1, 1 }, Case{ "0000100000000", 1, 0, 0 },
                               Case{ "0000000001100", 0, 0, 3 }, Case{ "0000000000001", 0, 0, 2 }, Case{ "000010000010", 0, 0, 0 } })
        {
            const Game5RoomOptions o = Game5RoomOptions::FromText(Str(c.text));
            EXPECT_EQ(c.joker, o.JokerRule) << c.text;
            EXPECT_EQ(c.f, o.OptionF) << c.text;
            EXPECT_EQ(c.result, o.ResultMode) << c.text;
        }
        // Digits 2 to 6 are copied as they stand, giving 1 to 5. Digits 7 and 8 are both set here,
        // and digit 7 wins: OptionF is 1, neither the digit 6 nor the 2 that digit 8 alone would
        // give.
        const Game5RoomOptions digits = Game5RoomOptions::FromText(Str("0012345670000"));
        EXPECT_EQ((std::vector<int32_t>{ 1, 2, 3, 4, 5, 1, 0 }),
                  (std::vector<int32_t>{ digits.OptionA, digits.OptionB, digits.JokerRule, digits.OptionD, digits.OptionE, digits.OptionF,
                                         digits.OptionG }));
    }

    // [SECTION] Card texts
    TEST_F(Game5RulesTest, CardTextsAreLengthPrefixedAndNeverReadPastTheirField)
    {
        // The text has 8 characters, so byte 0 holds 8, the text fills bytes 1 to 8 and byte 9 is
        // the first one left at zero.
        Bytes written = Game5Rules::EncodeCardText(Str("3/57/111"));
        ASSERT_EQ(100, written->get_Length());
        EXPECT_EQ(8, written->at(0));
        EXPECT_EQ('3', written->at(1));
        EXPECT_EQ(0, written->at(9));
        EXPECT_EQ("3/57/111", Utf8(Game5Rules::DecodeText(written, true)));

        // The prefix and a zero byte both end a text, whichever comes first: prefix 0 hides the
        // characters behind it, and prefix 10 still stops at the zero after A.
        EXPECT_EQ("", Utf8(Game5Rules::DecodeText(Field({ 0, '1', '2' }), true)));
        EXPECT_EQ("A", Utf8(Game5Rules::DecodeText(Field({ 10, 'A', 0, 'B', 'C' }), true)));
        EXPECT_EQ("", Utf8(Game5Rules::DecodeText(nullptr, true)));
        EXPECT_EQ("", Utf8(Game5Rules::DecodeText(Array<uint8_t>::New(0), false)));
        // With false there is no length byte: reading starts at byte 0 and goes on to the first
        // zero.
        EXPECT_EQ("AB", Utf8(Game5Rules::DecodeText(Field({ 'A', 'B', 0, 'C' }), false)));

        // A prefix of 200 over a full field reads 99 bytes; over a short field, what is there.
        Bytes full = Array<uint8_t>::New(100);
        full->at(0) = 200;
        for (int32_t i = 1; i < 100; ++i)
            full->at(i) = 'x';
        EXPECT_EQ(99, Game5Rules::DecodeText(full, true)->get_Length());
        EXPECT_EQ("xy", Utf8(Game5Rules::DecodeText(Field({ 200, 'x', 'y' }, 3), true)));

        // The game's encoding is code page 936: these are the bytes GBK gives the two characters.
        Bytes wide = Field({ 4, 0xD6, 0xD0, 0xCE, 0xC4 });
        // The expected text is in UTF-8, three bytes for each character, while the field holds two
        // for each. The prefix 4 therefore counts encoded bytes, not characters.
        EXPECT_EQ("\xE4\xB8\xAD\xE6\x96\x87", Utf8(Game5Rules::DecodeText(wide, true)));
        Bytes back = Game5Rules::EncodeCardText(Game5Rules::DecodeText(wide, true));
        // Five bytes are compared, the prefix and the four text bytes, so encoding must give back
        // the same length as well as the same text.
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(wide->at(i), back->at(i)) << i;

        // Thirty numbers of three digits with 29 slashes make 119 bytes, more than the 99 that fit
        // behind the prefix. The result is null rather than a shortened text, which would name the
        // wrong cards.
        std::string tooLong = "100";
        for (int32_t i = 1; i < 30; ++i)
            tooLong += "/" + std::to_string(100 + i);
        EXPECT_EQ(nullptr, Game5Rules::EncodeCardText(Str(tooLong.c_str())).Get());
    }

    // [SECTION] Table messages
    TEST_F(Game5RulesTest, MessagesAreToldApartByLength)
    {
        rules->State.Phase = 0;
        // Seat 2 serves as a tracer: as long as it is still there, no message has replaced the
        // table state.
        rules->State.TurnSeat = 2;
        // Four bytes are only a notice to the view. The comparison with the whole call list also
        // shows that nothing is redrawn.
        rules->OnTableMessage(System::Convert::ToBase64String(Array<uint8_t>::New(4)));
        EXPECT_EQ(std::vector<std::string>{ "Game5TableView.OnRecordReceived()" }, Calls());
        EXPECT_EQ(2, rules->State.TurnSeat);

        game_test::CallLog::Clear();
        // Ten bytes fit none of the records: the state stays as it was, but the current phase is
        // still drawn.
        rules->OnTableMessage(System::Convert::ToBase64String(Array<uint8_t>::New(10)));
        EXPECT_EQ(2, rules->State.TurnSeat);
        EXPECT_EQ(1, CountCalls("Game5TableView.RefreshSeat(-1)"));  // the waiting phase is drawn again

        game_test::CallLog::Clear();
        // A text that cannot be decoded stops before the drawing, and no exception reaches the
        // caller.
        rules->OnTableMessage(Str("not base64!"));
        EXPECT_EQ(0, CountCalls("Game5TableView.RefreshSeat"));

        // The record is for seat 4, so it lands at index 3, with Mode in first and On in second.
        // Index 2 next to it and the table state stay untouched.
        rules->OnTableMessage(Encode(Game5AutoPlayRecord{ 10, 1, 4, 3 }));
        EXPECT_EQ(10, rules->State.AutoPlay->at(3).first);
        EXPECT_EQ(1, rules->State.AutoPlay->at(3).second);
        EXPECT_EQ(0, rules->State.AutoPlay->at(2).second);
        EXPECT_EQ(2, rules->State.TurnSeat);
        rules->OnTableMessage(Encode(Game5AutoPlayRecord{ 10, 1, 6, 3 }));  // no such seat: dropped
        // The record was last cleared before the undecodable text, so this covers that text and
        // both automatic-play records: none of them redraws the seats.
        EXPECT_EQ(0, CountCalls("Game5TableView.RefreshSeat"));

        Game5TableState state{};
        Game5TableState::Init(state);
        state.TurnSeat = 5;
        state.Phase = 0;
        rules->OnTableMessage(Encode(state));
        EXPECT_EQ(5, rules->State.TurnSeat);
        EXPECT_EQ(1, CountCalls("Game5TableView.RefreshSeat(-1)"));

        Game5CardTable cards{};
        // The cards are held through a reference, so Init has to run before the first card is
        // indexed.
        Game5CardTable::Init(cards);
        cards.Cards->at(7).Id = 8;
        rules->OnTableMessage(Encode(cards));
        EXPECT_EQ(8, rules->Cards.Cards->at(7).Id);
        // A card table alone replaces the cards and leaves the state, so the turn set by the
        // message before is still seat 5.
        EXPECT_EQ(5, rules->State.TurnSeat);

        Game5FullState full{};
        Game5FullState::Init(full);
        full.State.TurnSeat = 1;
        full.CardTable.Cards->at(539).Id = 540;
        rules->OnTableMessage(Encode(full));
        EXPECT_EQ(1, rules->State.TurnSeat);
        EXPECT_EQ(540, rules->Cards.Cards->at(539).Id);
        // The full state replaces both halves as a whole: the 8 stored at index 7 by the earlier
        // card table is gone, not merged.
        EXPECT_EQ(0, rules->Cards.Cards->at(7).Id);
    }

    TEST_F(Game5RulesTest, ASeatRecordIsShownForMeAndAppliedForEverySeat)
    {
        rules->levelRate = 2;
        rules->State.ScoreOffset = 1;
        rules->OnTableMessage(Encode(Game5SeatRecord{ 3, 5, -2, 7, 4 }));
        EXPECT_EQ(3, rules->SeatRecord.Seat);
        namespace texts = game::cardgame5::texts;
        // The total is the rate times the sum less the offset: 2 * (5 + 7 + 4 - 1) = 30. The -2 is
        // shown as a part but stays out of the sum, and the 4 is in the sum but not shown as a
        // part.
        EXPECT_EQ(1, CountCalls(std::string("Game5TableView.ShowSeatRecordText(") + texts::kGainSign + "5" + texts::kPartEnd + texts::kLossSign + "-2" +
                                texts::kPartEnd + texts::kGainSign + "7" + texts::kPartEnd + texts::kTotalGain + "30)"));
        ASSERT_NE(nullptr, rules->ResultLines->at(0).Get());  // my seat is view position 1
        EXPECT_EQ(2 * (5 + 7 + 4 - 1), rules->ResultLines->at(0)->Score);
        EXPECT_EQ(-2, rules->ResultLines->at(0)->Column3);
        // Settled is indexed by seat, ResultLines by view position. Seat 3 thus marks index 2 here
        // while its line is at index 0; seat 1 below marks index 0 and has its line at index 3.
        EXPECT_EQ(1, rules->State.Settled->at(2));

        game_test::CallLog::Clear();
        rules->OnTableMessage(Encode(Game5SeatRecord{ 1, 1, 1, 1, 1 }));  // another seat: no text
        EXPECT_EQ(0, CountCalls("Game5TableView.ShowSeatRecordText"));
        EXPECT_EQ(2 * (1 + 1 + 1 - 1), rules->ResultLines->at(3)->Score);
        EXPECT_EQ(1, rules->State.Settled->at(0));

        // Seated outside the table, no seat has a view position: nothing is applied.
        rules->MySeat = Game5Rules::kSeatCount + 1;
        rules->OnTableMessage(Encode(Game5SeatRecord{ 2, 9, 9, 9, 9 }));
        EXPECT_EQ(0, rules->State.Settled->at(1));
    }

    TEST_F(Game5RulesTest, AFailureWhileDrawingIsLoggedWithThePhase)
    {
        GameLogCapture log;
        Game5TableState state{};
        Game5TableState::Init(state);
        state.Phase = 3;
        state.PlayerCount = 5;
        state.InRound->at(0) = 1;
        state.FinishOrder->at(0) = 1;
        state.MyPlay.Seat = 1;  // seat 1 passed
        api->myPlayer = nullptr;  // my seat unknown: no view position to draw at
        rules->MySeat = -1;
        rules->OnTableMessage(Encode(state));
        // The message is stored before it is drawn, so the new phase stands although the drawing
        // failed. The failure ends in the log and does not leave OnTableMessage.
        EXPECT_EQ(3, rules->State.Phase);
        EXPECT_TRUE(log.Contains("Game5Rules: drawing phase 3 failed: ")) << (log.Messages().empty() ? "" : log.Messages().back());
    }

    // [SECTION] What is sent
    TEST_F(Game5RulesTest, APlayAndAPassTravelInTheTableState)
    {
        rules->MySeat = 3;
        ASSERT_TRUE(rules->SendPlay(Str("3/57/111"), 9, 3, 0));
        ASSERT_EQ(1u, SendingRules::sent.size());
        // A play has no record of its own: the whole table state of 948 bytes is sent, with the
        // play in MyPlay.
        ASSERT_EQ(948u, SendingRules::sent[0].size());
        const Game5TableState play = Sent<Game5TableState>(SendingRules::sent[0]);
        EXPECT_EQ(3, play.MyPlay.Seat);
        EXPECT_EQ(9, play.MyPlay.Rank);
        EXPECT_EQ(3, play.MyPlay.Level);
        EXPECT_EQ("3/57/111", Utf8(Game5Rules::DecodeText(play.MyPlay.CardText, true)));

        // The same state object still holds the play just sent. Sending with false has to wipe
        // rank, level and the text's length byte and keep the seat, or the pass would repeat the
        // nines.
        rules->SendTableState(false);
        const Game5TableState pass = Sent<Game5TableState>(SendingRules::sent[1]);
        EXPECT_EQ(3, pass.MyPlay.Seat);
        EXPECT_EQ(0, pass.MyPlay.Level);
        EXPECT_EQ(0, pass.MyPlay.Rank);
        EXPECT_EQ(0, pass.MyPlay.CardText->at(0));

        std::string bomb = "100";
        for (int32_t i = 1; i < 30; ++i)
            bomb += "/" + std::to_string(100 + i);
        // These 119 bytes do not fit the card text field, so the play is refused and nothing goes
        // out; the count stays at the two messages before.
        EXPECT_FALSE(rules->SendPlay(Str(bomb.c_str()), 5, 30, 0));
        EXPECT_EQ(2u, SendingRules::sent.size());
    }

    TEST_F(Game5RulesTest, AutomaticPlayStartsOnlyWhilePlayingWithCardsLeft)
    {
        rules->MySeat = 3;
        // Index 2 is seat 3. Starting needs both phase 3 and cards left, and the two attempts
        // below each lack one of them.
        rules->State.CardsLeft->at(2) = 4;
        rules->State.Phase = 1;
        rules->StartAutoPlay();
        EXPECT_TRUE(SendingRules::sent.empty());
        rules->State.Phase = 3;
        rules->State.CardsLeft->at(2) = 0;
        rules->StartAutoPlay();
        EXPECT_TRUE(SendingRules::sent.empty());
        rules->CancelAutoPlay();  // not on: nothing
        EXPECT_TRUE(SendingRules::sent.empty());

        rules->State.CardsLeft->at(2) = 4;
        rules->StartAutoPlay();
        // The second start finds the switch on and sends nothing, which the count of one message
        // proves.
        rules->StartAutoPlay();  // already on
        ASSERT_EQ(1u, SendingRules::sent.size());
        const Game5AutoPlayRecord on = Sent<Game5AutoPlayRecord>(SendingRules::sent[0]);
        EXPECT_EQ((std::vector<int32_t>{ 10, 1, 3, 3 }), (std::vector<int32_t>{ on.Mode, on.On, on.Seat, on.Phase }));
        EXPECT_TRUE(rules->get_StateObject()->get_activeSelf());

        rules->State.TurnSeat = 3;
        rules->CancelAutoPlay();
        ASSERT_EQ(2u, SendingRules::sent.size());
        const Game5AutoPlayRecord off = Sent<Game5AutoPlayRecord>(SendingRules::sent[1]);
        EXPECT_EQ((std::vector<int32_t>{ 0, 0, 3, 3 }), (std::vector<int32_t>{ off.Mode, off.On, off.Seat, off.Phase }));
        EXPECT_FALSE(rules->get_StateObject()->get_activeSelf());
        EXPECT_TRUE(rules->ActionBar->get_activeSelf());  // my turn with cards: the bar comes back

        rules->SendSeatRecord();
        EXPECT_EQ(3, Sent<Game5SeatRecord>(SendingRules::sent[2]).Seat);
    }

    // [SECTION] Markers and the tick
    TEST_F(Game5RulesTest, MarkersToggleAndCountDown)
    {
        Ref<MorvaEngine::GameObject> marker = rules->SeatMarkers->at(1);
        marker->SetActive(true);
        rules->ToggleSeatMarker(2, false);  // a countdown of 0 is a marker that is on
        EXPECT_FALSE(marker->get_activeSelf());
        EXPECT_EQ(-1, rules->MarkerCountdown->at(1));
        // The countdown tells the marker's side: -1 is off, so this toggle switches it on and
        // starts it at 6.
        rules->ToggleSeatMarker(2, false);
        EXPECT_TRUE(marker->get_activeSelf());
        EXPECT_EQ(6, rules->MarkerCountdown->at(1));

        rules->SeatEffect->at(1) = 3;
        // With true and an effect waiting, the effect is played and used up, and the marker is not
        // toggled: its countdown stays at 6.
        rules->ToggleSeatMarker(2, true);
        EXPECT_EQ(1, CountCalls("Game5TableView.PlaySeatAnim(2, 3)"));
        EXPECT_EQ(0, rules->SeatEffect->at(1));
        EXPECT_EQ(6, rules->MarkerCountdown->at(1));

        rules->State.Phase = 1;
        rules->State.PlayerCount = 5;
        // Six ticks take the countdown from 6 to 0 and the marker is still visible at 0. It takes
        // a seventh tick to hide it and write -1.
        for (int32_t t = 0; t < 6; ++t)
            rules->Tick();
        EXPECT_EQ(0, rules->MarkerCountdown->at(1));
        EXPECT_TRUE(marker->get_activeSelf());
        rules->Tick();  // a countdown of 0 hides its marker
        EXPECT_FALSE(marker->get_activeSelf());
        EXPECT_EQ(-1, rules->MarkerCountdown->at(1));
    }

    TEST_F(Game5RulesTest, TheTickCountsDownAndRefreshesSeatStatesEverySixth)
    {
        // The 20 ticks are more than the cooldown of 15, so this also shows that it stops at 0 and
        // does not go negative.
        rules->ChatCooldown = 15;
        rules->State.Phase = 3;
        rules->State.PlayerCount = 5;
        rules->State.TurnSeat = 3;
        for (int32_t t = 0; t < 20; ++t)
            rules->Tick();
        EXPECT_EQ(0, rules->ChatCooldown);
        EXPECT_EQ(4 * 5, CountCalls("Game5TableView.SetSeatState("));  // ticks 0, 6, 12 and 18
        // Seat 3 has the turn and is position 1, so each of the four refreshes makes this call
        // once.
        EXPECT_EQ(4, CountCalls("Game5TableView.SetSeatState(1, 4, 1)"));

        game_test::CallLog::Clear();
        rules->Countdown = true;
        for (int32_t t = 0; t < 14; ++t)
            rules->Tick();
        EXPECT_EQ(0, CountCalls("Game5TableView.CloseResult()"));
        // Fourteen ticks span more than two refresh periods, so a refresh during the countdown
        // would have been recorded.
        EXPECT_EQ(0, CountCalls("Game5TableView.SetSeatState("));  // the countdown ends each tick
        // The value has counted from 0 to 14 by now. This fifteenth tick finds the 14, closes the
        // result and ends the countdown.
        rules->Tick();
        EXPECT_EQ(1, CountCalls("Game5TableView.CloseResult()"));
        EXPECT_FALSE(rules->Countdown);
        EXPECT_EQ(1, rules->CountdownValue);  // cleared, then counted as every countdown tick is
    }

    // [SECTION] The turn, the finish order and the results
    TEST_F(Game5RulesTest, PlaysAreCentredAndFinishPicturesNamed)
    {
        // The start is (16 - cards) / 2, rounded down. Five cards start at 5 and take columns 5 to
        // 9 around the middle column 7; two take 7 and 8, leaning right; fifteen fill columns 0 to
        // 14.
        EXPECT_EQ(7, Game5Rules::PlayStartColumn(1));
        EXPECT_EQ(7, Game5Rules::PlayStartColumn(2));
        EXPECT_EQ(5, Game5Rules::PlayStartColumn(5));
        EXPECT_EQ(1, Game5Rules::PlayStartColumn(14));
        EXPECT_EQ(0, Game5Rules::PlayStartColumn(15));
        // The last place has a picture name of its own whatever its number; other places are
        // numbered from 0, so place 1 is finish_0.
        EXPECT_EQ("finish_last", Utf8(Game5Rules::FinishPictureName(4, 4)));
        EXPECT_EQ("finish_0", Utf8(Game5Rules::FinishPictureName(1, 4)));
    }

    TEST_F(Game5RulesTest, MyTurnWithoutABeatingPlayPassesLaterUnlessAutomaticPlayIsOn)
    {
        rules->MySeat = 3;
        rules->State.Phase = 3;
        rules->State.PlayerCount = 5;
        rules->State.TurnSeat = 3;
        rules->State.CardsLeft->at(2) = 1;
        rules->State.LastPlay.Level = 5;  // a bomb I cannot beat with one card
        rules->State.LastPlay.Rank = 9;
        Game5CardTable::Init(rules->Cards);
        rules->Cards.Cards->at(0) = game::Game5CardRecord{ 1, 1, 0, 9, 0, 3, 0, 0, 0 };
        rules->State.MyPlay.Seat = 2;  // seat 2 passed before me
        rules->RefreshPlayPhase();
        EXPECT_EQ(1, CountCalls("Game5TableView.SendStateLater()"));
        EXPECT_FALSE(rules->ActionBar->get_activeSelf());

        game_test::CallLog::Clear();
        // Index 2 is my seat. With automatic play on, the same position sends no delayed pass from
        // the client.
        rules->State.AutoPlay->at(2).second = 1;
        rules->RefreshPlayPhase();
        EXPECT_EQ(0, CountCalls("Game5TableView.SendStateLater()"));

        rules->State.AutoPlay->at(2).second = 0;
        // Rank is left at 9, so it is the level alone that says whether there is a play to beat.
        rules->State.LastPlay.Level = 0;  // nothing to beat: the bar shows
        rules->RefreshPlayPhase();
        EXPECT_TRUE(rules->ActionBar->get_activeSelf());
    }

    TEST_F(Game5RulesTest, TheRoundOverShowsTheLastPlaceAndTheCoinResult)
    {
        rules->MySeat = 3;
        rules->levelRate = 3;
        rules->State.Phase = 3;
        rules->State.PlayerCount = 3;
        // Two of three players are out, which ends the round: one player is left and needs no
        // further turn.
        rules->State.OutCount = 2;
        for (int32_t s : { 1, 2, 3 })
            rules->State.InRound->at(s - 1) = 1;
        // FinishOrder is indexed by seat and holds the place: seat 1 came first and seat 3 second.
        // Seat 2 keeps 0, not having finished, and so gets the last place.
        rules->State.FinishOrder->at(0) = 1;
        rules->State.FinishOrder->at(2) = 2;
        rules->State.MyPlay.Seat = 3;  // my last play
        rules->RefreshPlayPhase();
        EXPECT_TRUE(rules->FinishPictures->at(3)->get_activeSelf());  // seat 1 at position 4
        EXPECT_TRUE(rules->FinishPictures->at(4)->get_activeSelf());  // seat 2, still playing: last place
        EXPECT_TRUE(rules->FinishPictures->at(0)->get_activeSelf());
        // Position 2 belongs to seat 4, which is not in the round, so its picture stays hidden.
        EXPECT_FALSE(rules->FinishPictures->at(1)->get_activeSelf());
        EXPECT_EQ(1, CountCalls("Game5TableView.OnRoundEnd()"));

        rules->State.RoundScore->at(2) = -4;
        rules->State.ScoreA->at(2) = 6;
        rules->State.Phase = 4;
        rules->ShowRoundResult();
        // The round score is scaled by the rate, -4 * 3 = -12, while ScoreA goes into its column
        // unscaled as 6.
        EXPECT_EQ(-12, rules->ResultLines->at(0)->Score);
        EXPECT_EQ(6, rules->ResultLines->at(0)->Column1);
        EXPECT_EQ(0, rules->ResultLines->at(2)->Score);  // seat 5 is not in the round
    }

    // The rate is 0 until a round's result loads it from my level: its lines are scaled by it,
    // and the result shown at the round's end (before the lines) gets its banner from my line.
    TEST_F(Game5RulesTest, ARoundsResultTakesTheRateFromMyLevelAndTheBannerFromMyLine)
    {
        constexpr int32_t kRate = 10;
        api->tableConfig = New<game::TableConfig>();
        // A single level record, reached through my player's LevelIndex 0, is the source of the
        // rate.
        api->tableConfig->levelRecords = Array<Ref<game::LevelRecord>>::New(1);
        api->tableConfig->levelRecords->at(0) = New<game::LevelRecord>();
        api->tableConfig->levelRecords->at(0)->rate = kRate;
        api->myPlayer->LevelIndex = 0;
        const struct
        {
            int32_t myUnits;
            bool resultShown;
            const char* banner;  // the call, or none
        } cases[] = {
            { -4, true, "Game5TableView.ShowResultBanner(lost)" },
            { 0, true, "Game5TableView.ShowResultBanner(won)" },
            { 5, false, nullptr },
        };
        for (const auto& c : cases)
        {
            // Set back for each case, or the rate loaded by the first would hide a later case that
            // fails to load it.
            rules->levelRate = 0;
            rules->MySeat = 3;
            rules->GameResultShown = c.resultShown;
            rules->State.Phase = 4;
            rules->State.PlayerCount = 3;
            for (int32_t s : { 1, 2, 3 })
                rules->State.InRound->at(s - 1) = 1;
            rules->State.RoundScore->at(2) = c.myUnits;
            // Seat 1 gets the opposite of my score, so with -4 my line shows -40 and its line, at
            // position 4, shows 40. Both signs are scaled in every case.
            rules->State.RoundScore->at(0) = -c.myUnits;
            game_test::CallLog::Clear();
            rules->ShowRoundResult();
            EXPECT_EQ(kRate, rules->levelRate) << c.myUnits;
            EXPECT_EQ(c.myUnits * kRate, rules->ResultLines->at(0)->Score) << c.myUnits;
            EXPECT_EQ(-c.myUnits * kRate, rules->ResultLines->at(rules->SeatToView(1) - 1)->Score) << c.myUnits;
            // Where no banner is expected the prefix stops before the bracket, so it would match
            // either word, and a count of 0 rules out both.
            EXPECT_EQ(c.banner != nullptr ? 1 : 0, CountCalls(c.banner != nullptr ? c.banner : "Game5TableView.ShowResultBanner")) << c.myUnits;
        }
    }
}

