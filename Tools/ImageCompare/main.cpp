// morva_image_compare: a screenshot against its golden.
//   morva_image_compare GOLDEN ACTUAL [--mask X,Y,W,H]... [--diff FILE]
//   morva_image_compare --check GOLDEN [--mask X,Y,W,H]...
// Exits 0 when the pictures match (ImageCompare.h says when they do), 1 when they differ or
// the golden has too few colours (the reason on standard output), 2 for bad arguments or a
// picture that does not read. --check judges a picture as a golden only (before blessing
// it); --diff writes the actual greyed with the pixels off in red and the masks in blue.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "Tools/ImageCompare/ImageCompare.h"

namespace
{
    int Usage(const char* problem)
    {
        fprintf(stderr,
                "morva_image_compare: %s\nusage: morva_image_compare GOLDEN ACTUAL [--mask X,Y,W,H]... [--diff FILE]\n"
                "       morva_image_compare --check GOLDEN [--mask X,Y,W,H]...\n",
                problem);
        return 2;
    }
}

int main(int argc, char** argv)
{
    std::vector<std::string> pictures;
    std::vector<imagecompare::Rect> masks;
    std::string diff;
    bool check = false;
    for (int i = 1; i < argc; ++i)
    {
        if (strcmp(argv[i], "--mask") == 0 && i + 1 < argc)
        {
            imagecompare::Rect mask;
            if (!imagecompare::ParseMask(argv[++i], &mask))
                return Usage("a mask is X,Y,W,H in pixels, W and H at least 1");
            masks.push_back(mask);
        }
        else if (strcmp(argv[i], "--diff") == 0 && i + 1 < argc)
            diff = argv[++i];
        else if (strcmp(argv[i], "--check") == 0)
            check = true;
        else if (argv[i][0] == '-')
            return Usage(argv[i]);
        else
            pictures.push_back(argv[i]);
    }
    if (pictures.size() != (check ? 1u : 2u))
        return Usage(check ? "--check takes one picture" : "two pictures: the golden, then the actual");
    std::string error;
    imagecompare::Picture golden, actual;
    if (!imagecompare::ReadPng(pictures[0], &golden, &error) || (!check && !imagecompare::ReadPng(pictures[1], &actual, &error)))
    {
        fprintf(stderr, "morva_image_compare: %s\n", error.c_str());
        return 2;
    }
    const int colours = imagecompare::CountColours(golden, masks, imagecompare::kFewestGoldenColours);
    if (colours < imagecompare::kFewestGoldenColours)
    {
        printf("%s: %d colour(s): a golden needs at least %d (a flat frame is no golden)\n", pictures[0].c_str(), colours,
               imagecompare::kFewestGoldenColours);
        return 1;
    }
    if (check)
        return 0;
    const imagecompare::Comparison comparison = imagecompare::Compare(golden, actual, masks);
    printf("%s: %s%s\n", pictures[1].c_str(), comparison.Differs() ? "differs: " : "matches: ", imagecompare::Describe(comparison).c_str());
    if (!diff.empty() && comparison.sameSize && !imagecompare::WritePng(diff, comparison.difference, &error))
        fprintf(stderr, "morva_image_compare: %s\n", error.c_str());
    return comparison.Differs() ? 1 : 0;
}
