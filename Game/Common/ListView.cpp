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

    void ParamNode::SetRootValue(Ref<ParamNode> node, Ref<System::Object> value) { node->Value = value; }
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
    QUORAX_FIELD(Value);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetRootValue);
}
