/*
 * Stands a whole table view up before each test and takes it down afterwards. SetUp runs the base
 * fixture first, makes a counting rules object the current one, points the resource loader at a
 * local prefab, fills the view's fields and queues the objects that later clone calls will
 * receive. A test then drives `view` and reads the counters, the active flags or the recorder. The
 * loader settings, the current rules and the current room are shared by the whole process, so
 * TearDown has to put back or empty what SetUp changed.
 */
#pragma once
// Card table game 2's table scene, built headless on the rules fixture: the eight row parents,
// 4 x 12 play slots (CardMesh, slot j at x = j), the reveal rows, four seat animators, the
// bonus panels (a Text child each), the deck cards, their root and badge, the hand-over objects,
// a table prefab served by the resource loader and a cardPrefab carrying a HandCard. The
// fixture's rules object is the current table; a player record with table value 1 is mine.

#include "Game/Games/CardGame2/Tests/Support/CardGame2Fixture.h"

#include <string>
#include <vector>

#include "Game/Common/CardMesh.h"
#include "Game/Session/ItemList.h"
#include "Game/Common/MeshUVGrid.h"
#include "Game/Session/SeatView.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Games/CardGame2/CardGame2Texts.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomRules.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"

namespace card_game2_scene
{
    using namespace card_game2_fixture;
    using game::cardgame2::CardGame2View;

    // The rules whose second tick, table entry and table start are counted.
    class CountingRules : public KeepingRules
    {
        QUORAX_CLASS(CountingRules, "CardGame2Tests", "CountingRules", KeepingRules)

    public:
        CountingRules() {}
        // The three overrides only count and do not call the base, so a test sees that a call
        // arrived without the work KeepingRules would do for it.
        void Tick() override { ++ticks; }
        void OnTableEnter() override { ++entered; }
        void StartTable() override { ++started; }
        int32_t ticks = 0, entered = 0, started = 0;
    };

    class CardGame2Scene : public CardGame2Fixture
    {
    protected:
        // Length of the play rows and the reveal rows alike.
        static constexpr int32_t kSlots = 12;

