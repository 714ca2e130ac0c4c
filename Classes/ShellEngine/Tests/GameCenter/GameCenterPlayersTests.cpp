// Authentication, the local player's facts and image, users and friends with their photos,
// and the one-per-frame delivery of queued answers.
#include <atomic>
#include <thread>

#include "Classes/ShellEngine/Tests/GameCenter/GameCenterTestSupport.h"

using ::testing::ElementsAre;

TEST_F(GameCenterTest, UnavailableServiceAnswersBeforeAuthenticateReturns)
{
    gc::SetClassInstalled("GKLocalPlayer", false);
    GameCenterAuthenticate();
    EXPECT_THAT(Calls(), ElementsAre("AuthenticateCallbackWrapper 0 GameCenter is not supported"));
    EXPECT_EQ(GameCenterResultQueueGetCount(), 0u);
    EXPECT_FALSE(GameCenterIsAuthenticated());
    EXPECT_FALSE(GameCenterIsUnderage());
    EXPECT_EQ(GameCenterUserName(), "");
    EXPECT_EQ(GameCenterUserID(), "");
}

TEST_F(GameCenterTest, MissingFrameworkIsUnavailableToo)
{
    gc::SetFrameworkInstalled(false);
    GameCenterAuthenticate();
    EXPECT_THAT(Calls(), ElementsAre("AuthenticateCallbackWrapper 0 GameCenter is not supported"));
}

TEST_F(GameCenterTest, AlreadyAuthenticatedAnswersAtOnceWithoutAHandler)
{
    gc::LocalPlayerPtr player = gc::GetLocalPlayer();
    player->isAuthenticated = true;
    player->playerID = "G:1";
    player->alias = "Ann";
    player->isUnderage = true;
    GameCenterAuthenticate();
    EXPECT_THAT(Calls(), ElementsAre("AuthenticateCallbackWrapper 1 (null)"));
    EXPECT_FALSE(player->HasAuthenticateHandler());
    EXPECT_FALSE(gc::CallLogContains("SetAuthenticateHandler"));
    EXPECT_TRUE(GameCenterIsAuthenticated());
    EXPECT_TRUE(GameCenterIsUnderage());
    EXPECT_EQ(GameCenterUserName(), "Ann");
    EXPECT_EQ(GameCenterUserID(), "G:1");
}

TEST_F(GameCenterTest, UnknownNameAndIdentifierAreEmpty)
{
    gc::LocalPlayerPtr player = gc::GetLocalPlayer();
    player->hasAlias = false;
    EXPECT_EQ(GameCenterUserName(), "");
    EXPECT_EQ(GameCenterUserID(), "");
}

TEST_F(GameCenterTest, UserImageBeforeAuthenticationIsANewPlaceholderEachCall)
{
    ScriptingObjectPtr first = GameCenterUserImage();
    ScriptingObjectPtr second = GameCenterUserImage();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    GameCenterTextureRecord record;
    ASSERT_TRUE(GetGameCenterTextureRecord(second, record));
    EXPECT_EQ(record.width, 76);
    EXPECT_EQ(record.height, 76);
    EXPECT_EQ(record.format, 5);
    EXPECT_EQ(record.png, "");
}

TEST_F(GameCenterTest, FailedSignInReportsTheDescriptionThroughTheQueue)
{
    gc::LocalPlayerPtr player = gc::GetLocalPlayer();
    GameCenterAuthenticate();
    EXPECT_TRUE(player->HasAuthenticateHandler());
    player->FinishSignIn(false, gc::MakeError("cancelled by user"));
    EXPECT_TRUE(Calls().empty());
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("AuthenticateCallbackWrapper 0 cancelled by user"));
    // An error without a description gives null.
    tgc::ClearGameCenterCalls();
    player->FinishSignIn(false, gc::MakeError(nullptr));
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("AuthenticateCallbackWrapper 0 (null)"));
}

TEST_F(GameCenterTest, OlderKitAuthenticatesThroughTheCompletion)
{
    gc::SetNewerApi(false);
    gc::LocalPlayerPtr player = gc::GetLocalPlayer();
    player->photo = gc::MakeImage(96, 96, "photo");
    GameCenterAuthenticate();
    EXPECT_TRUE(gc::CallLogContains("AuthenticateWithCompletionHandler"));
    player->FinishSignIn(true, nullptr);
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("AuthenticateCallbackWrapper 1 (null)"));
    GameCenterTextureRecord record;
    ASSERT_TRUE(GetGameCenterTextureRecord(GameCenterUserImage(), record));
    EXPECT_EQ(record.width, 96);
    EXPECT_EQ(record.png, "photo");
}

