#include "Game/UI/UpdatePanel.h"
#include "Game/Common/GameText.h"

#include "Game/Common/Services/ProgressDownloader.h"
#include "Game/Common/Services/ServiceTexts.h"
#include "Game/UI/ChannelSettings.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/UI/MatchTexts.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Diagnostics/Process.h"
#include "Platform/ClassLibrary/IO/File.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/MD5.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Application;
    using MorvaEngine::Debug;
    using System::String;

    UpdatePanel::UpdatePanel() : packageSaved(false), state(kChecking)
    {
        dots = Text(update_texts::kDot);
        download = New<ProgressDownloader>();
    }

    void UpdatePanel::Start()
    {
        StartCoroutine(DotsRoutine());
        SendVersionCheck();
    }

    void UpdatePanel::SendVersionCheck()
    {
        state = kChecking;
        Ref<MsgHead> head = New<MsgHead>();
        head->MsgId = update_texts::kCheckId;
        Ref<Array<int32_t>> args = Array<int32_t>::New(1);
        args->at(0) = ChannelSettings::get_UseAlternate() ? update_texts::kAlternateCheckValue : update_texts::kCheckValue;
        head->Args = args;
        HttpApi::get_Instance()->Send(head, Ref<System::Object>(), HttpApi::ReplyCallback::Bind<&UpdatePanel::OnCheckReply>(Ref<UpdatePanel>(this)),
                                      true);
    }

    void UpdatePanel::OnCheckReply(Ref<PackHead> header, StringRef reply)
    {
        (void)header;
        // The request service answers a request that never got through with its failure text.
        if (String::IsNullOrEmpty(reply) || String::op_Equality(reply, Text(HttpApi::kFailureText)))
        {
            ShowRetryDialog();
            return;
        }
        state = kAnswered;
        Debug::Log(String::Concat(Text(update_texts::kLogReply), reply));
    }

    void UpdatePanel::ShowRetryDialog()
    {
        ShowDialog(Text(update_texts::kRetryKey), Text(update_texts::kRetryMessage), Text(update_texts::kRetryLabels[0]), Text(update_texts::kRetryLabels[1]));
    }

    void UpdatePanel::OnUpdateInfo(Ref<UpdateRecord> record)
    {
        if (record.Get() == nullptr)
        {
            ShowRetryDialog();
            return;
        }
        state = kDownloading;
        Debug::Log(String::Concat(Text(update_texts::kLogUpdate), System::ToString(record->Version)));
        StartCoroutine(DownloadRoutine(record));
    }

    void UpdatePanel::ShowDialog(StringRef actionKey, StringRef message, StringRef firstLabel, StringRef secondLabel)
    {
        const bool single = String::IsNullOrEmpty(secondLabel);
        dialogRoot->SetActive(true);
        buttonLayouts->at(1)->SetActive(single);
        buttonLayouts->at(0)->SetActive(!single);
        Debug::Log(String::Concat(Text(update_texts::kLogDialog), actionKey));
        dialogAction = actionKey;
        dialogMessage->set_text(message);
        if (single)
        {
            buttonLabels->at(2)->set_text(firstLabel);
            return;
        }
        buttonLabels->at(0)->set_text(firstLabel);
        buttonLabels->at(1)->set_text(secondLabel);
    }

    void UpdatePanel::OnConfirm()
    {
        Debug::Log(Text(update_texts::kLogConfirm));
        if (String::op_Equality(dialogAction, Text(update_texts::kRetryKey)))
        {
            Debug::Log(String::Concat(Text(update_texts::kLogRetry), dialogAction));
            SendVersionCheck();
        }
        else if (String::op_Equality(dialogAction, Text(update_texts::kExitKey)))
        {
            Application::OpenURL(Text(update_texts::kDownloadAddress));
            Application::Quit();
        }
        dialogRoot->SetActive(false);
    }

    void UpdatePanel::OnCancel()
    {
        if (!String::op_Equality(dialogAction, Text(update_texts::kRetryKey)))
            return;
        Debug::Log(Text(update_texts::kLogCancel));
        Application::Quit();
    }

    void UpdatePanel::OpenLink(int32_t index)
    {
        if (index < 0 || index > 3)
            return;
        Application::OpenURL(Text(update_texts::kLinkAddresses[index]));
    }

    void UpdatePanel::RefreshTexts()
    {
        if (state == kDownloading)
        {
            line1->set_text(String::Empty());
            line2->set_text(String::Empty());
            line3->set_text(String::Concat(Text(update_texts::kMessage3), dots));
            return;
        }
        line1->set_text(String::Concat(Text(update_texts::kRateLabel), download->GetText(Text(service_texts::kSpeedKey))));
        line2->set_text(String::Concat(Text(update_texts::kSizeLabel), download->GetText(Text(service_texts::kDownloadedKey)), Text(update_texts::kSizeSeparator),
                                       download->GetText(Text(service_texts::kTotalKey))));
        line3->set_text(String::Concat(Text(update_texts::kMessage4), dots));
        if (!MorvaEngine::Object::op_Implicit(progressImage))
        {
            Debug::Log(Text(update_texts::kLogNoImage));
            return;
        }
        progressImage->set_fillAmount((float)download->get_progress());
    }

    void UpdatePanel::StepDots()
    {
        dots = String::Concat(dots, Text(update_texts::kDot));
        if (dots->get_Length() > update_texts::kMaxDots)
            dots = Text(update_texts::kDot);
    }

    UpdatePanel::Routine UpdatePanel::DotsRoutine()
    {
        for (;;)
        {
            co_yield New<MorvaEngine::WaitForSeconds>(1.0f);
            StepDots();
        }
    }

    Ref<String> UpdatePanel::DownloadFileName() { return Text(update_texts::kFileName); }

    Ref<String> UpdatePanel::PackagePath()
    {
        return String::Concat(Application::get_persistentDataPath(), QUORAX_STR("/"), DownloadFileName());
    }

    void UpdatePanel::OnPackageSaved(bool ok, StringRef error)
    {
        packageSaved = ok;
        if (!ok)
            Debug::LogError(String::Concat(Text(update_texts::kLogSaveFailed), error));
    }

    bool UpdatePanel::MatchesHash(StringRef path, StringRef sha256)
    {
        if (String::IsNullOrEmpty(sha256) || !System::IO::File::Exists(path))
            return false;
        Ref<Array<uint8_t>> hash = System::Security::Cryptography::SHA256::Create()->ComputeHash(System::IO::File::ReadAllBytes(path));
        if (sha256->get_Length() != hash->get_Length() * 2)
            return false;
        static const char16_t kDigits[] = u"0123456789abcdef";
        for (int32_t i = 0; i < hash->get_Length(); ++i)
        {
            for (int32_t half = 0; half < 2; ++half)
            {
                char16_t c = sha256->get_Chars(2 * i + half);
                if (c >= u'A' && c <= u'F')
                    c = (char16_t)(c - u'A' + u'a');
                if (c != kDigits[half == 0 ? hash->at(i) >> 4 : hash->at(i) & 15])
                    return false;
            }
        }
        return true;
    }

    void UpdatePanel::HandOverToSystem(StringRef path)
    {
        Application::OpenURL(String::Concat(QUORAX_STR("file://"), path));
        Application::Quit();
    }

    UpdatePanel::Routine UpdatePanel::DownloadRoutine(Ref<UpdateRecord> record)
    {
        packageBytes = nullptr;
        packageSaved = false;
        Ref<Array<Ref<String>>> addresses = Array<Ref<String>>::New(1);
        addresses->at(0) = record->Url;
        Routine fetch = download->Download(addresses, BytesDone::Bind<&UpdatePanel::OnPackageBytes>(Ref<UpdatePanel>(this)));
        while (fetch->MoveNext())
            co_yield fetch->get_Current();
        const Ref<Array<uint8_t>> bytes = packageBytes;
        if (bytes.Get() == nullptr)
        {
            ShowRetryDialog();
            co_return;
        }
        const Ref<String> path = PackagePath();
        Routine save = ProgressDownloader::SaveFile(bytes, path, SaveDone::Bind<&UpdatePanel::OnPackageSaved>(Ref<UpdatePanel>(this)));
        while (save->MoveNext())
            co_yield save->get_Current();
        // A short file is never handed on, whatever the hash says.
        if (!packageSaved || !System::IO::File::Exists(path) || System::IO::File::ReadAllBytes(path)->get_Length() != bytes->get_Length())
        {
            Debug::LogError(String::Concat(Text(update_texts::kLogLengthMismatch), path));
            if (System::IO::File::Exists(path))
                System::IO::File::Delete(path);
            ShowRetryDialog();
            co_return;
        }
        // Code from the network runs only when its hash came with the record over HTTPS.
        if (!record->ViaHttps || String::IsNullOrEmpty(record->Sha256))
        {
            HandOverToSystem(path);
            co_return;
        }
        if (!MatchesHash(path, record->Sha256))
        {
            Debug::LogError(String::Concat(Text(update_texts::kLogHashMismatch), path));
            System::IO::File::Delete(path);
            ShowDialog(Text(update_texts::kRetryKey), Text(update_texts::kHashMismatch), Text(update_texts::kRetryLabels[0]), Text(update_texts::kRetryLabels[1]));
            co_return;
        }
        if (System::Diagnostics::Process::Start(path).Get() == nullptr)
        {
            HandOverToSystem(path);
            co_return;
        }
        Application::Quit();
    }
}

