// GameUtil's UI helpers: item visuals and labels, prompts and message boxes, the screenshot,
// random effect variants, coded result texts and the table-request shortcut.
#include "Game/Common/GameUtil.h"
#include "Game/Common/GameText.h"

#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/TextLabel.h"
#include "Game/Common/debug/LevelLog.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Math/Random.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/RenderTexture.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/IO/File.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/StringBuilder.h"

namespace game
{
    using System::String;
    using StringRef = GameUtil::StringRef;

    namespace
    {
        constexpr const char* kPromptTitle = "Notice";
        constexpr const char* kBoxA = "prompt_busy";
        constexpr const char* kBoxB = "prompt_data";
        constexpr const char* kBoxC = "prompt_refuse";
        constexpr const char* kBoxD = "prompt_screenshot";
        constexpr const char* kPromptA = "请稍候。";
        constexpr const char* kPromptC = "A game is running; the table cannot be left now.";
        constexpr const char* kScreenshotFolder = "/screenshots";
        constexpr const char* kScreenshotPath = "/screenshots/";
        constexpr const char* kScreenshotExtension = ".png";
        constexpr const char* kScreenshotSaved = "The screenshot is saved at ";
        constexpr const char* kSnapshotPath = "/snapshot_";
        constexpr const char* kSnapshotLog = "Camera snapshot written to {0}";
        constexpr int32_t kRgb24 = 3;  // three bytes per pixel
        constexpr char16_t kCodeSeparator = u'|';
        constexpr const char* kCodedTexts[8] = { "You won ", " coins at ", "You lost ", "Round ", " of ", ": ", " against ", "." };
        constexpr const char* kTableRequestLog = "Table request sent.";
        constexpr const char* kNoTableRequestLog = "Nothing registered sends the table request.";
        constexpr const char* kNoEntryTextLog = "Nothing registered finds the room entry of kind ";

        StringRef CodedText(int32_t n) { return Text(kCodedTexts[n - 1]); }

        void ShowFixedPrompt(const char* boxId, StringRef text, int32_t countdown, GameUtil::ObjectArray arguments)
        {
            GameUi::ShowMessageBox(Text(boxId), Text(kPromptTitle), text, countdown, 2, arguments);
        }
    }

    void GameUtil::SetItemVisual(Ref<UiItem> item, StringRef name, StringRef text, bool useDefaults, StringRef bundle)
    {
        if (!MorvaEngine::Object::op_Implicit(item))
            return;
        if (!MorvaEngine::Object::op_Implicit(item->label))
            item->label = item->GetComponent<MorvaEngine::UI::Text>();
        if (!MorvaEngine::Object::op_Implicit(item->image))
            item->image = item->GetComponent<MorvaEngine::UI::Image>();
        GameUi::SetItemVisual(item, name, text, useDefaults, bundle, 3);
    }

    void GameUtil::SetLabelText(Ref<MorvaEngine::Component> component, StringRef text)
    {
        if (!MorvaEngine::Object::op_Implicit(component))
            return;
        Ref<TextLabel> label = component->GetComponent<TextLabel>();
        if (MorvaEngine::Object::op_Implicit(label))
            label->SetText(text);
    }

    void GameUtil::HideAllPanels() { GameUi::HideAllPanels(); }

    void GameUtil::ShowMessageBox(StringRef boxId, StringRef title, StringRef text, int32_t mode, int32_t countdown, ObjectArray arguments)
    {
        GameUi::ShowMessageBox(boxId, title, text, countdown, mode, arguments);
    }

    void GameUtil::ShowPromptWithIndicator()
    {
        GameRoot::get_Instance()->busyIndicator->set_enabled(true);
        ShowFixedPrompt(kBoxA, Text(kPromptA), 0, ObjectArray());
    }

    void GameUtil::ShowPromptWithData(StringRef text, Ref<System::Object> data)
    {
        ObjectArray arguments = Array<Ref<System::Object>>::New(1);
        arguments->at(0) = data;
        ShowFixedPrompt(kBoxB, text, -1, arguments);
    }

    void GameUtil::ShowPrompt() { ShowFixedPrompt(kBoxC, Text(kPromptC), 0, ObjectArray()); }

    StringRef GameUtil::TimeStampName(System::DateTime time)
    {
        Ref<System::Text::StringBuilder> name = New<System::Text::StringBuilder>();
        const int32_t parts[7] = { time.get_Year(), time.get_Month(), time.get_Day(), time.get_Hour(), time.get_Minute(), time.get_Second(),
                                   time.get_Millisecond() };
        for (int32_t part : parts)
            name->Append(System::ToString(part));
        return name->ToString();
    }

