// Voice messages on the virtual clock with the microphone fake: the voice button, recordings
// held for less than a second, three seconds and past the clip, what reaches the loopback game
// server, the chat's voice messages through the HTTP gate, hostile payloads from peers, the
// sender's seat, the play loop's timing, chunk assembly and the clips that go away again.
#include "Game/Tests/GameTestSupport.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Game/Common/TableHelpers.h"
#include "Game/Common/Tests/Support/VoiceRig.h"
#include "Game/Session/VoiceManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/Tests/Support/LoopbackWebHost.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/SocketClient.h"
#include "Game/Session/Tests/Support/LoopbackConnection.h"
#include "Game/Session/Tests/Support/LoopbackPump.h"
#include "Game/Common/GzipStreamWrappers.h"
#include "Game/UI/PrivateChatCenter.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Platform/ClassLibrary/Convert.h"

namespace voice_manager_tests
{

using namespace game_test;
using game::VoiceManager;
using game::VoiceRecord;
using fake_engine::Recorder;

namespace
{
    constexpr const char* kMicrophoneStart = "MorvaEngine.Microphone::Start(System.String,System.Boolean,System.Int32,System.Int32)";
    constexpr int32_t kVoiceId = VoiceRig::kGameId * 10000 + VoiceManager::kVoiceCode;

    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    int32_t IntAt(const std::string& bytes, size_t offset)
    {
        int32_t v;
        memcpy(&v, bytes.data() + offset, 4);
        return v;
    }

    std::string Inflate(const std::string& packed)
    {
        z_stream z = {};
        inflateInit2(&z, 15 + 16);
        std::string out;
        char chunk[65536];
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
        z.avail_in = (uInt)packed.size();
        int rc = Z_OK;
        while (rc == Z_OK)
        {
            z.next_out = reinterpret_cast<Bytef*>(chunk);
            z.avail_out = sizeof(chunk);
            rc = inflate(&z, Z_NO_FLUSH);
            out.append(chunk, sizeof(chunk) - z.avail_out);
        }
        inflateEnd(&z);
        return out;
    }

    // A gzip member of that many zero bytes, built from one flushed block repeated, without
    // ever holding them; its trailer declares declaredSize.
    std::string ZeroBomb(uint64_t size, uint32_t declaredSize)
    {
        constexpr size_t kChunk = 1 << 20;
        std::vector<unsigned char> zeros(kChunk, 0), block(kChunk);
        z_stream z = {};
        deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        z.next_in = zeros.data();
        z.avail_in = (uInt)kChunk;
        z.next_out = block.data();
        z.avail_out = (uInt)block.size();
        deflate(&z, Z_FULL_FLUSH);  // byte-aligned, nothing referenced before it
        const std::string flushed(reinterpret_cast<char*>(block.data()), z.total_out);
        deflateEnd(&z);
        std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
        uLong crc = crc32(0L, Z_NULL, 0), chunkCrc = crc32(0L, zeros.data(), (uInt)kChunk);
        for (uint64_t done = 0; done < size; done += kChunk)
        {
            out += flushed;
            crc = crc32_combine(crc, chunkCrc, (z_off_t)kChunk);
        }
        out += std::string("\x03\x00", 2);  // the last, empty block
        const uint32_t trailer[2] = { (uint32_t)crc, declaredSize };
        out.append(reinterpret_cast<const char*>(trailer), 8);
        return out;
    }

    class VoiceTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::ScriptRunner::Install();
            rig = std::make_unique<VoiceRig>();
            manager = VoiceRig::Manager();
        }
        void TearDown() override
        {
            manager = nullptr;
            rig.reset();
            GameTest::TearDown();
        }
        // What the voice message's receiver does with a body (the server's header).
        void Receive(const std::string& body, int32_t headerUser = 0, std::vector<int32_t> args = { 20, 7 })
        {
            manager->OnVoiceMessage(VoiceRig::Header(headerUser, args), S(body));
        }
        int32_t DropLines(GameLogCapture& log)
        {
            int32_t n = 0;
            for (const std::string& m : log.Messages())
                n += m.find("Voice message dropped") != std::string::npos;
            return n;
        }

