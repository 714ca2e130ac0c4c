/*
 * Gives scripts local and remote notification objects whose contents are held by the engine behind
 * the pointer in m_Ptr. Apart from the default sound name, each property passes the object itself
 * to an internal call and converts little more than reference types; fire dates are also
 * translated between DateTime ticks and seconds. A local notification asks for its wrapper in the
 * constructor, while a remote one has it set by the engine. Both finalizers call Destroy before
 * the base finalizer.
 */
#include "Managed/Api/iOS/Notifications.h"

#include <stddef.h>

namespace MorvaEngine::iOS
{
    namespace
    {
        using StringGetter = QuoraxString* (*)(QuoraxObject*);
        using StringSetter = void (*)(QuoraxObject*, QuoraxObject*);
        using DictionaryGetter = QuoraxObject* (*)(QuoraxObject*);

        // Types the raw string pointer from an internal call as a managed reference, for the
        // string getters of both classes.
        Ref<System::String> Text(QuoraxString* text) { return Ref<System::String>(text); }
        Ref<System::Collections::IDictionary> Dictionary(QuoraxObject* table)
        {
            // The cast changes only the pointer's type and checks nothing, so it may be used only
            // on results of calls declared to return an IDictionary.
            return Ref<System::Collections::IDictionary>(reinterpret_cast<System::Collections::IDictionary*>(table));
        }

        // A DateTime tick is 100 nanoseconds, which makes ten million to the second.
        constexpr int64_t kTicksPerSecond = 10000000;
    }

// Adjacent string literals are joined, so MORVA_LOCAL("Destroy()") becomes
// "MorvaEngine.iOS.LocalNotification::Destroy()". The argument must therefore be a literal, not a
// variable.
#define MORVA_LOCAL(member) "MorvaEngine.iOS.LocalNotification::" member
#define MORVA_REMOTE(member) "MorvaEngine.iOS.RemoteNotification::" member