        void SetUp() override
        {
            CardGame2Fixture::SetUp();
            // Drops what the base set-up recorded. It stays ahead of QueueClones, which hands the
            // recorder the results this scene relies on.
            fake_engine::Recorder().Reset();
            CardGame2Rules::get_Current();  // the type's first use may make a rules object
            // The order matters: the call above lets a rules object made on first use appear now,
            // and this line then takes it out of the current place before the counting rules go
            // in.
            CardGame2Rules::SetCurrent(nullptr);
            // Count and current game are cleared before the counting rules are constructed, so
            // nothing from the base set-up or an earlier test is carried into them.
            game::GameBase::registrationCount = 0;
            game::GameBase::current = nullptr;
            counting = New<CountingRules>();
            counting->ResetRecords();
            CardGame2Rules::SetCurrent(counting);
            api->myPlayer->TableValue = 1;
            room = New<game::RoomInfo>();
            room->RoomNumber = Str("1000");
            room->Rules = New<game::RoomRule>();
            room->Rules->TotalRounds = 8;
            game::RoomSession::get_Instance()->CurrentRoom = room;
            // Both loader settings are static and are changed just below, so their old values are
            // kept for TearDown.
            savedLoadMode = game::BundleManager::loadMode;
            savedUseLoader = game::BundleManager::useResourceLoader;
            game::BundleManager::loadMode = 0;
            game::BundleManager::useResourceLoader = true;
            tablePrefab = Engine().CreateGameObject("TablePrefab");
            AddScriptTo<game::ItemList>(tablePrefab);
            // The loader function below captures nothing, so it can reach the prefab only through
            // this static member.
            s_Prefab = tablePrefab;
            game::BundleManager::resourceLoader = game::ResourceLoader::Create(
                [](int32_t, Ref<System::String> name, Ref<System::String>, Ref<System::String>) -> Ref<MorvaEngine::Object> {
                    // The match is on part of the name: "ui/cg2_table_a" gets the prefab, while
                    // "cg2_seat" or a null name gets nullptr.
                    if (name.Get() != nullptr && Utf8(name).find("cg2_table") != std::string::npos)
                        return s_Prefab;
                    return nullptr;
                });
            view = AddScript<CardGame2View>("CardGame2");
            view->cardPrefab = Engine().CreateGameObject("CardPrefab");
            AddScriptTo<HandCard>(view->cardPrefab);
            view->prefabParent = Engine().CreateGameObject("PrefabParent");
            // The loop runs over the addresses of the view's fields, so each field receives the
            // transform of an object of its own, though all share one name.
            for (auto* parent : { &view->myHandParent, &view->partnerHandParent, &view->prevSeatHandParent, &view->nextSeatHandParent,
                                  &view->bonusCardParent1, &view->bonusCardParent2, &view->bonusCardParent3, &view->bonusCardParent4 })
                *parent = Engine().CreateGameObject("RowParent")->get_transform();
            for (auto* row : { &view->playSlots1, &view->playSlots2, &view->playSlots3, &view->playSlots4 })
                *row = Meshes("Slot", kSlots);
            for (auto* row : { &view->revealRow1, &view->revealRow2, &view->revealRow3, &view->revealRow4 })
                *row = Meshes("Reveal", kSlots);
            view->deckCards = Meshes("Deck", 4);
            view->deckRoot = Engine().CreateGameObject("DeckRoot")->get_transform();
            view->seatAnimators = Array<Ref<MorvaEngine::Animator>>::New(4);
            view->bonusPanels = Array<ObjectRef>::New(4);
            view->seatDealAnchors = Array<ObjectRef>::New(4);
            for (int32_t i = 0; i < 4; ++i)
            {
                ObjectRef animated = Hidden("SeatAnim");
                // Each seat's animator stands at its own x, seat index 3 at (3, 2, 0), so
                // positions read from them tell the seats apart.
                animated->get_transform()->set_localPosition(MorvaEngine::Vector3((float)i, 2.0f, 0.0f));
                view->seatAnimators->at(i) = As<MorvaEngine::Animator>(Engine().AddComponent(animated, ClassOf<MorvaEngine::Animator>()));
                view->bonusPanels->at(i) = Hidden("BonusPanel");
                Ref<MorvaEngine::UI::Text> text = AddScript<MorvaEngine::UI::Text>("BonusText");
                // The text has to be a child of the panel, because the panel is what the view's
                // field holds.
                Engine().SetParent(text->get_gameObject(), view->bonusPanels->at(i));
                view->seatDealAnchors->at(i) = Engine().CreateGameObject("Anchor");
            }
            view->deckCountBadge = Hidden("DeckBadge");
            Ref<game::UiItem> badgeText = AddScript<game::UiItem>("DeckBadgeText");
            Engine().SetParent(badgeText->get_gameObject(), view->deckCountBadge);
            view->teamButtonA = Shown("TeamA");
            view->teamButtonB = Shown("TeamB");
            view->teamButtonC = Shown("TeamC");
            view->panelA = Shown("PanelA");
            view->panelB = Shown("PanelB");
            view->panelC = Shown("PanelC");
            view->panelD = Shown("PanelD");
            // These three come from the fixture's `rules`, not from `counting`, so the view and
            // that object share the same badges and timers.
            view->badgePanel = rules->badgePanel;
            view->seatTimers = rules->seatTimers;
            view->seatBadges = rules->seatBadges;
            view->colourPanel = Engine().CreateGameObject("ColourPanel");
            QueueClones();
            fake_engine::SettingsFakes::Get().Install();  // resources, random numbers
        }
        // The fake engine clones nothing: the table instance and the 316 card objects that a
        // set-up instantiates are made here, in the order it asks for them.
        void QueueClones()
        {
            // Table and cards are queued under this one call name and are handed out in queue
            // order. The table must therefore stay first; a card queued before it would be
            // returned as the table.
            constexpr const char* kClone = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";
            ObjectRef table = Engine().CreateGameObject("TableInstance");
            AddScriptTo<game::ItemList>(table);
            fake_engine::Recorder().QueueObjectResult(kClone, table.GetObject());
            // 316 cards are 79 for each of the four seats, the hand row and the bonus row
            // together. A change to either row length changes the queue with it.
            for (int32_t i = 0; i < 4 * CardGame2View::kHandRowLength + 4 * CardGame2View::kBonusRowLength; ++i)
            {
                Ref<HandCard> card = AddScript<HandCard>("Card");
                fake_engine::Recorder().QueueObjectResult(kClone, card->get_gameObject().GetObject());
            }
        }
        void TearDown() override
        {
            // The loader function goes before s_Prefab is emptied, so it is never left installed
            // with no prefab to return.
            game::BundleManager::resourceLoader = nullptr;
            game::BundleManager::useResourceLoader = savedUseLoader;
            game::BundleManager::loadMode = savedLoadMode;
            CardGame2Rules::SetCurrent(nullptr);
            game::RoomSession::get_Instance()->CurrentRoom = nullptr;
            room = nullptr;
            fake_engine::SettingsFakes::Get().Reset();
            // Static members outlive the test object. They are emptied here, before the base
            // fixture is taken down, so no scene object is held into the next test.
            s_Prefab = nullptr;
            view = nullptr;
            counting = nullptr;
            tablePrefab = nullptr;
            atlas = nullptr;
            CardGame2Fixture::TearDown();
        }

