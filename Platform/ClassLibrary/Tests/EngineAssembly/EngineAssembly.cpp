// [SECTION] The test engine assembly: its registrations ("MorvaEngine.dll"), the call counts
// of the entry points and the helpers the engine calls by name.

#include "Platform/ClassLibrary/Tests/EngineAssembly/EngineAssembly.h"

#include <stdio.h>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

using namespace TestEngine;
using namespace TestEngine::SocialPlatforms::GameCenter;
using System::String;

// [SECTION] Call counts
namespace
{
    struct CallCounter
    {
        const char* name;
        int32_t count;
    };
    constexpr int kMaxCounters = 128;
    CallCounter s_Counters[kMaxCounters];
    int s_CounterCount;
    Mutex s_CounterMutex;
}

void TestEngine::CountCall(const char* name)
{
    Mutex::AutoLock lock(s_CounterMutex);
    for (int i = 0; i < s_CounterCount; ++i)
        if (strcmp(s_Counters[i].name, name) == 0)
        {
            ++s_Counters[i].count;
            return;
        }
    if (s_CounterCount == kMaxCounters)
    {
        ErrorString("The test engine assembly counts at most 128 entry points");
        return;
    }
    s_Counters[s_CounterCount++] = { name, 1 };
}

int32_t TestEngine::CallCount(const char* name)
{
    Mutex::AutoLock lock(s_CounterMutex);
    for (int i = 0; i < s_CounterCount; ++i)
        if (strcmp(s_Counters[i].name, name) == 0)
            return s_Counters[i].count;
    return 0;
}

void TestEngine::ResetCallCounts()
{
    Mutex::AutoLock lock(s_CounterMutex);
    s_CounterCount = 0;
}

// [SECTION] Entry points of the engine
void MouseEventsProbe::DoSendMouseEvents(int32_t skipRTCameras)
{
    CountCall("SendMouseEvents.DoSendMouseEvents");
    if (skipRTCameras == 1)
        CountCall("SendMouseEvents.DoSendMouseEvents(1)");
}

namespace TestEngine::SocialPlatforms::GameCenter
{
    // [SECTION] Recorded Game Center calls
    namespace
    {
        struct RecordedCall
        {
            char text[1024];
            bool onMainThread;
        };
        constexpr int kMaxRecordedObjects = 256;
        Mutex s_GameCenterMutex;
        dynamic_array<RecordedCall>* s_GameCenterCalls;
        // Static storage: the collector sees these references.
        Ref<System::Object> s_RecordedImages[kMaxRecordedObjects];
        int32_t s_RecordedImageCount;
        Ref<System::Object> s_RecordedCallbacks[kMaxRecordedObjects];
        int32_t s_RecordedCallbackCount;

        core::string GcText(const Ref<String>& text)
        {
            if (text == nullptr)
                return "(null)";
            const QuoraxString* raw = reinterpret_cast<const QuoraxString*>(text.Get());
            const size_t size = QuoraxUTF16ToUTF8(QuoraxStringChars(raw), (size_t)QuoraxStringLength(raw), nullptr);
            core::string out;
            out.resize(size);
            QuoraxUTF16ToUTF8(QuoraxStringChars(raw), (size_t)QuoraxStringLength(raw), &out[0]);
            return out;
        }

        int32_t Number(Ref<System::Object>* table, int32_t& count, const Ref<System::Object>& object)
        {
            if (object == nullptr)
                return -1;
            Mutex::AutoLock lock(s_GameCenterMutex);
            for (int32_t i = 0; i < count; ++i)
                if (table[i].Get() == object.Get())
                    return i;
            if (count == kMaxRecordedObjects)
                return -2;
            table[count] = object;
            return count++;
        }
        int32_t ImageNumber(const Ref<Texture>& image)
        {
            return Number(s_RecordedImages, s_RecordedImageCount, Ref<System::Object>(image.Get()));
        }
        int32_t CallbackNumber(const Ref<System::Object>& callback)
        {
            return Number(s_RecordedCallbacks, s_RecordedCallbackCount, callback);
        }

        void Record(const char* name, const core::string& arguments)
        {
            CountCall(name);
            const char* shortName = strchr(name, '.') != nullptr ? strchr(name, '.') + 1 : name;
            core::string text = strncmp(name, "GcLeaderboard.", 14) == 0 ? core::string(name) : core::string(shortName);
            if (!arguments.empty())
                text += " " + arguments;
            Mutex::AutoLock lock(s_GameCenterMutex);
            if (s_GameCenterCalls == nullptr)
                s_GameCenterCalls = new dynamic_array<RecordedCall>(kMemUtility);
            RecordedCall call;
            snprintf(call.text, sizeof(call.text), "%s", text.c_str());
            call.onMainThread = CurrentThreadIsMainThread();
            s_GameCenterCalls->push_back(call);
        }

