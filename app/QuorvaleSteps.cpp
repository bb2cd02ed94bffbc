// The steps file of quorvale's --steps.
#include "app/QuorvaleSteps.h"

#include "platform/sys/Excerpt.h"
#include "platform/sys/Files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace Kit {
namespace {

// A whole decimal number within the range; nothing else on the word.
bool ReadNumber(const std::string& word, int32_t low, int32_t high, int32_t& value)
{
    // Ten characters at most, sign and leading zeros included, so strtoll cannot overflow:
    // "00000000005" is refused for its length.
    if (word.empty() || word.size() > 10)
        return false;
    // Checked by hand because strtoll would read "5x" as 5 and accept a plus sign. A minus counts
    // only in front and with something after it, so "-" alone fails.
    for (size_t i = 0; i < word.size(); ++i)
        if (!(word[i] >= '0' && word[i] <= '9') && !(i == 0 && word[i] == '-' && word.size() > 1))
            return false;
    errno = 0;
    const long long number = std::strtoll(word.c_str(), nullptr, 10);
    if (errno != 0 || number < low || number > high)
        return false;
    // Written only on success, so a refused word leaves the caller's value alone. The range check
    // has already made the number fit.
    value = int32_t(number);
    return true;
}

// Splits at white space; a blank line gives no words.
std::vector<std::string> Words(const std::string& line)
{
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

} // namespace

bool ReadRunSteps(const std::string& content, const std::string& fileName, std::vector<RunStep>& steps,
                  std::string& error)
{
    steps.clear();
    std::istringstream stream(content);
    std::string line;
    int lineNumber = 0;
    // Returns false so that a fault can be reported and returned in one statement. It sees
    // lineNumber by reference and so names the current line, counted from 1, and it drops the
    // steps read so far.
    auto fail = [&](const std::string& fault) {
        error = fileName + ":" + std::to_string(lineNumber) + ": " + fault;
        steps.clear();
        return false;
    };
    while (std::getline(stream, line)) {
        ++lineNumber;
        // Taken off before the control character check, which would refuse it; only one is
        // removed, so a second CR is a fault.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The cast keeps the bytes of UTF-8 text at 0x80 and above; as signed chars they would be
        // negative and count as control characters.
        for (const char c : line)
            if ((uint8_t(c) < 0x20 && c != '\t') || c == '\x7F')
                return fail("the line holds a control character (" + plat::ExcerptUtf8(std::string(1, c)) +
                            "): " + plat::ExcerptUtf8(line));
        const std::vector<std::string> words = Words(line);
        // The first word decides, so an indented "# note" is skipped too.
        if (words.empty() || words[0][0] == '#')
            continue;
        RunStep step;
        // A first word exists here, so the search always finds a character.
        step.text = line.substr(line.find_first_not_of(" \t"));
        const std::string& verb = words[0];
        if (verb == "screen" || verb == "popup") {
            if (words.size() != 2)
                return fail("'" + plat::ExcerptUtf8(verb) + "' takes one name");
            step.kind = verb == "screen" ? RunStep::Kind::Screen : RunStep::Kind::Popup;
            step.name = words[1];
        } else if (verb == "wait") {
            if (words.size() != 2 || !ReadNumber(words[1], 0, 10000000, step.count))
                return fail("'wait' takes a number of updates");
            step.kind = RunStep::Kind::Wait;
        } else if (verb == "keys") {
            // Only blanks stand before the verb, so the first "keys" is the verb itself, and the
            // list after it is passed on whole.
            const size_t at = line.find("keys") + 4;
            std::string reason;
            if (!plat::ParseKeyChordList(line.substr(at), step.chords, reason))
                return fail("keys: " + reason);
            step.kind = RunStep::Kind::Keys;
        } else if (verb == "click" && words.size() == 2) {
            step.kind = RunStep::Kind::ClickControl;
            step.name = words[1];
            int32_t number = 0;
            // A lone number such as "click 100" is taken as a position without its Y, not as an
            // id.
            if (ReadNumber(words[1], -100000, 100000, number))
                return fail("'click' takes a control id or a position X Y");
        } else if (verb == "click" || verb == "doubleclick") {
            if (words.size() != 3 || !ReadNumber(words[1], -100000, 100000, step.x) ||
                !ReadNumber(words[2], -100000, 100000, step.y))
                return fail("'" + plat::ExcerptUtf8(verb) + "' takes a position X Y");
            step.kind = verb == "click" ? RunStep::Kind::ClickAt : RunStep::Kind::DoubleClickAt;
        } else {
            return fail("unknown step '" + plat::ExcerptUtf8(verb) + "'");
        }
        steps.push_back(std::move(step));
    }
    return true;
}

bool ReadRunStepsFile(const std::string& fileName, std::vector<RunStep>& steps, std::string& error)
{
    steps.clear();
    const auto fail = [&](const std::string& fault) {
        error = fileName + ":0: " + fault;
        return false;
    };
    std::string content;
    const plat::ReadResult read = plat::ReadRegularNativeFile(fileName, size_t(kStepsFileLimit), content);
    if (!read.Read()) return fail("the file cannot be read: " + read.Reason());
    // The error already names its line and is passed on unchanged.
    if (!ReadRunSteps(content, fileName, steps, error)) return false;
    // A file of comments alone parses without a fault but is refused here. The program's main loop
    // relies on this: it computes steps.size() - 1, which would wrap around for an empty list.
    if (steps.empty()) return fail("no steps");
    return true;
}

} // namespace Kit
