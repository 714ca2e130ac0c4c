// A table voice message end to end: a 3 s sine is recorded with the voice button, packed and
// sent to one loopback game server; what it received is handed on by a second server, as the
// room server does, to a second client (another player of the room), whose connection,
// dispatch, play loop and table listener take it to the sender's seat. The samples there are
// the sine as the microphone fake quantised it.
#include "Game/Tests/GameTestSupport.h"

#include <memory>
#include <string>
#include <vector>

#include "Game/Common/TableHelpers.h"
#include "Game/Common/Tests/Support/VoiceRig.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Tests/Support/LoopbackConnection.h"
#include "Managed/Api/Tests/FakeEngine/FakeAudio.h"

namespace voice_end_to_end_tests
{

using namespace game_test;

namespace
{
    constexpr int32_t kVoiceId = VoiceRig::kGameId * 10000 + game::VoiceManager::kVoiceCode;
    constexpr int32_t kListener = 20;  // the second client's player

    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    // The "Args":[...] member of a header's JSON, with its leading comma.
    std::string ArgsMember(const std::string& headerJson)
    {
        const size_t at = headerJson.find("\"Args\":[");
        const size_t end = headerJson.find(']', at);
        return at == std::string::npos || end == std::string::npos ? std::string() : "," + headerJson.substr(at, end - at + 1);
    }

    class VoiceEndToEndTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::ScriptRunner::Install();
            rig = std::make_unique<VoiceRig>();
            connection = std::make_unique<LoopbackConnection>(rig->root);
            game::MessageRouter::Install();
        }
        void TearDown() override
        {
            connection->client->MessageReceived.Clear();
            connection.reset();
            rig.reset();
            GameTest::TearDown();
        }

        std::unique_ptr<VoiceRig> rig;
        std::unique_ptr<LoopbackConnection> connection;
    };

    TEST_F(VoiceEndToEndTest, ARecordedSineReachesTheSendersSeatAtAnotherClientAsTheMicrophoneHeardIt)
    {
        // The sender records 3 s with the voice button and sends to the room's server.
        ASSERT_TRUE(connection->Connect());
        Ref<game::VoiceButton> button = New<MorvaEngine::GameObject>(S("Voice"))->AddComponent<game::VoiceButton>();
        button->SetEnabled(true);
        Engine().keysDown.set(game::VoiceButton::kRecordKey);
        fake_engine::ScriptRunner::Frame(0.125f);
        Engine().keysDown.reset();
        VoiceRig::Run(2.875);
        Engine().keysUp.set(game::VoiceButton::kRecordKey);
        fake_engine::ScriptRunner::Frame(0.125f);
        Engine().keysUp.reset();
        ASSERT_EQ(VoiceRig::Manager()->recordedSeconds, 3);
        const std::vector<loopback::Frame> sent = connection->FramesOf(kVoiceId, 1, 5000);
        ASSERT_EQ(sent.size(), 1u);

        // Another player of the room: a fresh manager, and the server hands the message on with
        // the sender named in its header.
        game::VoiceManager::ResetForTests();
        game::RequestApi::get_Instance()->myPlayer->UserId = kListener;
        VoiceRig::AddListener();
        ASSERT_TRUE(connection->Connect({ loopback::Script::OnAccept({ loopback::Step::Send(loopback::FrameSpec(
            kVoiceId, sent[0].body, ",\"UserId\":" + std::to_string(sent[0].userId) + ArgsMember(sent[0].headerJson))) }) }));
        const Ref<MorvaEngine::AudioSource> seat = VoiceRig::SeatSource(VoiceRig::kMemberSeats[0]);
        ASSERT_TRUE(PumpUntil(rig->root, connection->client, 5000, [&] {
            fake_engine::ScriptRunner::Frame(0.125f);
            return fake_engine::AudioSourceOf(seat.GetObject()).plays > 0;
        }));
        fake_engine::NativeClip* heard = fake_engine::NativeClipOf(fake_engine::AudioSourceClip(seat.GetObject()));
        ASSERT_NE(heard, nullptr);
        ASSERT_EQ(heard->frames, 80000);
        EXPECT_EQ(heard->channels, 1);
        EXPECT_EQ(heard->frequency, 8000);
        int32_t differing = 0;
        for (int32_t i = 0; i < heard->frames; ++i)
        {
            const float expected = i < 24000 ? fake_engine::QuantisedSample(VoiceRig::Sine((double)i / 8000.0)) : 0.0f;
            differing += heard->samples[(size_t)i] != expected;
        }
        EXPECT_EQ(differing, 0);
    }
}

}  // namespace voice_end_to_end_tests
