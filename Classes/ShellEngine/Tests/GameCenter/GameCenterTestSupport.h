/*
 * Gives the tests a fixture and a set of helpers that turn managed records into short texts. A
 * test starts a platform call with one of the recording delegates; the delegate formats what it
 * receives and appends it to a list shared by the whole process, which the test compares after
 * running as many frames as it needs. Because that list, the focus list, the service and the
 * managed platform's fields are all static, the fixture resets them both before and after each
 * test. Queued results are delivered before the lists are cleared, since delivering them can write
 * new answers.
 */
#pragma once
// The social platform's test fixture: a fresh stand-in, service state and managed
// GameCenterPlatform state, a key window with a root controller, the focus switches
// recorded, and managed delegates that write what they receive as texts (with whether they
// ran on the main thread).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "Classes/ShellEngine/GameCenter.h"
#include "Classes/ShellEngine/GameCenterTesting.h"
#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/Api/SocialPlatforms/GameCenterPlatform.h"
#include "Platform/GameCenter/GameCenter.h"
#include "Platform/Host/HostPlatformQueues.h"
#include "Platform/Host/HostRunLoop.h"
#include "Platform/Host/HostViews.h"
#include "Platform/Quorax/QuoraxApi.h"
#include "Platform/Quorax/QuoraxReflection.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace gc = gamecenter;

namespace game_center_test
{
    using namespace quorax;
    using namespace MorvaEngine::SocialPlatforms;
    using namespace MorvaEngine::SocialPlatforms::GameCenter;
    using MorvaEngine::Texture2D;
    namespace ApiTexts = MorvaEngine::ApiTexts;

    // Makes a new managed string on each call, so two results for the same text are equal in
    // content but need not be the same object.
    inline Ref<System::String> Str(const char* utf8) { return Ref<System::String>(QuoraxStringNew(utf8)); }
    inline std::string Utf8(const Ref<System::String>& text)
    {
        // Null gets its own text, so a test can tell it from an empty string.
        if (text.Get() == nullptr)
            return "<null>";
        // The first call has no output buffer and only returns the number of bytes needed; the
        // second writes into the string sized by it. The two lengths differ outside ASCII: one
        // UTF-16 unit for an accented letter such as é takes two bytes.
        std::string out(QuoraxUTF16ToUTF8(text->Chars(), (size_t)text->get_Length(), nullptr), '\0');
        QuoraxUTF16ToUTF8(text->Chars(), (size_t)text->get_Length(), out.data());
        return out;
    }
    inline std::string Flag(bool value) { return value ? "true" : "false"; }
    // Reinterprets the pointer without converting anything, so the argument must really be a
    // managed object. Obj goes the other way.
    inline Ref<System::Object> Managed(ScriptingObjectPtr object)
    {
        return Ref<System::Object>::FromObject(reinterpret_cast<QuoraxObject*>(object));
    }
    template<class T>
    ScriptingObjectPtr Obj(const Ref<T>& object)
    {
        return reinterpret_cast<ScriptingObjectPtr>(object.GetObject());
    }

    // A private field of a managed object (null: a static one).
    inline void SetPrivateField(Ref<System::Object> target, const Ref<System::Type>& type, const char* name, Ref<System::Object> value)
    {
        using System::Reflection::BindingFlags;
        // The flags cover instance and static fields, but only non-public ones, and the name must
        // match exactly. The target is ignored for a static field, which is why null will do
        // there.
        type->GetField(Str(name), BindingFlags::Instance | BindingFlags::Static | BindingFlags::NonPublic)->SetValue(target, value);
    }

    // A null entry becomes a null element instead of an empty string, so arrays with gaps can be
    // built: {"a", nullptr} gives length 2 with null at index 1.
    inline TextArray Ids(std::initializer_list<const char*> ids)
    {
        TextArray array = Array<Ref<System::String>>::New((int32_t)ids.size());
        int32_t i = 0;
        for (const char* id : ids)
            array->at(i++) = id != nullptr ? Str(id) : nullptr;
        return array;
    }

    // A profile as the engine hands it over (what a cache is filled with before a load).
    inline GcUserProfileData Profile(const char* alias, const char* id)
    {
        // Value-initialised, so the fields not set below hold their defaults and not leftover
        // stack contents.
        GcUserProfileData data{};
        data.alias = Str(alias);
        data.playerID = Str(id);
        return data;
    }

