#pragma once
// [SECTION] RowWriter: the card tables' row writer: a row of three text cells, the entry's two
// texts and the value in decimal, in columns kColumnSpacing units apart. Each written row is
// a clone of the scene's cell template per cell, placed under `rows` (the writer's own
// transform when unset) at x = column x kColumnSpacing and y = -(row index x rowHeight), in
// anchored units; the template itself stays as it is. Without a template nothing is written
// (logged). Clear destroys the written cells and starts again at row 0. Main thread only.
// RowEntry: the two texts a row shows (null shows as empty).

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine::UI
{
    class Text;
}

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game
{
    class RowEntry final : public System::Object
    {
        QUORAX_CLASS(RowEntry, "", "RowEntry", System::Object)

    public:
        RowEntry() {}
        RowEntry(Ref<System::String> firstText, Ref<System::String> secondText) : first(firstText), second(secondText) {}

        Ref<System::String> first;
        Ref<System::String> second;
    };

    class RowWriter : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(RowWriter, "", "RowWriter", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr float kColumnSpacing = 20.0f;
        static constexpr int32_t kColumns = 3;
        static constexpr const char* kNoTemplateLog = "RowWriter: no cell template; the row is not written.";

        RowWriter() {}
        void Write(Ref<RowEntry> entry, int32_t value);
        void Clear();
        int32_t get_RowCount() { return rowCount; }

        Ref<MorvaEngine::UI::Text> cellTemplate;  // scene data
        Ref<MorvaEngine::Transform> rows;         // where the rows go; the writer's transform when unset
        float rowHeight;                          // scene data
        int32_t rowCount;
        Ref<System::Collections::Generic::List<Ref<MorvaEngine::UI::Text>>> cells;

    private:
        void WriteCell(int32_t column, Ref<System::String> text);
    };
}
