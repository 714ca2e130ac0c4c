#pragma once
// [SECTION] TextAsset (class 49): an asset holding a block of text or bytes (any bytes,
// valid UTF-8 or not) and its path text. The base of the script asset (ManagedScript) and of
// the shader program asset.
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"

class TextAsset : public NamedObject
{
    MORVA_OBJECT_CLASS(TextAsset, NamedObject)
    MORVA_DECLARE_TRANSFERS()

public:
    TextAsset(MemLabelIdentifier label, CreationMode mode);

    const core::string& GetScript() const { return m_Script; }
    // Replaces the text; true.
    virtual bool SetScriptDontDirty(const core::string& script);
    bool SetScript(const core::string& script) { return SetScriptDontDirty(script); }
    // A plain text asset has no class name; the script asset answers its class's.
    virtual core::string GetScriptClassName() const { return core::string(); }

    const core::string& GetPathName() const { return m_PathName; }
    void SetPathName(const core::string& path) { m_PathName = path; }

protected:
    ~TextAsset() override {}

    template<class TransferFunction>
    void TransferNamedObjectOnly(TransferFunction& transfer);

private:
    core::string m_Script;
    core::string m_PathName;
};
