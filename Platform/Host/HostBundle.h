#pragma once
// [SECTION] Bundles: the program's own (its folder, the <bundle> argument) with its
// resources, images and interface files, and the system's framework bundles (HostGraphics.h
// finds those by path). Resources are files "<name>.<type>" in the bundle folder; images of
// the asset catalogue are "Assets/<name>.png"; an interface file ("nib") is "<name>.nib",
// whose loading gives one empty view in place of the objects it would describe. Main thread.

#include "Platform/Host/HostViews.h"

namespace host
{

    class Bundle
    {
    public:
        // The program's bundle; its folder follows HostGetBundlePath.
        static Bundle& Main();

        // The file of a resource, "" when the bundle has none of that name and type (a null
        // or empty type means the name is the whole file name).
        core::string PathForResource(const char* name, const char* type) const;
        // An image of the asset catalogue by name; false when there is none.
        bool ImageNamed(const char* name, Image& out) const;
        // The picture of a resource of type "png"; false when there is none.
        bool ImageForResource(const char* name, Image& out) const;
        // The first object of the interface file "<name>.nib" (the caller owns it); null when
        // the bundle has no such file.
        View* LoadNibNamed(const char* name) const;

        // Kept as plain fields so framework bundles can be constant-initialised.
        const char* path;
        bool loaded;
    };
}
