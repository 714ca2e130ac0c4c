#pragma once
// The bundle set's sizes file as the game reads it: one UTF-8 JSON object of bundle file
// names to their inflated sizes (non-negative int32s), names escaped as JSON strings.
//   WriteBundleSizes("/tmp/set/bundlesizes.json", { { "set_3.bundle", 40 }, { "b_a.bundle", 3012 } });

#include <stdint.h>
#include <stdio.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace bundle_sizes
{
    using Entries = std::vector<std::pair<std::string, int32_t>>;

    inline std::string BundleSizesJson(const Entries& entries)
    {
        std::string json = "{";
        for (size_t i = 0; i < entries.size(); ++i)
        {
            json += i == 0 ? "\"" : ", \"";
            for (unsigned char c : entries[i].first)
            {
                if (c == '"' || c == '\\')
                    json += '\\', json += (char)c;
                else if (c < 0x20)
                {
                    char escaped[8];
                    snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    json += escaped;
                }
                else
                    json += (char)c;
            }
            json += "\": " + std::to_string(entries[i].second < 0 ? 0 : entries[i].second);
        }
        return json + "}";
    }

    // False when the file could not be written.
    inline bool WriteBundleSizes(const std::string& path, const Entries& entries)
    {
        std::ofstream out(path, std::ios::binary);
        out << BundleSizesJson(entries);
        return out.good();
    }
}
