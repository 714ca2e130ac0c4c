/*
 * Creates the arrays of the Shed records, reads one seat's text or digits out of byte arrays
 * shared by all seats, and converts between bytes and Base64. The seat readers go through one
 * bounds check and answer a bad seat or an absent array with empty text. The table state and play
 * message are templates over the seat count, defined here and instantiated for three and two
 * seats.
 */
#include "Game/Common/Records/ShedRecords.h"

#include <string>

#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/Format.h"

namespace game
{
    namespace shed_records
    {
        // The window of a 1-based seat in an array of S windows at a stride; false outside.
        bool SeatWindow(const ShedBytes& bytes, int32_t seatCount, int32_t seat, int32_t stride, int32_t window, int32_t& at)
        {
            // Set even when the result is false (seat 0 gives -stride), so callers use it only
            // after true. With a stride of 10 and a window of 8, seat 3 starts at 20 and needs 28
            // bytes, not 30. The null test must stay ahead of get_Length.
            at = (seat - 1) * stride;
            return seat >= 1 && seat <= seatCount && bytes.Get() != nullptr && at + window <= bytes->get_Length();
        }
        Ref<System::String> TextOf(const std::string& text) { return Ref<System::String>(QuoraxStringNewLength(text.data(), text.size())); }
    }

    void ShedCardSet::Init(ShedCardSet& record) { record.cards = Array<ShedCardRecord>::New(kCardCount); }

    template<int32_t S>
    void ShedTableState<S>::Init(ShedTableState& record)
    {
        record.seatCardTexts = Array<uint8_t>::New(kCardTextStride * S);
        record.seatHistograms = Array<uint8_t>::New(kHistogramWindow * S);
        record.seatFlags = Array<ShedSeatFlags>::New(S);
        // Goes through pointers to the members so that each of the eight fields gets its own array
        // of S values.
        for (ShedInts* values : { &record.seatValuesA, &record.seatValuesB, &record.seatValuesC, &record.cardsLeft, &record.seatValuesD,
                                  &record.seatValuesE, &record.seatValuesF, &record.scoreDelta })
            *values = Array<int32_t>::New(S);
        record.tail = Array<uint8_t>::New(kTailBytes);
    }

    template<int32_t S>
    Ref<System::String> ShedTableState<S>::SeatCardText(const ShedTableState& record, int32_t seat)
    {
        std::string text;
        int32_t at = 0;
        // Copies up to the first zero byte or the end of the window: '3', '4', 0, '5' gives "34".
        if (shed_records::SeatWindow(record.seatCardTexts, S, seat, kCardTextStride, kCardTextWindow, at))
            for (int32_t i = at; i < at + kCardTextWindow && record.seatCardTexts->at(i) != 0; ++i)
                text.push_back((char)record.seatCardTexts->at(i));
        return shed_records::TextOf(text);
    }

    template<int32_t S>
    Ref<System::String> ShedTableState<S>::SeatHistogram(const ShedTableState& record, int32_t seat)
    {
        std::string digits;
        int32_t at = 0;
        if (shed_records::SeatWindow(record.seatHistograms, S, seat, kHistogramWindow, kHistogramWindow, at))
            for (int32_t i = at; i < at + kHistogramWindow; ++i)
                if (record.seatHistograms->at(i) >= '0')
                    digits.push_back((char)record.seatHistograms->at(i));
        return shed_records::TextOf(digits);
    }

    template<int32_t S>
    void ShedPlayMessage<S>::Init(ShedPlayMessage& record)
    {
        ShedTableState<S>::Init(record.state);
        ShedCardSet::Init(record.cardSet);
    }

    // The member definitions are visible only here, so another seat count needs its own
    // instantiation as well as a registration below.
    template struct ShedTableState<3>;
    template struct ShedTableState<2>;
    template struct ShedPlayMessage<3>;
    template struct ShedPlayMessage<2>;

    // [SECTION] Base64
    ShedBytes ShedWire::DecodeBase64(Ref<System::String> text)
    {
        // Tested first because FromBase64String raises ArgumentNullException for null, which the
        // handler below would pass on.
        if (text.Get() == nullptr)
            return Array<uint8_t>::New(0);
        try
        {
            ShedBytes bytes = System::Convert::FromBase64String(text);
            return bytes.Get() != nullptr ? bytes : Array<uint8_t>::New(0);
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            // Only malformed text becomes an empty array; any other exception goes on to the
            // caller. "AQI=" gives the bytes 1 and 2, while "AQI" without its padding gives none.
            if (As<System::FormatException>(w.Exception()).Get() == nullptr)
                throw;
            return Array<uint8_t>::New(0);
        }
    }

    Ref<System::String> ShedWire::EncodeBase64(ShedBytes bytes)
    {
        // An absent array becomes empty text, so the caller gets a string in both cases.
        return bytes.Get() != nullptr ? System::Convert::ToBase64String(bytes) : shed_records::TextOf({});
    }
}

QUORAX_REGISTER(game::ShedPlayRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::ShedSeatFlags, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::ShedCardRecord, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::ShedCardSet, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
QUORAX_REGISTER(game::ShedAutoPlayNotice, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
// Template instances are registered one by one, matching the four instantiations above.
FIXED_REGISTER_INSTANCE(game::ShedTableState<3>, game::kGameImage);
FIXED_REGISTER_INSTANCE(game::ShedTableState<2>, game::kGameImage);
FIXED_REGISTER_INSTANCE(game::ShedPlayMessage<3>, game::kGameImage);
FIXED_REGISTER_INSTANCE(game::ShedPlayMessage<2>, game::kGameImage);
