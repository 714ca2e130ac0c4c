#pragma once
// [SECTION] ValueMarker: the marker component of the shared scene helpers that takes a value
// (the table effects set it); its setter keeps the value.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class ValueMarker : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ValueMarker, "", "ValueMarker", MorvaEngine::ManagedBehaviour)

    public:
        ValueMarker() {}
        void SetValue(int32_t number) { value = number; }

        int32_t value;
    };
}
