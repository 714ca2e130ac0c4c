#pragma once
// The engine's side of the UI benchmarks: one native object that every managed engine object
// points at (so each counts as alive), wrappers made on it, the component look-ups, and the
// rect transform's vectors and the padding record the layout benchmarks share.

#include <utility>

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

namespace ui_bench
{
    // A rect transform's five stored vectors, read and written in the benchmark's own record
    // (any record with the members anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot
    // behind the wrapper's native pointer).
    template<class Record, MorvaEngine::Vector2 Record::*Member>
    void GetRecordVector(QuoraxObject* self, MorvaEngine::Vector2* value)
    {
        *value = static_cast<Record*>(NativeSlot(self))->*Member;
    }
    template<class Record, MorvaEngine::Vector2 Record::*Member>
    void SetRecordVector(QuoraxObject* self, MorvaEngine::Vector2* value)
    {
        static_cast<Record*>(NativeSlot(self))->*Member = *value;
    }
    template<class Record>
    void RegisterRectVectors()
    {
#define MORVA_BENCH_VECTOR(Name)                                                                                                      \
    QuoraxAddInternalCall("MorvaEngine.RectTransform::INTERNAL_get_" #Name "(MorvaEngine.Vector2&)",                                   \
                          reinterpret_cast<const void*>(&GetRecordVector<Record, &Record::Name>));                                     \
    QuoraxAddInternalCall("MorvaEngine.RectTransform::INTERNAL_set_" #Name "(MorvaEngine.Vector2&)",                                   \
                          reinterpret_cast<const void*>(&SetRecordVector<Record, &Record::Name>))
        MORVA_BENCH_VECTOR(anchorMin);
        MORVA_BENCH_VECTOR(anchorMax);
        MORVA_BENCH_VECTOR(anchoredPosition);
        MORVA_BENCH_VECTOR(sizeDelta);
        MORVA_BENCH_VECTOR(pivot);
#undef MORVA_BENCH_VECTOR
    }

    // Every RectOffset answers the one padding record (left, right, top, bottom).
    inline int32_t s_Padding[4];
    inline void PaddingInit(QuoraxObject* self) { NativeSlot(self) = s_Padding; }
    inline void PaddingCleanup(QuoraxObject*) {}
    template<int32_t I>
    int32_t PaddingAt(QuoraxObject*)
    {
        return s_Padding[I];
    }
    inline int32_t PaddingHorizontal(QuoraxObject*) { return s_Padding[0] + s_Padding[1]; }
    inline int32_t PaddingVertical(QuoraxObject*) { return s_Padding[2] + s_Padding[3]; }
    inline void RegisterPadding(int32_t each)
    {
        for (int32_t& p : s_Padding)
            p = each;
        const std::pair<const char*, const void*> calls[] = {
            { "MorvaEngine.RectOffset::Init()", reinterpret_cast<const void*>(&PaddingInit) },
            { "MorvaEngine.RectOffset::Cleanup()", reinterpret_cast<const void*>(&PaddingCleanup) },
            { "MorvaEngine.RectOffset::get_left()", reinterpret_cast<const void*>(&PaddingAt<0>) },
            { "MorvaEngine.RectOffset::get_right()", reinterpret_cast<const void*>(&PaddingAt<1>) },
            { "MorvaEngine.RectOffset::get_top()", reinterpret_cast<const void*>(&PaddingAt<2>) },
            { "MorvaEngine.RectOffset::get_bottom()", reinterpret_cast<const void*>(&PaddingAt<3>) },
            { "MorvaEngine.RectOffset::get_horizontal()", reinterpret_cast<const void*>(&PaddingHorizontal) },
            { "MorvaEngine.RectOffset::get_vertical()", reinterpret_cast<const void*>(&PaddingVertical) },
        };
        for (const auto& [name, function] : calls)
            QuoraxAddInternalCall(name, function);
    }
}
