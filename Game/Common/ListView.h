#pragma once
// [SECTION] ListView: the game's list widget. First cut: the item binder (a combinable
// delegate) and the items of the last fill; ListViewUtil.Fill keeps the items and records
// "ListViewUtil.Fill(<count>)" (the entry views come with the UI framework).

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class ListView : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ListView, "", "ListView", MorvaEngine::ManagedBehaviour)

    public:
        ListView() {}
        Ref<System::Delegate> ItemBinder;
        Ref<Array<Ref<System::Object>>> Items;  // of the last fill; null before
    };

    class ListViewUtil final : public System::Object
    {
        QUORAX_CLASS(ListViewUtil, "", "ListViewUtil", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        // One entry per item, bound with binder; NullReferenceException for a null list.
        static void Fill(Ref<ListView> list, Ref<Array<Ref<System::Object>>> items, Ref<System::Object> unused, int32_t start,
                         Ref<System::Delegate> binder);
    };

    // ParamNode: a UI item's data holder. First cut: a node is its own topmost holder.
    class ParamNode : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ParamNode, "", "ParamNode", MorvaEngine::ManagedBehaviour)

    public:
        ParamNode() {}
        // The value goes to the topmost live holder of the node's chain.
        static void SetRootValue(Ref<ParamNode> node, Ref<System::Object> value);
        Ref<System::Object> Value;
    };
}
