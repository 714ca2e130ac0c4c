// The 108-card rules' hand flow, fed records through the table intake: the deal and the
// bidding (bid panel values, call effects and voice lines once per change), the trump choice
// and the burial, and the play update; the view's calls go to a recording stand-in.
#include "Game/Common/Tests/Support/CardRig.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Game/Common/CardItem.h"
#include "Game/UI/CardPicker.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/TwoDeck/TwoDeckRules.h"
#include "Game/Games/TwoDeck/TwoDeckTableView.h"
#include "Game/Games/TwoDeck/TwoDeckTexts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/SharedConfig.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Platform/ClassLibrary/Convert.h"

namespace two_deck_flow_tests
{
    using namespace game_test;
    using game::CardItem;
    using game::CardPicker;
    using game::twodeck::BySeat;
    using game::twodeck::Card;
    using game::twodeck::CardList;
    using game::twodeck::TableRecord;
    using game::twodeck::TwoDeckRules;
    using game::twodeck::TwoDeckTableView;
    namespace texts = game::twodeck::texts;

    // Shared by both recording classes below, so calls to the view and voice lines land in one
    // sequence. SetUp empties it for each test. Tests that loop over cases clear it themselves
    // when they count entries, otherwise one case's calls would be counted in the next.
    std::vector<std::string> s_FlowCalls;  // the view's calls and the voice lines, in order
    // Filled by the log sink that SetUp installs, which keeps level 2 lines only. TearDown
    // searches these lines for the handler error text, so a test can fail here even when its own
    // expectations held.
    std::vector<std::string> s_FlowErrors;  // error-level log lines

    // What a sent record carried.
    struct SentRecord
    {
        // Plain copies of the record's fields, taken when the rules send. They stay valid after a
        // test replaces the live record, which the automatic play tests do between cases.
        int32_t type, turnSeat, bid, trumpSuit;
        // One entry per seat, index 0 for seat 1. Four are copied whatever the player count.
        std::vector<int32_t> bids;
        std::vector<std::pair<int32_t, int32_t>> cards;  // the play's or the kitty's (suit, face)
    };
    std::vector<SentRecord> s_Sent;
    // The steps passed to PlayerStep, in call order. They are kept apart from the view's calls
    // because only the tick test without a deal looks at them.
    std::vector<int32_t> s_PlayerSteps;
    // The key under which the fake engine holds the integer random draw. The deal test uses it
    // both ways: to set the result the next draw returns and to read back the arguments the draw
    // was made with.
    constexpr const char* kFlowRandomInt = "MorvaEngine.Random::RandomRangeInt(System.Int32,System.Int32)";  // error-level log lines

    // Replaces the view's showing methods with log entries a test can compare as text. Methods not
    // overridden here still run from TwoDeckTableView, which is why BindUi must fill the view's
    // labels, buttons, hints and slot positions.
    class FlowTestView : public TwoDeckTableView
    {
        QUORAX_CLASS(FlowTestView, "", "FlowTestView", TwoDeckTableView)

    public:
        FlowTestView() {}
        // The seat count comes from the test, not from a table. SetPlayers changes it together
        // with the rules' own player count, and the two must agree for seats to map to the
        // expected view positions.
        int32_t SeatCount() override { return seats; }
        void ShowSeatPopup(int32_t number) override { s_FlowCalls.push_back("popup " + std::to_string(number)); }
        void ShowPlay(int32_t position, const CardList& cards) override
        {
            s_FlowCalls.push_back("play " + std::to_string(position) + " x" + std::to_string(cards.count));
        }
        void ShowPointEffect(bool second) override { s_FlowCalls.push_back(second ? "points 80" : "points 40"); }
        // The two numbers are written without a separator, so "effect 10" means a is 1 and b is 0,
        // and "effect 01" the reverse. The voice test compares these exact texts.
        void ShowPlayEffect(int32_t a, int32_t b) override { s_FlowCalls.push_back("effect " + std::to_string(a) + std::to_string(b)); }
        void ShowBidText() override { s_FlowCalls.push_back("bid text"); }
        void ShowPointsPopup() override { s_FlowCalls.push_back("points popup"); }
        void ResetSeatItemAnims() override { s_FlowCalls.push_back("seat anims"); }
        void ShowOutcome(int32_t code) override { s_FlowCalls.push_back("outcome " + std::to_string(code)); }
        void EndHandState() override { s_FlowCalls.push_back("end hand"); }
        void ShowHandResult() override { s_FlowCalls.push_back("hand result"); }
        // The suffix " turn" appears only for the seat whose turn it is, so an expected text
        // without it also asserts that the seat is not on turn.
        void SetSeatState(int32_t position, int32_t state, bool turn) override
        {
            s_FlowCalls.push_back("seat state " + std::to_string(position) + " " + std::to_string(state) + (turn ? " turn" : ""));
        }
        // Only calls that show the mark are logged. Calls that hide it leave no trace, so a test
        // comparing the list of marks sees just the positions that were marked.
        void SetNoTrumpMark(int32_t position, bool show) override
        {
            if (show)
                s_FlowCalls.push_back("no-trump " + std::to_string(position));
        }
        int32_t seats = 4;
    };

    // The real rules with their outward calls cut off: the seat lookup, the voice, the delayed
    // hiding, the player steps, sending and the panel movement. Everything that decides what to do
    // on a record or a tick remains the code under test.
    class FlowTestRules : public TwoDeckRules
    {
        QUORAX_CLASS(FlowTestRules, "", "FlowTestRules", TwoDeckRules)

