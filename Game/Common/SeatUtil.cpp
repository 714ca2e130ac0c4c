/*
 * Holds the mahjong table's shared settings as statics and does the seat arithmetic, tile-code
 * stepping and small text lookups around them. The public functions run the type initialiser
 * first, which sets the defaults and builds the name lists. It does not set playerCount or
 * wallTileCount: both are 0 until the table writes them, and a playerCount of 0 takes the same
 * branches as four players. DiceSeat and SeatDistance get the player count or mode as an argument
 * instead of reading the static.
 */
#include "Game/Common/SeatUtil.h"
#include "Game/Common/GameText.h"

#include <stdio.h>

#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    namespace
    {
        // Numbers start at 1 with at least two digits, while the indices start at 0: NameA with
        // count 25 puts the text for NameA01 at 0 and the one for NameA25 at 24.
        Ref<SeatUtil::Texts> NumberedTexts(const char* stem, int32_t count)
        {
            Ref<SeatUtil::Texts> texts = SeatUtil::Texts::New(count);
            for (int32_t i = 0; i < count; ++i)
            {
                char name[32];
                snprintf(name, sizeof(name), "%s%02d", stem, (int)(i + 1));
                texts->at(i) = Text(name);
            }
            return texts;
        }
    }

    void SeatUtil::StaticConstructor()
    {
        // A static written before this has run would be overwritten here, which is why the setters
        // trigger the initialiser before they assign.
        groupsPerSeat = 7;
        tuning2 = 95;
        tuning3 = 20;
        tuning4 = 24;
        tuning5 = 0;
        tuning6 = 2;
        tuning7 = 1;
        tuning8 = 5;
        tileWidth = 0.3f;
        pieceHeight = 0.4f;
        tileDepth = 0.2f;
        layoutLength4 = 0.005f;
        tableSwitch = false;
        tableText = QUORAX_STR("mj136");
        assetPathPrefix = QUORAX_STR("Mahjong136/Tiles/");
        nameListIndex = 0;
        nameLists = Array<Ref<Texts>>::New(2);
        nameLists->at(0) = NumberedTexts("NameA", 25);
        nameLists->at(1) = NumberedTexts("NameB", 17);
    }

    // [SECTION] Seats
    int32_t SeatUtil::TilesPerSide()
    {
        TypeInit<SeatUtil>();
        // A wall of 136 gives 34; a remainder is dropped.
        return wallTileCount / 4;
    }

    int32_t SeatUtil::ToTableSeat(int32_t serverSeat)
    {
        TypeInit<SeatUtil>();
        // Two players sit opposite each other, so server seats 0 and 1 become table seats 0 and 2.
        return playerCount == 2 ? serverSeat * 2 : serverSeat;
    }

    int8_t SeatUtil::RelativeSeat(int32_t seat, int32_t mySeat)
    {
        TypeInit<SeatUtil>();
        if (seat < 0)
            return (int8_t)seat;
        // Only seat is converted, so mySeat must already be a table seat. With four players, seat
        // 2 seen from 1 gives 1 - 2 + 4 = 3. With two players, seat 3 doubles to 6, and from 0 the
        // remainder is -2, which the next line lifts to 2.
        const int32_t r = Rem(mySeat - ToTableSeat(seat) + 4, 4);
        return (int8_t)(r < 0 ? r + 4 : r);
    }

    int32_t SeatUtil::DiceSeat(int32_t players, int32_t dealer, int32_t sum)
    {
        TypeInit<SeatUtil>();
        // Counts downwards from the dealer, who is number 1: dealer 2 and sum 7 give 2 - 7 + 13 =
        // 8, seat 0. As 13 leaves remainder 1 by 4, it supplies that starting count and keeps the
        // dividend from going negative for sums up to 12.
        if (players != 2)
            return Rem(dealer - sum + 13, 4);
        return (sum & 1) != 0 ? Rem(dealer + 2, 4) : dealer;
    }

    int32_t SeatUtil::SeatOffset(int32_t a, int32_t b)
    {
        TypeInit<SeatUtil>();
        // Counts upwards from a to b: from 3 to 0 is 1. Adding 4 keeps the dividend positive for
        // seats 0..3.
        return Rem(b - a + 4, 4);
    }

    int32_t SeatUtil::SeatDelta(int32_t a, int32_t b)
    {
        TypeInit<SeatUtil>();
        return Rem(b - a + 4, 4);
    }

    // Turns an array ordered by seat into one ordered by position as seen from seat. With four
    // players and seat 1, {10, 20, 30, 40} becomes {20, 10, 40, 30}. The result is as long as the
    // input, so in a three-element array an i that maps to position 3 (seat 0, i 1) is out of
    // range.
    template<class E>
    Ref<Array<E>> SeatUtil::Rotate(Ref<Array<E>> values, int32_t seat)
    {
        TypeInit<SeatUtil>();
        if (playerCount == 2)
        {
            // Puts the second player's value at table seat 2, in line with ToTableSeat. The
            // caller's array stays changed, so passing the same array again swaps the two back.
            const E second = values->at(1);
            values->at(1) = values->at(2);
            values->at(2) = second;
        }
        Ref<Array<E>> rotated = Array<E>::New(values->get_Length());
        for (int32_t i = 0; i < values->get_Length(); ++i)
        {
            // Non-negative, so that entries past the fourth overwrite instead of failing.
            int32_t position = Rem(seat - i + 4, 4);
            if (position < 0)
                position += 4;
            rotated->at(position) = values->at(i);
        }
        return rotated;
    }

    Ref<Array<int8_t>> SeatUtil::RotateBySeat(Ref<Array<int8_t>> values, int32_t seat) { return Rotate(values, seat); }
    Ref<Array<int16_t>> SeatUtil::RotateBySeat(Ref<Array<int16_t>> values, int32_t seat) { return Rotate(values, seat); }
    Ref<Array<uint8_t>> SeatUtil::RotateBySeat(Ref<Array<uint8_t>> values, int32_t seat) { return Rotate(values, seat); }
    Ref<Array<int32_t>> SeatUtil::RotateBySeat(Ref<Array<int32_t>> values, int32_t seat) { return Rotate(values, seat); }

    int32_t SeatUtil::NextSeat(int32_t seat)
    {
        TypeInit<SeatUtil>();
        // Three players go round 0, 1, 2 and back to 0, so seat 3 is skipped.
        if (playerCount == 3)
            return Rem(seat + 1 >= 3 ? 0 : seat + 1, 4);
        // Takes a table seat: two players alternate between 0 and 2.
        if (playerCount == 2)
            return Rem(seat + 2, 4);
        return Rem(seat + 1, 4);
    }

    int32_t SeatUtil::ScaleForMode(int32_t value)
    {
        TypeInit<SeatUtil>();
        // For two players this turns table seats 0 and 2 back into server seats 0 and 1.
        return playerCount == 2 ? value / 2 : value;
    }

    int32_t SeatUtil::SeatDistance(int32_t mode, int32_t b, int32_t c)
    {
        TypeInit<SeatUtil>();
        // The same rule as DiceSeat, with mode as the player count, b as the dealer and c as the
        // sum. Testing for a nonzero remainder also catches a negative odd c, whose remainder is
        // -1.
        if (mode != 2)
            return Rem(b - c + 13, 4);
        return Rem(c, 2) != 0 ? Rem(b + 2, 4) : b;
    }

    // [SECTION] Tile codes
    int8_t SeatUtil::NextTileCode(int32_t code)
    {
        TypeInit<SeatUtil>();
        if (code < 0)
            return -1;
        const int8_t next = (int8_t)(code + 1);
        // The ends of the cycles are tested before the range they lie in; otherwise 74 would step
        // to 75 and 98 to 99 instead of wrapping.
        if (code == 74)
            return 71;
        if (code == 79)
            return 77;
        if (code >= 70 && code <= 78)
            return next;
        if (code == 98)
            return 91;
        if (code >= 90 && code <= 99)
            return next;
        // In the other groups a step that lands on a multiple of ten has left its group: 19 gives
        // 20, which goes back to 11, while 35 simply gives 36.
        if (Rem((int32_t)next, 10) == 0)
            return (int8_t)(next - 9);  // back to the group's 1
        return next;
    }

    int8_t SeatUtil::PrevTileCode(int32_t code)
    {
        TypeInit<SeatUtil>();
        if (code < 0)
            return -1;
        const int8_t previous = (int8_t)(code - 1);
        // Mirrors NextTileCode, again with the wraps first, or 71 would step down to 70 and 77 to
        // 76.
        if (code == 71)
            return 74;
        if (code == 77)
            return 79;
        if (code >= 70 && code <= 79)
            return previous;
        if (code == 91)
            return 98;
        if (code >= 90 && code <= 99)
            return previous;
        // 31 gives 30, which has left the group, so it goes on to 39.
        if (Rem((int32_t)previous, 10) == 0)
            return (int8_t)(previous + 9);  // on to the group's 9
        return previous;
    }

    Ref<Array<int8_t>> SeatUtil::PrevTileCodes(Ref<Array<int8_t>> codes)
    {
        TypeInit<SeatUtil>();
        Ref<Array<int8_t>> previous = Array<int8_t>::New(codes->get_Length());
        // Entries keep their places, and a negative one becomes -1 whatever its value was.
        for (int32_t i = 0; i < codes->get_Length(); ++i)
            previous->at(i) = PrevTileCode(codes->at(i));
        return previous;
    }

    // [SECTION] Texts
    Ref<SeatUtil::Texts> SeatUtil::CurrentNameList()
    {
        TypeInit<SeatUtil>();
        // nameLists has two elements, so an index other than 0 or 1 raises here.
        return nameLists->at(nameListIndex);
    }

    Ref<System::String> SeatUtil::SeatLabel(int32_t index)
    {
        TypeInit<SeatUtil>();
        switch (index)
        {
            case 0: return QUORAX_STR("East");
            case 1: return QUORAX_STR("South");
            case 2: return QUORAX_STR("West");
            case 3: return QUORAX_STR("North");
            default: return System::String::Empty();
        }
    }

    Ref<System::String> SeatUtil::SignedText(int32_t value)
    {
        TypeInit<SeatUtil>();
        // 5 gives "+5", while 0 stays "0" and -5 already carries its own sign.
        if (value > 0)
            return System::String::Concat(QUORAX_STR("+"), System::ToString(value));
        return System::ToString(value);
    }
}

