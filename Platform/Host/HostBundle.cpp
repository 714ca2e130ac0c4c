#include "Platform/Host/HostBundle.h"

#include <sys/stat.h>

#include "Platform/Host/HostPaths.h"
#include "Platform/Host/HostViews.h"

namespace host
{
    namespace
    {
        bool IsFile(const core::string& path)
        {
            struct stat info;
            return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
        }

        // Names come from the shell's own tables, but a name with a path step would leave
        // the bundle folder: such names have no resource.
        bool IsPlainName(const char* name)
        {
            if (name == nullptr || name[0] == '\0')
                return false;
            for (const char* c = name; *c != '\0'; ++c)
                if (*c == '/')
                    return false;
            return !(name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')));
        }
    }

    Bundle& Bundle::Main()
    {
        static Bundle s_Main = {nullptr, true};
        s_Main.path = HostGetBundlePath();
        return s_Main;
    }

    core::string Bundle::PathForResource(const char* name, const char* type) const
    {
        if (path == nullptr || !IsPlainName(name) || (type != nullptr && type[0] != '\0' && !IsPlainName(type)))
            return core::string();
        core::string file(path);
        file += "/";
        file += name;
        if (type != nullptr && type[0] != '\0')
        {
            file += ".";
            file += type;
        }
        return IsFile(file) ? file : core::string();
    }

    bool Bundle::ImageNamed(const char* name, Image& out) const
    {
        if (path == nullptr || !IsPlainName(name))
            return false;
        core::string file(path);
        file += "/Assets/";
        file += name;
        file += ".png";
        if (!IsFile(file))
            return false;
        out.path = file;
        return true;
    }

    bool Bundle::ImageForResource(const char* name, Image& out) const
    {
        core::string file = PathForResource(name, "png");
        if (file.empty())
            return false;
        out.path = file;
        return true;
    }

    View* Bundle::LoadNibNamed(const char* name) const
    {
        if (PathForResource(name, "nib").empty())
            return nullptr;
        return new View();
    }
}