    public:
        // The user's seat is taken from a field of this class, 1 unless a test changes it. A
        // refresh while a record is handled therefore keeps the user at seat 1 without any session
        // behind it.
        void RefreshMySeat() override { mySeatValue = refreshedSeat; }
        void PlayLine(StringRef name) override { s_FlowCalls.push_back("line " + Utf8(name)); }
        // The second argument is ignored and the object goes dark at once, so a test can check
        // that an effect is hidden straight after the call, without letting time pass.
        void HideEffect(ObjectRef object, int32_t) override { object->SetActive(false); }
        void PlayerStep(int32_t step) override { s_PlayerSteps.push_back(step); }
        // Stores the outgoing record as values instead of sending it. Automatic play tests judge
        // the result by the number of entries in s_Sent and by what the entry carries.
        void SendRecord() override
        {
            SentRecord sent{ record.recordType, record.turnSeat, record.bid, record.trumpSuit, {}, {} };
            for (int32_t i = 0; i < 4; ++i)
                sent.bids.push_back(record.bids->at(i));
            // A burial carries its eight cards in the kitty list, while other record types carry
            // the acting seat's cards. Reading the wrong list would make a sent burial look empty
            // or show cards of an earlier play.
            const CardList& cards = record.recordType == kBurial ? record.kitty : record.actorCards;
            for (int32_t i = 0; i < cards.count; ++i)
                sent.cards.push_back({ cards.cards->at(i).suit, cards.cards->at(i).face });
            s_Sent.push_back(sent);
        }
        // The target is written with one decimal, so the tests compare short texts such as "move
        // -1137.7 -117.7 -21.3" and need no floating point comparison.
        void MoveTweenTarget(MorvaEngine::Vector3 to) override
        {
            char text[64];
            std::snprintf(text, sizeof text, "move %.1f %.1f %.1f", to.x, to.y, to.z);
            s_FlowCalls.push_back(text);
        }
        int32_t refreshedSeat = 1;
    };
}
QUORAX_REGISTER(two_deck_flow_tests::FlowTestView, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(two_deck_flow_tests::FlowTestRules, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace two_deck_flow_tests
{
    // Suit and group are separate on purpose: the 9 of suit 1 as a trump is FlowCard(1, 9, 6, 9),
    // printed suit 1 but group 6. The values are narrowed to the record's byte fields, and only
    // the order is signed.
    Card FlowCard(int32_t suit, int32_t face, int32_t group, int32_t order) { return Card{ (uint8_t)suit, (uint8_t)face, (uint8_t)group, (int8_t)order }; }
    // For a card that is no trump the group equals the suit and the order equals the face, so
    // PlainCard(2, 13) is suit 2, group 2, order 13.
    Card PlainCard(int32_t suit, int32_t face) { return FlowCard(suit, face, suit, face); }

    // Builds a complete table around the rules for each test: session objects, four players, a
    // view, a hand picker and all the UI parts the handlers touch. Tests then either feed a whole
    // record through the intake or set rules->record and call one method directly.
    class TwoDeckFlowTest : public CardRigTest
    {
    protected:
        // Forty card items leave room for the largest hand dealt here, the 33 cards a declarer
        // holds before the burial at four players.
        static constexpr int32_t kItems = 40;
        // One more slot per row than the longest run of cards the tests lay out, which is nine.
        static constexpr int32_t kSlots = 10;

        void SetUp() override
        {
            CardRigTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();  // the deal's random draw
            s_FlowCalls.clear();
            s_Sent.clear();
            s_PlayerSteps.clear();
            // The lambda captures nothing and writes to the global list, so it can outlive the
            // fixture object. TearDown removes the sink so that later tests do not log into this
            // list.
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) { if (level == 2) s_FlowErrors.push_back(Utf8(text)); });
            s_FlowErrors.clear();
            // A new controller for each test, so a seated flag set by one test does not carry over
            // into the next.
            game::SessionController::Instance = New<game::SessionController>();
            // The request API is a shared instance that outlives the test. Its player list is
            // therefore replaced here and again in TearDown.
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            api->players = New<game::RequestApi::PlayerList>();
            for (int32_t i = 0; i < 4; ++i)
            {
                Ref<game::PlayerInfo> player = New<game::PlayerInfo>();
                player->Place = i;
                // This number shows up as the speaker in the names of the voice lines: "_10" is
                // the player of seat 1, "_11" seat 2, "_12" seat 3 and "_13" seat 4. The
                // expectations on lines rely on it.
                player->Attr5 = 10 + i;
                player->State = TwoDeckRules::kRunningGameState;
                api->players->Add(player);
            }
            // Player 0 is the user. It matches seat 1 set below, so the user's view position is 0
            // and the user's lines carry speaker 10.
            api->myPlayer = api->players->get_Item(0);
            rules = New<FlowTestRules>();
            rules->mySeatValue = 1;
            rules->lowThresholdRule = 0;
            view = AddScript<FlowTestView>("Table");
            view->seatGroup = New<game::SeatViewGroup>();
            rules->set_View(view);
            TwoDeckRules::SetCurrent(rules);  // the view places the trick slots of the current rules
            picker = AddScript<CardPicker>("hand");
            picker->MakeCurrent();
            // This has to be set before BindUi runs, since the labels and buttons it creates need
            // the rectangle transform. TearDown clears it for tests of other fixtures.
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();  // the labels draw UI images
            BindUi();
        }
        // Looks at the logged errors first, then puts back the global state that SetUp or a test
        // may have changed. The references held in static members are released by hand because
        // they outlive the fixture object, and the base class is torn down last.
        void TearDown() override
        {
            for (const std::string& line : s_FlowErrors)
                EXPECT_EQ(line.find(texts::kHandlerErrorText), std::string::npos) << line;
            TwoDeckRules::SetCurrent(nullptr);
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            api->players = New<game::RequestApi::PlayerList>();
            api->myPlayer = nullptr;
            game::SessionController::Instance = nullptr;
            game::RoomSession::get_Instance()->CurrentRoom = nullptr;
            api->tableConfig = nullptr;
            game::LevelLog::sink = nullptr;
            CardPicker::Current = nullptr;
            Engine().transformClass = nullptr;
            rules = nullptr;
            view = nullptr;
            picker = nullptr;
            CardRigTest::TearDown();
        }

        // Objects start inactive unless asked otherwise, so a later check that a part is active
        // proves the handler switched it on. For the opposite check a test must activate the part
        // first.
        TwoDeckRules::ObjectRef Part(const char* name, bool active = false)
        {
            TwoDeckRules::ObjectRef object = Engine().CreateGameObject(name);
            object->SetActive(active);
            return object;
        }
        TwoDeckRules::Objects Parts(int32_t n)
        {
            TwoDeckRules::Objects objects = Array<TwoDeckRules::ObjectRef>::New(n);
            for (int32_t i = 0; i < n; ++i)
                objects->at(i) = Part("part");
            return objects;
        }
        TwoDeckRules::Components Pieces(int32_t n)
        {
            TwoDeckRules::Components parts = Array<TwoDeckRules::ComponentRef>::New(n);
            for (int32_t i = 0; i < n; ++i)
                parts->at(i) = Part("piece")->get_transform();
            return parts;
        }
        // With a null parent the label stays at the top level. With a parent it becomes a child,
        // which matters for the bid markers and choice buttons, where the code finds one through
        // the other.
        Ref<game::TextLabel> Label(const char* name, TwoDeckRules::ObjectRef parent)
        {
            Ref<game::TextLabel> label = AddScript<game::TextLabel>(name);
            if (parent.Get() != nullptr)
                label->get_transform()->SetParent(parent->get_transform());
            return label;
        }
        // Creates each UI part the handlers reach for and assigns it to the rules or the view. The
        // array lengths carry meaning: four entries for seats or positions, eight for the kitty,
        // kSlots for a trick row.
        void BindUi()
        {
            rules->showAllowed = true;
            rules->handCardItems = Array<Ref<CardItem>>::New(kItems);
            Ref<game::MeshUVGrid> atlas = MakeAtlas(0, 13, 5);
            // Each item goes into the picker and into handCardItems under the same index. Tests
            // depend on this: they raise a card through the picker and then read its state from
            // the rules' array.
            for (int32_t i = 0; i < kItems; ++i)
            {
                Ref<game::CardMesh> mesh = CardRigTest::MakeCard(atlas);
                Ref<CardItem> item = AddScriptTo<CardItem>(mesh->get_gameObject());
                item->Mesh = mesh;
                item->Index = i;
                picker->AddCard(item);
                rules->handCardItems->at(i) = item;
            }
            rules->declarerMarks = Pieces(4);
            rules->bidPanel = Part("bid");
            rules->trumpPanel = Part("trump");
            rules->buryButton = AddScriptTo<MorvaEngine::UI::Selectable>(Part("bury"));
            rules->concedeButton = AddScriptTo<MorvaEngine::UI::Selectable>(Part("concede"));
            rules->playButtons = { AddScriptTo<MorvaEngine::UI::Selectable>(Part("play")), Part("second")->get_transform() };
            rules->trumpSuitItem = Part("suit")->get_transform();
            rules->infoPanel = Part("info")->get_transform();
            rules->phaseObjects = Parts(3);
            rules->bidEffects = Parts(3);
            rules->passMarkers = Pieces(4);
            rules->bidValueMarkers = Parts(4);
            // The label has to be a child of the marker, because the bidding test finds the shown
            // number by searching the marker's children.
            for (int32_t i = 0; i < 4; ++i)
                Label("bid value", rules->bidValueMarkers->at(i));
            for (auto& slots : rules->trickSlots)
                slots = Pieces(kSlots);
            rules->kittyPanel = Part("kitty")->get_transform();
            rules->kittySlots = Pieces(8);
            rules->trumpInfoObjects = Parts(4);
            rules->revealFrames = Parts(4);
            rules->pointCardItems = Pieces(2);
            rules->openingLimitLabel = Label("limit", nullptr);
            view->bidValueText = Label("bid", nullptr);
            view->bidChoiceButtons = Array<Ref<game::TextLabel>>::New(3);
            // A choice button is an object carrying a UiItem with its number label as a child. The
            // bidding test goes the other way, from the label to its parent, to see whether the
            // button is shown and what state text it carries.
            for (int32_t i = 0; i < 3; ++i)
            {
                TwoDeckRules::ObjectRef button = Part("choice");
                AddScriptTo<game::UiItem>(button);
                view->bidChoiceButtons->at(i) = Label("value", button);
            }
            rules->waitObjects = Parts(2);
            view->bonusHints = Parts(2);
            view->seatResultObjects = Parts(4);
            view->tweenTarget = Part("tween", true);
            view->tweenHome = Part("home", true);
            view->kittyToggleObject = Part("kitty toggle");
            view->cardLocalPositions = Array<Ref<Array<MorvaEngine::Vector3>>>::New(4);
            view->cardLocalAngles = Array<Ref<Array<MorvaEngine::Vector3>>>::New(4);
            // Gives each slot a position that names it: x is row * 100 + index. The reveal test
            // uses this, since slot 0 of position 2 must return to x = 200 after having been moved
            // away.
            for (int32_t row = 0; row < 4; ++row)
            {
                view->cardLocalPositions->at(row) = Array<MorvaEngine::Vector3>::New(kSlots);
                view->cardLocalAngles->at(row) = Array<MorvaEngine::Vector3>::New(kSlots);
                for (int32_t i = 0; i < kSlots; ++i)
                    view->cardLocalPositions->at(row)->at(i) = MorvaEngine::Vector3((float)(row * 100 + i), 0.0f, 0.0f);
            }
            view->playedSlots = Array<Ref<MorvaEngine::Animator>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
                view->playedSlots->at(i) = As<MorvaEngine::Animator>(Engine().AddComponent(Part("holder"), ClassOf<MorvaEngine::Animator>()));
        }

        // A record of the given type with every list and array present.
        static TableRecord NewRecord(int32_t type, int32_t players)
        {
            // Decoding a block of zero bytes of the layout's full size yields a record whose
            // numbers are zero and whose nested lists exist with count 0. Tests fill in only the
            // fields they are about.
            TableRecord record = game::GameUtil::BytesToStruct<TableRecord>(Array<uint8_t>::New(game::records::LayoutOf<TableRecord>::kSize));
            record.recordType = (uint8_t)type;
            record.playerCount = (uint8_t)players;
            return record;
        }
        // Takes the same way in as a real table message: the struct is turned into bytes, the
        // bytes into Base64, and the intake decodes them. The rules thus work on their own copy,
        // and the test's record stays as it was, so it can be changed a little and fed again.
        void Feed(const TableRecord& record) { rules->OnTableData(System::Convert::ToBase64String(game::GameUtil::StructToBytes(record))); }
        // Sets the count in the rules and in the view together. Changing only one would make the
        // two disagree on whether view position 2 is in use.
        void SetPlayers(int32_t n)
        {
            rules->playerCount = n;
            view->seats = n;
        }
        // Overwrites the count and the first entries only. When a shorter hand replaces a longer
        // one, the old cards remain in the array past the count, so readers must stop at count.
        // The caller must not deal more cards than the list can hold.
        static void Deal(CardList& list, const std::vector<Card>& cards)
        {
            list.count = (int32_t)cards.size();
            for (size_t i = 0; i < cards.size(); ++i)
                list.cards->at((int32_t)i) = cards[i];
        }
        // A play record: seat 1 declares, every seat holds a trump and two plain cards, seat
        // played plays the cards given (the whole trick so far is in played).
        static TableRecord PlayRecord(int32_t players, int32_t turn)
        {
            TableRecord record = NewRecord(TwoDeckRules::kPlay, players);
            record.declarerSeat = 1;
            record.turnSeat = (uint8_t)turn;
            record.bid = 80;
            record.trumpSuit = 1;
            // Every seat gets exactly one trump, the 9 of suit 1 in group 6, and two plain cards
            // of faces 3 + s. Seat 2, for example, holds a 5 of suit 2 and a 5 of suit 3. The
            // trump count test starts from this one trump per seat.
            for (int32_t s = 1; s <= players; ++s)
                Deal(BySeat(record.seats, s).hand, { FlowCard(1, 9, 6, 9), PlainCard(2, 3 + s), PlainCard(3, 3 + s) });
            return record;
        }
        // Puts the cards both in the seat's own pile and in the actor's list. When called for
        // several seats the piles add up to the trick, while actor seat and actor cards are those
        // of the last call, so the acting seat has to come last.
        static void Play(TableRecord& record, int32_t seat, const std::vector<Card>& cards)
        {
            record.actorSeat = seat;
            Deal(record.actorCards, cards);
            Deal(BySeat(record.seats, seat).played, cards);
        }
        // Takes a view position counted from 0, not a seat number, and returns the indices of the
        // active slots in rising order, so a test can compare the whole row at once.
        std::vector<int32_t> ShownSlots(int32_t position)
        {
            std::vector<int32_t> shown;
            for (int32_t i = 0; i < kSlots; ++i)
                if (Active(rules->trickSlots[position]->at(i)))
                    shown.push_back(i);
            return shown;
        }
        // Reads the object's own flag and ignores its parents. A part inside a hidden panel still
        // counts as active here if it was switched on itself.
        static bool Active(const TwoDeckRules::ObjectRef& object) { return object->get_activeSelf(); }
        static bool Active(const TwoDeckRules::ComponentRef& part) { return part->get_gameObject()->get_activeSelf(); }
        static bool Enabled(const TwoDeckRules::ComponentRef& button)
        {
            return button->GetComponent<MorvaEngine::UI::Selectable>()->get_interactable();
        }
        // Starts at -1, takes the index of the first active mark, and drops to -2 at a second one.
        // The -2 is kept apart from -1 so that a third active mark is not taken for the first.
        // Both come back as -1.
        int32_t ActiveMark()  // the one declarer mark shown, -1 for none or several
        {
            int32_t shown = -1;
            for (int32_t i = 0; i < rules->declarerMarks->get_Length(); ++i)
                if (Active(rules->declarerMarks->at(i)))
                    shown = shown == -1 ? i : -2;
            return shown < 0 ? -1 : shown;
        }
        // Counts voice lines whose name contains the given part. The "line " prefix keeps the
        // view's own entries out of the count, so "bid text" or "points popup" can never match.
        static int32_t Lines(const std::string& part)
        {
            int32_t n = 0;
            for (const std::string& call : s_FlowCalls)
                n += call.rfind("line ", 0) == 0 && call.find(part) != std::string::npos ? 1 : 0;
            return n;
        }
        static int32_t CallsStartingWith(const std::string& prefix)
        {
            int32_t n = 0;
            for (const std::string& call : s_FlowCalls)
                n += call.rfind(prefix, 0) == 0 ? 1 : 0;
            return n;
        }
        // Compares the whole entry, so "popup 1" does not match "popup 10". Use CallsStartingWith
        // when the rest of the text may vary.
        static bool Called(const std::string& call)
        {
            for (const std::string& c : s_FlowCalls)
                if (c == call)
                    return true;
            return false;
        }

        // Static storage is a root: the collector never scans a fixture's own members.
        static inline Ref<FlowTestRules> rules;
        static inline Ref<FlowTestView> view;
        static inline Ref<CardPicker> picker;
    };

    // [SECTION] Deal and bidding
    TEST_F(TwoDeckFlowTest, BidTierFollowsTheTablesThreshold)
    {
        struct Case
        {
            int32_t players, lowRule;
            bool seated;
            int32_t bid, tier;
        };
        // The pairs sit on both sides of each boundary. The threshold for tier 0 is 85 at four
        // players, 75 with the low rule, 70 at three players with the low rule and 65 there when
        // seated. Below the threshold the tier is 2 down to 45, then 4 down to 5, and 0 again for
        // 4 and 0.
        const Case cases[] = {
            { 4, 0, false, 80, 2 }, { 4, 0, false, 85, 0 }, { 4, 0, false, 84, 2 }, { 4, 1, false, 75, 0 }, { 4, 1, false, 74, 2 },
            { 3, 1, false, 70, 0 }, { 3, 1, false, 69, 2 }, { 3, 1, true, 65, 0 },  { 3, 1, true, 64, 2 },  { 4, 0, false, 45, 2 },
            { 4, 0, false, 44, 4 }, { 4, 0, false, 5, 4 },  { 4, 0, false, 4, 0 },  { 4, 0, false, 0, 0 },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.players) + " players, bid " + std::to_string(c.bid) + (c.seated ? " seated" : ""));
            SetPlayers(c.players);
            rules->lowThresholdRule = c.lowRule;
            game::SessionController::Instance->set_IsSeated(c.seated);
            // The bid is written straight into the rules' record and no record is fed, so only
            // BidTier's own decision is tested and no panel or voice is involved.
            rules->record.bid = (uint8_t)c.bid;
            EXPECT_EQ(rules->BidTier(), c.tier);
        }
    }

    // The first offer is 5 below the standing bid, or the seat's own limit when nobody has bid,
    // and each further button is 5 lower. After a bid of 80 the buttons read 75, 70, 65. After a
    // bid of 10 only 5 remains, and the buttons that would reach 0 or less are hidden.
    TEST_F(TwoDeckFlowTest, TheUsersTurnOffersThreeDescendingBids)
    {
        struct Case
        {
            int32_t bid, limit;
            std::vector<int32_t> shown;  // the three buttons, 0 where hidden
            bool limitShown;
        };
        // The limit label appears only in the row with no bid and a limit of 60. With no bid and a
        // limit of 100 it stays hidden, and so it does once somebody has bid.
        const Case cases[] = {
            { 80, 100, { 75, 70, 65 }, false },
            { 0, 100, { 100, 95, 90 }, false },
            { 0, 60, { 60, 55, 50 }, true },
            { 10, 100, { 5, 0, 0 }, false },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE("bid " + std::to_string(c.bid) + " limit " + std::to_string(c.limit));
            TableRecord record = NewRecord(TwoDeckRules::kBidding, 4);
            record.bid = (uint8_t)c.bid;
            record.turnSeat = 1;
            BySeat(record.bidLimits, 1) = c.limit;
            Feed(record);
            EXPECT_TRUE(Active(rules->bidPanel));
            EXPECT_FALSE(Active(rules->phaseObjects->at(0)));
            EXPECT_EQ(view->selectedBid, c.bid != 0 ? c.bid - 5 : c.limit);
            EXPECT_EQ(Utf8(view->bidValueText->get_Tag()), std::to_string(view->selectedBid));
            for (int32_t i = 0; i < 3; ++i)
            {
                Ref<game::TextLabel> label = view->bidChoiceButtons->at(i);
                const bool shown = c.shown[i] > 0;
                // The label is a child of its button, so visibility is read from the parent. The
                // button's UiItem must carry the same number as the label, otherwise the shown
                // value and the stored one would part.
                EXPECT_EQ(label->get_transform()->get_parent()->get_gameObject()->get_activeSelf(), shown) << i;
                if (shown)
                {
                    EXPECT_EQ(Utf8(label->get_Tag()), std::to_string(c.shown[i])) << i;
                    EXPECT_EQ(Utf8(label->get_transform()->get_parent()->GetComponent<game::UiItem>()->stateText), std::to_string(c.shown[i]));
                }
            }
            EXPECT_EQ(rules->openingLimitLabel->get_gameObject()->get_activeSelf(), c.limitShown);
            if (c.limitShown)
                EXPECT_NE(Utf8(As<game::TextLabel>(rules->openingLimitLabel)->get_Tag()).find(std::to_string(c.limit)), std::string::npos);
        }
    }

    TEST_F(TwoDeckFlowTest, AnotherSeatsTurnHidesTheBidPanelAndShowsTheBiddingPhase)
    {
        TableRecord record = NewRecord(TwoDeckRules::kBidding, 4);
        record.turnSeat = 3;
        // Switched on beforehand, because parts start inactive and the check below would otherwise
        // pass without the handler doing anything.
        rules->bidPanel->SetActive(true);
        Feed(record);
        EXPECT_FALSE(Active(rules->bidPanel));
        EXPECT_TRUE(Active(rules->phaseObjects->at(0)));
        EXPECT_EQ(rules->record.recordType, TwoDeckRules::kBidding);
    }

    TEST_F(TwoDeckFlowTest, EachChangedBidPlaysOneLineAndTheCallEffectsFollowTheFirstCall)
    {
        // Four players without the low rule: 80 is a tier-2 call, 90 a plain number.
        TableRecord record = NewRecord(TwoDeckRules::kBidding, 4);
        // The same record is changed step by step and fed again, so each step asks what the rules
        // do with one new bid while the older bids are still in the record.
        record.turnSeat = 3;
        record.bid = 90;
        BySeat(record.bids, 2) = 90;
        Feed(record);
        EXPECT_EQ(Lines("_11_90_n"), 1);
        EXPECT_FALSE(Active(rules->bidEffects->at(0)));
        EXPECT_EQ(Utf8(rules->bidValueMarkers->at(1)->GetComponentInChildren<game::TextLabel>(true)->get_Tag()), "90");

        // Seat 3 now bids 80, which is a tier-2 call. The 90 of seat 2 is still in the record and
        // must not be spoken again, and the first call effect and its line start, raising the
        // effect count to 1.
        record.bid = 80;
        BySeat(record.bids, 3) = 80;
        Feed(record);
        EXPECT_EQ(Lines("_11_90_n"), 1) << "an unchanged bid replays nothing";
        EXPECT_EQ(Lines(texts::kFirstCallLine), 1);
        EXPECT_TRUE(Active(rules->bidEffects->at(0)));
        EXPECT_EQ(rules->bidEffectCount, 1);

        // Feeding an identical record produces no call at all. The effect of the last change is
        // switched off, while the marker with seat 3's bid stays, since it shows a state and not
        // an event.
        s_FlowCalls.clear();
        Feed(record);
        EXPECT_TRUE(s_FlowCalls.empty());
        EXPECT_FALSE(Active(rules->bidEffects->at(0)));
        EXPECT_TRUE(Active(rules->bidValueMarkers->at(2)));

        // The second call, 75 by seat 4, uses the later line and the second effect object, and the
        // first effect must not come back with it.
        record.bid = 75;
        BySeat(record.bids, 4) = 75;
        Feed(record);
        EXPECT_EQ(Lines(texts::kLaterCallLine), 1);
        EXPECT_TRUE(Active(rules->bidEffects->at(1)));
        EXPECT_FALSE(Active(rules->bidEffects->at(0)));

        // Seat 2 goes from 90 to a pass. The record is fed twice but the pass is spoken once, and
        // the pass marker takes the place of the seat's bid marker.
        BySeat(record.bids, 2) = TwoDeckRules::kPass;
        Feed(record);
        Feed(record);
        EXPECT_EQ(Lines(texts::kPassLine), 1);
        EXPECT_TRUE(Active(rules->passMarkers->at(1)));
        EXPECT_FALSE(Active(rules->bidValueMarkers->at(1)));
    }

    TEST_F(TwoDeckFlowTest, ADealLaysOutTheHandAndGoesOnAsBiddingWithTheDealLineOnADrawAbove50)
    {
        // The two draws lie on either side of the limit: 50 is silent and 51 speaks the deal line,
        // so the condition is strictly above 50.
        for (int32_t draw : { 50, 51 })
        {
            SCOPED_TRACE(draw);
            s_FlowCalls.clear();
            fake_engine::Recorder().SetResult(kFlowRandomInt, draw);
            TableRecord record = NewRecord(TwoDeckRules::kDeal, 4);
            record.turnSeat = 2;
            Deal(BySeat(record.seats, 1).hand, { PlainCard(1, 3), PlainCard(2, 9), PlainCard(3, 12) });
            // Raised as if left over from the previous hand, so the check below shows that a deal
            // clears it.
            rules->endFlag = true;
            Feed(record);
            // The record was fed as a deal, yet the rules' own copy has moved on to bidding by the
            // time the call returns. Code that reads the type after the intake never sees the deal
            // here.
            EXPECT_EQ(rules->record.recordType, TwoDeckRules::kBidding);
            EXPECT_FALSE(rules->endFlag);
            EXPECT_TRUE(rules->handLaidOut);
            EXPECT_EQ(rules->laidOutCount, 3);
            EXPECT_FALSE(Active(rules->kittyPanel)) << "the kitty stays hidden from a seat that is not the declarer";
            EXPECT_EQ(Lines("_10" + std::string(texts::kDealLine)), draw > 50 ? 1 : 0);
            // The recorder may still hold draws from the earlier pass of the loop, so only the
            // last one is compared.
            const std::vector<fake_engine::RecordedCall> draws = fake_engine::Recorder().Of(kFlowRandomInt);
            ASSERT_FALSE(draws.empty());
            EXPECT_EQ(draws.back().args, "1, 100");
        }
    }

    TEST_F(TwoDeckFlowTest, TheBonusHintFollowsTheUsersBonusCounts)
    {
        struct Case
        {
            int32_t a, c, bid;
            bool first, second;
        };
        // The second hint needs two of one kind: 2/0 and 0/2 show it, while 1/1 shows only the
        // first hint although the sum is also two. The last row has 2/2 but a bid by the user,
        // which hides both.
        const Case cases[] = {
            { 0, 0, 0, false, false }, { 1, 0, 0, true, false }, { 1, 1, 0, true, false },
            { 2, 0, 0, false, true },  { 0, 2, 0, false, true }, { 2, 2, 80, false, false },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.a) + "/" + std::to_string(c.c) + " bid " + std::to_string(c.bid));
            // Shown before a case that must hide them.
            view->bonusHints->at(0)->SetActive(c.bid != 0);
            view->bonusHints->at(1)->SetActive(c.bid != 0);
            rules->record = NewRecord(TwoDeckRules::kBidding, 4);
            BySeat(rules->record.seatValuesA, 1) = c.a;
            BySeat(rules->record.seatValuesC, 1) = c.c;
            BySeat(rules->record.bids, 1) = c.bid;
            rules->RefreshSeatBonusHint();
            EXPECT_EQ(Active(view->bonusHints->at(0)), c.first);
            EXPECT_EQ(Active(view->bonusHints->at(1)), c.second);
        }
    }

    // [SECTION] Trump choice and burial
    TEST_F(TwoDeckFlowTest, TheDeclarersConcedeButtonFollowsTheTablesThreshold)
    {
        struct Case
        {
            int32_t players, lowRule;
            bool seated;
            int32_t bid;
            bool enabled;
        };
        // The limits are those of the BidTier test: at three players with the low rule 65 is
        // enough only when seated, and at four players 75 with the low rule or 85 without it. Each
        // limit appears with a bid below it or a table where the same bid is not enough.
        const Case cases[] = {
            { 3, 1, false, 65, false }, { 3, 1, true, 65, true },   { 3, 1, false, 70, true },
            { 4, 1, false, 75, true },  { 4, 1, false, 74, false }, { 4, 0, false, 80, false }, { 4, 0, false, 85, true },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.players) + " players, bid " + std::to_string(c.bid) + (c.seated ? " seated" : ""));
            SetPlayers(c.players);
            rules->lowThresholdRule = c.lowRule;
            game::SessionController::Instance->set_IsSeated(c.seated);
            TableRecord record = NewRecord(TwoDeckRules::kTrumpChoice, c.players);
            record.turnSeat = 1;
            record.declarerSeat = 1;
            record.bid = (uint8_t)c.bid;
            Feed(record);
            EXPECT_TRUE(Active(rules->trumpPanel));
            // The button is shown to the declarer in every case. Only whether it can be pressed
            // depends on the bid, and that must agree with IsHighBid.
            EXPECT_TRUE(Active(rules->concedeButton));
            EXPECT_EQ(Enabled(rules->concedeButton), c.enabled);
            EXPECT_EQ(rules->IsHighBid(), c.enabled);
        }
    }

    TEST_F(TwoDeckFlowTest, AnotherDeclarerGetsTheMarkAndTheLineButNoPanel)
    {
        // Leftovers of the bidding, switched on so that the checks below prove the trump choice
        // clears the call effect and the bid marker.
        rules->bidEffects->at(0)->SetActive(true);
        rules->bidValueMarkers->at(1)->SetActive(true);
        TableRecord record = NewRecord(TwoDeckRules::kTrumpChoice, 4);
        record.turnSeat = 3;
        record.declarerSeat = 3;
        record.bid = 90;
        // Gives the home object a position of its own. The y of 5 found on the tween target
        // afterwards can only come from being set back to this place.
        view->tweenHome->get_transform()->set_position(MorvaEngine::Vector3(4, 5, 6));
        Feed(record);
        // Marks are counted from 0, so seat 3 has mark 2. The line is spoken by speaker 12, the
        // player of the same seat, not by the user.
        EXPECT_EQ(ActiveMark(), 2);
        EXPECT_FALSE(Active(rules->trumpPanel));
        EXPECT_FALSE(Active(rules->concedeButton));
        EXPECT_FALSE(Active(rules->bidEffects->at(0)));
        EXPECT_FALSE(Active(rules->bidValueMarkers->at(1)));
        EXPECT_FALSE(Active(rules->phaseObjects->at(0)));
        EXPECT_TRUE(Active(rules->phaseObjects->at(1)));
        EXPECT_EQ(Lines("_12" + std::string(texts::kTrumpChoiceLine)), 1);
        EXPECT_EQ(view->tweenTarget->get_transform()->get_position().y, 5.0f);
        EXPECT_TRUE(Active(rules->kittyPanel)) << "the kitty shows during the trump choice";
    }

    TEST_F(TwoDeckFlowTest, TheBurialStartsWithNothingRaisedAndTheBuryButtonNeedsExactlyEight)
    {
        TableRecord record = NewRecord(TwoDeckRules::kBurial, 4);
        record.turnSeat = 1;
        record.declarerSeat = 1;
        record.bid = 80;
        record.trumpSuit = 2;
        std::vector<Card> hand;
        // Thirty-three cards are what a declarer holds at four players: 108 less the 8 of the
        // kitty makes 100, or 25 each, and the kitty comes on top. Only the number matters here,
        // not whether the mix of suits is one a real deck could give.
        for (int32_t i = 0; i < 33; ++i)
            hand.push_back(PlainCard(1 + i % 4, 2 + i % 13));
        Deal(BySeat(record.seats, 1).hand, hand);
        Deal(record.kitty, std::vector<Card>(8, PlainCard(3, 5)));
        // The hand is laid out and one card raised before the burial record arrives. Without this
        // step there would be nothing to lower, and the loop after Feed would pass on its own.
        rules->record = record;
        rules->LayoutHand(1, false, CardList::Create());
        picker->Raise(rules->handCardItems->at(0));
        Feed(record);
        for (int32_t i = 0; i < kItems; ++i)
            EXPECT_FALSE(rules->handCardItems->at(i)->IsRaised) << i;
        EXPECT_TRUE(Active(rules->buryButton));
        EXPECT_FALSE(Enabled(rules->buryButton));
        EXPECT_TRUE(Active(rules->phaseObjects->at(2)));
        EXPECT_FALSE(Active(rules->phaseObjects->at(1)));
        EXPECT_TRUE(Active(rules->kittyPanel));
        EXPECT_EQ(ActiveMark(), 0);
        // The number in the popup is the record's trump suit, 2, and the same number stands in the
        // middle of the declarer's voice line.
        EXPECT_TRUE(Called("popup 2"));
        EXPECT_EQ(Lines("_10" + std::string(texts::kTrumpMiddle) + "2" + texts::kNumberEnd), 1);
        // Raises one more card on each pass, items 1 to 9, without lowering any. The answer must
        // be true on the eighth pass and false again on the ninth, so a check for eight or more
        // would fail.
        for (int32_t raised = 1; raised <= 9; ++raised)
        {
            picker->Raise(rules->handCardItems->at(raised));
            EXPECT_EQ(rules->HasEightRaised(), raised == 8) << raised;
        }
    }

    // [SECTION] The play update
    TEST_F(TwoDeckFlowTest, ATricksCardsSitInTheMiddleOfTheirPositionsRow)
    {
        struct Case
        {
            int32_t cards;
            std::vector<int32_t> slots;
        };
        // The row has ten slots, but the run is centred on slot 3: one card sits at 3, three cards
        // at 2 to 4, five at 1 to 5. From seven cards on the run starts at slot 0 and grows to the
        // right.
        const Case cases[] = {
            { 1, { 3 } }, { 2, { 3, 4 } }, { 3, { 2, 3, 4 } }, { 5, { 1, 2, 3, 4, 5 } }, { 7, { 0, 1, 2, 3, 4, 5, 6 } },
            { 8, { 0, 1, 2, 3, 4, 5, 6, 7 } }, { 9, { 0, 1, 2, 3, 4, 5, 6, 7, 8 } },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.cards);
            TableRecord record = PlayRecord(4, 3);
            // The cards belong to seat 2, which is view position 1 for a user at seat 1. The calls
            // are not cleared between cases, which is harmless because the card count is part of
            // the expected text.
            Play(record, 2, std::vector<Card>((size_t)c.cards, PlainCard(2, 5)));
            Feed(record);
            EXPECT_EQ(ShownSlots(1), c.slots);
            EXPECT_TRUE(ShownSlots(0).empty());
            EXPECT_TRUE(Called("play 1 x" + std::to_string(c.cards)));
        }
    }

    TEST_F(TwoDeckFlowTest, AnEmptyTrickPlaysTheDeclarersLineAndMovesThePanel)
    {
        struct Case
        {
            int32_t played;
            bool topView;
            const char* move;  // null: no move
        };
        // The top view changes only the y of the target, -117.9 in place of -117.7. With one card
        // already on the table neither the move nor the line may happen.
        for (const Case& c : { Case{ 0, false, "move -1137.7 -117.7 -21.3" }, Case{ 0, true, "move -1137.7 -117.9 -21.3" }, Case{ 1, false, nullptr } })
        {
            SCOPED_TRACE(std::to_string(c.played) + (c.topView ? " top" : ""));
            s_FlowCalls.clear();
            view->topView = c.topView;
            TableRecord record = PlayRecord(4, 3);
            if (c.played != 0)
                Play(record, 2, { PlainCard(2, 5) });
            Feed(record);
            // It is seat 3's turn in this record, yet the line carries speaker 10: it is the
            // declarer at seat 1 who speaks, not the seat on turn.
            EXPECT_EQ(Lines("_10" + std::string(texts::kDeclarerLeadLine)), c.move != nullptr ? 1 : 0);
            EXPECT_EQ(CallsStartingWith("move"), c.move != nullptr ? 1 : 0);
            if (c.move != nullptr)
                EXPECT_TRUE(Called(c.move));
        }
    }

    TEST_F(TwoDeckFlowTest, QueuedMessagesMoveThePanelBackOnceAtTheNextPlay)
    {
        // Both flags are set by hand. Because the record already holds a played card, the rule for
        // an empty trick cannot cause the move, so the move seen below comes from the flag alone.
        // Clearing the flag afterwards is what limits it to one move.
        rules->panelMoveFlag = true;
        rules->handLaidOut = true;
        TableRecord record = PlayRecord(4, 3);
        Play(record, 2, { PlainCard(2, 5) });
        Feed(record);
        EXPECT_TRUE(Called("move -1137.7 -117.7 -21.3"));
        EXPECT_TRUE(Called("bid text"));
        EXPECT_FALSE(rules->panelMoveFlag);
        EXPECT_FALSE(rules->handLaidOut);
    }

    // Three players use view positions 0, 1 and 3, and position 2 is left empty. All slots are
    // shown first, so the test can tell a row that was cleared from a row that was never touched.
    TEST_F(TwoDeckFlowTest, ThreePlayersLeavePositionThreesSlotsAsTheyWere)
    {
        SetPlayers(3);
        for (auto& slots : rules->trickSlots)
            TwoDeckRules::SetAllActive(slots, true);
        TableRecord record = PlayRecord(3, 2);
        Feed(record);
        EXPECT_EQ(ShownSlots(2).size(), (size_t)kSlots);
        for (int32_t position : { 0, 1, 3 })
            EXPECT_TRUE(ShownSlots(position).empty()) << position;
    }

    // The rules object is not reset between the steps, so each effect's flag stays set once it has
    // run. 160 points trigger the 80 effect but not the 40 one, 170 then gives nothing, and a
    // later 120 still triggers the 40 effect because it has a flag of its own.
    TEST_F(TwoDeckFlowTest, EachPointEffectRunsAtMostOnceAndOnlyAtAnOpenTable)
    {
        struct Step
        {
            int32_t points;
            std::vector<std::string> effects;
        };
        // A bid of 80: 160 points is 80 above it, 120 is 40 above it.
        const Step steps[] = { { 119, {} }, { 160, { "points 80" } }, { 170, {} }, { 120, { "points 40" } }, { 125, {} } };
        for (const Step& step : steps)
        {
            SCOPED_TRACE(step.points);
            s_FlowCalls.clear();
            TableRecord record = PlayRecord(4, 3);
            Play(record, 2, { PlainCard(2, 5) });
            record.attackerPoints = step.points;
            Feed(record);
            // Filters on "points 4" and "points 8", because the log can also hold "points popup",
            // which is a different call.
            std::vector<std::string> effects;
            for (const std::string& call : s_FlowCalls)
                if (call.rfind("points 4", 0) == 0 || call.rfind("points 8", 0) == 0)
                    effects.push_back(call);
            EXPECT_EQ(effects, step.effects);
        }
        // Both flags are cleared first. Otherwise the silence at 200 points could come from the
        // effects having run already and not from the table being seated.
        rules->pointEffectShown->at(0) = rules->pointEffectShown->at(1) = 0;
        game::SessionController::Instance->set_IsSeated(true);
        s_FlowCalls.clear();
        TableRecord record = PlayRecord(4, 3);
        record.attackerPoints = 200;
        Feed(record);
        EXPECT_FALSE(Called("points 80"));
    }

    TEST_F(TwoDeckFlowTest, FinishedTricksGoIntoTheHistoryUpToThirtyAndTheThirtyFirstIsOnlyCounted)
    {
        // The trick is complete: all four seats have a pair and the winner is named. Seat s plays
        // face 4 + s, so the history of seat index 0 must hold a 5 and that of index 3 an 8, which
        // shows that no seat's cards end up in another's row.
        TableRecord record = PlayRecord(4, 1);
        for (int32_t s = 1; s <= 4; ++s)
            Play(record, s, { PlainCard(2, 4 + s), PlainCard(2, 4 + s) });
        record.trickWinnerSeat = 2;
        // Index 29 is the last of the thirty history places. The first feed fills it and moves the
        // index to 30. The second feed only raises the index to 31, since writing at index 30
        // would go past the end.
        rules->trickIndex = 29;
        Feed(record);
        EXPECT_EQ(rules->trickIndex, 30);
        for (int32_t seat = 0; seat < 4; ++seat)
        {
            EXPECT_EQ(rules->trickHistory->at(seat)->at(29)->count, 2) << seat;
            EXPECT_EQ(rules->trickHistory->at(seat)->at(29)->cards->at(0).face, 5 + seat);
        }
        EXPECT_TRUE(Called("points popup"));
        Feed(record);
        EXPECT_EQ(rules->trickIndex, 31);
        EXPECT_EQ(rules->trickHistory->at(0)->at(29)->count, 2);
    }

    TEST_F(TwoDeckFlowTest, SeatsOutOfTrumpsAreMarkedAndTwoOutMarkEveryOtherPosition)
    {
        struct Case
        {
            int32_t players;
            bool complete;
            std::vector<std::string> marks;
            uint8_t latch;
        };
        // Seat 2 has no trumps left; at three players that already makes two seats out.
        const Case cases[] = {
            { 4, true, { "no-trump 1" }, 0 },
            { 3, false, { "no-trump 1" }, 0 },
            { 3, true, { "no-trump 1" }, 1 },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.players) + (c.complete ? " complete" : ""));
            s_FlowCalls.clear();
            SetPlayers(c.players);
            // The latch and the info objects keep their state from one case to the next, so both
            // are put back before each record.
            rules->noTrumpLatch = 0;
            for (int32_t i = 0; i < 4; ++i)
                rules->trumpInfoObjects->at(i)->SetActive(false);
            TableRecord record = PlayRecord(c.players, 1);
            // Replaces the hand from PlayRecord with one that has no card of group 6. The trump
            // count at view position 1 must then be 0, while position 0 keeps its single trump.
            Deal(BySeat(record.seats, 2).hand, { PlainCard(2, 7), PlainCard(2, 7) });
            for (int32_t s = 1; s <= (c.complete ? c.players : 1); ++s)
                Play(record, s, { PlainCard(3, 8) });
            Feed(record);
            std::vector<std::string> marks;
            for (const std::string& call : s_FlowCalls)
                if (call.rfind("no-trump", 0) == 0)
                    marks.push_back(call);
            EXPECT_EQ(marks, c.marks);
            EXPECT_EQ(Lines(texts::kNoTrumpSound), 1);
            EXPECT_EQ(rules->noTrumpLatch, c.latch);
            EXPECT_TRUE(Active(rules->trumpInfoObjects->at(1)));
            const int32_t other = c.players == 3 ? 3 : 2;  // a position that still has trumps
            EXPECT_EQ(Active(rules->trumpInfoObjects->at(other)), c.latch != 0);
            EXPECT_EQ(rules->trumpCountByView->at(1), 0);
            EXPECT_EQ(rules->trumpCountByView->at(0), 1);
        }
    }

    TEST_F(TwoDeckFlowTest, TheUsersTurnShowsThePlayButtonsAndRaisesTheSuggestedFollow)
    {
        TableRecord record = PlayRecord(4, 1);
        // The lead is a pair of 9s in group 2, so the follow must be a pair of that group if the
        // hand has one. The two 13s are the only pair. The 7 is lower but single, and the 4
        // belongs to another group.
        Deal(BySeat(record.seats, 1).hand, { PlainCard(2, 13), PlainCard(2, 13), PlainCard(2, 7), PlainCard(3, 4) });
        Play(record, 4, { PlainCard(2, 9), PlainCard(2, 9) });
        Deal(record.trickWinnerCards, { PlainCard(2, 9), PlainCard(2, 9) });
        record.leadGroup = 2;
        record.leadCount = 2;
        Feed(record);
        EXPECT_TRUE(Active(rules->playButtons[0]));
        EXPECT_TRUE(Active(rules->playButtons[1]));
        // The suggestion is read from the items on the table, not from a list in the rules, so
        // this covers the choice, its match to the laid out hand and the raising together.
        std::vector<int32_t> raised;
        for (int32_t i = 0; i < kItems; ++i)
            if (rules->handCardItems->at(i)->IsRaised)
                raised.push_back(rules->handCardItems->at(i)->Face);
        EXPECT_EQ(raised, (std::vector<int32_t>{ 13, 13 }));
    }

    // [SECTION] The hand result
    class TwoDeckResultTest : public TwoDeckFlowTest
    {
    protected:
        void SetUp() override
        {
            TwoDeckFlowTest::SetUp();
            // Scores apply at rate 1.
            Ref<game::TableConfig> config = New<game::TableConfig>();
            // A single level with rate 1 makes a coin change equal to the score. The base TearDown
            // removes the configuration again.
            config->levelRecords = Array<Ref<game::LevelRecord>>::New(1);
            config->levelRecords->at(0) = New<game::LevelRecord>();
            config->levelRecords->at(0)->rate = 1;
            game::RequestApi::get_Instance()->tableConfig = config;
        }
        // Both conditions are switched together: the seated flag and the first rule digit. A test
        // of the rule scoring that set only one of them would describe a table these tests do not
        // cover.
        void SetRuleMode(bool on)
        {
            game::SessionController::Instance->set_IsSeated(on);
            rules->ruleDigits = { (uint8_t)(on ? 1 : 0), 0, 0, 0 };
        }
        std::vector<int32_t> DealTotals(int32_t n)
        {
            std::vector<int32_t> totals;
            for (int32_t i = 0; i < n; ++i)
                totals.push_back(rules->dealTotals->at(i));
            return totals;
        }
        // Reads the number behind the first "outcome " entry, a prefix of eight characters. It
        // gives 0 when no outcome was shown, which is what the seated cases expect.
        int32_t Outcome()
        {
            for (const std::string& call : s_FlowCalls)
                if (call.rfind("outcome ", 0) == 0)
                    return std::stoi(call.substr(8));
            return 0;
        }
    };

    // Feeds one hand result per case and checks three things: the score per view position, the
    // outcome shown and how the hand ends. At a seated table no outcome appears and the hand
    // closes with "end hand", while an open table shows the hand result.
    TEST_F(TwoDeckResultTest, TheContractAndTheBonusesSettleBetweenTheSeats)
    {
        struct Case
        {
            const char* name;
            int32_t players, bid, points, declarer;
            bool ruleMode, fixed;
            std::vector<int32_t> bonusA;  // per seat
            std::vector<int32_t> totals;  // per view position (the user sits at seat 1)
            int32_t outcome;              // 0: none shown (seated)
        };
        // The declarer settles with each opponent separately, so every row adds up to zero. Broken
        // by 45 at a bid of 80 costs 4 to each of three opponents, which gives -12. The bonus row
        // is two settlements added: the contract 3, -1, -1, -1 and seat 2's bonus -1, 3, -1, -1
        // make 2, 2, -2, -2.
        const Case cases[] = {
            { "broken by 45", 4, 80, 125, 2, false, false, {}, { 4, -12, 4, 4 }, TwoDeckRules::kBrokenBy40 },
            { "broken by 45, rule digits", 4, 80, 125, 2, true, false, {}, { 4, -12, 4, 4 }, 0 },
            { "broken by 5", 4, 90, 95, 1, false, false, {}, { -3, 1, 1, 1 }, TwoDeckRules::kBrokenByLittle },
            { "broken by 80", 4, 90, 170, 1, false, false, {}, { -12, 4, 4, 4 }, TwoDeckRules::kBrokenBy80 },
            { "made clean", 4, 90, 0, 3, false, false, {}, { -4, -4, 12, -4 }, TwoDeckRules::kMadeClean },
            { "made under 40", 4, 90, 20, 1, false, false, {}, { 6, -2, -2, -2 }, TwoDeckRules::kMadeUnder40 },
            { "made over 40", 4, 90, 50, 1, false, false, {}, { 3, -1, -1, -1 }, TwoDeckRules::kMadeOver40 },
            { "made, rule digits", 4, 90, 0, 1, true, false, {}, { 12, -4, -4, -4 }, 0 },
            { "bonus at seat 2", 4, 90, 50, 1, false, false, { 0, 1, 0, 0 }, { 2, 2, -2, -2 }, TwoDeckRules::kMadeOver40 },
            { "fixed result, 3 players", 3, 70, 10, 1, false, true, {}, { -2, 1, 0, 1 }, TwoDeckRules::kFixedResult },
            { "fixed result, rule digits", 3, 70, 10, 1, true, true, {}, { -4, 2, 0, 2 }, 0 },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            s_FlowCalls.clear();
            SetPlayers(c.players);
            SetRuleMode(c.ruleMode);
            // Cleared so that nothing of the case before remains. This matters most in the rows
            // for three players, where position 2 is unused and must read 0.
            for (int32_t i = 0; i < 4; ++i)
                rules->dealTotals->at(i) = 0;
            TableRecord record = NewRecord(TwoDeckRules::kHandResult, c.players);
            record.bid = (uint8_t)c.bid;
            record.attackerPoints = c.points;
            record.declarerSeat = (uint8_t)c.declarer;
            record.ruleFlag2 = c.fixed ? 1 : 0;
            // Rows without a bonus have an empty list and leave the record's zeros in place. The
            // array is indexed from 0 here, so entry 1 belongs to seat 2.
            for (size_t s = 0; s < c.bonusA.size(); ++s)
                record.seatValuesA->at((int32_t)s) = c.bonusA[s];
            Feed(record);
            EXPECT_EQ(DealTotals(4), c.totals);
            EXPECT_EQ(Outcome(), c.outcome);
            EXPECT_TRUE(Called(c.ruleMode ? "end hand" : "hand result"));
        }
        // The attackers are 45 points above the bid of 80, which counts as one step.
        EXPECT_EQ(TwoDeckRules::ScoreSteps(125, 80), 1);
    }

    TEST_F(TwoDeckResultTest, TheBonusPartsAreKeptPerPosition)
    {
        TableRecord record = NewRecord(TwoDeckRules::kHandResult, 4);
        record.bid = 90;
        record.attackerPoints = 50;
        record.declarerSeat = 1;
        BySeat(record.seatValuesA, 2) = 1;
        BySeat(record.seatValuesB, 3) = 1;
        BySeat(record.seatValuesC, 4) = 2;
        Feed(record);
        // One count pays its seat 1 from each of the three others, so +3 for the seat and -1 for
        // the rest, and a count of two doubles that. Position 0 has no count and pays for all: -1
        // - 1 - 2 = -4. The contract is not part of these sums.
        EXPECT_EQ(rules->bonusTotals->at(0), -1 - 1 - 2);
        EXPECT_EQ(rules->bonusTotals->at(1), 3 - 1 - 2);
        EXPECT_EQ(rules->bonusTotals->at(2), -1 + 3 - 2);
        EXPECT_EQ(rules->bonusTotals->at(3), -1 - 1 + 6);
        // The parts are also kept by kind. The single count of seat 3 gives +3 at position 2, and
        // the double count of seat 4 gives +6 at position 3 and -2 at the others.
        EXPECT_EQ(rules->dealPartB->at(2), 3);
        EXPECT_EQ(rules->dealPartB->at(0), -1);
        EXPECT_EQ(rules->dealPartC->at(3), 6);
        EXPECT_EQ(rules->dealPartC->at(1), -2);
    }

    TEST_F(TwoDeckResultTest, AnOpenTableAppliesEachSeatsScoreAndNamesThePlayers)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        for (int32_t i = 0; i < 4; ++i)
        {
            api->players->get_Item(i)->Coins = 100;
            api->players->get_Item(i)->Nickname = Str(("player " + std::to_string(i)).c_str());
        }
        TableRecord record = NewRecord(TwoDeckRules::kHandResult, 4);
        record.bid = 90;
        record.attackerPoints = 50;
        record.declarerSeat = 2;
        Feed(record);
        // Seat 2 makes a bid of 90 with 50 points against it, which is worth 1 from each opponent.
        // Starting from 100 coins at rate 1, the declarer ends at 103 and the other three at 99.
        const int64_t expected[4] = { 99, 103, 99, 99 };
        for (int32_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(api->players->get_Item(i)->Coins, expected[i]) << i;
            EXPECT_EQ(rules->resultCoins->at(i), expected[i]) << i;
            EXPECT_EQ(Utf8(rules->resultNames->at(i)), "player " + std::to_string(i));
            EXPECT_EQ(rules->resultIsDeclarer->at(i), i == 1) << i;
            // The detailed result objects belong to seated tables. At an open table they must stay
            // null, so code that reads them has to expect that.
            EXPECT_TRUE(rules->seatResults->at(i).Get() == nullptr);
        }
    }

    TEST_F(TwoDeckResultTest, ASeatedTableFillsTheResultsAndTheRoomTotals)
    {
        game::SessionController::Instance->set_IsSeated(true);
        // Set explicitly so that the active check in the loop below can only pass if the handler
        // shows the objects.
        for (int32_t i = 0; i < 4; ++i)
            view->seatResultObjects->at(i)->SetActive(false);
        Ref<game::RoomInfo> room = New<game::RoomInfo>();
        room->Members = Array<Ref<game::RoomMember>>::New(4);
        for (int32_t i = 0; i < 4; ++i)
        {
            room->Members->at(i) = New<game::RoomMember>();
            room->Members->at(i)->UserId = 500 + i;
            // The order is reversed on purpose: view position 0 shows member 3 and position 3
            // shows member 0. A lookup by plain index instead of by user id would then read the
            // wrong column.
            rules->get_SeatValues()->at(i) = 503 - i;  // position i shows member 3 - i
        }
        // Two rounds whose scores for member i are i + 1 and twice that, so each column sums to 3
        // * (i + 1). With the reversed order position 0 sees member 3 with 12 and position 1 sees
        // member 2 with 9.
        for (int32_t r = 0; r < 2; ++r)
        {
            Ref<game::RoundRecord> round = New<game::RoundRecord>();
            round->Scores = Array<int32_t>::New(4);
            for (int32_t i = 0; i < 4; ++i)
                round->Scores->at(i) = (r + 1) * (i + 1);
            room->Rounds->Add(round);
        }
        game::RoomSession::get_Instance()->CurrentRoom = room;
        rules->roomTotals->at(0) = 12;  // equals the stored sum of its column: the deal is added
        TableRecord record = NewRecord(TwoDeckRules::kHandResult, 4);
        record.bid = 90;
        record.attackerPoints = 50;
        record.declarerSeat = 1;
        BySeat(record.seatValuesA, 2) = 1;
        BySeat(record.seatValuesC, 3) = 1;
        Feed(record);
        for (int32_t k = 0; k < 4; ++k)
        {
            SCOPED_TRACE(k);
            const Ref<game::twodeck::SeatResult> result = rules->seatResults->at(k);
            ASSERT_TRUE(result.Get() != nullptr);
            // The total has to be exactly the three bonus parts plus the contract score, and the
            // same value as the deal total of that position.
            EXPECT_EQ(result->bonusA + result->bonusB + result->bonusC + result->contractScore, result->total);
            EXPECT_EQ(result->total, rules->dealTotals->at(k));
            EXPECT_EQ(result->bonusC, rules->dealPartC->at(k));
            EXPECT_TRUE(Active(view->seatResultObjects->at(k)));
            EXPECT_EQ(rules->RoomHistorySum(k), 3 * (4 - k));
        }
        // Two ways to update a room total. Position 0 held 12, equal to its history, so the new
        // deal is added on top. Position 1 did not match its history of 9 and takes the 9 as it
        // stands, without the deal.
        EXPECT_EQ(rules->roomTotals->at(0), 12 + rules->dealTotals->at(0));
        EXPECT_EQ(rules->roomTotals->at(1), 9) << "a total that differs from the history takes the history";
        EXPECT_FALSE(Called("outcome 103"));
        // Without a room the history sum is 0 and nothing may be read from the rounds.
        game::RoomSession::get_Instance()->CurrentRoom = nullptr;
        EXPECT_EQ(rules->RoomHistorySum(0), 0);
    }

    // Whatever the bid, points, declarer or bonuses, one seat's gain is another's loss. Two
    // hundred generated hands check this for the deal totals and for the bonuses alone. The fixed
    // seed gives the same hands on every run, so a failing round number can be run again.
    TEST_F(TwoDeckResultTest, TheTotalsOfAllSeatsSumToZero)
    {
        std::mt19937 random(195);
        for (int32_t round = 0; round < 200; ++round)
        {
            // Player count alternates with the round and the rule mode comes on every third round,
            // so within six rounds both counts meet both modes.
            const int32_t n = 3 + round % 2;
            SetPlayers(n);
            SetRuleMode(round % 3 == 0);
            TableRecord record = NewRecord(TwoDeckRules::kHandResult, n);
            // Bids run from 5 to 120 in steps of 5 and points from 0 to 204, so clean, made and
            // broken contracts all come up. Bonus counts are given only to seats that play.
            record.bid = (uint8_t)(5 * (1 + random() % 24));
            record.attackerPoints = (int32_t)(random() % 205);
            record.declarerSeat = (uint8_t)(1 + random() % n);
            record.ruleFlag2 = random() % 5 == 0 ? 1 : 0;
            for (int32_t s = 0; s < n; ++s)
            {
                record.seatValuesA->at(s) = (int32_t)(random() % 3);
                record.seatValuesB->at(s) = (int32_t)(random() % 3);
                record.seatValuesC->at(s) = (int32_t)(random() % 3);
            }
            rules->ResetDeal();
            for (int32_t i = 0; i < 4; ++i)
                rules->dealTotals->at(i) = 0;
            Feed(record);
            int32_t sum = 0, bonus = 0;
            // All four positions are summed even at three players. A value written to the unused
            // position would therefore break the zero sum.
            for (int32_t i = 0; i < 4; ++i)
            {
                sum += rules->dealTotals->at(i);
                bonus += rules->bonusTotals->at(i);
            }
            EXPECT_EQ(sum, 0) << "round " << round;
            EXPECT_EQ(bonus, 0) << "round " << round;
        }
    }

    // [SECTION] The deal-end reveal
    TEST_F(TwoDeckFlowTest, TheRevealShowsTheListedCardsOfSeatsWithABonusCount)
    {
        struct Case
        {
            int32_t cards;
            std::vector<int32_t> places;
        };
        // The longest list comes first. The later cases need fewer slots, so they also check that
        // slots shown by an earlier reveal are hidden again.
        for (const Case& c : { Case{ 9, { 0, 1, 2, 3, 4, 5, 6, 7, 8 } }, Case{ 8, { 0, 1, 2, 3, 4, 5, 6, 7 } }, Case{ 2, { 3, 4 } }, Case{ 1, { 3 } },
                               Case{ 3, { 2, 3, 4 } } })
        {
            SCOPED_TRACE(c.cards);
            for (int32_t i = 0; i < 4; ++i)
                rules->revealFrames->at(i)->SetActive(false);
            TableRecord record = NewRecord(TwoDeckRules::kDealReveal, 4);
            BySeat(record.seatValuesA, 3) = 1;
            Deal(BySeat(record.seatLists, 3), std::vector<Card>((size_t)c.cards, PlainCard(4, 13)));
            Deal(BySeat(record.seatLists, 2), { PlainCard(1, 5), PlainCard(1, 10), PlainCard(1, 13) });  // no bonus count: kept hidden
            // Moves one slot out of place. The reveal has to put it back to its stored position, x
            // = 200 for row 2 and slot 0, even when that slot ends up hidden.
            rules->trickSlots[2]->at(0)->get_transform()->set_localPosition(MorvaEngine::Vector3(7, 7, 7));
            Feed(record);
            EXPECT_EQ(ShownSlots(2), c.places);
            EXPECT_TRUE(ShownSlots(1).empty());
            EXPECT_TRUE(Active(rules->revealFrames->at(2)));
            EXPECT_FALSE(Active(rules->revealFrames->at(1)));
            // Seat 2 has no bonus count, so its cards and frame stay hidden, but its list is still
            // copied. Being revealed and being stored are two different things.
            EXPECT_EQ(rules->revealedCards->at(1).count, 3);
            EXPECT_EQ(rules->revealedCards->at(1).cards->at(1).face, 10);
            EXPECT_EQ(rules->revealedCards->at(2).count, c.cards);
            EXPECT_EQ(rules->revealCounts->at(2), 1);
            EXPECT_EQ(rules->trickSlots[2]->at(0)->get_transform()->get_localPosition().x, 200.0f);
            EXPECT_TRUE(rules->endFlag);
            EXPECT_TRUE(Active(rules->trumpSuitItem));
        }
    }

    TEST_F(TwoDeckFlowTest, TheRevealAtThreePlayersLeavesPositionThreeAndAnEmptyTableStopsAfterClearing)
    {
        SetPlayers(3);
        for (auto& slots : rules->trickSlots)
            TwoDeckRules::SetAllActive(slots, true);
        // With three players the reveal clears the rows in use and leaves position 2 alone, so its
        // ten slots are still shown.
        Feed(NewRecord(TwoDeckRules::kDealReveal, 3));
        EXPECT_EQ(ShownSlots(2).size(), (size_t)kSlots);
        EXPECT_TRUE(ShownSlots(1).empty());

        // A leftover count, so that the loop below proves the clearing happens even for a record
        // with no players, where nothing else follows.
        rules->revealedCards->at(0).count = 5;
        Feed(NewRecord(TwoDeckRules::kDealReveal, 0));
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(rules->revealedCards->at(i).count, 0) << i;
    }

    TEST_F(TwoDeckFlowTest, OutcomeKindsNameTheirLinesInTheUsersVoice)
    {
        // Kinds count from 1 while the name table counts from 0, hence kind - 1. Each kind must
        // give exactly one call, and the speaker is always 10, the user.
        for (int32_t kind = 1; kind <= 6; ++kind)
        {
            s_FlowCalls.clear();
            rules->PlayOutcomeLine(kind);
            ASSERT_EQ(s_FlowCalls.size(), 1u);
            EXPECT_NE(s_FlowCalls[0].find("_10_" + std::string(texts::kOutcomeLineNames[kind - 1]) + texts::kNumberEnd), std::string::npos) << s_FlowCalls[0];
        }
    }

    // [SECTION] Play voices
    TEST_F(TwoDeckFlowTest, EachPlayIsAnnouncedByTheLineForItsCardsAndPlaceInTheTrick)
    {
        // Both jokers belong to the trump group 6 like the trump 9, but their orders of 20 and 19
        // rank them above it.
        const Card bigJoker = FlowCard(5, 93, 6, 20), smallJoker = FlowCard(5, 92, 6, 19), trump = FlowCard(1, 9, 6, 9);
        const Card nine = PlainCard(2, 9), ten = PlainCard(2, 10), three = PlainCard(2, 3), other = PlainCard(3, 5);
        struct Case
        {
            const char* name;
            int32_t players, n;  // seats with cards in the trick; the actor is seat n
            std::vector<Card> cards;
            int32_t leadGroup, savedLeadGroup;
            std::string line;  // empty: no play line
            const char* effect;
        };
        // Jokers and runs of pairs are announced wherever they fall in the trick. A trump on a
        // plain lead is announced at second and third place. From the last seat a single trump is
        // silent but a pair of trumps speaks. Following in the led group gives no line, and plain
        // cards outside it give the off-lead line.
        const Case cases[] = {
            { "big joker led", 4, 1, { bigJoker }, 6, 0, texts::kBigJokerLine, nullptr },
            { "big joker third", 4, 3, { bigJoker }, 2, 2, texts::kBigJokerLine, nullptr },
            { "small joker last", 4, 4, { smallJoker }, 2, 2, texts::kSmallJokerLine, nullptr },
            { "run of pairs led", 4, 1, { ten, ten, nine, nine }, 2, 0, texts::kPairRunLine, "effect 10" },
            { "run of pairs followed", 4, 2, { ten, ten, nine, nine }, 2, 2, texts::kPairRunLine, "effect 10" },
            { "three unrelated led", 4, 1, { ten, three, other }, 2, 0, texts::kSeveralCardsLine, nullptr },
            { "two unrelated led", 4, 1, { ten, three }, 2, 0, texts::kSeveralCardsLine, nullptr },
            { "single led", 4, 1, { three }, 2, 0, std::string(texts::kLeadMiddle) + "2" + texts::kSingleLeadEnd, nullptr },
            { "pair led", 4, 1, { nine, nine }, 2, 0, std::string(texts::kLeadMiddle) + "2" + texts::kPairLeadEnd, nullptr },
            { "trump led", 4, 1, { trump }, 6, 0, texts::kTrumpLeadLine, nullptr },
            { "trump second", 4, 2, { trump }, 2, 2, texts::kTrumpOnLeadLine, "effect 01" },
            { "trump third", 4, 3, { trump }, 2, 2, texts::kTrumpOnLeadLine, "effect 01" },
            { "trump fourth", 4, 4, { trump }, 2, 2, "", nullptr },
            { "trump pair last", 4, 4, { trump, trump }, 2, 2, texts::kTrumpOnLeadLine, "effect 01" },
            { "follows with one", 4, 2, { three }, 2, 2, "", nullptr },
            { "follows with two, last", 4, 4, { three, ten }, 2, 2, "", nullptr },
            { "off the lead", 4, 2, { other }, 2, 2, texts::kOffLeadLine, nullptr },
            { "off the lead, last", 3, 3, { other, three }, 2, 2, texts::kOffLeadLine, nullptr },
            { "trump second of three", 3, 2, { trump }, 2, 2, texts::kTrumpOnLeadLine, "effect 01" },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            s_FlowCalls.clear();
            SetPlayers(c.players);
            TableRecord record = PlayRecord(c.players, 1);
            // Fills the seats before the actor with as many plain cards as the actor plays, so the
            // number of filled piles tells the actor's place in the trick. The actor is played
            // last because Play leaves the last caller as the acting seat.
            for (int32_t s = 1; s < c.n; ++s)
                Play(record, s, std::vector<Card>(c.cards.size(), PlainCard(2, 4)));
            Play(record, c.n, c.cards);
            record.leadGroup = (uint8_t)c.leadGroup;
            // For a lead this starts at 0 and the rules must store the new lead group themselves,
            // which the end of the loop checks. For a follow it is the group saved when the trick
            // was opened.
            rules->savedLeadGroup = c.savedLeadGroup;
            Feed(record);
            std::vector<std::string> lines;
            // Keeps only the play lines. Other sounds of the same update, such as the one for a
            // seat out of trumps, are not counted.
            for (const std::string& call : s_FlowCalls)
                if (call.rfind("line voice_play_", 0) == 0)
                    lines.push_back(call);
            const int32_t view = c.players == 3 && c.n == 3 ? 4 : c.n;  // the actor's view position
            if (c.line.empty())
                EXPECT_TRUE(lines.empty()) << (lines.empty() ? "" : lines[0]);
            else
            {
                ASSERT_EQ(lines.size(), 1u);
                // Seat 3 of three players sits at view position 4 but is still the third player,
                // so the speaker is 12. At four players view position 4 gives 13.
                const int32_t speaker = 10 + (view == 4 && c.players == 3 ? 2 : view - 1);
                EXPECT_EQ(lines[0].substr(lines[0].size() - c.line.size()), c.line) << lines[0];
                EXPECT_NE(lines[0].find("_" + std::to_string(speaker) + "_"), std::string::npos) << lines[0];
            }
            EXPECT_EQ(CallsStartingWith("effect "), c.effect != nullptr ? 1 : 0);
            if (c.effect != nullptr)
                EXPECT_TRUE(Called(c.effect));
            if (c.n == 1)
                EXPECT_EQ(rules->savedLeadGroup, c.leadGroup);
        }
    }

    // [SECTION] The table tick
    TEST_F(TwoDeckFlowTest, AutomaticPlayAtTheUsersTurnEndsTheTick)
    {
        rules->record = NewRecord(TwoDeckRules::kBidding, 4);
        rules->record.turnSeat = 1;
        rules->record.firstBidSeat = 1;
        BySeat(rules->record.bidLimits, 1) = 100;
        rules->autoPlay = true;
        rules->bidReachedState = 2;
        rules->Tick();
        // The user is the first bidder with a limit of 100, so the automatic step sends that bid
        // and the tick stops there. The countdown stays at 2. Once the turn passes to seat 2
        // nothing more is sent, and the next tick counts down to 1.
        ASSERT_EQ(s_Sent.size(), 1u);
        EXPECT_EQ(s_Sent[0].bids[0], 100);
        EXPECT_EQ(rules->bidReachedState, 2) << "the effect countdown waits for the next tick";

        rules->record.turnSeat = 2;
        rules->Tick();
        EXPECT_EQ(s_Sent.size(), 1u);
        EXPECT_EQ(rules->bidReachedState, 1);
    }

    TEST_F(TwoDeckFlowTest, TheBidReachedEffectHidesOnTheSecondTickAndNeverFromMinusOne)
    {
        rules->record = NewRecord(TwoDeckRules::kBidding, 4);
        rules->record.turnSeat = 2;
        // From 2 the first tick leaves 1 with the effect still shown, and the second reaches 0 and
        // hides it. From -1 no countdown runs, so the effect stays on through all four ticks.
        for (int32_t start : { 2, -1 })
        {
            SCOPED_TRACE(start);
            rules->bidReachedState = start;
            rules->bidEffects->at(2)->SetActive(true);
            std::vector<bool> shown;
            for (int32_t tick = 0; tick < 4; ++tick)
            {
                rules->Tick();
                shown.push_back(Active(rules->bidEffects->at(2)));
            }
            EXPECT_EQ(shown, start == 2 ? (std::vector<bool>{ true, false, false, false }) : (std::vector<bool>{ true, true, true, true }));
        }
    }

    TEST_F(TwoDeckFlowTest, SeatViewsRefreshOnEverySixthPlayTick)
    {
        rules->record = PlayRecord(4, 3);
        std::vector<int32_t> refreshed;
        for (int32_t tick = 1; tick <= 18; ++tick)
        {
            // Cleared on every tick, so a seat call found afterwards belongs to this tick and not
            // to an earlier one.
            s_FlowCalls.clear();
            rules->Tick();
            if (Called("seat state 3 4 turn"))
            {
                refreshed.push_back(tick);
                EXPECT_TRUE(Called("seat state 1 2"));
                EXPECT_TRUE(Called("seat state 4 2"));
            }
        }
        EXPECT_EQ(refreshed, (std::vector<int32_t>{ 6, 12, 18 }));
    }

    TEST_F(TwoDeckFlowTest, WithoutADealTheTickOnlyStepsThePlayersAndNeverPlays)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        // Four players give only three steps, so one of them is passed over, depending on the user
        // ids set here.
        const int32_t ids[4] = { 5, 1, -1, 4 };
        for (int32_t i = 0; i < 4; ++i)
            api->players->get_Item(i)->UserId = ids[i];
        rules->record = NewRecord(TwoDeckRules::kSeatSync, 4);
        // It is the user's turn and automatic play is on, so the record type is the one thing that
        // keeps the tick from sending. The effect countdown must not run either.
        rules->record.turnSeat = 1;
        rules->autoPlay = true;
        rules->bidReachedState = 2;
        rules->Tick();
        EXPECT_EQ(s_PlayerSteps, (std::vector<int32_t>{ 1, 2, 1 }));
        EXPECT_TRUE(s_Sent.empty());
        EXPECT_EQ(rules->bidReachedState, 2);
    }

    TEST_F(TwoDeckFlowTest, TheKittyPeekEndsOnTheSixthTickAfterTheTap)
    {
        // The user at seat 1 is the declarer, which the peek requires, and it is seat 2's turn.
        // The flag holds for five ticks and falls on the sixth.
        rules->record = PlayRecord(4, 2);
        Deal(rules->record.kitty, std::vector<Card>(8, PlainCard(1, 5)));
        rules->ShowKittyAgain();
        EXPECT_TRUE(rules->kittyFlag);
        EXPECT_TRUE(Active(rules->kittyPanel));
        std::vector<bool> flags;
        for (int32_t tick = 1; tick <= 7; ++tick)
        {
            rules->Tick();
            flags.push_back(rules->kittyFlag);
        }
        EXPECT_EQ(flags, (std::vector<bool>{ true, true, true, true, true, false, false }));

        rules->mySeatValue = 2;  // not the declarer: a tap does nothing
        rules->ShowKittyAgain();
        EXPECT_FALSE(rules->kittyFlag);
    }

    TEST_F(TwoDeckFlowTest, TheChatCooldownCountsDownToZero)
    {
        rules->record = NewRecord(TwoDeckRules::kBidding, 4);
        rules->chatCooldown = 15;
        // One tick more than the cooldown, to show that it stops at 0 and does not go below.
        for (int32_t tick = 1; tick <= 16; ++tick)
        {
            rules->Tick();
            EXPECT_EQ(rules->chatCooldown, std::max(0, 15 - tick)) << tick;
        }
    }

    // [SECTION] Automatic play
    TEST_F(TwoDeckFlowTest, AutomaticPlayStartsOnlyForTheUsersSeatAtAnOpenTable)
    {
        rules->set_StateObject(Part("overlay"));
        // Everything an automatic bid needs is ready: the user's turn, the first bid and a limit
        // of 95. A case that starts automatic play therefore sends at once, and one that does not
        // must send nothing.
        rules->record = NewRecord(TwoDeckRules::kBidding, 4);
        rules->record.turnSeat = 1;
        rules->record.firstBidSeat = 1;
        BySeat(rules->record.bidLimits, 1) = 95;
        struct Case
        {
            bool seated;
            int32_t seat;
            bool starts;
        };
        // The starting case has to come last, because it leaves automatic play switched on and the
        // cases before it expect the flag to be off. The check after the loop makes use of this:
        // the flag is still on and only the seated table stops the step.
        for (const Case& c : { Case{ true, 0, false }, Case{ false, 1, false }, Case{ false, 0, true } })
        {
            SCOPED_TRACE(std::to_string(c.seat) + (c.seated ? " seated" : ""));
            s_Sent.clear();
            game::SessionController::Instance->set_IsSeated(c.seated);
            rules->OnSeatAutoPlay(c.seat);
            EXPECT_EQ(rules->autoPlay, c.starts);
            EXPECT_EQ(Active(rules->get_StateObject()), c.starts);
            EXPECT_EQ(s_Sent.size(), c.starts ? 1u : 0u);
        }
        game::SessionController::Instance->set_IsSeated(true);
        s_Sent.clear();
        rules->AutoPlayStep();
        EXPECT_TRUE(s_Sent.empty()) << "seated tables never play automatically";
    }

    TEST_F(TwoDeckFlowTest, AutomaticBidsTheOpeningLimitOnceAndPassesOtherwise)
    {
        struct Case
        {
            int32_t turn, firstBidSeat, ownBid, bid;
            int32_t sent;  // the seat's bid sent, 0: nothing
        };
        // The first bidder sends the limit of 90 once. When its own bid already stands it passes
        // the next time round. Another seat passes as soon as there is a bid, 85 in the third row.
        const Case cases[] = {
            { 1, 1, 0, 0, 90 },
            { 1, 1, 90, 90, TwoDeckRules::kPass },
            { 1, 2, 0, 85, TwoDeckRules::kPass },
            { 1, 2, 0, 0, 0 },  // nobody passes before the first bid
            { 2, 1, 0, 0, 0 },  // not the user's turn
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.turn) + "/" + std::to_string(c.firstBidSeat) + "/" + std::to_string(c.ownBid));
            s_Sent.clear();
            rules->record = NewRecord(TwoDeckRules::kBidding, 4);
            rules->record.turnSeat = (uint8_t)c.turn;
            rules->record.firstBidSeat = (uint8_t)c.firstBidSeat;
            rules->record.bid = (uint8_t)c.bid;
            BySeat(rules->record.bids, 1) = c.ownBid;
            BySeat(rules->record.bidLimits, 1) = 90;
            rules->AutoPlayStep();
            if (c.sent == 0)
                EXPECT_TRUE(s_Sent.empty());
            else
            {
                ASSERT_EQ(s_Sent.size(), 1u);
                EXPECT_EQ(s_Sent[0].type, TwoDeckRules::kBidding);
                EXPECT_EQ(s_Sent[0].bids[0], c.sent);
            }
        }
    }

    TEST_F(TwoDeckFlowTest, AutomaticTrumpChoiceConcedesFromTheThreshold)
    {
        rules->lowThresholdRule = 1;
        // With the low rule at four players the limit is 75. At 75 the automatic step gives the
        // hand up by sending a hand result, and at 74 it goes on and names suit 1 as trump.
        for (int32_t bid : { 75, 74 })
        {
            SCOPED_TRACE(bid);
            s_Sent.clear();
            rules->record = NewRecord(TwoDeckRules::kTrumpChoice, 4);
            rules->record.turnSeat = 1;
            rules->record.ruleFlag = 1;
            rules->record.bid = (uint8_t)bid;
            rules->AutoPlayStep();
            ASSERT_EQ(s_Sent.size(), 1u);
            EXPECT_EQ(s_Sent[0].type, bid == 75 ? TwoDeckRules::kHandResult : TwoDeckRules::kTrumpChoice);
            if (bid == 74)
                EXPECT_EQ(s_Sent[0].trumpSuit, 1);
        }
    }

    TEST_F(TwoDeckFlowTest, AutomaticBurialSendsTheLastEightCardsOrNothing)
    {
        for (int32_t cards : { 5, 10 })
        {
            SCOPED_TRACE(cards);
            s_Sent.clear();
            rules->record = NewRecord(TwoDeckRules::kBurial, 4);
            rules->record.turnSeat = 1;
            std::vector<Card> hand;
            // Faces rise from 2, so ten cards end at 11. The last eight are 11 down to 4, taken
            // from the end of the hand.
            for (int32_t i = 0; i < cards; ++i)
                hand.push_back(PlainCard(1, 2 + i));
            Deal(BySeat(rules->record.seats, 1).hand, hand);
            // A hand shorter than eight gives all it has. The step then sends nothing, since a
            // burial of five cards would not be a full one.
            EXPECT_EQ(rules->LastEightOf(1).count, std::min(cards, 8));
            rules->AutoPlayStep();
            if (cards < 8)
            {
                EXPECT_TRUE(s_Sent.empty());
                continue;
            }
            ASSERT_EQ(s_Sent.size(), 1u);
            EXPECT_EQ(s_Sent[0].type, TwoDeckRules::kBurial);
            ASSERT_EQ(s_Sent[0].cards.size(), 8u);
            EXPECT_EQ(s_Sent[0].cards.front().second, 11) << "the last card first";
            EXPECT_EQ(s_Sent[0].cards.back().second, 4);
        }
    }

    TEST_F(TwoDeckFlowTest, TheFollowTakesTheLowestCardsOfTheLeadsShape)
    {
        const Card king = PlainCard(2, 13), seven = PlainCard(2, 7), nine = PlainCard(2, 9), ten = PlainCard(2, 10);
        struct Case
        {
            const char* name;
            std::vector<Card> hand;
            std::vector<Card> winner;  // the winning play, as many cards as the follow needs
            std::vector<int32_t> faces;
        };
        // A pair beats lower singles when the lead is a pair: 13, 13 and not the 7. When the group
        // runs out, the rest is filled from the end of the hand: the 6 and 8 are taken and the 4
        // at the front is kept. Against two unpaired cards the lowest of the group go, 7 and 9.
        const Case cases[] = {
            { "a pair against a pair", { seven, king, PlainCard(3, 4), king }, { nine, nine }, { 13, 13 } },
            { "two of the group against four", { PlainCard(3, 4), king, PlainCard(4, 8), seven, PlainCard(3, 6) }, { nine, nine, ten, ten }, { 13, 7, 6, 8 } },
            { "singles from the weakest", { king, seven, nine, PlainCard(3, 4) }, { ten, PlainCard(2, 8) }, { 7, 9 } },
            { "all of the group", { king, seven, PlainCard(3, 4) }, { ten, nine }, { 13, 7 } },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            rules->record = PlayRecord(4, 1);
            Deal(BySeat(rules->record.seats, 1).hand, c.hand);
            Deal(rules->record.trickWinnerCards, c.winner);
            rules->record.leadGroup = 2;
            // The lead count follows the size of the winning play. The two must agree, because the
            // follow has to return exactly as many cards as were led.
            rules->record.leadCount = (uint8_t)c.winner.size();
            const CardList chosen = rules->ChooseFollow(1, false);
            std::vector<int32_t> faces;
            for (int32_t i = 0; i < chosen.count; ++i)
                faces.push_back(chosen.cards->at(i).face);
            EXPECT_EQ(faces, c.faces);
        }
    }

    TEST_F(TwoDeckFlowTest, ARefusedAutomaticPlayIsTriedAgainOnTheNextTick)
    {
        rules->autoPlay = true;
        rules->record = PlayRecord(4, 1);
        // One card against a lead of two, so no play can be made. Automatic play stays on, and
        // when the hand has two cards the next tick sends them, although only one is of the led
        // group.
        Deal(BySeat(rules->record.seats, 1).hand, { PlainCard(2, 5) });
        Deal(rules->record.trickWinnerCards, { PlainCard(3, 9), PlainCard(3, 9) });
        rules->record.leadGroup = 3;
        rules->record.leadCount = 2;
        rules->Tick();
        EXPECT_TRUE(s_Sent.empty()) << "one card cannot follow a lead of two";
        Deal(BySeat(rules->record.seats, 1).hand, { PlainCard(2, 5), PlainCard(3, 4) });
        rules->Tick();
        ASSERT_EQ(s_Sent.size(), 1u);
        EXPECT_EQ(s_Sent[0].cards.size(), 2u);
    }

    // Checks what must hold for any hand: a follow that is sent has as many cards as the lead, and
    // each of them is in the hand. Sending nothing is accepted, for example when the hand is
    // smaller than the lead. The seed is fixed, so a round can be repeated.
    TEST_F(TwoDeckFlowTest, AnAutomaticFollowSendsTheLeadsCountOfHandCardsOrNothing)
    {
        std::mt19937 random(1953);
        for (int32_t round = 0; round < 300; ++round)
        {
            s_Sent.clear();
            rules->record = PlayRecord(4, 1);
            std::vector<Card> hand;
            const int32_t size = (int32_t)(random() % 14);
            for (int32_t i = 0; i < size; ++i)
            {
                const int32_t suit = 1 + (int32_t)(random() % 3);
                const int32_t face = 2 + (int32_t)(random() % 6);  // few faces: many pairs and runs
                // Suit 3 plays the part of the trumps here and is put in group 6, so a lead of
                // group 6 finds cards to follow with.
                hand.push_back(suit == 3 ? FlowCard(3, face, 6, face) : PlainCard(suit, face));
            }
            Deal(BySeat(rules->record.seats, 1).hand, hand);
            const int32_t lead = 1 + (int32_t)(random() % 6);
            std::vector<Card> winner;
            // Whole division by 2 makes pairs of neighbouring faces: a lead of five gives 8, 8, 9,
            // 9, 10. The winning play is thus a run of pairs where the count allows it, the
            // hardest shape to follow.
            for (int32_t i = 0; i < lead; ++i)
                winner.push_back(PlainCard(1, 8 + i / 2));
            Deal(rules->record.trickWinnerCards, winner);
            rules->record.leadGroup = (uint8_t)(random() % 2 == 0 ? 1 : 6);
            rules->record.leadCount = (uint8_t)lead;
            rules->AutoPlayStep();
            if (s_Sent.empty())
                continue;
            ASSERT_EQ(s_Sent.size(), 1u);
            ASSERT_EQ((int32_t)s_Sent[0].cards.size(), lead) << "round " << round;
            std::vector<std::pair<int32_t, int32_t>> left;
            for (const Card& card : hand)
                left.push_back({ card.suit, card.face });
            for (const auto& card : s_Sent[0].cards)
            {
                auto found = std::find(left.begin(), left.end(), card);
                ASSERT_NE(found, left.end()) << "round " << round << ": a card not in the hand, or taken twice";
                // Each card found is removed from the copy of the hand. A face held twice may be
                // sent twice, but a third one would no longer be found.
                left.erase(found);
            }
        }
    }

    // [SECTION] A whole hand
    std::string FlowGolden(const std::string& file)
    {
        // Reads the whole file in binary mode, so line ends are not changed. A file that cannot be
        // opened gives an empty string, which the whole-hand test notices by the number of steps.
        std::ifstream in(std::string(MORVA_RECORD_VECTORS) + "/" + file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The stored whole hands (Tools/RecordVectors): the user (seat 1) wins the bidding at 95,
    // buries, leads a pair with the others following, and makes the contract at 30 points.
    TEST_F(TwoDeckFlowTest, AWholeHandRunsFromTheSeatSyncToTheResultAtThreeAndFourPlayers)
    {
        for (int32_t n : { 3, 4 })
        {
            SCOPED_TRACE(std::to_string(n) + " players");
            SetPlayers(n);
            // The same rules object plays both hands, so the trick index, history and totals of
            // the first have to go before the second begins.
            rules->ResetDeal();
            s_FlowCalls.clear();
            std::vector<std::string> steps;
            const std::string list = FlowGolden("TwoDeckWhole" + std::to_string(n) + ".list");
            // Splits the list at each line feed. Text after the last line feed is not taken, so
            // the file has to end with one.
            for (size_t at = 0, end; (end = list.find('\n', at)) != std::string::npos; at = end + 1)
                steps.push_back(list.substr(at, end - at));
            // One step per seat for the single trick, and eight for the other phases of the hand.
            ASSERT_EQ(steps.size(), (size_t)(8 + n));
            int32_t plays = 0;
            for (const std::string& step : steps)
            {
                SCOPED_TRACE(step);
                rules->OnTableData(Str(FlowGolden(step + ".b64").c_str()));
                // Refers to the record after the rules have handled it, so its type can differ
                // from the one in the file. A deal already reads as bidding and is checked in that
                // branch.
                const TableRecord& record = rules->record;
                switch (record.recordType)
                {
                    case TwoDeckRules::kBidding:
                        EXPECT_EQ(Active(rules->bidPanel), record.turnSeat == 1);
                        break;
                    case TwoDeckRules::kTrumpChoice:
                        EXPECT_TRUE(Active(rules->trumpPanel));
                        EXPECT_EQ(ActiveMark(), 0);
                        break;
                    case TwoDeckRules::kBurial:
                        EXPECT_TRUE(Active(rules->phaseObjects->at(2)));
                        EXPECT_TRUE(Called("popup 1"));
                        break;
                    case TwoDeckRules::kPlay:
                        EXPECT_FALSE(Active(rules->phaseObjects->at(2)));
                        // Counts the play and checks the index in one go. The trick index stays 0
                        // until the last seat has played and only then becomes 1.
                        EXPECT_EQ(rules->trickIndex, ++plays == n ? 1 : 0);
                        break;
                    case TwoDeckRules::kDealReveal:
                        EXPECT_TRUE(rules->endFlag);
                        EXPECT_TRUE(Active(rules->revealFrames->at(1)));
                        break;
                    default:
                        break;
                }
            }
            EXPECT_EQ(plays, n);
            // The history is indexed by seat, not by view position, so the last seat is n - 1 for
            // both player counts. The 2 is the pair it followed with.
            EXPECT_EQ(rules->trickHistory->at(n - 1)->at(0)->count, 2);
            int32_t sum = 0;
            for (int32_t k = 0; k < 4; ++k)
                sum += n == 3 && k == 2 ? 0 : rules->dealTotals->at(k);  // position 3 is empty at three players
            EXPECT_EQ(sum, 0);
            EXPECT_GT(rules->dealTotals->at(0), 0) << "the declarer made the contract";
            EXPECT_TRUE(Called("outcome " + std::to_string(TwoDeckRules::kMadeUnder40)));
            EXPECT_TRUE(Called("hand result"));
        }
    }

    // The golden four-player records of the intake, through the hand flow.
    TEST_F(TwoDeckFlowTest, TheGoldenRecordsRunThroughTheHandFlow)
    {
        auto golden = [](const char* name) { return Str(FlowGolden(std::string(name) + ".b64").c_str()); };
        rules->ResetDeal();
        for (const char* name : { "TwoDeckDeal", "TwoDeckBid", "TwoDeckLead", "TwoDeckHandResult" })
        {
            SCOPED_TRACE(name);
            // Remembers how many errors were logged before this record, so a handler error is
            // reported under the record that caused it. The check in TearDown alone could not tell
            // which of the four it was.
            const size_t errors = s_FlowErrors.size();
            rules->OnTableData(golden(name));
            for (size_t i = errors; i < s_FlowErrors.size(); ++i)
                EXPECT_EQ(s_FlowErrors[i].find(texts::kHandlerErrorText), std::string::npos) << s_FlowErrors[i];
        }
        // The stored records jump from the lead straight to the result. The rules must accept the
        // later phase without the plays in between, and the totals must still add up to zero.
        EXPECT_EQ(rules->record.recordType, TwoDeckRules::kHandResult);
        int32_t sum = 0;
        for (int32_t k = 0; k < 4; ++k)
            sum += rules->dealTotals->at(k);
        EXPECT_EQ(sum, 0);
        EXPECT_TRUE(Called("hand result"));
    }
}
