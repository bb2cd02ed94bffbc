// Reading art.txt.
#include "ArtScript.h"

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace imagegen {
namespace {

// How many numbers and colours each command takes; a label takes its text after them.
struct Shape
{
    size_t numbers;
    size_t colours;
    bool text;
};

// The map is built on the first call and kept. Its counts also fix the word order of a line:
// numbers, then colours, then the text. A command without a row here is rejected by ReadArtScript.
const std::map<std::string, Shape>& Shapes()
{
    static const std::map<std::string, Shape> shapes = {
        {"fill", {0, 1, false}},    {"vgradient", {4, 2, false}}, {"hgradient", {4, 2, false}},
        {"rect", {4, 1, false}},    {"outline", {5, 1, false}},   {"circle", {3, 1, false}},
        {"ring", {4, 1, false}},    {"line", {5, 1, false}},      {"label", {3, 1, true}},
        {"diamond", {4, 1, false}}, {"figure", {3, 1, false}},
    };
    return shapes;
}

// Hex digits are shifted in from the left, four bits each. The length check leaves six or eight
// digits, so the 32 bits cannot overflow.
uint32_t ParseColour(const std::string& word, int line)
{
    // #RRGGBB or #AARRGGBB
    if (word.size() != 7 && word.size() != 9)
        throw std::runtime_error("line " + std::to_string(line) + ": bad colour " + word);
    if (word[0] != '#') throw std::runtime_error("line " + std::to_string(line) + ": bad colour " + word);
    uint32_t value = 0;
    for (size_t i = 1; i < word.size(); ++i) {
        const char c = word[i];
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = uint32_t(c - 'A' + 10);
        else
            throw std::runtime_error("line " + std::to_string(line) + ": bad colour " + word);
        value = (value << 4) | digit;
    }
    // Six digits leave the top byte zero, which would mean fully transparent, so opaque alpha is
    // added: #FF8000 becomes 0xFFFF8000. Eight digits keep the alpha they name, even 00.
    return word.size() == 7 ? (0xFF000000u | value) : value;
}

int32_t ParseNumber(const std::string& word, int line)
{
    size_t used = 0;
    long value = 0;
    // stol throws when there are no digits or the value does not fit a long. Setting used to 0
    // then fails the length test below, because a word read with >> is never empty. The same test
    // refuses trailing characters: "12px" uses 2 of 4.
    try {
        value = std::stol(word, &used, 10);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != word.size() || value < -100000 || value > 100000)
        throw std::runtime_error("line " + std::to_string(line) + ": bad number " + word);
    return int32_t(value);
}

} // namespace

std::vector<Picture> ReadArtScript(const std::string& path)
{
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<Picture> pictures;
    // Points into pictures, where push_back can move the elements, so it is set again straight
    // after each push.
    Picture* current = nullptr;
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        std::istringstream words(text);
        std::string op;
        // Blank lines and lines whose first word starts with # are skipped, but they have already
        // been counted, so the line numbers in errors match the file.
        if (!(words >> op) || op[0] == '#') continue;
        if (op == "image") {
            Picture picture;
            std::string w, h;
            if (!(words >> picture.file >> w >> h))
                throw std::runtime_error("line " + std::to_string(line) +
                                         ": image needs a file, a width and a height");
            picture.width = ParseNumber(w, line);
            picture.height = ParseNumber(h, line);
            if (picture.width < 1 || picture.height < 1 || picture.width > 4096 || picture.height > 4096)
                throw std::runtime_error("line " + std::to_string(line) + ": bad size");
            // This is a plain text test, so a name such as "a..b.png" is refused too.
            if (picture.file.find("..") != std::string::npos || picture.file[0] == '/')
                throw std::runtime_error("line " + std::to_string(line) +
                                         ": the file must stay below the output folder");
            pictures.push_back(picture);
            current = &pictures.back();
            continue;
        }
        auto shape = Shapes().find(op);
        if (shape == Shapes().end())
            throw std::runtime_error("line " + std::to_string(line) + ": unknown command " + op);
        if (!current)
            throw std::runtime_error("line " + std::to_string(line) + ": " + op + " before any image");
        // The command is filled locally and appended only once the whole line has passed.
        Command command;
        command.op = op;
        std::string word;
        for (size_t i = 0; i < shape->second.numbers; ++i) {
            if (!(words >> word))
                throw std::runtime_error("line " + std::to_string(line) + ": " + op + " needs more numbers");
            command.numbers.push_back(ParseNumber(word, line));
        }
        for (size_t i = 0; i < shape->second.colours; ++i) {
            if (!(words >> word))
                throw std::runtime_error("line " + std::to_string(line) + ": " + op + " needs a colour");
            command.colours.push_back(ParseColour(word, line));
        }
        if (shape->second.text) {
            // std::ws drops the blanks before the text, and getline takes the rest of the line
            // with its inner spaces. With nothing left, the text stays empty and the check below
            // throws.
            std::getline(words >> std::ws, command.text);
            if (command.text.empty())
                throw std::runtime_error("line " + std::to_string(line) + ": label needs a text");
        } else if (words >> word) {
            // A surplus word is an error rather than being dropped, and that includes a # remark
            // at the end of a command line.
            throw std::runtime_error("line " + std::to_string(line) + ": unexpected " + word);
        }
        current->commands.push_back(command);
    }
    return pictures;
}

} // namespace imagegen
