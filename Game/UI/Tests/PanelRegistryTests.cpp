// The panel registry: request and layout parsing, queueing one load at a time, binding (depth,
// host calls, open arguments, the mode-text stall, overflow), closing, layouts, panel
// actions (refusals, toggles, radio groups, replace, spawned batches), trees, the pointer,
// scene unloads, and the game's services on top (calls, keyed table, screen openers).
#include "Game/Tests/GameTestSupport.h"

#include <climits>
#include <string>
#include <vector>

#include "Game/Common/PanelView.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/PanelBase.h"
#include "Game/Common/PanelRegistry.h"
#include "Game/Common/PanelTexts.h"
#include "Game/Common/ScreenLoader.h"
#include "Game/UI/Tests/LeftRaycaster.h"
#include "Game/Tests/RecordingHost.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/EventSystems/Raycasters.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"

using namespace game_test;
using game::LayoutEntry;
using game::PanelAction;
using game::PanelBase;
using game::PanelRecord;
using game::PanelRegistry;
using game::PanelView;
using game::PanelViewGroup;
using MorvaEngine::GameObject;
using MorvaEngine::Vector2;
using Strings = std::vector<std::string>;

namespace registry_test
{
    // Counts its first shows and shows.
    class Screen final : public game::UiHandlerBase
    {
        // Two counters, because the first show calls both methods and a later show only OnShow; a
        // single counter could not tell a repeated first show from a plain one.
        QUORAX_CLASS(Screen, "", "RegistryTestScreen", game::UiHandlerBase)

    public:
        Screen() {}
        void OnFirstShow() override { ++firstShows; }
        void OnShow() override { ++shows; }
        int32_t firstShows;
        int32_t shows;
    };
}

