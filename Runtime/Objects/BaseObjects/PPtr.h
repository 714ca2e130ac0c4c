#pragma once
// [SECTION] PPtr<T>: a persistent reference to an engine object.
// In memory a PPtr is its target's instance ID. Dereferencing looks the ID up in the
// instance-ID table, else (positive IDs only) asks the persistent manager to load the
// object; 0, a destroyed object or an unknown ID give null. A target that is not a T
// (a reference read from damaged data) gives null as well. Files store the reference as
// (m_FileID, m_PathID); the serialization core converts.

#include "Runtime/Objects/BaseObjects/Object.h"

template<class T>
class PPtr
{
public:
    PPtr() : m_InstanceID(kInstanceIDNone) {}
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : kInstanceIDNone) {}

    static PPtr FromInstanceID(InstanceID instanceID)
    {
        PPtr p;
        p.m_InstanceID = instanceID;
        return p;
    }

    InstanceID GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(InstanceID instanceID) { m_InstanceID = instanceID; }

    // The target, loaded when needed; null when it is gone or not a T.
    T* Get() const
    {
        Object* object = ResolveInstanceID(m_InstanceID);
        if (object == nullptr || !object->IsDerivedFrom(*::TypeOf<T>()))
            return nullptr;
        return static_cast<T*>(object);
    }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    // Reference identity: the same instance ID.
    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }

private:
    InstanceID m_InstanceID;
};
