// Scripted key chords.
#include "platform/win/KeyChord.h"

#include "platform/sys/Excerpt.h"

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cctype>

namespace plat {
namespace {

// Text becomes chords, chords become key strokes, and strokes become window messages.
// ParseKeyChordList splits at commas and ParseChord at plus signs, with LookupKey supplying SDL
// key and scan codes. KeyChordStrokes expands a chord into timed-free presses and releases, which
// KeyChordMessages passes through an InputTranslator, so scripted keys follow the same translation
// as real ones. Nothing is kept between calls, and parsing failures come back as false with a
// reason.
struct NamedKey
{
    const char* name;
    int32_t keycode;
    int32_t scancode;
};

// Names must be in lower case here, because the lookup compares them exactly with text that Lower
// has already folded.
constexpr NamedKey kNamedKeys[] = {
    {"enter", SDLK_RETURN, SDL_SCANCODE_RETURN},
    {"return", SDLK_RETURN, SDL_SCANCODE_RETURN},
    {"escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE},
    {"esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE},
    {"space", SDLK_SPACE, SDL_SCANCODE_SPACE},
    {"tab", SDLK_TAB, SDL_SCANCODE_TAB},
    {"backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE},
    {"insert", SDLK_INSERT, SDL_SCANCODE_INSERT},
    {"delete", SDLK_DELETE, SDL_SCANCODE_DELETE},
    {"home", SDLK_HOME, SDL_SCANCODE_HOME},
    {"end", SDLK_END, SDL_SCANCODE_END},
    {"pageup", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP},
    {"pagedown", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN},
    {"left", SDLK_LEFT, SDL_SCANCODE_LEFT},
    {"right", SDLK_RIGHT, SDL_SCANCODE_RIGHT},
    {"up", SDLK_UP, SDL_SCANCODE_UP},
    {"down", SDLK_DOWN, SDL_SCANCODE_DOWN},
};

// Indexed by the digit itself. SDL places keypad 0 after keypad 9, so the codes cannot be computed
// by adding the digit to that of keypad 0; kKeypadScancodes must keep the same order.
constexpr int32_t kKeypadDigits[10] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                                       SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};
constexpr int32_t kKeypadScancodes[10] = {SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2,
                                          SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_5,
                                          SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_7, SDL_SCANCODE_KP_8,
                                          SDL_SCANCODE_KP_9};

// The cast matters for bytes above 127, such as those of UTF-8 text: where char is signed they
// would be negative, which std::tolower does not accept.
std::string Lower(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        out.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    return out;
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A decimal number of one or two digits in [low, high]; -1 otherwise.
int SmallNumber(std::string_view digits, int low, int high)
{
    // The length limit keeps the value at 99 or below, so it cannot overflow. A leading zero is
    // accepted: "05" gives 5, but "005" gives -1.
    if (digits.empty() || digits.size() > 2)
        return -1;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value >= low && value <= high ? value : -1;
}

// The key of a name (already lower case); false when the name is no key.
bool LookupKey(const std::string& name, KeyChord& chord)
{
    // The chord is written only when the name is found. Only letters and digits set character, so
    // other keys leave it at 0 and KeyChordMessages sends no text for them.
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
        chord.keycode = name[0];
        chord.scancode = SDL_SCANCODE_A + (name[0] - 'a');
        chord.character = name[0];
        return true;
    }
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
        chord.keycode = name[0];
        chord.scancode = name[0] == '0' ? SDL_SCANCODE_0 : SDL_SCANCODE_1 + (name[0] - '1');
        chord.character = name[0];
        return true;
    }
    // A lone "f" was taken as a letter above. Longer names starting with 'f' end in this branch,
    // so a named key with that initial would have to be looked up before it.
    if (name.size() >= 2 && name[0] == 'f') {
        const int n = SmallNumber(std::string_view(name).substr(1), 1, 24);
        if (n < 0)
            return false;
        if (n <= 12) {
            chord.keycode = SDLK_F1 + (n - 1);
            chord.scancode = SDL_SCANCODE_F1 + (n - 1);
        } else {
            chord.keycode = SDLK_F13 + (n - 13);
            chord.scancode = SDL_SCANCODE_F13 + (n - 13);
        }
        return true;
    }
    if (name.size() == 4 && name.compare(0, 3, "num") == 0) {
        const int n = SmallNumber(std::string_view(name).substr(3), 0, 9);
        if (n < 0)
            return false;
        chord.keycode = kKeypadDigits[n];
        chord.scancode = kKeypadScancodes[n];
        // Without this flag VirtualKey would turn "num7" into VK_HOME instead of VK_NUMPAD0 + 7.
        chord.numLock = true;
        return true;
    }
    for (const NamedKey& key : kNamedKeys) {
        if (name == key.name) {
            chord.keycode = key.keycode;
            chord.scancode = key.scancode;
            return true;
        }
    }
    return false;
}

// The chord must arrive with its default values, since a modifier flag already set would be
// reported as repeated. On failure it may be partly filled, and the caller drops it.
bool ParseChord(std::string_view text, KeyChord& chord, std::string& error)
{
    bool haveKey = false;
    size_t start = 0;
    for (;;) {
        const size_t plus = text.find('+', start);
        const std::string_view part =
            TrimBlanks(text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start));
        const std::string name = Lower(part);
        // "Ctrl+" and "Ctrl++A" both fail here, because '+' is purely a separator and leaves an
        // empty piece.
        if (name.empty()) {
            error = "empty key name in \"" + ExcerptUtf8(text) + "\"";
            return false;
        }
        // Anything after the key is refused, be it a modifier as in "A+Ctrl" or a second key as in
        // "A+B".
        if (haveKey) {
            error = "the key must come last in \"" + ExcerptUtf8(text) + "\"";
            return false;
        }
        // Pointing at the flag lets one check catch repeats for all three modifiers, and
        // "Ctrl+Control" counts as a repeat because both names lead to the same flag.
        bool* modifier = nullptr;
        if (name == "ctrl" || name == "control")
            modifier = &chord.ctrl;
        else if (name == "alt")
            modifier = &chord.alt;
        else if (name == "shift")
            modifier = &chord.shift;
        if (modifier) {
            if (*modifier) {
                error = "repeated modifier in \"" + ExcerptUtf8(text) + "\"";
                return false;
            }
            *modifier = true;
        } else if (LookupKey(name, chord)) {
            haveKey = true;
        } else {
            // The message quotes the piece as it was written, not its lower-case copy.
            error = "unknown key \"" + ExcerptUtf8(part) + "\"";
            return false;
        }
        if (plus == std::string_view::npos)
            break;
        // After a trailing '+' this equals the text's length, which substr accepts, returning an
        // empty piece for the next round to reject.
        start = plus + 1;
    }
    // Reached with modifiers alone, as in "Ctrl+Alt".
    if (!haveKey) {
        error = "no key in \"" + ExcerptUtf8(text) + "\"";
        return false;
    }
    // Only the character is capitalised. The keycode stays lower case, since VirtualKey recognises
    // letters as 'a' to 'z'.
    if (chord.character >= 'a' && chord.character <= 'z' && chord.shift)
        chord.character = char(chord.character - 'a' + 'A');
    else if (chord.character >= '0' && chord.character <= '9' && chord.shift)
        chord.character = 0; // Shift with a digit types a layout's symbol, not the digit
    return true;
}

KeyStroke Stroke(int32_t keycode, int32_t scancode, bool down, const KeyChord& held)
{
    KeyStroke stroke;
    stroke.keycode = keycode;
    stroke.scancode = scancode;
    stroke.down = down;
    stroke.ctrl = held.ctrl;
    stroke.alt = held.alt;
    stroke.shift = held.shift;
    stroke.numLock = held.numLock;
    return stroke;
}

} // namespace

bool ParseKeyChordList(std::string_view text, std::vector<KeyChord>& chords, std::string& error)
{
    chords.clear();
    error.clear();
    // A wholly blank list is told apart from a blank entry between commas, which gets its own
    // message below.
    if (TrimBlanks(text).empty()) {
        error = "no keys";
        return false;
    }
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string_view part =
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        // A new chord for each entry keeps the modifiers of one from leaking into the next.
        KeyChord chord;
        if (TrimBlanks(part).empty()) {
            error = "empty chord in the list";
            chords.clear();
            return false;
        }
        if (!ParseChord(part, chord, error)) {
            // One bad entry discards the chords parsed before it, so the caller gets the full list
            // or none.
            chords.clear();
            return false;
        }
        chords.push_back(chord);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return true;
}

std::vector<KeyStroke> KeyChordStrokes(const KeyChord& chord)
{
    std::vector<KeyStroke> strokes;
    // The modifiers are held from their own press on, as the window system reports them.
    KeyChord held;
    // Num Lock is reported on the modifier strokes too, though it affects only the codes of keypad
    // keys.
    held.numLock = chord.numLock;
    if (chord.ctrl) {
        held.ctrl = true;
        strokes.push_back(Stroke(SDLK_LCTRL, SDL_SCANCODE_LCTRL, true, held));
    }
    if (chord.alt) {
        held.alt = true;
        strokes.push_back(Stroke(SDLK_LALT, SDL_SCANCODE_LALT, true, held));
    }
    if (chord.shift) {
        held.shift = true;
        strokes.push_back(Stroke(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, true, held));
    }
    strokes.push_back(Stroke(chord.keycode, chord.scancode, true, held));
    strokes.push_back(Stroke(chord.keycode, chord.scancode, false, held));
    // Each flag is cleared before its release is recorded, so the modifier's own release no longer
    // reports it as held. Ctrl+A gives four strokes: Ctrl down and A down and up with ctrl true,
    // then Ctrl up with ctrl false.
    if (chord.shift) {
        held.shift = false;
        strokes.push_back(Stroke(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, false, held));
    }
    if (chord.alt) {
        held.alt = false;
        strokes.push_back(Stroke(SDLK_LALT, SDL_SCANCODE_LALT, false, held));
    }
    if (chord.ctrl) {
        held.ctrl = false;
        strokes.push_back(Stroke(SDLK_LCTRL, SDL_SCANCODE_LCTRL, false, held));
    }
    return strokes;
}

std::vector<WindowMessage> KeyChordMessages(const KeyChord& chord, WindowHandle window)
{
    InputTranslator translator(window);
    std::vector<WindowMessage> messages;
    for (const KeyStroke& stroke : KeyChordStrokes(chord)) {
        translator.Key(stroke, messages);
        // The keycode test singles out the chord's key from its modifiers, and the down test keeps
        // the character from being sent again on release. For Ctrl+A, Text drops the 'a' because
        // Key has already sent character 1.
        if (stroke.down && stroke.keycode == chord.keycode && chord.character != 0) {
            const char text[2] = {chord.character, 0};
            translator.Text(text, chord.ctrl, chord.alt, messages);
        }
    }
    return messages;
}

} // namespace plat
