#include "Platform/Host/HostNotificationCenter.h"

#include "Runtime/Core/Logging/LogAssert.h"

namespace host
{
    // Never destroyed: observers stay registered until the process ends, after the engine's
    // heaps (whose frees are ignored once they are gone) have been taken down.
    NotificationCenter& NotificationCenter::Default()
    {
        static NotificationCenter* s_Default = new NotificationCenter();
        return *s_Default;
    }

    void NotificationCenter::AddObserver(void* observer, NotificationHandler handler, const char* name, void* sender)
    {
        FAIL_IF_RET(observer == nullptr || handler == nullptr || name == nullptr, ,
                    "NotificationCenter::AddObserver: an observer, a handler and a name are needed");
        m_Registrations.push_back(Registration{observer, handler, core::string(name), sender, m_NextId++});
    }

    void NotificationCenter::RemoveObserver(void* observer)
    {
        for (size_t i = 0; i < m_Registrations.size();)
        {
            if (m_Registrations[i].observer == observer)
                m_Registrations.erase(m_Registrations.begin() + (ptrdiff_t)i);
            else
                ++i;
        }
    }

    void NotificationCenter::Post(const char* name, void* object, const PropertyList* userInfo)
    {
        FAIL_IF_RET(name == nullptr, , "NotificationCenter::Post: no name");
        std::vector<unsigned long long> due;
        for (const Registration& registration : m_Registrations)
        {
            if (registration.name == name && (registration.sender == nullptr || registration.sender == object))
                due.push_back(registration.id);
        }
        const Notification notification = {name, object, userInfo};
        for (unsigned long long id : due)
        {
            // Looked up again: a handler may have removed it (or others).
            for (const Registration& registration : m_Registrations)
            {
                if (registration.id == id)
                {
                    const Registration call = registration;
                    call.handler(call.observer, notification);
                    break;
                }
            }
        }
    }

    size_t NotificationCenter::GetObserverCount(const char* name) const
    {
        size_t count = 0;
        for (const Registration& registration : m_Registrations)
            count += name != nullptr && registration.name == name;
        return count;
    }

    void NotificationCenter::Reset()
    {
        m_Registrations.clear();
    }
}