    // [SECTION] LocalNotification
    LocalNotification::LocalNotification()
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        static_assert(offsetof(LocalNotification, m_Ptr) == 16, "the engine reads the wrapper from the first field");
#pragma GCC diagnostic pop
        // This has to come before any property is used, because the getters and setters work on
        // the engine's wrapper.
        InitWrapper();
    }

    int64_t LocalNotification::GetReferenceTicks()
    {
        // Fire dates are counted from this moment, which is also the reference date of Apple's
        // NSDate. The value is 631139040000000000 ticks, computed on the first call and kept;
        // initialisation of a local static is thread-safe.
        static const int64_t s_Ticks = System::DateTime(2001, 1, 1, 0, 0, 0, System::DateTimeKind::Utc).get_Ticks();
        return s_Ticks;
    }

    void LocalNotification::InitWrapper() { QUORAX_ICALL(MORVA_LOCAL("InitWrapper()"), void (*)(QuoraxObject*))(this); }
    void LocalNotification::Destroy() { QUORAX_ICALL(MORVA_LOCAL("Destroy()"), void (*)(QuoraxObject*))(this); }
    double LocalNotification::GetFireDate() { return QUORAX_ICALL(MORVA_LOCAL("GetFireDate()"), double (*)(QuoraxObject*))(this); }
    void LocalNotification::SetFireDate(double seconds)
    {
        // The seconds are relative to GetReferenceTicks and may be fractional, or negative for a
        // date before 2001.
        QUORAX_ICALL(MORVA_LOCAL("SetFireDate(System.Double)"), void (*)(QuoraxObject*, double))(this, seconds);
    }

    // Seconds become ticks and are added to the reference. For example, 86400.5 seconds is
    // 864005000000 ticks, which gives 2 January 2001, 00:00:00.5.
    System::DateTime LocalNotification::get_fireDate()
    {
        // The fraction below one tick is cut toward zero.
        return System::DateTime(GetReferenceTicks() + (int64_t)(GetFireDate() * (double)kTicksPerSecond));
    }

    void LocalNotification::set_fireDate(System::DateTime value)
    {
        // The value is brought to UTC first because the reference is UTC: 02:00 on 1 January 2001
        // in a zone two hours ahead gives 0 seconds. The subtraction is done in whole ticks and
        // only the difference becomes a double, so 15000000 ticks give 1.5 seconds.
        SetFireDate((double)(value.ToUniversalTime().get_Ticks() - GetReferenceTicks()) / (double)kTicksPerSecond);
    }

    Ref<System::String> LocalNotification::get_timeZone() { return Text(QUORAX_ICALL(MORVA_LOCAL("get_timeZone()"), StringGetter)(this)); }
    void LocalNotification::set_timeZone(Ref<System::String> value)
    {
        // The setter type takes a plain object pointer for the value, so it fits any reference
        // argument and not only strings.
        QUORAX_ICALL(MORVA_LOCAL("set_timeZone(System.String)"), StringSetter)(this, value.GetObject());
    }

    CalendarUnit LocalNotification::get_repeatInterval()
    {
        // The enum crosses the call in its own type, so its underlying size is part of the
        // agreement with the engine.
        return QUORAX_ICALL(MORVA_LOCAL("get_repeatInterval()"), CalendarUnit (*)(QuoraxObject*))(this);
    }
    void LocalNotification::set_repeatInterval(CalendarUnit value)
    {
        QUORAX_ICALL(MORVA_LOCAL("set_repeatInterval(MorvaEngine.iOS.CalendarUnit)"), void (*)(QuoraxObject*, CalendarUnit))(this, value);
    }

    CalendarIdentifier LocalNotification::get_repeatCalendar()
    {
        return QUORAX_ICALL(MORVA_LOCAL("get_repeatCalendar()"), CalendarIdentifier (*)(QuoraxObject*))(this);
    }
    void LocalNotification::set_repeatCalendar(CalendarIdentifier value)
    {
        // The signature string spells the enum's managed name, so renaming CalendarIdentifier or
        // moving its namespace would also change the name looked up.
        QUORAX_ICALL(MORVA_LOCAL("set_repeatCalendar(MorvaEngine.iOS.CalendarIdentifier)"), void (*)(QuoraxObject*, CalendarIdentifier))(this, value);
    }

    Ref<System::String> LocalNotification::get_alertBody() { return Text(QUORAX_ICALL(MORVA_LOCAL("get_alertBody()"), StringGetter)(this)); }
    void LocalNotification::set_alertBody(Ref<System::String> value)
    {
        QUORAX_ICALL(MORVA_LOCAL("set_alertBody(System.String)"), StringSetter)(this, value.GetObject());
    }
    Ref<System::String> LocalNotification::get_alertAction() { return Text(QUORAX_ICALL(MORVA_LOCAL("get_alertAction()"), StringGetter)(this)); }
    void LocalNotification::set_alertAction(Ref<System::String> value)
    {
        QUORAX_ICALL(MORVA_LOCAL("set_alertAction(System.String)"), StringSetter)(this, value.GetObject());
    }
    bool LocalNotification::get_hasAction() { return QUORAX_ICALL(MORVA_LOCAL("get_hasAction()"), bool (*)(QuoraxObject*))(this); }
    void LocalNotification::set_hasAction(bool value)
    {
        QUORAX_ICALL(MORVA_LOCAL("set_hasAction(System.Boolean)"), void (*)(QuoraxObject*, bool))(this, value);
    }
    Ref<System::String> LocalNotification::get_alertLaunchImage()
    {
        return Text(QUORAX_ICALL(MORVA_LOCAL("get_alertLaunchImage()"), StringGetter)(this));
    }
    void LocalNotification::set_alertLaunchImage(Ref<System::String> value)
    {
        QUORAX_ICALL(MORVA_LOCAL("set_alertLaunchImage(System.String)"), StringSetter)(this, value.GetObject());
    }
    int32_t LocalNotification::get_applicationIconBadgeNumber()
    {
        return QUORAX_ICALL(MORVA_LOCAL("get_applicationIconBadgeNumber()"), int32_t (*)(QuoraxObject*))(this);
    }
    void LocalNotification::set_applicationIconBadgeNumber(int32_t value)
    {
        // The number is passed on as a signed 32-bit value with no range check on this side.
        QUORAX_ICALL(MORVA_LOCAL("set_applicationIconBadgeNumber(System.Int32)"), void (*)(QuoraxObject*, int32_t))(this, value);
    }
    Ref<System::String> LocalNotification::get_soundName() { return Text(QUORAX_ICALL(MORVA_LOCAL("get_soundName()"), StringGetter)(this)); }
    void LocalNotification::set_soundName(Ref<System::String> value)
    {
        QUORAX_ICALL(MORVA_LOCAL("set_soundName(System.String)"), StringSetter)(this, value.GetObject());
    }
    Ref<System::String> LocalNotification::get_defaultSoundName()
    {
        // The default sound name belongs to the class and not to one notification, so this call
        // passes no object, unlike the other getters.
        return Text(QUORAX_ICALL(MORVA_LOCAL("get_defaultSoundName()"), QuoraxString* (*)())());
    }
    Ref<System::Collections::IDictionary> LocalNotification::get_userInfo()
    {
        return Dictionary(QUORAX_ICALL(MORVA_LOCAL("get_userInfo()"), DictionaryGetter)(this));
    }
    void LocalNotification::set_userInfo(Ref<System::Collections::IDictionary> value)
    {
        // StringSetter is reused here because only its shape matters: two object pointers in and
        // nothing returned.
        QUORAX_ICALL(MORVA_LOCAL("set_userInfo(System.Collections.IDictionary)"), StringSetter)(this, value.GetObject());
    }

    // Acts like a try/finally block: the base finalizer runs once whether or not Destroy raises.
    // It is called after the try block on the normal path, so an exception of its own cannot bring
    // it into the handler for a second run.
    void LocalNotification::Finalize()
    {
        try
        {
            Destroy();
        }
        catch (const QuoraxExceptionWrapper&)
        {
            System::Object::Finalize();
            // Rethrows the same exception, so a failure in Destroy still reaches the caller once
            // the base has finished.
            throw;
        }
        System::Object::Finalize();
    }

    // [SECTION] RemoteNotification
    RemoteNotification::RemoteNotification()
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        // No engine call is made in this constructor, so creating the object does not by itself
        // produce a wrapper; the check only guards the place where the engine will put it.
        static_assert(offsetof(RemoteNotification, m_Ptr) == 16, "the engine sets the wrapper in the first field");
