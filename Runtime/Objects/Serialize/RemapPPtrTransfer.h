#pragma once
// [SECTION] RemapPPtrTransfer: visits only the references of an object. Each reference's
// instance ID (0 for null) goes to the functor with the meta flags in force; with
// write-back the answer replaces it (a direct-pointer field is resolved to the new
// object). Fields whose type holds no reference are skipped without a visit.

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/Serialize/TransferBase.h"

class GenerateIDFunctor
{
public:
    // The instance ID to store for a reference holding oldID; metaFlags are the flags of
    // the fields around it, ORed.
    virtual InstanceID GenerateInstanceID(InstanceID oldID, uint32_t metaFlags) = 0;

protected:
    ~GenerateIDFunctor() = default;
};

class RemapPPtrTransfer : public TransferBase
{
public:
    RemapPPtrTransfer(uint32_t flags, bool writeBack, GenerateIDFunctor* functor = nullptr, void* userData = nullptr)
        : TransferBase(flags, userData), m_Functor(functor), m_MetaFlags(kMemTempAlloc), m_CurrentMetaFlags(0),
          m_WriteBack(writeBack)
    {
        m_MetaFlags.reserve(4);
        m_MetaFlags.PushBack(0);
    }

    static constexpr bool IsRemapPPtrTransfer() { return true; }
    bool IsWritingBack() const { return m_WriteBack; }

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_Functor; }

    void PushMetaFlag(uint32_t flags)
    {
        m_CurrentMetaFlags |= flags;
        m_MetaFlags.PushBack((int32_t)m_CurrentMetaFlags);
    }
    void PopMetaFlag()
    {
        if (m_MetaFlags.size() > 1)
            m_MetaFlags.pop_back();
        m_CurrentMetaFlags = (uint32_t)m_MetaFlags.back();
    }
    uint32_t GetCurrentMetaFlags() const { return m_CurrentMetaFlags; }

    template<class T>
    void Transfer(T& data, const char* = nullptr, int metaFlags = 0)
    {
        if constexpr (SerializeTraits<T>::kMightContainPPtr)
        {
            if (metaFlags != 0)
                PushMetaFlag((uint32_t)metaFlags);
            TransferStructure(data, *this);
            if (metaFlags != 0)
                PopMetaFlag();
        }
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char*, int metaFlags = 0)
    {
        Transfer(data, name, metaFlags);
    }

    template<class T>
    void TransferBasicData(T&) {}

    template<class C>
    void TransferSTLStyleArray(C& data, int = 0)
    {
        if constexpr (SerializeTraits<C>::kMightContainPPtr)
        {
            for (auto& element : data)
                Transfer(element, "data");
        }
    }

    // Keys that hold references change their position: the container is rebuilt.
    template<class C>
    void TransferSTLStyleMap(C& data, int = 0)
    {
        typedef SerializeTraits<C> Traits;
        if constexpr (Traits::kMightContainPPtr)
        {
            if constexpr (SerializeTraits<typename C::key_type>::kMightContainPPtr)
            {
                typedef typename Traits::value_type Element;
                C rebuilt(data.key_comp());
                for (auto& stored : data)
                {
                    Element element(stored);
                    Transfer(element, "data");
                    rebuilt.insert(static_cast<Element&&>(element));
                }
                if (m_WriteBack)
                    data.swap(rebuilt);
            }
            else
            {
                for (auto& stored : data)
                    Transfer(stored.second, "second");
            }
        }
    }

    void TransferTypeless(uint32_t*, const char* = nullptr, int = 0) {}
    void TransferTypelessData(uint32_t, const void*, int = 0) {}
    void Align() {}

    // The reference hook of TransferPPtrInstanceID.
    void RemapInstanceID(InstanceID& instanceID)
    {
        if (m_Functor == nullptr)
            return;
        const InstanceID remapped = m_Functor->GenerateInstanceID(instanceID, m_CurrentMetaFlags);
        if (m_WriteBack)
            instanceID = remapped;
    }

private:
    GenerateIDFunctor* m_Functor;
    dynamic_array<int32_t> m_MetaFlags;  // the stack; its top is m_CurrentMetaFlags
    uint32_t m_CurrentMetaFlags;
    bool m_WriteBack;
};
