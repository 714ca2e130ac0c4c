/*
 * Builds a hall scene for a test, lets the test script what the hall will load, then opens the
 * hall in steps. SetUp resets shared game state, installs a loader that answers from s_Prefabs,
 * and calls Build to wire the controller's fields to fresh objects. The test then serves panels
 * and calls Open, or Attach when it has to act before the screen wakes. Scene references and
 * loader data are static members, so what one test leaves there is visible to the next until it is
 * replaced or dropped. TearDown destroys the screen before it takes the loader and services away.
 */
#pragma once
// The hall's test fixture: the lobby fixture with a hall scene built in code from the hall's
// reference names (lobby_texts::hall::kReferenceNames: every reference of HallController an
// object of that name under "Hall", the list views, the two row templates, 8 hints, the
// daily records' lists and the join form), the ten sub-panel prefabs served by the bundle
// manager's resource loader once a test serves them (each load clones a new object with the
// panel's component), a notice service, and the hall opened as the engine opens it: the
// controller's Start attaches the screen, then its Awake, Start and the open hook (the entry).

#include <map>
#include <string>
#include <vector>

#include "Game/Common/GameImage.h"
#include "Game/Common/ListView.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Lobby/RoomTiers.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Common/Services/GuideHooks.h"
#include "Game/UI/RecordPanel.h"
#include "Game/Common/ConfigTable.h"
#include "Game/Common/DeferredCallHolder.h"
#include "Game/Common/ToggleItem.h"
#include "Game/Common/UiItem.h"
#include "Game/Lobby/VersionedFileCache.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/UI/MailBoxPanel.h"
#include "Game/UI/StatusPanel.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Tests/NoticeRig.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/Lobby/Hall/HallScreen.h"
#include "Game/Lobby/Tests/Support/LobbyFixture.h"
#include "Game/Requests/RoomOrderStore.h"
#include "Game/Lobby/LobbyPanels.h"
#include "Game/UI/MatchPanel.h"
#include "Game/Requests/UiShared.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/ScrollRect.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"

namespace lobby_test
{
    namespace hall_texts = game::lobby_texts::hall;

    // The controller exists as soon as SetUp ends, but screen stays null until Attach runs, so a
    // test has to call Attach or Open before it touches screen. A test that leaves the hall
    // unopened is also valid, because TearDown checks screen first.
    class HallTest : public LobbyTest
    {
    protected:
        using GameObjectRef = Ref<MorvaEngine::GameObject>;
        // The call name under which ServePanel queues its clones; it is matched as text, so it has
        // to stay identical to the name the clone call is recorded under.
        static constexpr const char* kCloneSingle = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";

