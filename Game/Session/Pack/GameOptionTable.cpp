/*
 * Copies the constant option data into managed arrays once and answers lookups on them by row,
 * column, name or title. The four arrays share the row index, and Names and Ids also share the
 * column index, so a name's position gives its id. Static entry points call TypeInit before
 * touching the shared instance or the default name. A caller usually gets the instance, turns a
 * title into a row with IndexOfTitle, and uses that row in the other methods.
 */
#include "Game/Session/Pack/GameOptionTable.h"

#include "Game/Session/Pack/PackDataTables.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    using packdata::NewText;

    void GameOptionTable::StaticConstructor()
    {
        // Set before the instance is built, so the default name is in place by the time a table
        // exists.
        s_DefaultName = NewText(packdata::OptionDefaultName());
        s_Instance = New<GameOptionTable>();
    }

    GameOptionTable::GameOptionTable()
    {
        // When StaticConstructor creates the instance, this call happens while the type is still
        // being initialised; it has to return without starting the initialiser again, or
        // construction would never end.
        TypeInit<GameOptionTable>();
        const int32_t rows = packdata::OptionRowCount();
        Names = Array<Ref<Array<StringRef>>>::New(rows);
        Ids = Array<Ref<Array<int32_t>>>::New(rows);
        Titles = Array<StringRef>::New(rows);
        RowValues = Array<int32_t>::New(rows);
        for (int32_t r = 0; r < rows; ++r)
        {
            const int32_t n = packdata::OptionRowLength(r);
            Ref<Array<StringRef>> names = Array<StringRef>::New(n);
            Ref<Array<int32_t>> ids = Array<int32_t>::New(n);
            for (int32_t j = 0; j < n; ++j)
            {
                // OptionNames(r) and OptionIds(r) point at the row's own first entry, so j counts
                // from the start of the row and the same j is the same option in both arrays.
                names->at(j) = NewText(packdata::OptionNames(r)[j]);
                ids->at(j) = packdata::OptionIds(r)[j];
            }
            Names->at(r) = names;
            Ids->at(r) = ids;
            Titles->at(r) = NewText(packdata::OptionTitle(r));
            RowValues->at(r) = packdata::OptionRowValue(r);
        }
    }

    Ref<GameOptionTable> GameOptionTable::get_Instance()
    {
        TypeInit<GameOptionTable>();
        return s_Instance;
    }

    Ref<System::String> GameOptionTable::get_DefaultName()
    {
        TypeInit<GameOptionTable>();
        return s_DefaultName;
    }

    int32_t GameOptionTable::get_RowCount() { return RowValues->get_Length(); }

    // An existing row without options would give 0, which keeps it distinct from the -1 of a
    // missing row.
    int32_t GameOptionTable::GetOptionCount(int32_t row) { return IsRow(row) ? Names->at(row)->get_Length() : -1; }

    Ref<System::String> GameOptionTable::GetName(int32_t row, int32_t column)
    {
        // The row is tested first because the length check already indexes Names with it.
        if (!IsRow(row) || column < 0 || column >= Names->at(row)->get_Length())
            return get_DefaultName();
        return Names->at(row)->at(column);
    }

    // The first match in column order wins if a name occurs twice. A row of -1 from IndexOfTitle
    // can be passed straight in and gives -1 again.
    int32_t GameOptionTable::GetId(int32_t row, StringRef name)
    {
        if (!IsRow(row))
            return -1;
        Ref<Array<StringRef>> names = Names->at(row);
        for (int32_t j = 0; j < names->get_Length(); ++j)
            if (names->at(j) == name)
                return Ids->at(row)->at(j);
        return -1;
    }

    // Neither this nor GetTitle checks the row, so test a result of IndexOfTitle for -1 before
    // using it here.
    int32_t GameOptionTable::GetRowValue(int32_t row) { return RowValues->at(row); }
    Ref<System::String> GameOptionTable::GetTitle(int32_t row) { return Titles->at(row); }

    int32_t GameOptionTable::IndexOfTitle(StringRef title)
    {
        for (int32_t r = 0; r < Titles->get_Length(); ++r)
            if (Titles->at(r) == title)
                return r;
        return -1;
    }

    // Hands out the table's own array, not a copy. Callers must not write to it, since
    // IndexOfTitle and GetTitle read the same array.
    Ref<Array<Ref<System::String>>> GameOptionTable::get_Titles() { return Titles; }

    Ref<System::Collections::Generic::IEnumerable<Ref<System::String>>> GameOptionTable::GetNames(int32_t row)
    {
        Ref<System::Collections::Generic::List<StringRef>> names = New<System::Collections::Generic::List<StringRef>>();
        if (IsRow(row))
            for (int32_t j = 0; j < Names->at(row)->get_Length(); ++j)
                names->Add(Names->at(row)->at(j));
        return names;
    }
}

QUORAX_REGISTER(game::GameOptionTable, game::kPackImage)
{
    QUORAX_FIELD(Names);
    QUORAX_FIELD(Ids);
    QUORAX_FIELD(Titles);
    QUORAX_FIELD(RowValues);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_FIELD(s_DefaultName, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(get_DefaultName);
    QUORAX_METHOD(get_RowCount);
    QUORAX_METHOD(GetOptionCount);
    QUORAX_METHOD(GetName);
    QUORAX_METHOD(GetId);
    QUORAX_METHOD(GetRowValue);
    QUORAX_METHOD(GetTitle);
    QUORAX_METHOD(IndexOfTitle);
    QUORAX_METHOD(get_Titles);
    QUORAX_METHOD(GetNames);
}
