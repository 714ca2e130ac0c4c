/*
 * Keeps the enabled quality materials in a flat slot array and passes a quality change on to them.
 * Register finds a slot and returns its index, which the component stores and Unregister later
 * uses to find the row. FullRows only shortens the search for a slot, so its bits have to follow
 * the changes made to Slots.
 */
#include "Game/Common/QualityMaterialRegistry.h"

#include "Game/Common/FixedSlots.h"
#include "Game/Common/QualityMaterial.h"

namespace game
{
    QualityMaterialRegistry::QualityMaterialRegistry()
    {
        Slots = Array<Ref<QualityMaterial>>::New(kCapacity);
        FullRows = 0;
        RowBit = 1;
        Count = 0;
    }

    Ref<QualityMaterialRegistry> QualityMaterialRegistry::get_Instance()
    {
        if (s_Instance.Get() == nullptr)
            s_Instance = New<QualityMaterialRegistry>();
        return s_Instance;
    }

    int32_t QualityMaterialRegistry::Register(Ref<QualityMaterial> material)
    {
        if (!MorvaEngine::Object::op_Implicit(material) || material->get_Options() == 0)
            return -1;
        for (int32_t row = 0; row < kRows; ++row)
        {
            if (IsRowFull(row))
                continue;
            const int32_t begin = row * kColumns;
            const int32_t slot = fixed_slots::FirstEmpty(Slots, begin, begin + kColumns);
            // Row 2 covers slots 200 to 299. As the lowest empty slot is taken, getting 299 means
            // the 99 before it are in use, so the row is marked while its last slot is being
            // filled.
            if (slot < 0 || slot == begin + kColumns - 1)
                FullRows |= RowBitOf(row);
            if (slot < 0)
                continue;
            Slots->at(slot) = material;
            Count += 1;
            return slot;
        }
        return -1;
    }

    void QualityMaterialRegistry::Unregister(Ref<QualityMaterial> material)
    {
        const int32_t slot = material.Get() != nullptr ? material->get_SlotIndex() : -1;
        // Slot 250 gives 250 / 100 = row 2. The mark is cleared only when the helper reports a
        // removal; without that test an index of -1 would divide to 0 and clear row 0's mark.
        if (fixed_slots::Unregister(Slots, material, Count))
            FullRows &= ~RowBitOf(slot / kColumns);
    }

    void QualityMaterialRegistry::ApplyAll(bool high)
    {
        int32_t visited = 0;
        for (int32_t slot = 0; slot < kCapacity && visited < Count; ++slot)
        {
            // An entry that fails the object test is not counted as visited, so it cannot end the
            // loop before the live ones behind it are reached.
            if (!MorvaEngine::Object::op_Implicit(Slots->at(slot)))
                continue;
            Slots->at(slot)->ApplyQuality(high);
            visited += 1;
        }
    }
}

QUORAX_REGISTER(game::QualityMaterialRegistry, game::kGameImage)
{
    QUORAX_FIELD(Slots);
    QUORAX_FIELD(FullRows);
    QUORAX_FIELD(RowBit);
    QUORAX_FIELD(Count);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(get_Capacity);
    QUORAX_METHOD(get_Count);
    QUORAX_METHOD(set_Count);
    QUORAX_METHOD(IsRowFull);
    QUORAX_METHOD(Register);
    QUORAX_METHOD(Unregister);
    QUORAX_METHOD(ApplyAll);
}