// The sign-in view is shown on the root controller; the user finishing on a worker thread
// gives the focus back on the main thread and the answer one frame later.
TEST_F(GameCenterTest, SignInViewTakesTheFocusUntilTheSignInEndsOnAWorker)
{
    gc::LocalPlayerPtr player = gc::GetLocalPlayer();
    host::ViewController signIn;
    player->signInView = &signIn;
    player->photo = gc::MakeImage(32.7, 32.2, "me");
    GameCenterAuthenticate();
    EXPECT_EQ(m_Root.GetPresentedViewController(), &signIn);
    EXPECT_THAT(Focus(), ElementsAre(0));
    EXPECT_TRUE(Calls().empty());

    std::thread([player] { player->FinishSignIn(true, nullptr); }).join();
    // The answer is queued; the focus waits for the main run loop.
    EXPECT_THAT(Focus(), ElementsAre(0));
    host::RunLoop::Main().RunTurn();
    EXPECT_THAT(Focus(), ElementsAre(0, 1));
    EXPECT_EQ(m_Root.GetPresentedViewController(), nullptr);
    EXPECT_TRUE(Calls().empty());
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("AuthenticateCallbackWrapper 1 (null)"));
    EXPECT_TRUE(tgc::GameCenterCallWasOnMainThread(0));
    GameCenterTextureRecord record;
    ASSERT_TRUE(GetGameCenterTextureRecord(GameCenterUserImage(), record));
    EXPECT_EQ(record.width, 32);
    EXPECT_EQ(record.height, 32);
    EXPECT_EQ(record.png, "me");

    // The handler stays installed: the system calling it again reports again.
    tgc::ClearGameCenterCalls();
    player->FinishSignIn(false, gc::MakeError("signed out"));
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("AuthenticateCallbackWrapper 0 signed out"));
    EXPECT_THAT(Focus(), ElementsAre(0, 1));
}

TEST_F(GameCenterTest, NullOrEmptyUserListTriggersWithoutClearing)
{
    ScriptingObjectPtr callback = NewCallbackObject();
    GameCenterLoadUsers(nullptr, 0, callback);
    core::string none[1];
    GameCenterLoadUsers(none, 0, callback);
    EXPECT_TRUE(Calls().empty());
    Frame();
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("TriggerUsersCallbackWrapper cb=0", "TriggerUsersCallbackWrapper cb=0"));
    EXPECT_EQ(tgc::RecordedGameCenterCallback(0).Get(), reinterpret_cast<System::Object*>(callback));
}

TEST_F(GameCenterTest, NoFriendsThroughTheNewerCallClearsThenTriggers)
{
    gc::GetLocalPlayer()->hasFriendList = false;
    GameCenterLoadFriends(NewCallbackObject());
    EXPECT_THAT(Calls(), ElementsAre("ClearFriends 0"));
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("ClearFriends 0", "TriggerFriendsCallbackWrapper cb=0 1"));
}

TEST_F(GameCenterTest, OlderKitWithoutFriendIdentifiersCompletesWithoutClearing)
{
    gc::SetNewerApi(false);
    gc::GetLocalPlayer()->hasFriendList = false;
    GameCenterLoadFriends(NewCallbackObject());
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("TriggerFriendsCallbackWrapper cb=0 1"));
}

TEST_F(GameCenterTest, FriendsAreSetWithPlaceholdersThenTheirPhotos)
{
    gc::PlayerPtr ann = gc::MakePlayer("a", "Ann");
    ann->photo = gc::MakeImage(50, 40, "ann");
    gc::PlayerPtr bob = gc::MakePlayer("b", nullptr);
    bob->photoError = gc::MakeError("no photo");
    gc::GetLocalPlayer()->friends = {ann, bob};
    GameCenterLoadFriends(NewCallbackObject());
    // images 0 and 1 are the placeholders, 2 Ann's photo, 3 the placeholder after Bob's error.
    EXPECT_THAT(Calls(), ElementsAre("ClearFriends 2", "SetFriends 0 Ann a 1 image=0", "SetFriendImage 0 image=1",
                                     "SetFriends 1 (null) b 1 image=2", "SetFriendImage 1 image=3"));
    GameCenterTextureRecord photo;
    ASSERT_TRUE(GetGameCenterTextureRecord(reinterpret_cast<ScriptingObjectPtr>(tgc::RecordedGameCenterImage(1).Get()), photo));
    EXPECT_EQ(photo.width, 50);
    EXPECT_EQ(photo.png, "ann");
    GameCenterTextureRecord fallback;
    ASSERT_TRUE(GetGameCenterTextureRecord(reinterpret_cast<ScriptingObjectPtr>(tgc::RecordedGameCenterImage(3).Get()), fallback));
    EXPECT_EQ(fallback.width, 76);
    Frame();
    EXPECT_EQ(Calls().back(), "TriggerFriendsCallbackWrapper cb=0 1");
}

TEST_F(GameCenterTest, FriendSetOfRepeatedIdentifiersMarksTheUsersWhoAreFriends)
{
    gc::GetLocalPlayer()->friends = {gc::MakePlayer("a", "A"), gc::MakePlayer("b", "B"), gc::MakePlayer("a", "A")};
    gc::AddKnownPlayer(gc::MakePlayer("b", "Bee"));
    gc::AddKnownPlayer(gc::MakePlayer("c", "Cee"));
    const core::string ids[] = {"b", "c"};
    GameCenterLoadUsers(ids, 2, NewCallbackObject());
    EXPECT_TRUE(gc::CallLogContains("LoadPlayers b,c"));
    EXPECT_THAT(Calls(), ElementsAre("ClearUsers 2", "SetUser 0 Bee b 1 image=0", "SetUserImage 0 image=1",
                                     "SetUser 1 Cee c 0 image=2", "SetUserImage 1 image=3"));
}

