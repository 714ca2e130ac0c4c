/*
 * Reads a managed content object field by field into one of two static records and returns a
 * reference to it. Both records share Fill and one cached set of field offsets. The text and
 * tooltip are pointers into the managed strings, not copies, so a result must be used up before
 * the next conversion into the same record.
 */
#include "Runtime/Text/ScriptBindings/GUIContentArgument.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Scripting/Bindings/BindingConventions.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Text/GUIStyle.h"

namespace
{
    GUIContent s_Temp;
    GUIContent s_PrefixTemp;

    // The managed content's field offsets, found by name for its class once.
    struct ContentLayout
    {
        // Null at first, so the first content converted triggers the lookup.
        ScriptingClassPtr klass = nullptr;
        int32_t text = -1, image = -1, tooltip = -1;
    };
    ContentLayout s_Layout;

    int32_t OffsetOf(ScriptingClassPtr klass, const char* name)
    {
        ScriptingFieldPtr field = ScriptingClassGetField(klass, name);
        return field != nullptr ? ScriptingFieldGetOffset(field) : -1;
    }

    // Offsets count bytes from the start of the object. A field the class lacks has offset -1 and
    // reads as null instead of touching memory before the object.
    ScriptingObjectPtr FieldAt(ScriptingObjectPtr object, int32_t offset)
    {
        return offset >= 0 ? *reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<char*>(object) + offset) : nullptr;
    }

    GUIContent& Fill(GUIContent& out, ScriptingObjectPtr content)
    {
        // Clears what the previous call left, so a null content returns an empty record.
        out = GUIContent();
        if (content == nullptr)
        {
            WarningString("GUIContent is null. Use GUIContent.none.");
            return out;
        }
        ScriptingClassPtr klass = ScriptingObjectGetClass(content);
        // Only the last class is remembered; a content of another class looks up all three offsets
        // again.
        if (klass != s_Layout.klass)
        {
            s_Layout.klass = klass;
            s_Layout.text = OffsetOf(klass, "m_Text");
            s_Layout.image = OffsetOf(klass, "m_Image");
            s_Layout.tooltip = OffsetOf(klass, "m_Tooltip");
        }
        ScriptingStringPtr text = reinterpret_cast<ScriptingStringPtr>(FieldAt(content, s_Layout.text));
        ScriptingStringPtr tooltip = reinterpret_cast<ScriptingStringPtr>(FieldAt(content, s_Layout.tooltip));
        out.text = reinterpret_cast<const char16_t*>(ScriptingStringGetChars(text));
        out.textLength = ScriptingStringGetLength(text);
        out.tooltip = reinterpret_cast<const char16_t*>(ScriptingStringGetChars(tooltip));
        out.tooltipLength = ScriptingStringGetLength(tooltip);
        out.image = ScriptingWrapperGetInstanceID(FieldAt(content, s_Layout.image));
        return out;
    }
}

GUIContent& ScriptingGUIContentToTemp(ScriptingObjectPtr content) { return Fill(s_Temp, content); }
GUIContent& ScriptingGUIContentToPrefixTemp(ScriptingObjectPtr content) { return Fill(s_PrefixTemp, content); }
