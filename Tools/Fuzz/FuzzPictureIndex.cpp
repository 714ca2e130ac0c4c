// The picture catalogue's index text (the server's reply and the index file), the input as
// UTF-8: refused (null), or an index whose every file name is one plain name inside the cache
// folder and whose own text, when it has entries, reads back to an index writing that text
// again.
#include "Game/UI/PictureCatalog.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/String.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ManagedFuzzSupport.h"

using quorax::Ref;

namespace
{
    void IgnoreLog(int32_t, QuoraxObject*, QuoraxObject*) {}

    bool PlainName(const Ref<System::String>& name)
    {
        if (name.Get() == nullptr || name->get_Length() == 0 || name->get_Chars(0) == u'.')
            return false;
        for (int32_t i = 0; i < name->get_Length(); ++i)
        {
            const char16_t c = name->get_Chars(i);
            if (c == u'/' || c == u'\\' || c == u'\0')
                return false;
        }
        return true;
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartManagedRuntime, (*argv)[0]);
    QuoraxAddInternalCall("MorvaEngine.DebugLogHandler::Internal_Log(MorvaEngine.LogType,System.String,MorvaEngine.Object)",
                          reinterpret_cast<const void*>(&IgnoreLog));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Ref<System::String> text = System::Text::Encoding::get_UTF8()->GetString(fuzz::ManagedBytes(data, size));
    // The parser answers null for what it refuses: anything raised is a fault.
    const Ref<game::PictureIndex> index = game::PictureCatalog::ParseIndex(text);
    if (index.Get() == nullptr)
        return 0;
    for (int32_t i = 0; i < index->entries->get_Count(); ++i)
        if (!PlainName(index->entries->get_Item(i)->fileName))
            fuzz::Fail("an entry names a file outside the cache folder");
    // With no entry left the text ends at the version mark, which reads as one short entry
    // and is refused by rule: only indexes with entries read back.
    if (index->entries->get_Count() == 0)
        return 0;
    const Ref<System::String> written = index->ToText();
    const Ref<game::PictureIndex> again = game::PictureCatalog::ParseIndex(written);
    if (again.Get() == nullptr)
        fuzz::Fail("an index's own text was refused");
    if (!fuzz::SameText(again->ToText(), written))
        fuzz::Fail("an index read back from its text wrote another text");
    return 0;
}
