/*
 * Keeps the animation unit's global type-tree cache, orders legacy animation states, and turns one
 * entry of a controller's parameter table into a native record and then into managed fields. The
 * cache holder has to be declared before the initialise step can create its map. A parameter read
 * goes through reset, bounds check, name lookup and a default picked by type; the managed copy
 * then takes the finished record.
 */
#include "Runtime/Animation/Data/AnimationRuntimeSupport.h"

#include <string.h>

#include "Runtime/Animation/Data/AnimatorController.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Scripting/ScriptingApi.h"

// [SECTION] The type-tree cache
namespace
{
    constinit RegisteredStatic<AnimationTypeTreeCache> s_TypeTreeCache(kMemAnimation, 16);
}

RegisteredStaticData& GetAnimationTypeTreeCacheHolder()
{
    return s_TypeTreeCache;
}

AnimationTypeTreeCache* GetAnimationTypeTreeCache()
{
    return s_TypeTreeCache.GetIfExists();
}

void DeclareAnimationRuntimeGlobals()
{
    GetInitializeAndCleanupTable().RegisterStatic(s_TypeTreeCache, kRegisteredStaticCreateAtInitialize, 0);
}

// [SECTION] Legacy animation state order
bool LegacyAnimationStateComesBefore(int32_t layerA, const char* nameA, int32_t layerB, const char* nameB)
{
    // Layer 2 comes before layer 1 whatever the names; on one layer "Walk" comes before "Run".
    // Equal layer and name give false both ways, so the order is strict, as a sort needs.
    if (layerA != layerB)
        return layerA > layerB;
    return strcmp(nameA, nameB) > 0;  // strcmp compares as unsigned bytes; a prefix is smaller
}

// [SECTION] Controller parameters
void InitControllerParameter(ControllerParameter& parameter)
{
    parameter.m_Name = core::string();
    parameter.m_Type = kControllerParameterFloat;
    parameter.m_DefaultFloat = 0.0f;
    parameter.m_DefaultInt = 0;
    parameter.m_DefaultBool = false;
}

bool GetControllerParameter(RuntimeAnimatorController& controller, uint32_t index, ControllerParameter& parameter)
{
    // The reset comes before the checks, so a false return leaves creation values and nothing from
    // an earlier call.
    InitControllerParameter(parameter);
    const kinetra::ControllerConstant* constant = controller.GetControllerConstant();
    // With m_Count 3, index 2 is accepted and index 3 returns false.
    if (constant == nullptr || constant->m_Values.IsNull() || index >= constant->m_Values->m_Count)
        return false;
    const kinetra::ValueConstant& value = constant->m_Values->m_ValueArray[index];
    parameter.m_Name = core::string(controller.ResolveHash(value.m_ID));
    parameter.m_Type = (int32_t)value.m_Type;
    const kinetra::ValueArray* defaults = constant->m_DefaultValues.Get();
    // A constant without default values still counts as success, since name and type are already
    // filled in.
    if (defaults == nullptr)
        return true;
    // Stored slots are outside input: a slot beyond its list keeps the creation default.
    switch (parameter.m_Type)
    {
        case kControllerParameterFloat:
            // m_Index is a slot in the list of this value type, not the parameter's own index:
            // with m_FloatCount 2, slot 1 is read and slot 2 leaves 0.0f.
            if (value.m_Index < defaults->m_FloatCount)
                parameter.m_DefaultFloat = defaults->m_FloatValues[value.m_Index];
            break;
        case kControllerParameterInt:
            if (value.m_Index < defaults->m_IntCount)
                parameter.m_DefaultInt = defaults->m_IntValues[value.m_Index];
            break;
        case kControllerParameterBool:
            if (value.m_Index < defaults->m_BoolCount)
                parameter.m_DefaultBool = defaults->m_BoolValues[value.m_Index] != 0;
            break;
        default:
            break;
    }
    return true;
}

void ControllerParameterToManaged(const ControllerParameter& parameter, const ManagedControllerParameterFields& fields)
{
    *fields.name = ScriptingStringNewWithLength(parameter.m_Name.c_str(), parameter.m_Name.size());
    *fields.type = parameter.m_Type;
    *fields.defaultFloat = parameter.m_DefaultFloat;
    *fields.defaultInt = parameter.m_DefaultInt;
    *fields.defaultBool = parameter.m_DefaultBool;
}
