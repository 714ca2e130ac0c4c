/*
 * Builds a complete variant B table on the fake engine so that a test can drive the rules and read
 * the outcome from the view. SetUp creates rules and view, fills the view's scene fields, links
 * the two, and then clears the recorder and the log, so a test starts with no recorded calls. A
 * test changes the live table through Seat and SetBid or encodes a whole record with Message, then
 * checks Shown, SlotX and the lists kept by the two counting subclasses. TearDown drops the static
 * chat lines and its own references before the base fixture ends.
 */
#pragma once
// The fixture of variant B's table tests: a ChipGameRulesB bound to a ChipGameViewB on the
// fake engine with every scene reference the rules draw on (five card slots per position, the
// two placeholder rows per position at distinct local x, marks, panels, bid labels, the timer
// and its two digit items, the stake buttons, the effect anchors and prefabs); five players in
// seats 1-5 (user ids 300-304, waiting), the own seat 1; the table timer's warnings counted;
// records written as the Base64 messages the server sends. The players' side is
// ChipPlayersFixture's.

#include "Game/Games/ChipGame/Tests/Support/ChipPlayersFixture.h"

#include <string>
#include <utility>
#include <vector>

#include "Game/Common/CardMesh.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/SeatData.h"
#include "Game/Common/Tests/Support/CardRig.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/ChipGame/ChipGameRulesB.h"
#include "Game/Games/ChipGame/ChipGameViewB.h"
#include "Game/Games/ChipGame/ChipTableParts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomRules.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Convert.h"

namespace chip_table_fixture_b
{
    // The rules with the table timer's warnings counted.
    class CountingChipRulesB : public game::chipgame::ChipGameRulesB
    {
        QUORAX_CLASS(CountingChipRulesB, "ChipGameTests", "CountingChipRulesB", game::chipgame::ChipGameRulesB)

    public:
        CountingChipRulesB() {}
        // Records the level without calling the base method, so the base reaction to a warning
        // does not run. Levels stay in call order, which lets a test check both how many warnings
        // came and in what sequence.
        void TimeoutWarning(int32_t level) override { warnings.push_back(level); }
        std::vector<int32_t> warnings;

    protected:
        void Finalize() override
        {
            // The subclass deals with its own std::vector first and then passes control to the
            // base Finalize, which must still run for the base's members.
            game_test::EndMembers(warnings);
            game::chipgame::ChipGameRulesB::Finalize();
        }
    };

    // The view with its started delayed actions kept as (code, delay) instead of run.
    class CountingChipViewB : public game::chipgame::ChipGameViewB
    {
        QUORAX_CLASS(CountingChipViewB, "ChipGameTests", "CountingChipViewB", game::chipgame::ChipGameViewB)

    public:
        CountingChipViewB() {}
        // The middle argument is dropped, so a test can check only the code and the delay. The
        // base is not called: an action that should follow has to be triggered by the test itself.
        void StartDelayedAction(int32_t code, int32_t, float delay) override { started.push_back({ code, delay }); }
        std::vector<std::pair<int32_t, float>> started;

    protected:
        void Finalize() override
        {
            game_test::EndMembers(started);
            game::chipgame::ChipGameViewB::Finalize();
        }
    };
}

namespace chip_table_fixture_b
{
    using namespace game_test;
    using game::CardMesh;
    using game::ChipBSeatEntry;
    using game::chipgame::ChipGameRulesB;
    using game::chipgame::ChipGameViewB;
    using ObjectRef = Ref<MorvaEngine::GameObject>;
    using ObjectArray = Ref<Array<ObjectRef>>;

    class ChipTableFixtureB : public chip_players_fixture::ChipPlayersFixture
    {
    protected:
        static constexpr int32_t kSeats = ChipGameRulesB::kSeats;

        // The base fixture comes first, since this set-up builds on what it provides. The scene is
        // filled before the rules and the view are linked, so neither set_ChipView nor HandOver
        // sees a view with empty fields.
        void SetUp() override
        {
            ChipPlayersFixture::SetUp();
            rules = New<CountingChipRulesB>();
            ChipGameRulesB::SetCurrent(rules);
            view = AddScript<CountingChipViewB>("ChipTableB");
            BuildScene();
            rules->set_ChipView(view);
            view->HandOver(rules);
            // The pool gets its full length of kChipsMax here, but no chip object is put into it.
            rules->chipPool = Array<ObjectRef>::New(ChipGameRulesB::kChipsMax);
            rules->tickCounter = 0;
            // Building the scene activates, hides and moves objects. Clearing the recorder and the
            // log last keeps those calls out of what a test counts.
            fake_engine::Recorder().Reset();
            log.Clear();
        }
        void TearDown() override
        {
            // chatLines is static, so without this line its content would outlive the view and
            // reach the next test.
            ChipGameViewB::chatLines = nullptr;
            rules = nullptr;
            view = nullptr;
            ChipPlayersFixture::TearDown();
        }

