// Font descriptor commands and the image-strip font form.
#include "duzeze/appframework/graphics/FontData.h"

#include "duzeze/appframework/core/Color.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/graphics/AppServices.h"
#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/Image.h"
#include "duzeze/appframework/graphics/MemoryImage.h"

#include "platform/sys/Excerpt.h"
#include "platform/sys/Files.h"
#include "platform/sys/TextCodec.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace Kit {

namespace detail {
namespace {

// Errors noted while a command runs; at most one of them is reported, in this order.
struct CommandErrors
{
    bool count = false;
    bool type = false;
    bool size = false;
    // A metric outside -kMaxMetric .. kMaxMetric: the first such value.
    bool range = false;
    // Meaningful only while range is set.
    int32_t rangeValue = 0;
};

// Font metrics (sizes, ascents, spacings, widths, offsets) lie within this many pixels of 0, so
// that sums and products of them in the drawing code cannot overflow.
constexpr int32_t kMaxMetric = 4096;

// Notes a metric out of range; true when it is within.
bool CheckMetric(int32_t value, CommandErrors& errors)
{
    if (value >= -kMaxMetric && value <= kMaxMetric)
        return true;
    // Handlers that loop over a list go on after a bad entry, so later values must not replace the
    // one the message will name.
    if (!errors.range) {
        errors.range = true;
        errors.rangeValue = value;
    }
    return false;
}

using Args = std::vector<const DataElement*>;
using Handler = bool (*)(FontData& font, const Args& args, CommandErrors& errors);

const SingleDataElement* AsSingle(const DataElement* value)
{
    // Null and a list both give null, so callers cover both cases with one test.
    return value && !value->isList ? static_cast<const SingleDataElement*>(value) : nullptr;
}

bool ReadName(const DataElement* value, std::string& name)
{
    const SingleDataElement* single = AsSingle(value);
    if (!single)
        return false;
    // Defines and layers are stored under upper-case names, which makes them match whatever case
    // the descriptor uses.
    name = ToUpper(single->token);
    return true;
}

// Taken as written: no define lookup, no unquoting.
bool ReadInt(const DataElement* value, int32_t& out)
{
    const SingleDataElement* single = AsSingle(value);
    return single && ParseInt(single->token, out);
}

bool ReadCharList(FontData& font, const DataElement* value, std::vector<std::string>& out)
{
    return font.DataToList(value, out);
}

bool IsChar(const std::string& s)
{
    // One byte, not one letter: an empty string or a multi-byte sequence fails. CharCode reads
    // s[0], so this test has to come first.
    return s.size() == 1;
}

uint8_t CharCode(const std::string& s)
{
    // The unsigned cast turns bytes above 127 into indexes 128 to 255 instead of negative ones
    // where char is signed.
    return static_cast<uint8_t>(s[0]);
}

// Reads the layer argument; a failure is a type error (after GetLayer's own message).
bool ReadLayer(FontData& font, const DataElement* value, FontLayerRecord*& layer, CommandErrors& errors)
{
    if (font.GetLayer(value, layer))
        return true;
    // An unknown layer name therefore gives two reports, "Undefined Layer" and then the type error
    // from ExecuteCommand; an argument that is a list gives the second alone.
    errors.type = true;
    return false;
}

bool Define(FontData& font, const Args& args, CommandErrors& errors)
{
    std::string name;
    if (!ReadName(args[0], name) || DescParser::IsImmediate(name)) {
        errors.type = true;
        return false;
    }
    // The old value goes before the new one is resolved, so when ResolveList fails below, the name
    // is left undefined rather than holding its former value.
    font.EraseDefine(name);
    if (args[1]->isList) {
        auto resolved = std::make_unique<ListDataElement>();
        if (!font.ResolveList(*static_cast<const ListDataElement*>(args[1]), *resolved))
            return false;
        font.SetDefine(name, std::move(resolved));
        return true;
    }
    // The list case has returned above, so this cannot be null.
    const SingleDataElement* single = AsSingle(args[1]);
    // A token that names a define is replaced now by a clone of that define's value, so the two
    // names own separate elements. Other tokens are stored as written.
    if (const DataElement* defined = font.GetDefine(single->token))
        font.SetDefine(name, defined->Clone());
    else
        font.SetDefine(name, single->Clone());
    return true;
}

// Cuts a horizontal strip into one rectangle per width, placed left to right, and stores the list
// as a define. The rectangle (5, 0, 100, 20) with widths (10, 12, 8) gives (5, 0, 10, 20), (15, 0,
// 12, 20) and (27, 0, 8, 20). The rectangle's own width must be present but does not affect the
// result.
bool CreateHorzSpanRectList(FontData& font, const Args& args, CommandErrors& errors)
{
    std::string name;
    std::vector<int32_t> rect, widths;
    if (!ReadName(args[0], name) || !font.DataToIntVector(args[1], rect) || rect.size() != 4 ||
        !font.DataToIntVector(args[2], widths)) {
        errors.type = true;
        return false;
    }
    auto list = std::make_unique<ListDataElement>();
    int32_t x = rect[0];
    for (int32_t w : widths) {
        auto entry = std::make_unique<ListDataElement>();
        // The numbers go back to text because descriptor values are held as tokens; the define can
        // then be read like a list written by hand.
        for (int32_t v : {x, rect[1], w, rect[3]})
            entry->elements.push_back(std::make_unique<SingleDataElement>(FormatString("%d", v)));
        list->elements.push_back(std::move(entry));
        x += w;
    }
    font.SetDefine(name, std::move(list));
    return true;
}

bool SetDefaultPointSize(FontData& font, const Args& args, CommandErrors& errors)
{
    if (!ReadInt(args[0], font.mDefaultPointSize)) {
        errors.type = true;
        return false;
    }
    return true;
}

bool SetCharMap(FontData& font, const Args& args, CommandErrors& errors)
{
    std::vector<std::string> from, to;
    if (!ReadCharList(font, args[0], from) || !ReadCharList(font, args[1], to)) {
        errors.type = true;
        return false;
    }
    // Entries are paired by position, so lists of different length are refused before the map is
    // touched.
    if (from.size() != to.size()) {
        errors.size = true;
        return false;
    }
    for (size_t i = 0; i < from.size(); ++i) {
        if (!IsChar(from[i]) || !IsChar(to[i])) {
            // A bad pair is skipped and the remaining ones still take effect. The handler ends
            // with true, but ExecuteCommand sees the noted error, reports it once and makes the
            // command fail.
            errors.type = true;
            continue;
        }
        // When a character is listed twice, the later entry wins.
        font.mCharMap[CharCode(from[i])] = CharCode(to[i]);
    }
    return true;
}

bool CreateLayerCommon(FontData& font, const DataElement* nameValue, const FontLayerRecord* source,
                       CommandErrors& errors)
{
    std::string name;
    if (!ReadName(nameValue, name)) {
        errors.type = true;
        return false;
    }
    // A repeated name is reported but does not fail the command: the existing layer stays as it is
    // and no error is noted for ExecuteCommand.
    if (font.mFontLayerMap.count(name)) {
        font.ReportError("Layer Already Exists");
        return true;
    }
    if (source)
        font.mFontLayerList.push_back(*source);
    else
        font.mFontLayerList.emplace_back(&font);
    // The map keeps a raw pointer into the list, so the list's container must not move its
    // elements when further layers are added.
    font.mFontLayerMap[name] = &font.mFontLayerList.back();
    return true;
}

bool CreateLayer(FontData& font, const Args& args, CommandErrors& errors)
{
    return CreateLayerCommon(font, args[0], nullptr, errors);
}

bool CreateLayerFrom(FontData& font, const Args& args, CommandErrors& errors)
{
    // The new name is read first, as the other layer commands read their layer first.
    std::string name;
    if (!ReadName(args[0], name)) {
        errors.type = true;
        return false;
    }
    // The source must already exist. The new layer starts as a copy of its present state, so
    // commands given to the source afterwards do not reach the copy through this step.
    FontLayerRecord* source = nullptr;
    if (!ReadLayer(font, args[1], source, errors))
        return false;
    return CreateLayerCommon(font, args[0], source, errors);
}

bool AppendTags(FontData& font, const Args& args, CommandErrors& errors, bool required)
{
    FontLayerRecord* layer = nullptr;
    if (!ReadLayer(font, args[0], layer, errors))
        return false;
    std::vector<std::string> tags;
    if (!font.DataToList(args[1], tags)) {
        errors.type = true;
        return false;
    }
    // Tags are added to those already there, so repeating the command extends the set instead of
    // replacing it.
    auto& target = required ? layer->mRequiredTags : layer->mExcludedTags;
    for (const auto& tag : tags)
        target.push_back(ToUpper(tag));
    return true;
}

bool LayerRequireTags(FontData& font, const Args& args, CommandErrors& errors)
{
    return AppendTags(font, args, errors, true);
}

bool LayerExcludeTags(FontData& font, const Args& args, CommandErrors& errors)
{
    return AppendTags(font, args, errors, false);
}

bool LayerPointRange(FontData& font, const Args& args, CommandErrors& errors)
{
    FontLayerRecord* layer = nullptr;
    if (!ReadLayer(font, args[0], layer, errors))
        return false;
    // Both limits are read before either is stored; a bad maximum leaves the layer's previous
    // range whole.
    int32_t minimum, maximum;
    if (!ReadInt(args[1], minimum) || !ReadInt(args[2], maximum)) {
        errors.type = true;
        return false;
    }
    layer->mMinPointSize = minimum;
    layer->mMaxPointSize = maximum;
    return true;
}

// The commands that set one integer field of a layer.
template <int32_t FontLayerRecord::*Field>
bool LayerSetInt(FontData& font, const Args& args, CommandErrors& errors)
{
    FontLayerRecord* layer = nullptr;
    if (!ReadLayer(font, args[0], layer, errors))
        return false;
    int32_t value;
    if (!ReadInt(args[1], value)) {
        errors.type = true;
        return false;
    }
    // The draw order is a rank, not a metric.
    if (Field != &FontLayerRecord::mBaseOrder && !CheckMetric(value, errors))
        return false;
    // Reached only with an accepted value, so a failed command leaves the field as it was.
    layer->*Field = value;
    return true;
}

bool LayerSetImage(FontData& font, const Args& args, CommandErrors& errors)
{
    FontLayerRecord* layer = nullptr;
    if (!ReadLayer(font, args[0], layer, errors))
        return false;
    std::string file;
    if (!font.DataToString(args[1], file)) {
        errors.type = true;
        return false;
    }
    // The image path is taken relative to the descriptor's own directory, which is why
    // LoadDescriptor sets mSourceFile before it starts parsing.
    const std::string path = ResolveRelativePath(file, GetFileDirectory(font.mSourceFile));
    bool created = false;
    // Without services the handle stays empty and the command fails below, silently, because
    // ReportError needs mApp too.
    ImageRef image = font.mApp ? font.mApp->GetSharedImage(path, std::string(), &created) : ImageRef();
    MemoryImage* shared = image.GetSharedImage();
    if (!shared)
        return font.ReportError("Failed to Load Image");
    // The image may be shared with other users, so it is palettised just by the call that made the
    // entry, not again each time a layer names it.
    if (created)
        shared->Palettise();
    layer->mImage = image;
    return true;
}

bool LayerSetDrawMode(FontData& font, const Args& args, CommandErrors& errors)
{
    FontLayerRecord* layer = nullptr;
    if (!ReadLayer(font, args[0], layer, errors))
        return false;
    int32_t mode;
    if (!ReadInt(args[1], mode) || (mode != 0 && mode != 1)) {
        errors.type = true;
        return false;
    }
    // Only 0 and 1 get here; other numbers are refused as a type error, not as a range error.
    layer->mDrawMode = mode;
    return true;
}

template <Color FontLayerRecord::*Field>
bool LayerSetColor(FontData& font, const Args& args, CommandErrors& errors)
{
    FontLayerRecord* layer = nullptr;
    if (!ReadLayer(font, args[0], layer, errors))
        return false;
    Color color;
    if (!font.ReadColorList(args[1], color)) {
        errors.type = true;
        return false;
    }
    layer->*Field = color;
    return true;
}

bool LayerSetOffset(FontData& font, const Args& args, CommandErrors& errors)
{
    FontLayerRecord* layer = nullptr;
    if (!ReadLayer(font, args[0], layer, errors))
        return false;
    std::vector<int32_t> offset;
    if (!font.DataToIntVector(args[1], offset) || offset.size() != 2) {
        errors.type = true;
        return false;
    }
    // Both coordinates are checked before the assignment, so the offset is replaced as a whole or
    // not at all.
    if (!CheckMetric(offset[0], errors) || !CheckMetric(offset[1], errors))
        return false;
    layer->mOffset = Point(offset[0], offset[1]);
    return true;
}

// The commands of a character list and an integer list: width or order per character.
template <int32_t FontCharData::*Field>
bool LayerSetCharInts(FontData& font, const Args& args, CommandErrors& errors)
{
    FontLayerRecord* layer = nullptr;
    if (!ReadLayer(font, args[0], layer, errors))
        return false;
    std::vector<std::string> chars;
    std::vector<int32_t> values;
    if (!ReadCharList(font, args[1], chars) || !font.DataToIntVector(args[2], values)) {
        errors.type = true;
        return false;
    }
    if (chars.size() != values.size()) {
        errors.size = true;
        return false;
    }
    for (size_t i = 0; i < chars.size(); ++i) {
        if (!IsChar(chars[i])) {
            errors.type = true;
            continue;
        }
        // Widths are metrics and must lie within kMaxMetric, while orders are ranks and pass
        // unchecked. A width out of range is skipped and noted; the other characters still get
        // theirs.
        if (Field == &FontCharData::mWidth && !CheckMetric(values[i], errors))
            continue;
        layer->mCharData[CharCode(chars[i])].*Field = values[i];
    }
    return true;
}

bool LayerSetImageMap(FontData& font, const Args& args, CommandErrors& errors)
{
    FontLayerRecord* layer = nullptr;
    if (!ReadLayer(font, args[0], layer, errors))
        return false;
    // LayerSetImage has to come before this command, since the rectangles are checked against the
    // image's size.
    if (!layer->mImage.GetImage())
        return font.ReportError("Layer image not set");
    std::vector<std::string> chars;
    ListDataElement rects;
    if (!ReadCharList(font, args[1], chars) || !font.TryDataToList(args[2], rects)) {
        errors.type = true;
        return false;
    }
    if (chars.size() != rects.elements.size()) {
        errors.size = true;
        return false;
    }
    const int64_t imageWidth = layer->mImage.GetImage()->GetWidth();
    const int64_t imageHeight = layer->mImage.GetImage()->GetHeight();
    for (size_t i = 0; i < chars.size(); ++i) {
        std::vector<int32_t> r;
        if (!IsChar(chars[i]) || !font.DataToIntVector(rects.elements[i].get(), r) || r.size() != 4) {
            errors.type = true;
            continue;
        }
        // The sums are made in 64 bits so that large descriptor values cannot overflow and slip
        // under the limit. A rectangle may end exactly at the edge: x 90 with width 10 fits an
        // image 100 wide. A failure stops here, with the earlier rectangles already stored and the
        // default height not yet updated.
        if (r[0] < 0 || r[1] < 0 || int64_t(r[0]) + r[2] > imageWidth || int64_t(r[1]) + r[3] > imageHeight)
            return font.ReportError("Image rectangle out of bounds");
        layer->mCharData[CharCode(chars[i])].mImageRect = Rect(r[0], r[1], r[2], r[3]);
    }
    // The default height is the largest glyph height plus vertical offset over the 256 entries,
    // and at least 0: a glyph 20 high with offset 3 gives 23. It uses the offsets in force now;
    // LayerSetCharOffsets does not recompute it.
    int64_t tallest = 0;
    for (const FontCharData& c : layer->mCharData)
        tallest = std::max<int64_t>(tallest, int64_t(c.mImageRect.mHeight) + c.mOffset.mY);
    layer->mDefaultHeight = Font::Saturate(tallest);
    return true;
}

bool LayerSetCharOffsets(FontData& font, const Args& args, CommandErrors& errors)
{
    FontLayerRecord* layer = nullptr;
    if (!ReadLayer(font, args[0], layer, errors))
        return false;
    std::vector<std::string> chars;
    ListDataElement points;
    if (!ReadCharList(font, args[1], chars) || !font.TryDataToList(args[2], points)) {
        errors.type = true;
        return false;
    }
    if (chars.size() != points.elements.size()) {
        errors.size = true;
        return false;
    }
    for (size_t i = 0; i < chars.size(); ++i) {
        std::vector<int32_t> p;
        // A malformed point spoils just its own character: it is noted as a type error and the
        // loop goes on.
        if (!IsChar(chars[i]) || !font.DataToIntVector(points.elements[i].get(), p) || p.size() != 2) {
            errors.type = true;
            continue;
        }
        if (!CheckMetric(p[0], errors) || !CheckMetric(p[1], errors))
            continue;
        layer->mCharData[CharCode(chars[i])].mOffset = Point(p[0], p[1]);
    }
    return true;
}

bool LayerSetKerningPairs(FontData& font, const Args& args, CommandErrors& errors)
{
    FontLayerRecord* layer = nullptr;
    if (!ReadLayer(font, args[0], layer, errors))
        return false;
    std::vector<std::string> pairs;
    std::vector<int32_t> offsets;
    if (!font.DataToList(args[1], pairs) || !font.DataToIntVector(args[2], offsets)) {
        errors.type = true;
        return false;
    }
    if (pairs.size() != offsets.size()) {
        errors.size = true;
        return false;
    }
    for (size_t i = 0; i < pairs.size(); ++i) {
        // A pair is exactly two bytes, the character drawn first and the one that follows it.
        if (pairs[i].size() != 2) {
            errors.type = true;
            continue;
        }
        const uint8_t first = static_cast<uint8_t>(pairs[i][0]);
        const uint8_t second = static_cast<uint8_t>(pairs[i][1]);
        // The entry is indexed by the first character, then the second. The low eight bits are
        // kept and read as signed: -3 becomes 253 and is stored as -3, so values from -128 to 127
        // come through unchanged.
        layer->mCharData[first].mKerningOffsets[second] = static_cast<int8_t>(offsets[i] & 0xFF);
    }
    return true;
}

struct CommandEntry
{
    // Compared without regard to case.
    const char* name;
    size_t values; // the command word included
    Handler handler;
};

// Handlers index args without checking its size, so the count given here must cover the highest
// index they read: 3 means that args[0] and args[1] exist. A new command needs its handler and a
// row with the matching count.
constexpr CommandEntry kCommands[] = {
    {"Define", 3, Define},
    {"CreateHorzSpanRectList", 4, CreateHorzSpanRectList},
    {"SetDefaultPointSize", 2, SetDefaultPointSize},
    {"SetCharMap", 3, SetCharMap},
    {"CreateLayer", 2, CreateLayer},
    {"CreateLayerFrom", 3, CreateLayerFrom},
    {"LayerRequireTags", 3, LayerRequireTags},
    {"LayerExcludeTags", 3, LayerExcludeTags},
    {"LayerPointRange", 4, LayerPointRange},
    {"LayerSetPointSize", 3, LayerSetInt<&FontLayerRecord::mPointSize>},
    {"LayerSetHeight", 3, LayerSetInt<&FontLayerRecord::mHeight>},
    {"LayerSetImage", 3, LayerSetImage},
    {"LayerSetDrawMode", 3, LayerSetDrawMode},
    {"LayerSetColorMult", 3, LayerSetColor<&FontLayerRecord::mColorMult>},
    {"LayerSetColorAdd", 3, LayerSetColor<&FontLayerRecord::mColorAdd>},
    {"LayerSetAscent", 3, LayerSetInt<&FontLayerRecord::mAscent>},
    {"LayerSetAscentPadding", 3, LayerSetInt<&FontLayerRecord::mAscentPadding>},
    {"LayerSetLineSpacingOffset", 3, LayerSetInt<&FontLayerRecord::mLineSpacingOffset>},
    {"LayerSetOffset", 3, LayerSetOffset},
    {"LayerSetCharWidths", 4, LayerSetCharInts<&FontCharData::mWidth>},
    {"LayerSetSpacing", 3, LayerSetInt<&FontLayerRecord::mSpacing>},
    {"LayerSetImageMap", 4, LayerSetImageMap},
    {"LayerSetCharOffsets", 4, LayerSetCharOffsets},
    {"LayerSetKerningPairs", 4, LayerSetKerningPairs},
    {"LayerSetBaseOrder", 3, LayerSetInt<&FontLayerRecord::mBaseOrder>},
    {"LayerSetCharOrders", 4, LayerSetCharInts<&FontCharData::mOrder>},
};

} // namespace
} // namespace detail

