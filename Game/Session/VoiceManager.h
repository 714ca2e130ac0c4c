#pragma once
// [SECTION] Voice messages: recording from the microphone, packing, sending, receiving and
// the playback queue. One VoiceManager, made on first use and never replaced.
//   - Payload: int32 frames, int32 channels, int32 rate (little-endian), then frames x
//     channels float samples, interleaved; packed = one gzip member; Base64 on the wire. A
//     recording takes the whole 10 s clip of one channel at 8000 Hz: 320012 bytes before gzip.
//   - Table: a stop after a start that held at least one whole second packs the recording
//     and, when the packed bytes stay under MaxTablePayload, sends id base + kVoiceCode with
//     Args {my user id, the int at bytes 8-11 of the packed bytes} and queues it at the
//     sender's own seat. A stop with no start since the last stop sends nothing; the sound
//     player's recording flag is cleared either way. Chat: the same into PrivateChatCenter's
//     SendMessage (kind kChatVoiceKind), under maxChatPayload, never played here.
//   - Receiving (OnVoiceMessage, PlayVoice): a body that is not Base64, packed bytes that are
//     not gzip or inflate past kMaxUnpackedBytes, or a header outside 1-8 channels, 1000-96000
//     Hz, 1 frame or more, with frames x channels x 4 = length - 12, is dropped with one log
//     line. A header of fewer than two Args (or a payload under 12 bytes) raises the checked
//     index error. The sender is the header's user id when set (a differing Args[0] is logged),
//     else Args[0]; its seat comes from the current room (member 0's when not a member).
//   - Playback queue: PlayLoop runs on the root behaviour (started with the manager, from the
//     root's Awake, or at an Enqueue once a root exists) and announces each clip to
//     VoicePlayed (clip, view seat, value, true), again with false one frame later, the next
//     0.5 s after that; the sound player's voice flag is set for that frame. Clips the manager
//     made go away: a queued one its length + 1 s after its announcement, a direct one when
//     its playback ends, the previous recording at the next start.
// Main thread only.

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections
    {
        class IEnumerator;
        namespace Generic
        {
            template<class T> class List;
        }
    }
}

namespace MorvaEngine
{
    class AudioClip;
    class AudioSource;
}

namespace game
{
    class GameRoot;
    class MsgHead;

    // A voice message: its sender, packed payload and value; Received counts the bytes of a
    // payload assembled from chunks.
    class VoiceRecord final : public System::Object
    {
        QUORAX_CLASS(VoiceRecord, "", "VoiceRecord", System::Object)

    public:
        VoiceRecord() {}
        VoiceRecord(int32_t userId, Ref<Array<uint8_t>> data, int32_t value) : UserId(userId), Data(data), Value(value) {}

        int32_t UserId;
        Ref<Array<uint8_t>> Data;
        int32_t Received;
        int32_t Value;
    };

    class VoicePlayItem final : public System::Object
    {
        QUORAX_CLASS(VoicePlayItem, "", "VoicePlayItem", System::Object)

    public:
        VoicePlayItem(Ref<MorvaEngine::AudioClip> clip, int32_t viewSeat, int32_t value) : Clip(clip), ViewSeat(viewSeat), Value(value) {}

        Ref<MorvaEngine::AudioClip> Clip;
        int32_t ViewSeat;  // -1: the seat map has none
        int32_t Value;
    };

    // (clip, view seat, value, started): a table view plays started clips at its seat.
    class VoicePlayedHandler final : public System::MulticastDelegate,
                                     public quorax::DelegateType<VoicePlayedHandler, void(Ref<MorvaEngine::AudioClip>, int32_t, int32_t, bool)>
    {
        QUORAX_CLASS(VoicePlayedHandler, "", "VoicePlayedHandler", System::MulticastDelegate)
    };

    class VoiceManager final : public System::Object
    {
        QUORAX_CLASS(VoiceManager, "", "VoiceManager", System::Object)
        QUORAX_CCTOR(VoiceManager)

