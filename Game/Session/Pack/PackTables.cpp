/*
 * Looks up regions and their places in the constant region table, by text or by row number. RowOf
 * turns a region text into a row, which the other lookups take; they check it themselves, so a -1
 * can be passed on unchecked. Nothing is cached: each call reads the constant data, and the two
 * list methods build new arrays.
 */
#include "Game/Session/Pack/PackTables.h"

#include "Game/Session/Pack/PackDataTables.h"

#include <string>

namespace game
{
    namespace
    {
        // Compares code units exactly, so case matters. The text must not be null, which both
        // callers check. Equal lengths are established first, so the loop cannot run past the end
        // of units.
        bool SameText(Ref<System::String> text, const char16_t* units)
        {
            const int32_t length = text->get_Length();
            if ((size_t)length != std::char_traits<char16_t>::length(units))
                return false;
            for (int32_t i = 0; i < length; ++i)
                if (text->get_Chars(i) != units[i])
                    return false;
            return true;
        }

        bool IsRow(int32_t row) { return row >= 0 && row < packdata::RegionRowCount(); }
    }

    // Compares with the first text of each row, so a place name is not found here unless it is
    // also a region text.
    int32_t PackTables::RowOf(Ref<System::String> region)
    {
        if (region.Get() == nullptr)
            return -1;
        for (int32_t row = 0; row < packdata::RegionRowCount(); ++row)
            if (SameText(region, packdata::RegionTexts(row)[0]))
                return row;
        return -1;
    }

    // Index 0 is the region text itself, so a place at index i here is at i - 1 in the array from
    // PlacesOf.
    int32_t PackTables::IndexInRow(int32_t row, Ref<System::String> text)
    {
        if (!IsRow(row) || text.Get() == nullptr)
            return -1;
        const char16_t* const* texts = packdata::RegionTexts(row);
        for (int32_t i = 0; i < packdata::RegionRowLength(row); ++i)
            if (SameText(text, texts[i]))
                return i;
        return -1;
    }

    int32_t PackTables::SecondRow(int32_t row) { return IsRow(row) ? packdata::RegionSecondRow(row) : -1; }

    // The position in the result is the row number, ready for use with PlacesOf or SecondRow.
    Ref<Array<Ref<System::String>>> PackTables::RegionNames()
    {
        Ref<Array<Ref<System::String>>> names = Array<Ref<System::String>>::New(packdata::RegionRowCount());
        for (int32_t row = 0; row < names->get_Length(); ++row)
            names->at(row) = packdata::NewText(packdata::RegionTexts(row)[0]);
        return names;
    }

    Ref<Array<Ref<System::String>>> PackTables::PlacesOf(int32_t row)
    {
        // The region text is not counted: a row of length 5 has four places, taken from entries 1
        // to 4. For an invalid row the count is 0, so the loop below never reads the table.
        const int32_t count = IsRow(row) ? packdata::RegionRowLength(row) - 1 : 0;
        Ref<Array<Ref<System::String>>> places = Array<Ref<System::String>>::New(count > 0 ? count : 0);
        for (int32_t i = 0; i < places->get_Length(); ++i)
            places->at(i) = packdata::NewText(packdata::RegionTexts(row)[i + 1]);
        return places;
    }
}

QUORAX_REGISTER(game::PackTables, game::kGameImage)
{
    QUORAX_METHOD(RowOf);
    QUORAX_METHOD(IndexInRow);
    QUORAX_METHOD(SecondRow);
    QUORAX_METHOD(RegionNames);
    QUORAX_METHOD(PlacesOf);
}
