/*
 * Carries voice along two paths that share one manager. Outbound, Record drives the microphone
 * and, on a stop, runs EndRecording, PackRecording and then the chat callback or SendTableVoice.
 * Inbound, whole messages and payloads put together by BeginChunk, AppendChunk and EndChunk both
 * end in PlayVoice, which unpacks a clip and either queues it or plays it at once. PlayLoop, a
 * coroutine on the root behaviour, takes the queue from the front and raises VoicePlayed. Both
 * paths use the samples field as their working buffer, and startedSinceStop ties a stop to its
 * start.
 */
#include "Game/Session/VoiceManager.h"

#include <string.h>

#include "Game/Session/GameBase.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/GameText.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SessionState.h"
#include "Game/Session/SocketClient.h"
#include "Game/Common/GzipStreamWrappers.h"
#include "Managed/Api/Audio/Audio.h"
#include "Managed/Api/Audio/Microphone.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Buffer.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/Format.h"
#include "Platform/ClassLibrary/IO/MemoryStream.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::AudioClip;
    using MorvaEngine::Microphone;
    using MorvaEngine::Object;
    using System::String;
    using Bytes = VoiceManager::Bytes;

    namespace
    {
        bool Live(const Ref<Object>& o) { return Object::op_Implicit(o); }

        // Little-endian, through the checked element access (a short array raises).
        int32_t ReadInt(const Bytes& data, int32_t offset)
        {
            // Starts at the highest byte, offset + 3, and shifts down to the lowest: the bytes 40
            // 1F 00 00 (hex) give 0x1F40 = 8000. The sum is unsigned so that a set top bit shifts
            // without overflow.
            uint32_t v = 0;
            for (int32_t i = 3; i >= 0; --i)
                v = (v << 8) | data->at(offset + i);
            return (int32_t)v;
        }

        void WriteInt(const Bytes& data, int32_t offset, int32_t value)
        {
            // The inverse of ReadInt: 8000 is stored as 40 1F 00 00 (hex), and a negative value
            // keeps its bit pattern.
            for (int32_t i = 0; i < 4; ++i)
                data->at(offset + i) = (uint8_t)((uint32_t)value >> (8 * i));
        }

        Ref<String> Concat(std::initializer_list<Ref<System::Object>> parts)
        {
            Ref<Array<Ref<System::Object>>> all = Array<Ref<System::Object>>::New((int32_t)parts.size());
            int32_t i = 0;
            for (const Ref<System::Object>& p : parts)
                all->at(i++) = p;
            return String::Concat(all);
        }

        Ref<String> Number(int64_t value) { return System::ToString(value); }

        void Drop(const char* why, Ref<String> detail = nullptr)
        {
            Ref<String> line = String::Concat(QUORAX_STR("Voice message dropped: "), Text(why));
            LevelLog::Error(detail.Get() != nullptr ? String::Concat(line, QUORAX_STR(": "), detail) : line);
        }

        bool ShapeAccepted(int32_t frames, int32_t channels, int32_t rate, int32_t length)
        {
            // The product is taken in 64 bits. With 1073741824 frames of 4 channels, 32 bits would
            // wrap it to 0 and match a payload of 12 bytes. A full recording passes as 80000 x 1 x
            // 4 = 320012 - 12. At least one frame also means that UnpackClip can take the address
            // of sample 0.
            return channels >= VoiceManager::kMinChannels && channels <= VoiceManager::kMaxChannels && rate >= VoiceManager::kMinRate &&
                   rate <= VoiceManager::kMaxRate && frames >= 1 &&
                   (int64_t)frames * (int64_t)channels * 4 == (int64_t)length - VoiceManager::kHeaderBytes;
        }

        // The root starts the playback loop, and the voice button records, through this manager.
        struct VoiceHooks
        {
            // Runs while static objects are constructed, so the hooks are set without any call to
            // this file. The loop hook does nothing until a manager exists, whereas the two
            // recorder hooks create one through get_Instance.
            VoiceHooks()
            {
                GameRoot::startVoiceLoop = [] { VoiceManager::StartPlayLoop(); };
                VoiceButton::recorder.forChat = [](int32_t target, bool start) { VoiceManager::get_Instance()->RecordForChat(target, start); };
                VoiceButton::recorder.forTable = [](bool start) { VoiceManager::get_Instance()->RecordForTable(start); };
            }
        } s_VoiceHooks;
    }

    // Until this has run the limit is 0, and Record would refuse every table recording as too
    // long.
    void VoiceManager::StaticConstructor() { MaxTablePayload = kDefaultMaxTablePayload; }

    VoiceManager::VoiceManager()
    {
        // The chat limit belongs to the instance, the table limit to the type. Both lists are made
        // here, so the chunk and queue methods use them without a null test.
        maxChatPayload = kDefaultMaxChatPayload;
        pending = New<RecordList>();
        playQueue = New<PlayQueue>();
    }

    Ref<VoiceManager> VoiceManager::get_Instance()
    {
        TypeInit<VoiceManager>();
        if (Instance.Get() == nullptr)
        {
            // Instance must be set before StartPlayLoop, which reads it and returns at once when
            // it is null.
            Instance = New<VoiceManager>();
            StartPlayLoop();
        }
        return Instance;
    }

    void VoiceManager::StartPlayLoop()
    {
        Ref<VoiceManager> manager = Instance;
        Ref<GameRoot> root = GameRoot::get_Instance();
        // A loop counts as running only while its host is alive and is still the current root.
        // When the root has been replaced, the old host fails this test and the loop starts again
        // on the new one.
        if (manager.Get() == nullptr || !Live(root) || (Live(manager->loopHost) && manager->loopHost.Get() == root.Get()))
            return;
        // Recorded before the coroutine starts, so another call made from inside it does not start
        // a second loop.
        manager->loopHost = root;
        root->StartCoroutine(manager->PlayLoop());
    }

    // [SECTION] Recording
    void VoiceManager::RecordForTable(bool start) { Record(start, false, 0); }

    void VoiceManager::RecordForChat(int32_t target, bool start) { Record(start, true, target); }

    void VoiceManager::Record(bool start, bool forChat, int32_t chatTarget)
    {
        try
        {
            // Comes first because a device error ends both a start and a stop before the
            // microphone or the recording flag is touched.
            CheckDevices();
            // A chat attempt logs the error each time; a table attempt returns silently, the
            // player having had the notice from CheckDevices.
            if (forChat && deviceError.Get() != nullptr)
                LevelLog::Error(deviceError);
            if (!String::IsNullOrEmpty(deviceError))
                return;
            // Set ahead of the early returns below, so a stop that sends nothing still clears the
            // flag.
            GameSound::get_Instance()->set_Recording(start);
            LevelLog::Info(String::Concat(QUORAX_STR("Voice recording: "), System::ToString(start)));
            if (start)
                return BeginRecording();
            if (!EndRecording())
                return;
            Bytes packed = PackRecording();
            const int32_t limit = forChat ? maxChatPayload : MaxTablePayload;
            // The limit applies to the gzip bytes and is itself refused: with the default chat
            // limit, 524287 bytes pass and 524288 do not. Base64 then adds a third, making 699052
            // characters of those 524287 bytes.
            if (packed->get_Length() >= limit)
                return NoticeService::get_Instance()->Show(Text(kTooLongText));
            if (forChat && sendChat == nullptr)
                LevelLog::Error(QUORAX_STR("Nothing registered sends the private chat's voice."));
            else if (forChat)
                sendChat(chatTarget, kChatVoiceKind, System::Convert::ToBase64String(packed));
            else
                SendTableVoice(packed);
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            // Covers starting, stopping, packing and sending alike: a raised exception ends here
            // as a log line and a notice and does not reach the voice button.
            LevelLog::Error(String::Concat(QUORAX_STR("Voice recording failed: "), w.Exception()->get_Message()));
            NoticeService::get_Instance()->Show(Text(kFailureText));
        }
    }

    void VoiceManager::BeginRecording()
    {
        // Ends a capture that may still be writing to the old clip before that clip is destroyed.
        // A null device name means the default microphone.
        Microphone::End(nullptr);
        if (Live(recordingClip))
            Object::Destroy(recordingClip);
        // The false turns looping off, so the capture stops by itself when the clip is full, which
        // EndRecording recognises by IsRecording being false.
        recordingClip = Microphone::Start(nullptr, false, kRecordSeconds, kRecordRate);
        // Reached only when Microphone::Start has returned; if it raises, control goes to the
        // catch in Record and this start is not counted.
        startedSinceStop = true;
        LevelLog::Info(String::Concat(QUORAX_STR("Voice recording started at "), System::ToString(MorvaEngine::Time::get_realtimeSinceStartup())));
    }

    bool VoiceManager::EndRecording()
    {
        // Read before End below, while the capture still has a position.
        const int32_t position = Microphone::GetPosition(nullptr);
        if (Microphone::IsRecording(nullptr))
        {
            // Whole seconds, rounded down: 15999 frames count as 1 second, and 7999 count as 0,
            // which is refused below as too short.
            recordedSeconds = position / kRecordRate;
            LevelLog::Info(Concat({ QUORAX_STR("Voice recording stopped at frame "), Number(position), QUORAX_STR(", seconds "),
                                    Number(recordedSeconds) }));
        }
        else
        {
            recordedSeconds = kRecordSeconds;  // the clip ran out
        }
        Microphone::End(nullptr);
        LevelLog::Info(String::Concat(QUORAX_STR("Voice recording seconds: "), Number(recordedSeconds)));
        // The length alone cannot show this case: with no capture running, the branch above has
        // just set 10 seconds.
        if (!startedSinceStop)
        {
            LevelLog::Info(QUORAX_STR("Voice recording: a stop without a start sends nothing."));
            return false;
        }
        // Cleared before the length test, so a recording that is too short uses up its start as
        // well.
        startedSinceStop = false;
        if (recordedSeconds <= 0)
        {
            LevelLog::Info(String::Concat(QUORAX_STR("Voice recording too short: "), Number(recordedSeconds)));
            return false;
        }
        return true;
    }

    Bytes VoiceManager::PackRecording()
    {
        // The shape is read from the clip and not from the constants, so the header matches the
        // samples that GetData returns. recordedSeconds does not shorten it: a 2 second message
        // still packs the whole clip.
        const int32_t frames = recordingClip->get_samples();
        const int32_t channels = recordingClip->get_channels();
        const int32_t rate = recordingClip->get_frequency();
        LevelLog::Error(Concat({ QUORAX_STR("Voice clip: frames "), Number(frames), QUORAX_STR(", channels "), Number(channels),
                                 QUORAX_STR(", rate "), Number(rate) }));
        samples = Array<float>::New(frames * channels);
        recordingClip->GetData(samples, 0);
        Bytes packed = Array<uint8_t>::New(kHeaderBytes + 4 * samples->get_Length());
        WriteInt(packed, 0, frames);
        WriteInt(packed, 4, channels);
        WriteInt(packed, 8, rate);
        // An empty clip must skip the copy, since at(0) on an empty array raises the checked index
        // error.
        if (samples->get_Length() > 0)
            memcpy(&packed->at(kHeaderBytes), &samples->at(0), (size_t)samples->get_Length() * 4);
        // Compress points packed at a new array, so the length Record tests and the payload kept
        // here are those of the gzip bytes.
        Compress(packed);
        payload = packed;
        return packed;
    }

    void VoiceManager::SendTableVoice(Bytes packed)
    {
        Ref<String> text = System::Convert::ToBase64String(packed);
        // Outside a game the recording is neither sent nor queued locally.
        if (GameBase::get_Current().Get() == nullptr)
            return;
        Ref<SessionState> api = SessionState::get_Instance();
        const int32_t me = api->get_MyPlayer()->UserId;
        const int32_t value = ReadInt(packed, kValueOffset);
        Ref<MsgHead> header = New<MsgHead>(api->get_IdBase() + kVoiceCode);
        // The order is fixed by OnVoiceMessage, which reads the sender from Args[0] and the value
        // from Args[1].
        header->Args = Array<int32_t>::New(2);
        header->Args->at(0) = me;
        header->Args->at(1) = value;
        SocketClient::get_Instance()->SendText(header, text);
        // The sender hears the message through the same unpacking and queue as a received one,
        // from the very bytes that were sent.
        PlayVoice(New<VoiceRecord>(me, packed, value), false);
    }

    // [SECTION] Receiving and unpacking
    void VoiceManager::OnVoiceMessage(Ref<MsgHead> header, StringRef body)
    {
        Bytes data;
        try
        {
            data = System::Convert::FromBase64String(body);
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            // Only a malformed or null body counts as a bad message; any other exception is passed
            // on to the caller.
            if (As<System::FormatException>(w.Exception()).Get() == nullptr && As<System::ArgumentNullException>(w.Exception()).Get() == nullptr)
                throw;
            return Drop("the body is not Base64");
        }
        const int32_t named = header->Args->at(0);
        const int32_t value = header->Args->at(1);
        // With a header user id of 0 and Args[0] of 7 the sender is 7; with a header user id of 9
        // it is 9, whatever Args[0] says.
        int32_t sender = header->UserId != 0 ? header->UserId : named;
        if (sender != named)
            LevelLog::Error(Concat({ QUORAX_STR("Voice message: the header's sender "), Number(sender), QUORAX_STR(" names "),
                                     Number(named), QUORAX_STR("; it plays at the header's seat") }));
        LevelLog::Info(Concat({ QUORAX_STR("Voice message of "), Number(sender), QUORAX_STR(", value "), Number(value) }));
        PlayVoice(New<VoiceRecord>(sender, data, value), false);
    }

    Ref<AudioClip> VoiceManager::UnpackClip(Bytes packed)
    {
        // Decompress redirects this local reference, so the record passed to PlayVoice keeps its
        // packed bytes.
        Bytes data = packed;
        try
        {
            Decompress(data);
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            if (As<System::IO::InvalidDataException>(w.Exception()).Get() == nullptr)
                throw;
            Drop("the payload is not gzip or inflates too far", w.Exception()->get_Message());
            return nullptr;
        }
        LevelLog::Info(String::Concat(QUORAX_STR("Voice payload bytes: "), Number(data->get_Length())));
        const int32_t frames = ReadInt(data, 0);
        const int32_t channels = ReadInt(data, 4);
        const int32_t rate = ReadInt(data, 8);
        LevelLog::Info(Concat({ QUORAX_STR("Voice payload: frames "), Number(frames), QUORAX_STR(", channels "), Number(channels),
                                QUORAX_STR(", rate "), Number(rate) }));
        // Must come before the array and the clip are made, because both take their sizes from the
        // payload.
        if (!ShapeAccepted(frames, channels, rate, data->get_Length()))
        {
            Drop("its header does not describe its samples");
            return nullptr;
        }
        // Equals frames x channels after the check above: (320012 - 12) / 4 = 80000. This replaces
        // the buffer a recording left in samples, which PackRecording no longer needs once it has
        // returned.
        samples = Array<float>::New((data->get_Length() - kHeaderBytes) / 4);
        memcpy(&samples->at(0), &data->at(kHeaderBytes), (size_t)samples->get_Length() * 4);
        Ref<AudioClip> clip = AudioClip::Create(String::Empty(), frames, channels, rate, false);
        clip->SetData(samples, 0);
        return clip;
    }

    void VoiceManager::PlayVoice(Ref<VoiceRecord> record, bool direct)
    {
        Ref<AudioClip> clip = UnpackClip(record->Data);
        if (clip.Get() == nullptr)
            return;
        // The seat is looked up now and stored with the item, so a sender who moves before the
        // clip plays is still announced at the old seat. From here PlayLoop sees to destroying the
        // clip.
        if (!direct)
            return Enqueue(clip, SeatOfUser(record->UserId), record->Value);
        Ref<GameSound> sound = GameSound::get_Instance();
        Ref<MorvaEngine::AudioSource> source = sound->PlayClip(clip, GameSound::kVoiceChannel, 1.0f);
        // Without a source there is no playback to wait for, so the clip is destroyed at once.
        if (Live(source))
            sound->StartCoroutine(ReleaseWhenDone(source, clip));
        else
            Object::Destroy(clip);
    }

    Ref<System::Collections::IEnumerator> VoiceManager::ReleaseWhenDone(Ref<MorvaEngine::AudioSource> source, Ref<AudioClip> clip)
    {
        // Ends when the source is gone, has stopped or has been given another clip. Live is tested
        // first because the other two tests call into the source. The clip may outlast its sound
        // by about one poll, 0.1 s.
        while (Live(source) && source->get_isPlaying() && Object::op_Equality(source->get_clip(), clip))
            co_yield New<MorvaEngine::WaitForSeconds>(kDirectPollSeconds);
        Object::Destroy(clip);
    }

    void VoiceManager::PlayAssembled(Ref<VoiceRecord> record) { PlayVoice(record, false); }

    int32_t VoiceManager::SeatOfUser(int32_t userId)
    {
        Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        return SessionController::MemberSeat(SessionController::IndexOfMember(userId, room), room);
    }

    // [SECTION] Chunks (each starts with the sender's user id)
    int32_t VoiceManager::FindPending(Bytes chunk)
    {
        // The result is an index into pending and holds only until that list changes. BeginChunk
        // keeps at most one record for a user, so the first match is the only one.
        const int32_t key = ReadInt(chunk, 0);
        for (int32_t i = 0; i < pending->get_Count(); ++i)
        {
            const int32_t held = pending->get_Item(i)->UserId;
            LevelLog::Error(Concat({ QUORAX_STR("Voice chunk of "), Number(key), QUORAX_STR(" against "), Number(held) }));
            if (held == key)
                return i;
        }
        LevelLog::Error(String::Concat(QUORAX_STR("No voice record is assembled for "), Number(key)));
        return -1;
    }

    void VoiceManager::BeginChunk(Bytes chunk)
    {
        const int32_t found = FindPending(chunk);
        // A new beginning from the same user discards the unfinished payload, so the two cannot
        // mix.
        if (found != -1)
            pending->RemoveAt(found);
        // The opening chunk holds three integers: user id at 0, full payload length at 4, value at
        // 8. For example 7, 5000, 3 makes a 5000-byte buffer for user 7 with value 3.
        Ref<VoiceRecord> record = New<VoiceRecord>(ReadInt(chunk, 0), Array<uint8_t>::New(ReadInt(chunk, 4)), ReadInt(chunk, 8));
        pending->Add(record);
    }

    int32_t VoiceManager::FindAssembling(Bytes chunk)
    {
        const int32_t found = FindPending(chunk);
        if (found == -1 || found >= pending->get_Count())
        {
            LevelLog::Error(Concat({ QUORAX_STR("Voice chunk without its record: "), Number(found), QUORAX_STR(" of "),
                                     Number(pending->get_Count()) }));
            return -1;
        }
        return found;
    }

    void VoiceManager::AppendChunk(Bytes chunk)
    {
        const int32_t found = FindAssembling(chunk);
        if (found == -1)
            return;
        Ref<VoiceRecord> record = pending->get_Item(found);
        // Skips the 4-byte user id and writes where the last chunk ended: a 1004-byte chunk with
        // Received at 2000 fills bytes 2000 to 2999. Chunks have no position of their own, so they
        // must arrive in order.
        System::Buffer::BlockCopy(chunk, 4, record->Data, record->Received, chunk->get_Length() - 4);
        record->Received += chunk->get_Length() - 4;
    }

    void VoiceManager::EndChunk(Bytes chunk)
    {
        const int32_t found = FindAssembling(chunk);
        if (found == -1)
            return;
        Ref<VoiceRecord> record = pending->get_Item(found);
        // Removed before playing, so a payload that is dropped or raises an exception leaves
        // nothing behind in pending. The local reference keeps the record alive.
        pending->RemoveAt(found);
        PlayAssembled(record);
    }

    // [SECTION] Playback queue
    void VoiceManager::add_VoicePlayed(Ref<VoicePlayedHandler> handler) { VoicePlayed.Add(handler); }
    void VoiceManager::remove_VoicePlayed(Ref<VoicePlayedHandler> handler) { VoicePlayed.Remove(handler); }

    void VoiceManager::Enqueue(Ref<AudioClip> clip, int32_t viewSeat, int32_t value)
    {
        if (Object::op_Equality(clip, nullptr))
            return;
        LevelLog::Info(Concat({ QUORAX_STR("Voice queued for seat "), Number(viewSeat), QUORAX_STR(", value "), Number(value) }));
        playQueue->Add(New<VoicePlayItem>(clip, viewSeat, value));
        // Covers a manager made before any root existed; when the loop is already running this
        // does nothing.
        StartPlayLoop();
    }

    Ref<System::Collections::IEnumerator> VoiceManager::PlayLoop()
    {
        // The coroutine goes on long after this call returns, so it holds its own reference to the
        // manager in place of the bare this pointer.
        Ref<VoiceManager> self(this);
        for (;;)
        {
            if (self->playQueue->get_Count() == 0)
            {
                co_yield New<MorvaEngine::WaitForSeconds>(kPollSeconds);
                continue;
            }
            // The item stays at the front until both announcements are made. Enqueue only appends,
            // so index 0 is still this item after the yield.
            Ref<VoicePlayItem> item = self->playQueue->get_Item(0);
            self->VoicePlayed.Invoke(item->Clip, item->ViewSeat, item->Value, true);
            const float length = Live(item->Clip) ? item->Clip->get_length() : 0.0f;
            LevelLog::Info(String::Concat(QUORAX_STR("Voice clip seconds: "), System::ToString(length)));
            // Destruction is scheduled, not immediate: a 10 second clip goes 11 seconds from now,
            // so listeners can play it to its end while the loop moves on.
            if (Live(item->Clip))
                Object::Destroy(item->Clip, length + kClipGraceSeconds);
            GameSound::get_Instance()->set_VoicePlaying(true);
            // A boxed number is not a wait instruction, so the engine resumes on the next frame
            // whatever the value is.
            co_yield Box(item->Value);
            GameSound::get_Instance()->set_VoicePlaying(false);
            self->VoicePlayed.Invoke(item->Clip, item->ViewSeat, item->Value, false);
            self->playQueue->RemoveAt(0);
            co_yield New<MorvaEngine::WaitForSeconds>(kPollSeconds);
        }
    }

    // [SECTION] Compression and devices
    void VoiceManager::Compress(Bytes& data)
    {
        Ref<System::IO::MemoryStream> source = New<System::IO::MemoryStream>(data);
        Ref<System::IO::MemoryStream> target = New<System::IO::MemoryStream>();
        GzipStreamWrappers::Compress(source, target);
        // Gives the caller a new array of exactly the bytes written; the input array is left
        // unchanged.
        data = target->ToArray();
        source->Close();
        target->Close();
    }

    void VoiceManager::Decompress(Bytes& data)
    {
        // When this raises, data has not been assigned yet and the caller's reference stays as it
        // was.
        Ref<BoundedMemoryStream> target = GzipStreamWrappers::InflateBounded(data, kMaxUnpackedBytes);
        data = target->ToArray();
        target->Close();
    }

    void VoiceManager::CheckDevices()
    {
        if (deviceCheckDone)
            return;
        // Set before the query, so even a failed check is not repeated. The result stands for the
        // life of the manager, even if a microphone is plugged in later.
        deviceCheckDone = true;
        try
        {
            Ref<Array<StringRef>> devices = Microphone::get_devices();
            // Only an empty list sets the error. If the query itself raises, deviceError stays
            // unset and Record goes ahead.
            if (devices->get_Length() == 0)
                deviceError = Text(kNoMicrophoneText);
            for (int32_t i = 0; i < devices->get_Length(); ++i)
                LevelLog::Error(Concat({ QUORAX_STR("Microphone "), Number(i), QUORAX_STR(": "), devices->at(i) }));
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            LevelLog::Error(String::Concat(QUORAX_STR("The microphone check failed: "), w.Exception()->get_Message()));
        }
        if (!String::IsNullOrEmpty(deviceError))
            NoticeService::get_Instance()->Show(deviceError);
    }
}

