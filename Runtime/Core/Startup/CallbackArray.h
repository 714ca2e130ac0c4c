#pragma once
// A fixed-capacity list of hooks filled at start-up. An entry is called either as
// function(args...) or, when registered with user data, as function(userData, args...).
// Constant-initialised: usable from static initialisers.

namespace callback_array_detail { void ReportRegistrationFailure(); }

template<typename... Args>
class CallbackArray
{
public:
    enum { kMaxCallback = 64 };
    typedef void (*FunctionType)(Args...);
    typedef void (*FunctionWithUserDataType)(void* userData, Args...);

    constexpr CallbackArray() : m_Callbacks(), m_NumRegistered(0) {}

    // Appends (function, userData) when function is set, else (userDataFunction, userData)
    // called with its user data. A 65th entry is reported and dropped.
    void Register(FunctionType function, FunctionWithUserDataType userDataFunction = nullptr, void* userData = nullptr)
    {
        if (m_NumRegistered >= kMaxCallback)
        {
            callback_array_detail::ReportRegistrationFailure();
            return;
        }
        Entry& e = m_Callbacks[m_NumRegistered];
        if (function != nullptr)
        {
            e.function = reinterpret_cast<void*>(function);
            e.hasUserData = false;
        }
        else
        {
            e.function = reinterpret_cast<void*>(userDataFunction);
            e.hasUserData = true;
        }
        e.userData = userData;
        ++m_NumRegistered;
    }

    // Removes the first entry with this function and user data, keeping the order.
    void Unregister(FunctionType function, void* userData = nullptr) { UnregisterRaw(reinterpret_cast<void*>(function), userData); }
    void Unregister(FunctionWithUserDataType function, void* userData) { UnregisterRaw(reinterpret_cast<void*>(function), userData); }

    bool IsRegistered(FunctionType function, void* userData = nullptr) const { return Find(reinterpret_cast<void*>(function), userData) >= 0; }
    bool IsRegistered(FunctionWithUserDataType function, void* userData) const { return Find(reinterpret_cast<void*>(function), userData) >= 0; }

    // Calls the entries in order; the count is re-read after each call, so an entry
    // registered during the walk runs too.
    void Invoke(Args... args)
    {
        for (unsigned i = 0; i < m_NumRegistered; ++i)
        {
            const Entry& e = m_Callbacks[i];
            if (e.hasUserData)
                reinterpret_cast<FunctionWithUserDataType>(e.function)(e.userData, args...);
            else
                reinterpret_cast<FunctionType>(e.function)(args...);
        }
    }

    unsigned GetNumRegistered() const { return m_NumRegistered; }
    void Clear() { m_NumRegistered = 0; }

private:
    struct Entry
    {
        void* function = nullptr;
        void* userData = nullptr;
        bool hasUserData = false;
    };

    int Find(void* function, void* userData) const
    {
        for (unsigned i = 0; i < m_NumRegistered; ++i)
            if (m_Callbacks[i].function == function && m_Callbacks[i].userData == userData)
                return (int)i;
        return -1;
    }

    void UnregisterRaw(void* function, void* userData)
    {
        int index = Find(function, userData);
        if (index < 0)
            return;
        for (unsigned i = (unsigned)index + 1; i < m_NumRegistered; ++i)
            m_Callbacks[i - 1] = m_Callbacks[i];
        --m_NumRegistered;
    }

    Entry m_Callbacks[kMaxCallback];
    unsigned m_NumRegistered;
};
