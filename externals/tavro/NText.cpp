/*
 * Draws a wrapped label, placed by horizontal and vertical alignment plus a pixel shift. SetUp
 * fills text, font, colours and bounds from the description, while a label made without one gets
 * them through setters, as the caption of NProgressBar does. OnDraw needs a font and puts the
 * Graphics state it changes back afterwards.
 */
#include "tavro/NText.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "tavro/ReplaceAll.h"
#include "tavro/detail/ControlKeys.h"

namespace Kit {

namespace detail {

// A colour key of the label, read as hexadecimal into a signed 32-bit value (the "0x" prefix is
// optional; anything above 0x7FFFFFFF stops there).
bool HexColourKey(const XmlStyle& set, const std::string& key, Color& colour)
{
    const std::string text = set.GetFontString(key);
    // The colour stays untouched for a missing key, so the caller can skip the entry.
    if (text.empty()) return false;
    colour = Color(XmlAttribute::ParseInt(text.c_str(), 16));
    return true;
}

} // namespace detail

NText::NText()
{
    mMouseVisible = false;
    mDisabled = true;
}

NText::NText(const SharedPtr<XmlControl>& description, IDialog* parent) : NControl(description, parent)
{
    mMouseVisible = false;
    mDisabled = true;
    SetUp();
}

void NText::SetUp()
{
    const SharedPtr<XmlStyle> set = Attributes();
    mAlpha = 255;
    mId = mDescription ? mDescription->GetId() : std::string();

    const std::string textId = set->GetAttributeString("textid");
    if (!textId.empty()) mText = LookupString(textId);
    // Turns the two characters backslash and n in the text into a real line break; SetText does
    // the same.
    ReplaceAll(mText, L"\\n", L"\n");

    // The empty check keeps the present alignment and also avoids using an attribute that is not
    // there.
    if (!set->GetAttributeString("halign").empty()) mHAlign = set->GetAttribute("halign")->GetInt();
    if (!set->GetAttributeString("valign").empty()) mVAlign = set->GetAttribute("valign")->GetInt();

    if (Font* font = detail::KeyFont(*set, "name")) mFont = font;
    Color colour;
    if (detail::HexColourKey(*set, "header_color", colour)) SetColourEntry(0, colour);
    if (detail::HexColourKey(*set, "lines_color", colour)) SetColourEntry(0, colour);
    detail::KeyColour(*set, "text_color", mTextColor);

    mHorTextShift = set->GetAttributeInt("hor_text_shift");
    mVerTextShift = set->GetAttributeInt("ver_text_shift");

    int32_t x, y, w, h;
    ResolveBounds(nullptr, x, y, w, h);
    SetBounds(x, y, w, h);
}

void NText::SetText(const std::wstring& text)
{
    mText = text;
    ReplaceAll(mText, L"\\n", L"\n");
}

void NText::MoveBy(int32_t dx, int32_t dy)
{
    MoveTo(mX + dx, mY + dy);
}

void NText::OnDraw(Graphics* g)
{
    if (!mFont) return;
    Font* savedFont = g->GetFont();
    const Color savedColour = g->GetColor();
    g->SetFont(mFont);
    g->SetColor(mTextColor);

    const int32_t x = mHorTextShift;
    int32_t y = mVerTextShift + mFont->GetAscent() - mFont->GetAscentPadding();
    int32_t textHeight = 0;
    if (mVAlign == 0 || mVAlign == 1) {
        // A separate Graphics does the measuring, so g is not involved. Other alignments need no
        // height and start at the top.
        Graphics measure(nullptr);
        measure.SetFont(mFont);
        textHeight = measure.MeasureWrappedHeight(mWidth, mText, -1);
    }
    // With a height of 100 and text 40 high, centring adds 30 and bottom alignment adds 60.
    if (mVAlign == 0) y += (mHeight - textHeight) / 2;
    else if (mVAlign == 1) y += mHeight - textHeight;

    const int32_t savedAlpha = g->GetColorAlpha();
    g->SetColorAlpha(mAlpha);
    // Values other than -1, 0 and 1 draw no text. Right-aligned text gets a width 3 less, which
    // keeps it off the right edge.
    if (mHAlign == -1) g->DrawWrappedTextAt(mText, x, y, mWidth, -1, -1);
    else if (mHAlign == 0) g->DrawWrappedTextAt(mText, x, y, mWidth, -1, 0);
    else if (mHAlign == 1) g->DrawWrappedTextAt(mText, x, y, mWidth - 3, -1, 1);
    g->SetColorAlpha(savedAlpha);

    g->SetFont(savedFont);
    g->SetColor(savedColour);
}

} // namespace Kit
