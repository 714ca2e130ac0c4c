#pragma once
// The fixture of the chip-betting rules' table tests: a rules object bound to a view on the
// fake engine with every scene reference the rules draw on (five card slots per position on
// a 13-column atlas, the per-position marks and labels, the buttons, panels and banners, the
// chip prefab with its token and mesh, five flying cards, the seat cameras); five players in
// seats 1-5 (user ids 300-304, waiting) with the own seat chosen per test; the seat timer's
// warnings counted; the clips asked of the sound player (each is missing, so it logs its
// name); and records written as the Base64 messages the server sends. The players' side is
// ChipPlayersFixture's.

#include "Game/Games/ChipGame/Tests/Support/ChipPlayersFixture.h"

#include <string>
#include <vector>

#include "Game/Common/CardMesh.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/SeatData.h"
#include "Game/Common/Tests/Support/CardRig.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/ChipGame/ChipGameRules.h"
#include "Game/Games/ChipGame/ChipGameView.h"
#include "Game/Games/ChipGame/ChipTableParts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Text/TextGenerator.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Convert.h"

namespace chip_table_fixture
{
    // The rules with the seat timer's warnings counted.
    class CountingChipRules : public game::chipgame::ChipGameRules
    {
        QUORAX_CLASS(CountingChipRules, "ChipGameTests", "CountingChipRules", game::chipgame::ChipGameRules)

    public:
        CountingChipRules() {}
        // Only records the level and does not call the base method, so the base's own warning
        // behaviour does not run in these tests.
        void TimeoutWarning(int32_t level) override { warnings.push_back(level); }
        // Packs both arguments into one number, also without calling the base: position index 3
        // with value 1 is stored as 31. The pair can be read back as long as the value stays
        // within 0 to 9.
        void ShowSeatReady(int32_t positionIndex, int32_t value) override { readyShown.push_back(positionIndex * 10 + value); }
        std::vector<int32_t> warnings;
        std::vector<int32_t> readyShown;  // position index x 10 + value

    protected:
        // Ends the two vectors this class adds before the base class finalizes its own part.
        void Finalize() override
        {
            game_test::EndMembers(warnings, readyShown);
            ChipGameRules::Finalize();
        }
    };
}

namespace chip_table_fixture
{
    using namespace game_test;
    using game::CardMesh;
    using game::ChipSeatEntry;
    using game::chipgame::ChipGameRules;
    using game::chipgame::ChipGameView;
    using ObjectRef = Ref<MorvaEngine::GameObject>;
    using ObjectArray = Ref<Array<ObjectRef>>;

    // Clips looks for this text and takes what follows it as the clip name, so it must match the
    // sound player's log line exactly, including the space at the end.
    constexpr const char* kMissingClip = "GameSound: no sound clip named ";
    // The key under which the recorder is told what the engine's clone call returns; ResetCalls
    // uses it.
    constexpr const char* kCloneCall = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";

    class ChipTableFixture : public chip_players_fixture::ChipPlayersFixture
    {
    protected:
        // The loops over seats index arrays that Objects makes with its default length kPlayers,
        // so kSeats must not exceed that length of five.
        static constexpr int32_t kSeats = ChipGameRules::kSeats;

        void SetUp() override
        {
            ChipPlayersFixture::SetUp();
            ChipGameRules::s_TypeReady = true;  // the type's own object is not wanted here
            rules = New<CountingChipRules>();
            ChipGameRules::Register(rules);
            view = AddScript<ChipGameView>("ChipTable");
            // Fills the view before the rules are given it, so the binding calls below already
            // find the scene references in place.
            BuildScene();
            rules->set_ChipView(view);
            view->HandOver(rules);
            // The pool starts with kChipsMax empty slots.
            rules->chipPool = Array<ObjectRef>::New(ChipGameRules::kChipsMax);
            // Every chip the rules copy from the prefab is this one object.
            clonedChip = MakeCard(atlas, "ChipCopy");
            AddScriptTo<game::chipgame::ChipToken>(clonedChip->get_gameObject());
            // Has to follow the creation of clonedChip, which it dereferences. It also drops the
            // engine calls made while the scene was built, so a test counts only its own.
            ResetCalls();
            log.Clear();
        }
        // Lets go of the rules and the view before the base fixture takes down the players and the
        // engine rig beneath them.
        void TearDown() override
        {
            rules = nullptr;
            view = nullptr;
            ChipPlayersFixture::TearDown();
        }

        // Forgets the engine calls made so far; the copies of the chip prefab stay the one chip.
        void ResetCalls()
        {
            fake_engine::Recorder().Reset();
            // Set again after each reset, so a clone made by the rules keeps returning the one
            // prepared chip with its mesh and token.
            fake_engine::Recorder().SetObjectResult(kCloneCall, clonedChip->get_gameObject().GetObject());
        }
        // Leaving out subState sets it to 0, so a sub-state from an earlier call does not survive
        // a change of state.
        void SetState(int32_t seat, int32_t state, int32_t subState = 0)
        {
            api->players->get_Item(seat - 1)->State = state;
            api->players->get_Item(seat - 1)->SubState = subState;
        }
        // Marks the seat as empty through the user id and leaves the entry in the list. Removing
        // the entry would shift the later ones and break the seat - 1 lookups.
        void RemovePlayer(int32_t seat) { api->players->get_Item(seat - 1)->UserId = -1; }