QUORAX_REGISTER(game::SeatUtil, game::kGameImage)
{
    QUORAX_FIELD(sharedObject, QUORAX_PRIVATE);
    QUORAX_FIELD(groupsPerSeat, QUORAX_PRIVATE);
    QUORAX_FIELD(wallTileCount);
    QUORAX_FIELD(tuning2, QUORAX_PRIVATE);
    QUORAX_FIELD(tuning3, QUORAX_PRIVATE);
    QUORAX_FIELD(tuning4, QUORAX_PRIVATE);
    QUORAX_FIELD(tuning5, QUORAX_PRIVATE);
    QUORAX_FIELD(tuning6, QUORAX_PRIVATE);
    QUORAX_FIELD(tuning7, QUORAX_PRIVATE);
    QUORAX_FIELD(tuning8, QUORAX_PRIVATE);
    QUORAX_FIELD(playerCount);
    QUORAX_FIELD(tileWidth, QUORAX_PRIVATE);
    QUORAX_FIELD(pieceHeight, QUORAX_PRIVATE);
    QUORAX_FIELD(tileDepth, QUORAX_PRIVATE);
    QUORAX_FIELD(layoutLength4, QUORAX_PRIVATE);
    QUORAX_FIELD(tableSwitch, QUORAX_PRIVATE);
    QUORAX_FIELD(tableText, QUORAX_PRIVATE);
    QUORAX_FIELD(assetPathPrefix);
    QUORAX_FIELD(nameListIndex);
    QUORAX_FIELD(nameLists);
    QUORAX_FIELD(tableObject, QUORAX_PRIVATE);
    QUORAX_FIELD(handEnded, QUORAX_PRIVATE);
    QUORAX_METHOD(TilesPerSide);
    QUORAX_METHOD(ToTableSeat);
    QUORAX_METHOD(RelativeSeat);
    QUORAX_METHOD(SeatOffset);
    QUORAX_METHOD(SeatDelta);
    // The name is overloaded, so these entries spell out the signature to select one function
    // each.
    QUORAX_OVERLOAD(RotateBySeat, Ref<Array<int8_t>>(Ref<Array<int8_t>>, int32_t));
    QUORAX_OVERLOAD(RotateBySeat, Ref<Array<int16_t>>(Ref<Array<int16_t>>, int32_t));
    QUORAX_OVERLOAD(RotateBySeat, Ref<Array<uint8_t>>(Ref<Array<uint8_t>>, int32_t));
    QUORAX_METHOD(NextSeat);
    QUORAX_METHOD(NextTileCode);
    QUORAX_METHOD(PrevTileCode);
    QUORAX_METHOD(PrevTileCodes);
    QUORAX_METHOD(CurrentNameList);
    QUORAX_METHOD(SeatLabel);
    QUORAX_METHOD(ScaleForMode);
    QUORAX_METHOD(SeatDistance);
    QUORAX_METHOD(DiceSeat);
    // Of the accessor pairs in the class, only this one is registered.
    QUORAX_METHOD(get_handEnded);
    QUORAX_METHOD(set_handEnded);
    QUORAX_METHOD(SignedText);
}

QUORAX_REGISTER(game::TileOptionFlags, game::kGameImage)
{
    QUORAX_FIELD(option1, QUORAX_PRIVATE);
    QUORAX_FIELD(option2, QUORAX_PRIVATE);
    QUORAX_FIELD(option3, QUORAX_PRIVATE);
    QUORAX_FIELD(option4, QUORAX_PRIVATE);
    QUORAX_FIELD(option5, QUORAX_PRIVATE);
    // Callers reach this public field directly, so it has neither the private mark nor accessor
    // entries below.
    QUORAX_FIELD(option6);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_option1);
    QUORAX_METHOD(set_option1);
    QUORAX_METHOD(get_option2);
    QUORAX_METHOD(set_option2);
    QUORAX_METHOD(get_option3);
    QUORAX_METHOD(set_option3);
    QUORAX_METHOD(get_option4);
    QUORAX_METHOD(set_option4);
    QUORAX_METHOD(get_option5);
    QUORAX_METHOD(set_option5);
}
