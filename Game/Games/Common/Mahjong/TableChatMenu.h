#pragma once
// [SECTION] TableChatMenu: the tile tables' chat and menu plug-in (named apart from the UI's
// TableChatPanel, the panel every table view owns): a text input with its send item, the quick-phrase list, the menu sub-panel, the leave item and a one-time hint
// whose dismissal is kept in the hint file (persistent data path + kHintFile, one line
// "key=value" with kHintOn or kHintOff). The click hook resolves the item's first name part
// through a table of thirteen names built once (kChatMenuNames, in action order).
//   - SendTypedChat: an empty text shows the empty notice; a text holding a forbidden
//     substring anywhere (ordinal) shows the refusal notice; neither sends anything.
//   - Start: a hint file that cannot be loaded leaves hintEnabled false and the file as it
//     is; a hint value that is neither on nor off is rewritten on. The first delayed start
//     event shows the hint, the second its extra part; the seated-state change of the tile
//     game hides the info panel, the table's static notice the hint's extra part. Destroy
//     unsubscribes them.
//   - The info item shows infoPanel and, when it is a TableInfoPanel, hands it the board's
//     round codes, whose first element it shows.
// ChatHint: one element of the hint holder; the extra part's Show and Hide have no body here.
// TableInfoPanel: the menu's info panel: the first element of the record it is handed as
// decimal text; no record or an empty one shows an empty text.
// Main thread only.

#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Platform/ClassLibrary/Action.h"

namespace MorvaEngine::UI
{
    class InputField;
    class Text;
}

namespace game
{
    class ConfigTable;
    class ListView;
    class ScrollingTextList;
}

namespace game
{
    class ChatHint : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ChatHint, "", "ChatHint", MorvaEngine::ManagedBehaviour)

    public:
        ChatHint() {}
        virtual void Show() {}
        virtual void Hide() {}
    };

    class TableInfoPanel : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TableInfoPanel, "", "TableInfoPanel", MorvaEngine::ManagedBehaviour)

    public:
        TableInfoPanel() {}
        void Show(Ref<Array<int32_t>> record);

        Ref<MorvaEngine::UI::Text> text;
    };

    class TableChatMenu : public TableUiPlugin
    {
        QUORAX_CLASS(TableChatMenu, "", "TableChatMenu", TableUiPlugin)

    public:
        enum ClickAction : int32_t
        {
            kSend,
            kMenu,
            kLeave,
            kRequest12,
            kTableOperation,
            kPanelSwitch,
            kPhrases,
            kDelayedAction,
            kInfo,
            kPhraseItem,
            kClosePhrases,
            kChatLog,
            kHintDone,
            kClickActionCount,
        };
        static constexpr int32_t kQuickRequest = 12;
        static constexpr int32_t kFromChatPanel = 1;  // the request's third element

        TableChatMenu();
        void Start();      // engine message
        void OnDestroy();  // engine message
        bool OnItemClick(Ref<UiItem> item) override;

        bool get_InputEnabled() { return inputEnabled; }
        void set_InputEnabled(bool value);
        void SendTypedChat();
        void HideSubPanels();
        void AddChatLine(Ref<System::String> line);
        void ShowHint();
        void HideHint();
        void ShowHintExtra();
        void HideHintExtra();
        void HideInfo();
        virtual void OnHintShown() {}
        virtual void OnHintHidden() {}
        Ref<System::String> GetHintPath();

        Ref<MorvaEngine::Component> infoPanel;
        Ref<MorvaEngine::GameObject> phrasePanel;
        Ref<ListView> phraseList;
        Ref<MorvaEngine::UI::InputField> inputField;
        Ref<MorvaEngine::GameObject> hintRoot;
        bool inputEnabled;
        Ref<MorvaEngine::GameObject> inputPlaceholder;
        Ref<ScrollingTextList> chatLog;
        bool hintEnabled;
        Ref<ConfigTable> hintFile;

    private:
        Ref<ChatHint> HintAt(int32_t index);  // null unless the holder has two elements
        void TogglePhrases();
        void Subscribe(bool on);

        Ref<System::Action<>> firstHandler;
        Ref<System::Action<>> secondHandler;
        Ref<System::Action<>> seatedHandler;
        Ref<System::Action<>> tableHandler;
    };
}
