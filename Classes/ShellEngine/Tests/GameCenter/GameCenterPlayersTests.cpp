// Sign-in, the local player's facts and image, users and friends with their photos, and the
// one-per-frame delivery of queued answers: requests of the managed platform, answers seen
// by its delegates and in its local user.
#include <thread>

#include "Classes/ShellEngine/Tests/GameCenter/GameCenterTestSupport.h"

namespace game_center_players_tests
{

using ::testing::ElementsAre;

namespace
{
    struct UnavailableCase
    {
        const char* name;
        void (*remove)();
    };

    class GameCenterUnavailableTest : public GameCenterTest, public ::testing::WithParamInterface<UnavailableCase>
    {
    };

    // The user caches as a load would leave them, to show what a later load keeps.
    void FillUsers()
    {
        GameCenterPlatform::ClearUsers(1);
        GameCenterPlatform::SetUser(Profile("Old", "o"), 0);
    }
    void FillFriends()
    {
        GameCenterPlatform::ClearFriends(2);
        GameCenterPlatform::SetFriends(Profile("A", "a"), 0);
        GameCenterPlatform::SetFriends(Profile("B", "b"), 1);
    }
}

TEST_P(GameCenterUnavailableTest, SignInAnswersBeforeAuthenticateReturns)
{
    GetParam().remove();
    Platform()->Authenticate(LocalUser(), AuthenticateAnswer("auth"));
    EXPECT_THAT(Answers(), ElementsAre("auth false GameCenter is not supported"));
    EXPECT_EQ(GameCenterResultQueueGetCount(), 0u);
    Ref<SocialLocalUser> user = User();
    EXPECT_FALSE(user->get_authenticated());
    EXPECT_FALSE(user->get_underage());
    EXPECT_EQ(Utf8(user->get_userName()), "");
    EXPECT_EQ(Utf8(user->get_id()), "");
}

INSTANTIATE_TEST_SUITE_P(Service, GameCenterUnavailableTest,
                         ::testing::Values(UnavailableCase{"NoLocalPlayerClass", [] { gc::SetClassInstalled("GKLocalPlayer", false); }},
                                           UnavailableCase{"NoFramework", [] { gc::SetFrameworkInstalled(false); }}),
                         [](const ::testing::TestParamInfo<UnavailableCase>& info) { return std::string(info.param.name); });

TEST_F(GameCenterTest, AlreadySignedInAnswersAtOnceWithoutAHandler)
{
    gc::LocalPlayerPtr player = SignedInPlayer();
    player->isUnderage = true;
    Platform()->Authenticate(LocalUser(), AuthenticateAnswer("auth"));
    EXPECT_THAT(Answers(), ElementsAre("auth true <null>"));
    EXPECT_FALSE(player->HasAuthenticateHandler());
    EXPECT_FALSE(gc::CallLogContains("SetAuthenticateHandler"));
    Ref<SocialLocalUser> user = User();
    EXPECT_TRUE(user->get_authenticated());
    EXPECT_TRUE(user->get_underage());
    EXPECT_EQ(Utf8(user->get_userName()), "Ann");
    EXPECT_EQ(Utf8(user->get_id()), "G:1");
}

TEST_F(GameCenterTest, UnknownNameAndIdentifierAreEmpty)
{
    gc::LocalPlayerPtr player = gc::GetLocalPlayer();
    player->hasAlias = false;
    EXPECT_EQ(GameCenterUserName(), "");
    EXPECT_EQ(GameCenterUserID(), "");
}

// The local user's record starts with the engine's own 32 x 32 texture, made through the
// texture binding.
TEST_F(GameCenterTest, TheLocalUsersFirstImageIsAnEngineTexture)
{
    Ref<Texture2D> image = User()->get_image();
    ASSERT_NE(image.Get(), nullptr);
    ASSERT_NE(GetCachedNativePointer(Obj(image)), nullptr);
    EXPECT_EQ(image->get_width(), 32);  // the engine texture's size, through its binding
    EXPECT_EQ(image->get_height(), 32);
}

TEST_F(GameCenterTest, UserImageBeforeSignInIsANewPlaceholderTextureEachCall)
{
    ScriptingObjectPtr first = GameCenterUserImage();
    ScriptingObjectPtr second = GameCenterUserImage();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(As<Texture2D>(Managed(second)).Get(), nullptr);
    GameCenterTextureRecord record;
    ASSERT_TRUE(GetGameCenterTextureRecord(second, record));
    EXPECT_EQ(record.width, 76);
    EXPECT_EQ(record.height, 76);
    EXPECT_EQ(record.format, 5);
    EXPECT_EQ(record.png, "");
}

TEST_F(GameCenterTest, OlderKitSignsInThroughTheCompletionAndTheUserGetsThePhoto)
{
    gc::SetNewerApi(false);
    gc::LocalPlayerPtr player = gc::GetLocalPlayer();
    player->photo = gc::MakeImage(96, 96, "photo");
    Platform()->Authenticate(LocalUser(), BoolAnswer("signed in"));
    EXPECT_TRUE(gc::CallLogContains("AuthenticateWithCompletionHandler"));
    player->FinishSignIn(true, nullptr);
    Frame();
    EXPECT_THAT(Answers(), ElementsAre("signed in true"));
    EXPECT_EQ(ImageText(User()->get_image()), "96x96:photo");
}

// The sign-in view is shown on the root controller; the user finishing on a worker thread
// gives the focus back on the main thread and the answer one frame later.
TEST_F(GameCenterTest, SignInViewTakesTheFocusUntilTheSignInEndsOnAWorker)
{
    gc::LocalPlayerPtr player = gc::GetLocalPlayer();
    host::ViewController signIn;
    player->signInView = &signIn;
    player->photo = gc::MakeImage(32.7, 32.2, "me");
    Platform()->Authenticate(LocalUser(), AuthenticateAnswer("auth"));
    EXPECT_EQ(m_Root.GetPresentedViewController(), &signIn);
    EXPECT_THAT(Focus(), ElementsAre(0));
    EXPECT_TRUE(Answers().empty());

    std::thread([player] { player->FinishSignIn(true, nullptr); }).join();
    // The answer is queued; the focus waits for the main run loop.
    EXPECT_THAT(Focus(), ElementsAre(0));
    host::RunLoop::Main().RunTurn();
    EXPECT_THAT(Focus(), ElementsAre(0, 1));
    EXPECT_EQ(m_Root.GetPresentedViewController(), nullptr);
    EXPECT_TRUE(Answers().empty());
    Frame();
    EXPECT_THAT(Answers(), ElementsAre("auth true <null>"));
    EXPECT_TRUE(AllAnswersOnTheMainThread());
    EXPECT_EQ(ImageText(User()->get_image()), "32x32:me");

    // The handler stays installed: the system signing the player out later updates the local
    // user when the answer is delivered (the delegate was answered already).
    player->FinishSignIn(false, gc::MakeError("signed out"));
    EXPECT_TRUE(User()->get_authenticated());
    Frame();
    EXPECT_FALSE(User()->get_authenticated());
    EXPECT_THAT(Answers(), ElementsAre("auth true <null>"));
    EXPECT_THAT(Focus(), ElementsAre(0, 1));
}

TEST_F(GameCenterTest, NullOrEmptyUserListAnswersWithoutClearingOrAskingTheService)
{
    SignedInPlayer();
    FillUsers();
    Platform()->LoadUsers(nullptr, ProfilesAnswer("null"));
    Platform()->LoadUsers(Ids({}), ProfilesAnswer("empty"));
    EXPECT_TRUE(Answers().empty());
    Frame();
    Frame();
    EXPECT_THAT(Answers(), ElementsAre("null [Old:o:false:3:-]", "empty [Old:o:false:3:-]"));
    EXPECT_FALSE(gc::CallLogContains("LoadPlayers "));
}

TEST_F(GameCenterTest, NoFriendsThroughTheNewerCallEmptiesTheFriendsThenAnswers)
{
    SignedInPlayer()->hasFriendList = false;
    FillFriends();
    Platform()->LoadFriends(LocalUser(), BoolAnswer("friends"));
    EXPECT_TRUE(Answers().empty());
    Frame();
    EXPECT_THAT(Answers(), ElementsAre("friends true"));
    EXPECT_EQ(FriendsText(), "[]");
}

TEST_F(GameCenterTest, OlderKitWithoutFriendIdentifiersAnswersWithoutClearing)
{
    gc::SetNewerApi(false);
    SignedInPlayer()->hasFriendList = false;
    FillFriends();
    Platform()->LoadFriends(LocalUser(), BoolAnswer("friends"));
    Frame();
    EXPECT_THAT(Answers(), ElementsAre("friends true"));
    EXPECT_EQ(FriendsText(), "[A:a:false:3:-,B:b:false:3:-]");
}

TEST_F(GameCenterTest, FriendsGetPlaceholdersThenTheirPhotos)
{
    gc::PlayerPtr ann = gc::MakePlayer("a", "Ann");
    ann->photo = gc::MakeImage(50, 40, "ann");
    gc::PlayerPtr bob = gc::MakePlayer("b", nullptr);
    bob->photoError = gc::MakeError("no photo");
    SignedInPlayer()->friends = {ann, bob};
    Platform()->LoadFriends(LocalUser(), BoolAnswer("friends"));
    Frame();
    EXPECT_THAT(Answers(), ElementsAre("friends true"));
    // Bob's failed photo leaves a placeholder.
    EXPECT_EQ(FriendsText(), "[Ann:a:true:3:50x40:ann,<null>:b:true:3:76x76]");
}

TEST_F(GameCenterTest, FriendSetOfRepeatedIdentifiersMarksTheUsersWhoAreFriends)
{
    SignedInPlayer()->friends = {gc::MakePlayer("a", "A"), gc::MakePlayer("b", "B"), gc::MakePlayer("a", "A")};
    gc::AddKnownPlayer(gc::MakePlayer("b", "Bee"));
    gc::AddKnownPlayer(gc::MakePlayer("c", "Cee"));
    Platform()->LoadUsers(Ids({"b", "c"}), ProfilesAnswer("users"));
    EXPECT_TRUE(gc::CallLogContains("LoadPlayers b,c"));
    Frame();
    EXPECT_THAT(Answers(), ElementsAre("users [Bee:b:true:3:76x76,Cee:c:false:3:76x76]"));
}

TEST_F(GameCenterTest, OlderKitAsksEachUserWhetherAFriend)
{
    gc::SetNewerApi(false);
    SignedInPlayer();
    gc::AddKnownPlayer(gc::MakePlayer("b", "Bee", true));
    Platform()->LoadUsers(Ids({"b"}), ProfilesAnswer("users"));
    Frame();
    EXPECT_THAT(Answers(), ElementsAre("users [Bee:b:true:3:76x76]"));
}

TEST_F(GameCenterTest, FailedUserLoadOnlyAnswers)
{
    SignedInPlayer();
    FillUsers();
    gc::SetLoadPlayersError(gc::MakeError("offline"));
    Platform()->LoadUsers(Ids({"b"}), ProfilesAnswer("users"));
    Frame();
    EXPECT_THAT(Answers(), ElementsAre("users [Old:o:false:3:-]"));
}

TEST_F(GameCenterTest, TwoQueuedAnswersArriveInSuccessiveFramesInOrder)
{
    SignedInPlayer();
    GameCenterPlatform::ResetAllAchievements(BoolAnswer("reset"));
    Platform()->ReportScore(7, Str("board"), BoolAnswer("score"));
    EXPECT_EQ(GameCenterResultQueueGetCount(), 2u);
    EXPECT_TRUE(Answers().empty());
    Frame();
    EXPECT_THAT(Answers(), ElementsAre("reset true"));
    Frame();
    EXPECT_THAT(Answers(), ElementsAre("reset true", "score true"));
    Frame();
    EXPECT_EQ(Answers().size(), 2u);
}

namespace
{
    // Made in a frame of its own, so only the weak handle refers to the delegate afterwards.
    __attribute__((noinline)) ScriptingGCHandleValue LoadUsersWithAFreshDelegate(TextArray ids)
    {
        ProfilesCallback answer = ProfilesAnswer("users");
        const ScriptingGCHandleValue weak = ScriptingGCHandleNewWeak(Obj(answer));
        New<GameCenterPlatform>()->LoadUsers(ids, answer);
        return weak;
    }
}

TEST_F(GameCenterTest, DelegateSurvivesCollectionsUntilItsAnswer)
{
    SignedInPlayer();
    gc::SetDeliveryMode(gc::kDeliverDeferred);
    gc::AddKnownPlayer(gc::MakePlayer("b", "Bee"));
    const ScriptingGCHandleValue weak = LoadUsersWithAFreshDelegate(Ids({"b"}));
    for (int i = 0; i < 3; ++i)
        QuoraxGCCollect();
    EXPECT_NE(ScriptingGCHandleGetTarget(weak), nullptr);
    while (gc::RunOneDeferredCompletion())
        QuoraxGCCollect();
    EXPECT_NE(ScriptingGCHandleGetTarget(weak), nullptr);
    Frame();
    EXPECT_THAT(Answers(), ElementsAre("users [Bee:b:false:3:76x76]"));
    ScriptingGCHandleFree(weak);
}

// A friends batch and a users batch answer on two kit threads at once, their photos
// interleaved: each completes exactly once, after its own last photo.
TEST_F(GameCenterTest, OverlappingPhotoBatchesEachCompleteOnce)
{
    gc::LocalPlayerPtr player = SignedInPlayer();
    gc::SetDeliveryMode(gc::kDeliverDeferred);
    auto withPhoto = [](const char* name) {
        gc::PlayerPtr p = gc::MakePlayer(name, name);
        p->photo = gc::MakeImage(8, 8, name);
        return p;
    };
    player->friends = {withPhoto("u1"), withPhoto("u2")};
    for (const char* name : {"u3", "u4", "u5"})
        gc::AddKnownPlayer(withPhoto(name));
    Platform()->LoadFriends(LocalUser(), BoolAnswer("friends"));
    Platform()->LoadUsers(Ids({"u3", "u4", "u5"}), ProfilesAnswer("users"));
    std::thread a([] { while (gc::RunOneDeferredCompletion()) {} });
    std::thread b([] { while (gc::RunOneDeferredCompletion()) {} });
    a.join();
    b.join();
    EXPECT_EQ(gc::GetDeferredCompletionCount(), 0u);
    EXPECT_EQ(GameCenterResultQueueGetCount(), 2u);
    Frame();
    Frame();
    Frame();
    EXPECT_THAT(Answers(), ::testing::UnorderedElementsAre("friends true", "users [u3:u3:false:3:8x8:u3,u4:u4:false:3:8x8:u4,u5:u5:false:3:8x8:u5]"));
    EXPECT_EQ(FriendsText(), "[u1:u1:true:3:8x8:u1,u2:u2:true:3:8x8:u2]");
}

}  // namespace game_center_players_tests
