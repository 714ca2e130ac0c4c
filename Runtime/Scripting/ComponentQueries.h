#pragma once
// [SECTION] Component queries by managed type: GetComponent and its relatives as scripts see
// them. A searched class is matched one of three ways (ComponentQueryKind): by engine type
// (the class stands for an engine class, MorvaEngine.ManagedBehaviour included), by script
// class (script components whose class is it or derives from it) or by interface (scripts
// and engine components whose managed class implements it). Results are the components'
// managed wrappers; a script component whose managed object is gone never matches by script
// class or interface, and matched by engine type it gives a null element.
//
// Only a null type raises (System.ArgumentException "Type cannot be null."): these run
// inside internal calls. Everything else answers null or an empty result. Main thread only.

#include <stdint.h>

#include "Runtime/Scripting/ScriptingTypes.h"

class GameObject;
struct TypeRecord;

enum ComponentQueryKind : int32_t
{
    kComponentQueryEngineType = 0,
    kComponentQueryScriptClass = 1,
    kComponentQueryInterface = 2,
};

enum ComponentQueryDirection : int32_t
{
    kComponentQueryChildren = 0,  // the game object and its descendants
    kComponentQueryParents = 1,   // the game object and its ancestors
};

struct ComponentQuery
{
    GameObject* gameObject = nullptr;
    ScriptingObjectPtr type = nullptr;        // the System.Type searched for
    ScriptingObjectPtr resultList = nullptr;  // a List<T> to fill instead of a new array
    bool recursive = false;
    bool single = false;
    // Where it applies: children are entered by their own flag, parents searched by their
    // activity in the hierarchy; the start object's own components are always searched.
    bool includeInactive = false;
    int32_t direction = kComponentQueryChildren;
    bool typedArray = false;  // array element class: the searched class, else MorvaEngine.Component
};

// A single-result request with a typed array, as GetComponent and its relatives make.
ComponentQuery MakeSingleComponentQuery(GameObject& gameObject, ScriptingObjectPtr type, bool recursive, bool includeInactive,
                                        int32_t direction);

// Single: the first match's wrapper or null. A list: filled (its items array kept when long
// enough), null answered. Otherwise a new array of exactly the matches.
ScriptingObjectPtr GetComponentsImplementation(const ComponentQuery& query);
// The fast path of GetComponent: the first component of the class's engine type; other
// classes through GetComponentsImplementation (not recursive, single, include inactive).
ScriptingObjectPtr QueryComponentByManagedType(GameObject& gameObject, ScriptingObjectPtr type);
// An engine component class by name, else a script class by name ("Ns.Script" too), else
// the last script component whose full class name equals the text; its first component.
ScriptingObjectPtr GetComponentByName(GameObject& gameObject, const char* name);

// How a class is searched; engineType receives the engine type for kind 0.
ComponentQueryKind GetComponentQueryKind(ScriptingClassPtr klass, const TypeRecord*& engineType);
