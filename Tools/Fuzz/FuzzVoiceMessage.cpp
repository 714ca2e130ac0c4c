// The table voice message from peers: a flags byte, then the header's user id (flag 1) and a
// count byte of header integers with their values, then the body. With flag 2 the rest is a
// payload that the target packs as a peer would (gzip, then Base64), so inputs reach the
// payload's checks; otherwise the rest is the body text as it came. Whatever the message, a
// queued clip must have a shape the receiver accepts (1-8 channels, 1000-96000 Hz, at least
// one frame), the samples the receiver decoded must be exactly frames x channels, and no
// more than one clip is queued.
#include <string.h>

#include "Game/Session/VoiceManager.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Managed/Api/Audio/Audio.h"
#include "Managed/Api/Tests/FakeEngine/FakeAudio.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ManagedFuzzSupport.h"

using quorax::Array;
using quorax::New;
using quorax::Ref;

namespace
{
    enum Flags : uint8_t
    {
        kFlagHeaderUser = 1,
        kFlagPackPayload = 2,
    };
    constexpr int32_t kMaxArgs = 3;

    void IgnoreLog(int32_t, QuoraxObject*, QuoraxObject*) {}

    // A room of two members with their seats, for the sender's seat.
    void MakeRoom()
    {
        Ref<game::RoomInfo> room = New<game::RoomInfo>();
        room->Members = Array<Ref<game::RoomMember>>::New(2);
        room->MemberSeats = Array<int32_t>::New(2);
        for (int32_t i = 0; i < 2; ++i)
        {
            room->Members->at(i) = New<game::RoomMember>();
            room->Members->at(i)->UserId = 20 + i;
            room->MemberSeats->at(i) = i;
        }
        game::RoomSession::get_Instance()->CurrentRoom = room;
        game::RequestApi::get_Instance()->set_MyPlayer(New<game::PlayerInfo>());
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    // The engine's own heaps: the guard-page allocator's one mapping per allocation exhausts
    // the mapping limit within a few thousand hosted inputs.
    fuzz::StartEngine(fuzz::kStartManagedRuntime, (*argv)[0], false);
    fake_engine::FakeEngine::Get().Install();  // clips made from code keep their shape and samples
    QuoraxAddInternalCall("MorvaEngine.DebugLogHandler::Internal_Log(MorvaEngine.LogType,System.String,MorvaEngine.Object)",
                          reinterpret_cast<const void*>(&IgnoreLog));
    MakeRoom();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    const uint8_t flags = input.Byte();
    Ref<game::MsgHead> header = New<game::MsgHead>(120000 + game::VoiceManager::kVoiceCode);
    if (flags & kFlagHeaderUser)
        header->UserId = (int32_t)input.U32();
    const int32_t count = input.Byte() % (kMaxArgs + 1);
    header->Args = Array<int32_t>::New(count);
    for (int32_t i = 0; i < count; ++i)
        header->Args->at(i) = (int32_t)input.U32();
    Ref<System::String> body;
    if (flags & kFlagPackPayload)
    {
        Ref<Array<uint8_t>> payload = fuzz::ManagedBytes(input.Rest(), input.Left());
        game::VoiceManager::Compress(payload);
        body = System::Convert::ToBase64String(payload);
    }
    else
    {
        body = Ref<System::String>(QuoraxStringNewLength(reinterpret_cast<const char*>(input.Rest()), input.Left()));
    }

    Ref<game::VoiceManager> manager = game::VoiceManager::get_Instance();
    manager->playQueue->Clear();
    fuzz::Managed([&] { manager->OnVoiceMessage(header, body); });
    if (manager->playQueue->get_Count() > 1)
        fuzz::Fail("one message queued more than one clip");
    for (int32_t i = 0; i < manager->playQueue->get_Count(); ++i)
    {
        Ref<MorvaEngine::AudioClip> clip = manager->playQueue->get_Item(i)->Clip;
        const fake_engine::NativeClip* shape = fake_engine::NativeClipOf(clip.GetObject());
        if (shape == nullptr)
            fuzz::Fail("a queued clip has no samples");
        if (shape->channels < game::VoiceManager::kMinChannels || shape->channels > game::VoiceManager::kMaxChannels ||
            shape->frequency < game::VoiceManager::kMinRate || shape->frequency > game::VoiceManager::kMaxRate || shape->frames < 1)
            fuzz::Fail("a clip of a refused shape was queued");
        if (manager->samples.Get() == nullptr || (int64_t)manager->samples->get_Length() != (int64_t)shape->frames * shape->channels)
            fuzz::Fail("the decoded samples disagree with the clip's shape");
    }
    manager->playQueue->Clear();
    manager->samples = nullptr;
    fake_engine::Recorder().Reset();  // the recorded calls would pile up over a run
    fake_engine::SpatialFakes::Get().Reset();  // the placements keep every position written
    fake_engine::FakeEngine::Get().Reset();  // the clips made go with their records
    fuzz::ReleaseFreedShadow();
    return 0;
}
