// The small UI components and records: the seat badge with and without a seat at the room
// table, the lazily made panel (once, parked off-screen, its
// part found), the buttons that hide, the texture sprites with their index check, and the
// named records' lookup, copies and text form.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/GameRoot.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/DeploymentTexts.h"
#include "Game/Common/PanelBase.h"
#include "Game/UI/SmallUiComponents.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/FakeRendering.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"

namespace small_ui_components_tests
{

namespace
{
    using namespace game_test;
    using fake_engine::Recorder;
    using StringList = System::Collections::Generic::List<Ref<System::String>>;

    // At file level because the log sink and the resource loader are lambdas without captures.
    // SetUp empties both vectors, so counts start from zero in each test.
    std::vector<std::string> s_Log;
    std::vector<std::string> s_Loads;
    Ref<MorvaEngine::Object> s_Prefab;
    constexpr const char* kClone = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";
    constexpr const char* kCreateSprite = "MorvaEngine.Sprite::INTERNAL_CALL_Create(MorvaEngine.Texture2D,MorvaEngine.Rect&,MorvaEngine.Vector2&,"
                                          "System.Single,System.UInt32,MorvaEngine.SpriteMeshType,MorvaEngine.Vector4&)";
    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    // Shared ground for the tests below: it collects log texts and, on the way out, clears the
    // statics that single tests set.
    class SmallUiTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            s_Log.clear();
            s_Loads.clear();
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t, Ref<System::String> text) { s_Log.push_back(Utf8(text)); });
        }
        void TearDown() override
        {
            // These statics are cleared before the base TearDown, so none of them still points at
            // a test's objects while the base cleans up.
            game::LevelLog::sink = nullptr;
            game::LazyPanelHost::Instance = nullptr;
            game::GameRoot::SetInstanceForTests(nullptr);
            game::BundleManager::resourceLoader = nullptr;
            s_Prefab = nullptr;
            GameTest::TearDown();
        }
        // The detail is derived from the title, "two" giving "about two", which the text form is
        // checked against. Lines is an empty list, not null, when no lines are given.
        Ref<game::NamedRecord> Record(int32_t id, const char* title, std::vector<std::string> lines)
        {
            Ref<game::NamedRecord> r = New<game::NamedRecord>();
            r->Id = id;
            r->Title = S(title);
            r->Detail = S(std::string("about ") + title);
            r->Lines = New<StringList>();
            for (const std::string& line : lines)
                r->Lines->Add(S(line));
            return r;
        }
    };

    // [SECTION] SeatResultBadge
    class SeatBadgeTest : public SmallUiTest
    {
    protected:
        void SetUp() override
        {
            SmallUiTest::SetUp();
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            // The player, the room and the controller hang on singletons that outlive the test.
            // Each is saved before it is replaced, and TearDown puts it back.
            m_SavedPlayer = api->myPlayer;
            Ref<game::PlayerInfo> me = New<game::PlayerInfo>();
            me->UserId = kMe;
            api->myPlayer = me;
            Ref<game::RoomSession> session = game::RoomSession::get_Instance();
            m_SavedRoom = session->CurrentRoom;
            // Two members on seats 1 and 0; two rounds of scores.
            Ref<game::RoomInfo> room = New<game::RoomInfo>();
            room->RoomNumber = S("123456");
            room->Members = Array<Ref<game::RoomMember>>::New(2);
            const int32_t ids[] = { 700, kMe };
            const char* names[] = { "Ann", "Me" };
            for (int32_t i = 0; i < 2; ++i)
            {
                room->Members->at(i) = New<game::RoomMember>();
                room->Members->at(i)->UserId = ids[i];
                room->Members->at(i)->Name = S(names[i]);
            }
            room->MemberSeats = Array<int32_t>::New(2);
            // Seats are listed by member index and deliberately crossed: member 0 has seat 1 and
            // member 1 seat 0. Code that mixed up the two indexes would show the wrong name.
            room->MemberSeats->at(0) = 1;
            room->MemberSeats->at(1) = 0;
            for (int32_t r = 0; r < 2; ++r)
            {
                Ref<game::RoundRecord> round = New<game::RoundRecord>();
                round->Scores = Array<int32_t>::New(2);
                // Scores also go by member index. Over the two rounds member 0 gets 5 + 6 = 11 and
                // member 1 gets -5 - 6 = -11.
                round->Scores->at(0) = 5 + r;
                round->Scores->at(1) = -5 - r;
                room->Rounds->Add(round);
            }
            session->CurrentRoom = room;
            m_SavedController = game::SessionController::Instance;
            game::SessionController::Instance = New<game::SessionController>();

            Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject("badge");
            badge = AddScriptTo<game::SeatResultBadge>(go);
            badge->Icon = AddScript<MorvaEngine::UI::Image>("icon");
            // Starts hidden, so the checks can see that Show switches it on.
            badge->Icon->get_gameObject()->SetActive(false);
            badge->NameText = AddScript<MorvaEngine::UI::Text>("name");
            badge->AmountText = AddScript<MorvaEngine::UI::Text>("amount");
            badge->ScoreText = AddScript<MorvaEngine::UI::Text>("score");
            // A marker text: if it is still there after Show, the field was not written.
            badge->NameText->set_text(S("before"));
            badge->ScoreText->set_text(S("before"));
            // Win and lose sprites are separate objects, since the tests tell them apart by
            // identity.
            badge->WinSprite = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "win"));
            badge->LoseSprite = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "lose"));
        }
        void TearDown() override
        {
            game::SessionController::Instance = m_SavedController;
            game::RoomSession::get_Instance()->CurrentRoom = m_SavedRoom;
            game::RequestApi::get_Instance()->myPlayer = m_SavedPlayer;
            // The references are let go here because the fixture's members are otherwise destroyed
            // only after TearDown has finished, when the base has already cleaned up.
            badge = nullptr;
            m_SavedController = nullptr;
            m_SavedRoom = nullptr;
            m_SavedPlayer = nullptr;
            SmallUiTest::TearDown();
        }
        static constexpr int32_t kMe = 501;
        Ref<game::SeatResultBadge> badge;
        Ref<game::SessionController> m_SavedController;
        Ref<game::RoomInfo> m_SavedRoom;
        Ref<game::PlayerInfo> m_SavedPlayer;
    };

    TEST_F(SeatBadgeTest, WithoutASeatOnlyTheIconAndAmountChange)
    {
        using namespace game::deployment;
        // No controller and a controller that is not seated have to look the same, so both go
        // through identical checks.
        for (bool noController : { true, false })
        {
            if (noController)
                game::SessionController::Instance = nullptr;
            else
                game::SessionController::Instance = New<game::SessionController>();  // not seated
            // The room prepared in SetUp does have a member on this seat. Name and score still
            // stay as they were, so being seated is what opens the room's data.
            badge->Show(0, true, 30);
            EXPECT_TRUE(badge->Icon->get_gameObject()->get_activeSelf());
            EXPECT_EQ(badge->Icon->get_sprite().Get(), badge->WinSprite.Get());
            EXPECT_EQ(Utf8(badge->AmountText->get_text()), std::string(kBadgeWinPrefix) + "30");
            EXPECT_EQ(Utf8(badge->NameText->get_text()), "before");
            EXPECT_EQ(Utf8(badge->ScoreText->get_text()), "before");
            // The amount is passed without a sign in both cases; the flag picks the prefix and the
            // sprite. The icon and amount of the call before are replaced.
            badge->Show(1, false, 12);
            EXPECT_EQ(badge->Icon->get_sprite().Get(), badge->LoseSprite.Get());
            EXPECT_EQ(Utf8(badge->AmountText->get_text()), std::string(kBadgeLosePrefix) + "12");
            EXPECT_EQ(Utf8(badge->ScoreText->get_text()), "before");
        }
    }

    TEST_F(SeatBadgeTest, SeatedTheRoomsScoreAndNameOfThatSeatShow)
    {
        game::SessionController::Instance->set_IsSeated(true);
        // Seat 0 is the second member's: -5 and -6 over the two rounds.
        badge->Show(0, false, 11);
        // The score comes from the room's rounds, not from the amount: 11 was passed and -11 is
        // shown.
        EXPECT_EQ(Utf8(badge->ScoreText->get_text()), "-11");
        EXPECT_EQ(Utf8(badge->NameText->get_text()), "Me");
        EXPECT_EQ(badge->Icon->get_sprite().Get(), badge->LoseSprite.Get());
        // Seat 1 belongs to member 0, so the result is 5 + 6 = 11 and the name is Ann.
        badge->Show(1, true, 11);
        EXPECT_EQ(Utf8(badge->ScoreText->get_text()), "11");
        EXPECT_EQ(Utf8(badge->NameText->get_text()), "Ann");
        // A seat outside the room: the room's answers for it (-1 and no name, logged).
        badge->Show(2, true, 1);
        EXPECT_EQ(Utf8(badge->ScoreText->get_text()), "-1");
        EXPECT_EQ(Utf8(badge->NameText->get_text()), "");
        // One line in total: the unknown seat logged it, and the two valid calls before it logged
        // nothing.
        EXPECT_EQ(s_Log.size(), 1u);
    }

    TEST_F(SmallUiTest, LazyPanelIsMadeOnceParkedOffScreen)
    {
        // Passes by not raising; the clone count further down also shows that this call made no
        // panel.
        game::LazyPanelHost::EnsurePanel();  // no host yet: nothing
        Ref<game::GameRoot> root = AddScript<game::GameRoot>("Root");
        // The new panel is hung under this object, so the root has to be in place before
        // EnsurePanel is called with a host.
        root->uiRoot = Engine().CreateGameObject("UI");
        game::GameRoot::SetInstanceForTests(root);
        Ref<game::LazyPanelHost> host = AddScript<game::LazyPanelHost>("host");
        // Called by hand; it makes the host the static Instance that EnsurePanel works through.
        host->Awake();
        ASSERT_EQ(game::LazyPanelHost::Instance.Get(), host.Get());

        s_Prefab = Engine().CreateGameObject("prefab");
        game::BundleManager::resourceLoader = game::ResourceLoader::Create([](int32_t, Ref<System::String> name, Ref<System::String>, Ref<System::String>) {
            s_Loads.push_back(Utf8(name));
            return s_Prefab;
        });
        Ref<MorvaEngine::GameObject> clone = Engine().CreateGameObject("panel");
        // The panel component sits on the clone, not on the prefab, so finding it proves that the
        // host searched the created object.
        Ref<game::PanelBase> panel = AddScriptTo<game::PanelBase>(clone);
        Ref<MorvaEngine::GameObject> part = Engine().CreateGameObject(game::deployment::kLazyPanelPart, clone);
        // From here on the clone call hands back this prepared object, which lets the checks
        // compare by identity.
        Recorder().SetObjectResult(kClone, clone.GetObject());
        Recorder().SetObjectResult("MorvaEngine.Transform::Find(System.String)", part->get_transform().GetObject());

        game::LazyPanelHost::EnsurePanel();
        // The second call has to find the panel already made: one load and one clone are expected
        // for the two calls together.
        game::LazyPanelHost::EnsurePanel();
        EXPECT_EQ(Recorder().Count(kClone), 1u);
        EXPECT_EQ(s_Loads.size(), 1u);
        // Searches within the name instead of comparing it, because the loader may be given more
        // than the bare prefab name.
        EXPECT_NE(s_Loads[0].find(game::deployment::kLazyPanelPrefab), std::string::npos);
        EXPECT_EQ(host->PanelComponent.Get(), panel.Get());
        EXPECT_EQ(host->PanelPart.Get(), part.Get());
        EXPECT_EQ(clone->get_transform()->get_parent().Get(), root->uiRoot->get_transform().Get());
        // The position is local, so the -1000 is measured from the UI root the panel hangs under.
        const MorvaEngine::Vector3 at = clone->get_transform()->get_localPosition();
        EXPECT_EQ(at.x, -1000.0f);
        EXPECT_EQ(at.y, 0.0f);
        EXPECT_EQ(at.z, 0.0f);
    }

    TEST_F(SmallUiTest, LazyPanelWithoutAPrefabMakesNothing)
    {
        Ref<game::LazyPanelHost> host = AddScript<game::LazyPanelHost>("host");
        host->Awake();
        game::BundleManager::resourceLoader = game::ResourceLoader::Create(
            [](int32_t, Ref<System::String>, Ref<System::String>, Ref<System::String>) { return Ref<MorvaEngine::Object>(); });
        // The loader answers with null. The host must stop there: no clone is made and the panel
        // component stays unset.
        game::LazyPanelHost::EnsurePanel();
        EXPECT_EQ(Recorder().Count(kClone), 0u);
        EXPECT_EQ(host->PanelComponent.Get(), nullptr);
    }

    TEST_F(SmallUiTest, ButtonsHideTheirParentOrThemselves)
    {
        Ref<MorvaEngine::GameObject> parent = Engine().CreateGameObject("dialog");
        Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject("close", parent);
        // Goes on the same object as the closer and before its Awake, which hooks into this
        // button's click.
        Ref<MorvaEngine::UI::Button> button = AddScriptTo<MorvaEngine::UI::Button>(go);
        Ref<game::CloseParentButton> closer = AddScriptTo<game::CloseParentButton>(go);
        closer->Awake();
        // Awake alone hides nothing; the parent goes when the click is invoked.
        EXPECT_TRUE(parent->get_activeSelf());
        button->get_onClick()->Invoke();
        EXPECT_FALSE(parent->get_activeSelf());
        // The button's own flag stays on: it disappears with its parent and comes back when the
        // parent is shown again.
        EXPECT_TRUE(go->get_activeSelf());

        Ref<game::HideSelfAction> hide = AddScript<game::HideSelfAction>("tip");
        hide->Hide();
        EXPECT_FALSE(hide->get_gameObject()->get_activeSelf());
    }

    TEST_F(SmallUiTest, TextureSpritesCoverTheWholeTextureAndCheckTheIndex)
    {
        Ref<Array<Ref<MorvaEngine::Texture2D>>> textures = Array<Ref<MorvaEngine::Texture2D>>::New(2);
        Ref<game::TextureSpriteSet> set = New<game::TextureSpriteSet>(Ref<System::Object>(), textures);
        // The sprite array gets the length of the texture array, even though both textures are
        // still null.
        ASSERT_EQ(set->Sprites->get_Length(), 2);
        // Width and height differ, so swapping them would show in the recorded rectangle.
        Ref<MorvaEngine::Texture2D> texture =
            Ref<MorvaEngine::Texture2D>::FromObject(fake_engine::NewTexture(ClassOf<MorvaEngine::Texture2D>(), "face", 64, 32));
        Ref<MorvaEngine::Sprite> made = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "made"));
        Recorder().SetObjectResult(kCreateSprite, made.GetObject());
        set->SetTexture(texture, 1);
        EXPECT_EQ(set->Textures->at(1).Get(), texture.Get());
        EXPECT_EQ(set->Sprites->at(1).Get(), made.Get());
        const std::string args = Recorder().Last(kCreateSprite)->args;
        EXPECT_NE(args.find("0, 0, 64, 32, 0, 0,"), std::string::npos) << args;  // the rect, then the pivot

        // Index 2 is one past the end of the two slots.
        EXPECT_THROW(set->SetTexture(texture, 2), QuoraxExceptionWrapper);
        // Still the one sprite from the valid call, so the index is checked before a sprite is
        // created and a bad index leaves nothing half done.
        EXPECT_EQ(Recorder().Count(kCreateSprite), 1u);
        EXPECT_EQ(set->Textures->at(0).Get(), nullptr);
        EXPECT_EQ(set->Sprites->at(0).Get(), nullptr);
    }

    TEST_F(SmallUiTest, NamedRecordsFindCopyAndDump)
    {
        Ref<game::NamedRecordList> list = New<game::NamedRecordList>();
        list->Entries = New<System::Collections::Generic::List<Ref<game::NamedRecord>>>();
        // An empty list gives null without a log line, because lines are written per record
        // visited.
        EXPECT_EQ(list->FindById(1).Get(), nullptr);
        EXPECT_TRUE(s_Log.empty());

        list->Entries->Add(Record(1, "one", {}));
        list->Entries->Add(Record(2, "two", { "a", "b" }));
        list->Entries->Add(Record(2, "again", {}));
        // Two records have id 2 and the first one in the list wins.
        EXPECT_EQ(list->FindById(2).Get(), list->Entries->get_Item(1).Get());
        // Records 1 and 2 were visited and the search stopped at the match; a third line would
        // mean it ran on.
        EXPECT_EQ(s_Log.size(), 2u);  // a line per record visited
        EXPECT_EQ(list->FindById(9).Get(), nullptr);

        Ref<game::NamedRecordList> copy = list->Clone();
        ASSERT_EQ(copy->Entries->get_Count(), 3);
        Ref<game::NamedRecord> two = copy->Entries->get_Item(1);
        // The copy is deep: the record and its list of lines are both new objects.
        EXPECT_NE(two.Get(), list->Entries->get_Item(1).Get());
        EXPECT_NE(two->Lines.Get(), list->Entries->get_Item(1)->Lines.Get());
        // Changes the original after copying. A shared list would give the copy three lines
        // instead of two.
        list->Entries->get_Item(1)->Lines->Add(S("later"));
        EXPECT_EQ(two->Lines->get_Count(), 2);
        using namespace game::deployment;
        // Id, title and detail follow their labels without a break. The separator comes before
        // each line, so a record without lines ends right after its detail.
        EXPECT_EQ(Utf8(two->ToString()), std::string(kRecordIdLabel) + "2" + kRecordTitleLabel + "two" + kRecordDetailLabel + "about two" +
                                             kRecordLineSeparator + "a" + kRecordLineSeparator + "b");
    }
}

namespace
{
    TEST_F(SmallUiTest, ASizeHolderStartsAtFiveByFive)
    {
        // Nothing sets the size here, so 5 by 5 is what the component holds from its creation.
        Ref<game::SizeHolder> holder = AddScript<game::SizeHolder>("sized");
        EXPECT_EQ(holder->Size.x, 5.0f);
        EXPECT_EQ(holder->Size.y, 5.0f);
    }
}

}  // namespace small_ui_components_tests
