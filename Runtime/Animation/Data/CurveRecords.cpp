/*
 * Turns a stored class ID into a type record: null for -1 or without a registry, otherwise the
 * registered type or a placeholder.
 */
#include "Runtime/Animation/Data/CurveRecords.h"

const TypeRecord* ResolveStoredClassID(int32_t classID)
{
    TypeRegistry* registry = GetTypeRegistryIfExists();
    if (classID == -1 || registry == nullptr)
        return nullptr;
    const TypeRecord* type = registry->FindTypeByClassID(classID);
    return type != nullptr ? type : registry->GetUnregisteredType(classID);
}