    // The identifier is the only part that varies; the other texts and the 5 points are fixed so
    // that expected texts stay short.
    inline GcAchievementDescriptionData DescriptionData(const char* id)
    {
        GcAchievementDescriptionData data{};
        data.m_Identifier = Str(id);
        data.m_Title = Str("T");
        data.m_AchievedDescription = Str("won");
        data.m_UnachievedDescription = Str("not yet");
        data.m_MaximumPoints = 5;
        return data;
    }

    // [SECTION] What delegates received, in order, and whether on the main thread.
    struct Answer
    {
        std::string text;
        // Taken inside Record, so it tells which thread ran the delegate, not which one started
        // the call.
        bool mainThread;
    };
    // A static inside an inline function is one object for the whole program, so all test sources
    // share the same lock and list.
    inline std::mutex& AnswerLock()
    {
        static std::mutex s_Lock;
        return s_Lock;
    }
    // Hands out the list itself, so AnswerLock must be held for as long as the reference is used.
    inline std::vector<Answer>& AnswerList()
    {
        static std::vector<Answer> s_Answers;
        return s_Answers;
    }
    // Can be called from any thread. The order of the list is the order in which callers got the
    // lock.
    inline void Record(const std::string& text)
    {
        std::lock_guard<std::mutex> hold(AnswerLock());
        AnswerList().push_back({ text, Thread::CurrentThreadIsMainThread() });
    }
    // Returns a copy made under the lock, oldest answer first, so the caller can compare it while
    // delegates go on recording.
    inline std::vector<std::string> Answers()
    {
        std::lock_guard<std::mutex> hold(AnswerLock());
        std::vector<std::string> texts;
        for (const Answer& a : AnswerList())
            texts.push_back(a.text);
        return texts;
    }
    // Also true when nothing was recorded, so a test should check Answers() as well.
    inline bool AllAnswersOnTheMainThread()
    {
        std::lock_guard<std::mutex> hold(AnswerLock());
        for (const Answer& a : AnswerList())
            if (!a.mainThread)
                return false;
        return true;
    }
    inline void ClearAnswers()
    {
        std::lock_guard<std::mutex> hold(AnswerLock());
        AnswerList().clear();
    }

