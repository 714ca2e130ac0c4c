/*
 * Gives reflection the attribute's usage, fields, constructors and getters; the class has its
 * whole behaviour in its header, so only the registration is here.
 */
#include "Platform/ClassLibrary/ObsoleteAttribute.h"

QUORAX_REGISTER(System::ObsoleteAttribute, "mscorlib.dll")
{
    QUORAX_CLASS_ATTRIBUTE(System::AttributeUsageAttribute, System::AttributeTargets::All, false, false);
    QUORAX_FIELD(_message, QUORAX_PRIVATE);
    QUORAX_FIELD(_error, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(quorax::Ref<System::String>);
    QUORAX_CONSTRUCTOR(quorax::Ref<System::String>, bool);
    QUORAX_METHOD(get_Message);
    QUORAX_METHOD(get_IsError);
}
