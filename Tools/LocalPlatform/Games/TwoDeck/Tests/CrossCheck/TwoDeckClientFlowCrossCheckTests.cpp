// The client's whole record intake over the host's records: whole hands of bots, every record
// the host sends seat 1 fed to the client's rules as a table text (the deal, the auction, the
// trump choice, the burial, every play, the reveal and the hand's end) on a table of stand-in
// objects, and no handler of the client's fails on one; the client's hand ends with the host's
// outcome and its trick history holds the host's tricks.
#include "Game/Common/Tests/Support/CardRig.h"

#include <string>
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
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Tools/LocalPlatform/Games/TwoDeck/TwoDeckTable.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"

namespace two_deck_client_flow_tests
{
    using namespace game_test;
    using game::CardItem;
    using game::CardPicker;
    using game::twodeck::CardList;
    using game::twodeck::TwoDeckRules;
    using game::twodeck::TwoDeckTableView;
    namespace host = twodeckhost;
    namespace texts = game::twodeck::texts;

    // Kept outside the fixture because the log sink's callback fills it; cleared for each test and
    // after each hand, so an error is reported under the seed that caused it.
    std::vector<std::string> s_Errors;  // error-level log lines
    // The code the client last showed. 0 stands for nothing shown yet, which the test uses to tell
    // whether the result is still to come.
    int32_t s_Outcome = 0;

    // The client's table view with its drawing calls emptied, so the rules can call it without
    // real seats, popups or effects. ShowOutcome is the exception: it stores the code for the test
    // to compare with the host's.
    class FlowView : public TwoDeckTableView
    {
        QUORAX_CLASS(FlowView, "", "TwoDeckHostFlowView", TwoDeckTableView)

    public:
        FlowView() {}
        // Taken from the host's constant, so client and host cannot disagree on the number of
        // seats.
        int32_t SeatCount() override { return host::kSeats; }
        void ShowSeatPopup(int32_t) override {}
        void ShowPlay(int32_t, const CardList&) override {}
        void ShowPointEffect(bool) override {}
        void ShowPlayEffect(int32_t, int32_t) override {}
        void ShowBidText() override {}
        void ShowPointsPopup() override {}
        void ResetSeatItemAnims() override {}
        void ShowOutcome(int32_t code) override { s_Outcome = code; }
        void EndHandState() override {}
        void ShowHandResult() override {}
        void SetSeatState(int32_t, int32_t, bool) override {}
        void SetNoTrumpMark(int32_t, bool) override {}
    };

    // The client's rules with their intake left as it is; the overrides cut off what reaches
    // outside it, such as sound, tweens and sending.
    class FlowRules : public TwoDeckRules
    {
        QUORAX_CLASS(FlowRules, "", "TwoDeckHostFlowRules", TwoDeckRules)

