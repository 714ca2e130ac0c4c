#pragma once
// [SECTION] UiHooks: five optional handlers of UI events, each followed by the program's own
// reaction to the element or message box that raised it. A handler that throws stops there.
//   - OnClick (item, argument): clickHandler; the service item opens the service address.
//   - OnText (item, text): textHandler; an item whose first parameter is tag A or B stores
//     the text in the request API's text A or B.
//   - OnEvent, OnValue: the handler only; the element must be a UiItem (invalid-cast error).
//   - OnDialogResult (box, button): dialogHandler, then the action of the box's key (the
//     K0-K18 table of AppTexts.h, built once into a dictionary; an unknown or null key does
//     nothing more). Button 0 is the first button. Of note: K0/K1 log the box (a box without
//     arguments ends after the first line: the index error); K4's first argument must be a
//     boxed int; K3's second button opens its first argument only when it is a text that
//     starts with "http://" or "https://" (anything else is logged and left: a box's
//     argument is outside input, never a scheme the system would hand to another program).
// Main thread only.

#include "Game/GameImages.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections::Generic
    {
        template<class K, class V> class Dictionary;
    }
}

namespace MorvaEngine
{
    class Component;
    class GameObject;
}

namespace game
{
    class UiItem;
    class MessageBoxArgs;

    class UiHooks final : public System::Object
    {
        QUORAX_CLASS(UiHooks, "", "UiHooks", System::Object)

    public:
        using StringRef = Ref<System::String>;
        using ObjectRef = Ref<System::Object>;
        using ItemHandler = System::Action<Ref<UiItem>, ObjectRef>;
        using TextHandler = System::Action<Ref<UiItem>, StringRef>;
        using ValueHandler = System::Action<Ref<UiItem>, float>;
        using DialogHandler = System::Action<Ref<MessageBoxArgs>, int32_t>;
        using KeyTable = System::Collections::Generic::Dictionary<StringRef, int32_t>;
        static constexpr int32_t kFirstButton = 0;
        static constexpr int32_t kSecondButton = 1;
        static constexpr int32_t kOtherTopScene = 6;
        static constexpr int32_t kOtherTopSceneRoom = 4;  // K4's argument that means scene 6
        static constexpr int32_t kLobbyScene = 1;
        static constexpr int32_t kTextPrefabKind = 3;
        static constexpr int32_t kFormSubmitCode = 2;
        static constexpr int32_t kDailyCheckCode = 100;
        static constexpr int32_t kNoResultReply = 60043;
        static constexpr int32_t kDailyCheckRequest = 60040;

        UiHooks() {}
        void OnClick(Ref<UiItem> item, ObjectRef argument);
        void OnText(Ref<UiItem> item, StringRef text);
        void OnEvent(ObjectRef element, ObjectRef argument);
        void OnValue(ObjectRef element, float value);
        void OnDialogResult(Ref<MessageBoxArgs> box, int32_t button);
        static Ref<MorvaEngine::GameObject> GameObjectOf(Ref<MorvaEngine::Component> component);
        // The key's index in the K0-K18 table, -1 for none.
        static int32_t KeyIndex(StringRef key);
        // True for a text that starts with "http://" or "https://".
        static bool IsWebAddress(StringRef text);

        Ref<ItemHandler> clickHandler;
        Ref<TextHandler> textHandler;
        Ref<ItemHandler> eventHandler;
        Ref<ValueHandler> valueHandler;
        Ref<DialogHandler> dialogHandler;

    private:
        static inline Ref<KeyTable> s_Keys;
    };
}