FontData::FontData()
{
    // Each character starts out mapped to itself; SetCharMap and the image-strip loader change
    // single entries.
    for (int i = 0; i < 256; ++i)
        mCharMap[i] = static_cast<uint8_t>(i);
}

FontData::~FontData() = default;

void FontData::Release()
{
    // The object deletes itself when the count reaches zero, so it must have been created with
    // new, and a caller must not touch it after giving up its reference.
    if (--mRefCount <= 0)
        delete this;
}

void FontData::EraseDefine(const std::string& upperName)
{
    // The key must already be in upper case; no conversion is made here or in SetDefine.
    mDefineMap.erase(upperName);
}

void FontData::SetDefine(const std::string& upperName, std::unique_ptr<DataElement> value)
{
    // Takes ownership of the value and destroys the one it replaces, so a pointer to the old
    // element must not be kept across this call.
    mDefineMap[upperName] = std::move(value);
}

bool FontData::LoadDescriptor(AppServices* app, const std::string& fileName)
{
    // Once a load has succeeded, further calls return true without reading the file, even for
    // another file name.
    if (mInitialized)
        return true;
    // This state has to be in place before the parse: commands resolve image paths against
    // mSourceFile, and ReportError needs mApp and the header. Clearing the current line keeps
    // stale text out of the messages.
    mApp = app;
    mCurrentLine.clear();
    mFontErrorHeader = "Font Descriptor Error in " + fileName + "\r\n";
    mSourceFile = fileName;
    mInitialized = DescParser::LoadDescriptor(fileName);
    return mInitialized;
}

