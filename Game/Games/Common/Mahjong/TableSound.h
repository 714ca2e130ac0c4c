#pragma once
// [SECTION] TableSound: the sound player of a 136-tile table controller: it names clips and
// plays them through the game's sound player (GameSound).
//   - Effects: prefix + kEffectInfix + name + kSuffix on the effects channel at kEffectVolume;
//     PlayEffectThrottled skips an effect less than kThrottleSeconds of real time after the
//     last one it played (the first always plays).
//   - Music: MusicName(i) = prefix + kEffectInfix + music name i (empty outside 0-5) + kSuffix
//     on the music channel at kMusicVolume.
//   - Voices: the table's voice index counts only while its settings' dialectVoice is on
//     (kNoVoice otherwise). VoiceName(action, middle, tail) = VoiceFolder(action) + "/" +
//     middle + "/" + action + "_" + tail + kSuffix; the folder of action kTableFolderAction is
//     the voice table's entry for the index (column kDialectColumn with dialectVoice, else
//     kPlainColumn) wrapped in kTableFolderOpen/Close, unless that entry is empty or one of
//     the data tables' no-entry texts (fallback, marker); otherwise the folder of indexes 0, 2 and 6, or prefix + kFolderTail.
//     SeatVoiceName takes as middle the voice number (SeatPlayer.playerState, attribute 5)
//     of the seat's player in the table's finished-hand seats when it has them, else in its
//     seats; 0 when there is none. Voice lines play on the effects channel, action
//     kQuietAction at kQuietVoiceVolume, others at kVoiceVolume.
//   - PlaySequence: each name of the list as a voice line of (action, number) at
//     kSequenceVolume, the callback told each name; it waits for each clip's length, goes
//     on at once when nothing played, and ends at a source without a clip.
// `table` is set by the controller that attaches the table; without it the voice index is
// kNoVoice and seat voice numbers are 0. Main thread only.

#include "Game/GameImages.h"

namespace MorvaEngine
{
    class AudioSource;
}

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

namespace game
{
    class MahjongTable;

    class TableSound final : public System::Object
    {
        QUORAX_CLASS(TableSound, "", "TableSound", System::Object)

    public:
        using StringRef = Ref<System::String>;
        using SourceRef = Ref<MorvaEngine::AudioSource>;

        static constexpr const char* kPrefix = "table/";
        static constexpr const char* kSuffix = "";
        static constexpr const char* kEffectInfix = "sfx_";
        static constexpr const char* kPathSeparator = "/";
        static constexpr const char* kTailSeparator = "_";
        static constexpr const char* kFolderTail = "voice";
        static constexpr const char* kTableFolderOpen = "voice_";
        static constexpr const char* kTableFolderClose = "";
        static constexpr float kEffectVolume = 0.4f;
        static constexpr float kMusicVolume = 0.4f;
        static constexpr float kSequenceVolume = 0.4f;
        static constexpr float kVoiceVolume = 1.0f;
        static constexpr float kQuietVoiceVolume = 0.5f;
        static constexpr float kThrottleSeconds = 0.5f;
        static constexpr int32_t kMusicCount = 6;
        static constexpr int32_t kTensionTrack = 2;  // the few last tiles of the wall
        static constexpr int32_t kNoVoice = 255;
        static constexpr int32_t kQuietAction = 9;
        static constexpr int32_t kTableFolderAction = 3;
        static constexpr int32_t kVoiceTable = 201;
        static constexpr int32_t kPlainColumn = 11;
        static constexpr int32_t kDialectColumn = 12;

        TableSound();

        SourceRef PlayEffect(StringRef name);
        void PlayEffectThrottled(StringRef name);
        StringRef MusicName(int32_t index);
        void PlayMusic(int32_t index);
        StringRef get_VoicePrefix();
        StringRef VoiceFolder(int32_t action);
        StringRef VoiceName(int32_t action, StringRef middle, StringRef tail);
        StringRef SeatVoiceName(int32_t action, int32_t seat, StringRef tail);
        SourceRef PlayVoice(int32_t action, StringRef middle, StringRef tail);
        SourceRef PlaySeatVoice(int32_t action, int32_t seat, StringRef tail);
        using NameList = System::Collections::Generic::List<StringRef>;
        Ref<System::Collections::IEnumerator> PlaySequence(int32_t action, int32_t number, Ref<NameList> names,
                                                           Ref<System::Action<StringRef>> callback);

        Ref<MahjongTable> table;
        StringRef prefix;
        float lastThrottled;

    private:
        int32_t VoiceIndex();
        int32_t SeatVoiceNumber(int32_t seat);
    };
}
