// The table view base: the shared click handling, the tip and its settings file, the four
// handlers of InitView, card placement, the banner names, seat counts and the per-seat arrays,
// and the seat variants.
#include "Game/Tests/GameTestSupport.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "Game/Common/AssetLoader.h"
#include "Game/Common/CallRecord.h"
#include "Game/Common/CardItem.h"
#include "Game/Common/ConfigTable.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Common/TableRulesBase.h"
#include "Game/Common/TimedSignalComponent.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Lobby/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/TableViewBase.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"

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
        void LeaveFromMenu() override { game::CallRecord::Add(QUORAX_STR("leave")); }
        void ItemActionA(Ref<game::UiItem>) override { game::CallRecord::Add(QUORAX_STR("action A")); }
        void ItemActionB(Ref<game::UiItem>) override { game::CallRecord::Add(QUORAX_STR("action B")); }
        int32_t SeatCount() override { return seats; }
        int32_t seats = 4;
    };
}
QUORAX_REGISTER(view_test::RecordingView, "GameTests.dll")
{
    QUORAX_CONSTRUCTOR();
}

namespace
{
    using view_test::RecordingView;
    using Strings = std::vector<std::string>;
    using fake_engine::Recorder;

    Ref<System::String> S(const char* text) { return text != nullptr ? Ref<System::String>(QuoraxStringNew(text)) : Ref<System::String>(); }
    Strings s_SpriteLoads;

