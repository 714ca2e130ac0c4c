// The table's settings file: its path, reading with the defaults as the fallback, writing;
// the view style and the room restart check.
#include "Game/Games/Common/Mahjong/MahjongTable.h"

#include "Game/Common/ConfigTable.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Game/Games/Common/CameraRig.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/UI/Widgets/Image.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/Common/Mahjong/TableSupport.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Requests/TableSettings.h"
#include "Managed/Api/Application/Application.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"
#include "Platform/ClassLibrary/StringBuilder.h"

namespace game
{
    using System::String;
    using namespace table_texts;

    namespace mahjong_table_settings
    {
        constexpr int32_t kReadText = 1;
        // The order is the layout of the settings line, shared by LoadSettings and SaveSettings.
        // If it changes, settingsVersion has to change too, or existing files would be read into
        // the wrong fields.
        enum SettingsPart : int32_t
        {
            kVersionPart,
            kFirstPart,
            kSecondPart,
            kThirdPart,
            kViewStylePart,
        };

        bool IsNameChar(char16_t c)
        {
            return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
        }

        // The name text joins a path: only letters, digits, "_" and "-" stay.
        Ref<String> SafeName(Ref<String> name)
        {
            if (name.Get() == nullptr)
                return String::Empty();
            Ref<System::Text::StringBuilder> kept = New<System::Text::StringBuilder>();
            for (int32_t i = 0; i < name->get_Length(); ++i)
                if (IsNameChar(name->get_Chars(i)))
                    kept->Append(name->get_Chars(i));
            return kept->ToString();
        }

        // Writes the same texts that IsTrueText compares with, so the two must stay in step.
        Ref<String> SwitchText(bool on) { return TableText(on ? kTrueText : kFalseText); }

        // The comparison is exact: any text other than kTrueText counts as false instead of
        // raising.
        bool IsTrueText(Ref<Array<Ref<String>>> parts, int32_t index)
        {
            // A missing part raises, as a short line is a broken file.
            return String::op_Equality(parts->at(index), TableText(kTrueText));
        }
    }

    using namespace mahjong_table_settings;

    // Builds a new object on each call, so later changes to the table's settings cannot alter the
    // defaults.
    Ref<TableSettings> MahjongTable::DefaultSettings()
    {
        Ref<TableSettings> defaults = New<TableSettings>();
        defaults->firstSwitch = true;
        defaults->secondSwitch = false;
        defaults->thirdSwitch = true;
        defaults->viewStyle = 1;
        return defaults;
    }

    Ref<String> MahjongTable::GetSettingsPath()
    {
        // Nothing is inserted between the three pieces, so kSettingsFile has to bring any path
        // separator itself. The table's name comes last, which gives tables with different names
        // their own files.
        return String::Concat(MorvaEngine::Application::get_persistentDataPath(), TableText(kSettingsFile), SafeName(SeatUtil::get_tableText()));
    }

    // Leaves settings filled on every handled path: from the file when it is complete and current,
    // otherwise from the defaults. Falling back does not write the file; that happens only in
    // SaveSettings.
    void MahjongTable::LoadSettings()
    {
        Ref<String> text;
        try
        {
            Ref<LoadResult> file = BaseFun::ReadFile(GetSettingsPath(), kReadText);
            if (file.Get() != nullptr)
                text = file->text;
        }
        catch (const QuoraxExceptionWrapper&)
        {
            // A failed read is treated like a missing file, so it ends in the defaults below.
            text = nullptr;
        }
        if (String::IsNullOrEmpty(text))
        {
            LevelLog::Info(String::Format(TableText(kSettingsMissingFormat), MorvaEngine::Application::get_persistentDataPath(),
                                          TableText(kSettingsFile), SafeName(SeatUtil::get_tableText())));
            settings = DefaultSettings();
            return;
        }
        try
        {
            Ref<Array<Ref<String>>> parts = text->Split(static_cast<char16_t>(kPartSeparator[0]));
            // The version is checked before the other parts because a different version may order
            // them differently. A version that is not a number raises and is handled as a broken
            // file.
            if (System::Parse<int32_t>(parts->at(kVersionPart)) != settingsVersion)
            {
                settings = DefaultSettings();
                return;
            }
            // Filled as a separate object and assigned only at the end, so a line that breaks off
            // midway never leaves settings half read.
            Ref<TableSettings> read = New<TableSettings>();
            read->firstSwitch = IsTrueText(parts, kFirstPart);
            read->secondSwitch = IsTrueText(parts, kSecondPart);
            read->thirdSwitch = IsTrueText(parts, kThirdPart);
            read->viewStyle = IsTrueText(parts, kViewStylePart) ? 1 : 0;
            settings = read;
        }
        catch (const QuoraxExceptionWrapper& raised)
        {
            LevelLog::Info(String::Concat(TableText(kSettingsBrokenLog), raised.Exception()->get_Message()));
            settings = DefaultSettings();
        }
    }

