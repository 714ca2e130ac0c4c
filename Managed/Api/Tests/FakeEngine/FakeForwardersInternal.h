#pragma once
// The forwarder fakes' shared helpers and their per-area tables (FakeForwarders.cpp,
// FakeAnimation.cpp, FakeMesh.cpp, FakeRendering.cpp). Not for tests.

#include <span>
#include <string>

#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"

namespace fake_engine
{
    namespace detail
    {
        std::string Utf8(QuoraxObject* text);  // "" for null
        void*& NativeSlot(QuoraxObject* wrapper);
        // The native object, or NullReferenceException (empty message) as the engine raises.
        NativeObject* Receiver(QuoraxObject* self);

        // A List<T> through its layout.
        struct ListFields
        {
            QuoraxArray** items;
            int32_t* size;
            int32_t* version;
            const QuoraxClass* elementClass;
        };
        ListFields ListOf(QuoraxObject* list);  // ArgumentException for an object that is no list
        // Sets the count (growing the item array when short) and counts the change.
        void ResizeList(QuoraxObject* list, int32_t count);
        char* ArrayData(QuoraxArray* array);
    }

    std::span<const CallRegistration> AnimationFakes();
    std::span<const CallRegistration> MeshFakes();
    std::span<const CallRegistration> RenderingFakes();  // FakeRendering.cpp
    void ResetAnimationFakes();
    void ResetRenderingFakes();
}