        // Seats count from 1 and the list from 0, so RemovePlayer(3) changes entry 2. The entry
        // stays in the list with user id -1, which keeps the other players at their indexes.
        void RemovePlayer(int32_t seat) { api->players->get_Item(seat - 1)->UserId = -1; }
        // Five placeholders whose local x is base + index.
        ObjectArray Places(const char* name, float base)
        {
            ObjectArray a = Objects(name);
            // The loop writes kSeats entries, so Objects(name) has to return at least that many.
            // Only local x differs between the objects; y and z are 0.
            for (int32_t i = 0; i < kSeats; ++i)
                a->at(i)->get_transform()->set_localPosition(MorvaEngine::Vector3(base + (float)i, 0.0f, 0.0f));
            return a;
        }
        void BuildScene()
        {
            // The atlas must exist before the card slots and the chip prefab, which are all made
            // from this one grid.
            atlas = MakeAtlas(0, 13, 5);
            // The view has a separate field for each position rather than an array of rows.
            // Collecting the fields' addresses lets one loop assign all five, with rows[0]
            // standing for position 1.
            ChipGameViewB::MeshRow* rows[kSeats] = { &view->cardsAtPos1, &view->cardsAtPos2, &view->cardsAtPos3, &view->cardsAtPos4,
                                                     &view->cardsAtPos5 };
            for (ChipGameViewB::MeshRow* row : rows)
            {
                *row = Array<Ref<CardMesh>>::New(ChipGameRulesB::kCardsPerHand);
                // Each slot starts inactive, so a slot that Shown reports as true was switched on
                // by the code under test.
                for (int32_t i = 0; i < ChipGameRulesB::kCardsPerHand; ++i)
                {
                    (*row)->at(i) = MakeCard(atlas, "slot");
                    (*row)->at(i)->get_gameObject()->SetActive(false);
                }
            }
            // Same technique as for the card rows: entry p points to the field of position p + 1,
            // so the loop below fills both placeholder rows of a position together.
            ObjectArray* grouped[kSeats] = { &view->groupedSlots1, &view->groupedSlots2, &view->groupedSlots3, &view->groupedSlots4,
                                             &view->groupedSlots5 };
            ObjectArray* plain[kSeats] = { &view->plainSlots1, &view->plainSlots2, &view->plainSlots3, &view->plainSlots4,
                                           &view->plainSlots5 };
            for (int32_t p = 0; p < kSeats; ++p)
            {
                *grouped[p] = Places("Grouped", kGroupedX);
                *plain[p] = Places("Plain", kPlainX);
            }
            view->readyButtonRef = AddScript<game::UiItem>("Ready");
            view->seatPlayerPanels = Objects("Panel");
            view->roundOverPanel = Hidden("RoundOver");
            view->seatReadyMarks = Objects("ReadyMark");
            // This array has one entry more than there are seats, so index kSeats is valid here
            // too.
            view->seatStakeMarks = Objects("StakeMark", kSeats + 1);
            // The prefab carries both a CardMesh and a ChipToken. The view gets only the game
            // object, while the fixture keeps the CardMesh in chipPrefab for tests that need it.
            chipPrefab = MakeCard(atlas, "Chip");
            AddScriptTo<game::chipgame::ChipToken>(chipPrefab->get_gameObject());
            view->chipPrefab = chipPrefab->get_gameObject();
            view->chipParent = Engine().CreateGameObject("Chips")->get_transform();
            view->flyingCards = Objects("FlyingCard");
            // Each flying card needs a ChipCardFlight of its own, because the component is
            // attached to the object and not to the array.
            for (int32_t i = 0; i < kSeats; ++i)
                AddScriptTo<game::chipgame::ChipCardFlight>(view->flyingCards->at(i));
            view->deckPoint = Engine().CreateGameObject("Deck")->get_transform();
            view->tableText = AddScript<MorvaEngine::UI::Text>("TableText");
            view->stakeButtons = Objects("StakeButton", ChipGameRulesB::kStakeButtons);
            view->stakePanel = Hidden("StakePanel");
            view->stakePanelB2 = Hidden("StakePanelB2");
            view->bidPanel = Hidden("BidPanel")->get_transform();
            view->showButton = Hidden("ShowButton")->get_transform();
            view->bankerMarks = Objects("BankerMark");
            view->bidPanelB3 = Hidden("BidPanelB3");
            // The labels are typed as Component, so the transform of a hidden object is enough.
            // The Component overload of Shown reads the label's state through its game object.
            view->bidLabels = Array<Ref<MorvaEngine::Component>>::New(kSeats);
            for (int32_t i = 0; i < kSeats; ++i)
                view->bidLabels->at(i) = Hidden("BidLabel")->get_transform();
            view->timerObject = Hidden("Timer");
            view->seatAutoMarks = Objects("AutoMark");
            view->seatWaitMarks = Objects("WaitMark");
            view->seatResultMarks = Objects("ResultMark");
            view->seatAvatarImages = Array<Ref<MorvaEngine::UI::Image>>::New(kSeats);
            // The grid is one flat array with room for kGridColumns entries for each of the kSeats
            // seats.
            view->seatItemGrid = Objects("Tag", kSeats * ChipGameViewB::kGridColumns);
            view->timerDigits = Array<Ref<game::UiItem>>::New(2);
            for (int32_t i = 0; i < 2; ++i)
            {
                // Each digit is switched off after creation, so a test can tell whether the timer
                // code turned it on.
                view->timerDigits->at(i) = AddScript<game::UiItem>("Digit");
                view->timerDigits->at(i)->get_gameObject()->SetActive(false);
            }
            view->optionObjects = Objects("Option", 2);
            view->resultTexts = Array<Ref<MorvaEngine::UI::Text>>::New(kSeats);
            for (int32_t i = 0; i < kSeats; ++i)
                view->resultTexts->at(i) = AddScript<MorvaEngine::UI::Text>("ResultText");
            // Index 0 is opaque green and index 1 opaque red. Tests that compare a result text's
            // colour depend on this order.
            view->resultStyles = Array<MorvaEngine::Color>::New(2);
            view->resultStyles->at(0) = MorvaEngine::Color(0.0f, 1.0f, 0.0f, 1.0f);
            view->resultStyles->at(1) = MorvaEngine::Color(1.0f, 0.0f, 0.0f, 1.0f);
            view->seatCameras = Array<Ref<MorvaEngine::Camera>>::New(kSeats);
            for (int32_t i = 0; i < kSeats; ++i)
                view->seatCameras->at(i) = AddScript<MorvaEngine::Camera>("SeatCamera");
            view->effectAnchors = Array<Ref<MorvaEngine::Transform>>::New(kSeats);
            for (int32_t i = 0; i < kSeats; ++i)
                view->effectAnchors->at(i) = Engine().CreateGameObject("Anchor")->get_transform();
            view->effectPrefabs = Array<ObjectRef>::New(ChipGameViewB::kEffectPrefabs);
            // The index is part of the name (EffectPrefab0, EffectPrefab1 and so on), which makes
            // it possible to tell which prefab was used.
            for (int32_t i = 0; i < ChipGameViewB::kEffectPrefabs; ++i)
                view->effectPrefabs->at(i) = Hidden(("EffectPrefab" + std::to_string(i)).c_str());
            view->seatGroup = New<game::SeatViewGroup>();
        }

