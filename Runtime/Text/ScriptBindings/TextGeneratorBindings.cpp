/*
 * Connects a managed text generator to its native data: Init creates the data, Populate fills it
 * from one block of settings, the getters read the result and Dispose_cpp frees it. The record
 * getters share FillFrom, which copies one of the data's arrays into a managed list. The methods
 * keep no state outside the wrapper's cached pointer.
 */
#include "Runtime/Text/ScriptBindings/TextGeneratorBindings.h"

#include <math.h>

#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGeneratorState.h"

using TextRenderingPrivate::TextGeneratorData;

namespace
{
    TextGeneratorData& Data(ScriptingObjectPtr self) { return *ScriptingPointerWrapperToNative<TextGeneratorData>(self); }

    // 0..1 (NaN 0), times 255, rounded.
    uint8_t ColorByte(float c)
    {
        // NaN fails the first comparison and so ends as 0 before it can reach lroundf. Halves
        // round away from zero: 0.5 gives 127.5 and then 128, while 2.0 is clamped to 1 and gives
        // 255.
        const float clamped = c > 0.0f ? (c < 1.0f ? c : 1.0f) : 0.0f;
        return (uint8_t)lroundf(clamped * 255.0f);
    }

    ScriptingClassPtr TextClass(ScriptingClassPtr TextManagedClassLookup::*row)
    {
        // The member pointer chooses which class of the lookup is meant. Without a lookup the
        // class is null, and FillFrom passes that null on.
        const TextManagedClassLookup* text = GetTextManagedClassLookup();
        return text != nullptr ? text->*row : nullptr;
    }

    // The list is checked before the receiver.
    template<class T>
    void FillFrom(ScriptingObjectPtr self, ScriptingObjectPtr list, ScriptingClassPtr TextManagedClassLookup::*row,
                  dynamic_array<T> TextGeneratorData::*records)
    {
        if (list == nullptr)
            RaiseArgumentException("%s", kResultsListNullMessage);
        const dynamic_array<T>& from = Data(self).*records;
        // The records go over as raw memory with sizeof(T) as the size of one, so a change to a
        // record's layout also concerns the managed struct it is copied to.
        FillResultsList(list, TextClass(row), sizeof(T), from.data(), (int32_t)from.size());
    }
}

namespace TextGeneratorBindings
{
    void Init(ScriptingObjectPtr self)
    {
        ScriptingNullCheck(self);
        // The new data is in the wrapper before the old is freed, so the wrapper does not point at
        // freed data in between. On a first Init previous is null, and that null is passed to the
        // dispose call as well.
        TextGeneratorData* previous = static_cast<TextGeneratorData*>(GetCachedNativePointer(self));
        SetCachedNativePointer(self, TextRenderingPrivate::CreateTextGeneratorData());
        TextRenderingPrivate::DisposeTextGeneratorData(previous);
    }

    void Dispose_cpp(ScriptingObjectPtr self)
    {
        if (self == nullptr)
            return;
        TextGeneratorData* data = static_cast<TextGeneratorData*>(GetCachedNativePointer(self));
        if (data == nullptr)
            return;
        // Cleared before the data is freed; a second call then finds null and returns above.
        SetCachedNativePointer(self, nullptr);
        TextRenderingPrivate::DisposeTextGeneratorData(data);
    }

    ScriptingBool INTERNAL_CALL_Populate_Internal_cpp(ScriptingObjectPtr self, ScriptingStringPtr text, ScriptingObjectPtr font,
                                                      const ColorRGBAf* color, int32_t fontSize, float scaleFactor,
                                                      float lineSpacing, int32_t fontStyle, ScriptingBool richText,
                                                      ScriptingBool resizeTextForBestFit, int32_t resizeTextMinSize,
                                                      int32_t resizeTextMaxSize, int32_t verticalOverflow,
                                                      int32_t horizontalOverflow, ScriptingBool updateBounds, int32_t textAnchor,
                                                      float extentsX, float extentsY, float pivotX, float pivotY,
                                                      ScriptingBool generateOutOfBounds, ScriptingBool alignByGeometry,
                                                      uint32_t* error)
    {
        TextGeneratorData& data = Data(self);
        TextRenderingPrivate::PopulateSettings settings;
        // The characters are read in place from the managed string and travel with an explicit
        // length, so the settings are meant for this one call and not for keeping.
        settings.text = reinterpret_cast<const char16_t*>(ScriptingStringGetChars(text));
        settings.length = ScriptingStringGetLength(text);
        settings.font = ScriptingOptionalObjectToNative<TextRendering::Font>(font);
        settings.color = ColorRGBA32(ColorByte(color->r), ColorByte(color->g), ColorByte(color->b), ColorByte(color->a));
        settings.fontSize = fontSize;
        settings.scaleFactor = scaleFactor;
        settings.lineSpacing = lineSpacing;
        settings.fontStyle = fontStyle;
        settings.richText = ScriptingBoolToNative(richText);
        settings.resizeTextForBestFit = ScriptingBoolToNative(resizeTextForBestFit);
        settings.resizeTextMinSize = resizeTextMinSize;
        settings.resizeTextMaxSize = resizeTextMaxSize;
        settings.verticalOverflow = verticalOverflow;
        settings.horizontalOverflow = horizontalOverflow;
        settings.updateBounds = ScriptingBoolToNative(updateBounds);
        settings.textAnchor = textAnchor;
        settings.extents = Vector2f(extentsX, extentsY);
        settings.pivot = Vector2f(pivotX, pivotY);
        settings.generateOutOfBounds = ScriptingBoolToNative(generateOutOfBounds);
        settings.alignByGeometry = ScriptingBoolToNative(alignByGeometry);
        // The generator writes to a local word, which lets the caller pass a null error pointer.
        // The word is handed out whether or not the text was populated.
        uint32_t errorWord = 0;
        const bool populated = TextRenderingPrivate::PopulateTextGenerator(data, settings, errorWord);
        if (error != nullptr)
            *error = errorWord;
        return ScriptingBoolFromNative(populated);
    }

    void INTERNAL_get_rectExtents(ScriptingObjectPtr self, Rectf* value)
    {
        *value = TextRenderingPrivate::GetTextGeneratorRectExtents(Data(self));
    }

    int32_t get_characterCount(ScriptingObjectPtr self) { return TextRenderingPrivate::GetTextGeneratorCharacterCount(Data(self)); }
    int32_t get_lineCount(ScriptingObjectPtr self) { return TextRenderingPrivate::GetTextGeneratorLineCount(Data(self)); }

    void GetVerticesInternal(ScriptingObjectPtr self, ScriptingObjectPtr vertices)
    {
        // The class and the array are chosen separately here. T comes from the array alone, so the
        // compiler does not notice a class that belongs to other records.
        FillFrom(self, vertices, &TextManagedClassLookup::uiVertex, &TextGeneratorData::vertices);
    }

    void GetCharactersInternal(ScriptingObjectPtr self, ScriptingObjectPtr characters)
    {
        FillFrom(self, characters, &TextManagedClassLookup::uiCharInfo, &TextGeneratorData::characters);
    }

    void GetLinesInternal(ScriptingObjectPtr self, ScriptingObjectPtr lines)
    {
        FillFrom(self, lines, &TextManagedClassLookup::uiLineInfo, &TextGeneratorData::lines);
    }
}
