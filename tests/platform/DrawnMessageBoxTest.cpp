// The program's own message box as a player meets it: the buttons of each classic box left to
// right, Enter, Escape, Space and clicks on its buttons, and the sign its icon shows, read back
// from the drawn box.
#include "platform/win/DrawnMessageBox.h"
#include "platform/win/MessageBox.h"

#include "tests/platform/TenPerChar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Each row is checked on the request alone: nothing is laid out or drawn, so this part needs no
// font.
TEST(DrawnMessageBox, EachClassicBoxHasItsButtonsInOrderItsDefaultAndItsEscapeAnswer)
{
    using namespace plat;
    const struct
    {
        unsigned flags;
        std::vector<std::string> labels;
        std::vector<int> answers;
        // Counted from 0 like the labels, so MB_DEFBUTTON2 expects 1 and MB_DEFBUTTON3 expects 2
        // where the box has that many buttons.
        size_t defaultButton;
        // Not necessarily the answer of a button: Abort, Retry, Ignore expects IDOK, which none of
        // its three buttons gives.
        int escape;
    } cases[] = {
        {MB_OK, {"OK"}, {IDOK}, 0, IDOK},
        {MB_OKCANCEL, {"OK", "Cancel"}, {IDOK, IDCANCEL}, 0, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON2, {"OK", "Cancel"}, {IDOK, IDCANCEL}, 1, IDCANCEL},
        {MB_YESNO, {"Yes", "No"}, {IDYES, IDNO}, 0, IDNO},
        {MB_YESNOCANCEL, {"Yes", "No", "Cancel"}, {IDYES, IDNO, IDCANCEL}, 0, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {"Yes", "No", "Cancel"}, {IDYES, IDNO, IDCANCEL}, 2, IDCANCEL},
        {MB_RETRYCANCEL, {"Retry", "Cancel"}, {IDRETRY, IDCANCEL}, 0, IDCANCEL},
        {MB_ABORTRETRYIGNORE, {"Abort", "Retry", "Ignore"}, {IDABORT, IDRETRY, IDIGNORE}, 0, IDOK},
        // A default beyond the buttons is the first.
        {MB_OK | MB_DEFBUTTON3, {"OK"}, {IDOK}, 0, IDOK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("flags " + std::to_string(c.flags));
        // The icon bit is added to every row so that the last check below can tell whether it is
        // separated from the button and default bits.
        const BoxRequest request = ClassicBoxRequest("Caption", "Text", c.flags | MB_ICONWARNING);
        // Labels and answers are gathered into lists of their own, so one comparison each covers
        // count, order and content.
        std::vector<std::string> labels;
        std::vector<int> answers;
        for (const BoxButton& b : request.buttons) {
            labels.push_back(b.label);
            answers.push_back(b.answer);
        }
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(request.defaultButton, c.defaultButton);
        EXPECT_EQ(request.escapeAnswer, c.escape);
        EXPECT_EQ(request.iconFlags, MB_ICONWARNING);
    }
}

// One thing a player does to a shown box.
struct Act
{
    // A Key act reads only `key`; Down and Up read only `button`. The K::Enter in the mouse rows
    // below merely fills the place before the index.
    enum Kind
    {
        Key,
        Down,
        Up
    } kind;
    plat::BoxKey key = plat::BoxKey::Enter;
    // The button the mouse is on (by index), or -1 for a point of the box off every button.
    int button = -1;
};

// Each row replays its acts on a fresh state through the key, press and release functions, then
// compares the one answer left at the end.
TEST(DrawnMessageBox, KeysAndClicksAnswerAsAPlayerExpects)
{
    using namespace plat;
    using K = BoxKey;
    // Must differ from every answer a button can give, or an unanswered box could pass for an
    // answered one.
    const int kNone = -100;
    const struct
    {
        const char* what;
        unsigned flags;
        std::vector<Act> acts;
        int answer; // kNone: still unanswered
    } cases[] = {
        {"Enter takes the default button", MB_YESNOCANCEL, {{Act::Key, K::Enter}}, IDYES},
        {"Enter takes the second button when it is the default",
         MB_OKCANCEL | MB_DEFBUTTON2,
         {{Act::Key, K::Enter}},
         IDCANCEL},
        {"Enter takes the default even when another is focused",
         MB_YESNO,
         {{Act::Key, K::Next}, {Act::Key, K::Enter}},
         IDYES},
        {"Escape takes Cancel", MB_OKCANCEL, {{Act::Key, K::Escape}}, IDCANCEL},
        {"Escape takes Cancel of Yes, No, Cancel", MB_YESNOCANCEL, {{Act::Key, K::Escape}}, IDCANCEL},
        {"Escape takes No", MB_YESNO, {{Act::Key, K::Escape}}, IDNO},
        {"Escape takes the only button", MB_OK, {{Act::Key, K::Escape}}, IDOK},
        {"Space takes the focused button", MB_YESNOCANCEL, {{Act::Key, K::Next}, {Act::Key, K::Space}}, IDNO},
        {"focus wraps to the left",
         MB_YESNOCANCEL,
         {{Act::Key, K::Previous}, {Act::Key, K::Space}},
         IDCANCEL},
        {"focus wraps to the right",
         MB_OKCANCEL,
         {{Act::Key, K::Next}, {Act::Key, K::Next}, {Act::Key, K::Space}},
         IDOK},
        {"a click takes the button under it",
         MB_YESNOCANCEL,
         {{Act::Down, K::Enter, 1}, {Act::Up, K::Enter, 1}},
         IDNO},
        {"a click on the last button",
         MB_YESNOCANCEL,
         {{Act::Down, K::Enter, 2}, {Act::Up, K::Enter, 2}},
         IDCANCEL},
        {"a press released off the button answers nothing",
         MB_OKCANCEL,
         {{Act::Down, K::Enter, 0}, {Act::Up, K::Enter, -1}},
         kNone},
        {"a press released on another button answers nothing",
         MB_YESNOCANCEL,
         {{Act::Down, K::Enter, 0}, {Act::Up, K::Enter, 1}},
         kNone},
        {"a press off every button released on one answers nothing",
         MB_OKCANCEL,
         {{Act::Down, K::Enter, -1}, {Act::Up, K::Enter, 1}},
         kNone},
        {"a press released off, then a whole click",
         MB_OKCANCEL,
         {{Act::Down, K::Enter, 1},
          {Act::Up, K::Enter, -1},
          {Act::Down, K::Enter, 0},
          {Act::Up, K::Enter, 0}},
         IDOK},
        {"a press focuses its button",
         MB_YESNOCANCEL,
         {{Act::Down, K::Enter, 2}, {Act::Up, K::Enter, -1}, {Act::Key, K::Space}},
         IDCANCEL},
        {"the first answer stays", MB_OKCANCEL, {{Act::Key, K::Escape}, {Act::Key, K::Enter}}, IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const BoxRequest request = ClassicBoxRequest("Caption", "A question for the player", c.flags);
        std::vector<std::string> labels;
        for (const BoxButton& b : request.buttons)
            labels.push_back(b.label);
        // The same layout places the clicks and is handed to the mouse functions, so the rows name
        // buttons by index and hold no pixel positions.
        const MessageBoxLayout layout =
            LayoutMessageBox(request.text, labels, false, BoxRect{0, 0, 1024, 768}, TenPerChar, 18);
        // Made anew for each row but kept across its acts: the focus moved by one act, or the
        // button pressed by it, decides what the next one does.
        BoxState state = StartBox(request);
        for (const Act& act : c.acts) {
            // The button's centre, or a point of the text above the buttons.
            int x = layout.textX + 1, y = layout.textY + 1;
            if (act.button >= 0) {
                // A row naming a button the box lacks throws here instead of reading past the end.
                // A button at x 100 with width 80 is clicked at x 140.
                const BoxRect& r = layout.buttons.at(size_t(act.button));
                x = r.x + r.w / 2;
                y = r.y + r.h / 2;
            }
            // The loop does not stop once the box is answered; the last row needs that, as its
            // Enter comes after Escape has already answered.
            if (act.kind == Act::Key)
                PressBoxKey(state, request, act.key);
            else if (act.kind == Act::Down)
                PressBoxMouse(state, layout, x, y);
            else
                ReleaseBoxMouse(state, request, layout, x, y);
        }
        EXPECT_EQ(state.answered ? state.answer : kNone, c.answer);
    }
}

// The pixels of the drawn sign: those of the icon's square that differ from its disc by more than
// half the most any pixel there does, as a mask cut to their bounding box.
struct Mask
{
    // Both stay 0 when no pixel is on; otherwise `on` holds w * h entries, row by row.
    int w = 0, h = 0;
    std::vector<bool> on;
};

// Cutting to the bounding box drops the sign's position, so a glyph rendered alone can be compared
// with one drawn somewhere in the icon.
Mask MaskOf(const std::vector<bool>& on, int w, int h)
{
    // The bounds start inside out, so the first pixel that is on sets all four; `right` still at
    // -1 afterwards means there was none.
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (on[size_t(y * w + x)]) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    Mask mask;
    if (right < 0) return mask;
    // Both edges are inclusive: columns 3 to 7 make a width of 5.
    mask.w = right - left + 1, mask.h = bottom - top + 1;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            mask.on.push_back(on[size_t(y * w + x)]);
    return mask;
}

// Pixels where one mask differs from the other, both set at their top-left corners.
int Difference(const Mask& a, const Mask& b)
{
    int differ = 0;
    // Covers the larger width and height of the two, with pixels outside a mask counted as off. A
    // full 2 by 2 mask against a full 3 by 2 one differs by 2, so a difference in size counts too.
    for (int y = 0; y < std::max(a.h, b.h); ++y)
        for (int x = 0; x < std::max(a.w, b.w); ++x) {
            const bool pa = x < a.w && y < a.h && a.on[size_t(y * a.w + x)];
            const bool pb = x < b.w && y < b.h && b.on[size_t(y * b.w + x)];
            differ += pa != pb;
        }
    return differ;
}

// Returned as a signed int so that subtracting two channels can go below zero before the absolute
// value is taken.
int Channel(uint32_t p, int shift)
{
    return int((p >> shift) & 0xFF);
}

// Compares shapes rather than exact pixels: the sign is separated from its disc by colour, then
// matched against all four glyphs rendered from the icon's font.
TEST(DrawnMessageBox, EachKindOfBoxShowsItsOwnSign)
{
    using namespace plat;
    BoxFonts fonts = MakeBoxFonts();
    ASSERT_TRUE(fonts.Usable()) << "no system font";
    const struct
    {
        unsigned icon;
        const char* name;
        wchar_t sign;
    } kinds[] = {
        {MB_ICONERROR, "error", L'\u00D7'},
        {MB_ICONWARNING, "warning", L'!'},
        {MB_ICONQUESTION, "question", L'?'},
        {MB_ICONINFORMATION, "information", L'i'},
    };
    // Each sign as the icon's face draws it, by its coverage.
    std::vector<Mask> glyphs;
    for (const auto& k : kinds) {
        const GlyphCoverage g = fonts.icon->RenderGlyph(k.sign);
        // Half of the full coverage of 255 is the limit, to match the half-way limit used on the
        // drawn pixels below.
        std::vector<bool> on;
        for (uint8_t c : g.coverage)
            on.push_back(c >= 128);
        glyphs.push_back(MaskOf(on, g.width, g.height));
        ASSERT_GT(glyphs.back().w, 0) << k.name;
    }
    for (size_t i = 0; i < std::size(kinds); ++i) {
        SCOPED_TRACE(kinds[i].name);
        const BoxRequest request = ClassicBoxRequest("Caption", "Some text", MB_OK | kinds[i].icon);
        const MessageBoxLayout layout = LayoutBox(request, BoxRect{0, 0, 1024, 768}, fonts);
        ASSERT_GT(layout.icon.w, 0);
        const std::vector<uint32_t> px = RenderMessageBox(layout, request, fonts, 0, -1);
        // The disc's colour: the most common one of the icon's inner square.
        const BoxRect& r = layout.icon;
        // The middle half each way: for an icon 32 wide, columns 8 to 23 from its left edge.
        std::vector<uint32_t> inner;
        for (int y = r.y + r.h / 4; y < r.y + r.h * 3 / 4; ++y)
            for (int x = r.x + r.w / 4; x < r.x + r.w * 3 / 4; ++x)
                inner.push_back(px[size_t(y) * size_t(layout.box.w) + size_t(x)]);
        // Sorting puts equal colours side by side, so the most common one is the longest run.
        std::sort(inner.begin(), inner.end());
        uint32_t disc = inner[0];
        size_t best = 0;
        // Each pass takes one run from a up to b and goes on from b. On a tie the smaller value
        // stays, as only a longer run replaces it.
        for (size_t a = 0; a < inner.size();) {
            size_t b = a;
            while (b < inner.size() && inner[b] == inner[a])
                ++b;
            if (b - a > best) best = b - a, disc = inner[a];
            a = b;
        }
        // How far each pixel within the disc is from it.
        std::vector<int> distance(size_t(r.w * r.h), 0);
        int most = 0;
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x) {
                // Measured from pixel centres, with the radius cut by 1.5 so that the disc's
                // blended rim is not taken for the sign. Skipped pixels keep distance 0.
                const double dx = x + 0.5 - r.w / 2.0, dy = y + 0.5 - r.h / 2.0;
                if (dx * dx + dy * dy > (r.w / 2.0 - 1.5) * (r.w / 2.0 - 1.5)) continue;
                const uint32_t p = px[size_t(r.y + y) * size_t(layout.box.w) + size_t(r.x + x)];
                // The largest difference of the three low channels; the top byte is left out.
                int d = 0;
                for (int shift = 0; shift <= 16; shift += 8)
                    d = std::max(d, std::abs(Channel(p, shift) - Channel(disc, shift)));
                distance[size_t(y * r.w + x)] = d;
                most = std::max(most, d);
            }
        // Also keeps the next step meaningful: with `most` at 0 every pixel would count as on.
        ASSERT_GT(most, 96) << "no sign on the disc";
        // With `most` at 200, a distance of 100 is on and 99 is off.
        std::vector<bool> on;
        for (int d : distance)
            on.push_back(d * 2 >= most);
        const Mask drawn = MaskOf(on, r.w, r.h);
        // The sign drawn is nearest to its own glyph of the four.
        for (size_t other = 0; other < glyphs.size(); ++other) {
            if (other == i) continue;
            // Strictly less, so a sign equally near to two glyphs fails.
            EXPECT_LT(Difference(drawn, glyphs[i]), Difference(drawn, glyphs[other]))
                << "looks like " << kinds[other].name << "'s sign";
        }
        // Being nearest is not enough: at most an eighth of the sign's bounding box may differ, 16
        // pixels for one of 8 by 16.
        EXPECT_LE(Difference(drawn, glyphs[i]), drawn.w * drawn.h / 8);
    }
}

} // namespace
