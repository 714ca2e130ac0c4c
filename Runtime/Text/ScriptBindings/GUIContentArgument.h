#pragma once
// [SECTION] Managed GUI contents handed to the immediate-mode GUI.
// A managed MorvaEngine.GUIContent becomes the engine's one temporary GUIContent for the
// length of a call: views of its text and tooltip (the managed strings stay alive on the
// caller's stack and never move) and its image's instance ID. A null content is empty, with
// the warning "GUIContent is null. Use GUIContent.none.".
// Main thread only: every call overwrites the same record.

#include "Runtime/Scripting/ScriptingTypes.h"

struct GUIContent;

GUIContent& ScriptingGUIContentToTemp(ScriptingObjectPtr content);
// A second record for prefix labels, which draw while the first one is in use.
GUIContent& ScriptingGUIContentToPrefixTemp(ScriptingObjectPtr content);