QUORAX_REGISTER(game::VoicePlayedHandler, game::kGameImage) {}

QUORAX_REGISTER(game::VoiceRecord, game::kGameImage)
{
    QUORAX_FIELD(UserId);
    QUORAX_FIELD(Data);
    QUORAX_FIELD(Received);
    QUORAX_FIELD(Value);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(int32_t, quorax::Ref<quorax::Array<uint8_t>>, int32_t);
}

QUORAX_REGISTER(game::VoicePlayItem, game::kGameImage)
{
    QUORAX_FIELD(Clip);
    QUORAX_FIELD(ViewSeat);
    QUORAX_FIELD(Value);
    QUORAX_CONSTRUCTOR(quorax::Ref<MorvaEngine::AudioClip>, int32_t, int32_t);
}

// Fields and methods are listed by name, so a renamed member must be renamed here too. The private
// helpers have no line, nor has sendChat, which is a plain function pointer.
QUORAX_REGISTER(game::VoiceManager, game::kGameImage)
{
    QUORAX_FIELD(samples);
    QUORAX_FIELD(payload);
    QUORAX_FIELD(recordingClip);
    QUORAX_FIELD(recordedSeconds);
    QUORAX_FIELD(VoicePlayed);
    QUORAX_FIELD(maxChatPayload);
    QUORAX_FIELD(pending);
    QUORAX_FIELD(playQueue);
    QUORAX_FIELD(deviceCheckDone);
    QUORAX_FIELD(deviceError);
    QUORAX_FIELD(startedSinceStop);
    QUORAX_FIELD(loopHost);
    QUORAX_FIELD(Instance);
    QUORAX_FIELD(MaxTablePayload);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(StartPlayLoop);
    QUORAX_METHOD(RecordForTable);
    QUORAX_METHOD(RecordForChat);
    QUORAX_METHOD(OnVoiceMessage);
    QUORAX_METHOD(PlayVoice);
    QUORAX_METHOD(SendTableVoice);
    QUORAX_METHOD(BeginChunk);
    QUORAX_METHOD(AppendChunk);
    QUORAX_METHOD(EndChunk);
    QUORAX_METHOD(FindPending);
    QUORAX_METHOD(PlayAssembled);
    QUORAX_METHOD(Enqueue);
    QUORAX_METHOD(SeatOfUser);
    QUORAX_METHOD(CheckDevices);
    QUORAX_METHOD(PlayLoop);
    QUORAX_METHOD(add_VoicePlayed);
    QUORAX_METHOD(remove_VoicePlayed);
}