    StringRef GameUtil::SaveScreenshot()
    {
        const StringRef baseName = TimeStampName(System::DateTime::get_Now());
        const StringRef data = MorvaEngine::Application::get_persistentDataPath();
        System::IO::Directory::CreateDirectory(String::Concat(data, Text(kScreenshotFolder)));
        const StringRef path = String::Concat(String::Concat(data, Text(kScreenshotPath)), baseName, Text(kScreenshotExtension));
        MorvaEngine::Application::CaptureScreenshot(path, 0);
        GameUi::ShowMessageBox(Text(kBoxD), Text(kPromptTitle), String::Concat(Text(kScreenshotSaved), path), 0, 1, ObjectArray());
        return path;
    }

    Ref<MorvaEngine::Texture2D> GameUtil::SnapshotCameras(Ref<MorvaEngine::Camera> first, Ref<MorvaEngine::Camera> second,
                                                          MorvaEngine::Rect area)
    {
        const int32_t width = (int32_t)area.get_width(), height = (int32_t)area.get_height();
        Ref<MorvaEngine::RenderTexture> target = New<MorvaEngine::RenderTexture>(width, height, 0);
        first->set_targetTexture(target);
        first->Render();
        if (MorvaEngine::Object::op_Implicit(second))
        {
            second->set_targetTexture(target);
            second->Render();
        }
        MorvaEngine::RenderTexture::set_active(target);
        Ref<MorvaEngine::Texture2D> shot = New<MorvaEngine::Texture2D>(width, height, (MorvaEngine::TextureFormat)kRgb24, false);
        shot->ReadPixels(area, 0, 0);
        shot->Apply();
        const StringRef baseName = TimeStampName(System::DateTime::get_Now());
        first->set_targetTexture(nullptr);
        if (MorvaEngine::Object::op_Implicit(second))
            second->set_targetTexture(nullptr);
        MorvaEngine::RenderTexture::set_active(nullptr);
        MorvaEngine::Object::Destroy(target);
        // The application's own data folder is read-only on devices: the snapshot goes with the
        // screenshots' data instead.
        const StringRef path = String::Concat(String::Concat(MorvaEngine::Application::get_persistentDataPath(), Text(kSnapshotPath)), baseName,
                                              Text(kScreenshotExtension));
        System::IO::File::WriteAllBytes(path, shot->EncodeToPNG());
        MorvaEngine::Debug::Log(String::Format(Text(kSnapshotLog), path));
        return shot;
    }

    void GameUtil::PickRandomVariant(int32_t count, int32_t kind, bool& firstFlag, int32_t& firstCount, int32_t& variant, int32_t value,
                                     int32_t subKind)
    {
        if (count <= 0)
        {
            firstCount = 0;
            firstFlag = false;
            return;
        }
        const int32_t r = MorvaEngine::Random::Range(1, 100);
        variant = 0;
        switch (kind)
        {
            case 1:
                variant = r <= 50 ? 1 : r <= 75 ? 2 : 9;
                break;
            case 2:
                if (!firstFlag)
                {
                    firstCount = count;
                    firstFlag = true;
                }
                variant = r <= 50 ? 20 : r <= 70 ? 21 : r <= 85 ? 2 : 22;
                break;
            case 3:
                if (subKind == 1 || subKind == 2)
                {
                    const int32_t base = subKind == 1 ? 14 : 17;
                    variant = base + (r <= 40 ? 0 : r <= 70 ? 1 : 2);
                }
                break;
            case 4:
                variant = value;
                break;
            default:
                break;
        }
    }

    StringRef GameUtil::FormatCodedText(StringRef text)
    {
        Ref<Array<StringRef>> pieces = text->Split(kCodeSeparator);
        const int32_t code = System::Parse<int32_t>(pieces->at(2));
        auto piece = [&](int32_t n) { return pieces->at(n - 1); };
        switch (code)
        {
            case 0:
            case 2:
                return String::Concat(CodedText(1), piece(1), CodedText(2), piece(2));
            case 100:
                return String::Concat(CodedText(3), piece(1), CodedText(2), piece(2));
            case 300:
            {
                Ref<System::Text::StringBuilder> out = New<System::Text::StringBuilder>();
                out->Append(CodedText(4));
                out->Append(piece(1));
                out->Append(CodedText(5));
                out->Append(piece(2));
                out->Append(CodedText(6));
                out->Append(piece(4));
                out->Append(CodedText(7));
                out->Append(piece(5));
                out->Append(CodedText(8));
                return out->ToString();
            }
            case 999:
                return piece(2);
            default:
                return String::Empty();
        }
    }

    StringRef GameUtil::GetTableEntryText(int32_t roomKind)
    {
        if (requestHooks.tableEntryText == nullptr)
        {
            LevelLog::Error(String::Concat(Text(kNoEntryTextLog), System::ToString(roomKind)));
            return StringRef();
        }
        return requestHooks.tableEntryText(roomKind);
    }

    void GameUtil::SendTableRequest(StringRef data, int32_t number)
    {
        MorvaEngine::Debug::Log(Text(kTableRequestLog));
        if (requestHooks.sendTableRequest == nullptr)
            return LevelLog::Error(Text(kNoTableRequestLog));
        requestHooks.sendTableRequest(data, number);
    }
}
