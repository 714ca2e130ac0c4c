// Registrations of the event tests' classes (EventTestSupport.h).
#include "Managed/Api/Tests/EventTestSupport.h"

using namespace event_test;

// Gives reflection the names and visibilities by which the event tests' listener methods are
// found; a method renamed in the header must be renamed here too.
QUORAX_REGISTER(ListenerScript, "Assembly-CSharp.dll")
{
    QUORAX_METHOD(OnToggle);
    QUORAX_METHOD(OnCount);
    QUORAX_METHOD(OnScale);
    QUORAX_METHOD(OnText);
    QUORAX_METHOD(OnPing, QUORAX_PRIVATE);
    QUORAX_METHOD(OnPong);
    QUORAX_METHOD(OnAnything);
    QUORAX_METHOD(OnComponent);
    QUORAX_METHOD(OnTransform);
    QUORAX_METHOD(OnPair);
    QUORAX_METHOD(OnStatic);
}

QUORAX_REGISTER(NumberBase, "Assembly-CSharp.dll")
{
    // Private only in this registration; the C++ method is public.
    QUORAX_METHOD(Take, QUORAX_PRIVATE);
}

QUORAX_REGISTER(ObjectTaker, "Assembly-CSharp.dll")
{
    QUORAX_METHOD(Take);
}

QUORAX_REGISTER(ProbeEvent, "Assembly-CSharp.dll")
{
    QUORAX_CONSTRUCTOR();
}