        // Makes n meshes that share one atlas, with mesh j at x = j.
        Ref<Array<Ref<game::CardMesh>>> Meshes(const char* name, int32_t n)
        {
            Ref<Array<Ref<game::CardMesh>>> row = Array<Ref<game::CardMesh>>::New(n);
            for (int32_t j = 0; j < n; ++j)
            {
                row->at(j) = AddScript<game::CardMesh>(name);
                row->at(j)->atlas = Atlas();
                row->at(j)->get_transform()->set_localPosition(MorvaEngine::Vector3((float)j, 0.0f, 0.0f));
                // Slots start inactive, so one found active in a test was turned on after the
                // set-up.
                row->at(j)->get_gameObject()->SetActive(false);
            }
            return row;
        }
        // An atlas of no layout style: faces are asked for, none is drawn.
        Ref<game::MeshUVGrid> Atlas()
        {
            // Made on first use and then shared: 48 play slots, 48 reveal slots and 4 deck cards
            // give 100 meshes on one atlas.
            if (atlas.Get() == nullptr)
                atlas = AddScript<game::MeshUVGrid>("Atlas");
            return atlas;
        }
        // The four seat views of the table (the scene's seat group prefab does not load here).
        void AddSeatViews()
        {
            // SetUp does not call this. A test that needs seat views calls it itself, after SetUp,
            // since it writes through `view`.
            view->seatGroup = New<game::SeatViewGroup>();
            view->seatGroup->Views = Array<Ref<game::SeatView>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
                view->seatGroup->Views->at(i) = AddScript<game::SeatView>("SeatView");
        }
        // The transform stands for the object here, and Active below finds the way back to the
        // object from it.
        Ref<MorvaEngine::Component> Shown(const char* name) { return Engine().CreateGameObject(name)->get_transform(); }
        // Reads the object's own flag, so a child of a hidden panel can still count as active.
        static bool Active(const Ref<MorvaEngine::Component>& c) { return c->get_gameObject()->get_activeSelf(); }

        static inline Ref<MorvaEngine::Object> s_Prefab;
        static inline Ref<CardGame2View> view;
        static inline Ref<CountingRules> counting;
        static inline Ref<game::RoomInfo> room;
        ObjectRef tablePrefab;
        Ref<game::MeshUVGrid> atlas;
        int32_t savedLoadMode = 0;
        bool savedUseLoader = false;
    };
}