    public:
        using Bytes = Ref<Array<uint8_t>>;
        using StringRef = Ref<System::String>;
        // The private chat's send (to a user, of a kind, the text), lent by the UI's chat centre
        // at start-up; unset, a chat recording is logged and dropped.
        static inline void (*sendChat)(int32_t toUserId, int32_t kind, StringRef text) = nullptr;
        using RecordList = System::Collections::Generic::List<Ref<VoiceRecord>>;
        using PlayQueue = System::Collections::Generic::List<Ref<VoicePlayItem>>;

        static constexpr int32_t kVoiceCode = 5039;
        static constexpr int32_t kChatVoiceKind = 4;
        static constexpr int32_t kRecordSeconds = 10;
        static constexpr int32_t kRecordRate = 8000;
        static constexpr int32_t kHeaderBytes = 12;
        static constexpr int32_t kValueOffset = 8;  // of the packed bytes: the value sent along
        static constexpr int32_t kDefaultMaxChatPayload = 524288;
        static constexpr int32_t kDefaultMaxTablePayload = 1000000;
        // A received payload's bounds (a recording inflates to 320012 bytes).
        static constexpr int32_t kMaxUnpackedBytes = 4 * 1024 * 1024;
        static constexpr int32_t kMinChannels = 1;
        static constexpr int32_t kMaxChannels = 8;
        static constexpr int32_t kMinRate = 1000;
        static constexpr int32_t kMaxRate = 96000;
        static constexpr float kPollSeconds = 0.5f;
        static constexpr float kClipGraceSeconds = 1.0f;
        static constexpr float kDirectPollSeconds = 0.1f;
        static constexpr const char* kNoMicrophoneText = "未找到麦克风。";
        static constexpr const char* kTooLongText = "语音消息过长。";
        static constexpr const char* kFailureText = "语音消息录制失败。";

        VoiceManager();
        static Ref<VoiceManager> get_Instance();
        static void ResetForTests() { Instance = nullptr; }
        // The play loop of the instance, on the root behaviour, unless it runs there already.
        static void StartPlayLoop();

        void RecordForTable(bool start);
        void RecordForChat(int32_t target, bool start);
        void OnVoiceMessage(Ref<MsgHead> header, StringRef body);
        void PlayVoice(Ref<VoiceRecord> record, bool direct);
        void SendTableVoice(Bytes packed);
        void BeginChunk(Bytes chunk);
        void AppendChunk(Bytes chunk);
        void EndChunk(Bytes chunk);
        int32_t FindPending(Bytes chunk);
        void PlayAssembled(Ref<VoiceRecord> record);
        void Enqueue(Ref<MorvaEngine::AudioClip> clip, int32_t viewSeat, int32_t value);
        static int32_t SeatOfUser(int32_t userId);
        static void Compress(Bytes& data);
        static void Decompress(Bytes& data);  // InvalidDataException past kMaxUnpackedBytes
        void CheckDevices();
        Ref<System::Collections::IEnumerator> PlayLoop();
        void add_VoicePlayed(Ref<VoicePlayedHandler> handler);
        void remove_VoicePlayed(Ref<VoicePlayedHandler> handler);

        Ref<Array<float>> samples;
        Bytes payload;
        Ref<MorvaEngine::AudioClip> recordingClip;
        int32_t recordedSeconds;
        Event<VoicePlayedHandler> VoicePlayed;
        int32_t maxChatPayload;
        Ref<RecordList> pending;
        Ref<PlayQueue> playQueue;
        bool deviceCheckDone;
        StringRef deviceError;
        bool startedSinceStop;  // a stop sends only after a start
        Ref<GameRoot> loopHost;  // where PlayLoop runs

        static inline Ref<VoiceManager> Instance;
        static inline int32_t MaxTablePayload;

    private:
        void Record(bool start, bool forChat, int32_t chatTarget);
        void BeginRecording();
        bool EndRecording();  // true when there is something to pack
        Bytes PackRecording();
        int32_t FindAssembling(Bytes chunk);  // the record's index, else -1 after a log line
        // The clip of packed bytes; null (one log line) for a payload the bounds refuse.
        Ref<MorvaEngine::AudioClip> UnpackClip(Bytes packed);
        static Ref<System::Collections::IEnumerator> ReleaseWhenDone(Ref<MorvaEngine::AudioSource> source, Ref<MorvaEngine::AudioClip> clip);
    };
}
