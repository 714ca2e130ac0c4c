#pragma once
// [SECTION] Component rules: what may be added to a game object, and how.
// Every component added at run time (native callers, the managed AddComponent, by class
// name) passes through AddComponent: classes that conflict on one game object, classes
// allowed more than once, classes that require others (added first, automatically), the
// script classes that may not be added; then the new components are created, attached,
// reset and announced ("OnDidAddComponent").
//
// The rules are data: a requirement table compiled in, a conflict table and a list of
// classes allowed several times. They are expanded over the class tree once, at the first
// rule evaluation, into per-class sets (registrar order 0 creates and frees the store).
// Scripts add their own requirements and one-per-game-object restrictions through the
// scripting hooks; with no hooks set there are no scripts.
//
// Main thread only. No rule logs by itself: each writes its message into the caller's
// error text (when given) and the request answers null; after a refused plan nothing has
// been created.
//
// Sections: adding, creating game objects, the tables, test support.

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreStringFwd.h"

class GameObject;
class Object;
struct TypeRecord;
struct ScriptingClass;
namespace Morva { class Component; }

// [SECTION] Adding
// Plans the request (required classes first) and creates every planned component in
// order; answers the requested one, or null when the plan is refused or its creation
// fails. Creation errors of the plan's entries are appended to error.
Morva::Component* AddComponent(GameObject& gameObject, const TypeRecord* type, ScriptingClass* scriptClass = nullptr,
                               core::string* error = nullptr);
// An engine class (a leading "MorvaEngine." dropped, exact name) that is a component, else
// a script class of that name as a ManagedBehaviour; else null with the reason in error.
Morva::Component* AddComponentByName(GameObject& gameObject, const char* className, core::string* error = nullptr);
// Each name through AddComponentByName; a failure is logged and the next name tried. The
// list ends with a null name.
void AddComponentsByName(GameObject& gameObject, const char* firstName, ...);
// Creates, attaches, resets and wakes (4) a component without checking any rule or
// sending any message; for components the caller knows to be valid. Null when the class
// is no component or cannot be created.
Morva::Component* AddComponentUnchecked(GameObject& gameObject, const TypeRecord* type);

// [SECTION] Creating game objects
// A new game object (label BaseObject) named name, reset, woken (4), activated, then the
// components of the null-ended name list added by name.
GameObject* CreateGameObjectWithComponents(const char* name, const char* firstComponentName, ...);
// The same with the hide flags set before the reset; activated only when activate is true.
GameObject* CreateGameObjectWithHideFlags(const char* name, bool activate, int hideFlags,
                                          const char* firstComponentName, ...);

// [SECTION] The tables
// Registrar hooks (order 0): an empty store at start, freed at shut-down.
void InitializeComponentRequirementTables(void* userData);
void CleanupComponentRequirementTables(void* userData);

// The classes a class requires (its own pairs and those inherited from its bases), no
// duplicates, in table order. Builds the tables on first use. Null and 0 for none.
const TypeRecord* const* GetRequiredComponents(const TypeRecord& type, int& count);
// True when the exact class's required set holds the exact class required.
bool IsComponentRequiredBy(const TypeRecord& type, const TypeRecord& required);
bool IsComponentAllowedMultipleTimes(const TypeRecord& type);

// [SECTION] Test support
// Classes that are not built yet have no factory; a test installs a maker that answers a
// bare component carrying the class's type record, registered under a new instance ID.
// Null (the default): such classes cannot be created.
typedef Morva::Component* (*ComponentStandInMaker)(const TypeRecord& type);
void SetComponentStandInMaker(ComponentStandInMaker maker);