bool FontData::ReportError(const std::string& text)
{
    // Without services there is nowhere to show the message, so the error is dropped. The result
    // is false on each path, which lets callers write "return ReportError(...)" to fail in one
    // step.
    if (!mApp)
        return false;
    std::string message = mFontErrorHeader + text;
    if (!mCurrentLine.empty())
        message +=
            " on Line " + FormatString("%d:\r\n\r\n", mCurrentLineNum) + plat::ExcerptCp1251(mCurrentLine);
    mApp->ShowFatalError(message);
    return false;
}

// Runs one parsed command: finds the handler by the first word, checks the number of values, calls
// the handler and turns what it noted in CommandErrors into at most one message. Messages a
// handler reports by itself come in addition to that.
bool FontData::ExecuteCommand(ListDataElement& params)
{
    // An empty command and one that begins with a list both end up as null here and are reported
    // as unknown.
    const auto* word = detail::AsSingle(params.elements.empty() ? nullptr : params.elements[0].get());
    if (!word)
        return ReportError("Unknown Command");
    const detail::CommandEntry* entry = nullptr;
    for (const auto& candidate : detail::kCommands) {
        if (plat::Cp1251CompareNoCase(word->token, candidate.name) == 0) {
            entry = &candidate;
            break;
        }
    }
    if (!entry)
        return ReportError("Unknown Command");
    if (params.elements.size() != entry->values)
        return ReportError("Invalid Number of Parameters");

    // The command word is left out, so args[0] is the first value after it. The pointers are
    // borrowed from params and hold for this call.
    detail::Args args;
    for (size_t i = 1; i < params.elements.size(); ++i)
        args.push_back(params.elements[i].get());
    detail::CommandErrors errors;
    const bool ok = entry->handler(*this, args, errors);
    if (errors.count)
        return ReportError("Invalid Number of Parameters");
    // Noted errors are tested whatever the handler returned, because the list commands skip bad
    // entries and still return true. With both a type and a range error, the type message is the
    // one shown.
    if (errors.type)
        return ReportError("Invalid Paramater Type");
    if (errors.size)
        return ReportError("List Size Mismatch");
    if (errors.range)
        return ReportError(FormatString("Value Out of Range (%d .. %d): %d", -detail::kMaxMetric, detail::kMaxMetric,
                                        errors.rangeValue));
    // False without a noted error means that the handler has reported the problem itself, as for
    // "Layer image not set", or that a define's list could not be resolved.
    return ok;
}

