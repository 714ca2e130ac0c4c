/*
 * Supplies the binding interface's default path conversions, which ignore their arguments, and
 * pins the size of the bound record.
 */
#include "Runtime/Core/Startup/AnimationBinding.h"

#include "Runtime/Core/Utilities/CoreString.h"

// With 64-bit pointers: 8 for the union, 4 for kind, 4 of padding, then two pointers of 8.
static_assert(sizeof(BoundCurve) == 32, "value address or data, kind, custom binding, target");

IAnimationBinding::~IAnimationBinding() = default;

core::string IAnimationBinding::PropertyPathToAttributeName(Object*, const core::string&) const
{
    return core::string();
}

core::string IAnimationBinding::AttributeToPropertyPath(Object*, const GenericBinding&) const
{
    return core::string();
}
