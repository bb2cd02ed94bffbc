// One line of recipes.txt: a sound id, its file format, length, loop flag and layers.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace soundgen {

// One layer: a kind ("tone", "noise", "pluck", "bell", "drops", "chirps") and its parameters.
struct Layer
{
    std::string kind;
    std::map<std::string, std::string> params;

    double Get(const std::string& key, double fallback) const;
    std::string GetText(const std::string& key, const std::string& fallback) const;
};

struct SoundRecipe
{
    std::string id;     // "SND_BTN_CLICK_METAL"
    std::string format; // "ogg" or "wav"
    double seconds = 0;
    bool loop = false;
    std::vector<Layer> layers;

    // The file name in res/sounds: the id without "SND_", lower case, with the extension.
    std::string FileName() const;
};

// Parses "ID FORMAT SECONDS [loop] | kind k=v ... | kind k=v ..."; throws std::runtime_error.
SoundRecipe ParseRecipe(const std::string& line);
// Every recipe of a file; blank lines and lines starting with '#' are skipped.
std::vector<SoundRecipe> ReadRecipes(const std::string& path);

} // namespace soundgen