#pragma GCC diagnostic pop
    }

    // The remote properties can only be read: this class has getters and Destroy, but no setters.
    Ref<System::String> RemoteNotification::get_alertBody() { return Text(QUORAX_ICALL(MORVA_REMOTE("get_alertBody()"), StringGetter)(this)); }
    bool RemoteNotification::get_hasAction() { return QUORAX_ICALL(MORVA_REMOTE("get_hasAction()"), bool (*)(QuoraxObject*))(this); }
    int32_t RemoteNotification::get_applicationIconBadgeNumber()
    {
        return QUORAX_ICALL(MORVA_REMOTE("get_applicationIconBadgeNumber()"), int32_t (*)(QuoraxObject*))(this);
    }
    Ref<System::String> RemoteNotification::get_soundName() { return Text(QUORAX_ICALL(MORVA_REMOTE("get_soundName()"), StringGetter)(this)); }
    Ref<System::Collections::IDictionary> RemoteNotification::get_userInfo()
    {
        return Dictionary(QUORAX_ICALL(MORVA_REMOTE("get_userInfo()"), DictionaryGetter)(this));
    }
    void RemoteNotification::Destroy() { QUORAX_ICALL(MORVA_REMOTE("Destroy()"), void (*)(QuoraxObject*))(this); }

    void RemoteNotification::Finalize()
    {
        try
        {
            // The same order as for the local notification: the wrapper goes first, then the base
            // finalizer on either path.
            Destroy();
        }
        catch (const QuoraxExceptionWrapper&)
        {
            System::Object::Finalize();
            throw;
        }
        System::Object::Finalize();
    }

#undef MORVA_LOCAL
#undef MORVA_REMOTE
}

// GetReferenceTicks is absent from this list; it is a helper for the two date conversions above.
QUORAX_REGISTER(MorvaEngine::iOS::LocalNotification, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Ptr, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_fireDate);
    QUORAX_METHOD(set_fireDate);
    QUORAX_METHOD(get_timeZone);
    QUORAX_METHOD(set_timeZone);
    QUORAX_METHOD(get_repeatInterval);
    QUORAX_METHOD(set_repeatInterval);
    QUORAX_METHOD(get_repeatCalendar);
    QUORAX_METHOD(set_repeatCalendar);
    QUORAX_METHOD(get_alertBody);
    QUORAX_METHOD(set_alertBody);
    QUORAX_METHOD(get_alertAction);
    QUORAX_METHOD(set_alertAction);
    QUORAX_METHOD(get_hasAction);
    QUORAX_METHOD(set_hasAction);
    QUORAX_METHOD(get_alertLaunchImage);
    QUORAX_METHOD(set_alertLaunchImage);
    QUORAX_METHOD(get_applicationIconBadgeNumber);
    QUORAX_METHOD(set_applicationIconBadgeNumber);
    QUORAX_METHOD(get_soundName);
    QUORAX_METHOD(set_soundName);
    QUORAX_METHOD(get_defaultSoundName);
    QUORAX_METHOD(get_userInfo);
    QUORAX_METHOD(set_userInfo);
    // The wrapper and raw-seconds calls are flagged private, which leaves get_fireDate and
    // set_fireDate as the public way to the date.
    QUORAX_METHOD(InitWrapper, QUORAX_PRIVATE);
    QUORAX_METHOD(GetFireDate, QUORAX_PRIVATE);
    QUORAX_METHOD(SetFireDate, QUORAX_PRIVATE);
    // Destroy is not flagged private, so a script may call it early; the finalizer keeps no record
    // of that and calls it again.
    QUORAX_METHOD(Destroy);
}

// m_Ptr is registered here too, even though no code in this class assigns it.
QUORAX_REGISTER(MorvaEngine::iOS::RemoteNotification, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Ptr, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_alertBody);
    QUORAX_METHOD(get_hasAction);
    QUORAX_METHOD(get_applicationIconBadgeNumber);
    QUORAX_METHOD(get_soundName);
    QUORAX_METHOD(get_userInfo);
    QUORAX_METHOD(Destroy);
}
