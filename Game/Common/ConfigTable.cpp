#include "Game/Common/ConfigTable.h"
#include "Game/Common/GameText.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/debug/LevelLog.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/IO/File.h"
#include "Platform/ClassLibrary/StringBuilder.h"

namespace game
{
    using StringRef = ConfigTable::StringRef;
    using Lines = System::Collections::Generic::List<StringRef>;

    namespace
    {
        constexpr const char* kPastTheEnd = "The line index is past the end of the table.";
        constexpr const char* kSaveFailed = "settings not saved: ";
        constexpr const char* kLoadFailed = "settings not loaded: ";

        // The first length characters of line equal key + (separator when withSeparator),
        // both lower-cased invariantly.
        bool Carries(const StringRef& line, const StringRef& lowerKey, bool withSeparator)
        {
            const int32_t length = lowerKey->get_Length() + (withSeparator ? 1 : 0);
            if (line->get_Length() < length)
                return false;
            StringRef head = line->Substring(0, length)->ToLowerInvariant();
            if (withSeparator && head->Chars()[lowerKey->get_Length()] != ConfigTable::kSeparator)
                return false;
            return System::String::CompareOrdinal(head, 0, lowerKey, 0, lowerKey->get_Length()) == 0;
        }
    }

    ConfigTable::ConfigTable() { lines = New<Lines>(); }

    int32_t ConfigTable::AddLine(StringRef line)
    {
        lines->Add(line);
        return lines->get_Count() - 1;
    }

    int32_t ConfigTable::Count() { return lines->get_Count(); }

    void ConfigTable::Clear() { lines->Clear(); }

    void ConfigTable::CheckUpperBound(int32_t index)
    {
        if (index >= lines->get_Count())
            ThrowInvalidOperation(kPastTheEnd);
    }

    StringRef ConfigTable::GetLine(int32_t index)
    {
        CheckUpperBound(index);
        return lines->get_Item(index);
    }

    void ConfigTable::SetLine(int32_t index, StringRef line)
    {
        CheckUpperBound(index);
        lines->set_Item(index, line);
    }

    StringRef ConfigTable::GetText()
    {
        Ref<System::Text::StringBuilder> text = New<System::Text::StringBuilder>();
        for (int32_t i = 0; i < lines->get_Count(); ++i)
            text->Append(lines->get_Item(i));
        return text->ToString();
    }

    int32_t ConfigTable::IndexOfValueLine(StringRef key)
    {
        const StringRef lowerKey = key->ToLowerInvariant();
        for (int32_t i = 0; i < lines->get_Count(); ++i)
        {
            const StringRef line = lines->get_Item(i);
            if (line.Get() != nullptr && line->get_Length() - 1 >= key->get_Length() && Carries(line, lowerKey, true))
                return i;
        }
        return -1;
    }

    StringRef ConfigTable::GetValue(StringRef key)
    {
        const int32_t index = IndexOfValueLine(key);
        if (index < 0)
            return System::String::Empty();
        return lines->get_Item(index)->Substring(key->get_Length() + 1);
    }

    int32_t ConfigTable::IndexOfKey(StringRef key)
    {
        const StringRef lowerKey = key->ToLowerInvariant();
        for (int32_t i = 0; i < lines->get_Count(); ++i)
        {
            const StringRef line = lines->get_Item(i);
            if (line.Get() != nullptr && Carries(line, lowerKey, false))
                return i;
        }
        return -1;
    }

    void ConfigTable::SetValue(StringRef key, StringRef value) { SetValueAt(IndexOfValueLine(key), key, value); }

    void ConfigTable::SetValueAt(int32_t index, StringRef key, StringRef value)
    {
        const StringRef line = System::String::Concat(key, System::String::Create(kSeparator, 1), value);
        if (index == -1)
            lines->Add(line);
        else
            lines->set_Item(index, line);
    }

    void ConfigTable::Save(StringRef path)
    {
        try
        {
            System::IO::File::WriteAllLines(path, lines->ToArray());
        }
        catch (const QuoraxExceptionWrapper& failure)
        {
            MorvaEngine::Debug::LogError(System::String::Concat(Text(kSaveFailed), failure.Exception()->ToString()));
        }
    }

    bool ConfigTable::ReplaceBy(StringRef text)
    {
        Ref<Array<StringRef>> pieces = text->Split((char16_t)kLineSeparator[0]);
        lines->Clear();
        for (int32_t i = 0; i < pieces->get_Length(); ++i)
            lines->Add(pieces->at(i));
        return true;
    }

    bool ConfigTable::Load(StringRef nameOrPath, bool fromFile)
    {
        try
        {
            if (fromFile)
            {
                lines->Clear();
                // A file not written yet (a first start) is no fault: the caller starts one.
                if (!System::IO::File::Exists(nameOrPath))
                    return false;
                Ref<Array<StringRef>> read = System::IO::File::ReadAllLines(nameOrPath);
                for (int32_t i = 0; i < read->get_Length(); ++i)
                    lines->Add(read->at(i));
                return true;
            }
            const Ref<Array<uint8_t>> bytes = AssetLoader::LoadTextBytes(nameOrPath);
            if (bytes.Get() == nullptr || bytes->get_Length() == 0)
                return false;
            const StringRef text = System::Text::Encoding::get_UTF8()->GetString(bytes);
            if (text->get_Length() == 0)
                return false;
            return ReplaceBy(text);
        }
        catch (const QuoraxExceptionWrapper& failure)
        {
            LevelLog::Error(System::String::Concat(Text(kLoadFailed), failure.Exception()->get_Message()));
            return false;
        }
    }

    bool ConfigTable::LoadFromText(StringRef text)
    {
        if (System::String::IsNullOrEmpty(text))
            return false;
        try
        {
            return ReplaceBy(text);
        }
        catch (const QuoraxExceptionWrapper& failure)
        {
            LevelLog::Info(failure.Exception());
            return false;
        }
    }
}

QUORAX_REGISTER(game::ConfigTable, game::kGameImage)
{
    QUORAX_FIELD(lines, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(AddLine);
    QUORAX_METHOD(Count);
    QUORAX_METHOD(Clear);
    QUORAX_METHOD(GetLine);
    QUORAX_METHOD(SetLine);
    QUORAX_METHOD(GetText);
    QUORAX_METHOD(GetValue);
    QUORAX_METHOD(IndexOfKey);
    QUORAX_METHOD(SetValue);
    QUORAX_METHOD(SetValueAt);
    QUORAX_METHOD(Save);
    QUORAX_METHOD(Load);
    QUORAX_METHOD(LoadFromText);
}