        // Creates the component on an object of its own, switches that object off and returns the
        // component, so a test can tell when the rules show it.
        template<class T>
        Ref<T> Hosted(const char* name)
        {
            Ref<T> c = AddScript<T>(name);
            c->get_gameObject()->SetActive(false);
            return c;
        }
        // The text sits on a child object of the button, not on the button's own object. Only the
        // button is switched off; the child keeps its own active flag.
        Ref<MorvaEngine::UI::Button> ActionButton(const char* name)
        {
            Ref<MorvaEngine::UI::Button> button = Hosted<MorvaEngine::UI::Button>(name);
            Ref<MorvaEngine::UI::Text> text = AddScript<MorvaEngine::UI::Text>("ButtonText");
            Engine().SetParent(text->get_gameObject(), button->get_gameObject());
            return button;
        }
        void BuildScene()
        {
            atlas = MakeAtlas(0, 13, 5);
            // Pointers to the view's five separate row members, so that one loop can assign a new
            // array to each of them.
            ChipGameView::MeshRow* rows[kSeats] = { &view->cardsAtPos1, &view->cardsAtPos2, &view->cardsAtPos3, &view->cardsAtPos4,
                                                    &view->cardsAtPos5 };
            // Each position gets its own array with kCardsPerHand card meshes. They share the one
            // atlas and start switched off, so a shown card is one that was switched on later.
            for (ChipGameView::MeshRow* row : rows)
            {
                *row = Array<Ref<CardMesh>>::New(ChipGameRules::kCardsPerHand);
                for (int32_t i = 0; i < ChipGameRules::kCardsPerHand; ++i)
                {
                    (*row)->at(i) = MakeCard(atlas, "slot");
                    (*row)->at(i)->get_gameObject()->SetActive(false);
                }
            }
            view->readyButtonRef = Hosted<game::UiItem>("Ready");
            view->seatPlayerPanels = Objects("Panel");
            view->roundOverPanel = Hidden("RoundOver");
            view->seatReadyMarks = Objects("ReadyMark");
            view->seatStakeLabels = Array<Ref<game::UiItem>>::New(kSeats);
            for (int32_t i = 0; i < kSeats; ++i)
            {
                // Unlike the buttons' texts, this text is on the same object as its UiItem and is
                // assigned to the item's label field directly.
                Ref<game::UiItem> label = Hosted<game::UiItem>("StakeLabel");
                label->label = AddScriptTo<MorvaEngine::UI::Text>(label->get_gameObject());
                view->seatStakeLabels->at(i) = label;
            }
            view->hintItem = Hidden("Hint");
            Ref<MorvaEngine::UI::Text> hintText = AddScript<MorvaEngine::UI::Text>("HintText");
            Engine().SetParent(hintText->get_gameObject(), view->hintItem);
            // The prefab is a different object from clonedChip, though both carry a card mesh and
            // a ChipToken. Clones come back as clonedChip, so changes made to a copy do not touch
            // the prefab.
            chipPrefab = MakeCard(atlas, "Chip");
            AddScriptTo<game::chipgame::ChipToken>(chipPrefab->get_gameObject());
            view->chipPrefab = chipPrefab->get_gameObject();
            view->chipParent = Engine().CreateGameObject("Chips")->get_transform();
            view->flyingCards = Objects("FlyingCard");
            // Objects makes bare objects, so the flight component is added to each flying card
            // here.
            for (int32_t i = 0; i < kSeats; ++i)
                AddScriptTo<game::chipgame::ChipCardFlight>(view->flyingCards->at(i));
            view->deckPoint = Engine().CreateGameObject("Deck")->get_transform();
            view->stakeButtons = Objects("StakeButton", 10);
            // Runs over the array's real length of ten, which differs from the number of seats.
            // Each button gets its text on a child object, as in ActionButton.
            for (int32_t i = 0; i < view->stakeButtons->get_Length(); ++i)
            {
                AddScriptTo<MorvaEngine::UI::Button>(view->stakeButtons->at(i));
                Ref<MorvaEngine::UI::Text> text = AddScript<MorvaEngine::UI::Text>("StakeText");
                Engine().SetParent(text->get_gameObject(), view->stakeButtons->at(i));
            }
            view->seatAutoMarks = Objects("AutoMark");
            view->showcaseCards = Array<Ref<MorvaEngine::UI::Image>>::New(kSeats);
            view->seatAvatarImages = Array<Ref<MorvaEngine::UI::Image>>::New(kSeats);
            // These images are not switched off here, unlike the objects that come from Hidden or
            // Objects.
            for (int32_t i = 0; i < kSeats; ++i)
            {
                view->showcaseCards->at(i) = AddScript<MorvaEngine::UI::Image>("Showcase");
                view->seatAvatarImages->at(i) = AddScript<MorvaEngine::UI::Image>("Avatar");
            }
            view->seatCardCovers = Objects("Cover");
            view->seatSettleMarks = Objects("SettleMark");
            view->lookedMarks = Objects("Looked");
            view->lostMarks = Objects("Lost");
            view->foldedMarks = Objects("Folded");
            view->handTypeMarks = Objects("HandType");
            view->settleEffect = Hidden("SettleEffect");
            view->showcasePanel = Hidden("ShowcasePanel");
            view->handTypeAnimators = Array<Ref<MorvaEngine::Component>>::New(kSeats);
            // The array holds plain components, so the transform of a hidden object can fill each
            // slot; no animator is created.
            for (int32_t i = 0; i < kSeats; ++i)
                view->handTypeAnimators->at(i) = Hidden("HandTypeAnim")->get_transform();
            view->compareButton = ActionButton("Compare");
            view->lookButton = ActionButton("Look");
            view->foldButton = ActionButton("Fold");
            view->settleBanner = Hidden("SettleBanner")->get_transform();
            view->compareChoosePanel = Hidden("ChoosePanel");
            view->compareScene = Hidden("CompareScene");
            view->compareTargetButtons = Objects("Target", 4);
            view->compareBanners = Objects("Banner", 2);
            view->showcaseHandType = Hidden("ShowcaseType")->get_transform();
            view->stakeLabel = AddScript<MorvaEngine::TextMesh>("StakeLabel");
            view->limitLabel = AddScript<MorvaEngine::TextMesh>("LimitLabel");
            view->roundLabel = AddScript<MorvaEngine::TextMesh>("RoundLabel");
            // A flat array with kGridColumns entries for each seat, so its size follows from both
            // constants. The countdown digits below use the same size.
            view->seatItemGrid = Objects("Tag", kSeats * ChipGameView::kGridColumns);
            view->seatCountdownDigits = Array<Ref<MorvaEngine::UI::Image>>::New(kSeats * ChipGameView::kGridColumns);
            for (int32_t i = 0; i < view->seatCountdownDigits->get_Length(); ++i)
                view->seatCountdownDigits->at(i) = AddScript<MorvaEngine::UI::Image>("Digit");
            view->seatCameras = Array<Ref<MorvaEngine::Camera>>::New(kSeats);
            for (int32_t i = 0; i < kSeats; ++i)
                view->seatCameras->at(i) = AddScript<MorvaEngine::Camera>("SeatCamera");
        }

