// Text drawing of the drawing context: colour tags, justification and word wrap.
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"
#include "duzeze/appframework/graphics/detail/InlineImage.h"

namespace Kit {

namespace detail {
namespace {

// Takes either letter case. Any other character counts as 0, so a malformed tag still yields a
// colour: FFxx00 reads as FF0000.
int32_t HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return 0;
}

} // namespace
} // namespace detail

void Graphics::DrawString(const std::wstring& text, int32_t x, int32_t y)
{
    if (mFont)
        mFont->DrawText(this, x, y, text, mColor, mClipRect);
}

// Collects plain characters in a run and, at each colour tag, draws the run in the old colour
// before switching. Measuring goes through the same loop with drawing off, so both passes agree on
// which characters are visible.
int32_t Graphics::DrawTaggedString(const std::wstring& text, int32_t x, int32_t y, int32_t width,
                                   int32_t justification, bool draw, int32_t start, int32_t length, int32_t oldColor)
{
    Font* font = mFont;
    if (!font)
        return 0;
    if (oldColor == -1)
        oldColor = static_cast<int32_t>(mColor.ToInt());
    const size_t size = text.size();
    const size_t first = start < 0 ? 0 : std::min(size_t(start), size);
    const size_t end = (length < 0 || first + size_t(length) > size) ? size : first + size_t(length);

    if (draw && (justification == 0 || justification == 1)) {
        // The measuring pass has draw false, so it neither recurses again nor changes the colour.
        // With width 100 and a measured 40, centring adds 30 to x and right-aligning adds 60; text
        // wider than the area starts left of x.
        const int64_t measured = DrawTaggedString(text, x, y, width, justification, false, start, length, oldColor);
        x = Font::Saturate(x + (justification == 0 ? (width - measured) / 2 : width - measured));
    }

    std::wstring pending;
    int64_t offset = 0;
    for (size_t i = first; i < end; ++i) {
        const wchar_t ch = text[i];
        if (ch != L'^' || !mWriteColoredString) {
            pending.push_back(ch);
            continue;
        }
        // A doubled caret stands for one literal caret.
        if (i + 1 < end && text[i + 1] == L'^') {
            pending.push_back(L'^');
            ++i;
            continue;
        }
        // A tag needs seven characters after its caret. If the range ends sooner, the rest is
        // dropped and only the run collected so far is kept.
        if (end - i - 1 < 7)
            break;
        if (draw) {
            DrawString(pending, Font::Saturate(x + offset), y);
            int32_t value;
            if (text.compare(i + 1, 6, L"oldclr") == 0) {
                value = oldColor & 0xFFFFFF;
            } else {
                value = 0;
                for (size_t k = 1; k <= 6; ++k)
                    value = value * 16 + detail::HexDigit(text[i + k]);
            }
            // A tag replaces red, green and blue only, so text drawn translucent stays so.
            mColor = Color(value, mColor.mAlpha);
        }
        offset += font->MeasureString(pending);
        pending.clear();
        // The loop's own step adds one more, passing all eight characters of the tag.
        i += 7;
    }
    if (draw)
        DrawString(pending, Font::Saturate(x + offset), y);
    return Font::Saturate(offset + font->MeasureString(pending));
}

