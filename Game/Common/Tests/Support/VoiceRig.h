#pragma once
// A table for the voice messages: the script runner's frames on the virtual clock, the sound
// player (SoundRig), a root behaviour for the play loop, a microphone that hears a 440 Hz
// sine, the player (user kMe) in a room of three members with their view seats, a current
// table game (a plain one), and a table listener that records every announcement and plays
// a started clip at its seat's source, as the table views do. Payload helpers build packed
// voice messages with zlib, independent of the code under test. The fixture installs the script runner first.

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "Game/Session/GameBase.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/Tests/Support/RootReset.h"
#include "Game/Common/Tests/Support/SoundRig.h"
#include "Game/Session/VoiceManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Managed/Api/Audio/Audio.h"
#include "Managed/Api/Tests/FakeEngine/FakeAudio.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"

namespace game_test
{
    struct Announcement
    {
        QuoraxObject* clip;  // compared, never followed: the source or the queue holds the clip
        int32_t seat;
        int32_t value;
        bool started;
        int32_t frame;  // the script runner's frame count
        float time;     // game time
    };

    class VoiceRig
    {
    public:
        static constexpr int32_t kMe = 10;
        static constexpr int32_t kMembers[3] = { kMe, 20, 30 };
        static constexpr int32_t kMemberSeats[3] = { 2, 0, 1 };
        static constexpr int32_t kSeatSources = 4;
        static constexpr int32_t kGameId = 12;

        VoiceRig() : sound(4)
        {
            game::VoiceManager::ResetForTests();
            game::LevelLog::sink = game::LevelLogSink::Create(&game::LevelLog::EngineSink);  // levelled lines to the engine log
            ForgetRootInstance();
            root = New<MorvaEngine::GameObject>(Ref<System::String>(QuoraxStringNew("Root")))->AddComponent<game::GameRoot>();
            fake_engine::Microphones().devices = { "Built-in Microphone" };
            fake_engine::Microphones().signal = &Sine;
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            api->myPlayer = New<game::PlayerInfo>();
            api->myPlayer->UserId = kMe;
            api->gameId = kGameId;
            Ref<game::RoomInfo> room = New<game::RoomInfo>();
            room->Members = Array<Ref<game::RoomMember>>::New(3);
            room->MemberSeats = Array<int32_t>::New(3);
            for (int32_t i = 0; i < 3; ++i)
            {
                room->Members->at(i) = New<game::RoomMember>();
                room->Members->at(i)->UserId = kMembers[i];
                room->MemberSeats->at(i) = kMemberSeats[i];
            }
            game::RoomSession::get_Instance()->CurrentRoom = room;
            Ref<MorvaEngine::GameObject> table = FakeEngine::Get().CreateGameObject("Table");
            s_SeatSources = Array<Ref<MorvaEngine::AudioSource>>::New(kSeatSources);
            for (int32_t i = 0; i < kSeatSources; ++i)
                s_SeatSources->at(i) = Cast<MorvaEngine::AudioSource>(FakeEngine::Get().AddComponent(table, ClassOf<MorvaEngine::AudioSource>()));
            s_Announcements.clear();
            game::NoticeService::get_ShownTexts()->Clear();
            AddListener();
            // A table is current: table voices go only to one.
            game::GameBase::current = New<game::GameBase>();
        }
        ~VoiceRig()
        {
            game::GameBase::current = nullptr;
            game::VoiceManager::ResetForTests();
            game::LevelLog::sink = nullptr;
            game::RoomSession::get_Instance()->CurrentRoom = nullptr;
            game::RequestApi::get_Instance()->myPlayer = nullptr;
            game::RequestApi::get_Instance()->gameId = 0;
            ForgetRootInstance();
            s_SeatSources = nullptr;
            s_Announcements.clear();
        }

        static Ref<game::VoiceManager> Manager() { return game::VoiceManager::get_Instance(); }
        // The table listener on the manager of the moment (a fresh manager has none).
        static void AddListener() { Manager()->add_VoicePlayed(game::VoicePlayedHandler::Create(&Listen)); }
        static const std::vector<Announcement>& Announcements() { return s_Announcements; }
        static Ref<MorvaEngine::AudioSource> SeatSource(int32_t seat) { return s_SeatSources->at(seat); }
        static int32_t Queued() { return Manager()->playQueue->get_Count(); }
        static int32_t Notices() { return game::NoticeService::get_ShownTexts()->get_Count(); }
        // Frames of step seconds (exact in binary, so the clock adds up) for that long.
        static void Run(double seconds, float step = 0.125f)
        {
            for (double t = 0.0; t < seconds - 1e-6; t += step)
                fake_engine::ScriptRunner::Frame(step);
        }
        static float Sine(double t) { return 0.5f * (float)sin(2.0 * M_PI * 440.0 * t); }

        // [SECTION] Payloads
        // The unpacked payload: frames, channels, rate, then the samples' bytes.
        static std::string Payload(int32_t frames, int32_t channels, int32_t rate, const std::vector<float>& samples)
        {
            std::string bytes(12 + 4 * samples.size(), '\0');
            const int32_t head[3] = { frames, channels, rate };
            memcpy(bytes.data(), head, 12);
            if (!samples.empty())
                memcpy(bytes.data() + 12, samples.data(), 4 * samples.size());
            return bytes;
        }
        static std::string Payload(int32_t frames, int32_t channels, int32_t rate)
        {
            return Payload(frames, channels, rate, std::vector<float>((size_t)frames * (size_t)channels, 0.25f));
        }
        static std::string Gzip(const std::string& bytes)
        {
            const std::vector<uint8_t> packed = loopback::Gzip(bytes);
            return std::string(packed.begin(), packed.end());
        }
        static std::string Body(const std::string& unpacked) { return loopback::Base64(Gzip(unpacked)); }
        static Ref<Array<uint8_t>> Bytes(const std::string& bytes)
        {
            Ref<Array<uint8_t>> out = Array<uint8_t>::New((int32_t)bytes.size());
            if (!bytes.empty())
                memcpy(out->data(), bytes.data(), bytes.size());
            return out;
        }
        static std::string Text(const Ref<Array<uint8_t>>& bytes) { return std::string(reinterpret_cast<const char*>(bytes->data()), (size_t)bytes->get_Length()); }
        // A table voice message as the server hands it on: the header's user id (0: none)
        // and its integers.
        static Ref<game::MsgHead> Header(int32_t userId, std::vector<int32_t> args)
        {
            Ref<game::MsgHead> header = New<game::MsgHead>(kGameId * 10000 + game::VoiceManager::kVoiceCode);
            header->UserId = userId;
            header->Args = Array<int32_t>::New((int32_t)args.size());
            for (size_t i = 0; i < args.size(); ++i)
                header->Args->at((int32_t)i) = args[i];
            return header;
        }

        SoundRig sound;
        Ref<game::GameRoot> root;

    private:
        static void Listen(Ref<MorvaEngine::AudioClip> clip, int32_t seat, int32_t value, bool started)
        {
            s_Announcements.push_back({ clip.GetObject(), seat, value, started, fake_engine::ScriptRunner::Frames(), FakeEngine::Get().time });
            if (!started || seat < 0 || seat >= s_SeatSources->get_Length())
                return;
            s_SeatSources->at(seat)->set_clip(clip);
            s_SeatSources->at(seat)->Play();
        }
        static inline std::vector<Announcement> s_Announcements;
        static inline Ref<Array<Ref<MorvaEngine::AudioSource>>> s_SeatSources;
    };
}
