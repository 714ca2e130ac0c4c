#pragma once
// [SECTION] The default notification centre: named notifications posted on the main
// thread to the observers registered for that name (and, optionally, that sender), in the
// order they registered. Main thread.

#include <stddef.h>

#include <vector>

#include "Runtime/Core/Utilities/CoreString.h"

namespace host
{
    class PropertyList;

    struct Notification
    {
        const char* name;
        void* object;                 // the sender
        const PropertyList* userInfo;   // null when none
    };

    typedef void (*NotificationHandler)(void* observer, const Notification& notification);

    class NotificationCenter
    {
    public:
        static NotificationCenter& Default();

        // sender null: notifications of that name from any sender. A null observer, handler
        // or name is refused with an error.
        void AddObserver(void* observer, NotificationHandler handler, const char* name, void* sender = nullptr);
        // Every registration of the observer.
        void RemoveObserver(void* observer);
        // The observers registered when the post began; one removed during the post is
        // not called after its removal.
        void Post(const char* name, void* object, const PropertyList* userInfo);

        size_t GetObserverCount(const char* name) const;
        // Tests: forgets every observer.
        void Reset();

    private:
        struct Registration
        {
            void* observer;
            NotificationHandler handler;
            core::string name;
            void* sender;
            unsigned long long id;
        };
        std::vector<Registration> m_Registrations;
        unsigned long long m_NextId = 1;
    };
}