    // [SECTION] Record texts
    // Size and PNG bytes of a texture the social platform made; "-" for none.
    inline std::string ImageText(const Ref<Texture2D>& image)
    {
        // "-" means no texture at all, while "?" below means a texture for which the platform
        // holds no record.
        if (image.Get() == nullptr)
            return "-";
        GameCenterTextureRecord record;
        if (!GetGameCenterTextureRecord(Obj(image), record))
            return "?";
        // A record of 2 by 3 without PNG bytes gives "2x3". Bytes are added after a colon and read
        // as a C string, so the text stops at the first zero byte.
        return std::to_string(record.width) + "x" + std::to_string(record.height) + (record.png.empty() ? "" : ":" + std::string(record.png.c_str()));
    }
    // name:id:friend:state:image
    inline std::string ProfileText(const Ref<ISocialUserProfile>& p)
    {
        if (p.Get() == nullptr)
            return "null";
        // The separator is not escaped: the signed-in player, with alias Ann and id G:1, begins
        // "Ann:G:1:".
        return Utf8(p->get_userName()) + ":" + Utf8(p->get_id()) + ":" + Flag(p->get_isFriend()) + ":" +
               std::to_string((int32_t)p->get_state()) + ":" + ImageText(p->get_image());
    }
    // id:percent:completed:hidden:seconds since 1970
    inline std::string AchievementText(const Ref<ISocialAchievement>& a)
    {
        // A tick is 100 nanoseconds, so 10000000 of them make a second. The integer division drops
        // the fraction: 1000.75 seconds are 10007500000 ticks past 1970 and give 1000.
        const int64_t seconds = (a->get_lastReportedDate().get_Ticks() - System::DateTime(1970, 1, 1, 0, 0, 0).get_Ticks()) / 10000000;
        char percent[32];
        // %g writes no trailing zeros and keeps six significant digits, so 50.0 becomes "50" and
        // 33.5 stays "33.5".
        snprintf(percent, sizeof(percent), "%g", a->get_percentCompleted());
        return Utf8(a->get_id()) + ":" + percent + ":" + Flag(a->get_completed()) + ":" + Flag(a->get_hidden()) + ":" + std::to_string(seconds);
    }
    // id:title:achieved:unachieved:hidden:points:image
    inline std::string DescriptionText(const Ref<ISocialAchievementDescription>& d)
    {
        if (d.Get() == nullptr)
            return "null";
        return Utf8(d->get_id()) + ":" + Utf8(d->get_title()) + ":" + Utf8(d->get_achievedDescription()) + ":" +
               Utf8(d->get_unachievedDescription()) + ":" + Flag(d->get_hidden()) + ":" + std::to_string(d->get_points()) + ":" +
               ImageText(Cast<SocialAchievementDescription>(d)->get_image());
    }
    // board:value:user:seconds since 1970:formatted:rank
    inline std::string ScoreText(const Ref<ISocialScore>& s)
    {
        // The fields are read from the record class, so the score passed in must be a SocialScore
        // behind the interface.
        Ref<SocialScore> score = Cast<SocialScore>(s);
        const int64_t seconds = (score->get_date().get_Ticks() - System::DateTime(1970, 1, 1, 0, 0, 0).get_Ticks()) / 10000000;
        return Utf8(score->get_leaderboardID()) + ":" + std::to_string(score->get_value()) + ":" + Utf8(score->get_userID()) + ":" +
               std::to_string(seconds) + ":" + Utf8(score->get_formattedValue()) + ":" + std::to_string(score->get_rank());
    }
    template<class T, class Text>
    std::string ListText(const Ref<Array<Ref<T>>>& items, Text text)
    {
        // A null array and an empty one give different texts, "(null)" and "[]", because tests
        // tell the two apart. Two items give "[a,b]".
        if (items.Get() == nullptr)
            return "(null)";
        std::string out = "[";
        for (int32_t i = 0; i < items->get_Length(); ++i)
            out += (i > 0 ? "," : "") + text(items->at(i));
        return out + "]";
    }

    // [SECTION] Delegates that record what they receive, after their label.
    inline BoolCallback BoolAnswer(const char* label)
    {
        // The lambda keeps the label's pointer, not a copy of its characters, so the label must
        // outlive the delegate. String literals do.
        return System::Action<bool>::Create([label](bool value) { Record(std::string(label) + " " + Flag(value)); });
    }
    // The error follows the flag and reads as the null marker of Utf8 when there is none.
    inline AuthenticateCallback AuthenticateAnswer(const char* label)
    {
        return AuthenticateCallback::Type::Create(
            [label](bool value, Ref<System::String> error) { Record(std::string(label) + " " + Flag(value) + " " + Utf8(error)); });
    }
    // The array is turned into text while the delegate runs, so later changes to the profiles do
    // not alter the recorded answer. The next three delegates work the same way.
    inline ProfilesCallback ProfilesAnswer(const char* label)
    {
        return ProfilesCallback::Type::Create([label](Ref<Array<Ref<ISocialUserProfile>>> profiles) {
            Record(std::string(label) + " " + ListText(profiles, &ProfileText));
        });
    }
    inline DescriptionsCallback DescriptionsAnswer(const char* label)
    {
        return DescriptionsCallback::Type::Create([label](Ref<Array<Ref<ISocialAchievementDescription>>> descriptions) {
            Record(std::string(label) + " " + ListText(descriptions, &DescriptionText));
        });
    }
    inline AchievementsCallback AchievementsAnswer(const char* label)
    {
        return AchievementsCallback::Type::Create([label](Ref<Array<Ref<ISocialAchievement>>> achievements) {
            Record(std::string(label) + " " + ListText(achievements, &AchievementText));
        });
    }
    inline ScoresCallback ScoresAnswer(const char* label)
    {
        return ScoresCallback::Type::Create(
            [label](Ref<Array<Ref<ISocialScore>>> scores) { Record(std::string(label) + " " + ListText(scores, &ScoreText)); });
    }
}

// The test files use the records, the platform and these helpers by their short names.
using namespace game_center_test;