TEST_F(GameCenterTest, OlderKitAsksEachUserWhetherAFriend)
{
    gc::SetNewerApi(false);
    gc::AddKnownPlayer(gc::MakePlayer("b", "Bee", true));
    const core::string ids[] = {"b"};
    GameCenterLoadUsers(ids, 1, NewCallbackObject());
    EXPECT_EQ(Calls().at(1), "SetUser 0 Bee b 1 image=0");
}

TEST_F(GameCenterTest, FailedUserLoadOnlyTriggers)
{
    gc::SetLoadPlayersError(gc::MakeError("offline"));
    const core::string ids[] = {"b"};
    GameCenterLoadUsers(ids, 1, NewCallbackObject());
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("TriggerUsersCallbackWrapper cb=0"));
}

TEST_F(GameCenterTest, TwoQueuedAnswersArriveInSuccessiveFramesInOrder)
{
    GameCenterResetAllAchievements();
    GameCenterReportScore(7, "board", NewCallbackObject());
    EXPECT_EQ(GameCenterResultQueueGetCount(), 2u);
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("TriggerResetAchievementCallback 1"));
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("TriggerResetAchievementCallback 1", "ScoreCallbackWrapper cb=0 1"));
    Frame();
    EXPECT_EQ(Calls().size(), 2u);
}

namespace
{
    // Made in a frame of its own, so only the weak handle refers to it afterwards.
    __attribute__((noinline)) ScriptingGCHandleValue LoadUsersWithFreshCallback(const core::string* ids, int32_t count)
    {
        ScriptingObjectPtr callback = ScriptingObjectNew(ScriptingClassFromImage(ScriptingGetCorlibImage(), "System", "Object"));
        ScriptingGCHandleValue weak = ScriptingGCHandleNewWeak(callback);
        GameCenterLoadUsers(ids, count, callback);
        return weak;
    }
}

TEST_F(GameCenterTest, CallbackObjectSurvivesCollectionsUntilItsAnswer)
{
    gc::SetDeliveryMode(gc::kDeliverDeferred);
    gc::AddKnownPlayer(gc::MakePlayer("b", "Bee"));
    const core::string ids[] = {"b"};
    const ScriptingGCHandleValue weak = LoadUsersWithFreshCallback(ids, 1);
    for (int i = 0; i < 3; ++i)
        QuoraxGCCollect();
    EXPECT_NE(ScriptingGCHandleGetTarget(weak), nullptr);
    while (gc::RunOneDeferredCompletion())
        QuoraxGCCollect();
    EXPECT_NE(ScriptingGCHandleGetTarget(weak), nullptr);
    Frame();
    ASSERT_EQ(Calls().back(), "TriggerUsersCallbackWrapper cb=0");
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(tgc::RecordedGameCenterCallback(0).Get()), ScriptingGCHandleGetTarget(weak));
    ScriptingGCHandleFree(weak);
}

// Photo answers of two batches arrive interleaved on two kit threads: each batch completes
// exactly once, after its own last photo.
TEST_F(GameCenterTest, OverlappingPhotoBatchesEachCompleteOnce)
{
    gc::SetDeliveryMode(gc::kDeliverDeferred);
    const char* names[] = {"u1", "u2", "u3", "u4", "u5"};
    for (const char* name : names)
    {
        gc::PlayerPtr player = gc::MakePlayer(name, name);
        player->photo = gc::MakeImage(8, 8, name);
        gc::AddKnownPlayer(player);
    }
    const core::string first[] = {"u1", "u2"};
    const core::string second[] = {"u3", "u4", "u5"};
    GameCenterLoadUsers(first, 2, NewCallbackObject());
    GameCenterLoadUsers(second, 3, NewCallbackObject());
    // The two player lists, then the two friend lists, answer on the main thread; the five
    // photos wait.
    EXPECT_EQ(gc::RunDeferredCompletions(), 2);
    EXPECT_EQ(gc::RunDeferredCompletions(), 2);
    ASSERT_EQ(gc::GetDeferredCompletionCount(), 5u);
    std::thread a([] { while (gc::RunOneDeferredCompletion()) {} });
    std::thread b([] { while (gc::RunOneDeferredCompletion()) {} });
    a.join();
    b.join();
    EXPECT_EQ(GameCenterResultQueueGetCount(), 2u);
    Frame();
    Frame();
    int triggers[2] = {0, 0};
    for (const std::string& call : Calls())
    {
        if (call == "TriggerUsersCallbackWrapper cb=0")
            ++triggers[0];
        if (call == "TriggerUsersCallbackWrapper cb=1")
            ++triggers[1];
    }
    EXPECT_EQ(triggers[0], 1);
    EXPECT_EQ(triggers[1], 1);
}