    class TableViewBaseTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SpatialFakes::Get().Install();
            char pattern[] = "/tmp/morva-tableview-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            m_Folder = pattern;
            Recorder().SetObjectResult("MorvaEngine.Application::get_persistentDataPath()", S(m_Folder.c_str()).GetObject());
            s_SpriteLoads.clear();
            game::CallRecord::Clear();
            game::BundleManager::resourceLoader = game::ResourceLoader::Create([](int32_t, Ref<System::String> name, Ref<System::String>, Ref<System::String>) {
                s_SpriteLoads.push_back(Utf8(name));
                return Ref<MorvaEngine::Object>();
            });
            Ref<GameSound> sound = GameSound::get_Instance();
            sound->SetEffectsMuted(false);
            sound->SetMusicMuted(false);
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
            tips->elements = Array<Ref<MorvaEngine::GameObject>>::New(2);
            tips->elements->at(1) = tip;
            AddScriptTo<game::TimedSignalComponent>(view->tipHost);
        }
        void TearDown() override
        {
            game::TableRulesBase::SetCurrent(nullptr);
            game::GameBase::registrationCount = 0;
            game::GameBase::current = nullptr;
            game::GameBase::tableQueryCallback = nullptr;
            game::GameBase::finishCallback = nullptr;
            game::TimedSignalComponent::Began.Clear();
            game::TimedSignalComponent::Ended.Clear();
            game::BundleManager::resourceLoader = nullptr;
            game::SessionController::Instance = nullptr;
            game::RoomSession::get_Instance()->CurrentRoom = nullptr;
            fake_engine::SpatialFakes::Get().Reset();
            system(("rm -rf '" + m_Folder + "'").c_str());
            GameTest::TearDown();
        }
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
            Strings out;
            Ref<game::CallRecord::TextList> calls = game::CallRecord::get_Calls();
            for (int32_t i = 0; i < calls->get_Count(); ++i)
                out.push_back(Utf8(calls->get_Item(i)));
            return out;
        }
        std::string SettingsPath() const { return m_Folder + TableViewBase::kSettingsFile; }
        bool SettingsWritten() const
        {
            struct stat info;
            return stat(SettingsPath().c_str(), &info) == 0;
        }
        std::string SettingsText() const
        {
            std::ifstream in(SettingsPath());
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }
        void WriteSettings(const std::string& text) const { std::ofstream(SettingsPath()) << text; }
        // The sprite name last asked for (a miss is asked again in the kind-2 form).
        static std::string LastSprite()
        {
            if (s_SpriteLoads.empty())
                return "";
            const std::string retry = std::string(game::AssetLoader::kKindTwoPrefix) + game::AssetLoader::kKindTwoMarker;
            const std::string& last = s_SpriteLoads.back();
            return last.rfind(retry, 0) == 0 ? last.substr(retry.size()) : last;
        }
        bool Registered() const
        {
            return game::GameBase::tableQueryCallback.Get() != nullptr || game::GameBase::finishCallback.Get() != nullptr ||
                   game::TimedSignalComponent::Began.Get().Get() != nullptr || game::TimedSignalComponent::Ended.Get().Get() != nullptr;
        }

        std::string m_Folder;
        Ref<game::TableRulesBase> rules;
        Ref<RecordingView> view;
        Ref<MorvaEngine::GameObject> tip;
        static inline const std::string kClick = "GameSound.Play(snd_click,1,0,1)";
    };

    // [SECTION] Clicks
    TEST_F(TableViewBaseTest, TheSoundComesFirstAndAClickTheMenuTakesChangesNoSwitch)
    {
        view->sharedMenu = AddScript<game::SettingsMenu>("Menu");
        Ref<UiItem> leave = Item(game::SettingsMenu::kLeaveKey, TableViewBase::kTipDismiss);
        view->OnClick(leave, nullptr);
        EXPECT_EQ(Calls(), (Strings{ kClick, "leave" }));
        EXPECT_FALSE(SettingsWritten());  // consumed before the tip parameter is looked at
        game::CallRecord::Clear();
        Ref<UiItem> other = Item("unknown");
        view->OnClick(other, S("x"));
        EXPECT_EQ(Calls(), (Strings{ kClick }));
        EXPECT_FALSE(GameSound::get_Instance()->get_EffectsMuted());
        EXPECT_FALSE(GameSound::get_Instance()->get_MusicMuted());
        EXPECT_TRUE(s_SpriteLoads.empty());
        Engine().Destroy(view->sharedMenu);  // a destroyed menu counts as none
        view->OnClick(leave, nullptr);
        EXPECT_TRUE(SettingsWritten());
    }

    TEST_F(TableViewBaseTest, TheSoundSwitchesToggleAndTwoClicksRestoreSwitchAndSprite)
    {
        struct Case
        {
            const char* key;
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
            view->OnClick(item, nullptr);
            EXPECT_TRUE(((*sound).*c.muted)());
            EXPECT_EQ(LastSprite(), c.mutedSprite);
            view->OnClick(item, nullptr);
            EXPECT_FALSE(((*sound).*c.muted)());
            EXPECT_EQ(LastSprite(), c.unmutedSprite);
        }
        EXPECT_FALSE(sound->get_EffectsMuted());
    }

    TEST_F(TableViewBaseTest, TheRulesSwitchTogglesTheStepFlagAndTheStateText)
    {
        Ref<UiItem> item = Item(TableViewBase::kRulesSwitchKey);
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
        view->OnClick(Item(TableViewBase::kActionBKey), nullptr);
        EXPECT_FALSE(probe.Closed());
        view->OnClick(Item(TableViewBase::kActionAKey), nullptr);
        EXPECT_TRUE(probe.Closed());
        EXPECT_EQ(Calls(), (Strings{ kClick, "action B", kClick, "action A" }));
    }

    TEST_F(TableViewBaseTest, TheTipDismissParameterWritesTheSettingsAndHidesTheTip)
    {
        view->tipEnabled = true;
        tip->SetActive(true);
        Ref<UiItem> nameless = Item(nullptr, TableViewBase::kTipDismiss);  // also without a key
        view->OnClick(Item("unknown", "other"), nullptr);
        EXPECT_FALSE(SettingsWritten());
        view->OnClick(nameless, nullptr);
        EXPECT_FALSE(view->tipEnabled);
        EXPECT_FALSE(tip->get_activeSelf());
        Ref<game::ConfigTable> written = New<game::ConfigTable>();
        ASSERT_TRUE(written->Load(S(SettingsPath().c_str()), true));
        EXPECT_EQ(Utf8(written->GetValue(S(TableViewBase::kTipKey))), TableViewBase::kStateText1);
    }

    // [SECTION] InitView and ReleaseView
    TEST_F(TableViewBaseTest, WithoutASettingsFileTheTipStaysOffAndTheHandlersAreRegistered)
    {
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
        view->tipEnabled = true;
        game::GameBase::tableQueryCallback->Invoke();  // ShowTipIfEnabled
        EXPECT_TRUE(tip->get_activeSelf());
        game::TimedSignalComponent::Began.Get()->Invoke();
        game::TimedSignalComponent::Ended.Get()->Invoke();
        view->ReleaseView();
        EXPECT_FALSE(Registered());
    }

    TEST_F(TableViewBaseTest, ADismissedTipRegistersNothingAndReleaseIsHarmless)
    {
        WriteSettings(std::string(TableViewBase::kTipKey) + "=" + TableViewBase::kStateText1 + "\n");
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
        for (const std::string& text : { std::string("other=1\n"), std::string(TableViewBase::kTipKey) + "=7\n" })
        {
            SCOPED_TRACE(text);
            WriteSettings(text);
            Ref<RecordingView> fresh = AddScript<RecordingView>("Fresh");
            fresh->InitView();
            EXPECT_TRUE(fresh->tipEnabled);
            EXPECT_NE(SettingsText().find(std::string(TableViewBase::kTipKey) + "=" + TableViewBase::kStateText0), std::string::npos);
            fresh->ReleaseView();
        }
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
        float expected = 3.5f;
        for (int call = 1; call <= 57; ++call)
        {
            Ref<MorvaEngine::GameObject> clone = Engine().CreateGameObject("Card(Clone)");
            AddScriptTo<game::CardItem>(clone);
            Recorder().SetObjectResult("MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)", clone.GetObject());
            Ref<MorvaEngine::GameObject> card;
            view->CreateCard(2, 3, 5, parent->get_transform(), 0.5f, card);
            expected -= 0.1f;
            if (expected < -2.0f)
                expected = 3.5f;
            ASSERT_EQ(card.Get(), clone.Get());
            const MorvaEngine::Vector3 local = card->get_transform()->get_localPosition();
            EXPECT_EQ(local.z, expected) << "call " << call;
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
        const char* const byType[30] = { "_7", "_1", "_2", "_3", "_7", "_3", "_7", "_4", "_1", "_7", "_5", "_1", "_7", "_1", "_7",
                                         "_6", "_1", "1",  "_2", "_2", "_7", "_3", "_2", "_2", "_1", "_3", "_3", "_7", "_5", "_3" };
        for (int32_t type = 0; type < 30; ++type)
            EXPECT_EQ(Utf8(TableViewBase::EffectName(type)), std::string(TableViewBase::kEffectBase) + byType[type]) << type;
        for (int32_t type : { 30, 31, 100 })
            EXPECT_EQ(Utf8(TableViewBase::EffectName(type)), TableViewBase::kEffectBase);
    }

    TEST_F(TableViewBaseTest, ASeatVariantWithNoSeatsChangesNothingAndClearsTheVariantState)
    {
        view->variantFlag = true;
        view->variantCounter = 5;
        GameLogCapture log;
        view->PlaySeatVariant(0, 2, 1);
        EXPECT_FALSE(view->variantFlag);
        EXPECT_EQ(view->variantCounter, 0);
        EXPECT_TRUE(log.Messages().empty());  // not even the missing seat group
        view->SetVariantState(3, true);
        EXPECT_TRUE(view->variantFlag);
        EXPECT_EQ(view->variantCounter, 4);
    }

    TEST_F(TableViewBaseTest, TheRoomSeatCountComesFromTheRoomWhenSeatedElseFromTheLevel)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        Ref<game::PlayerInfo> me = New<game::PlayerInfo>();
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
        room->Members = Array<Ref<game::RoomMember>>::New(5);
        game::RoomSession::get_Instance()->CurrentRoom = room;
        game::SessionController::Instance = New<game::SessionController>();
        EXPECT_EQ(TableViewBase::GetRoomSeatCount(), 3);
        game::SessionController::Instance->set_IsSeated(true);
        EXPECT_EQ(TableViewBase::GetRoomSeatCount(), 5);
        api->tableConfig = nullptr;
        api->myPlayer = nullptr;
    }

    TEST_F(TableViewBaseTest, TheSeatArraysAndGridAreMadeOnceWithTheSeatCount)
    {
        view->seats = 3;
        Ref<Array<Ref<Array<int32_t>>>> grid = view->get_SeatGrid();
        ASSERT_EQ(grid->get_Length(), 3);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(grid->at(i)->get_Length(), 4);
        EXPECT_EQ(view->GetSeatArrayA()->get_Length(), 3);
        view->seats = 6;
        EXPECT_EQ(view->get_SeatGrid().Get(), grid.Get());
        EXPECT_EQ(view->GetSeatArrayA()->get_Length(), 3);
        EXPECT_EQ(view->GetSeatArrayB()->get_Length(), 6);  // first read after the change
    }
}
