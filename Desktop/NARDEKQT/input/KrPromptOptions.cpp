/*
 * Keeps one process-wide table of option masks by prompt kind; KrGetPromptOptions inserts an
 * unlisted kind, so KrHasPromptOptions answers true for it afterwards.
 */
#include "KrPromptOptions.h"
#include <map>

namespace {
std::map<int, int>& promptOptions()
{
    static std::map<int, int> options = {
        {0, 1},  {1, 1},   {2, 3},    {3, 3},  {4, 255},  {5, 3},  {6, 3},   {7, 3},
        {8, 3},  {9, 255}, {10, 255}, {11, 0}, {12, 43},  {13, 255}, {14, 3}, {15, 0},
    };
    return options;
}
} // namespace

int KrGetPromptOptions(int kind)
{
    return promptOptions()[kind];
}

bool KrHasPromptOptions(int kind)
{
    return promptOptions().count(kind) != 0;
}
