#pragma once
// [SECTION] OffsetPtr: the self-relative pointer of the flat constants (animation, audio mixer).
// One signed 64-bit distance in bytes from the pointer's own address to its target, 0 for
// none. A block holding a constant and everything it points to can be copied as bytes and
// stays valid; a single record holding an OffsetPtr cannot be copied elsewhere, so the
// pointer (and with it every such record) is not copyable.
//
// Stored form of the animation constants (Runtime/Animation/Kinetra/ConstantArrays.h): a node "OffsetPtr" with one child "data"
// of the target's type; in the binary kinds the target's fields stand where the pointer
// does, nothing of the pointer itself.

#include <stdint.h>

namespace kinetra
{
    template<class T>
    class OffsetPtr
    {
    public:
        typedef T value_type;

        OffsetPtr() : m_Offset(0) {}
        OffsetPtr(const OffsetPtr&) = delete;
        OffsetPtr& operator=(const OffsetPtr&) = delete;

        bool IsNull() const { return m_Offset == 0; }
        T* Get() const
        {
            if (m_Offset == 0)
                return nullptr;
            return reinterpret_cast<T*>(reinterpret_cast<intptr_t>(this) + (intptr_t)m_Offset);
        }
        // Null allowed.
        void Set(T* target)
        {
            m_Offset = target != nullptr ? (int64_t)(reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(this)) : 0;
        }
        int64_t GetOffset() const { return m_Offset; }

        T* operator->() const { return Get(); }
        T& operator*() const { return *Get(); }
        T& operator[](uint32_t index) const { return Get()[index]; }

        static const char* GetTypeString() { return "OffsetPtr"; }
        static constexpr bool kMightContainPPtr = false;
        // TransferOffsetTarget (ConstantArrays.h), found where the transfer is instantiated.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TransferOffsetTarget(*this, transfer);
        }

    private:
        int64_t m_Offset;
    };
}
