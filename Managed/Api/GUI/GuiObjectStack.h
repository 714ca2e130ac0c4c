#pragma once
// [SECTION] MorvaEngine.GuiObjectStack: the stack of objects the immediate-mode GUI keeps for
// its own bookkeeping. Room for 16 entries at first, doubled when full.

#include "Managed/Api/ApiCommon.h"

namespace MorvaEngine
{
    class GuiObjectStack final : public System::Object
    {
        QUORAX_CLASS(GuiObjectStack, "MorvaEngine", "GuiObjectStack", System::Object)

    public:
        static constexpr int32_t kInitialCapacity = 16;

        GuiObjectStack();
        void Push(Ref<System::Object> item);
        Ref<System::Object> Pop();   // InvalidOperationException when empty
        Ref<System::Object> Peek();  // the same
        void Clear();
        int32_t get_Count() const { return m_Size; }

    private:
        Ref<quorax::Array<Ref<System::Object>>> m_Items;
        int32_t m_Size;
    };
}
