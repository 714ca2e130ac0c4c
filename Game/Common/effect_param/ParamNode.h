#pragma once
// [SECTION] ParamNode: a UI object's value holder; a holder without a value of its own reads
// it up the chain of live parents, and a root value goes to the topmost live holder.

#include "Game/Common/effect_param/EffectParam.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class ParamNode : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ParamNode, "", "ParamNode", MorvaEngine::ManagedBehaviour)

    public:
        ParamNode() {}
        // The first value up the chain (this holder's own first); null when none has one.
        Ref<System::Object> GetValue();
        // Stores in the topmost live holder of the chain.
        void SetRootValue(Ref<System::Object> v);
        Ref<System::Object> value;
        Ref<ParamNode> parent;  // may be null or destroyed: either ends the chain
    };
}