        core::string Int(int64_t value)
        {
            char buffer[32];
            snprintf(buffer, sizeof(buffer), "%lld", (long long)value);
            return buffer;
        }

        core::string Score(const GcScoreData& score)
        {
            return GcText(score.m_Category) + ":" + Int(score.m_ValueLow) + ":" + Int(score.m_ValueHigh) + ":" + Int(score.m_Date) +
                   ":" + GcText(score.m_FormattedValue) + ":" + GcText(score.m_PlayerId) + ":" + Int(score.m_Rank);
        }

        core::string Scores(const Ref<quorax::Array<GcScoreData>>& scores)
        {
            if (scores == nullptr)
                return "(null)";
            core::string out = "[";
            for (int32_t i = 0; i < scores->get_Length(); ++i)
                out += (i > 0 ? "," : "") + Score(scores->at(i));
            return out + "]";
        }

        core::string Profile(const GcUserProfileData& data, int32_t index)
        {
            return Int(index) + " " + GcText(data.m_UserName) + " " + GcText(data.m_UserId) + " " + Int(data.m_IsFriend) +
                   " image=" + Int(ImageNumber(data.m_Image));
        }

        core::string Cb(const Ref<System::Object>& callback) { return "cb=" + Int(CallbackNumber(callback)); }
    }

    int32_t GetGameCenterCallCount()
    {
        Mutex::AutoLock lock(s_GameCenterMutex);
        return s_GameCenterCalls != nullptr ? (int32_t)s_GameCenterCalls->size() : 0;
    }

    void GetGameCenterCall(int32_t index, char* out, int32_t capacity)
    {
        if (out == nullptr || capacity <= 0)
            return;
        out[0] = '\0';
        Mutex::AutoLock lock(s_GameCenterMutex);
        if (s_GameCenterCalls == nullptr || index < 0 || index >= (int32_t)s_GameCenterCalls->size())
            return;
        snprintf(out, (size_t)capacity, "%s", (*s_GameCenterCalls)[index].text);
    }

    bool GameCenterCallWasOnMainThread(int32_t index)
    {
        Mutex::AutoLock lock(s_GameCenterMutex);
        if (s_GameCenterCalls == nullptr || index < 0 || index >= (int32_t)s_GameCenterCalls->size())
            return false;
        return (*s_GameCenterCalls)[index].onMainThread;
    }

    void ClearGameCenterCalls()
    {
        Mutex::AutoLock lock(s_GameCenterMutex);
        if (s_GameCenterCalls != nullptr)
            s_GameCenterCalls->clear();
        for (int32_t i = 0; i < kMaxRecordedObjects; ++i)
            s_RecordedImages[i] = nullptr, s_RecordedCallbacks[i] = nullptr;
        s_RecordedImageCount = 0;
        s_RecordedCallbackCount = 0;
    }

    Ref<System::Object> RecordedGameCenterImage(int32_t index)
    {
        Mutex::AutoLock lock(s_GameCenterMutex);
        return index >= 0 && index < s_RecordedImageCount ? s_RecordedImages[index] : nullptr;
    }

    Ref<System::Object> RecordedGameCenterCallback(int32_t index)
    {
        Mutex::AutoLock lock(s_GameCenterMutex);
        return index >= 0 && index < s_RecordedCallbackCount ? s_RecordedCallbacks[index] : nullptr;
    }

