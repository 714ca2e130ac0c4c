#pragma once
// [SECTION] The enumerations of text layout that the text generator, text meshes and GUI
// styles share: anchors (0 upper left to 8 lower right, row by row), styles, wrap modes.

#include "Managed/Api/ApiCommon.h"

namespace MorvaEngine
{
    enum class TextAnchor : int32_t
    {
        UpperLeft = 0,
        UpperCenter = 1,
        UpperRight = 2,
        MiddleLeft = 3,
        MiddleCenter = 4,
        MiddleRight = 5,
        LowerLeft = 6,
        LowerCenter = 7,
        LowerRight = 8,
    };  // other codes pass through unchanged
    QUORAX_ENUM(TextAnchor, "MorvaEngine", "TextAnchor")
    enum class FontStyle : int32_t { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
    QUORAX_ENUM(FontStyle, "MorvaEngine", "FontStyle")
    enum class HorizontalWrapMode : int32_t { Wrap = 0, Overflow = 1 };
    QUORAX_ENUM(HorizontalWrapMode, "MorvaEngine", "HorizontalWrapMode")
    enum class VerticalWrapMode : int32_t { Truncate = 0, Overflow = 1 };
    QUORAX_ENUM(VerticalWrapMode, "MorvaEngine", "VerticalWrapMode")
}
