#pragma once
// [SECTION] ValueMarker, first cut: the marker component of the shared scene helpers that
// takes a value, with its setter only; how the value is drawn comes with the component.
// No filed issue completes the first cuts in this file.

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
