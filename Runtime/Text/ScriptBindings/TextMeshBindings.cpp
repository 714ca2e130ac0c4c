/*
 * Hands the managed string to the native text mesh as a core::string built from pointer and
 * length, not from a search for the terminator.
 */
#include "Runtime/Text/ScriptBindings/TextMeshBindings.h"

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Text/TextMesh.h"

namespace TextMeshBindings
{
    void set_text(ScriptingObjectPtr self, ScriptingStringPtr value)
    {
        TextRenderingPrivate::TextMesh& mesh = *ScriptingObjectToNative<TextRenderingPrivate::TextMesh>(self);
        ScriptingStringArgument text(value);
        mesh.SetText(core::string(text.c_str(), text.size()));
    }
}
