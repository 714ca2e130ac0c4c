#pragma once
// The engine's side of the UI benchmarks: one native object that every managed engine object
// points at (so each counts as alive), wrappers made on it, and the component look-ups.

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/UI/Canvas.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/Quorax/Quorax.h"

namespace ui_bench
{
    struct NativeStandIn
    {
        void* vtable;
        int32_t instanceID;
    };
    inline NativeStandIn s_Native{ nullptr, 2 };

    inline void*& NativeSlot(QuoraxObject* wrapper) { return *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + 16); }
    inline QuoraxObject* Make(const QuoraxClass* klass)
    {
        QuoraxObject* o = QuoraxObjectNew(klass);
        NativeSlot(o) = &s_Native;
        return o;
    }

    // GameObject.GetComponentsInternal into a list: the canvas for the parent walk's canvas
    // query, nothing for the others.
    inline QuoraxObject* ComponentsWithCanvas(QuoraxObject* type, QuoraxObject* list, QuoraxObject* canvas)
    {
        if (list == nullptr)
            return nullptr;
        auto results = quorax::Ref<System::Collections::Generic::List<quorax::Ref<MorvaEngine::Component>>>::FromObject(list);
        results->Clear();
        if (type == quorax::TypeOf<MorvaEngine::Canvas>().GetObject())
            results->Add(quorax::Ref<MorvaEngine::Component>::FromObject(canvas));
        return nullptr;
    }
    // Component.GetComponentsForListInternal: none.
    inline void NoComponents(QuoraxObject*, QuoraxObject*, QuoraxObject* list)
    {
        quorax::Ref<System::Collections::Generic::List<quorax::Ref<MorvaEngine::Component>>>::FromObject(list)->Clear();
    }
}
