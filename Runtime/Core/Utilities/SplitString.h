#pragma once
// Lists of engine strings cut out of a text. Engine strings are not trivially copyable,
// so the lists are std::vector (global operator new, label NewDelete); the pieces
// themselves are engine strings in label String. Kept apart from TextUtilities.h so that
// the light headers do not pull in <vector>.

#include <stddef.h>
#include <vector>

#include "Runtime/Core/Utilities/CoreString.h"

// Appends the non-empty pieces between separators to output. maxParts 1 appends the whole
// text; maxParts k > 1 cuts at most k - 1 pieces and appends the rest of the text (from
// just after the separator that ended the last piece) when it is not empty; 0 or less
// means no limit.
void Split(const core::string& text, char separator, std::vector<core::string>& output, int maxParts = 0);

// The non-empty pieces of characters[0, length) between separators, in order.
std::vector<core::string> FindSeparatedPathComponents(const char* characters, size_t length, char separator);
