#pragma once
// [SECTION] FixedSlots: the slot rules the quality registries share. A slot is empty when it
// holds null or a destroyed component; a component keeps the slot it was given in its
// SlotIndex (-1 when it has none), and Unregister empties a slot only while it still holds
// that component, so a repeated or stale Unregister leaves Count and other slots alone.

#include "Game/Common/GameText.h"
#include "Game/GameImages.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Logging/Debug.h"

namespace game::fixed_slots
{
    // The first empty slot in [begin, end), or -1.
    template<class T>
    int32_t FirstEmpty(const Ref<Array<Ref<T>>>& slots, int32_t begin, int32_t end)
    {
        for (int32_t i = begin; i < end; ++i)
            if (!MorvaEngine::Object::op_Implicit(slots->at(i)))
                return i;
        return -1;
    }

    // A live component into the first empty slot: its index, or -1 (with the warning when
    // every slot is taken).
    template<class T>
    int32_t Register(const Ref<Array<Ref<T>>>& slots, const Ref<T>& component, int32_t& count, const char* fullWarning)
    {
        if (!MorvaEngine::Object::op_Implicit(component))
            return -1;
        const int32_t slot = FirstEmpty(slots, 0, slots->get_Length());
        if (slot < 0)
        {
            MorvaEngine::Debug::LogWarning(Text(fullWarning));
            return -1;
        }
        slots->at(slot) = component;
        count += 1;
        return slot;
    }

    // Empties the component's slot when it still holds it; true when it did.
    template<class T>
    bool Unregister(const Ref<Array<Ref<T>>>& slots, const Ref<T>& component, int32_t& count)
    {
        if (component.Get() == nullptr)
            return false;
        const int32_t index = component->get_SlotIndex();
        if (index < 0 || index >= slots->get_Length() || slots->at(index).Get() != component.Get())
            return false;
        slots->at(index) = nullptr;
        count -= 1;
        component->set_SlotIndex(-1);
        return true;
    }
}
