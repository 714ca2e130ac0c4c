#pragma once
// [SECTION] The controls the managed GUI class draws natively: label, button and toggle.
// Each acts on the current event of the state (a button and a toggle take the mouse on a
// press inside their rect and are clicked by the release inside, or by Space while they
// have keyboard focus); a click sets the state's changed flag. Main thread only.

struct GUIContent;
struct GUIState;
struct GUIStyle;
struct Rectf;

namespace IMGUI
{
    enum { kButtonHint = 2001146706 };

    // Draws in a repaint only; the tooltip is recorded when the mouse is over the label.
    void DoLabel(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style);
    // True when clicked.
    bool DoButton(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style);
    // The value, inverted when clicked.
    bool DoToggle(GUIState& state, const Rectf& rect, int controlID, bool value, const GUIContent& content,
                  const GUIStyle& style);
}
