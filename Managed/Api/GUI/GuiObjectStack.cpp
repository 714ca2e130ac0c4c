/*
 * Keeps a growable array and a count: slots 0 to m_Size - 1 are in use with the top last, and the
 * slots above them hold null, because Pop and Clear wipe what they drop.
 */
#include "Managed/Api/GUI/GuiObjectStack.h"

#include "Managed/Api/ApiTexts.h"

namespace MorvaEngine
{
    GuiObjectStack::GuiObjectStack()
    {
        m_Items = quorax::Array<Ref<System::Object>>::New(kInitialCapacity);
        m_Size = 0;
    }

    void GuiObjectStack::Push(Ref<System::Object> item)
    {
        if (m_Size == m_Items->get_Length())
        {
            // The 17th push finds all 16 slots used and copies them into an array of 32.
            Ref<quorax::Array<Ref<System::Object>>> grown = quorax::Array<Ref<System::Object>>::New(m_Size * 2);
            for (int32_t i = 0; i < m_Size; ++i)
                grown->at(i) = m_Items->at(i);
            m_Items = grown;
        }
        m_Items->at(m_Size++) = item;
    }

    Ref<System::Object> GuiObjectStack::Pop()
    {
        // Peek throws on an empty stack before m_Size is touched, so the count cannot fall below
        // zero.
        Ref<System::Object> top = Peek();
        m_Items->at(--m_Size) = nullptr;  // so the stack keeps nothing alive
        return top;
    }

    Ref<System::Object> GuiObjectStack::Peek()
    {
        if (m_Size == 0)
            Throw(New<System::InvalidOperationException>(ApiTexts::GuiStackEmpty()));
        return m_Items->at(m_Size - 1);
    }

    void GuiObjectStack::Clear()
    {
        for (int32_t i = 0; i < m_Size; ++i)
            m_Items->at(i) = nullptr;
        // The array keeps its grown size.
        m_Size = 0;
    }
}

QUORAX_REGISTER(MorvaEngine::GuiObjectStack, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Items, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Size, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Push);
    QUORAX_METHOD(Pop);
    QUORAX_METHOD(Peek);
    QUORAX_METHOD(Clear);
    QUORAX_METHOD(get_Count);
}
