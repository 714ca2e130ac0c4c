#pragma once
// [SECTION] ScriptingHooks: how code below the scripting bridge reaches managed code.
// The engine's core rules and managers cannot link the scripting bridge (it sits above
// them), so the bridge fills this one table of function pointers when it starts and clears
// it when it stops. Each entry is optional: with an entry unset, callers behave as if there
// were no managed code (nothing found, nothing run). Main thread.
//
//   ScriptingHooks& hooks = GetScriptingHooks();
//   if (hooks.findClass != nullptr)
//       if (ScriptingClassPtr klass = hooks.findClass("Assembly-CSharp", "", "Boot")) ...

struct ScriptingClass;   // a managed class, owned by the scripting bridge
struct ScriptingMethod;  // a managed method, owned by the scripting bridge
typedef ScriptingClass* ScriptingClassPtr;
typedef ScriptingMethod* ScriptingMethodPtr;

struct ScriptingHooks
{
    // The class named by assembly, namespace and class name, or null.
    ScriptingClassPtr (*findClass)(const char* assemblyName, const char* nameSpace, const char* className) = nullptr;
    // The class's method of that name with parameterCount parameters (-1: any), or null.
    ScriptingMethodPtr (*findMethod)(ScriptingClassPtr klass, const char* methodName, int parameterCount) = nullptr;
    // Calls a static method with no arguments and no target. A managed exception is logged
    // with its managed stack by the invocation and goes no further.
    void (*invokeStaticMethod)(ScriptingMethodPtr method) = nullptr;
};

// The process table; every entry null until the scripting bridge fills it.
ScriptingHooks& GetScriptingHooks();
