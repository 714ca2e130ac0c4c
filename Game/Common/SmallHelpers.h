#pragma once
// [SECTION] The small helpers of the tables and screens:
//   - NumberRow: four sprite numbers showing a record's first three values, the fourth
//     showing value 0 only for kind 4 (hidden otherwise). The record holds at least three
//     values (fewer: the runtime's index error). ShowAt(index, value): number index - 1
//     shows the value, the others hide; (-1, -1) hides them all (the table's seat numbers).
//   - CardFieldAttribute: names a card-drawing component's serialized field and whether it
//     is in use; nothing of its own at run time.
//   - StructUtil.SetIfChanged: assigns four components only when one differs, and says so.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Color.h"

namespace game
{
    class SpriteNumber;

    class NumberRowRecord final : public System::Object
    {
        QUORAX_CLASS(NumberRowRecord, "", "NumberRowRecord", System::Object)

    public:
        NumberRowRecord() {}
        int32_t kind;
        Ref<Array<int32_t>> values;
    };

    class NumberRow : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(NumberRow, "", "NumberRow", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr int32_t kKindWithFourth = 4;
        static constexpr int32_t kHidden = -1;
        static constexpr int32_t kHideAll = -1;

        NumberRow() {}
        void Show(Ref<NumberRowRecord> record);
        void ShowAt(int32_t index, int32_t value);

        Ref<Array<Ref<SpriteNumber>>> Digits;
    };

    class CardFieldAttribute final : public System::Attribute
    {
        QUORAX_CLASS(CardFieldAttribute, "", "CardFieldAttribute", System::Attribute)

    public:
        CardFieldAttribute() : Enabled(true) {}
        explicit CardFieldAttribute(Ref<System::String> name) : Name(name), Enabled(true) {}
        Ref<System::String> get_Name() { return Name; }
        void set_Name(Ref<System::String> value) { Name = value; }
        bool get_Enabled() { return Enabled; }
        void set_Enabled(bool value) { Enabled = value; }

        Ref<System::String> Name;
        bool Enabled;
    };

    class StructUtil final : public System::Object
    {
        QUORAX_CLASS(StructUtil, "", "StructUtil", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static bool SetIfChanged(MorvaEngine::Color& value, float a, float b, float c, float d);
    };
}
