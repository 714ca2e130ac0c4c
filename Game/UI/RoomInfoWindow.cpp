/*
 * Decides from the current scene whether an information record has to be opened, fills the
 * window's text and answers its clicks. CheckOpen only asks the store to open a record; ShowText,
 * run on an instance, puts that instance's panel in the static current, which the static Close
 * works on. Until ShowText has run, Close therefore does nothing. The static lastRoomKind is
 * shared by all instances and keeps CheckOpen from opening one kind twice in a row.
 */
#include "Game/UI/RoomInfoWindow.h"

#include "Game/Requests/RequestApi.h"
#include "Game/Requests/RoomInfoStore.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    using MorvaEngine::Debug;

    namespace
    {
        constexpr const char* kLobbyOpen = "RoomInfoWindow: lobby information";
        constexpr const char* kRoomKind = "RoomInfoWindow: room kind ";
        constexpr const char* kRoomOpen = "RoomInfoWindow: room information";

        Ref<String> Literal(const char* utf8) { return Ref<String>(QuoraxStringNew(utf8)); }
    }

    // Starting at -1 lets a current kind of 0 count as a change on the first check.
    void RoomInfoWindow::StaticConstructor() { lastRoomKind = -1; }

    Ref<PanelBase> RoomInfoWindow::get_Current()
    {
        TypeInit<RoomInfoWindow>();
        return current;
    }

    int32_t RoomInfoWindow::get_LastRoomKind()
    {
        TypeInit<RoomInfoWindow>();
        return lastRoomKind;
    }

    void RoomInfoWindow::Close()
    {
        TypeInit<RoomInfoWindow>();
        if (current.Get() == nullptr)
            return;
        current->PanelBase::Close();
        // Dropping the reference makes a second Close return at the null test.
        current = nullptr;
    }

    void RoomInfoWindow::CheckOpen()
    {
        TypeInit<RoomInfoWindow>();
        Ref<RequestApi> api = RequestApi::get_Instance();
        const int32_t scene = api->get_SceneIndex();
        if (scene == 1)
        {
            // This branch leaves lastRoomKind alone, so coming back from the lobby to the same
            // kind opens nothing.
            if (api->get_PreviousScene() == 0)
            {
                RoomInfoStore::get_Instance()->Open(kLobbyRecord);
                Debug::Log(Literal(kLobbyOpen));
            }
            return;
        }
        if (scene != 2 || !api->HasRoomList() || api->currentRoomKind == lastRoomKind)
            return;
        const int32_t kind = api->currentRoomKind;
        Ref<RoomEntry> entry = api->FindRoomEntryByKind(kind);
        Debug::Log(String::Concat(Literal(kRoomKind), System::ToString(kind)));
        // Returning here keeps the old lastRoomKind: after kind 3 opened, a kind 5 without
        // information is looked up and logged on each call, and going back to 3 opens nothing.
        if (entry.Get() == nullptr || entry->showInfo != 1)
            return;
        Debug::Log(Literal(kRoomOpen));
        RoomInfoStore::get_Instance()->Open(kind);
        lastRoomKind = kind;
    }

    void RoomInfoWindow::ShowText()
    {
        TypeInit<RoomInfoWindow>();
        current = panelHost;
        Ref<TextPartsRecord> description;
        if (panelHost.Get() != nullptr && panelHost->Record.Get() != nullptr)
            description = As<TextPartsRecord>(panelHost->Record->Payload);
        // A missing or differently typed payload clears the text, so none from an earlier opening
        // remains.
        infoText->set_text(description.Get() != nullptr ? description->GetPart0() : String::Empty());
    }

    void RoomInfoWindow::OnClick(Ref<TextPartsRecord> click)
    {
        if (click.Get() == nullptr || click->parts.Get() == nullptr || click->parts->get_Length() == 0 || click->parts->at(0).Get() == nullptr)
            return;
        const Ref<String> action = click->parts->at(0);
        if (action == Literal(kConfirmAction))
        {
            // The toggle matters only on confirming; the close action never saves a dismissal.
            if (dontShowToggle->get_isOn())
                RoomInfoStore::get_Instance()->SaveDismissed();
            Close();
        }
        else if (action == Literal(kCloseAction))
            Close();
    }
}

QUORAX_REGISTER(game::RoomInfoWindow, game::kGameImage)
{
    QUORAX_FIELD(panelHost);
    QUORAX_FIELD(dontShowToggle);
    QUORAX_FIELD(infoText);
    QUORAX_FIELD(current, QUORAX_PRIVATE);
    QUORAX_FIELD(lastRoomKind, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Close);
    QUORAX_METHOD(CheckOpen);
    QUORAX_METHOD(ShowText);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(get_Current);
    QUORAX_METHOD(get_LastRoomKind);
}