bool FontData::GetLayer(const DataElement* value, FontLayerRecord*& layer)
{
    layer = nullptr;
    const SingleDataElement* single = detail::AsSingle(value);
    // No message for a value that is not a single token; ReadLayer notes the type error for it.
    if (!single)
        return false;
    const auto it = mFontLayerMap.find(ToUpper(single->token));
    if (it == mFontLayerMap.end())
        return ReportError("Undefined Layer");
    layer = it->second;
    return true;
}

bool FontData::ReadColorList(const DataElement* value, Color& color)
{
    // A colour is either a list of four fractions or one packed integer.
    if (value && value->isList) {
        std::vector<double> v;
        if (!DataToDoubleVector(value, v) || v.size() != 4)
            return false;
        int32_t c[4];
        // Fractions are clamped to 0..1 and the product is cut, not rounded: 0.5 gives 127, 1.0
        // gives 255, and 1.7 also gives 255.
        for (int i = 0; i < 4; ++i)
            c[i] = static_cast<int32_t>(std::clamp(v[i], 0.0, 1.0) * 255.0);
        color = Color(c[0], c[1], c[2], c[3]);
        return true;
    }
    int32_t packed;
    if (!detail::ReadInt(value, packed))
        return false;
    color = Color(packed);
    return true;
}

