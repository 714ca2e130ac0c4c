/*
 * Builds a default style; the eight states and clipOffset are left to their own in-class
 * initializers.
 */
#include "Runtime/Text/GUIStyle.h"

GUIStyle::GUIStyle()
    : m_Name(kMemString), m_Font(0), m_Alignment(0), m_WordWrap(false), m_RichText(true), m_TextClipping(0),
      m_ImagePosition(0), m_ContentOffset(0.0f, 0.0f), m_FixedWidth(0.0f), m_FixedHeight(0.0f), m_FontSize(0),
      m_FontStyle(0), m_StretchWidth(true), m_StretchHeight(false)
{
}