QUORAX_REGISTER(game::UpdateRecord, game::kGameImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(Version);
    QUORAX_FIELD(Url);
    QUORAX_FIELD(Sha256);
    QUORAX_FIELD(ViaHttps, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::UpdatePanel, game::kBaseUiImage)
{
    QUORAX_FIELD(line1);
    QUORAX_FIELD(line2);
    QUORAX_FIELD(line3);
    QUORAX_FIELD(progressImage);
    QUORAX_FIELD(dialogRoot);
    QUORAX_FIELD(buttonLayouts);
    QUORAX_FIELD(dialogMessage);
    QUORAX_FIELD(buttonLabels);
    QUORAX_FIELD(dots, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(download, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(packageBytes, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(packageSaved, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(dialogAction, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(state, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
    QUORAX_METHOD(SendVersionCheck);
    QUORAX_METHOD(OnCheckReply);
    QUORAX_METHOD(OnUpdateInfo);
    QUORAX_METHOD(ShowDialog);
    QUORAX_METHOD(OnConfirm);
    QUORAX_METHOD(OnCancel);
    QUORAX_METHOD(OpenLink);
    QUORAX_METHOD(DownloadFileName);
    QUORAX_METHOD(PackagePath);
    QUORAX_METHOD(OnPackageBytes, QUORAX_PRIVATE);
    QUORAX_METHOD(OnPackageSaved, QUORAX_PRIVATE);
    QUORAX_METHOD(get_dialogAction);
    QUORAX_METHOD(set_dialogAction);
}