std::string FontData::LookUpDefineText(const std::string& name)
{
    const DataElement* value = GetDefine(name);
    // An undefined name gives an empty string, so callers cannot tell it from a define whose text
    // is empty.
    return value ? DataElementToString(value) : std::string();
}

// Builds a one-layer font from an image whose glyphs stand side by side and a text file that holds
// the space width, the ascent and then pairs of a character and its width. Fails when the file
// cannot be opened or its first two numbers are out of range.
bool FontData::LoadFromImageStrip(Image* image, const std::string& fileName)
{
    if (mInitialized)
        return true;
    mFontLayerList.emplace_back(this);
    FontLayerRecord& layer = mFontLayerList.back();
    mFontLayerMap[""] = &layer;
    layer.mImage.AssignUnshared(image);
    // The image height serves as the ascent until the file supplies one, and as the default height
    // for good. A null image counts as height 0.
    const int32_t imageHeight = image ? image->GetHeight() : 0;
    layer.mAscent = imageHeight;
    layer.mDefaultHeight = imageHeight;

    // A regular file only: the open never waits on a FIFO.
    FILE* file = plat::OpenFile(fileName, "r");
    if (!file)
        return false;
    mSourceFile = fileName;
    int spaceWidth = 0, ascent = 0;
    // When the file does not begin with two numbers, no glyphs are read and the ascent stays at
    // the image height, but the load still succeeds.
    if (std::fscanf(file, "%d %d", &spaceWidth, &ascent) == 2) {
        if (spaceWidth < -detail::kMaxMetric || spaceWidth > detail::kMaxMetric || ascent < -detail::kMaxMetric ||
            ascent > detail::kMaxMetric) {
            std::fclose(file);
            // LoadDescriptor, which normally sets the header, has not run on this path, so the
            // message would lack the file name without this.
            mFontErrorHeader = "Font Descriptor Error in " + fileName + "\r\n";
            return ReportError(FormatString("Value Out of Range (%d .. %d): %d %d", -detail::kMaxMetric,
                                            detail::kMaxMetric, spaceWidth, ascent));
        }
        // The space gets its width here because the pairs below cannot name it: the format skips
        // white space before each character. It has no rectangle of its own.
        layer.mCharData[' '].mWidth = spaceWidth;
        layer.mAscent = ascent;
        int32_t x = 0;
        for (;;) {
            unsigned char c = 0;
            int w = 0;
            // The end of the file and a malformed pair both end the list without an error; the
            // glyphs read so far are kept.
            if (std::fscanf(file, " %c %d", reinterpret_cast<char*>(&c), &w) != 2)
                break;
            // A width outside 0..kMaxMetric ends the list as well, since the position of every
            // later glyph depends on it.
            if (w < 0 || w > detail::kMaxMetric)
                break;
            FontCharData& data = layer.mCharData[c];
            // Each glyph begins where the previous one ended and spans the full image height. The
            // pairs "A 10" and "B 8" put A at x 0 with width 10 and B at x 10 with width 8.
            data.mImageRect = Rect(x, 0, w, imageHeight);
            data.mWidth = w;
            x += w;
        }
    }
    // For a font with letters of one case, the missing case borrows the other's glyphs. Width 0
    // counts as missing: with 'a' 9 wide and 'A' at 0, 'A' is mapped to 'a'.
    for (int upper = 'A'; upper <= 'Z'; ++upper) {
        const int lower = upper - 'A' + 'a';
        if (layer.mCharData[upper].mWidth == 0 && layer.mCharData[lower].mWidth != 0)
            mCharMap[upper] = static_cast<uint8_t>(lower);
    }
    // The reverse direction. The two conditions exclude each other for a given letter, so a pair
    // cannot end up mapped crosswise.
    for (int lower = 'a'; lower <= 'z'; ++lower) {
        const int upper = lower - 'a' + 'A';
        if (layer.mCharData[lower].mWidth == 0 && layer.mCharData[upper].mWidth != 0)
            mCharMap[lower] = static_cast<uint8_t>(upper);
    }
    std::fclose(file);
    mInitialized = true;
    return true;
}

} // namespace Kit
