#pragma once
// [SECTION] Small pieces the animation components rely on: the deferred global holder and
// the animation unit's type-tree cache, the order of the legacy component's states, and the
// native record of one controller parameter.
//
// The motion messages ("OnDidModifyMotion", "OnDidDeleteMotion": no options, no parameter)
// are entries of the engine message catalogue (Objects/BaseObjects/EngineMessages.h).
//
// The type-tree cache is a registered static (Core/Startup/InitializeAndCleanup.h) created
// by the engine's initialise step and destroyed by its clean-up.

#include <stddef.h>
#include <stdint.h>

#include <map>

#include "Runtime/Core/Managers/LabelledContainers.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class RuntimeAnimatorController;
struct TypeRecord;

// [SECTION] The animation unit's type-tree cache
// A class's type record to the type tree generated for it: the legacy component finds
// serialized fields of arbitrary components by path through it.
typedef std::map<const TypeRecord*, TypeTree, std::less<const TypeRecord*>,
                 LabelledAllocator<std::pair<const TypeRecord* const, TypeTree>, kMemAnimation>>
    AnimationTypeTreeCache;

// The holder (label animation, alignment 16, no names); its map exists between the
// engine's initialise and clean-up steps, null outside.
RegisteredStaticData& GetAnimationTypeTreeCacheHolder();
AnimationTypeTreeCache* GetAnimationTypeTreeCache();
// Registers the holder with the initialise and clean-up steps (order 0). Start-up, once.
void DeclareAnimationRuntimeGlobals();

// [SECTION] Legacy animation state order
// True when a comes before b: higher layers first; on one layer the greater name (bytes
// compared unsigned; a longer name is greater than its prefix) first.
bool LegacyAnimationStateComesBefore(int32_t layerA, const char* nameA, int32_t layerB, const char* nameB);

// [SECTION] Controller parameters
// Parameter types that carry a default value.
enum ControllerParameterType : int32_t
{
    kControllerParameterFloat = 1,
    kControllerParameterInt = 3,
    kControllerParameterBool = 4,
};

struct ControllerParameter
{
    core::string m_Name;
    int32_t m_Type;
    float m_DefaultFloat;
    int32_t m_DefaultInt;
    bool m_DefaultBool;
};

// Empty name (engine-string label), type float, defaults zero and false.
void InitControllerParameter(ControllerParameter& parameter);

// The text of the parameter at index of the controller's parameter table: name from the
// string table, type from the parameter's value type, the default from the constant's
// default values by type (other types keep the creation defaults). False when the
// controller has no playable constant or no such parameter.
bool GetControllerParameter(RuntimeAnimatorController& controller, uint32_t index, ControllerParameter& parameter);

// The fields of a managed "AnimatorControllerParameter" a record is copied into.
struct ManagedControllerParameterFields
{
    ScriptingStringPtr* name;
    int32_t* type;
    float* defaultFloat;
    int32_t* defaultInt;
    bool* defaultBool;
};

// The name as a managed string of the record's bytes; then type and the three defaults.
void ControllerParameterToManaged(const ControllerParameter& parameter, const ManagedControllerParameterFields& fields);
