#pragma once
// [SECTION] TablePanel: the card tables' table panel, the table chat panel under the names
// the card table views call. OnClick and OnPanelClick are its click and binding dispatch
// (both answer false, so the view's own dispatch runs), AddChatLine its chat-log line. The
// views read its fields by role: the avatar renderers (hiddenRenderers), the three-player
// object (panelA), the voice prefix (optionText), the auto-play flag and its running routine
// (statusFlag, statusRoutine; switching auto play off stops the routine), the detail flag
// (viewFlag: the table's first camera view), the phrase dictionary and the leave delegate
// (exitAction).

#include "Game/UI/TableChatPanel.h"

namespace game
{
    class TablePanel final : public TableChatPanel
    {
        QUORAX_CLASS(TablePanel, "", "TablePanel", TableChatPanel)

    public:
        TablePanel() {}
        bool OnClick(Ref<UiItem> item) { return OnItemClick(item); }
        bool OnPanelClick(Ref<UiItem> item) { return OnBindItem(item); }
        void AddChatLine(Ref<System::String> line) { ShowMessage(line); }
    };
}
