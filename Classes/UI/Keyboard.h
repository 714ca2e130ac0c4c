#pragma once
// [SECTION] The on-screen keyboard's delegate (first cut): created once at launch; showing
// and hiding are counted, as this host has no keyboard.

class KeyboardDelegate
{
public:
    // Creates the delegate once; a second call is an assertion failure.
    static void Initialize();
    static KeyboardDelegate* Instance();  // null before Initialize
    static void Destroy();                // tests
    void show() { ++m_Shows; }
    void hide() { ++m_Hides; }
    int showCount() const { return m_Shows; }
    int hideCount() const { return m_Hides; }
    // Around an interface rotation (first cut: counted; no keyboard is shown to move).
    void StartReorientation() { ++m_Reorientations; m_Reorienting = true; }
    void FinishReorientation() { m_Reorienting = false; }
    int reorientationCount() const { return m_Reorientations; }
    bool isReorienting() const { return m_Reorienting; }

private:
    int m_Shows = 0;
    int m_Hides = 0;
    int m_Reorientations = 0;
    bool m_Reorienting = false;
};

// A script's pending show request: shown and cleared (the repaint's step).
void ShowPendingKeyboard();
// Hides the keyboard when the delegate exists.
void HostKeyboardHide();
// Tests and scripts: a show request waits for the next repaint.
void RequestKeyboardShow();