        void SetUp() override
        {
            // The base runs first because it fetches api and gives it the lobby's defaults. The
            // hall's values then go over them: sceneIndex, for example, is 0 after the base and 1
            // further down.
            LobbyTest::SetUp();
            // Has to be set before Build, because NewList and slidePanel cast an object's
            // transform to RectTransform. TearDown puts it back to null.
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
            game::HallScreen::ResetForTests();
            game::DeferredCallHolder::ResetForTests();
            game::DailyInfoHolder::ResetForTests();
            game::MatchPanel::ResetForTests();
            game::MailBoxPanel::unreadCount = 0;
            game::NoticeListPanel::items = nullptr;
            // The type initializer runs before the next line, which already calls through the
            // static sharedSettings.
            TypeInit<game::UiShared>();
            game::UiShared::sharedSettings->Clear();
            game::UiShared::storesLoaded = false;
            game::RoomOrderStore::SetMode(0);
            api->tableConfig = nullptr;
            api->gameListDirty = false;
            api->dailyRecords = nullptr;
            api->platformCode = 0;
            api->currentRoom = nullptr;
            api->sceneIndex = 1;
            api->lobbyCallback = nullptr;
            notices = PlaceNoticeService(3);
            // Emptied so that Notice() answers "" until something in the test shows a text.
            game::NoticeService::get_ShownTexts()->Clear();
            // The instance in place before the test is kept here so that TearDown can put it back;
            // the one set next belongs to this test's scene.
            s_CacheBefore = game::VersionedFileCache::get_Instance();
            game::VersionedFileCache::set_Instance(AddScript<game::VersionedFileCache>("Cache"));  // the base's poll
            s_Prefabs.clear();
            s_ServeSprites = false;
            s_Sprite = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "sprite"));
            // The lambda captures nothing and reads the static members at load time, so a panel
            // served after SetUp is still found. A served path comes first; any other name gives
            // the shared sprite while s_ServeSprites is true, and null while it is false.
            game::BundleManager::resourceLoader =
                game::ResourceLoader::Create([](int32_t, Ref<System::String> name, Ref<System::String>, Ref<System::String>) {
                    auto found = s_Prefabs.find(Utf8(name));
                    if (found != s_Prefabs.end())
                        return Ref<MorvaEngine::Object>(found->second.prefab);
                    return s_ServeSprites ? Ref<MorvaEngine::Object>(s_Sprite) : Ref<MorvaEngine::Object>();
                });
            Build();
        }
        void TearDown() override
        {
            game::LevelLog::sink = nullptr;
            // HallWebTest destroys the screen in its own TearDown and sets it to null, so this
            // check keeps OnDestroy from running a second time. The call stands before the loader,
            // cache and notice service are removed, so they are still in place while the screen
            // shuts down.
            if (screen.Get() != nullptr)
                screen->OnDestroy();
            game::BundleManager::resourceLoader = nullptr;
            game::VersionedFileCache::set_Instance(s_CacheBefore);
            s_CacheBefore = nullptr;
            game::NoticeService::set_Instance(nullptr);
            game::HallScreen::ResetForTests();
            game::NoticeListPanel::items = nullptr;
            game::UiShared::sharedSettings->Clear();
            game::UiShared::storesLoaded = false;
            s_Prefabs.clear();
            s_Sprite = nullptr;
            controller = nullptr;
            screen = nullptr;
            notices = nullptr;
            api->tableConfig = nullptr;
            api->currentRoom = nullptr;
            Engine().transformClass = nullptr;
            LobbyTest::TearDown();
        }

        // [SECTION] The scene
        GameObjectRef Child(const char* name, GameObjectRef parent) { return Engine().CreateGameObject(name, parent); }
        // Creates a new object on each call instead of looking one up, so asking twice for the
        // same reference gives two objects of one name. Build therefore uses each index once and
        // reads the result back from the controller's fields.
        GameObjectRef Object(int32_t reference) { return Child(hall_texts::kReferenceNames[reference], hall); }
        template<class T>
        Ref<T> On(int32_t reference)
        {
            return AddScriptTo<T>(Object(reference));
        }
        template<class T>
        Ref<Array<Ref<T>>> Many(int32_t reference, int32_t count, const char* name)
        {
            // The components sit on children of one holder, numbered from 0: Many<Toggle>(4, n,
            // "Sound") puts "Sound0", "Sound1" and so on under the object of reference 4. The
            // number in the name equals the array position.
            GameObjectRef holder = Object(reference);
            Ref<Array<Ref<T>>> out = Array<Ref<T>>::New(count);
            for (int32_t i = 0; i < count; ++i)
                out->at(i) = AddScriptTo<T>(Child((name + std::to_string(i)).c_str(), holder));
            return out;
        }
        Ref<game::ListView> NewList(GameObjectRef go)
        {
            // The nesting is go, then Scroll, then Content: the ListView sits on go, the
            // ScrollRect on Scroll, and the ScrollRect's content is Content's transform.
            Ref<game::ListView> list = AddScriptTo<game::ListView>(go);
            GameObjectRef scroll = Child("Scroll", go);
            Ref<MorvaEngine::UI::ScrollRect> rect = AddScriptTo<MorvaEngine::UI::ScrollRect>(scroll);
            rect->set_content(Cast<MorvaEngine::RectTransform>(Child("Content", scroll)->get_transform()));
            return list;
        }

        void Build()
        {
            // The numbers below are positions in kReferenceNames, so they have to follow that
            // table's order. If an entry is inserted there, the later numbers here shift with it,
            // or fields end up on objects with the wrong names.
            hall = Engine().CreateGameObject(hall_texts::kHallObject);
            controller = AddScriptTo<game::HallController>(hall);
            Ref<game::HallController> c = controller;
            c->gameListView = NewList(Object(0));
            c->chooserAnchor = Object(1);
            // No controller field receives this list; it can be reached only through the
            // hierarchy, as the child "Variants" of the anchor, so the name matters.
            NewList(Child("Variants", c->chooserAnchor));
            c->variantChooser = Object(2);
            c->foldPanel = Object(3);
            c->soundToggles = Many<MorvaEngine::UI::Toggle>(4, hall_texts::kSoundToggleCount, "Sound");
            c->badges = Many<game::ToggleItem>(5, hall_texts::kBadgeCount, "Badge");
            // Each badge gets a Glow child of its own, so highlighting one badge leaves the others
            // as they are.
            for (int32_t i = 0; i < hall_texts::kBadgeCount; ++i)
                c->badges->at(i)->Highlight = Engine().AddComponent(Child("Glow", c->badges->at(i)->get_gameObject()), ClassOf<MorvaEngine::RectTransform>());
            c->settingsMenu = On<game::SettingsMenu>(6);
            c->overlayMarker = Object(7);
            c->levelHeader = Object(8);
            c->avatarImage = On<game::GameImage>(9);
            AddScriptTo<game::UiItem>(c->avatarImage->get_gameObject());  // the message boxes' owner
            c->entryBanner = Cast<MorvaEngine::CanvasGroup>(Engine().AddComponent(Object(10), ClassOf<MorvaEngine::CanvasGroup>()));
            c->roomListView = NewList(Object(11));
            c->mode0Root = Object(12);
            c->mode1Extra = Object(13);
            c->sharePanel = Object(14);
            c->auxObject = Object(15);
            c->badge6Target = Object(16);
            c->fadeGroup = Cast<MorvaEngine::CanvasGroup>(Engine().AddComponent(Object(17), ClassOf<MorvaEngine::CanvasGroup>()));
            c->levelRowTemplate = Object(18);
            AddScriptTo<game::tiers::RoomTierItem>(c->levelRowTemplate);
            c->blankRowTemplate = Object(19);
            c->slidePanel = Cast<MorvaEngine::RectTransform>(Object(20)->get_transform());
            c->formInputA = On<MorvaEngine::UI::InputField>(21);
            c->formInputB = On<MorvaEngine::UI::InputField>(22);
            c->specialPanel = Object(23);
            c->modeToggles = Many<MorvaEngine::UI::Toggle>(24, hall_texts::kModeToggleCount, "Mode");
            c->panelRoot = Object(25)->get_transform();
            c->unreadDot = Object(26);
            c->hallRoot = Object(27);
            c->mainRoot = Object(28);
            c->infoPanel = Object(29);
            c->bannerImage = On<MorvaEngine::UI::Image>(30);
            c->itemPanel = On<game::ItemPanel>(31);
            c->locationLabel = On<MorvaEngine::UI::Text>(32);
            c->guide = On<game::GuideHooks>(33);
            c->hintHolder = On<game::HallHints>(34);
            c->hintHolder->hints = Array<GameObjectRef>::New(hall_texts::kHintCount);
            // The hints share one name, so they are told apart by their position in the array and
            // not by a search for the name.
            for (int32_t i = 0; i < hall_texts::kHintCount; ++i)
                c->hintHolder->hints->at(i) = Child(hall_texts::kHintName, c->hintHolder->get_gameObject());
            c->recordsPanel = On<game::DailyRecordsView>(35);
            c->recordsPanel->dateList = NewList(Child("Dates", c->recordsPanel->get_gameObject()));
            c->recordsPanel->detailList = NewList(Child("Details", c->recordsPanel->get_gameObject()));
            c->recordsPanel->toggles = Array<Ref<MorvaEngine::UI::Toggle>>::New(2);
            for (int32_t i = 0; i < 2; ++i)
                c->recordsPanel->toggles->at(i) = AddScriptTo<MorvaEngine::UI::Toggle>(Child("Day", c->recordsPanel->get_gameObject()));
            // These are the very objects that carry the two lists, so switching one of them off
            // hides its list as well.
            c->recordsPanel->dateObject = c->recordsPanel->dateList->get_gameObject();
            c->recordsPanel->detailObject = c->recordsPanel->detailList->get_gameObject();
            c->joinForm = On<game::JoinForm>(36);
            GameObjectRef form = c->joinForm->get_gameObject();
            c->joinForm->textInput = AddScriptTo<MorvaEngine::UI::InputField>(Child("FormText", form));
            c->joinForm->numberInput = AddScriptTo<MorvaEngine::UI::InputField>(Child("FormNumber", form));
            c->joinForm->offIcon = Child("Off", form);
            c->joinForm->onIcon = Child("On", form);
        }

        // [SECTION] Sub-panels: a prefab for panel k (its component of class T) and the clones
        // its loads will answer; the answer is that component, for a test to give it fields.
        template<class T>
        Ref<T> ServePanel(int32_t k)
        {
            // The key must equal the path the loader is asked for, which arrives in lower case;
            // prefix, panel name and suffix are therefore joined first and lowered as a whole.
            const std::string path = std::string(hall_texts::kPanelPathPrefix) + hall_texts::kPanelNames[k] + hall_texts::kPanelSuffix;
            std::string lower = path;
            for (char& ch : lower)
                ch = (char)tolower((unsigned char)ch);
            GameObjectRef prefab = Engine().CreateGameObject(hall_texts::kPanelNames[k]);
            // Serving the same panel again replaces its prefab but queues one more clone, so the
            // number of ServePanel calls should match the number of loads a test expects.
            s_Prefabs[lower] = { prefab };
            GameObjectRef clone = Engine().CreateGameObject((std::string(hall_texts::kPanelNames[k]) + "(Clone)").c_str());
            Ref<T> panel = AddScriptTo<T>(clone);
            // The component is on the clone and not on the prefab, so the fields a test sets on
            // the returned panel are those the hall sees after its load. The clones of different
            // panels are queued under the same call name, so serve panels in the order in which
            // the hall will load them.
            fake_engine::Recorder().QueueObjectResult(kCloneSingle, clone.GetObject());
            return panel;
        }

        // The game info panel, alive and with what its show needs; the hall finds it made.
        Ref<game::MatchPanel> GameInfo()
        {
            Ref<game::MatchPanel> p = AddScript<game::MatchPanel>("GameInfo");
            GameObjectRef root = p->get_gameObject();
            p->root = root;
            p->infoPopup = Child("popup", root);
            p->statusText = AddScriptTo<MorvaEngine::UI::Text>(Child("status", root));
            p->tabToggles = Array<Ref<MorvaEngine::UI::Toggle>>::New(1);
            p->tabToggles->at(0) = AddScriptTo<MorvaEngine::UI::Toggle>(Child("toggle", root));
            p->tabs = Array<GameObjectRef>::New(4);
            for (int32_t i = 0; i < 4; ++i)
                p->tabs->at(i) = Child("tab", root);
            // The two lists hang on tabs 2 and 3, so the loop that fills the tabs array has to run
            // before these lines.
            p->prizeView = AddScriptTo<game::ListView>(Child("prizes", p->tabs->at(2)));
            p->scheduleView = AddScriptTo<game::ListView>(Child("schedule", p->tabs->at(3)));
            // The panel starts hidden, so a test can tell from its active state whether the hall
            // has shown it.
            root->SetActive(false);
            game::MatchPanel::instance = p;
            return p;
        }

        // [SECTION] Opening the hall
        void Attach()
        {
            // Start comes first because it fills controller->screen, which the next lines read.
            // The view is linked here, before Awake, so the screen can reach the controller's
            // references from its first hook on.
            controller->Start();
            Construct(controller->screen);
            screen = Cast<game::HallScreen>(controller->screen);
            screen->view = controller;
        }
        void Open()
        {
            // Kept apart from the hooks so that a caller can step in between: HallWebTest makes
            // the screen the coroutine runner after Attach and before Awake. Anything the entry
            // loads has to be served before this call.
            Attach();
            screen->Awake();
            screen->Start();
            screen->OnOpen();  // the entry
        }

        // A UI item of the hall named name (its first part the key), holding data.
        Ref<game::UiItem> Item(const std::string& name, Ref<System::Object> data = nullptr)
        {
            Ref<game::UiItem> item = AddScript<game::UiItem>(name.c_str());
            // Without data the item gets no ParamNode and its valueHolder is left unset, which is
            // a different case from a holder with a null value.
            if (data.Get() != nullptr)
            {
                item->valueHolder = AddScriptTo<game::ParamNode>(item->get_gameObject());
                item->valueHolder->value = data;
            }
            return item;
        }
        // The level-2 lines of the levelled log from now on (until the test ends).
        std::vector<std::string>& CaptureErrors()
        {
            // The returned reference is to the static list itself, so it grows as lines are
            // logged. A second call in the same test empties the list that the first caller still
            // holds.
            s_Errors.clear();
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) {
                if (level == 2)
                    s_Errors.push_back(Utf8(text));
            });
            return s_Errors;
        }
        std::string Notice() const
        {
            // Gives the latest text only: after "a" and then "b" the answer is "b". An empty list
            // gives "", so a notice with an empty text looks the same as none.
            Ref<game::NoticeService::TextList> shown = game::NoticeService::get_ShownTexts();
            return shown->get_Count() > 0 ? Utf8(shown->get_Item(shown->get_Count() - 1)) : "";
        }

        struct Prefab
        {
            GameObjectRef prefab;
        };
        // Static so that the capture-free log sink can reach it; the lines stay after a test until
        // CaptureErrors clears them.
        static inline std::vector<std::string> s_Errors;
        static inline std::map<std::string, Prefab> s_Prefabs;  // by the loader's lower-case path
        static inline Ref<game::VersionedFileCache> s_CacheBefore;
        static inline bool s_ServeSprites;                      // any other name loads s_Sprite
        static inline Ref<MorvaEngine::Sprite> s_Sprite;
        static inline GameObjectRef hall;
        static inline Ref<game::HallController> controller;
        static inline Ref<game::HallScreen> screen;
        static inline Ref<game::NoticeService> notices;
    };
}
