#pragma once
// Stored-form helpers of the text tests: the object round trips of the serialization tests and
// a type tree's top-level fields.

#include <string>
#include <vector>

#include "Runtime/Objects/Tests/SerializeTestSupport.h"

namespace texttest
{
    using serializetest::ConvertingRead;
    using serializetest::ReadObject;
    using serializetest::TreeOf;
    using serializetest::WriteObject;

    // The names and types of the root's fields, in order.
    inline std::vector<std::string> TopLevelFields(const TypeTree& tree)
    {
        std::vector<std::string> fields;
        for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
            fields.push_back(std::string(child.GetType()) + " " + child.GetName());
        return fields;
    }
}
