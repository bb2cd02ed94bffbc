// Reading recipes.txt.
#include "SoundRecipe.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace soundgen {

// Turns recipe text into SoundRecipe values: ReadRecipes drops blank and comment lines and passes
// the rest to ParseRecipe, which splits at '|' into a head and layers, then at white space into
// words. Layer parameters stay as text until Get is called for them, so a malformed number throws
// during synthesis, not during reading. One bad line throws out of ReadRecipes, and no partial
// list is returned.
double Layer::Get(const std::string& key, double fallback) const
{
    auto it = params.find(key);
    if (it == params.end())
        return fallback;
    char* end = nullptr;
    const double v = std::strtod(it->second.c_str(), &end);
    if (!end || *end != '\0')
        throw std::runtime_error("bad number for " + key + ": " + it->second);
    return v;
}

std::string Layer::GetText(const std::string& key, const std::string& fallback) const
{
    auto it = params.find(key);
    return it == params.end() ? fallback : it->second;
}

std::string SoundRecipe::FileName() const
{
    // A search limited to position 0 matches only at the start, so "SND_BTN_CLICK_METAL" with
    // format "ogg" becomes "btn_click_metal.ogg".
    std::string name = id.rfind("SND_", 0) == 0 ? id.substr(4) : id;
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return name + "." + format;
}

namespace {

std::vector<std::string> Split(const std::string& s, char sep)
{
    std::vector<std::string> out;
    std::string cur;
    std::istringstream in(s);
    // A separator at the very end adds no empty piece, so "a|" gives one part, but "a||b" gives
    // three with an empty middle one.
    while (std::getline(in, cur, sep))
        out.push_back(cur);
    return out;
}

std::vector<std::string> Words(const std::string& s)
{
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

} // namespace

SoundRecipe ParseRecipe(const std::string& line)
{
    const auto parts = Split(line, '|');
    if (parts.size() < 2)
        throw std::runtime_error("recipe without layers: " + line);
    const auto head = Words(parts[0]);
    if (head.size() < 3 || head.size() > 4 || (head.size() == 4 && head[3] != "loop"))
        throw std::runtime_error("bad recipe head: " + parts[0]);
    SoundRecipe r;
    r.id = head[0];
    r.format = head[1];
    if (r.format != "ogg" && r.format != "wav")
        throw std::runtime_error("unknown format: " + r.format);
    r.seconds = std::strtod(head[2].c_str(), nullptr);
    // Written as a negated range so that NaN fails too. Text without a number reads as 0 and is
    // rejected here.
    if (!(r.seconds > 0 && r.seconds <= 10))
        throw std::runtime_error("bad length: " + head[2]);
    r.loop = head.size() == 4;
    for (size_t i = 1; i < parts.size(); ++i) {
        const auto words = Words(parts[i]);
        if (words.empty())
            throw std::runtime_error("empty layer in " + r.id);
        Layer layer;
        layer.kind = words[0];
        for (size_t w = 1; w < words.size(); ++w) {
            const auto eq = words[w].find('=');
            if (eq == std::string::npos)
                throw std::runtime_error("parameter without '=' in " + r.id + ": " + words[w]);
            // The split is at the first '=', so a value may contain more of them. A repeated key
            // keeps its last value.
            layer.params[words[w].substr(0, eq)] = words[w].substr(eq + 1);
        }
        r.layers.push_back(std::move(layer));
    }
    return r;
}

std::vector<SoundRecipe> ReadRecipes(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::vector<SoundRecipe> out;
    std::string line;
    while (std::getline(in, line)) {
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        if (line.back() == '\r')
            line.pop_back();
        out.push_back(ParseRecipe(line));
    }
    return out;
}

} // namespace soundgen