    void GameCenterPlatform::AchievementCallbackWrapper(Ref<System::Object> callback, Ref<quorax::Array<GcAchievementData>> achievements)
    {
        core::string list = "(null)";
        if (achievements != nullptr)
        {
            list = "[";
            for (int32_t i = 0; i < achievements->get_Length(); ++i)
            {
                const GcAchievementData& a = achievements->at(i);
                char percent[32];
                snprintf(percent, sizeof(percent), "%g", a.m_PercentCompleted);
                list += (i > 0 ? "," : "") + GcText(a.m_Identifier) + ":" + percent + ":" + Int(a.m_Completed) + ":" +
                        Int(a.m_Hidden) + ":" + Int(a.m_LastReportedDate);
            }
            list += "]";
        }
        Record("GameCenterPlatform.AchievementCallbackWrapper", Cb(callback) + " " + list);
    }
    void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result, Ref<String> error)
    {
        Record("GameCenterPlatform.AuthenticateCallbackWrapper", Int(result) + " " + GcText(error));
    }
    void GameCenterPlatform::ClearAchievementDescriptions(int32_t size) { Record("GameCenterPlatform.ClearAchievementDescriptions", Int(size)); }
    void GameCenterPlatform::ClearFriends(int32_t size) { Record("GameCenterPlatform.ClearFriends", Int(size)); }
    void GameCenterPlatform::ClearUsers(int32_t size) { Record("GameCenterPlatform.ClearUsers", Int(size)); }
    void GameCenterPlatform::LeaderboardCallbackWrapper(Ref<System::Object> callback, int32_t result)
    {
        Record("GameCenterPlatform.LeaderboardCallbackWrapper", Cb(callback) + " " + Int(result));
    }
    void GameCenterPlatform::PopulateLocalUser(GcUserProfileData& data, int32_t authenticated)
    {
        Record("GameCenterPlatform.PopulateLocalUser", Profile(data, authenticated));
    }
    void GameCenterPlatform::ProgressCallbackWrapper(Ref<System::Object> callback, int32_t success)
    {
        Record("GameCenterPlatform.ProgressCallbackWrapper", Cb(callback) + " " + Int(success));
    }
    void GameCenterPlatform::SafeSetUserImage(Ref<Texture> image, int32_t index)
    {
        Record("GameCenterPlatform.SafeSetUserImage", Int(index) + " image=" + Int(ImageNumber(image)));
    }
    void GameCenterPlatform::ScoreCallbackWrapper(Ref<System::Object> callback, int32_t result)
    {
        Record("GameCenterPlatform.ScoreCallbackWrapper", Cb(callback) + " " + Int(result));
    }
    void GameCenterPlatform::ScoreLoaderCallbackWrapper(Ref<System::Object> callback, Ref<quorax::Array<GcScoreData>> scores)
    {
        Record("GameCenterPlatform.ScoreLoaderCallbackWrapper", Cb(callback) + " " + Scores(scores));
    }
    void GameCenterPlatform::SetAchievementDescription(GcAchievementDescriptionData& data, int32_t index)
    {
        Record("GameCenterPlatform.SetAchievementDescription",
               Int(index) + " " + GcText(data.m_Identifier) + " " + GcText(data.m_Title) + " image=" + Int(ImageNumber(data.m_Image)) +
                   " " + GcText(data.m_AchievedDescription) + " " + GcText(data.m_UnachievedDescription) + " " + Int(data.m_Hidden) +
                   " " + Int(data.m_Points));
    }
    void GameCenterPlatform::SetAchievementDescriptionImage(Ref<Texture> image, int32_t index)
    {
        Record("GameCenterPlatform.SetAchievementDescriptionImage", Int(index) + " image=" + Int(ImageNumber(image)));
    }
    void GameCenterPlatform::SetFriendImage(Ref<Texture> image, int32_t index)
    {
        Record("GameCenterPlatform.SetFriendImage", Int(index) + " image=" + Int(ImageNumber(image)));
    }
    void GameCenterPlatform::SetFriends(GcUserProfileData& data, int32_t index) { Record("GameCenterPlatform.SetFriends", Profile(data, index)); }
    void GameCenterPlatform::SetUser(GcUserProfileData& data, int32_t index) { Record("GameCenterPlatform.SetUser", Profile(data, index)); }
    void GameCenterPlatform::SetUserImage(Ref<Texture> image, int32_t index)
    {
        Record("GameCenterPlatform.SetUserImage", Int(index) + " image=" + Int(ImageNumber(image)));
    }
    void GameCenterPlatform::TriggerAchievementDescriptionCallback(Ref<System::Object> callback)
    {
        Record("GameCenterPlatform.TriggerAchievementDescriptionCallback", Cb(callback));
    }
    void GameCenterPlatform::TriggerFriendsCallbackWrapper(Ref<System::Object> callback, int32_t result)
    {
        Record("GameCenterPlatform.TriggerFriendsCallbackWrapper", Cb(callback) + " " + Int(result));
    }
    void GameCenterPlatform::TriggerResetAchievementCallback(int32_t result) { Record("GameCenterPlatform.TriggerResetAchievementCallback", Int(result)); }
    void GameCenterPlatform::TriggerUsersCallbackWrapper(Ref<System::Object> callback)
    {
        Record("GameCenterPlatform.TriggerUsersCallbackWrapper", Cb(callback));
    }

    void GcLeaderboard::SetScores(Ref<quorax::Array<GcScoreData>> scores) { Record("GcLeaderboard.SetScores", Scores(scores)); }
    void GcLeaderboard::SetLocalScore(GcScoreData& score) { Record("GcLeaderboard.SetLocalScore", Score(score)); }
    void GcLeaderboard::SetMaxRange(Ref<System::Object> maxRange)
    {
        core::string text = "(null)";
        if (maxRange != nullptr)
            text = Int(*static_cast<const uint32_t*>(static_cast<const void*>(reinterpret_cast<const char*>(maxRange.Get()) + 16)));
        Record("GcLeaderboard.SetMaxRange", text);
    }
    void GcLeaderboard::SetTitle(Ref<String> title) { Record("GcLeaderboard.SetTitle", GcText(title)); }
}

