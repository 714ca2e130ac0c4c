#include "Game/Common/ListView.h"

#include "Game/Common/CallRecord.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    void ListViewUtil::Fill(Ref<ListView> list, Ref<Array<Ref<System::Object>>> items, Ref<System::Object>, int32_t,
                            Ref<System::Delegate> binder)
    {
        list->Items = items;
        (void)binder;
        const int32_t count = items.Get() != nullptr ? items->get_Length() : 0;
        CallRecord::Add(System::String::Concat(QUORAX_STR("ListViewUtil.Fill("), System::ToString(count), QUORAX_STR(")")));
    }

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
        n->value = v;
    }
}

QUORAX_REGISTER(game::ListView, game::kGameImage)
{
    QUORAX_FIELD(ItemBinder);
    QUORAX_FIELD(Items);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::ListViewUtil, game::kGameImage)
{
    QUORAX_METHOD(Fill);
}

QUORAX_REGISTER(game::ParamNode, game::kGameImage)
{
    QUORAX_FIELD(value);
    QUORAX_FIELD(parent);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(GetValue);
    QUORAX_METHOD(SetRootValue);
}
