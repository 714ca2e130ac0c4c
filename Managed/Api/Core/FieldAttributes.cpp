/*
 * Registers the attribute classes with the runtime: their fields, constructors and, for the rule
 * text, ToString. Values enter through the constructors and stay as given.
 */
#include "Managed/Api/Core/FieldAttributes.h"

#include <stddef.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Moving min or max, or adding a field to the FieldAttribute base, fails the build here instead of
// shifting the offsets unnoticed.
static_assert(offsetof(MorvaEngine::ValueRangeAttribute, min) == 16 && offsetof(MorvaEngine::ValueRangeAttribute, max) == 20);
#pragma GCC diagnostic pop

QUORAX_REGISTER(MorvaEngine::FieldAttribute, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(MorvaEngine::ValueRangeAttribute, MorvaEngine::kImage)
{
    QUORAX_FIELD(min, QUORAX_READONLY);
    QUORAX_FIELD(max, QUORAX_READONLY);
    // The order is min, then max; the constructor neither compares nor swaps them.
    QUORAX_CONSTRUCTOR(float, float);
}

QUORAX_REGISTER(MorvaEngine::FieldHintAttribute, MorvaEngine::kImage)
{
    QUORAX_FIELD(hint, QUORAX_READONLY);
    QUORAX_CONSTRUCTOR(Ref<System::String>);
}

QUORAX_REGISTER(MorvaEngine::SerializationSafeAttribute, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(MorvaEngine::ReflectionOnlyAttribute, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(MorvaEngine::TypeRuleAttribute, MorvaEngine::kImage)
{
    // Private, so callers read the rule through ToString, which returns this same reference.
    QUORAX_FIELD(m_Rule, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(Ref<System::String>);
    QUORAX_METHOD(ToString);
}
