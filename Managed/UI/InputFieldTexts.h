#pragma once
// [SECTION] The input field's fixed texts and characters, chosen once here (the field and its
// tests read them from here). Managed literals.

#include "Platform/Quorax/Quorax.h"

namespace MorvaEngine::UI::InputFieldTexts
{
    using StringRef = quorax::Ref<System::String>;

    // Removed by the text setter from every value: the null character.
    inline StringRef RemovedAlways() { return QUORAX_STR("\0"); }
    // Removed besides from single-line values, in this order.
    inline StringRef RemovedSingleLineFirst() { return QUORAX_STR("\n"); }
    inline StringRef RemovedSingleLineSecond() { return QUORAX_STR("\r"); }
    // What decimal and name validation look for.
    inline StringRef DecimalPoint() { return QUORAX_STR("."); }
    inline StringRef Apostrophe() { return QUORAX_STR("'"); }
    // Characters besides letters, digits, '@' and '.' that an e-mail address may hold.
    inline StringRef EmailCharacters() { return QUORAX_STR("!#$%&'*+-/=?^_`{|}~"); }
    // The command name of the GUI's select-all command events.
    inline StringRef SelectAllCommand() { return QUORAX_STR("SelectAll"); }
    // Appended to the field's object name for its caret object.
    inline StringRef CaretSuffix() { return QUORAX_STR(" Input Caret"); }

    // Where word jumps stop.
    inline constexpr char16_t kSeparators[6] = { u' ', u'.', u',', u'\t', u'\r', u'\n' };
}
