#pragma once
// [SECTION] ConfigTable: settings kept as text lines "key=value". Keys match without regard
// to case (both sides lower-cased invariantly); the first line carrying a key is the one
// read and replaced; lines without the separator stay as they are.
//   - Files: UTF-8 without BOM, "\n" after each line; any line end reads. Load from a file
//     empties the table first (a missing file leaves it empty and false, not logged: a first
//     start has none; an unreadable one is logged).
//   - Text (and text assets): cut at "\n", empty pieces kept.
//   - GetLine and SetLine at or past the count: InvalidOperationException; a negative index
//     the list's ArgumentOutOfRangeException.
//   - Save failures are logged to the engine's error log and the lines are kept.
//   - Text assets come through the game's asset loader (kind 3, no miss log); a missing
//     asset or one that is no text asset fails the load (logged).

#include "Game/GameImages.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game
{
    class ConfigTable final : public System::Object
    {
        QUORAX_CLASS(ConfigTable, "", "ConfigTable", System::Object)

    public:
        using StringRef = Ref<System::String>;
        static constexpr char16_t kSeparator = u'=';
        static constexpr const char* kLineSeparator = "\n";

        ConfigTable();
        int32_t AddLine(StringRef line);  // the new line's index
        int32_t Count();
        void Clear();
        StringRef GetLine(int32_t index);
        void SetLine(int32_t index, StringRef line);
        StringRef GetText();
        StringRef GetValue(StringRef key);  // "" when no line carries it
        int32_t IndexOfKey(StringRef key);  // the first line beginning with the key (no separator test)
        void SetValue(StringRef key, StringRef value);
        void SetValueAt(int32_t index, StringRef key, StringRef value);  // -1 appends
        void Save(StringRef path);
        bool Load(StringRef nameOrPath, bool fromFile);
        bool LoadFromText(StringRef text);

    private:
        int32_t IndexOfValueLine(StringRef key);  // as GetValue matches; -1 for none
        void CheckUpperBound(int32_t index);
        bool ReplaceBy(StringRef text);

        Ref<System::Collections::Generic::List<StringRef>> lines;
    };
}
