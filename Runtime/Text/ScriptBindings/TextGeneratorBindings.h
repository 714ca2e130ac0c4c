#pragma once
// Internal calls of MorvaEngine.TextGenerator, a pointer wrapper owning one
// TextRenderingPrivate::TextGeneratorData: the layout of a text and its vertex, character and
// line records. A receiver without its data raises System.NullReferenceException "GetRef".
#include "Runtime/Scripting/Bindings/BindingConventions.h"

struct ColorRGBAf;
struct Rectf;

namespace TextGeneratorBindings
{
    // A second Init frees the data the wrapper held first.
    void Init(ScriptingObjectPtr self);
    // Nothing for a null wrapper or one without data.
    void Dispose_cpp(ScriptingObjectPtr self);
    // The text laid out in the font with the settings; the colour's components clamped to
    // 0..1, times 255 and rounded. The populated flag; error carries the generator's bits.
    ScriptingBool INTERNAL_CALL_Populate_Internal_cpp(ScriptingObjectPtr self, ScriptingStringPtr text, ScriptingObjectPtr font,
                                                      const ColorRGBAf* color, int32_t fontSize, float scaleFactor,
                                                      float lineSpacing, int32_t fontStyle, ScriptingBool richText,
                                                      ScriptingBool resizeTextForBestFit, int32_t resizeTextMinSize,
                                                      int32_t resizeTextMaxSize, int32_t verticalOverflow,
                                                      int32_t horizontalOverflow, ScriptingBool updateBounds, int32_t textAnchor,
                                                      float extentsX, float extentsY, float pivotX, float pivotY,
                                                      ScriptingBool generateOutOfBounds, ScriptingBool alignByGeometry,
                                                      uint32_t* error);
    void INTERNAL_get_rectExtents(ScriptingObjectPtr self, Rectf* value);
    // 0 until populated.
    int32_t get_characterCount(ScriptingObjectPtr self);
    int32_t get_lineCount(ScriptingObjectPtr self);
    // The records into a results list, populated or not. A null list raises
    // System.ArgumentException before the receiver is looked at.
    void GetVerticesInternal(ScriptingObjectPtr self, ScriptingObjectPtr vertices);
    void GetCharactersInternal(ScriptingObjectPtr self, ScriptingObjectPtr characters);
    void GetLinesInternal(ScriptingObjectPtr self, ScriptingObjectPtr lines);
}
