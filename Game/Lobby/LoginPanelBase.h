#pragma once
// [SECTION] LoginPanelBase: the base of the sign-in screen's logic behaviour (a ScreenBase).
//   - get_View: the paired controller when it is the sign-in screen's (LoginController),
//     cast once and looked up again after the cached one was destroyed.
//   - Prepare: the notice popup (placed when no live one exists) and the UI service exist
//     afterwards.
//   - Awake, Start, OnDestroy: empty; the screen calls them first in its own.
//   - OnClick (an item of the game's UI; anything else is a cast error): the two sign-in kinds
//     (100, 200: SavedLogin.TryAutoSignIn), the web link, the prompt with the root's
//     indicator; true when it took the click. An item without a name takes none.
//   - OnToggle: the remember-password toggle stores 1 or 0 under its preference key and, when
//     switched off, empties the saved-password file. Always false: the subclass goes on.

#include "Game/Common/PanelBase.h"

namespace game
{
    class LoginController;

    class LoginPanelBase : public ScreenBase
    {
        QUORAX_CLASS(LoginPanelBase, "", "LoginPanelBase", ScreenBase)

    public:
        LoginPanelBase() {}
        Ref<LoginController> get_View();
        void Prepare();
        void Awake() {}
        void Start() {}
        void OnDestroy() {}
        bool OnClick(Ref<System::Object> button);
        bool OnToggle(Ref<System::Object> toggle, bool on);
        // The first part of an item's name ("" when it has none).
        static Ref<System::String> ItemName(Ref<UiItem> item, int32_t part);

    private:
        Ref<LoginController> cachedView;
    };
}
