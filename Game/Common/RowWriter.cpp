/*
 * Clones one text cell per column for each written row and keeps the clones in a list so that they
 * can be destroyed later. Write hands its texts to WriteCell, which takes the row's height from
 * the current row count. Clear empties the list and resets the count together, so the next row
 * starts at the top again.
 */
#include "Game/Common/RowWriter.h"

#include "Managed/Api/Core/Object.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/GameText.h"

namespace game
{
    void RowWriter::Write(Ref<RowEntry> entry, int32_t value)
    {
        if (!MorvaEngine::Object::op_Implicit(cellTemplate))
        {
            LevelLog::Error(Text(kNoTemplateLog));
            return;
        }
        WriteCell(0, entry.Get() != nullptr ? entry->first : Ref<System::String>());
        WriteCell(1, entry.Get() != nullptr ? entry->second : Ref<System::String>());
        WriteCell(2, System::ToString(value));
        // Counted last, because WriteCell reads rowCount for all three cells; counting earlier
        // would put one row at two heights.
        ++rowCount;
    }

    void RowWriter::WriteCell(int32_t column, Ref<System::String> text)
    {
        Ref<MorvaEngine::UI::Text> cell = Cast<MorvaEngine::UI::Text>(MorvaEngine::Object::Instantiate(cellTemplate));
        Ref<MorvaEngine::Transform> parent = MorvaEngine::Object::op_Implicit(rows) ? rows : get_transform();
        cell->get_transform()->SetParent(parent, false);
        // Activated explicitly, so the template itself may stay inactive in the scene.
        cell->get_gameObject()->SetActive(true);
        // With a rowHeight of 30, column 1 of the third row (rowCount 2) lands at x = 20, y = -60.
        cell->get_rectTransform()->set_anchoredPosition(MorvaEngine::Vector2(column * kColumnSpacing, -(rowCount * rowHeight)));
        cell->set_text(text.Get() != nullptr ? text : System::String::Empty());
        if (cells.Get() == nullptr)
            cells = New<System::Collections::Generic::List<Ref<MorvaEngine::UI::Text>>>();
        cells->Add(cell);
    }

    void RowWriter::Clear()
    {
        // The null test covers a Clear before the first Write.
        for (int32_t i = 0; cells.Get() != nullptr && i < cells->get_Count(); ++i)
            if (MorvaEngine::Object::op_Implicit(cells->get_Item(i)))
                MorvaEngine::Object::Destroy(cells->get_Item(i)->get_gameObject());
        if (cells.Get() != nullptr)
            cells->Clear();
        rowCount = 0;
    }
}

QUORAX_REGISTER(game::RowEntry, game::kGameImage)
{
    QUORAX_FIELD(first);
    QUORAX_FIELD(second);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<System::String>, Ref<System::String>);
}
QUORAX_REGISTER(game::RowWriter, game::kGameImage)
{
    QUORAX_FIELD(cellTemplate);
    QUORAX_FIELD(rows);
    QUORAX_FIELD(rowHeight);
    QUORAX_FIELD(rowCount);
    QUORAX_FIELD(cells);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Write);
    QUORAX_METHOD(Clear);
    QUORAX_METHOD(get_RowCount);
}