        // Reads the object's own active flag only; an inactive parent does not change the answer.
        // The overload for components asks the object that hosts the component.
        static bool Shown(const ObjectRef& object) { return object->get_activeSelf(); }
        static bool Shown(const Ref<MorvaEngine::Component>& component) { return component->get_gameObject()->get_activeSelf(); }

        // [SECTION] Records as the server sends them
        template<class R>
        static Ref<System::String> Message(const R& record)
        {
            // Encodes with the game's own converter, so the bytes follow the record layout that
            // the client itself uses.
            return System::Convert::ToBase64String(game::GameUtil::StructToBytes(record));
        }
        // A message of the given number of zero bytes, tied to no record type, which lets a test
        // choose a length freely.
        static Ref<System::String> RawMessage(int32_t length)
        {
            return System::Convert::ToBase64String(Array<uint8_t>::New(length));
        }
        // Runs Init on the record before handing it out, so a test starts from an initialised
        // table and sets only the fields it needs.
        game::ChipTableRecord Table()
        {
            game::ChipTableRecord t;
            game::ChipTableRecord::Init(t);
            return t;
        }
        // Returns a reference into the rules' current table, so an assignment through it changes
        // what the rules see. Seats count from 1: seat 2 is entry 1.
        ChipSeatEntry& Seat(int32_t seat) { return rules->table.seats->at(seat - 1); }

        // [SECTION] What the table logged and played
        std::vector<std::string> Clips()
        {
            // Gives the clip names in the order they were logged, with repeats kept. Anything
            // before the prefix in a line is dropped, and lines without the prefix are skipped.
            std::vector<std::string> out;
            const std::string prefix = kMissingClip;
            for (const std::string& m : s_Lines)
                if (m.find(prefix) != std::string::npos)
                    out.push_back(m.substr(m.find(prefix) + prefix.size()));
            return out;
        }
        // Matches part of a name, so asking for "win" would also count a clip called "window".
        // Pass a longer name where one clip's name contains another's.
        int32_t ClipCount(const std::string& clip)
        {
            int32_t n = 0;
            for (const std::string& c : Clips())
                n += c.find(clip) != std::string::npos ? 1 : 0;
            return n;
        }

        Ref<CountingChipRules> rules;
        Ref<ChipGameView> view;
        Ref<game::MeshUVGrid> atlas;
        Ref<CardMesh> chipPrefab;
        // Must be set before ResetCalls runs, which hands its object to the recorder as the result
        // of the clone call.
        Ref<CardMesh> clonedChip;
    };
}
