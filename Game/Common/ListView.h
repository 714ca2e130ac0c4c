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

    // ParamNode: a UI item's data holder; a holder without a value of its own reads it up
    // the chain of live parents.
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