class GameCenterTest : public ::testing::Test
{
protected:
    // Static because the handler installed in SetUp captures nothing and so has no fixture object
    // to write to. The list outlives each test and has to be cleared by the next.
    static std::vector<int32_t>& Focus()
    {
        static std::vector<int32_t> focus;
        return focus;
    }

    void SetUp() override
    {
        // Draining comes first, since delivering a leftover result can run its delegate and record
        // an answer, which ClearAnswers then removes.
        Drain();
        ResetManagedPlatform();
        game_center_test::ClearAnswers();
        Focus().clear();
        SetGameCenterFocusHandler([](int32_t focus) { Focus().push_back(focus); });
        host::ResetViewLayer();
        m_Window = new host::Window(host::MakeRect(0, 0, 320, 480));
        // The window is given the address of a fixture member, so TearDown detaches the controller
        // before it deletes the window.
        m_Window->SetRootViewController(&m_Root);
        m_Window->MakeKeyAndVisible();
        host::RunLoop::Main().Reset();
    }

    void TearDown() override
    {
        Drain();
        ResetManagedPlatform();
        game_center_test::ClearAnswers();
        // The handler is removed before the views are taken down, so nothing that happens to them
        // from here on is added to the focus list.
        SetGameCenterFocusHandler(nullptr);
        m_Window->SetRootViewController(nullptr);
        delete m_Window;
        host::ResetViewLayer();
        host::RunLoop::Main().Reset();
    }

    // Answers still queued are dropped with the stand-in and the service state.
    static void Drain()
    {
        // Each pass delivers one result until none is left. This has to happen before the resets,
        // while the state the queued results belong to still exists.
        while (GameCenterResultQueueGetCount() > 0)
            GameCenterResultQueueDeliverOne();
        gc::ResetStandIn();
        ResetGameCenterForTests();
    }

    // GameCenterPlatform's static state as its static constructor leaves it.
    static void ResetManagedPlatform()
    {
        // Runs the static constructor now if it has not run yet. Otherwise it could run at a later
        // first use and overwrite the values set below.
        TypeInit<GameCenterPlatform>();
        const Ref<System::Type> type = quorax::TypeOf<GameCenterPlatform>();
        // The fields are static, hence the null target. The caches get empty arrays, while the
        // callbacks and the local user become null.
        auto set = [&type](const char* name, Ref<System::Object> value) { SetPrivateField(nullptr, type, name, value); };
        set("s_PendingAuthCallback", nullptr);
        set("s_DescriptionCache", Array<Ref<SocialAchievementDescription>>::New(0));
        set("s_FriendCache", Array<Ref<SocialUserProfile>>::New(0));
        set("s_UserCache", Array<Ref<SocialUserProfile>>::New(0));
        set("s_PendingResetCallback", nullptr);
        set("s_LocalUser", nullptr);
        set("s_LeaderboardLoads", New<System::Collections::Generic::List<Ref<GcLeaderboard>>>());
    }

    // The player loop's Game Center step of one frame.
    static void Frame() { DeliverQueuedGameCenterCallback(); }

    // Makes a new platform object on each call. Tests can still start a load through one and ask
    // another whether it is loading, because that state is in static fields.
    static quorax::Ref<ISocialService> Platform() { return quorax::New<GameCenterPlatform>(); }
    static quorax::Ref<ISocialLocalUser> LocalUser() { return Platform()->get_localUser(); }
    // The same as its record (its name, id and image).
    static quorax::Ref<SocialLocalUser> User() { return quorax::Cast<SocialLocalUser>(LocalUser()); }
    // Reads the friends through the record class and writes them as one list text, each in the
    // form of ProfileText.
    static std::string FriendsText()
    {
        return ListText(User()->get_friends(), &ProfileText);
    }

    // The local player signed in as far as the platform tells (the managed local user fills
    // itself at its next read).
    static gc::LocalPlayerPtr SignedInPlayer()
    {
        // The player is changed in place and also returned, so a test can adjust it further before
        // the managed side reads it.
        gc::LocalPlayerPtr player = gc::GetLocalPlayer();
        player->isAuthenticated = true;
        player->playerID = "G:1";
        player->alias = "Ann";
        return player;
    }

    host::ViewController m_Root;
    // Owned by the fixture: made in SetUp and deleted in TearDown.
    host::Window* m_Window = nullptr;
};
