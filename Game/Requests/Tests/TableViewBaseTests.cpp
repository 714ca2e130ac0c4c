// The table view base: the shared click handling, the tip and its settings file, the four
// handlers of InitView, card placement, the banner names, seat counts and the per-seat arrays,
// and the seat variants.
#include "Game/Tests/GameTestSupport.h"
#include "Game/Tests/SceneProbe.h"

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "Game/Common/AssetLoader.h"
#include "Game/Common/AssetNames.h"
#include "Game/Tests/CallLog.h"
#include "Game/Common/CardItem.h"
#include "Game/Common/ConfigTable.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/ListComponent.h"
#include "Game/Common/ListView.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Requests/TableRulesBase.h"
#include "Game/Common/TimedSignalComponent.h"
#include "Game/Common/Tween.h"
#include "Game/Session/SeatViewGroup.h"
#include "Platform/ClassLibrary/Collections/ArrayList.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/Tests/Support/SoundRig.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/TableViewBase.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace table_view_base_tests
{

using namespace game_test;
using game::GameSound;
using game::TableViewBase;
using game::UiItem;

namespace view_test
{
    // Records the games' hooks.
    class RecordingView : public game::TableViewBase
    {
        QUORAX_CLASS(RecordingView, "", "ViewTestRecordingView", game::TableViewBase)

    public:
        // "leave", with the click sounds played before it.
        void LeaveFromMenu() override
        {
            // The play count is read at the moment the hook runs, so the logged text proves the
            // order. A click sound that played first gives "leave after 1 clicks", while a sound
            // played only after the hook would give 0. A null source also counts as 0.
            const int32_t plays = clickSource.Get() != nullptr ? fake_engine::AudioSourceOf(clickSource.GetObject()).plays : 0;
            game_test::CallLog::Add(System::String::Concat(QUORAX_STR("leave after "), System::ToString(plays), QUORAX_STR(" clicks")));
        }
        // Static, so one source serves every RecordingView, including the ones a test adds itself.
        // SetUp points it at the rig's first effect source and TearDown clears it before the rig
        // goes away.
        static inline Ref<MorvaEngine::AudioSource> clickSource;
        void ItemActionA(Ref<game::UiItem>) override { game_test::CallLog::Add(QUORAX_STR("action A")); }
        void ItemActionB(Ref<game::UiItem>) override { game_test::CallLog::Add(QUORAX_STR("action B")); }
        int32_t SeatCount() override { return seats; }
        // A plain field, so a test can change the answer of SeatCount between two reads and see
        // which results were kept from the first.
        int32_t seats = 4;
    };

    // Counts the asks for its game key.
    class KeyedRules : public game::TableRulesBase
    {
        QUORAX_CLASS(KeyedRules, "", "ViewTestKeyedRules", game::TableRulesBase)

    public:
        Ref<System::String> GameKey() override
        {
            // Counting is the only trace a call leaves here. RulesHook is called without looking
            // at a result, so its test checks this number instead.
            ++asked;
            return QUORAX_STR("keyed");
        }
        int32_t asked = 0;
    };
}
QUORAX_REGISTER(view_test::RecordingView, "GameTests.dll")
{
    QUORAX_CONSTRUCTOR();
}
QUORAX_REGISTER(view_test::KeyedRules, "GameTests.dll")
{
    QUORAX_CONSTRUCTOR();
}

namespace
{
    using view_test::RecordingView;
    using Strings = std::vector<std::string>;
    using fake_engine::Recorder;

    // A null text becomes a null reference, not an empty string. Item relies on this to build an
    // item whose actionName is really missing.
    Ref<System::String> S(const char* text) { return text != nullptr ? Ref<System::String>(QuoraxStringNew(text)) : Ref<System::String>(); }
    // Each name the resource loader was asked for, in order, hits and misses alike, except the
    // click sound. Tests read the sprite a click chose from here, because the sprites themselves
    // are not served and the load finds nothing.
    Strings s_SpriteLoads;
    // The click sound's name in the form the loader receives it, which may differ from
    // kClickSound. The loader callback compares against it to keep the sound out of s_SpriteLoads.
    std::string s_ClickAsset;
    // What the fake resource loader can serve, by resolved name. A name that is not in the map
    // loads as null, so a test makes a prefab available by adding it and provokes a miss by
    // leaving it out.
    std::map<std::string, Ref<MorvaEngine::Object>> s_Assets;
    // The recorder's key for the engine's clone call. A test sets the result under this key to an
    // object it prepared, and the code under test then receives that object as its clone.
    constexpr const char* kCloneSingle = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";

    // The index follows launch order within a test, so 0 is the first tween started. Tweens are
    // only recorded and never run, which is why the tests call completion methods by hand.
    Ref<TweenCall> TweenAt(int32_t index) { return LaunchedTween(index); }
    // A key the tween was started without reads as null. Tests use this to show that no completion
    // was set.
    Ref<System::Object> Arg(const Ref<TweenCall>& call, const char* key) { return call->arguments->get_Item(S(key)); }
    float FloatArg(const Ref<TweenCall>& call, const char* key) { return Unbox<float>(Arg(call, key)); }
    int32_t IntArg(const Ref<TweenCall>& call, const char* key) { return Unbox<int32_t>(Arg(call, key)); }
    std::string TextArg(const Ref<TweenCall>& call, const char* key) { return Utf8(Cast<System::String>(Arg(call, key))); }

    // Gives each test a fresh view with a tip, a rules object, a click sound that can be counted,
    // a loader that serves only s_Assets and a settings folder of its own. Much of what the view
    // touches is static, so TearDown has to undo in the globals whatever SetUp or a test put
    // there, or the next test would start with it.
    class TableViewBaseTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SpatialFakes::Get().Install();
            char pattern[] = "/tmp/morva-tableview-XXXXXX";
            // mkdtemp writes the unique name into the buffer it is given, so pattern has to be a
            // writable array and may be copied into m_Folder only after the call.
            ASSERT_NE(mkdtemp(pattern), nullptr);
            m_Folder = pattern;
            // Sends the settings file into the temporary folder. SettingsPath builds its path from
            // the same folder, so the tests and the view look at one file.
            Recorder().SetObjectResult("MorvaEngine.Application::get_persistentDataPath()", S(m_Folder.c_str()).GetObject());
            s_SpriteLoads.clear();
            s_Assets.clear();
            game_test::CallLog::Clear();
            // The callback captures nothing and works on the file's statics, which is why SetUp
            // has to empty s_SpriteLoads and s_Assets for each test. It notes the name first and
            // then answers from the map, so misses are recorded too.
            game::BundleManager::resourceLoader = game::ResourceLoader::Create([](int32_t, Ref<System::String> name, Ref<System::String>, Ref<System::String>) {
                auto found = s_Assets.find(Utf8(name));
                if (Utf8(name) != s_ClickAsset)  // the click sound is not a sprite
                    s_SpriteLoads.push_back(Utf8(name));
                return found != s_Assets.end() ? found->second : Ref<MorvaEngine::Object>();
            });
            soundRig = std::make_unique<SoundRig>(4);
            click = SoundRig::ServeClip(TableViewBase::kClickSound);
            Ref<System::String> clickName = S(TableViewBase::kClickSound);
            // Rewrites clickName in place to the name the loader will be asked for, so it has to
            // run before the name is stored. With the unresolved name, the callback would neither
            // serve the clip nor keep it out of the sprite names.
            game::AssetLoader::ResolveName(clickName, game::GameSound::kClipKind);
            s_ClickAsset = Utf8(clickName);
            s_Assets[s_ClickAsset] = click;
            game::BundleManager::loadMode = 0;  // the resource loader serves
            RecordingView::clickSource = soundRig->Effect(0);
            // The root is a singleton that may still exist from before, so it is added only when
            // there is none. Awake is called here by hand.
            if (game::GameRoot::get_Instance().Get() == nullptr)
                AddScript<game::GameRoot>("Root")->Awake();
            // These four callbacks are global. Starting with all of them null lets Registered tell
            // what the view itself did.
            game::GameBase::tableQueryCallback = nullptr;
            game::GameBase::finishCallback = nullptr;
            game::TimedSignalComponent::Began.Clear();
            game::TimedSignalComponent::Ended.Clear();
            rules = New<game::TableRulesBase>();
            game::TableRulesBase::SetCurrent(rules);
            view = AddScript<RecordingView>("Table");
            view->tipHost = Engine().CreateGameObject("TipHost");
            tip = Engine().CreateGameObject("Tip");
            Ref<game::TipComponent> tips = AddScriptTo<game::TipComponent>(view->tipHost);
            // The tip sits in element 1 and element 0 stays null. The view reaches the tip through
            // this component on tipHost, so moving it to another index would leave the tests
            // watching an object the view does not touch.
            tips->elements = Array<Ref<MorvaEngine::GameObject>>::New(2);
            tips->elements->at(1) = tip;
            AddScriptTo<game::TimedSignalComponent>(view->tipHost);
        }
        void TearDown() override
        {
            // Clears the statics first, while the objects behind them still exist. The references
            // to the clip and its source are dropped before the rig that made them, and the base
            // class tears down last because SetUp started it first.
            game::TableRulesBase::SetCurrent(nullptr);
            game::GameBase::registrationCount = 0;
            game::GameBase::current = nullptr;
            game::GameBase::tableQueryCallback = nullptr;
            game::GameBase::finishCallback = nullptr;
            game::TimedSignalComponent::Began.Clear();
            game::TimedSignalComponent::Ended.Clear();
            game::BundleManager::resourceLoader = nullptr;
            s_Assets.clear();
            RecordingView::clickSource = nullptr;
            click = nullptr;
            soundRig.reset();
            game::SessionController::Instance = nullptr;
            // Rooms and sessions are set by the seat count tests only, yet they are cleared for
            // all of them, because a leftover room or seated flag would change what
            // GetRoomSeatCount reads.
            game::RoomSession::get_Instance()->CurrentRoom = nullptr;
            fake_engine::SpatialFakes::Get().Reset();
            system(("rm -rf '" + m_Folder + "'").c_str());
            GameTest::TearDown();
        }
        // Builds an item as OnClick expects it: an image on the same object to take a sprite, and
        // the key as actionName. Without firstParameter the parameters array is left as a new item
        // has it, so that path differs from an array holding a null.
        Ref<UiItem> Item(const char* key, const char* firstParameter = nullptr)
        {
            Ref<UiItem> item = AddScript<UiItem>("Item");
            item->image = AddScriptTo<MorvaEngine::UI::Image>(item->get_gameObject());
            item->actionName = S(key);
            if (firstParameter != nullptr)
            {
                item->parameters = Array<Ref<System::String>>::New(1);
                item->parameters->at(0) = S(firstParameter);
            }
            return item;
        }
        static Strings Calls()
        {
            return game_test::CallLog::Calls();
        }
        std::string SettingsPath() const { return m_Folder + TableViewBase::kSettingsFile; }
        // Looks at the disk and not at the view, so it is true as soon as the file exists,
        // whatever it contains.
        bool SettingsWritten() const
        {
            struct stat info;
            return stat(SettingsPath().c_str(), &info) == 0;
        }
        // A missing file reads as empty text, so a search in the result fails in the test instead
        // of raising here.
        std::string SettingsText() const
        {
            std::ifstream in(SettingsPath());
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the view reads it. An existing file is replaced, not extended.
        void WriteSettings(const std::string& text) const { std::ofstream(SettingsPath()) << text; }
        // The sprite name last asked for (a miss is asked again in the kind-2 form).
        static std::string LastSprite()
        {
            if (s_SpriteLoads.empty())
                return "";
            // Undoes the second form of a missed name. If "X" is not found, the loader is next
            // asked for this prefix and marker followed by "X", and the test still wants "X".
            const std::string retry = Utf8(game::AssetLoader::get_KindTwoPrefix()) + game::asset_names::kKindTwoMarker;
            const std::string& last = s_SpriteLoads.back();
            // rfind with start position 0 can match only at the very beginning, so this is a test
            // for a leading retry. A name that merely contains the text further on is returned
            // whole.
            return last.rfind(retry, 0) == 0 ? last.substr(retry.size()) : last;
        }
        bool Registered() const
        {
            // True when at least one of the four is set. A false result therefore proves that all
            // are clear, while a true one does not prove that all are registered; the test without
            // a settings file checks them one by one.
            return game::GameBase::tableQueryCallback.Get() != nullptr || game::GameBase::finishCallback.Get() != nullptr ||
                   game::TimedSignalComponent::Began.Get().Get() != nullptr || game::TimedSignalComponent::Ended.Get().Get() != nullptr;
        }

        std::string m_Folder;
        Ref<game::TableRulesBase> rules;
        Ref<RecordingView> view;
        Ref<MorvaEngine::GameObject> tip;
        // Takes the plays, so each call counts only the clicks since the one before. That is why
        // two checks in one test can both expect 1.
        int32_t Clicks() { return soundRig->TakeEffectPlays(click); }

        // Held by pointer so that SetUp can build it after the engine fakes are in place and
        // TearDown can end it before they are taken down.
        std::unique_ptr<SoundRig> soundRig;
        Ref<MorvaEngine::AudioClip> click;
    };

    // [SECTION] Clicks
    TEST_F(TableViewBaseTest, TheSoundComesFirstAndAClickTheMenuTakesChangesNoSwitch)
    {
        view->sharedMenu = AddScript<game::SettingsMenu>("Menu");
        // One item with two effects: its key means leaving to the menu and its parameter dismisses
        // the tip. Only with both can the test see that the menu's taking the click ends the
        // handling.
        Ref<UiItem> leave = Item(game::SettingsMenu::kActions[game::SettingsMenu::kLeave], TableViewBase::kTipDismiss);
        view->OnClick(leave, nullptr);
        EXPECT_EQ(Calls(), (Strings{ "leave after 1 clicks" }));
        EXPECT_EQ(Clicks(), 1);
        EXPECT_FALSE(SettingsWritten());  // consumed before the tip parameter is looked at
        game_test::CallLog::Clear();
        Ref<UiItem> other = Item("unknown");
        // A key nobody handles still makes the sound. The checks below show that it does nothing
        // more: no hook, no muting, no sprite request.
        view->OnClick(other, S("x"));
        EXPECT_TRUE(Calls().empty());
        EXPECT_EQ(Clicks(), 1);
        EXPECT_FALSE(GameSound::get_Instance()->get_EffectsMuted());
        EXPECT_FALSE(GameSound::get_Instance()->get_MusicMuted());
        EXPECT_TRUE(s_SpriteLoads.empty());
        Engine().Destroy(view->sharedMenu);  // a destroyed menu counts as none
        // The same item now gets as far as its parameter and writes the file. So it was the menu
        // that stopped it the first time, not something missing from the item.
        view->OnClick(leave, nullptr);
        EXPECT_TRUE(SettingsWritten());
    }

    TEST_F(TableViewBaseTest, TheSoundSwitchesToggleAndTwoClicksRestoreSwitchAndSprite)
    {
        struct Case
        {
            const char* key;
            // A pointer to the getter lets one loop check both switches; the call needs the object
            // in front, as in ((*sound).*c.muted)().
            bool (GameSound::*muted)();
            const char* mutedSprite;
            const char* unmutedSprite;
        } const cases[] = {
            { TableViewBase::kEffectsKey, &GameSound::get_EffectsMuted, TableViewBase::kEffectsMutedSprite, TableViewBase::kEffectsUnmutedSprite },
            { TableViewBase::kMusicKey, &GameSound::get_MusicMuted, TableViewBase::kMusicMutedSprite, TableViewBase::kMusicUnmutedSprite },
        };
        Ref<GameSound> sound = GameSound::get_Instance();
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.key);
            Ref<UiItem> item = Item(c.key);
            // The first click mutes and asks for the muted sprite, the second goes back on both
            // counts. The sprite must be read after each click, because LastSprite keeps only the
            // newest request.
            view->OnClick(item, nullptr);
            EXPECT_TRUE(((*sound).*c.muted)());
            EXPECT_EQ(LastSprite(), c.mutedSprite);
            view->OnClick(item, nullptr);
            EXPECT_FALSE(((*sound).*c.muted)());
            EXPECT_EQ(LastSprite(), c.unmutedSprite);
        }
        // Checked once more after the music row, so clicks on the music key cannot have left the
        // effects muted.
        EXPECT_FALSE(sound->get_EffectsMuted());
    }

    TEST_F(TableViewBaseTest, TheRulesSwitchTogglesTheStepFlagAndTheStateText)
    {
        Ref<UiItem> item = Item(TableViewBase::kRulesSwitchKey);
        // The text and the flag start out agreeing, kStateText0 with false. Each click must move
        // flag, text and sprite together, and the second brings all three back.
        item->stateText = S(TableViewBase::kStateText0);
        rules->stepFlag = false;
        view->OnClick(item, nullptr);
        EXPECT_TRUE(rules->stepFlag);
        EXPECT_EQ(Utf8(item->stateText), TableViewBase::kStateText1);
        EXPECT_EQ(LastSprite(), TableViewBase::kSwitchOnSprite);
        view->OnClick(item, nullptr);
        EXPECT_FALSE(rules->stepFlag);
        EXPECT_EQ(Utf8(item->stateText), TableViewBase::kStateText0);
        EXPECT_EQ(LastSprite(), TableViewBase::kSwitchOffSprite);
    }

    TEST_F(TableViewBaseTest, TheItemActionsReachTheGameAndActionAHidesThePanels)
    {
        PanelProbe probe;
        // Action B goes first, while the panels are still open. After action A they are closed,
        // and a check that B leaves them alone would prove nothing.
        view->OnClick(Item(TableViewBase::kActionBKey), nullptr);
        EXPECT_FALSE(probe.Closed());
        view->OnClick(Item(TableViewBase::kActionAKey), nullptr);
        EXPECT_TRUE(probe.Closed());
        EXPECT_EQ(Calls(), (Strings{ "action B", "action A" }));
        EXPECT_EQ(Clicks(), 2);
    }

    TEST_F(TableViewBaseTest, TheTipDismissParameterWritesTheSettingsAndHidesTheTip)
    {
        // The tip is switched on and shown beforehand, so that both turning false below is a
        // change made by the click and not the starting state.
        view->tipEnabled = true;
        tip->SetActive(true);
        Ref<UiItem> nameless = Item(nullptr, TableViewBase::kTipDismiss);  // also without a key
        // The counter-check: an item that has a parameter, but not kTipDismiss, writes no file. So
        // it is the parameter's value that counts, not its presence.
        view->OnClick(Item("unknown", "other"), nullptr);
        EXPECT_FALSE(SettingsWritten());
        view->OnClick(nameless, nullptr);
        EXPECT_FALSE(view->tipEnabled);
        EXPECT_FALSE(tip->get_activeSelf());
        // Reads the file back through the table class the settings use, so the test checks the
        // stored value and not the exact layout of the text.
        Ref<game::ConfigTable> written = New<game::ConfigTable>();
        ASSERT_TRUE(written->Load(S(SettingsPath().c_str()), true));
        EXPECT_EQ(Utf8(written->GetValue(S(TableViewBase::kTipKey))), TableViewBase::kStateText1);
    }

    // [SECTION] InitView and ReleaseView
    TEST_F(TableViewBaseTest, WithoutASettingsFileTheTipStaysOffAndTheHandlersAreRegistered)
    {
        // With no file the view does two things that look at odds: it leaves the tip disabled but
        // still registers all four handlers. It also does not create the file.
        view->InitView();
        EXPECT_FALSE(view->tipEnabled);
        EXPECT_FALSE(SettingsWritten());
        ASSERT_NE(game::GameBase::tableQueryCallback.Get(), nullptr);
        ASSERT_NE(game::GameBase::finishCallback.Get(), nullptr);
        EXPECT_NE(game::TimedSignalComponent::Began.Get().Get(), nullptr);
        EXPECT_NE(game::TimedSignalComponent::Ended.Get().Get(), nullptr);
        tip->SetActive(true);
        game::GameBase::finishCallback->Invoke();  // HideTip
        EXPECT_FALSE(tip->get_activeSelf());
        // InitView left this false, so ShowTipIfEnabled would show nothing. Setting it by hand
        // lets the test tell that the registered callback really reaches this view's tip.
        view->tipEnabled = true;
        game::GameBase::tableQueryCallback->Invoke();  // ShowTipIfEnabled
        EXPECT_TRUE(tip->get_activeSelf());
        // The two signal handlers are only required to run without raising; no result of theirs is
        // checked.
        game::TimedSignalComponent::Began.Get()->Invoke();
        game::TimedSignalComponent::Ended.Get()->Invoke();
        view->ReleaseView();
        EXPECT_FALSE(Registered());
    }

    TEST_F(TableViewBaseTest, ADismissedTipRegistersNothingAndReleaseIsHarmless)
    {
        WriteSettings(std::string(TableViewBase::kTipKey) + "=" + TableViewBase::kStateText1 + "\n");
        // Stands for a callback that someone else registered. Comparing the pointer afterwards
        // shows that neither InitView nor ReleaseView replaced or cleared it when the view had
        // registered nothing itself.
        Ref<System::Action<>> other = System::Action<>::Create([] {});
        game::GameBase::finishCallback = other;
        view->InitView();
        EXPECT_FALSE(view->tipEnabled);
        EXPECT_EQ(game::GameBase::finishCallback.Get(), other.Get());
        EXPECT_EQ(game::GameBase::tableQueryCallback.Get(), nullptr);
        view->ReleaseView();
        EXPECT_EQ(game::GameBase::finishCallback.Get(), other.Get());
        EXPECT_EQ(game::GameBase::tableQueryCallback.Get(), nullptr);
    }

    TEST_F(TableViewBaseTest, AnyOtherTipValueIsRewrittenAsNotDismissed)
    {
        // One text lacks the tip key and the other gives it a value that is neither state text.
        // Both must enable the tip and be rewritten with kStateText0.
        for (const std::string& text : { std::string("other=1\n"), std::string(TableViewBase::kTipKey) + "=7\n" })
        {
            SCOPED_TRACE(text);
            WriteSettings(text);
            // A new view for each text, so tipEnabled cannot be true merely because the round
            // before set it.
            Ref<RecordingView> fresh = AddScript<RecordingView>("Fresh");
            fresh->InitView();
            EXPECT_TRUE(fresh->tipEnabled);
            // Searches for the line instead of comparing the whole file, since other entries such
            // as "other=1" may stand beside it.
            EXPECT_NE(SettingsText().find(std::string(TableViewBase::kTipKey) + "=" + TableViewBase::kStateText0), std::string::npos);
            fresh->ReleaseView();
        }
        // The value that already means not dismissed gives the same outcome as the rewritten ones:
        // tip enabled and handlers registered, until the release.
        WriteSettings(std::string(TableViewBase::kTipKey) + "=" + TableViewBase::kStateText0 + "\n");
        view->InitView();
        EXPECT_TRUE(view->tipEnabled);
        EXPECT_TRUE(Registered());
        view->ReleaseView();
        EXPECT_FALSE(Registered());
    }

    // [SECTION] Cards, banners and seats
    TEST_F(TableViewBaseTest, CardsStepDownInDepthAndStartAgainBelowMinusTwo)
    {
        view->cardPrefab = Engine().CreateGameObject("Card");
        Ref<MorvaEngine::GameObject> parent = Engine().CreateGameObject("Hand");
        // Repeats the view's own float steps, so that rounding adds up the same way on both sides
        // and an exact comparison holds. Computing 3.5 - 0.1 * call in one go would round
        // differently.
        float expected = 3.5f;
        // The number of calls covers one full run and the restart. By plain arithmetic 55 steps
        // reach -2.0, but the float sum stops at about -1.999999, which is not yet below -2. Call
        // 56 passes the limit and gets 3.5, and call 57 begins again with 3.4.
        for (int call = 1; call <= 57; ++call)
        {
            Ref<MorvaEngine::GameObject> clone = Engine().CreateGameObject("Card(Clone)");
            AddScriptTo<game::CardItem>(clone);
            // Set anew for each call, so each card is an object of its own and the pointer check
            // shows that CreateCard handed back this round's clone.
            Recorder().SetObjectResult("MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)", clone.GetObject());
            Ref<MorvaEngine::GameObject> card;
            view->CreateCard(2, 3, 5, parent->get_transform(), 0.5f, card);
            expected -= 0.1f;
            // The check comes after the subtraction and puts the depth back to the start value
            // itself. So 3.5 appears only after a restart; the first card of all is already at
            // 3.4.
            if (expected < -2.0f)
                expected = 3.5f;
            ASSERT_EQ(card.Get(), clone.Get());
            const MorvaEngine::Vector3 local = card->get_transform()->get_localPosition();
            EXPECT_EQ(local.z, expected) << "call " << call;
            // x and y depend on the arguments alone and stay the same for all calls. Only the
            // depth carries over from one card to the next.
            EXPECT_EQ(local.x, 17.0f);
            EXPECT_EQ(local.y, 0.5f);
            if (call == 1 || call == 57)
            {
                EXPECT_EQ(local.z, 3.4f);
            }
            else if (call == 55)
            {
                EXPECT_NEAR(local.z, -1.999999f, 1e-6f);
            }
            else if (call == 56)
            {
                EXPECT_EQ(local.z, 3.5f);
            }
        }
    }

    TEST_F(TableViewBaseTest, BannerNamesFollowTheSuffixTableBelowThirty)
    {
        // The position in the table is the type, so an entry must not be moved or left out. Type 0
        // expects the base name with "_7" and type 15 the one with "_6"; the comparison is exact.
        const char* const byType[30] = { "_7", "_1", "_2", "_3", "_7", "_3", "_7", "_4", "_1", "_7", "_5", "_1", "_7", "_1", "_7",
                                         "_6", "_1", "1",  "_2", "_2", "_7", "_3", "_2", "_2", "_1", "_3", "_3", "_7", "_5", "_3" };
        for (int32_t type = 0; type < 30; ++type)
            EXPECT_EQ(Utf8(TableViewBase::EffectName(type)), std::string(TableViewBase::kEffectBase) + byType[type]) << type;
        // 30 is the first type past the table. From there on the name is the bare base, with no
        // suffix and no error.
        for (int32_t type : { 30, 31, 100 })
            EXPECT_EQ(Utf8(TableViewBase::EffectName(type)), TableViewBase::kEffectBase);
    }

    TEST_F(TableViewBaseTest, ASeatVariantWithNoSeatsChangesNothingAndClearsTheVariantState)
    {
        // Both fields get values that a new view would not have, so finding false and 0 afterwards
        // shows that the call cleared them.
        view->variantFlag = true;
        view->variantCounter = 5;
        GameLogCapture log;
        view->PlaySeatVariant(0, 2, 1);
        EXPECT_FALSE(view->variantFlag);
        EXPECT_EQ(view->variantCounter, 0);
        EXPECT_TRUE(log.Messages().empty());  // not even the missing seat group
        // The counter ends up one higher than the number passed in, 3 giving 4, while the flag is
        // taken over as given.
        view->SetVariantState(3, true);
        EXPECT_TRUE(view->variantFlag);
        EXPECT_EQ(view->variantCounter, 4);
    }

    TEST_F(TableViewBaseTest, TheRoomSeatCountComesFromTheRoomWhenSeatedElseFromTheLevel)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        Ref<game::PlayerInfo> me = New<game::PlayerInfo>();
        // Picks the second entry of titleParts, as the index counts from 0. The entries hold 4 and
        // 3, so the level gives 3 seats.
        me->LevelIndex = 1;
        api->myPlayer = me;
        api->tableConfig = New<game::TableConfig>();
        api->tableConfig->titleParts = New<System::Collections::Generic::List<Ref<game::TitlePart>>>();
        for (int32_t seats : { 4, 3 })
        {
            Ref<game::TitlePart> part = New<game::TitlePart>();
            part->valueB = seats;
            api->tableConfig->titleParts->Add(part);
        }
        EXPECT_EQ(TableViewBase::GetRoomSeatCount(), 3);
        Ref<game::RoomInfo> room = New<game::RoomInfo>();
        // Five members, a number that appears in neither title part, so the result tells which
        // source was used.
        room->Members = Array<Ref<game::RoomMember>>::New(5);
        game::RoomSession::get_Instance()->CurrentRoom = room;
        game::SessionController::Instance = New<game::SessionController>();
        // A room alone does not change the answer; the session must also say that the player is
        // seated. Only after set_IsSeated does the count go from 3 to 5.
        EXPECT_EQ(TableViewBase::GetRoomSeatCount(), 3);
        game::SessionController::Instance->set_IsSeated(true);
        EXPECT_EQ(TableViewBase::GetRoomSeatCount(), 5);
        api->tableConfig = nullptr;
        api->myPlayer = nullptr;
    }

    // What the count is read from comes from the server: without it there are no seats, and
    // the log says so, instead of an exception out of the table's start.
    TEST_F(TableViewBaseTest, ARoomSeatCountWithoutItsRecordsIsZeroAndLogged)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->tableConfig = New<game::TableConfig>();
        api->tableConfig->titleParts = New<System::Collections::Generic::List<Ref<game::TitlePart>>>();
        api->tableConfig->titleParts->Add(New<game::TitlePart>());
        // A null entry inside the list's bounds, for the row that sets the level to 1. It is a
        // different case from level 2, which equals the count and is the first index past the end.
        api->tableConfig->titleParts->Add(nullptr);
        api->tableConfig->titleParts->get_Item(0)->valueB = 4;
        Ref<game::PlayerInfo> me = New<game::PlayerInfo>();
        game::SessionController::Instance = New<game::SessionController>();
        // The rows build on each other: each set changes only what differs from the row before, so
        // they must run in this order. The null entry row, for example, needs the player put back
        // two rows earlier. Once the configuration is gone and the player is seated, the 2 of the
        // last row can come only from the room's members.
        const struct
        {
            const char* what;
            std::function<void()> set;
            int32_t seats;
        } cases[] = {
            {"the level entry", [&] { api->myPlayer = me; me->LevelIndex = 0; }, 4},
            {"no player record", [&] { api->myPlayer = nullptr; }, 0},
            {"a level past the entries", [&] { api->myPlayer = me; me->LevelIndex = 2; }, 0},
            {"a negative level", [&] { me->LevelIndex = -1; }, 0},
            {"a null entry", [&] { me->LevelIndex = 1; }, 0},
            {"no table configuration", [&] { me->LevelIndex = 0; api->tableConfig = nullptr; }, 0},
            {"seated without a room", [&] { game::SessionController::Instance->set_IsSeated(true); }, 0},
            {"a room without members", [&] { game::RoomSession::get_Instance()->CurrentRoom = New<game::RoomInfo>(); }, 0},
            {"a room of two", [&] { game::RoomSession::get_Instance()->CurrentRoom->Members = Array<Ref<game::RoomMember>>::New(2); }, 2},
        };
        for (const auto& c : cases)
        {
            // Runs before the log capture starts, so the captured lines belong to the count alone.
            c.set();
            GameLogCapture log;
            EXPECT_EQ(TableViewBase::GetRoomSeatCount(), c.seats) << c.what;
            // Checks both directions: the message must appear with a count of 0 and must be absent
            // when a real count was found.
            EXPECT_EQ(log.Contains(TableViewBase::kNoRoomSeatCount), c.seats == 0) << c.what;
        }
        api->tableConfig = nullptr;
        api->myPlayer = nullptr;
    }

    TEST_F(TableViewBaseTest, TheSeatArraysAndGridAreMadeOnceWithTheSeatCount)
    {
        // Must be set before the first read, because that read fixes the size.
        view->seats = 3;
        Ref<Array<Ref<Array<int32_t>>>> grid = view->get_SeatGrid();
        ASSERT_EQ(grid->get_Length(), 3);
        // The inner arrays have 4 elements although there are 3 seats, so their length does not
        // follow the seat count.
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(grid->at(i)->get_Length(), 4);
        EXPECT_EQ(view->GetSeatArrayA()->get_Length(), 3);
        view->seats = 6;
        // The same array object comes back, not merely one of equal length. Values already stored
        // in it therefore survive a later change of the seat count.
        EXPECT_EQ(view->get_SeatGrid().Get(), grid.Get());
        EXPECT_EQ(view->GetSeatArrayA()->get_Length(), 3);
        EXPECT_EQ(view->GetSeatArrayB()->get_Length(), 6);  // first read after the change
    }

    // [SECTION] Tweens
    TEST_F(TableViewBaseTest, TheTweenHelpersStartTheirTablesWithFixedSettings)
    {
        Ref<MorvaEngine::GameObject> card = Engine().CreateGameObject("Card");
        // Starts hidden, so the test can tell the move that shows its object from the one that
        // does not.
        card->SetActive(false);
        view->QuickMove(card, 1, 2, 3);
        EXPECT_FALSE(card->get_activeSelf());  // the quick move shows nothing
        view->MoveToShow(card, 4, 5, 6);
        EXPECT_TRUE(card->get_activeSelf());
        ASSERT_EQ(LaunchedTweens(), 2);
        Ref<TweenCall> quick = TweenAt(0), show = TweenAt(1);
        EXPECT_EQ(Utf8(quick->kind), "MoveTo");
        EXPECT_EQ(quick->target.Get(), card.Get());
        const MorvaEngine::Vector3 at = Unbox<MorvaEngine::Vector3>(Arg(quick, game::Tween::kPosition));
        EXPECT_EQ(at.x, 1.0f);
        EXPECT_EQ(at.z, 3.0f);
        EXPECT_EQ(FloatArg(quick, game::Tween::kTime), 0.03f);
        EXPECT_EQ(FloatArg(quick, game::Tween::kDelay), 0.01f);
        EXPECT_EQ(IntArg(quick, game::Tween::kEase), 17);
        EXPECT_EQ(IntArg(quick, game::Tween::kLoop), 0);
        // The quick move sets no completion, so nothing in the view is called when it ends.
        EXPECT_EQ(Arg(quick, game::Tween::kComplete).Get(), nullptr);
        EXPECT_EQ(FloatArg(show, game::Tween::kTime), 0.3f);
        EXPECT_EQ(TextArg(show, game::Tween::kComplete), TableViewBase::kShownMethod);
        EXPECT_EQ(Arg(show, game::Tween::kCompleteArgument).Get(), card.GetObject());
        // The completion is given by method name, so the tween also needs the object to call it
        // on. That is the view's object, not the card, which travels as the argument.
        EXPECT_EQ(Arg(show, game::Tween::kCompleteTarget).Get(), view->get_gameObject().GetObject());
        view->MoveToShow2(card, 0, 0, 0);
        EXPECT_EQ(TextArg(TweenAt(2), game::Tween::kComplete), TableViewBase::kShownMethod2);
    }

    TEST_F(TableViewBaseTest, APulseChainsToItsWayBackWhichChainsToHiding)
    {
        Ref<MorvaEngine::GameObject> badge = Engine().CreateGameObject("Badge");
        badge->SetActive(false);
        view->PulseScale(badge, MorvaEngine::Vector3(2, 2, 2), MorvaEngine::Vector3(0.5f, 0.5f, 0.5f));
        EXPECT_TRUE(badge->get_activeSelf());
        Ref<TweenCall> out = TweenAt(0);
        EXPECT_EQ(Utf8(out->kind), "ScaleTo");
        EXPECT_EQ(Unbox<MorvaEngine::Vector3>(Arg(out, game::Tween::kScale)).x, 2.0f);
        EXPECT_EQ(FloatArg(out, game::Tween::kTime), 1.0f);
        EXPECT_EQ(FloatArg(out, game::Tween::kDelay), 0.01f);
        EXPECT_EQ(TextArg(out, game::Tween::kComplete), "PulseScaleBack");
        // The first tween carries everything the way back needs in this table. PulseScaleBack gets
        // no other input, so the object and the end scale must be put in when the pulse starts.
        Ref<System::Collections::Hashtable> back = Cast<System::Collections::Hashtable>(Arg(out, game::Tween::kCompleteArgument));
        view->PulseScaleBack(back);  // as the tween's completion calls it
        Ref<TweenCall> in = TweenAt(1);
        EXPECT_EQ(in->target.Get(), badge.Get());
        EXPECT_EQ(Unbox<MorvaEngine::Vector3>(Arg(in, game::Tween::kScale)).x, 0.5f);
        // The way back waits a full second, while the way out starts after 0.01.
        EXPECT_EQ(FloatArg(in, game::Tween::kDelay), 1.0f);
        EXPECT_EQ(TextArg(in, game::Tween::kComplete), "HideObject");
        EXPECT_EQ(Arg(in, game::Tween::kCompleteArgument).Get(), badge.GetObject());
        // The last link of the chain, called by hand like the one before it. Its argument is the
        // badge itself, not a table.
        view->HideObject(badge);
        EXPECT_FALSE(badge->get_activeSelf());
    }

    // [SECTION] Navigation, the side panel and the seat group
    TEST_F(TableViewBaseTest, GoingBackChangesSceneOrLeavesByTableValueAndScene)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->myPlayer = New<game::PlayerInfo>();
        api->myPlayer->State = 4;  // leaving shows the running-game box
        struct Case
        {
            int32_t value, scene;
            std::vector<int32_t> entered;  // the scene changes
            bool leaves;
        } const cases[] = {
            { 0, 4, { 2 }, false }, { -1, 4, {}, false }, { 1, 4, { 2 }, false }, { 2, 4, {}, true }, { 1, 3, {}, true },
        };
        // In scene 4 the values 0 and 1 change to scene 2, -1 does nothing and 2 shows the leaving
        // box. Value 1 in scene 3 shows the box as well, so the scene outweighs the value.
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.value) + " in scene " + std::to_string(c.scene));
            game_test::CallLog::Clear();
            // Boxes shown in an earlier round would otherwise be counted again, and a round that
            // shows none could not be told from one that does.
            ForgetPanels();
            api->myPlayer->TableValue = c.value;
            api->sceneIndex = c.scene;
            GameLogCapture log;
            game_test::SceneProbe scenes;
            TableViewBase::GoBack();
            EXPECT_EQ(scenes.Entered(), c.entered);
            // GoBack is static and does not go through the view, so the LeaveFromMenu hook stays
            // silent even in the rounds that leave.
            EXPECT_EQ(Calls(), Strings{});
            EXPECT_EQ(ShownBoxes().size(), c.leaves ? 1u : 0u);
            // The message depends on the scene alone. The value is logged in every round, also in
            // the one for -1 where nothing else happens.
            EXPECT_EQ(log.Contains(TableViewBase::kGoBackOtherScene), c.scene != 4);
            EXPECT_TRUE(log.Contains(TableViewBase::kGoBackLog + std::to_string(c.value)));
        }
        api->myPlayer = nullptr;
    }

    TEST_F(TableViewBaseTest, TheSidePanelClosesFromOpenAndOpensFromClosed)
    {
        view->sidePanel = Engine().CreateGameObject("Side");
        view->sidePanelSlider = Engine().CreateGameObject("Slider");
        view->sidePanelOpenMark = Engine().CreateGameObject("Open");
        view->sidePanelClosedMark = Engine().CreateGameObject("Closed");
        Ref<UiItem> opener = Item("opener");
        opener->stateText = S(TableViewBase::kStateText1);
        view->sidePanelOpener = opener->get_gameObject();
        Ref<UiItem> toggle = Item("side");
        toggle->stateText = S(TableViewBase::kStateText1);
        // The toggle's own state text decides the direction: kStateText1 means open, so this call
        // closes the panel. The opener's text is changed along with it, so that both items agree
        // on the state.
        view->ToggleSidePanel(toggle);
        EXPECT_FALSE(view->sidePanel->get_activeSelf());
        EXPECT_EQ(Utf8(opener->stateText), TableViewBase::kStateText0);
        EXPECT_EQ(Utf8(toggle->stateText), TableViewBase::kStateText0);
        EXPECT_EQ(LastSprite(), TableViewBase::kSideClosedSprite);
        view->ToggleSidePanel(toggle);
        EXPECT_EQ(Utf8(toggle->stateText), TableViewBase::kStateText1);
        EXPECT_EQ(LastSprite(), TableViewBase::kSideOpenSprite);
        ASSERT_EQ(LaunchedTweens(), 2);
        EXPECT_EQ(Utf8(TweenAt(0)->kind), "MoveTo");
        EXPECT_EQ(TweenAt(1)->target.Get(), view->sidePanelSlider.Get());
        toggle->stateText = nullptr;  // reads as closed
        view->ToggleSidePanel(toggle);
        EXPECT_EQ(Utf8(toggle->stateText), TableViewBase::kStateText1);
    }

    TEST_F(TableViewBaseTest, TheSeatGroupFallsBackToItsSecondPrefabAndLogsEachMiss)
    {
        // The names as the asset loader asks for them.
        const auto bundled = [](const char* first) {
            // Builds the name for four seats and passes it through the same resolving step as the
            // loader. Keys for s_Assets must have this form, or the prefab would never be found.
            Ref<System::String> name = S((std::string(first) + "4" + TableViewBase::kSeatGroupLast).c_str());
            game::AssetLoader::ResolveName(name, 3);
            return Utf8(name);
        };
        const std::string first = bundled(TableViewBase::kSeatGroupFirst), second = bundled(TableViewBase::kSeatGroupSecond);
        view->seatGroupParent = Engine().CreateGameObject("Seats")->get_transform();
        {
            GameLogCapture log;
            // Nothing is served yet, so both prefabs miss. Both errors are logged and the view is
            // left without a group instead of raising.
            view->LoadSeatGroup(4);
            EXPECT_TRUE(log.Contains(std::string(TableViewBase::kSeatGroupFirstError) + "4p"));
            EXPECT_TRUE(log.Contains(std::string(TableViewBase::kSeatGroupSecondError) + "4p"));
            EXPECT_EQ(view->seatGroup.Get(), nullptr);
        }
        // Only the second prefab is served now. The first is still tried before it, so its error
        // is expected although the load succeeds.
        s_Assets[second] = Engine().CreateGameObject("SeatsPrefab");
        Ref<MorvaEngine::GameObject> clone = Engine().CreateGameObject("Seats(Clone)");
        // The seat view hangs on a child of the clone. It must be in place before LoadSeatGroup
        // runs, because the group is made from the views found in the clone.
        Ref<game::SeatView> seat = AddScriptTo<game::SeatView>(Engine().CreateGameObject("Seat", clone));
        Recorder().SetObjectResult(kCloneSingle, clone.GetObject());
        {
            GameLogCapture log;
            view->LoadSeatGroup(4);
            EXPECT_TRUE(log.Contains(std::string(TableViewBase::kSeatGroupFirstError) + "4p"));
            EXPECT_FALSE(log.Contains(TableViewBase::kSeatGroupSecondError));
            ASSERT_NE(view->seatGroup.Get(), nullptr);  // the group of the clone's seat views
            ASSERT_EQ(view->seatGroup->get_Count(), 1);
            EXPECT_EQ(view->seatGroup->Views->at(0).Get(), seat.Get());
        }
        // With the first prefab available the second is not needed and no load error appears. This
        // time the clone has no seat view, so the seat group from the load before is not kept: the
        // field becomes null and the log says why.
        s_Assets[first] = Engine().CreateGameObject("SeatsPrefab");
        Ref<MorvaEngine::GameObject> bare = Engine().CreateGameObject("Bare(Clone)");
        Recorder().SetObjectResult(kCloneSingle, bare.GetObject());
        GameLogCapture log;
        view->LoadSeatGroup(4);
        EXPECT_FALSE(log.Contains(TableViewBase::kSeatGroupFirstError));
        EXPECT_TRUE(log.Contains(TableViewBase::kSeatGroupNoComponent));
        EXPECT_EQ(view->seatGroup.Get(), nullptr);
    }

    TEST_F(TableViewBaseTest, SeatFlagsFollowThePlayerListAndSeatAnimsReachTheAnimators)
    {
        Ref<game::SeatViewGroup> group = New<game::SeatViewGroup>();
        group->Views = Array<Ref<game::SeatView>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            group->Views->at(i) = AddScript<game::SeatView>("Seat");
        view->seatGroup = group;
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->players = New<game::RequestApi::PlayerList>();
        // Two list entries for three views cover each case: a record, a null entry and a place
        // past the end of the list. Only the first may set seated.
        api->players->Add(New<game::PlayerInfo>());
        api->players->Add(nullptr);
        view->ApplySeatFlags(true);
        EXPECT_TRUE(group->Views->at(0)->seated);
        EXPECT_FALSE(group->Views->at(1)->seated);
        EXPECT_FALSE(group->Views->at(2)->seated);
        view->ApplySeatFlags(false);
        EXPECT_FALSE(group->Views->at(0)->seated);
        // Leaves an empty list behind in the singleton, so that later tests do not find these
        // players.
        api->players = New<game::RequestApi::PlayerList>();
        // Seat views without animators: the calls change nothing and raise nothing.
        view->ResetSeatAnims();
        view->ResetFirstSeatAnim();
        view->SetSeatAnim(3, 1);
        group->SetAnimInt(7, view->seatAnimHash, 1);
    }

    TEST_F(TableViewBaseTest, TheRoutersSeatAndRoundCallsRedrawTheSeatViewsFromTheRecords)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        Ref<game::PlayerInfo> savedMe = api->myPlayer;
        // No seat group yet: nothing to redraw or reset, nothing raised.
        view->RefreshSeat(-1);
        view->OnRoundEnd();
        view->ResetSeatAnims();
        Ref<game::SeatViewGroup> group = New<game::SeatViewGroup>();
        group->Views = Array<Ref<game::SeatView>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            group->Views->at(i) = AddScript<game::SeatView>("Seat");
        view->seatGroup = group;
        auto player = [](int32_t place, int32_t key) {
            Ref<game::PlayerInfo> p = New<game::PlayerInfo>();
            p->Place = place;
            // Stores the key in the slot OnPlayerState searches. Place and key are kept apart, 0
            // with 70 and 1 with 71, so a mix-up of the two would show.
            p->Slots->at(TableViewBase::kPlayerKeySlot) = key;
            return p;
        };
        api->players = New<game::RequestApi::PlayerList>();
        api->players->Add(player(0, 70));
        api->players->Add(player(1, 71));
        api->players->Add(nullptr);
        api->myPlayer = api->players->get_Item(0);  // my seat 0: seat s shows in slot s
        // Returns the raw pointer of the record a view last displayed, or null if it has shown
        // none. Comparing pointers proves that it is the very record from the list.
        auto shown = [&group](int32_t slot) { return group->Views->at(slot)->shownRecord.Get(); };

        view->RefreshSeat(1);
        EXPECT_EQ(shown(1), api->players->get_Item(1).Get());
        EXPECT_EQ(shown(0), nullptr) << "one seat only";
        // Finds the record by its key, not by its place: 70 belongs to the player at place 0, so
        // slot 0 is redrawn.
        view->OnPlayerState(70);
        EXPECT_EQ(shown(0), api->players->get_Item(0).Get());
        // A key no record holds changes nothing.
        group->Views->at(2)->get_gameObject()->SetActive(true);
        view->OnPlayerState(99);
        EXPECT_TRUE(group->Views->at(2)->get_gameObject()->get_activeSelf());
        // The round end redraws every seat: the empty seat's view is hidden.
        view->OnRoundEnd();
        EXPECT_FALSE(group->Views->at(2)->get_gameObject()->get_activeSelf());
        api->players = New<game::RequestApi::PlayerList>();
        // Puts back the player found at the start, as the singleton outlives the test.
        api->myPlayer = savedMe;
    }

    TEST_F(TableViewBaseTest, TheSingleEntryShowsItsObjectAndBecomesTheListsOnlyEntryAndTheRulesHookAsksTheRules)
    {
        view->singleEntryObject = Engine().CreateGameObject("Entry");
        view->singleEntryObject->SetActive(false);
        view->singleEntryList = AddScript<game::ListComponent>("List");
        // Gives the list one entry and the next line adds another, so a count of 1 afterwards
        // means that the old entries were replaced and not added to.
        view->singleEntryList->SetSingle(S("old"));
        view->singleEntryList->entries->Add(S("older"));
        view->singleEntryValue = S("stored");
        view->ShowSingleEntry();
        EXPECT_TRUE(view->singleEntryObject->get_activeSelf());
        ASSERT_EQ(view->singleEntryList->entries->get_Count(), 1);
        // The entry is the very string object held in singleEntryValue, not an equal copy.
        EXPECT_EQ(view->singleEntryList->entries->get_Item(0).Get(), view->singleEntryValue.Get());
        // With a list view the one entry is shown in it.
        view->singleEntryList->listView = AddScript<game::ListView>("Shown");
        view->ShowSingleEntry();
        ASSERT_EQ(view->singleEntryList->listView->items->get_Count(), 1);
        EXPECT_EQ(As<game::ListEntry>(view->singleEntryList->listView->items->get_Item(0))->data.Get(), view->singleEntryValue.Get());

        Ref<view_test::KeyedRules> keyed = New<view_test::KeyedRules>();
        game::TableRulesBase::SetCurrent(keyed);
        // Static, so it can reach the rules only through the current one set just before. The
        // count of 1 shows that it asked exactly once.
        TableViewBase::RulesHook();
        EXPECT_EQ(keyed->asked, 1);
        game::TableRulesBase::SetCurrent(nullptr);
    }
}

}  // namespace table_view_base_tests