        // Reads the object's own active flag, so an inactive parent does not make the result
        // false.
        static bool Shown(const ObjectRef& object) { return object->get_activeSelf(); }
        static bool Shown(const Ref<MorvaEngine::Component>& component) { return component->get_gameObject()->get_activeSelf(); }
        static float SlotX(const Ref<CardMesh>& slot) { return slot->get_transform()->get_localPosition().x; }

        // A room whose option text is `text` (its rule key `ruleKey`), the own player seated.
        void SeatWithOptionText(const std::string& text, const char* ruleKey = nullptr)
        {
            session->IsSeated = true;
            // Each call installs a new room, so nothing set on the previous CurrentRoom carries
            // over. Without ruleKey, RuleKey keeps whatever a new RoomRule starts with.
            Ref<game::RoomInfo> room = New<game::RoomInfo>();
            room->Rules = New<game::RoomRule>();
            room->Rules->OptionText = Str(text.c_str());
            if (ruleKey != nullptr)
                room->Rules->RuleKey = Str(ruleKey);
            game::RoomSession::get_Instance()->CurrentRoom = room;
        }

        static Ref<System::String> Message(const game::ChipBTableRecord& record)
        {
            // The record's bytes are encoded as they lie in the struct, so a change to the layout
            // of ChipBTableRecord changes each message built here.
            return System::Convert::ToBase64String(game::GameUtil::StructToBytes(record));
        }
        static game::ChipBTableRecord Table()
        {
            // The local is declared without values and must go through Init before use. It is
            // returned by value, so a test can edit its own record without touching the rules'
            // table.
            game::ChipBTableRecord t;
            game::ChipBTableRecord::Init(t);
            return t;
        }
        // Returns a reference into the rules' live table, so writing through it changes what the
        // rules read next. The seat counts from 1: Seat(1) is entry 0.
        ChipBSeatEntry& Seat(int32_t seat) { return rules->table.seats->at(seat - 1); }
        // The bid is narrowed to one byte, so only 0 to 255 survive unchanged; -1 is stored as 255
        // and 256 as 0.
        void SetBid(int32_t seat, int32_t bid) { Seat(seat).marks->at(ChipBSeatEntry::kBid) = (uint8_t)bid; }

        // The bases lie 100 apart while a row spans only 0 to 4, so one SlotX value names both row
        // and position: 103 is the grouped placeholder at index 3, and 201 the plain one at index
        // 1.
        static constexpr float kGroupedX = 100.0f, kPlainX = 200.0f;
        Ref<CountingChipRulesB> rules;
        Ref<CountingChipViewB> view;
        Ref<game::MeshUVGrid> atlas;
        Ref<CardMesh> chipPrefab;
    };
}
