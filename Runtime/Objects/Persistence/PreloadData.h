#pragma once
// [SECTION] PreloadData (class 150): what a scene's shared-assets file, or the global
// assets file, lists to be loaded before the rest: the objects in m_Assets and the names of
// the asset bundles (m_Dependencies) whose own lists come with it. It lives at local ID 1
// of its file.
//
// Serialized form: m_Name (string), m_Assets (vector of PPtr<Object>), m_Dependencies
// (vector of string). The remap transfer visits m_Assets only.

#include <vector>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class PreloadData : public NamedObject
{
    MORVA_OBJECT_CLASS(PreloadData, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 150 };
    PreloadData(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode), m_Assets(label) {}

    // The collection of unused assets does not follow the list.
    bool SkipsReferenceCollection() const override { return true; }

    dynamic_array<PPtr<Object>> m_Assets;
    std::vector<core::string> m_Dependencies;

protected:
    ~PreloadData() override {}
};
