#include "Runtime/Objects/Persistence/PersistentManagerFwd.h"

// No persistent manager is built yet: every request gets the answer for "no manager".

PersistentManager* GetPersistentManager()
{
    return nullptr;
}

bool PersistentManagerCanLoadInstanceID(int32_t)
{
    return false;
}

Object* PersistentManagerLoadInstanceID(int32_t)
{
    return nullptr;
}

Object* PersistentManagerFindObjectBeingLoaded(int32_t)
{
    return nullptr;
}

void PersistentManagerForgetInstanceID(int32_t)
{
}

bool PersistentManagerInstanceIDToSerializedIdentifier(int32_t, int32_t*, int64_t*)
{
    return false;
}

int32_t PersistentManagerSerializedIdentifierToInstanceID(int32_t, int64_t)
{
    return 0;
}