    // Loads on first use and then returns the same shared object, so a change made through it is
    // seen by later callers without a new read.
    Ref<TableSettings> MahjongTable::GetSettings()
    {
        if (settings.Get() == nullptr)
            LoadSettings();
        return settings;
    }

    // Going through GetSettings means that a save before the first read writes the loaded or
    // default values rather than failing on null.
    void MahjongTable::SaveSettings()
    {
        Ref<TableSettings> current = GetSettings();
        Ref<String> separator = TableText(kPartSeparator);
        Ref<Array<Ref<String>>> parts = Array<Ref<String>>::New(5);
        parts->at(kVersionPart) = ToText(settingsVersion);
        parts->at(kFirstPart) = SwitchText(current->firstSwitch);
        parts->at(kSecondPart) = SwitchText(current->secondSwitch);
        parts->at(kThirdPart) = SwitchText(current->thirdSwitch);
        // The style is stored as a switch, so any nonzero style comes back as 1 on the next load.
        parts->at(kViewStylePart) = SwitchText(current->viewStyle != 0);
        BaseFun::WriteFile(GetSettingsPath(), String::Join(separator, parts));
        // A second array for the log alone, with booleans in the platform's text form instead of
        // the file's.
        Ref<Array<Ref<String>>> values = Array<Ref<String>>::New(5);
        values->at(kVersionPart) = ToText(settingsVersion);
        values->at(kFirstPart) = System::ToString(current->firstSwitch);
        values->at(kSecondPart) = System::ToString(current->secondSwitch);
        values->at(kThirdPart) = System::ToString(current->thirdSwitch);
        values->at(kViewStylePart) = System::ToString(current->viewStyle != 0);
        LevelLog::Info(String::Concat(TableText(kSettingsSavedLog), String::Join(TableText(kLogSeparator), values)));
    }

    // [SECTION] The view style
    void MahjongTable::ToggleViewStyle()
    {
        Ref<TableSettings> current = GetSettings();
        current->viewStyle = current->viewStyle != 0 ? 0 : 1;
        SaveSettings();
        ApplyViewStyleButton();
        ApplyViewStyle();
    }

    // Sprite 0 belongs to style 0 and sprite 1 to the other style. With a shorter sprite array the
    // current image stays.
    void MahjongTable::ApplyViewStyleButton()
    {
        Ref<TableUiHub> hud = GetHud();
        if (!MorvaEngine::Object::op_Implicit(hud) || !MorvaEngine::Object::op_Implicit(hud->viewStyleImage))
            return;
        const int32_t index = GetSettings()->viewStyle != 0 ? 1 : 0;
        Ref<Array<Ref<MorvaEngine::Sprite>>> sprites = hud->viewStyleSprites;
        if (sprites.Get() != nullptr && index < sprites->get_Length())
            hud->viewStyleImage->set_sprite(sprites->at(index));
    }

    // The camera follows the style whenever it exists, but the board is laid out again only while
    // styleLive is set.
    void MahjongTable::ApplyViewStyle()
    {
        const bool style = GetSettings()->viewStyle != 0;
        Ref<TableScene> scene = GetScene();
        if (!MorvaEngine::Object::op_Implicit(scene))
            return;
        if (MorvaEngine::Object::op_Implicit(scene->cameraRig))
            scene->cameraRig->Refresh(style);
        if (styleLive && MorvaEngine::Object::op_Implicit(scene->board))
            scene->board->ApplyLayout(style);
    }

    // [SECTION] The room restart check
    void MahjongTable::CheckRoomRestart()
    {
        Ref<SessionController> session = SessionController::Instance;
        Ref<ResumeState> resume = ResumeState::get_Instance();
        if (!MorvaEngine::Object::op_Implicit(session) || !session->get_IsSeated() || (resume.Get() != nullptr && resume->isPlayback))
            return;
        // Replaced before the room is checked, so values from an earlier room are gone even when
        // the method returns below.
        roomSettings = New<ConfigTable>();
        Ref<RoomSession> rooms = RoomSession::get_Instance();
        Ref<RoomInfo> room = rooms.Get() != nullptr ? rooms->CurrentRoom : Ref<RoomInfo>();
        if (room.Get() == nullptr || room->RoomValueA != 0 || room->FinishedRounds < 1)
            return;
        // Without a readable room file there is no progress to compare, so the restart goes ahead.
        if (!roomSettings->Load(GetRoomFilePath(), true))
        {
            RestartFromRoom();
            return;
        }
        // Compared as text, because the table stores text. With 3 finished rounds a stored "3"
        // restarts, while a stored "2" or an absent entry does not.
        if (String::op_Equality(roomSettings->GetValue(RoomProgressKey(room)), ToText(room->FinishedRounds)))
            RestartFromRoom();
    }
}