    public:
        // Pins the client to seat 1, the same seat whose records Feed passes on. Changing one
        // without the other would feed it another seat's view.
        void RefreshMySeat() override { mySeatValue = 1; }
        void PlayLine(StringRef) override {}
        // Hides the object at once and ignores the second argument, so no effect is left pending
        // between records.
        void HideEffect(ObjectRef object, int32_t) override { object->SetActive(false); }
        void PlayerStep(int32_t) override {}
        // The client sends nothing back; the host's bot makes seat 1's moves as well.
        void SendRecord() override {}
        void MoveTweenTarget(MorvaEngine::Vector3) override {}
    };
}
QUORAX_REGISTER(two_deck_client_flow_tests::FlowView, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(two_deck_client_flow_tests::FlowRules, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace two_deck_client_flow_tests
{
    class TwoDeckClientFlowTest : public CardRigTest
    {
    protected:
        static constexpr int32_t kItems = 40;  // hand places: 33 while burying
        static constexpr int32_t kSlots = 30;  // trick places of a position

        // Builds the session, the rules, the view and the card picker, then binds the interface.
        // The order matters, because BindUi writes into rules, view and picker.
        void SetUp() override
        {
            CardRigTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();  // the deal's random draw
            // Only lines of level 2 are kept; lower and higher levels are dropped.
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) {
                if (level == 2)
                    s_Errors.push_back(Utf8(text));
            });
            s_Errors.clear();
            game::SessionController::Instance = New<game::SessionController>();
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            api->players = New<game::RequestApi::PlayerList>();
            // Place counts from 0 while the rules' seat counts from 1, so the player at index 0 is
            // seat 1.
            for (int32_t i = 0; i < host::kSeats; ++i)
            {
                Ref<game::PlayerInfo> player = New<game::PlayerInfo>();
                player->Place = i;
                player->UserId = 100 + i;
                player->State = TwoDeckRules::kRunningGameState;
                api->players->Add(player);
            }
            // The local player has to be the first entry, to agree with mySeatValue = 1.
            api->myPlayer = api->players->get_Item(0);
            Ref<game::TableConfig> config = New<game::TableConfig>();
            // A single level record with a rate of 1 is the whole table configuration these
            // handlers get.
            config->levelRecords = Array<Ref<game::LevelRecord>>::New(1);
            config->levelRecords->at(0) = New<game::LevelRecord>();
            config->levelRecords->at(0)->rate = 1;
            api->tableConfig = config;
            rules = New<FlowRules>();
            rules->mySeatValue = 1;
            view = AddScript<FlowView>("Table");
            view->seatGroup = New<game::SeatViewGroup>();
            rules->set_View(view);
            // Makes these rules the current instance; TearDown has to undo it, as the pointer
            // outlives the test.
            TwoDeckRules::SetCurrent(rules);
            picker = AddScript<CardPicker>("hand");
            picker->MakeCurrent();
            // Set before BindUi, so that the objects made there get a RectTransform; TearDown puts
            // it back to null.
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
            BindUi();
        }
        // Undoes SetUp's global state, which would otherwise carry over into later tests. The
        // fixture's own references go before the base class takes the rig down.
        void TearDown() override
        {
            TwoDeckRules::SetCurrent(nullptr);
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            // The player list is replaced by an empty one, not by null, unlike the other two
            // fields.
            api->players = New<game::RequestApi::PlayerList>();
            api->myPlayer = nullptr;
            api->tableConfig = nullptr;
            game::SessionController::Instance = nullptr;
            game::LevelLog::sink = nullptr;
            CardPicker::Current = nullptr;
            Engine().transformClass = nullptr;
            rules = nullptr;
            view = nullptr;
            picker = nullptr;
            CardRigTest::TearDown();
        }

        // Objects start inactive unless told otherwise; only the tween's target and home are made
        // active.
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
        // Like Parts, but returns the transforms, for fields that hold components rather than game
        // objects.
        TwoDeckRules::Components Pieces(int32_t n)
        {
            TwoDeckRules::Components parts = Array<TwoDeckRules::ComponentRef>::New(n);
            for (int32_t i = 0; i < n; ++i)
                parts->at(i) = Part("piece")->get_transform();
            return parts;
        }
        // With a null parent the label stays unattached; otherwise it is placed under the parent,
        // where a search of its children can find it.
        Ref<game::TextLabel> Label(const char* name, TwoDeckRules::ObjectRef parent)
        {
            Ref<game::TextLabel> label = AddScript<game::TextLabel>(name);
            if (parent.Get() != nullptr)
                label->get_transform()->SetParent(parent->get_transform());
            return label;
        }
        // The objects the view hands the rules when it binds, as stand-ins.
        void BindUi()
        {
            rules->showAllowed = true;
            rules->handCardItems = Array<Ref<CardItem>>::New(kItems);
            Ref<game::MeshUVGrid> atlas = MakeAtlas(0, 13, 5);
            // Mesh and CardItem sit on one game object, and the same item goes to both the picker
            // and the rules. Index must equal the position in the array, since both sides refer to
            // the same card place.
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
            // The first entry is a Selectable and the second a bare transform, so the array is
            // mixed and its order counts.
            rules->playButtons = {AddScriptTo<MorvaEngine::UI::Selectable>(Part("play")), Part("second")->get_transform()};
            rules->trumpSuitItem = Part("suit")->get_transform();
            rules->infoPanel = Part("info")->get_transform();
            rules->phaseObjects = Parts(3);
            rules->bidEffects = Parts(3);
            rules->passMarkers = Pieces(4);
            rules->bidValueMarkers = Parts(4);
            // Gives each bid marker a text label of its own as a child.
            for (int32_t i = 0; i < 4; ++i)
                Label("bid value", rules->bidValueMarkers->at(i));
            // Every position gets 30 places, the same length as the rows of card positions and
            // angles below.
            for (auto& slots : rules->trickSlots)
                slots = Pieces(kSlots);
            rules->kittyPanel = Part("kitty")->get_transform();
            rules->kittySlots = Pieces(8);
            rules->trumpInfoObjects = Parts(4);
            rules->revealFrames = Parts(4);
            rules->pointCardItems = Pieces(20);
            rules->openingLimitLabel = Label("limit", nullptr);
            view->bidValueText = Label("bid", nullptr);
            view->bidChoiceButtons = Array<Ref<game::TextLabel>>::New(3);
            for (int32_t i = 0; i < 3; ++i)
            {
                // The button carries the UiItem and its child the text; the view keeps only the
                // text label, so the button is reached through the parent.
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
            // Four rows of 30 vectors, left at their default values: the handlers need entries to
            // read, while the test does not check where cards land.
            view->cardLocalPositions = Array<Ref<Array<MorvaEngine::Vector3>>>::New(4);
            view->cardLocalAngles = Array<Ref<Array<MorvaEngine::Vector3>>>::New(4);
            for (int32_t row = 0; row < 4; ++row)
            {
                view->cardLocalPositions->at(row) = Array<MorvaEngine::Vector3>::New(kSlots);
                view->cardLocalAngles->at(row) = Array<MorvaEngine::Vector3>::New(kSlots);
            }
            view->playedSlots = Array<Ref<MorvaEngine::Animator>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
                view->playedSlots->at(i) = As<MorvaEngine::Animator>(Engine().AddComponent(Part("holder"), ClassOf<MorvaEngine::Animator>()));
        }

        // Plays the network's part: passes seat 1's table records to the client in sending order,
        // as text. Messages for other seats and plain-id messages are left out. The outbox must be
        // cleared between calls, or old records would be taken in twice.
        void Feed(const tablehost::Outbox& out)
        {
            for (const tablehost::Outgoing& o : out)
                if (o.seat == 1 && !o.plainId)
                    rules->OnTableData(quorax_test::Str(o.body.c_str()));
        }

        // Static, so these references outlast a fixture object; SetUp assigns them and TearDown
        // must release them.
        static inline Ref<FlowRules> rules;
        static inline Ref<FlowView> view;
        static inline Ref<CardPicker> picker;
    };

    TEST_F(TwoDeckClientFlowTest, TheClientsHandlersTakeEveryHostRecordOfWholeHands)
    {
        // The four hands run on one client, so whatever a finished hand leaves behind also meets
        // the next deal.
        for (uint64_t seed = 3; seed <= 6; ++seed)
        {
            SCOPED_TRACE(seed);
            host::TwoDeckTable table;
            tablehost::DealRandom random(seed);
            tablehost::Outbox out;
            // Clears the client's last hand before the new deal's records arrive; the host's table
            // is simply built anew.
            rules->ResetDeal();
            table.Deal(random, out);
            Feed(out);
            int tricks = 0;
            // The cap stops a hand that does not end; the check after the loop then reports it.
            for (int step = 0; !table.HandOver() && step < 2000; ++step)
            {
                const int seat = table.TurnSeat();
                // Read before Apply, because the move may complete a trick: going from 4 to 5 adds
                // 1, and a move inside a trick or before the play adds 0.
                const int before = table.TricksDone();
                out.clear();
                // The bot moves for whichever seat is due, and the client learns of the move only
                // through the records.
                ASSERT_TRUE(table.Apply(seat, table.BotMove(seat), out));
                Feed(out);
                tricks += table.TricksDone() - before;
            }
            ASSERT_TRUE(table.HandOver());
            // Checked before EndHand, while the reveal is still the last record the client has
            // read.
            EXPECT_EQ(rules->record.recordType, host::kRevealRecord);
            // The client advances its trick index from records alone, so a lost or doubled trick
            // shows up here.
            EXPECT_EQ(rules->trickIndex, tricks);
            // Index 0 is seat 1, whose hand must be empty once the last trick is played.
            EXPECT_EQ(rules->record.seats->at(0).hand.count, 0);
            // Reset just before the end, so a code left from the previous hand cannot pass for
            // this one's.
            s_Outcome = 0;
            out.clear();
            table.EndHand({}, 10, out);
            Feed(out);
            // The hand's end shows the result now, or after the kitty's count when the
            // opponents trumped the last trick; either way the client's result is the host's.
            if (s_Outcome == 0)
                rules->OnHandResult();
            EXPECT_EQ(s_Outcome, (int32_t)table.OutcomeOf());
            // Other error lines are tolerated; only one containing the handler error text means
            // that a handler failed on a record.
            for (const std::string& line : s_Errors)
                EXPECT_EQ(line.find(texts::kHandlerErrorText), std::string::npos) << line;
            s_Errors.clear();
        }
    }
}