        std::unique_ptr<VoiceRig> rig;
        Ref<VoiceManager> manager;
    };

    // [SECTION] Receiving
    TEST_F(VoiceTest, HostileBodiesAreDroppedWithOneLineAndNothingQueued)
    {
        std::string misaligned = VoiceRig::Payload(10, 1, 8000);
        misaligned += "xy";
        struct Case
        {
            const char* name;
            std::string body;
        } const cases[] = {
            { "not Base64", "this is not base64!" },
            { "not gzip", loopback::Base64("plain bytes") },
            { "not gzip, with a trailer's room", loopback::Base64("plain bytes, no gzip member") },
            { "a 1 GiB bomb", loopback::Base64(ZeroBomb(1ull << 30, 1u << 30)) },
            { "a 1 GiB bomb that declares a recording's size", loopback::Base64(ZeroBomb(1ull << 30, 320012)) },
            { "no channel", VoiceRig::Body(VoiceRig::Payload(10, 0, 8000, std::vector<float>(10))) },
            { "nine channels", VoiceRig::Body(VoiceRig::Payload(10, 9, 8000)) },
            { "rate 0", VoiceRig::Body(VoiceRig::Payload(10, 1, 0)) },
            { "rate 999", VoiceRig::Body(VoiceRig::Payload(10, 1, 999)) },
            { "rate 96001", VoiceRig::Body(VoiceRig::Payload(10, 1, 96001)) },
            { "no frame", VoiceRig::Body(VoiceRig::Payload(0, 1, 8000, std::vector<float>(1))) },
            { "frames that disagree", VoiceRig::Body(VoiceRig::Payload(11, 1, 8000, std::vector<float>(10))) },
            { "frames that agree only in 32 bits", VoiceRig::Body(VoiceRig::Payload(0x40000001, 4, 8000, std::vector<float>(4))) },
            { "a length past whole samples", VoiceRig::Body(misaligned) },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            GameLogCapture log;
            Receive(c.body);
            EXPECT_EQ(VoiceRig::Queued(), 0);
            EXPECT_EQ(DropLines(log), 1);
            EXPECT_EQ(fake_engine::LiveClips(), 0);
        }
    }

    TEST_F(VoiceTest, TheBombStopsAtTheInflateBound)
    {
        GameLogCapture log;
        Receive(loopback::Base64(ZeroBomb(1ull << 30, 320012)));
        EXPECT_TRUE(log.Contains("more than 4194304 bytes"));
    }

    TEST_F(VoiceTest, ShortHeadersAndPayloadsRaiseTheCheckedIndexError)
    {
        struct Case
        {
            const char* name;
            std::vector<int32_t> args;
            std::string body;
        } const cases[] = {
            { "one integer", { 20 }, VoiceRig::Body(VoiceRig::Payload(10, 1, 8000)) },
            { "no integer", {}, VoiceRig::Body(VoiceRig::Payload(10, 1, 8000)) },
            { "a payload under its header", { 20, 7 }, VoiceRig::Body("12345") },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { Receive(c.body, 0, c.args); }));
            EXPECT_EQ(VoiceRig::Queued(), 0);
        }
    }

    TEST_F(VoiceTest, TheHeadersSenderPicksTheSeatAndADifferentNamedSenderIsLogged)
    {
        const std::string body = VoiceRig::Body(VoiceRig::Payload(800, 1, 8000));
        struct Case
        {
            int32_t headerUser;
            int32_t named;
            int32_t seat;
            bool logged;
        } const cases[] = {
            { 0, 20, 0, false },   // no header sender: the named one
            { 20, 20, 0, false },  // both agree
            { 30, 20, 1, true },   // the header's, with a line
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.headerUser);
            GameLogCapture log;
            Receive(body, c.headerUser, { c.named, 5 });
            ASSERT_EQ(VoiceRig::Queued(), 1);
            EXPECT_EQ(manager->playQueue->get_Item(0)->ViewSeat, c.seat);
            EXPECT_EQ(manager->playQueue->get_Item(0)->Value, 5);
            EXPECT_EQ(log.Contains("plays at the header's seat"), c.logged);
            manager->playQueue->Clear();
        }
    }

    TEST_F(VoiceTest, TheRouterHandsCode5039ToTheManager)
    {
        game::MessageRouter::OnMessage(VoiceRig::Header(20, { 20, 1 }), S(VoiceRig::Body(VoiceRig::Payload(800, 1, 8000))));
        EXPECT_EQ(VoiceRig::Queued(), 1);
    }

    TEST_F(VoiceTest, ASenderWhoIsNoMemberPlaysAtMemberZerosSeat)
    {
        GameLogCapture log;
        Receive(VoiceRig::Body(VoiceRig::Payload(800, 1, 8000)), 99, { 99, 0 });
        ASSERT_EQ(VoiceRig::Queued(), 1);
        EXPECT_EQ(manager->playQueue->get_Item(0)->ViewSeat, VoiceRig::kMemberSeats[0]);
        EXPECT_TRUE(log.Contains("No member slot holds user 99"));
    }

    TEST_F(VoiceTest, AReceivedClipHoldsThePeersShapeAndSamples)
    {
        const std::vector<float> samples = { 0.5f, -0.5f, 0.25f, -0.25f, 1.0f, -1.0f };
        Receive(VoiceRig::Body(VoiceRig::Payload(3, 2, 16000, samples)));
        ASSERT_EQ(VoiceRig::Queued(), 1);
        fake_engine::NativeClip* clip = fake_engine::NativeClipOf(manager->playQueue->get_Item(0)->Clip.GetObject());
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->frames, 3);
        EXPECT_EQ(clip->channels, 2);
        EXPECT_EQ(clip->frequency, 16000);
        EXPECT_EQ(clip->samples, samples);
    }

    // [SECTION] Play loop
    TEST_F(VoiceTest, TwoMessagesOfOneFrameAreAnnouncedStartEndAndTheNextHalfASecondLater)
    {
        const std::string body = VoiceRig::Body(VoiceRig::Payload(800, 1, 8000));
        Receive(body, 20, { 20, 1 });
        Receive(body, 30, { 30, 2 });
        VoiceRig::Run(2.0);
        const std::vector<Announcement>& a = VoiceRig::Announcements();
        ASSERT_GE(a.size(), 4u);
        EXPECT_TRUE(a[0].started);
        EXPECT_EQ(a[0].value, 1);
        EXPECT_EQ(a[0].seat, 0);
        EXPECT_FALSE(a[1].started);
        EXPECT_EQ(a[1].clip, a[0].clip);
        EXPECT_EQ(a[1].frame, a[0].frame + 1);
        EXPECT_TRUE(a[2].started);
        EXPECT_EQ(a[2].value, 2);
        EXPECT_EQ(a[2].seat, 1);
        EXPECT_GE(a[2].time - a[1].time, 0.5f);
        EXPECT_LE(a[2].time - a[1].time, 0.625f);
        EXPECT_EQ(VoiceRig::Queued(), 0);
        // The listener played each at its seat; the sound player's voice flag was up one frame.
        EXPECT_EQ(fake_engine::AudioSourceClip(VoiceRig::SeatSource(1).GetObject()), a[2].clip);
        EXPECT_FALSE(rig->sound.sound->get_VoicePlaying());
    }

    TEST_F(VoiceTest, ThePlayLoopStartsOnTheRootMadeAfterTheManager)
    {
        rig.reset();
        VoiceManager::ResetForTests();
        ForgetRootInstance();
        Ref<VoiceManager> early = VoiceManager::get_Instance();
        EXPECT_EQ(early->loopHost.Get(), nullptr);
        Ref<game::GameRoot> root = New<MorvaEngine::GameObject>(S("Root"))->AddComponent<game::GameRoot>();
        EXPECT_EQ(early->loopHost.Get(), root.Get());
        EXPECT_GE(fake_engine::ScriptRunner::RunningCoroutines(), 1);
        VoiceManager::ResetForTests();
        ForgetRootInstance();
    }

    TEST_F(VoiceTest, OverAHundredMessagesTheLiveClipsStayFew)
    {
        const std::string body = VoiceRig::Body(VoiceRig::Payload(800, 1, 8000));  // 0.1 s each
        int32_t most = 0;
        for (int i = 0; i < 100; ++i)
        {
            Receive(body);
            for (int f = 0; f < 6; ++f)
            {
                fake_engine::ScriptRunner::Frame(0.125f);
                most = std::max(most, fake_engine::LiveClips());
            }
        }
        VoiceRig::Run(3.0);
        EXPECT_EQ(VoiceRig::Announcements().size(), 200u);
        EXPECT_LE(most, 4);
        EXPECT_EQ(fake_engine::LiveClips(), 0);
    }

    // [SECTION] Chunks
    TEST_F(VoiceTest, ChunksAssembleAPayloadAndASecondBeginStartsAgain)
    {
        const std::string packed = VoiceRig::Gzip(VoiceRig::Payload(800, 1, 8000));
        auto chunk = [](int32_t user, const std::string& tail) {
            std::string c(4, '\0');
            memcpy(c.data(), &user, 4);
            return VoiceRig::Bytes(c + tail);
        };
        auto begin = [&](int32_t user) {
            int32_t head[3] = { user, (int32_t)packed.size(), 9 };
            return VoiceRig::Bytes(std::string(reinterpret_cast<char*>(head), 12));
        };
        const size_t half = packed.size() / 2;
        manager->BeginChunk(begin(20));
        manager->AppendChunk(chunk(20, packed.substr(0, half)));
        manager->BeginChunk(begin(20));  // the unfinished record goes
        ASSERT_EQ(manager->pending->get_Count(), 1);
        EXPECT_EQ(manager->pending->get_Item(0)->Received, 0);
        manager->AppendChunk(chunk(20, packed.substr(0, half)));
        manager->AppendChunk(chunk(20, packed.substr(half)));
        EXPECT_EQ(manager->pending->get_Item(0)->Received, (int32_t)packed.size());
        GameLogCapture log;
        manager->EndChunk(chunk(30, ""));  // nobody assembles for 30
        EXPECT_TRUE(log.Contains("Voice chunk without its record"));
        manager->EndChunk(chunk(20, ""));
        EXPECT_EQ(manager->pending->get_Count(), 0);
        ASSERT_EQ(VoiceRig::Queued(), 1);
        EXPECT_EQ(manager->playQueue->get_Item(0)->Value, 9);
        EXPECT_EQ(manager->playQueue->get_Item(0)->ViewSeat, 0);
    }

    // [SECTION] Direct playback
    TEST_F(VoiceTest, ADirectVoicePlaysOnTheVoiceChannelAndGoesWhenItEnds)
    {
        rig->sound.sound->set_MusicMuted(false);
        const std::string packed = VoiceRig::Gzip(VoiceRig::Payload(8000, 1, 8000));  // 1 s
        manager->PlayVoice(New<VoiceRecord>(20, VoiceRig::Bytes(packed), 0), true);
        EXPECT_EQ(VoiceRig::Queued(), 0);
        EXPECT_TRUE(fake_engine::AudioSourcePlaying(rig->sound.voice.GetObject()));
        EXPECT_TRUE(SoundRig::Muted(rig->sound.music));
        EXPECT_EQ(fake_engine::LiveClips(), 1);
        VoiceRig::Run(1.5);
        EXPECT_FALSE(SoundRig::Muted(rig->sound.music));
        EXPECT_EQ(fake_engine::LiveClips(), 0);
    }

    // [SECTION] The voice button and the microphone
    class VoiceButtonTest : public VoiceTest
    {
    protected:
        void SetUp() override
        {
            VoiceTest::SetUp();
            indicator = Engine().CreateGameObject("Recording");
            indicator->SetActive(false);
            button = New<MorvaEngine::GameObject>(S("Voice"))->AddComponent<game::VoiceButton>();
            button->indicator = indicator;
        }
        void Key(bool down)
        {
            (down ? Engine().keysDown : Engine().keysUp).set(game::VoiceButton::kRecordKey);
            fake_engine::ScriptRunner::Frame(0.125f);
            Engine().keysDown.reset();
            Engine().keysUp.reset();
        }
        Ref<MorvaEngine::GameObject> indicator;
        Ref<game::VoiceButton> button;
    };

    TEST_F(VoiceButtonTest, F2WhileDisabledDoesNothingAndAfterEnablingItRecords)
    {
        static std::vector<bool> s_Told;
        s_Told.clear();
        button->EnabledChanged = System::Action<bool>::Create([](bool on) { s_Told.push_back(on); });
        Key(true);
        EXPECT_EQ(Recorder().Count(kMicrophoneStart), 0u);
        EXPECT_FALSE(indicator->get_activeSelf());
        button->StartRecording();  // not enabled: neither
        EXPECT_EQ(Recorder().Count(kMicrophoneStart), 0u);
        button->SetEnabled(true);
        EXPECT_EQ(s_Told, std::vector<bool>{ true });
        EXPECT_TRUE(button->get_Enabled());
        Key(true);
        EXPECT_EQ(Recorder().Count(kMicrophoneStart), 1u);
        EXPECT_TRUE(indicator->get_activeSelf());
        EXPECT_TRUE(rig->sound.sound->get_Recording());
        EXPECT_TRUE(SoundRig::Muted(rig->sound.music));
        Key(false);
        EXPECT_FALSE(indicator->get_activeSelf());
        EXPECT_FALSE(rig->sound.sound->get_Recording());
    }

    TEST_F(VoiceButtonTest, WithoutAMicrophoneTheNoticeShowsOnceAndNothingRecords)
    {
        fake_engine::Microphones().devices.clear();
        button->SetEnabled(true);
        Key(true);
        Key(false);
        manager->RecordForChat(7, true);
        ASSERT_EQ(VoiceRig::Notices(), 1);
        EXPECT_EQ(Utf8(game::NoticeService::get_ShownTexts()->get_Item(0)), VoiceManager::kNoMicrophoneText);
        EXPECT_EQ(Recorder().Count(kMicrophoneStart), 0u);
        EXPECT_FALSE(rig->sound.sound->get_Recording());
    }

    // The button names no session class: with the voice manager's recorder taken away, F2 is
    // logged in either mode and nothing records or shows.
    TEST_F(VoiceButtonTest, WithoutTheRecorderF2IsLoggedAndNothingRecords)
    {
        const game::VoiceButton::RecorderHooks saved = game::VoiceButton::recorder;
        ASSERT_NE(saved.forChat, nullptr);
        ASSERT_NE(saved.forTable, nullptr);
        game::VoiceButton::recorder = game::VoiceButton::RecorderHooks{};
        static int32_t s_Unregistered;
        s_Unregistered = 0;
        const Ref<game::LevelLogSink> before = game::LevelLog::sink;
        game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) {
            s_Unregistered += level == 2 && Utf8(text) == game::VoiceButton::kNoRecorderLog;
        });
        button->SetEnabled(true);
        Key(true);
        button->chatMode = true;
        button->chatTarget = 7;
        Key(false);
        game::LevelLog::sink = before;
        game::VoiceButton::recorder = saved;
        EXPECT_EQ(s_Unregistered, 2);
        EXPECT_EQ(Recorder().Count(kMicrophoneStart), 0u);
        EXPECT_FALSE(indicator->get_activeSelf());
        EXPECT_FALSE(rig->sound.sound->get_Recording());
    }

    // [SECTION] Table recordings over the loopback game server
    class TableVoiceTest : public VoiceButtonTest
    {
    protected:
        void SetUp() override
        {
            VoiceButtonTest::SetUp();
            connection = std::make_unique<LoopbackConnection>(rig->root);
            ASSERT_TRUE(connection->Connect(loopback::TableEntryScripts(0, "s-5")));
            button->SetEnabled(true);
        }
        void TearDown() override
        {
            connection.reset();
            VoiceButtonTest::TearDown();
        }
        // The voice frames the server holds once there are count, or waitMs passed.
        std::vector<loopback::Frame> VoiceFrames(size_t count, int waitMs) { return connection->FramesOf(kVoiceId, count, waitMs); }
        void Hold(double seconds)
        {
            Key(true);
            VoiceRig::Run(seconds - 0.125);
            Key(false);
        }

        std::unique_ptr<LoopbackConnection> connection;
    };

    TEST_F(TableVoiceTest, HeldUnderASecondNothingIsSentAndNoNoticeShows)
    {
        Key(true);
        fake_engine::ScriptRunner::Frame(0.775f);
        Key(false);  // 0.9 s after the start
        EXPECT_EQ(manager->recordedSeconds, 0);
        EXPECT_TRUE(VoiceFrames(1, 300).empty());
        EXPECT_EQ(VoiceRig::Notices(), 0);
        EXPECT_FALSE(SoundRig::Muted(rig->sound.music));
    }

    // A table voice goes to a table: with no game current nothing is sent (the check once saw
    // a plain game made on the spot and always passed).
    TEST_F(TableVoiceTest, WithoutACurrentTableNothingIsSent)
    {
        game::GameBase::current = nullptr;
        Hold(3.0);
        EXPECT_EQ(manager->recordedSeconds, 3);
        EXPECT_TRUE(VoiceFrames(1, 500).empty());
        EXPECT_EQ(game::GameBase::current.Get(), nullptr) << "no game made on the way";
    }

    TEST_F(TableVoiceTest, HeldThreeSecondsTheWholeClipIsSentAndPlaysAtTheSendersOwnSeat)
    {
        Hold(3.0);
        EXPECT_EQ(manager->recordedSeconds, 3);
        EXPECT_FALSE(rig->sound.sound->get_Recording());
        const std::string packed = VoiceRig::Text(manager->payload);
        const std::string unpacked = Inflate(packed);
        ASSERT_EQ(unpacked.size(), 320012u);
        EXPECT_EQ(IntAt(unpacked, 0), 80000);
        EXPECT_EQ(IntAt(unpacked, 4), 1);
        EXPECT_EQ(IntAt(unpacked, 8), 8000);
        EXPECT_EQ(packed.substr(8, 2), std::string("\x00\x03", 2));
        const int32_t value = IntAt(packed, 8);
        const std::vector<loopback::Frame> frames = VoiceFrames(1, 2000);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].userId, VoiceRig::kMe);
        EXPECT_NE(frames[0].headerJson.find("\"Args\":[" + std::to_string(VoiceRig::kMe) + "," + std::to_string(value) + "]"), std::string::npos)
            << frames[0].headerJson;
        EXPECT_EQ(frames[0].body, loopback::Base64(packed));
        VoiceRig::Run(1.0);
        const std::vector<Announcement>& a = VoiceRig::Announcements();
        ASSERT_FALSE(a.empty());
        EXPECT_EQ(a[0].seat, VoiceRig::kMemberSeats[0]);
        EXPECT_EQ(a[0].value, value);
        EXPECT_EQ(fake_engine::AudioSourceClip(VoiceRig::SeatSource(VoiceRig::kMemberSeats[0]).GetObject()), a[0].clip);
    }

    TEST_F(TableVoiceTest, HeldPastTheClipTenSecondsAreSent)
    {
        Hold(11.0);
        EXPECT_EQ(manager->recordedSeconds, 10);
        EXPECT_EQ(VoiceFrames(1, 2000).size(), 1u);
    }

    TEST_F(TableVoiceTest, AStopWithoutAStartSendsNothingButClearsTheRecordingFlag)
    {
        rig->sound.sound->set_Recording(true);
        manager->RecordForTable(false);
        EXPECT_FALSE(rig->sound.sound->get_Recording());
        Hold(2.0);
        ASSERT_EQ(VoiceFrames(1, 2000).size(), 1u);
        manager->RecordForTable(false);  // the last recording is not sent again
        EXPECT_EQ(VoiceFrames(2, 300).size(), 1u);
        EXPECT_EQ(VoiceRig::Notices(), 0);
    }

    TEST_F(TableVoiceTest, TheEchoGoesAfterItsLengthAndTheRecordingAtTheNextStart)
    {
        Hold(2.0);
        VoiceRig::Run(1.0);
        EXPECT_EQ(fake_engine::LiveClips(), 2);  // the recording and its echo (a 10 s clip)
        Ref<MorvaEngine::AudioClip> previous = manager->recordingClip;
        Key(true);
        EXPECT_FALSE(MorvaEngine::Object::op_Implicit(previous));
        EXPECT_EQ(fake_engine::LiveClips(), 2);  // the echo and the new recording
        VoiceRig::Run(11.0);
        EXPECT_EQ(fake_engine::LiveClips(), 1);
    }

    // [SECTION] Chat recordings through the HTTP gate
    class ChatVoiceTest : public VoiceButtonTest
    {
    protected:
        void SetUp() override
        {
            VoiceButtonTest::SetUp();
            ASSERT_TRUE(host.Start());
            host.UseServer();
            button->chatMode = true;
            button->chatTarget = 7;
        }
        void TearDown() override
        {
            host.Stop();
            VoiceButtonTest::TearDown();
        }
        // The chat sends the gate received once every request in flight has ended.
        std::vector<loopback::Frame> ChatSends()
        {
            const int64_t end = MonotonicMs() + 20000;
            while (fake_engine::ScriptRunner::RunningCoroutines() > 1 && MonotonicMs() < end)  // the play loop stays
            {
                usleep(1000);
                fake_engine::ScriptRunner::Frame(0.02f);
            }
            std::vector<loopback::Frame> out;
            for (const loopback::Frame& f : host.server.GateFrames())
                if (f.msgId == game::PrivateChatCenter::kSendId)
                    out.push_back(f);
            return out;
        }
        void Hold(double seconds)
        {
            button->StartRecording();
            VoiceRig::Run(seconds);
            button->StopRecording();
        }
        LoopbackWebHost host;
    };

    TEST_F(ChatVoiceTest, AChatVoiceGoesToTheTargetAsKindFourAndIsNotPlayedHere)
    {
        Hold(2.0);
        const std::vector<loopback::Frame> sends = ChatSends();
        ASSERT_EQ(sends.size(), 1u);
        const std::string text = Utf8(System::Convert::ToBase64String(manager->payload));
        EXPECT_EQ(sends[0].body, "{\"Int1\":7,\"Int2\":10,\"Int3\":4,\"Text1\":\"" + text + "\"}");
        EXPECT_EQ(VoiceRig::Queued(), 0);
        EXPECT_TRUE(VoiceRig::Announcements().empty());
    }

    TEST_F(ChatVoiceTest, TargetZeroIsLoggedAndStillSent)
    {
        button->chatTarget = 0;
        GameLogCapture log;
        Hold(2.0);
        EXPECT_TRUE(log.Contains(game::VoiceButton::kNoTargetLog));
        const std::vector<loopback::Frame> sends = ChatSends();
        ASSERT_EQ(sends.size(), 1u);
        EXPECT_EQ(sends[0].body.find("\"Int1\""), std::string::npos);  // 0, left out of the JSON
        EXPECT_NE(sends[0].body.find("\"Int3\":4"), std::string::npos);
    }

    TEST_F(ChatVoiceTest, APackedPayloadOfTheChatBoundOrMoreShowsTheTooLongNotice)
    {
        // Clips of noise, one for each recording (a start drops the previous clip): they do
        // not pack below the bound.
        Ref<Array<float>> samples = Array<float>::New(200000);
        uint32_t seed = 1;
        for (int32_t i = 0; i < samples->get_Length(); ++i)
            samples->at(i) = (float)((seed = seed * 1664525u + 1013904223u) >> 8) / 16777216.0f - 0.5f;
        for (int i = 0; i < 3; ++i)
        {
            Ref<MorvaEngine::AudioClip> noise = SoundRig::MadeClip(samples->get_Length(), 1, 8000);
            noise->SetData(samples, 0);
            Recorder().QueueObjectResult(kMicrophoneStart, noise.GetObject());
        }
        Hold(1.0);
        ASSERT_GE(manager->payload->get_Length(), VoiceManager::kDefaultMaxChatPayload);
        ASSERT_EQ(VoiceRig::Notices(), 1);
        EXPECT_EQ(Utf8(game::NoticeService::get_ShownTexts()->get_Item(0)), VoiceManager::kTooLongText);
        // At the bound exactly: too long; one byte under it: sent.
        const int32_t packed = manager->payload->get_Length();
        manager->maxChatPayload = packed;
        Hold(1.0);
        EXPECT_EQ(VoiceRig::Notices(), 2);
        manager->maxChatPayload = packed + 1;
        Hold(1.0);
        EXPECT_EQ(VoiceRig::Notices(), 2);
        EXPECT_EQ(ChatSends().size(), 1u);
    }
}

}  // namespace voice_manager_tests
