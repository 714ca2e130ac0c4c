#pragma once
// WeakPtr<T>: a weak reference to a target through its shared block. The target makes its
// block when it is constructed (count 1: its own reference) and, when it dies, clears the
// block's target and drops its reference, so every holder reads null from then on. Holders
// add and drop references with atomic operations on the block's count; the last reference
// destroys the block and frees it in its label. Any thread may hold, copy and read.
//
//   m_Anchor = WeakPtr<Clip>::SharedData::Create(this, kMemAudio);  // the target, once
//   WeakPtr<Clip> weak(m_Anchor);                                    // a holder
//   m_Anchor->ClearTarget(); m_Anchor->Release();                    // the target dies

#include <atomic>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/WeakPtrSharedData.h"

template<class T>
class WeakPtr
{
public:
    class SharedData : public WeakPtrSharedData
    {
    public:
        // Aligned to 16 bytes in label.
        static SharedData* Create(T* target, MemLabelIdentifier label)
        {
            return MORVA_NEW_ALIGNED(SharedData, label, 16)(target, label);
        }

        SharedData(T* target, MemLabelIdentifier label) : WeakPtrSharedData(label), m_Target(target) {}
        virtual T* GetTarget() const { return std::atomic_ref<T*>(const_cast<T*&>(m_Target)).load(std::memory_order_acquire); }
        void ClearTarget() { std::atomic_ref<T*>(m_Target).store(nullptr, std::memory_order_release); }

        void Retain() { std::atomic_ref<int32_t>(m_RefCount).fetch_add(1, std::memory_order_relaxed); }
        // The last reference destroys the block.
        void Release()
        {
            if (std::atomic_ref<int32_t>(m_RefCount).fetch_sub(1, std::memory_order_acq_rel) == 1)
            {
                const MemLabelIdentifier label = (MemLabelIdentifier)m_MemLabel;
                MORVA_DELETE(static_cast<WeakPtrSharedData*>(this), label);
            }
        }
        int32_t GetRefCount() const { return std::atomic_ref<int32_t>(const_cast<int32_t&>(m_RefCount)).load(std::memory_order_acquire); }

    private:
        T* m_Target;
    };

    WeakPtr() : m_Data(nullptr) {}
    // Adds a reference to data (which may be null).
    explicit WeakPtr(SharedData* data) : m_Data(data)
    {
        if (m_Data != nullptr)
            m_Data->Retain();
    }
    WeakPtr(const WeakPtr& other) : WeakPtr(other.m_Data) {}
    ~WeakPtr() { Reset(); }
    WeakPtr& operator=(const WeakPtr& other)
    {
        if (other.m_Data != m_Data)
        {
            if (other.m_Data != nullptr)
                other.m_Data->Retain();
            Reset();
            m_Data = other.m_Data;
        }
        return *this;
    }

    // The target, or null when there is none or it has died.
    T* Get() const { return m_Data != nullptr ? m_Data->GetTarget() : nullptr; }
    SharedData* GetSharedData() const { return m_Data; }
    void Reset()
    {
        if (m_Data != nullptr)
            m_Data->Release();
        m_Data = nullptr;
    }

private:
    SharedData* m_Data;
};