int32_t Graphics::DrawWrappedText(const Rect& rect, const std::wstring& text, int32_t lineSpacing,
                                  int32_t justification)
{
    Font* font = mFont;
    if (!font)
        return 0;
    const Color saved = mColor;
    uint32_t packed = mColor.ToInt();
    // Opaque white packs to 0xFFFFFFFF, which as a signed number is the -1 that DrawTaggedString
    // reads as "use the current colour". A tag on an earlier line may have changed that colour, so
    // the alpha is removed; only the lower 24 bits are used for ^oldclr^.
    if ((packed & 0xFF000000u) == 0xFF000000u)
        packed &= 0x00FFFFFFu;
    const int32_t oldColor = static_cast<int32_t>(packed);

    int64_t yOffset = int64_t(font->GetAscent()) - font->GetAscentPadding();
    if (lineSpacing == -1)
        lineSpacing = font->GetLineSpacing();

    const size_t n = text.size();
    size_t i = 0, lineStart = 0;
    int64_t lineWidth = 0;
    wchar_t prev = 0;
    bool haveSpace = false;
    size_t lastSpace = 0;
    bool lastWasLineFeed = false;
    while (i < n) {
        wchar_t c = text[i];
        lastWasLineFeed = false;
        if (c == L'^' && mWriteColoredString && i + 1 < n) {
            if (text[i + 1] != L'^') {
                // A colour tag takes eight characters and adds no width.
                i += 8;
                continue;
            }
            ++i;
            c = text[i];
        } else if (c == L' ') {
            haveSpace = true;
            lastSpace = i;
        } else if (c == L'\n') {
            // A line feed is made to overflow the line with itself as the break point, so the
            // wrapping code below ends the line there.
            lineWidth = int64_t(rect.mWidth) + 1;
            haveSpace = true;
            lastSpace = i;
            lastWasLineFeed = true;
            ++i;
        } else if (c == L'|') {
            const size_t close = text.find(L'|', i + 1);
            const std::wstring id =
                text.substr(i + 1, close == std::wstring::npos ? std::wstring::npos : close - i - 1);
            // An inline image only adds its width; the limit is tested at the next measured
            // character. Without a closing bar, the rest of the text is taken as the image name.
            if (Image* image = detail::GetInlineImageThrow(ToNarrow(id)))
                lineWidth += image->GetWidth();
            i = close == std::wstring::npos ? n : close + 1;
            continue;
        }

        lineWidth += font->MeasureCharKerned(c, prev);
        prev = c;
        if (lineWidth <= rect.mWidth) {
            ++i;
            continue;
        }

        const int32_t baseline = Font::Saturate(rect.mY + yOffset);
        if (!haveSpace) {
            // With no break point the line is cut before the character that overflowed. If that is
            // the line's first, it is taken anyway, since otherwise a width narrower than one
            // glyph would loop forever.
            if (i == lineStart)
                ++i;
            DrawTaggedString(text, rect.mX, baseline, rect.mWidth, justification, true, int32_t(lineStart),
                             int32_t(i - lineStart), oldColor);
            lineStart = i;
        } else {
            const int64_t screenBaseline = int64_t(baseline) + static_cast<int32_t>(mTransY);
            // Lines outside the clip are not drawn. The lower limit is one line spacing further
            // down because glyphs rise above their baseline and may still show.
            if (screenBaseline >= mClipRect.mY &&
                screenBaseline < int64_t(mClipRect.mY) + mClipRect.mHeight + lineSpacing)
                DrawTaggedString(text, rect.mX, baseline, rect.mWidth, justification, true, int32_t(lineStart),
                                 int32_t(lastSpace - lineStart), oldColor);
            lineStart = lastSpace + 1;
            // Spaces at a wrap are swallowed, but those after a line feed stay as indentation.
            // Scanning then resumes at the new line's start, so a word carried over is measured
            // again.
            if (c != L'\n')
                while (lineStart < n && text[lineStart] == L' ')
                    ++lineStart;
            i = lineStart;
        }
        haveSpace = false;
        lineWidth = 0;
        prev = 0;
        yOffset += lineSpacing;
    }
    if (lineStart < n) {
        DrawTaggedString(text, rect.mX, Font::Saturate(rect.mY + yOffset), rect.mWidth, justification, true,
                         int32_t(lineStart),
                         int32_t(n - lineStart), oldColor);
        yOffset += lineSpacing;
    } else if (lastWasLineFeed) {
        yOffset += lineSpacing;
    }
    mColor = saved;
    // The last line contributes its descent and not a full line spacing. With a first baseline of
    // 12, spacing 16 and descent 4, one line gives 12 + 16 + 4 - 16 = 16.
    return Font::Saturate(yOffset + font->GetDescent() - lineSpacing);
}

int32_t Graphics::DrawWrappedTextAt(const std::wstring& text, int32_t x, int32_t y, int32_t width,
                                    int32_t lineSpacing, int32_t justification)
{
    if (!mFont)
        return 0;
    // Takes off the same amount that DrawWrappedText adds for its first baseline, so that baseline
    // lands on y.
    const Rect rect(x, Font::Saturate(int64_t(y) - (int64_t(mFont->GetAscent()) - mFont->GetAscentPadding())),
                    width, 0);
    return DrawWrappedText(rect, text, lineSpacing, justification);
}

int32_t Graphics::MeasureWrappedHeight(int32_t width, const std::wstring& text, int32_t lineSpacing)
{
    // Runs the real wrapping on a separate context over the empty image, so the height matches the
    // drawing rules and this context's colour is untouched. Only the font is carried over; the
    // other settings are the defaults.
    Graphics measure(nullptr);
    measure.SetFont(mFont);
    return measure.DrawWrappedText(Rect(0, 0, width, 0), text, lineSpacing, -1);
}

} // namespace Kit