// [SECTION] Registrations
namespace
{
    constexpr const char* kImage = "MorvaEngine.dll";
}

QUORAX_REGISTER(TestEngine::PropertyName, kImage) { QUORAX_FIELD(id, QUORAX_PRIVATE); }

QUORAX_REGISTER(TestEngine::SocialPlatforms::GameCenter::GcUserProfileData, kImage)
{
    QUORAX_FIELD(m_UserName);
    QUORAX_FIELD(m_UserId);
    QUORAX_FIELD(m_IsFriend);
    QUORAX_FIELD(m_Image);
}
QUORAX_REGISTER(TestEngine::SocialPlatforms::GameCenter::GcAchievementData, kImage)
{
    QUORAX_FIELD(m_Identifier);
    QUORAX_FIELD(m_PercentCompleted);
    QUORAX_FIELD(m_Completed);
    QUORAX_FIELD(m_Hidden);
    QUORAX_FIELD(m_LastReportedDate);
}
QUORAX_REGISTER(TestEngine::SocialPlatforms::GameCenter::GcAchievementDescriptionData, kImage)
{
    QUORAX_FIELD(m_Identifier);
    QUORAX_FIELD(m_Title);
    QUORAX_FIELD(m_Image);
    QUORAX_FIELD(m_AchievedDescription);
    QUORAX_FIELD(m_UnachievedDescription);
    QUORAX_FIELD(m_Hidden);
    QUORAX_FIELD(m_Points);
}
QUORAX_REGISTER(TestEngine::SocialPlatforms::GameCenter::GcScoreData, kImage)
{
    QUORAX_FIELD(m_Category);
    QUORAX_FIELD(m_ValueLow);
    QUORAX_FIELD(m_ValueHigh);
    QUORAX_FIELD(m_Date);
    QUORAX_FIELD(m_FormattedValue);
    QUORAX_FIELD(m_PlayerId);
    QUORAX_FIELD(m_Rank);
}
QUORAX_REGISTER(TestEngine::SocialPlatforms::GameCenter::GameCenterPlatform, kImage)
{
    QUORAX_METHOD(AchievementCallbackWrapper, QUORAX_PRIVATE);
    QUORAX_METHOD(AuthenticateCallbackWrapper, QUORAX_PRIVATE);
    QUORAX_METHOD(ClearAchievementDescriptions, QUORAX_PRIVATE);
    QUORAX_METHOD(ClearFriends, QUORAX_PRIVATE);
    QUORAX_METHOD(ClearUsers, QUORAX_PRIVATE);
    QUORAX_METHOD(LeaderboardCallbackWrapper, QUORAX_PRIVATE);
    QUORAX_METHOD(PopulateLocalUser, QUORAX_PRIVATE);
    QUORAX_METHOD(ProgressCallbackWrapper, QUORAX_PRIVATE);
    QUORAX_METHOD(SafeSetUserImage, QUORAX_PRIVATE);
    QUORAX_METHOD(ScoreCallbackWrapper, QUORAX_PRIVATE);
    QUORAX_METHOD(ScoreLoaderCallbackWrapper, QUORAX_PRIVATE);
    QUORAX_METHOD(SetAchievementDescription, QUORAX_PRIVATE);
    QUORAX_METHOD(SetAchievementDescriptionImage, QUORAX_PRIVATE);
    QUORAX_METHOD(SetFriendImage, QUORAX_PRIVATE);
    QUORAX_METHOD(SetFriends, QUORAX_PRIVATE);
    QUORAX_METHOD(SetUser, QUORAX_PRIVATE);
    QUORAX_METHOD(SetUserImage, QUORAX_PRIVATE);
    QUORAX_METHOD(TriggerAchievementDescriptionCallback, QUORAX_PRIVATE);
    QUORAX_METHOD(TriggerFriendsCallbackWrapper, QUORAX_PRIVATE);
    QUORAX_METHOD(TriggerResetAchievementCallback, QUORAX_PRIVATE);
    QUORAX_METHOD(TriggerUsersCallbackWrapper, QUORAX_PRIVATE);
}

QUORAX_REGISTER(TestEngine::SocialPlatforms::GameCenter::GcLeaderboard, kImage)
{
    QUORAX_FIELD(m_InternalLeaderboard, QUORAX_PRIVATE);
    QUORAX_METHOD(SetScores, QUORAX_PRIVATE);
    QUORAX_METHOD(SetLocalScore, QUORAX_PRIVATE);
    QUORAX_METHOD(SetMaxRange, QUORAX_PRIVATE);
    QUORAX_METHOD(SetTitle, QUORAX_PRIVATE);
}

QUORAX_REGISTER(TestEngine::MouseEventsProbe, kImage) { QUORAX_METHOD(DoSendMouseEvents); }