QUORAX_REGISTER(registry_test::Screen, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(ui_test::LeftRaycaster, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using fake_engine::Recorder;
    constexpr const char* kDestroy = "MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)";
    constexpr const char* kUnload =
        "MorvaEngine.SceneManagement.SceneManager::UnloadSceneNameIndexInternal(System.String,System.Int32,System.Boolean,System.Boolean&)";
    constexpr const char* kUnloadUnused = "MorvaEngine.Resources::UnloadUnusedAssets()";

    // One line caught by the log sink; level 2 is what Errors counts as an error.
    struct LogLine
    {
        int32_t level;
        std::string text;
    };

    // The registry's panels, depth, host and listener are static, as are the settings changed
    // below. Each test therefore starts from the values SetUp gives and builds its views through
    // MakeView, which does not start them: a test calls Start itself, or has the host do the
    // binding.
    class PanelRegistryTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SpatialFakes::Get().Install();   // children, scales, anchored positions
            fake_engine::SettingsFakes::Get().Install();  // Resources
            // Objects created from here on get a RectTransform. Anchored and SetAnchored cast to
            // that type, so objects made before this line would not do for them.
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();  // UI objects
            // The width enters the expected values of the layout test, where the placement switch
            // subtracts it: 10 - 960 = -950.
            Engine().screenWidth = 960;
            Engine().screenHeight = 540;
            // With noHost false the mode text begins with 'f', without which no view binds.
            game::BaseFun::noHost = false;
            game::BaseFun::sharedLogLevel = 0;
            game::BundleManager::PlacementSwitch = false;
            game::BundleManager::autoUnload = false;
            // These references are static, so an object left by an earlier test would otherwise
            // still be there for the next handler.
            for (Ref<System::Object>& pending : game::UiHandlerBase::sharedRefs)
                pending = nullptr;
            game::UiHandlerBase::ClearFocus();
            s_Lines.clear();
            // The function captures nothing and writes to the static s_Lines, which is why that
            // list is not an ordinary member of the fixture. It was emptied just before, so a test
            // sees its own lines only.
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) { s_Lines.push_back({ level, Utf8(text) }); });
        }
        void TearDown() override
        {
            // The sink goes first, so nothing logged while the fakes are being reset is added to
            // s_Lines.
            game::LevelLog::sink = nullptr;
            Engine().transformClass = nullptr;
            fake_engine::SpatialFakes::Get().Reset();
            fake_engine::SettingsFakes::Get().Reset();
            GameTest::TearDown();
        }
        // A null text gives a null string reference, not an empty string.
        static Ref<System::String> S(const char* text) { return text != nullptr ? Ref<System::String>(QuoraxStringNew(text)) : Ref<System::String>(); }
        static Strings& Notes() { return RecordingHost::Notes(); }
        // The scene names the unloads received, from the first'th on.
        static Strings ScenesOf(const std::vector<fake_engine::RecordedCall>& calls, size_t first = 0)
        {
            Strings out;
            for (size_t i = first; i < calls.size(); ++i)
            {
                const std::string& args = calls[i].args;  // "\"name\", -1, true"
                // The name lies between the quotes. For "\"Hall\", -1, true" the comma is at 6, so
                // the text taken starts at 1 and is 6 - 2 = 4 characters long: Hall. A scene name
                // containing a comma would be cut short.
                out.push_back(args.substr(1, args.find(',') - 2));
            }
            return out;
        }
        // Counts the level 2 lines that contain part. Lines of other levels are passed over even
        // when the text matches, so a result of 0 does not mean that nothing was logged.
        static int32_t Errors(const std::string& part)
        {
            int32_t n = 0;
            for (const LogLine& line : s_Lines)
                n += line.level == 2 && line.text.find(part) != std::string::npos;
            return n;
        }
        // A view on an object named scene, with groups of the given sizes; group g's objects
        // are named "<scene>.g<g>.<i>", children of the view's object.
        Ref<PanelView> MakeView(const char* scene, std::initializer_list<int> groupSizes)
        {
            Ref<GameObject> root = Engine().CreateGameObject(scene);
            Ref<PanelView> view = AddScriptTo<PanelView>(root);
            view->Groups = Array<Ref<PanelViewGroup>>::New((int32_t)groupSizes.size());
            int g = 0;
            for (int size : groupSizes)
            {
                Ref<PanelViewGroup> group = New<PanelViewGroup>();
                group->Objects = Array<Ref<GameObject>>::New(size);
                for (int i = 0; i < size; ++i)
                    group->Objects->at(i) = Engine().CreateGameObject((std::string(scene) + ".g" + std::to_string(g) + "." + std::to_string(i)).c_str(), root);
                view->Groups->at(g++) = group;
            }
            return view;
        }
        static Vector2 Anchored(const Ref<GameObject>& object)
        {
            return Cast<MorvaEngine::RectTransform>(object->get_transform())->get_anchoredPosition();
        }
        static void SetAnchored(const Ref<GameObject>& object, Vector2 position)
        {
            Cast<MorvaEngine::RectTransform>(object->get_transform())->set_anchoredPosition(position);
        }
        // An action on its own object, sitting on view.
        Ref<PanelAction> MakeAction(const char* name, int32_t kind, Ref<PanelView> view)
        {
            // Without a view the action hangs under UiRoot, so a test that passes null and cares
            // about the parent has to set UiRoot first. The test goes through the engine's
            // conversion to bool, which is also false for a destroyed object.
            Ref<GameObject> parent = Object::op_Implicit(view) ? view->get_gameObject() : Ref<GameObject>(PanelRegistry::UiRoot);
            Ref<PanelAction> action = AddScriptTo<PanelAction>(Engine().CreateGameObject(name, parent));
            action->Kind = kind;
            action->View = view;
            return action;
        }
        using Object = MorvaEngine::Object;

        static inline std::vector<LogLine> s_Lines;
    };

    // [SECTION] Parsing
    TEST_F(PanelRegistryTest, LayoutTextsParseIntoEntries)
    {
        struct Case
        {
            const char* text;
            std::vector<LayoutEntry> entries;
        } cases[] = {
            { "2", { { 2, 0, 0, 0 } } },
            { "2$10$20", { { 2, 10, 20, 1 } } },
            { "2$10$20$2$9", { { 2, 10, 20, 2 } } },
            { "0#3$-1.5$4", { { 0, 0, 0, 0 }, { 3, -1.5f, 4, 1 } } },
            { "", {} },
            { "1##2", { { 1, 0, 0, 0 }, { 2, 0, 0, 0 } } },
        };
        for (const Case& c : cases)
        {
            Ref<Array<LayoutEntry>> layout = PanelRecord::ParseLayout(S(c.text));
            ASSERT_EQ(layout->get_Length(), (int32_t)c.entries.size()) << c.text;
            for (int32_t i = 0; i < layout->get_Length(); ++i)
            {
                const LayoutEntry& e = layout->at(i);
                EXPECT_EQ(e.GroupIndex, c.entries[i].GroupIndex) << c.text;
                EXPECT_EQ(e.X, c.entries[i].X) << c.text;
                EXPECT_EQ(e.Y, c.entries[i].Y) << c.text;
                EXPECT_EQ(e.Placement, c.entries[i].Placement) << c.text;
            }
        }
        // Each entry with a position is written to the error-level log.
        EXPECT_EQ(Errors(game::panel_texts::kLogLayoutX), 3);
        // An X without a Y raises when the missing field is read, and text that is no number
        // raises a format error, so a broken layout is not quietly turned into zeros.
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([] { PanelRecord::ParseLayout(S("2$10")); }));
        EXPECT_TRUE(Raises<System::FormatException>([] { PanelRecord::ParseLayout(S("x")); }));
        EXPECT_TRUE(Raises<System::FormatException>([] { PanelRecord::ParseLayout(S("1$a$2")); }));
    }

    // A request reads name*scene*layout*apply*raise. A flag that is absent counts as set, but one
    // that is present must be exactly "1": "yes" in the last place switches the depth raise off.
    // The name and scene of an empty request are empty strings, and its layout has no entries.
    TEST_F(PanelRegistryTest, SpecPartsGiveNameSceneLayoutAndFlags)
    {
        struct Case
        {
            const char* request;
            const char* name;
            const char* scene;
            int32_t entries;
            bool applies, raises;
        } cases[] = {
            { "A*SceneA", "A", "SceneA", 0, true, true },
            { "A*SceneA*1$5$6", "A", "SceneA", 1, true, true },
            { "A*SceneA*0*1*1", "A", "SceneA", 1, true, true },
            { "A*SceneA*0*0*1", "A", "SceneA", 1, false, true },
            { "A*SceneA*0*1*yes", "A", "SceneA", 1, true, false },
            { "A", "A", "", 0, true, true },
            { "", "", "", 0, true, true },
        };
        for (const Case& c : cases)
        {
            Ref<PanelRecord> record = New<PanelRecord>(S(c.request));
            EXPECT_EQ(Utf8(record->GetPart0()), c.name) << c.request;
            EXPECT_EQ(Utf8(record->GetPart1()), c.scene) << c.request;
            EXPECT_EQ(record->Layout->get_Length(), c.entries) << c.request;
            EXPECT_EQ(record->Part3Matches(), c.applies) << c.request;
            EXPECT_EQ(record->Part4Matches(), c.raises) << c.request;
            EXPECT_EQ(record->get_View().Get(), nullptr);
            EXPECT_EQ(record->get_Display().Get(), nullptr);
        }
        EXPECT_STREQ(game::panel_texts::kYes, "1");
        // The deployment's mode text lets panels bind.
        EXPECT_EQ(game::BaseFun::kModeTextHost[0], 'f');
    }

    // [SECTION] Queueing
    TEST_F(PanelRegistryTest, ASpecWithoutASceneIsRefusedAndAddsNothing)
    {
        Strings told;
        static Strings* s_Told;
        s_Told = &told;
        PanelRegistry::OpenListener = System::Action<Ref<System::String>>::Create([](Ref<System::String> request) { s_Told->push_back(Utf8(request)); });
        RecordingHost::Install(RecordingHost::kSameCall);
        EXPECT_EQ(PanelRegistry::Open(S("Lonely")).Get(), nullptr);
        EXPECT_EQ(PanelRegistry::Open(S("Lonely*")).Get(), nullptr);
        EXPECT_EQ(PanelRegistry::GetPanels()->get_Count(), 0);
        EXPECT_TRUE(Notes().empty());
        EXPECT_EQ(told, (Strings{ "Lonely", "Lonely*" }));
    }

    // State 0 is waiting, 1 loading and 2 bound. While one record is at 1 the others stay at 0,
    // and binding the first is what starts the next. With this host nothing binds inside Open, so
    // the states in between can be seen.
    TEST_F(PanelRegistryTest, PanelsLoadOneAtATimeInRequestOrder)
    {
        Ref<RecordingHost> host = RecordingHost::Install(RecordingHost::kNextFrame);
        Ref<PanelRecord> first = PanelRegistry::Open(S("A*SceneA"));
        Ref<PanelRecord> second = PanelRegistry::Open(S("B*bundle_B"));
        EXPECT_EQ(first->State, 1);
        EXPECT_EQ(second->State, 0);
        EXPECT_EQ(Notes(), (Strings{ "load SceneA 0" }));
        host->NextFrame();  // A binds; B starts loading, in mode 3 for its prefix
        EXPECT_EQ(first->State, 2);
        EXPECT_EQ(second->State, 1);
        EXPECT_EQ(Notes(), (Strings{ "load SceneA 0", "opened SceneA", "load bundle_B 3" }));
        host->NextFrame();
        EXPECT_EQ(second->State, 2);
        EXPECT_EQ(second->Depth, 2);
        // A record closed while loading lets the next one load.
        Ref<PanelRecord> third = PanelRegistry::Open(S("C*SceneC"));
        Ref<PanelRecord> fourth = PanelRegistry::Open(S("D*SceneD"));
        EXPECT_EQ(fourth->State, 0);
        // The record is looked up by its scene, not by its name. It leaves the list, which also
        // takes away the loading record that was holding D back.
        PanelRegistry::AbandonLoad(S("SceneC"));
        EXPECT_EQ(PanelRegistry::Find(S("C")).Get(), nullptr);
        EXPECT_EQ(Errors(game::panel_texts::kLogAbandoned), 1);
        EXPECT_EQ(third->State, 1);  // closed where it stood
        EXPECT_EQ(fourth->State, 0);  // AbandonLoad only closes
        // Open adds E and then starts the earliest waiting record, so this call loads D and not
        // the one it was given. Until some call like this one comes, D goes on waiting.
        PanelRegistry::Open(S("E*SceneE"));
        EXPECT_EQ(fourth->State, 1);
    }

    // This host makes and starts the view inside the load call. The record must therefore be
    // marked as loading before the host is asked; otherwise the view would find no record waiting
    // for it and would be destroyed as a stray. Open then returns a record that is already bound.
    TEST_F(PanelRegistryTest, AHostThatBindsInsideTheLoadSeesTheRecordLoading)
    {
        RecordingHost::Install(RecordingHost::kSameCall);
        Ref<PanelRecord> first = PanelRegistry::Open(S("A*SceneA"));
        Ref<PanelRecord> second = PanelRegistry::Open(S("B*SceneB"));
        EXPECT_EQ(first->State, 2);
        EXPECT_EQ(second->State, 2);
        EXPECT_EQ(first->Depth, 1);
        EXPECT_EQ(second->Depth, 2);
        EXPECT_EQ(Notes(), (Strings{ "load SceneA 0", "opened SceneA", "load SceneB 0", "opened SceneB" }));
    }

    // KeepMode decides what Close does. A kept panel is only hidden and its record stays in the
    // list, so a later Open of the same name finds it, shows it and returns null. A caller must
    // not take that null for a failure.
    TEST_F(PanelRegistryTest, OpeningAKeptPanelShowsItAgainInsteadOfAddingOne)
    {
        RecordingHost::Install(RecordingHost::kSameCall);
        Ref<PanelRecord> record = PanelRegistry::Open(S("Keep*SceneKeep"));
        Ref<PanelView> view = record->get_View();
        view->KeepMode = 1;
        // An index of -1 leaves Close to find the record itself; a caller that knows the position
        // can pass it.
        PanelRegistry::Close(record, -1);  // hidden by scale: it has no display
        EXPECT_EQ(view->get_transform()->get_localScale().x, 0.0f);
        EXPECT_EQ(PanelRegistry::GetPanels()->get_Count(), 1);
        EXPECT_EQ(Recorder().Count(kDestroy), 0u);
        EXPECT_EQ(PanelRegistry::Open(S("Keep*SceneKeep")).Get(), nullptr);
        EXPECT_EQ(view->get_transform()->get_localScale().x, 1.0f);
        EXPECT_EQ(PanelRegistry::GetPanels()->get_Count(), 1);
        // Not kept: a second record of the name.
        view->KeepMode = 0;
        // The first record is still in the list, but a panel that is not kept is no obstacle, so
        // two records now share one name.
        EXPECT_NE(PanelRegistry::Open(S("Keep*SceneKeep")).Get(), nullptr);
        EXPECT_EQ(PanelRegistry::GetPanels()->get_Count(), 2);

        // With a display behaviour (its canvas) the kept panel is hidden and shown by it.
        Ref<RecordingHost> host = Cast<RecordingHost>(PanelRegistry::Host);
        Ref<PanelView> shown = MakeView("SceneShown", {});
        Ref<MorvaEngine::Canvas> canvas = Cast<MorvaEngine::Canvas>(Engine().AddComponent(shown->get_gameObject(), ClassOf<MorvaEngine::Canvas>()));
        shown->KeepMode = 1;
        // The view must be prepared before Open, because this host binds during that call and
        // would otherwise come up with a view of its own, without the canvas.
        host->Prepare(shown);
        Ref<PanelRecord> displayed = PanelRegistry::Open(S("Shown*SceneShown"));
        ASSERT_EQ(displayed->get_View().Get(), shown.Get());
        EXPECT_EQ(displayed->get_Display().Get(), canvas.Get());
        PanelRegistry::Close(displayed, -1);
        // With a display only its enabled flag changes. The scale staying at 1 shows that the two
        // ways of hiding are alternatives and are not applied together.
        EXPECT_FALSE(canvas->get_enabled());
        EXPECT_EQ(shown->get_transform()->get_localScale().x, 1.0f);
        EXPECT_EQ(PanelRegistry::Open(S("Shown*SceneShown")).Get(), nullptr);
        EXPECT_TRUE(canvas->get_enabled());
    }

    // [SECTION] Binding
    TEST_F(PanelRegistryTest, AViewWithoutALoadingRecordIsDestroyedAndItsSceneUnloaded)
    {
        RecordingHost::Install(RecordingHost::kNever);
        Ref<PanelRecord> queued = PanelRegistry::Open(S("A*SceneA"));
        Ref<PanelView> stray = MakeView("Stray", {});
        stray->Start();
        EXPECT_EQ(Recorder().Count(kDestroy), 1u);
        EXPECT_EQ(ScenesOf(Recorder().Of(kUnload)), (Strings{ "Stray", "bundle_Stray", "Assets/Scenes/Stray" }));
        EXPECT_EQ(Errors(std::string(game::panel_texts::kLogNoLoading) + "Stray"), 1);
        EXPECT_EQ(stray->Record.Get(), nullptr);
        EXPECT_EQ(queued->State, 1);
        // A bound view is not bound again.
        Ref<PanelView> view = MakeView("SceneA", {});
        view->Start();
        // A second binding would raise the depth again, to 2. The counter still being 1 shows that
        // Start on a bound view does nothing.
        view->Start();
        EXPECT_EQ(view->Record.Get(), queued.Get());
        EXPECT_EQ(PanelRegistry::Depth, 1);
        // A null view has to be accepted without raising.
        PanelRegistry::AttachView(nullptr);
    }

    // A view with another view somewhere above it is neither bound nor destroyed. The check climbs
    // past the immediate parent, since Inner is under Holder, which has no view. It also does not
    // depend on the outer view being bound, as the inner ones are started here while screen has no
    // record yet.
    TEST_F(PanelRegistryTest, AViewInsideAnotherViewIsLeftToItsScreen)
    {
        RecordingHost::Install(RecordingHost::kNever);
        Ref<PanelRecord> queued = PanelRegistry::Open(S("A*SceneA"));
        Ref<PanelView> screen = MakeView("SceneA", {});
        // The screen's own panel (the hall's item panel), and one a level deeper.
        Ref<PanelView> part = AddScriptTo<PanelView>(Engine().CreateGameObject("ItemPanel", screen->get_gameObject()));
        Ref<PanelView> deeper = AddScriptTo<PanelView>(Engine().CreateGameObject("Inner", Engine().CreateGameObject("Holder", part->get_gameObject())));
        part->Start();
        deeper->Start();
        EXPECT_EQ(Recorder().Count(kDestroy), 0u);
        EXPECT_EQ(Errors(std::string(game::panel_texts::kLogNoLoading) + "ItemPanel"), 0);
        EXPECT_EQ(part->Record.Get(), nullptr);
        EXPECT_EQ(deeper->Record.Get(), nullptr);
        EXPECT_EQ(queued->State, 1);  // still waiting for its own view
        // Had an inner view taken the record, the outer one would now find none and be destroyed.
        screen->Start();
        EXPECT_EQ(screen->Record.Get(), queued.Get());
    }

    // Follows one binding from open arguments to first show. The host never binds, so the test can
    // fill in the record between Open and Start and then start the view itself.
    TEST_F(PanelRegistryTest, BindingGivesStateDepthHostCallsAndTheOpenArguments)
    {
        Ref<RecordingHost> host = RecordingHost::Install(RecordingHost::kNever);
        Ref<PanelView> view = MakeView("SceneA", { 1 });
        Ref<registry_test::Screen> screen = AddScriptTo<registry_test::Screen>(view->get_gameObject());
        view->Screen = screen;
        host->Prepare(view);
        Ref<System::Object> a = New<System::Object>(), b = New<System::Object>(), c = New<System::Object>(), d = New<System::Object>();
        PanelRegistry::SetOpenArguments(a, b, c, d);
        Ref<PanelRecord> record = PanelRegistry::Open(S("A*SceneA*0"));
        // It has to be set before Start: binding hands the payload to the host right after the
        // opened call and before the groups are switched.
        record->Payload = S("data");
        view->Start();
        EXPECT_EQ(record->State, 2);
        EXPECT_EQ(record->Depth, 1);
        EXPECT_EQ(PanelRegistry::Depth, 1);
        EXPECT_EQ(record->get_View().Get(), view.Get());
        EXPECT_EQ(view->Record.Get(), record.Get());
        EXPECT_EQ(screen->OpenArg1.Get(), a.Get());
        EXPECT_EQ(screen->OpenArg2.Get(), b.Get());
        // The last two arguments arrive crossed over: the third one given, c, ends in OpenArg4 and
        // the fourth, d, in OpenArg3. Callers of SetOpenArguments depend on this order.
        EXPECT_EQ(screen->OpenArg3.Get(), d.Get());
        EXPECT_EQ(screen->OpenArg4.Get(), c.Get());
        // Reset (group 0 off), then the record's layout on: group 0 shown, the screen shown.
        EXPECT_EQ(Notes(), (Strings{ "load SceneA 0", "opened SceneA", "payload SceneA", "shown SceneA.g0.0 off", "shown SceneA.g0.0 on" }));
        EXPECT_TRUE(view->Shown);
        EXPECT_TRUE(view->Groups->at(0)->On);
        EXPECT_EQ(screen->firstShows, 1);
        EXPECT_EQ(screen->shows, 1);
        // The view is on already, so this is on, off, on. The two calls with true take shows from
        // 1 to 3, the one with false adds nothing, and the first show is not repeated.
        PanelRegistry::ShowLayout(record, true);
        PanelRegistry::ShowLayout(record, false);
        PanelRegistry::ShowLayout(record, true);
        EXPECT_EQ(screen->firstShows, 1);
        EXPECT_EQ(screen->shows, 3);
        EXPECT_TRUE(view->Groups->at(0)->On);

        // A record that raises no depth takes the current one; one that shows no layout
        // stays reset.
        Ref<PanelRecord> flat = PanelRegistry::Open(S("F*SceneF*0*0*0"));
        Ref<PanelView> flatView = MakeView("SceneF", { 1 });
        flatView->Start();
        EXPECT_EQ(flat->Depth, 1);
        EXPECT_EQ(PanelRegistry::Depth, 1);
        EXPECT_FALSE(flatView->Shown);
        EXPECT_FALSE(flatView->Groups->at(0)->On);
    }

    // Start returns without binding as long as the mode text does not begin with 'f'. The record
    // stays at 1, and so it also holds back the one behind it. The view is not destroyed as a
    // stray, which means a later Start can still bind it.
    TEST_F(PanelRegistryTest, AModeTextNotBeginningWithFHoldsTheLoadAndIsLoggedOnce)
    {
        RecordingHost::Install(RecordingHost::kNever);
        game::BaseFun::noHost = true;  // the stand-alone mode text
        ASSERT_NE(Utf8(game::BaseFun::ModeText())[0], 'f');
        Ref<PanelRecord> first = PanelRegistry::Open(S("A*SceneA"));
        Ref<PanelRecord> second = PanelRegistry::Open(S("B*SceneB"));
        Ref<PanelView> view = MakeView("SceneA", {});
        view->Start();
        // The second attempt stalls in the same way but adds no log line, so a view that is
        // started repeatedly does not flood the log.
        view->Start();
        EXPECT_EQ(first->State, 1);
        EXPECT_EQ(second->State, 0);
        EXPECT_EQ(view->Record.Get(), nullptr);
        EXPECT_EQ(Errors(game::panel_texts::kLogModeStall), 1);
        game::BaseFun::noHost = false;
        // Nothing has to be opened again. The same view binds as soon as the mode text allows it,
        // and the waiting record starts to load in the same call.
        view->Start();
        EXPECT_EQ(first->State, 2);
        EXPECT_EQ(second->State, 1);
    }

    // The depth is raised with a checked addition, so INT32_MAX + 1 raises instead of wrapping to
    // a negative number that would put the panel below the rest. The counter keeps its value, and
    // the queue still moves on although the exception leaves Start.
    TEST_F(PanelRegistryTest, BindingAtTheLargestDepthRaisesAndTheNextRecordStillLoads)
    {
        RecordingHost::Install(RecordingHost::kNever);
        PanelRegistry::Depth = INT32_MAX;
        Ref<PanelRecord> first = PanelRegistry::Open(S("A*SceneA"));
        Ref<PanelRecord> second = PanelRegistry::Open(S("B*SceneB"));
        Ref<PanelView> view = MakeView("SceneA", {});
        EXPECT_EQ(RaisedMessage<System::OverflowException>([&] { view->Start(); }), "Arithmetic operation resulted in an overflow.");
        EXPECT_EQ(PanelRegistry::Depth, INT32_MAX);
        // The binding stopped where it raised: open, without a depth or its view.
        EXPECT_EQ(first->State, 2);
        EXPECT_EQ(first->Depth, 0);
        EXPECT_EQ(first->get_View().Get(), nullptr);
        EXPECT_EQ(second->State, 1);
        EXPECT_EQ(Notes().back(), "load SceneB 0");
    }

    // Opening and walking a tree both call on the host and do not check for null first.
    TEST_F(PanelRegistryTest, OperationsThatNeedTheHostRaiseWithoutOne)
    {
        PanelRegistry::Host = nullptr;
        EXPECT_TRUE(Raises<System::NullReferenceException>([] { PanelRegistry::Open(S("A*SceneA")); }));
        // The exception does not undo the queueing. The record stays in the list as loading, so
        // later ones would wait behind it.
        EXPECT_EQ(PanelRegistry::Find(S("A"))->State, 1);  // queued and marked before the host was asked
        Ref<System::Object> state;
        bool stop = false;
        EXPECT_TRUE(Raises<System::NullReferenceException>([&] { PanelRegistry::VisitTree(Engine().CreateGameObject("R"), state, stop, true, nullptr); }));
    }

    // [SECTION] Closing
    TEST_F(PanelRegistryTest, ClosingLowersTheDepthDestroysUnloadsAndReleasesAssets)
    {
        RecordingHost::Install(RecordingHost::kSameCall);
        game::BundleManager::autoUnload = true;  // a release without force then reaches the engine
        Ref<PanelRecord> a = PanelRegistry::Open(S("A*SceneA"));
        Ref<PanelRecord> b = PanelRegistry::Open(S("B*SceneB"));
        Ref<PanelRecord> c = PanelRegistry::Open(S("C*SceneC"));
        EXPECT_EQ(PanelRegistry::Depth, 3);
        PanelRegistry::Close(b, -1);  // not the topmost: the depth stays
        EXPECT_EQ(PanelRegistry::Depth, 3);
        EXPECT_EQ(Recorder().Count(kDestroy), 1u);
        EXPECT_EQ(ScenesOf(Recorder().Of(kUnload)), (Strings{ "SceneB", "bundle_SceneB", "Assets/Scenes/SceneB" }));
        EXPECT_EQ(Recorder().Count(kUnloadUnused), 1u);
        // B has left the list, so it now holds A and C, and C is at 1.
        PanelRegistry::Close(c, 1);  // at its index
        EXPECT_EQ(PanelRegistry::Depth, 1);
        PanelRegistry::Close(a, -1);
        EXPECT_EQ(PanelRegistry::Depth, -1);
        EXPECT_EQ(PanelRegistry::GetPanels()->get_Count(), 0);
        Ref<PanelRecord> next = PanelRegistry::Open(S("D*SceneD"));
        // The counter was at -1 and is raised by one. The first panel after everything has been
        // closed therefore gets 0, whereas the first one in a new registry gets 1.
        EXPECT_EQ(next->Depth, 0);
        // Without the automatic release the request asks the engine for nothing (no force).
        game::BundleManager::autoUnload = false;
        PanelRegistry::Close(next, -1);
        // Three closes ran with the automatic release on and made one engine call each. The fourth
        // ran with it off and adds none.
        EXPECT_EQ(Recorder().Count(kUnloadUnused), 3u);
    }

    // The default way tries the plain name, the bundle_ name and the Assets/Scenes/ path in turn,
    // since it does not know under which of them the scene was loaded. Failures are swallowed, as
    // at least two of the three are expected to fail.
    TEST_F(PanelRegistryTest, ScenesUnloadOnceByTheOldCallOrThriceByNameIgnoringFailures)
    {
        fake_engine::Forwarders().loadedScenes = { "bundle_Hall" };
        PanelRegistry::UnloadScene(S("Hall"));  // the first and third fail, quietly
        EXPECT_EQ(ScenesOf(Recorder().Of(kUnload)), (Strings{ "Hall", "bundle_Hall", "Assets/Scenes/Hall" }));
        EXPECT_TRUE(fake_engine::Forwarders().loadedScenes.empty());
        const size_t before = Recorder().Count(kUnload);
        // With this version set, a single call with the plain name is made instead, and its
        // failure is not swallowed.
        game::BaseFun::SetEngineVersionForTests(529);
        fake_engine::Forwarders().loadedScenes = { "Hall" };
        PanelRegistry::UnloadScene(S("Hall"));
        EXPECT_EQ(ScenesOf(Recorder().Of(kUnload), before), (Strings{ "Hall" }));
        // The call before has already unloaded Hall, so the same request now fails and the
        // engine's exception reaches the caller.
        EXPECT_TRUE(Raises<System::ArgumentException>([] { PanelRegistry::UnloadScene(S("Hall")); }));
    }

    // [SECTION] Layouts
    TEST_F(PanelRegistryTest, LayoutsPlaceSetOrAddAndTheSwitchMovesFromTheRightEdge)
    {
        RecordingHost::Install(RecordingHost::kNever);
        Ref<PanelView> view = MakeView("SceneL", { 1, 1, 1 });
        Ref<GameObject> g0 = view->Groups->at(0)->Objects->at(0), g1 = view->Groups->at(1)->Objects->at(0),
                        g2 = view->Groups->at(2)->Objects->at(0);
        struct Case
        {
            bool placementSwitch;
            Vector2 expected[3];
        } cases[] = {
            { false, { { 10, 20 }, { 8, 9 }, { 5, 5 } } },
            { true, { { 10 - 960.0f, 20 }, { 8, 9 }, { 5, 5 } } },
        };
        for (const Case& c : cases)
        {
            game::BundleManager::PlacementSwitch = c.placementSwitch;
            // Both cases use the same objects, and group 1 is moved relative to its position.
            // Without going back to (5, 5) the second case would start from (8, 9) and end at (11,
            // 13).
            for (const Ref<GameObject>& o : { g0, g1, g2 })
                SetAnchored(o, Vector2(5, 5));
            // Group 0 absolute, group 1 an offset, group 2 a placement that moves nothing.
            PanelRegistry::ApplyLayout(view, PanelRecord::ParseLayout(S("0$10$20#1$3$4$2#2$7$7$3")), true, false);
            for (int i = 0; i < 3; ++i)
            {
                const Vector2 at = Anchored(view->Groups->at(i)->Objects->at(0));
                EXPECT_EQ(at.x, c.expected[i].x) << i << c.placementSwitch;
                EXPECT_EQ(at.y, c.expected[i].y) << i << c.placementSwitch;
            }
        }
        EXPECT_TRUE(view->Shown);
        // Off: shown off, nothing moves.
        Notes().clear();
        // The third argument says on or off and the fourth asks for a reset. Only the group named
        // in the layout goes off, while the view as a whole counts as not shown. The x checked
        // below is what the last case, with the switch on, left behind.
        PanelRegistry::ApplyLayout(view, PanelRecord::ParseLayout(S("0$99$99")), false, false);
        EXPECT_EQ(Anchored(g0).x, 10 - 960.0f);
        EXPECT_FALSE(view->Shown);
        EXPECT_FALSE(view->Groups->at(0)->On);
        EXPECT_TRUE(view->Groups->at(1)->On);
        EXPECT_EQ(Notes(), (Strings{ "shown SceneL.g0.0 off" }));
        // A reset turns every group off; its entries are ignored.
        Notes().clear();
        // Group 9 does not exist and would raise if it were read. That this call passes shows that
        // a reset never looks at the entries, even though on is true.
        PanelRegistry::ApplyLayout(view, PanelRecord::ParseLayout(S("9")), true, true);
        EXPECT_EQ(Notes(), (Strings{ "shown SceneL.g0.0 off", "shown SceneL.g1.0 off", "shown SceneL.g2.0 off" }));
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(view->Groups->at(i)->On);
        // The view has groups 0 to 2, so index 3 raises instead of being skipped.
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { PanelRegistry::ApplyLayout(view, PanelRecord::ParseLayout(S("3")), true, false); }));
        PanelRegistry::ApplyLayout(nullptr, nullptr, true, false);  // no view: nothing
    }

    // [SECTION] Actions
    TEST_F(PanelRegistryTest, RefusedActionsLogAndChangeNothing)
    {
        RecordingHost::Install(RecordingHost::kSameCall);
        PanelRegistry::UiRoot = Engine().CreateGameObject("UiRoot");
        Ref<PanelRecord> open = PanelRegistry::Open(S("A*SceneA"));
        Ref<PanelAction> replace = MakeAction("Replace", PanelAction::kReplace, open->get_View());
        replace->StateMode = true;
        replace->States = S("0");
        Ref<PanelAction> close = MakeAction("Close", PanelAction::kClose, open->get_View());
        close->States = S("B*SceneB");
        Ref<PanelAction> inert = MakeAction("Inert", -1, open->get_View());
        inert->SpawnList = S("C*SceneC");
        Notes().clear();
        PanelRegistry::Execute(replace);
        PanelRegistry::Execute(close);
        PanelRegistry::Execute(inert);
        EXPECT_EQ(Errors(game::panel_texts::kLogRefusedReplace), 1);
        EXPECT_EQ(Errors(game::panel_texts::kLogRefusedClose), 1);
        EXPECT_EQ(PanelRegistry::GetPanels()->get_Count(), 1);
        EXPECT_TRUE(Notes().empty());
    }

    // The toggle keeps its state in two places: Spawned holds what it opened, and the group table
    // holds the action that is current for its name. Closing must clear both, or the third
    // execution would again try to close instead of opening.
    TEST_F(PanelRegistryTest, AToggleExecutedTwiceClosesWhatItOpened)
    {
        RecordingHost::Install(RecordingHost::kSameCall);
        PanelRegistry::UiRoot = Engine().CreateGameObject("UiRoot");
        Ref<PanelAction> toggle = MakeAction("Toggle", PanelAction::kToggle, nullptr);
        toggle->GroupName = S("menu");
        toggle->SpawnList = S("T*SceneT");
        PanelRegistry::Execute(toggle);
        ASSERT_NE(toggle->Spawned.Get(), nullptr);
        EXPECT_EQ(toggle->Spawned->get_Length(), 1);
        EXPECT_NE(PanelRegistry::Find(S("T")).Get(), nullptr);
        EXPECT_EQ(PanelRegistry::GetGroupCurrent()->get_Item(S("menu")).Get(), toggle.Get());
        PanelRegistry::Execute(toggle);
        EXPECT_EQ(PanelRegistry::Find(S("T")).Get(), nullptr);
        EXPECT_EQ(toggle->Spawned.Get(), nullptr);
        EXPECT_EQ(PanelRegistry::GetGroupCurrent()->get_Item(S("menu")).Get(), nullptr);
        // The action must still be a toggle after closing, as the next execution goes by its kind.
        EXPECT_EQ(toggle->Kind, PanelAction::kToggle);
        // A third time opens again.
        PanelRegistry::Execute(toggle);
        EXPECT_NE(PanelRegistry::Find(S("T")).Get(), nullptr);
    }

    // The group table decides what an execution does. When the action is current already, nothing
    // happens. When another one is current, that one is switched off first and the host is told of
    // both, as in "switched TabA TabB"; only then does the new one become current and spawn its
    // panels.
    TEST_F(PanelRegistryTest, ARadioGroupSwitchesFromOneActionToTheNext)
    {
        Ref<RecordingHost> host = RecordingHost::Install(RecordingHost::kSameCall);
        PanelRegistry::UiRoot = Engine().CreateGameObject("UiRoot");
        Ref<PanelView> pageView = MakeView("ScenePage", { 1 });
        Engine().SetParent(pageView->get_gameObject(), PanelRegistry::UiRoot);
        host->Prepare(pageView);
        // The layout 0 turns the page's only group on at binding. The state-mode member further
        // down counts as shown because of that.
        Ref<PanelRecord> page = PanelRegistry::Open(S("Page*ScenePage*0"));
        Ref<PanelView> view = page->get_View();
        Ref<PanelAction> a = MakeAction("TabA", PanelAction::kOpen, view);
        Ref<PanelAction> b = MakeAction("TabB", PanelAction::kOpen, view);
        a->GroupName = b->GroupName = S("tabs");
        a->SpawnList = S("PA*ScenePA");
        b->SpawnList = S("PB*ScenePB");
        Notes().clear();
        PanelRegistry::Execute(a);
        PanelRegistry::Execute(a);  // already current: nothing
        PanelRegistry::Execute(b);
        EXPECT_EQ(Notes(), (Strings{ "switched TabA null", "load ScenePA 0", "opened ScenePA", "spawned TabA", "switched TabA TabB",
                                     "switched TabB null", "load ScenePB 0", "opened ScenePB", "spawned TabB" }));
        // A's close closes its own panel's batch: Page belongs to none, so ScenePA stays.
        EXPECT_NE(PanelRegistry::Find(S("PA")).Get(), nullptr);
        EXPECT_EQ(PanelRegistry::GetGroupCurrent()->get_Item(S("tabs")).Get(), b.Get());
        EXPECT_EQ(a->Kind, PanelAction::kOpen);
        // A state-mode member shown on its panel is closed by a newcomer of its group.
        Ref<PanelAction> member = MakeAction("Member", PanelAction::kOpen, view);
        // This action is never executed, so the group table has no entry for modes. The newcomer
        // has to find it by its group name and by group 0 being on.
        member->StateMode = true;
        member->GroupName = S("modes");
        member->States = S("0");
        member->OffStates = S("0");
        Ref<PanelAction> newcomer = MakeAction("Newcomer", PanelAction::kOpen, view);
        newcomer->GroupName = S("modes");
        newcomer->SpawnList = S("N*SceneN");
        Notes().clear();
        PanelRegistry::Execute(newcomer);
        // The old member's group goes off before the newcomer is switched in and loads its panel.
        EXPECT_EQ(Notes(), (Strings{ "shown ScenePage.g0.0 off", "switched Newcomer null", "load SceneN 0", "opened SceneN", "spawned Newcomer" }));
    }

    // Closing from the end keeps the positions of the records still to be closed valid and takes
    // panels away from the top down. Only when the list is empty are the new panels spawned; in
    // the other order D would be closed as well.
    TEST_F(PanelRegistryTest, ReplaceClosesEveryRecordLastToFirst)
    {
        RecordingHost::Install(RecordingHost::kSameCall);
        PanelRegistry::Open(S("A*SceneA"));
        PanelRegistry::Open(S("B*SceneB"));
        PanelRegistry::Open(S("C*SceneC"));
        Ref<PanelAction> replace = MakeAction("Replace", PanelAction::kReplace, nullptr);
        replace->SpawnList = S("D*SceneD");
        const size_t before = Recorder().Count(kUnload);
        PanelRegistry::Execute(replace);
        Strings firsts;
        Strings scenes = ScenesOf(Recorder().Of(kUnload), before);
        // Each closed scene is recorded three times, with its plain name first, so every third
        // entry gives the order of closing.
        for (size_t i = 0; i < scenes.size(); i += 3)
            firsts.push_back(scenes[i]);
        EXPECT_EQ(firsts, (Strings{ "SceneC", "SceneB", "SceneA" }));
        ASSERT_EQ(PanelRegistry::GetPanels()->get_Count(), 1);
        EXPECT_EQ(Utf8(PanelRegistry::GetPanels()->get_Item(0)->GetPart0()), "D");
        // Closing everything took the counter to -1, and D raised it to 0.
        EXPECT_EQ(PanelRegistry::GetPanels()->get_Item(0)->Depth, 0);
    }

    // The list is split at /, and the batch comes back last to first. The three records share one
    // tag and one spawn group, which holds the owner passed in and the three pieces of the list.
    // This shared group is what makes them close together. The records have five parts although
    // the list gives two, because the missing ones are filled in.
    TEST_F(PanelRegistryTest, ASpawnedBatchComesBackReversedTaggedAndClosesTogether)
    {
        RecordingHost::Install(RecordingHost::kSameCall);
        PanelRegistry::Open(S("Hall*SceneHall"));
        Ref<System::Object> data = S("data");
        Ref<PanelRegistry::RecordList> batch = PanelRegistry::SpawnFromList(S("base"), S("X*SceneX/Y*SceneY/Z*SceneZ"), data, false);
        ASSERT_EQ(batch->get_Count(), 3);
        Strings names;
        for (int32_t i = 0; i < 3; ++i)
        {
            Ref<PanelRecord> r = batch->get_Item(i);
            names.push_back(Utf8(r->GetPart0()));
            EXPECT_EQ(Utf8(r->Tag), "X1");
            EXPECT_EQ(r->SpawnGroup->owner.Get(), data.Get());
            EXPECT_EQ(r->SpawnGroup->parts->get_Length(), 3);
            EXPECT_EQ(r->parts->get_Length(), 5);
        }
        EXPECT_EQ(names, (Strings{ "Z", "Y", "X" }));
        // A close action on one of them closes the batch.
        Ref<PanelAction> close = MakeAction("CloseY", PanelAction::kClose, batch->get_Item(1)->get_View());
        PanelRegistry::Execute(close);
        ASSERT_EQ(PanelRegistry::GetPanels()->get_Count(), 1);
        EXPECT_EQ(Utf8(PanelRegistry::GetPanels()->get_Item(0)->GetPart0()), "Hall");
        // A list piece without a * has no scene field to read, and reading it raises. Only lists
        // made from states may leave it out.
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([] { PanelRegistry::SpawnFromList(S("b"), S("Only"), nullptr, false); }));
    }

    // With a name and a scene alone the piece keeps its own name. As soon as a layout follows, the
    // record takes the base name. From states, the host turns Tab into "TabScene*2", which gives
    // scene TabScene and layout 2. A 0 behind it becomes the apply part, and a missing flag is
    // written out as 1.
    TEST_F(PanelRegistryTest, SpawnedSpecsReadBackIntoTheirParts)
    {
        Ref<RecordingHost> host = RecordingHost::Install(RecordingHost::kNever);
        host->resolveSuffix = S("Scene*2");  // a host resolves a state's name to its scene and layout
        struct Case
        {
            const char* list;
            bool fromStates;
            const char* parts;  // name|scene|layout|apply|raise
        } cases[] = {
            { "X*SceneX", false, "X|SceneX||1|1" },
            { "X*SceneX*2$1$1*0", false, "base|SceneX|2$1$1|0|1" },
            { "X*SceneX*1", false, "base|SceneX|1|1|1" },
            { "Tab*0", true, "base|TabScene|2|0|1" },
            { "Tab", true, "base|TabScene|2|1|1" },
        };
        for (const Case& c : cases)
        {
            PanelRegistry::ResetForTests();
            // Assigned after the reset, because spawning opens panels and that raises without a
            // host.
            PanelRegistry::Host = host;
            Ref<PanelRegistry::RecordList> batch = PanelRegistry::SpawnFromList(S("base"), S(c.list), nullptr, c.fromStates);
            ASSERT_EQ(batch->get_Count(), 1) << c.list;
            std::string joined;
            Ref<Array<Ref<System::String>>> parts = batch->get_Item(0)->parts;
            for (int32_t i = 0; i < parts->get_Length(); ++i)
                joined += (i ? "|" : "") + Utf8(parts->at(i));
            EXPECT_EQ(joined, c.parts) << c.list;
        }
    }

    // [SECTION] Trees and the pointer
    TEST_F(PanelRegistryTest, TheTreeVisitLeavesALevelWhereTheHostStops)
    {
        Ref<RecordingHost> host = RecordingHost::Install(RecordingHost::kNever);
        host->stopName = S("Stop");
        Ref<GameObject> root = Engine().CreateGameObject("Root");
        Ref<GameObject> a = Engine().CreateGameObject("A", root);
        Engine().CreateGameObject("A1", a);
        Ref<GameObject> stop = Engine().CreateGameObject("Stop", a);
        Engine().CreateGameObject("Below", stop);
        Engine().CreateGameObject("A3", a);
        Engine().CreateGameObject("B", root);
        Ref<System::Object> state;
        bool stopped = false;
        PanelRegistry::VisitTree(root, state, stopped, true, nullptr);
        // Stop leaves A's level; Root's level looks at the flag after B's visit only.
        EXPECT_EQ(Notes(), (Strings{ "visit Root", "visit A", "visit A1", "visit Stop", "visit B" }));
        EXPECT_EQ(state.Get(), stop.Get());
        Notes().clear();
        stopped = false;
        // With false in the fourth argument the starting object itself is not visited and the walk
        // begins with its children. The flag is passed by reference, so it was set back to false
        // first.
        PanelRegistry::VisitTree(a, state, stopped, false, nullptr);
        EXPECT_EQ(Notes(), (Strings{ "visit A1", "visit Stop" }));
        Notes().clear();
        PanelRegistry::VisitTree(nullptr, state, stopped, true, nullptr);
        EXPECT_TRUE(Notes().empty());
        // The path starts at the topmost object and has a slash after the last name too, so a name
        // can be appended to it directly.
        EXPECT_EQ(Utf8(PanelRegistry::GetPath(stop)), "Root/A/Stop/");
        EXPECT_EQ(Utf8(PanelRegistry::GetPath(root)), "Root/");
    }

    // The raycaster hits at x 50 and misses at x 500, and key 323 is the button PollMouse reads. A
    // press is reported only when both hold, pressed and over the UI, and only then is the focus
    // cleared. Without an event system the pointer is over nothing, and no exception is raised.
    TEST_F(PanelRegistryTest, ThePointerIsOverTheUiOnlyWhereARaycasterHits)
    {
        using MorvaEngine::EventSystems::EventSystem;
        EXPECT_FALSE(PanelRegistry::IsPointerOverUi());  // no event system
        EXPECT_EQ(PanelRegistry::RaycastPointer().Get(), nullptr);
        Ref<EventSystem> system = AddScript<EventSystem>("EventSystem");
        EventSystem::set_current(system);
        Ref<ui_test::LeftRaycaster> raycaster = AddScript<ui_test::LeftRaycaster>("Canvas");
        raycaster->Enable();
        Ref<MorvaEngine::GameObject> target = Engine().CreateGameObject("Focused");
        game::UiHandlerBase::SetFocus(target);
        // Pressed over empty screen: false, the target stays.
        Engine().mousePosition[0] = 500;
        Engine().keysDown.set(323);
        EXPECT_FALSE(PanelRegistry::IsPointerOverUi());
        EXPECT_FALSE(PanelRegistry::PollMouse(false));
        EXPECT_NE(game::UiHandlerBase::focusNames.Get(), nullptr);
        // Over the UI but not pressed: false.
        Engine().mousePosition[0] = 50;
        Engine().keysDown.reset();
        EXPECT_TRUE(PanelRegistry::IsPointerOverUi());
        EXPECT_FALSE(PanelRegistry::PollMouse(false));
        // Pressed over the UI: true, and the target is cleared.
        Engine().keysDown.set(323);
        EXPECT_TRUE(PanelRegistry::PollMouse(false));
        EXPECT_EQ(game::UiHandlerBase::focusNames.Get(), nullptr);
        // Release: the button's up state alone.
        EXPECT_FALSE(PanelRegistry::PollMouse(true));
        Engine().keysUp.set(323);
        EXPECT_TRUE(PanelRegistry::PollMouse(true));
        raycaster->Disable();
        // The current event system is static, so the test takes its own back out before the
        // fixture goes on.
        EventSystem::set_current(nullptr);
    }

    // The panels have depths 1 and 2 and the counter is 2, so only the action on the upper one is
    // on top.
    TEST_F(PanelRegistryTest, IsOnTopComparesTheViewsRecordDepthWithTheCounter)
    {
        RecordingHost::Install(RecordingHost::kSameCall);
        Ref<PanelRecord> lower = PanelRegistry::Open(S("Lower*SceneLower"));
        Ref<PanelRecord> upper = PanelRegistry::Open(S("Upper*SceneUpper"));
        EXPECT_FALSE(PanelRegistry::IsOnTop(MakeAction("OnLower", PanelAction::kOpen, lower->get_View())));
        EXPECT_TRUE(PanelRegistry::IsOnTop(MakeAction("OnUpper", PanelAction::kOpen, upper->get_View())));
        // An item's panel: none is not on top; a panel without a record has depth 0.
        Ref<game::UiItem> item = AddScript<game::UiItem>("Item");
        EXPECT_FALSE(PanelRegistry::IsOnTop(item));
        item->ownerPanel = AddScript<PanelBase>("Loose");
        EXPECT_FALSE(PanelRegistry::IsOnTop(item));
        PanelRegistry::Close(upper, -1);
        PanelRegistry::Close(lower, -1);
        // The loose panel's depth of 0 is compared with a counter of -1. The two are not equal and
        // the answer is still true, so a depth above the counter counts as on top as well.
        EXPECT_TRUE(PanelRegistry::IsOnTop(item));  // depth -1
    }

    // A screen's sub-panel made under its scene's view (the hall's sub-panels under PanelRoot)
    // starts without a record: the registry leaves it, neither bound nor destroyed.
    TEST_F(PanelRegistryTest, ASubPanelMadeUnderABoundViewIsLeftAlone)
    {
        RecordingHost::Install(RecordingHost::kNever);
        Ref<PanelView> owner = MakeView("SceneA", {});
        Ref<PanelRecord> record = PanelRegistry::Open(S("A*SceneA"));
        owner->Start();
        ASSERT_EQ(owner->Record.Get(), record.Get());
        Ref<GameObject> holder = Engine().CreateGameObject("PanelRoot", owner->get_gameObject());
        Ref<PanelBase> child = AddScriptTo<PanelBase>(Engine().CreateGameObject("HallPanel0(Clone)", holder));
        child->Start();
        EXPECT_EQ(child->Record.Get(), nullptr);
        EXPECT_EQ(Recorder().Count(kDestroy), 0u);
        EXPECT_EQ(Errors(std::string(game::panel_texts::kLogNoLoading) + "HallPanel0(Clone)"), 0);
    }

    // At level 0 nothing is written, and opening the panel logs nothing either, so the list is
    // still empty. At level 1 there is a summary line and then one line per record. The gap after
    // "A|SceneA|" is the layout, which this request does not have.
    TEST_F(PanelRegistryTest, DumpStateListsTheRecordsAtDebugLevelOne)
    {
        RecordingHost::Install(RecordingHost::kSameCall);
        PanelRegistry::Open(S("A*SceneA"))->Tag = S("t");
        PanelRegistry::DumpState(S("quiet"));
        EXPECT_TRUE(s_Lines.empty());
        game::BaseFun::sharedLogLevel = 1;
        PanelRegistry::DumpState(S("now"));
        ASSERT_EQ(s_Lines.size(), 2u);
        EXPECT_EQ(s_Lines[0].text, "PanelRegistry: now records 1 depth 1");
        EXPECT_EQ(s_Lines[1].text, "A|SceneA| state 2 depth 1 tag t");
    }

    // [SECTION] The game's services on top
    TEST_F(PanelRegistryTest, ACallGoesToTheRecordNamedLikeItsTarget)
    {
        RecordingHost::Install(RecordingHost::kNever);
        Ref<PanelRecord> record = PanelRegistry::Open(S("Mall*SceneMall"));
        Ref<Array<Ref<System::Object>>> arguments = Array<Ref<System::Object>>::New(1);
        PanelRegistry::SendCall(Engine().CreateGameObject("Mall"), S("Refresh"), arguments);
        EXPECT_EQ(Utf8(record->Tag), "Refresh");
        EXPECT_EQ(record->Payload.Get(), arguments.Get());
        PanelRegistry::SendCall(Engine().CreateGameObject("Hall"), S("Other"), nullptr);  // no record: nothing
        EXPECT_EQ(Utf8(record->Tag), "Refresh");
    }

    // The key is name and suffix joined, so "seat" with "_1" and "seat_" with "1" both give seat_1
    // and the later record replaces the earlier. A missing key gives null and does not raise.
    TEST_F(PanelRegistryTest, TheKeyedTableHoldsOneRecordPerKey)
    {
        Ref<game::KeyedRecord> first = New<game::KeyedRecord>();
        first->name = S("seat");
        first->suffix = S("_1");
        game::GameUi::RegisterByKey(first);
        EXPECT_EQ(PanelRegistry::GetKeyed(S("seat_1")).Get(), first.Get());
        Ref<game::KeyedRecord> second = New<game::KeyedRecord>();
        second->name = S("seat_");
        second->suffix = S("1");
        game::GameUi::RegisterByKey(second);  // the same key: replaced
        EXPECT_EQ(PanelRegistry::GetKeyed(S("seat_1")).Get(), second.Get());
        EXPECT_EQ(PanelRegistry::Keyed()->get_Count(), 1);
        EXPECT_EQ(PanelRegistry::GetKeyed(S("seat_2")).Get(), nullptr);
    }

    // An item's request is the name of its object and a loader's is its screenName; a negative
    // index or mode makes the call do nothing. The host never binds, so the opened records stay in
    // the list in request order and can be read back at the end.
    TEST_F(PanelRegistryTest, TheScreenOpenersOpenSpecsAndANegativeModeOpensNothing)
    {
        RecordingHost::Install(RecordingHost::kNever);
        Ref<game::UiItem> item = AddScript<game::UiItem>("Shop*SceneShop");
        item->index = -1;
        PanelRegistry::OpenScreen(item);
        item->index = 0;
        PanelRegistry::OpenScreen(item);
        Ref<game::ScreenLoader> loader = AddScript<game::ScreenLoader>("Loader");
        loader->screenName = S("Hall*SceneHall");
        loader->mode = -1;
        PanelRegistry::OpenScreen(loader);
        loader->mode = 2;
        GameLogCapture log;
        PanelRegistry::OpenScreen(loader);
        EXPECT_TRUE(log.Contains("Hall"));
        PanelRegistry::OpenPath(S("ui_"), S("Main/Lobby//Rooms"), S("*panel"), -1);
        // The path is split at / and empty pieces are dropped. Each remaining piece is put between
        // prefix and suffix: "ui_" + "Main" + "*panel" is a request for ui_Main in scene panel. An
        // empty path, as in the next call, therefore opens nothing.
        PanelRegistry::OpenPath(S("ui_"), S("Main/Lobby//Rooms"), S("*panel"), 1);
        PanelRegistry::OpenPath(S("ui_"), S(""), S(""), 1);
        // Open itself refuses a request without a scene, so here the name has to be given as the
        // scene as well, which makes ui/Bare appear twice in the result.
        PanelRegistry::OpenPath(S("ui/"), S("Bare"), S(""), 1);  // a bare name: its own scene
        Strings requests;
        for (int32_t i = 0; i < PanelRegistry::GetPanels()->get_Count(); ++i)
        {
            Ref<PanelRecord> r = PanelRegistry::GetPanels()->get_Item(i);
            requests.push_back(Utf8(r->GetPart0()) + "|" + Utf8(r->GetPart1()));
        }
        EXPECT_EQ(requests, (Strings{ "Shop|SceneShop", "Hall|SceneHall", "ui_Main|panel", "ui_Lobby|panel", "ui_Rooms|panel", "ui/Bare|ui/Bare" }));
    }
}
