#include "Game/Common/SeatState.h"

#include <cstring>

#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/InteropServices/Marshal.h"

namespace game
{
    using System::String;
    using System::Runtime::InteropServices::Marshal;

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
        Marshal::FreeHGlobal(text);
        text = nullptr;
    }

    SeatState::SeatState()
        : textB(QuoraxStringNew(kDefaultTextB)), voiceKind(0), score(0), timeValue(0), level(0), mark(-1), valueC(0), valueD(0), valueE(0), valueF(0), valueG(0),
          textC(QuoraxStringNew(kDefaultTextC)), stamp(0)
    {
    }

    void SeatStateNative::ToNative(const SeatState& state, SeatStateNative& native)
    {
        native.textA = CopyTextToNative(state.textA);
        native.textB = CopyTextToNative(state.textB);
        native.voiceKind = state.voiceKind;
        native.score = state.score;
        native.timeValue = state.timeValue;
        native.level = state.level;
        native.mark = state.mark;
        native.valueC = state.valueC;
        native.valueD = state.valueD;
        native.valueE = state.valueE;
        native.valueF = state.valueF;
        native.valueG = state.valueG;
        native.textC = CopyTextToNative(state.textC);
        native.stamp = state.stamp;
    }

    SeatState SeatStateNative::FromNative(const SeatStateNative& native)
    {
        SeatState state;
        state.textA = Ref<String>(QuoraxStringNew(native.textA));
        state.textB = Ref<String>(QuoraxStringNew(native.textB));
        state.voiceKind = native.voiceKind;
        state.score = native.score;
        state.timeValue = native.timeValue;
        state.level = native.level;
        state.mark = native.mark;
        state.valueC = native.valueC;
        state.valueD = native.valueD;
        state.valueE = native.valueE;
        state.valueF = native.valueF;
        state.valueG = native.valueG;
        state.textC = Ref<String>(QuoraxStringNew(native.textC));
        state.stamp = native.stamp;
        return state;
    }

    void SeatStateNative::FreeNative(SeatStateNative& native)
    {
        FreeNativeText(native.textA);
        FreeNativeText(native.textB);
        FreeNativeText(native.textC);
    }
}

QUORAX_REGISTER(game::SeatState, game::kGameImage)
{
    QUORAX_FIELD(textA);
    QUORAX_FIELD(textB);
    QUORAX_FIELD(voiceKind);
    QUORAX_FIELD(score);
    QUORAX_FIELD(timeValue);
    QUORAX_FIELD(level);
    QUORAX_FIELD(mark);
    QUORAX_FIELD(valueC);
    QUORAX_FIELD(valueD);
    QUORAX_FIELD(valueE);
    QUORAX_FIELD(valueF);
    QUORAX_FIELD(valueG);
    QUORAX_FIELD(textC);
    QUORAX_FIELD(stamp);
}
