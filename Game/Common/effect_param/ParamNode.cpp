/*
 * Finds a value by following parent links upwards, stopping at the first one set when reading and
 * at the topmost live holder when writing.
 */
#include "Game/Common/effect_param/ParamNode.h"

namespace game
{
    Ref<System::Object> ParamNode::GetValue()
    {
        for (ParamNode* n = this;; n = n->parent.Get())
        {
            if (n->value.Get() != nullptr)
                return n->value;
            if (!MorvaEngine::Object::op_Implicit(n->parent))
                return nullptr;
        }
    }

    void ParamNode::SetRootValue(Ref<System::Object> v)
    {
        ParamNode* n = this;
        while (MorvaEngine::Object::op_Implicit(n->parent))
            n = n->parent.Get();
        // Holders below that have their own value still read that one, not v.
        n->value = v;
    }
}

QUORAX_REGISTER(game::ParamNode, game::kEffectParamImage)
{
    QUORAX_FIELD(value);
    QUORAX_FIELD(parent);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(GetValue);
    QUORAX_METHOD(SetRootValue);
}
