/*
 * Builds the default seat record and converts records to and from a native form that owns
 * unmanaged copies of the texts. ToNative allocates those copies, FromNative only reads them, and
 * FreeNative releases them, so a record filled by ToNative still needs FreeNative after it has
 * been read back.
 */
#include "Game/Common/SeatState.h"

#include <cstring>

#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/InteropServices/Marshal.h"

namespace game
{
    using System::String;
    using System::Runtime::InteropServices::Marshal;

    // The block is sized in UTF-8 bytes, not characters: "é1" encodes to 3 bytes, so 4 are
    // allocated and copy[3] is the terminator. An empty text gives a one-byte block holding just
    // the terminator, which keeps it distinct from null.
    char* CopyTextToNative(const Ref<String>& text)
    {
        if (text.Get() == nullptr)
            return nullptr;
        Ref<Array<uint8_t>> bytes = System::Text::Encoding::get_UTF8()->GetBytes(text);
        const int32_t n = bytes->get_Length();
        char* copy = static_cast<char*>(Marshal::AllocHGlobal(n + 1));
        if (n > 0)
            memcpy(copy, bytes->data(), (size_t)n);
        copy[n] = '\0';
        return copy;
    }

    void FreeNativeText(char*& text)
    {
        // FreeHGlobal does nothing for null, so a text that was null, or one already released and
        // nulled here, passes through.
        Marshal::FreeHGlobal(text);
        text = nullptr;
    }

    // extraText is not listed and starts null, unlike the other two texts.
    SeatState::SeatState()
        : nickname(QuoraxStringNew(kDefaultNickname)), voiceKind(0), score(0), timeValue(0), level(0), state(-1), numberC(0), timerOn(0), timerTicks(0), waitTicks(0), spare(0),
          composedText(QuoraxStringNew(kDefaultComposedText)), badgeTicks(0), settleTicks(0)
    {
    }

    void SeatStateNative::ToNative(const SeatState& state, SeatStateNative& native)
    {
        // The old pointers are overwritten, not released, so a native record that is used again
        // goes through FreeNative first.
        native.extraText = CopyTextToNative(state.extraText);
        native.nickname = CopyTextToNative(state.nickname);
        native.voiceKind = state.voiceKind;
        native.score = state.score;
        native.timeValue = state.timeValue;
        native.level = state.level;
        native.state = state.state;
        native.numberC = state.numberC;
        native.timerOn = state.timerOn;
        native.timerTicks = state.timerTicks;
        native.waitTicks = state.waitTicks;
        native.spare = state.spare;
        native.composedText = CopyTextToNative(state.composedText);
        native.badgeTicks = state.badgeTicks;
        native.settleTicks = state.settleTicks;
    }

    SeatState SeatStateNative::FromNative(const SeatStateNative& native)
    {
        // The defaults set here do not survive: each of the fifteen fields is assigned below.
        SeatState state;
        state.extraText = Ref<String>(QuoraxStringNew(native.extraText));
        state.nickname = Ref<String>(QuoraxStringNew(native.nickname));
        state.voiceKind = native.voiceKind;
        state.score = native.score;
        state.timeValue = native.timeValue;
        state.level = native.level;
        state.state = native.state;
        state.numberC = native.numberC;
        state.timerOn = native.timerOn;
        state.timerTicks = native.timerTicks;
        state.waitTicks = native.waitTicks;
        state.spare = native.spare;
        state.composedText = Ref<String>(QuoraxStringNew(native.composedText));
        state.badgeTicks = native.badgeTicks;
        state.settleTicks = native.settleTicks;
        return state;
    }

    void SeatStateNative::FreeNative(SeatStateNative& native)
    {
        FreeNativeText(native.extraText);
        FreeNativeText(native.nickname);
        FreeNativeText(native.composedText);
    }
}

QUORAX_REGISTER(game::SeatState, game::kGameImage)
{
    QUORAX_FIELD(extraText);
    QUORAX_FIELD(nickname);
    QUORAX_FIELD(voiceKind);
    QUORAX_FIELD(score);
    QUORAX_FIELD(timeValue);
    QUORAX_FIELD(level);
    QUORAX_FIELD(state);
    QUORAX_FIELD(numberC);
    QUORAX_FIELD(timerOn);
    QUORAX_FIELD(timerTicks);
    QUORAX_FIELD(waitTicks);
    QUORAX_FIELD(spare);
    QUORAX_FIELD(composedText);
    QUORAX_FIELD(badgeTicks);
    QUORAX_FIELD(settleTicks);
}
