#include "Runtime/GI/Enlighten/GIObjectLookups.h"

#include "Runtime/Lighting/Light.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/BaseObjects/TypeRecord.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"

Object* FindObjectByInstanceID(int32_t instanceID)
{
    return Object::IDToPointer(InstanceID(instanceID));
}

MeshRenderer* GetMeshRendererByInstanceID(int32_t instanceID)
{
    Object* object = FindObjectByInstanceID(instanceID);
    return object && object->Is<MeshRenderer>() ? static_cast<MeshRenderer*>(object) : nullptr;
}

Light* GetLightByInstanceID(int32_t instanceID)
{
    Object* object = FindObjectByInstanceID(instanceID);
    return object && object->GetCachedTypeIndex() == uint32_t(::TypeOf<Light>()->runtimeTypeIndex) ? static_cast<Light*>(object) : nullptr;
}

Terrain* GetTerrainByInstanceID(int32_t instanceID)
{
    Object* object = FindObjectByInstanceID(instanceID);
    // The terrain module sits above this library: its class is known here only by its type
    // record, and a Terrain is an Object through single inheritance, so the address is the same.
    return object && object->Is<Terrain>() ? static_cast<Terrain*>(static_cast<void*>(object)) : nullptr;
}
