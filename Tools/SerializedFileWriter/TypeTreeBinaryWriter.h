#pragma once
// [SECTION] Type trees into serialized files, and object data into the other byte order.
// WriteTypeTreeBinary stores a tree as a serialized file of the format version keeps it
// (TypeTree::ReadBinary reads it back): the block form for versions 10 and 12+, the nested
// form otherwise. SwapObjectDataByTree turns one object's little-endian data into
// big-endian in place, leaf by leaf, walking the class's tree the way the data was written.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"

class TypeTree;

void WriteTypeTreeBinary(const TypeTree& tree, int formatVersion, bool bigEndian, dynamic_array<uint8_t>& out);

// Fields of 2, 4 and 8 bytes are reversed, array counts first swapped then used; after a
// node flagged for alignment the walk skips to the next multiple of 4. False (nothing
// logged) when the tree does not describe exactly size bytes: a leaf that is not 1, 2, 4
// or 8 bytes, a negative count, or a walk that ends before or after the data. The data may
// be left partly swapped then.
bool SwapObjectDataByTree(const TypeTree& tree, uint8_t* data, size_t size);
