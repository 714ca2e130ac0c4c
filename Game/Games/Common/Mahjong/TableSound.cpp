/*
 * Builds sound names for a table and plays them through GameSound as effects, music or voice
 * lines. Effects and music start from a fixed prefix, while voice lines pick a folder from the
 * table's dialect setting, its voice index and the action. Seat voices add the number of the
 * player in that seat and then follow the same path as other voices. The table field must be set
 * for dialects and seat numbers to take effect; without it the plain names and number 0 are used.
 */
#include "Game/Games/Common/Mahjong/TableSound.h"

#include "Game/Common/GameSound.h"
#include "Game/Common/GameText.h"
#include "Game/Common/baseFun/DataTableFormat.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Requests/TableSettings.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Common/DataTables.h"
#include "Managed/Api/Audio/Audio.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    using System::String;

    namespace
    {
        constexpr const char* kMusicNames[TableSound::kMusicCount] = {
            "music_lobby", "music_table", "music_tension", "music_win", "music_lose", "music_draw",
        };

        // The voice indexes with names of their own: the prefix text, and the folder (none
        // for index 1, which takes the plain folder).
        struct VoiceSet
        {
            int32_t index;
            const char* prefix;
            const char* folder;
        };
        // Searched by the index field, not by position, so gaps such as 3 to 5 are allowed. An
        // index without a row gets the plain prefix and folder.
        constexpr VoiceSet kVoiceSets[] = {
            { 0, "table/v0_", "table/voice0" },
            { 1, "table/v1_", nullptr },
            { 2, "table/v2_", "table/voice2" },
            { 6, "table/v6_", "table/voice6" },
        };

        const VoiceSet* FindVoiceSet(int32_t index)
        {
            for (const VoiceSet& set : kVoiceSets)
                if (set.index == index)
                    return &set;
            return nullptr;
        }

        Ref<TileSeatBoard> VoiceSeats(Ref<MahjongTable> table)
        {
            if (table.Get() == nullptr)
                return nullptr;
            // The result players take precedence whenever they are set; the seat panels serve
            // otherwise.
            return table->resultPlayers.Get() != nullptr ? table->resultPlayers : table->seatPanels;
        }
    }

    TableSound::TableSound()
    {
        prefix = Text(kPrefix);
        // Makes the first throttled effect pass even at time 0: 0 minus the negative interval
        // equals the interval, which is not below it.
        lastThrottled = -kThrottleSeconds;
    }

    TableSound::SourceRef TableSound::PlayEffect(StringRef name)
    {
        return GameSound::get_Instance()->Play(String::Concat(prefix, Text(kEffectInfix), name, Text(kSuffix)), GameSound::kEffectsChannel,
                                               kEffectVolume);
    }

    void TableSound::PlayEffectThrottled(StringRef name)
    {
        const float now = MorvaEngine::Time::get_realtimeSinceStartup();
        // One time stamp serves all names, so a different effect inside the interval is dropped
        // too. The stamp moves only when a sound is let through, so dropped calls do not lengthen
        // the wait.
        if (now - lastThrottled < kThrottleSeconds)
            return;
        lastThrottled = now;
        PlayEffect(name);
    }

    TableSound::StringRef TableSound::MusicName(int32_t index)
    {
        // An index outside 0 to kMusicCount - 1 does not fail; the name is still assembled, with
        // an empty middle part.
        StringRef name = index >= 0 && index < kMusicCount ? Text(kMusicNames[index]) : String::Empty();
        return String::Concat(prefix, Text(kEffectInfix), name, Text(kSuffix));
    }

    void TableSound::PlayMusic(int32_t index) { GameSound::get_Instance()->Play(MusicName(index), GameSound::kMusicChannel, kMusicVolume); }

    // Gives kNoVoice unless a table with settings exists and its dialect switch is on, so the
    // prefix and folder follow the setting at the moment of each call.
    int32_t TableSound::VoiceIndex()
    {
        if (table.Get() == nullptr || table->settings.Get() == nullptr || !table->settings->dialectVoice)
            return kNoVoice;
        return table->get_VoiceIndex();
    }

    TableSound::StringRef TableSound::get_VoicePrefix()
    {
        const VoiceSet* set = FindVoiceSet(VoiceIndex());
        return set != nullptr ? Text(set->prefix) : prefix;
    }

    TableSound::StringRef TableSound::VoiceFolder(int32_t action)
    {
        const int32_t index = VoiceIndex();
        // For this action the data table is asked first. A missing entry, or one equal to the
        // fallback or marker text, drops through to the ordinary folder choice below.
        if (action == kTableFolderAction)
        {
            const bool dialect = index != kNoVoice;
            StringRef entry = DataTables::GetText(kVoiceTable, dialect ? kDialectColumn : kPlainColumn, index);
            if (!String::IsNullOrEmpty(entry) && !String::op_Equality(entry, Text(data_table::kFallbackText)) &&
                !String::op_Equality(entry, Text(data_table::kMarkerText)))
                return String::Concat(Text(kTableFolderOpen), entry, Text(kTableFolderClose));
        }
        const VoiceSet* set = FindVoiceSet(index);
        // Index 1 has a row but no folder, so it goes on to the plain folder while get_VoicePrefix
        // still returns its own prefix.
        if (set != nullptr && set->folder != nullptr)
            return Text(set->folder);
        return String::Concat(prefix, Text(kFolderTail));
    }

    TableSound::StringRef TableSound::VoiceName(int32_t action, StringRef middle, StringRef tail)
    {
        // The name reads folder, middle, then action and tail. With action 5, middle "3" and tail
        // "1" the parts are folder, separator, 3, separator, 5, tail separator, 1, suffix.
        Ref<Array<StringRef>> parts = Array<StringRef>::New(8);
        parts->at(0) = VoiceFolder(action);
        parts->at(1) = Text(kPathSeparator);
        parts->at(2) = middle;
        parts->at(3) = Text(kPathSeparator);
        parts->at(4) = System::ToString(action);
        parts->at(5) = Text(kTailSeparator);
        parts->at(6) = tail;
        parts->at(7) = Text(kSuffix);
        return String::Concat(parts);
    }

    // Zero stands for every case without a player: no board, a seat out of range or an empty seat.
    // The number becomes the middle part of the voice name.
    int32_t TableSound::SeatVoiceNumber(int32_t seat)
    {
        Ref<TileSeatBoard> seats = VoiceSeats(table);
        if (seats.Get() == nullptr || seats->seats.Get() == nullptr || seat < 0 || seat >= seats->seats->get_Length())
            return 0;
        Ref<SeatPlayer> player = seats->seats->at(seat);
        return player.Get() != nullptr ? player->get_playerState() : 0;
    }

    TableSound::StringRef TableSound::SeatVoiceName(int32_t action, int32_t seat, StringRef tail)
    {
        return VoiceName(action, System::ToString(SeatVoiceNumber(seat)), tail);
    }

    TableSound::SourceRef TableSound::PlayVoice(int32_t action, StringRef middle, StringRef tail)
    {
        return GameSound::get_Instance()->Play(VoiceName(action, middle, tail), GameSound::kEffectsChannel,
                                               action == kQuietAction ? kQuietVoiceVolume : kVoiceVolume);
    }

    TableSound::SourceRef TableSound::PlaySeatVoice(int32_t action, int32_t seat, StringRef tail)
    {
        return PlayVoice(action, System::ToString(SeatVoiceNumber(seat)), tail);
    }

    Ref<System::Collections::IEnumerator> TableSound::PlaySequence(int32_t action, int32_t number, Ref<NameList> names,
                                                                   Ref<System::Action<StringRef>> callback)
    {
        // Kept in the coroutine's frame, so this object stays referenced while the sequence is
        // suspended between sounds.
        Ref<TableSound> self(this);
        if (names.Get() == nullptr)
            co_return;
        for (int32_t i = 0; i < names->get_Count(); ++i)
        {
            StringRef name = names->get_Item(i);
            // The name is built anew at each step, so a dialect change during the sequence applies
            // to the lines that follow.
            SourceRef source = GameSound::get_Instance()->Play(VoiceName(action, System::ToString(number), name), GameSound::kEffectsChannel,
                                                               kSequenceVolume);
            // Called as each line starts, before the source is checked, so it also reports a name
            // whose sound could not be played.
            if (callback.Get() != nullptr)
                callback->Invoke(name);
            // No source means nothing to wait for, and the next name follows at once.
            if (!MorvaEngine::Object::op_Implicit(source))
                continue;
            Ref<MorvaEngine::AudioClip> clip = source->get_clip();
            // A source without a clip ends the whole sequence, and the remaining names are neither
            // played nor reported.
            if (!MorvaEngine::Object::op_Implicit(clip))
                co_return;
            // Waits for the clip's length so lines do not overlap: clips of 1.5 and 0.5 seconds
            // start at about 0 and 1.5, and the sequence ends near 2.0.
            co_yield New<MorvaEngine::WaitForSeconds>(clip->get_length());
        }
    }
}

QUORAX_REGISTER(game::TableSound, game::kGameImage)
{
    QUORAX_FIELD(table);
    QUORAX_FIELD(prefix);
    QUORAX_FIELD(lastThrottled);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(PlayEffect);
    QUORAX_METHOD(PlayEffectThrottled);
    QUORAX_METHOD(MusicName);
    QUORAX_METHOD(PlayMusic);
    QUORAX_METHOD(get_VoicePrefix);
    QUORAX_METHOD(VoiceFolder);
    QUORAX_METHOD(VoiceName);
    QUORAX_METHOD(SeatVoiceName);
    QUORAX_METHOD(PlayVoice);
    QUORAX_METHOD(PlaySeatVoice);
    QUORAX_METHOD(PlaySequence);
}
