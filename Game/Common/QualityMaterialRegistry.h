#pragma once
// [SECTION] QualityMaterialRegistry: the quality materials that swap between their high and
// low material, in 20 rows of 100 slots (one shared instance, made on first use). Slots is
// one array of 2000, slot index row * 100 + column. A registration fills the first empty
// column of the first row not marked full in FullRows; taking column 99 marks the row full,
// and a row found without an empty slot (refilled through another column) is marked full
// and the scan goes on to the next row. Unregister empties only the component's own slot and
// clears its row's mark. ApplyAll visits rows and columns in order and stops once Count live
// components were visited. Main thread only.

#include "Game/GameImages.h"

namespace game
{
    class QualityMaterial;

    class QualityMaterialRegistry final : public System::Object
    {
        QUORAX_CLASS(QualityMaterialRegistry, "", "QualityMaterialRegistry", System::Object)

    public:
        static constexpr int32_t kRows = 20;
        static constexpr int32_t kColumns = 100;
        static constexpr int32_t kCapacity = kRows * kColumns;

        QualityMaterialRegistry();
        static Ref<QualityMaterialRegistry> get_Instance();
        static void ResetForTests() { s_Instance = nullptr; }
        int32_t get_Capacity() { return kCapacity; }
        int32_t get_Count() { return Count; }
        void set_Count(int32_t value) { Count = value; }
        bool IsRowFull(int32_t row) { return (FullRows & RowBitOf(row)) != 0; }
        int32_t Register(Ref<QualityMaterial> material);
        void Unregister(Ref<QualityMaterial> material);
        void ApplyAll(bool high);

        Ref<Array<Ref<QualityMaterial>>> Slots;
        int32_t FullRows;
        int32_t RowBit;
        int32_t Count;

    private:
        int32_t RowBitOf(int32_t row) { return RowBit << row; }
        static inline Ref<QualityMaterialRegistry> s_Instance;
    };
}
