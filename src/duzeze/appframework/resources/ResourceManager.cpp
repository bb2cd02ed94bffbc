/*
 * Reads a resource manifest into separate maps of image, sound and font records, then loads and
 * releases those records group by group. Parsing fills the maps, which own the records, and lists
 * of plain pointers per group that keep the manifest's order. StartLoadResources sets a cursor on
 * one group's list, and LoadNextResource moves it on by one loaded record per call until the list
 * ends or an error stops it. Fail keeps the first error and ignores later ones until a new load
 * starts. Before a group is loaded, its pictures can be handed to decoding workers, while the
 * records themselves are still filled in one by one. Lookups read the records under mRecordLock
 * for images and through atomics for sounds and fonts.
 */
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/core/MemoryTracker.h"

#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/core/Trace.h"
#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/SysFont.h"
#include "duzeze/appframework/files/ImageLib.h"
#include "duzeze/appframework/files/PakFile.h"
#include "duzeze/appframework/files/XMLParser.h"
#include "duzeze/appframework/graphics/AppServices.h"
#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/FontData.h"
#include "duzeze/appframework/graphics/ImageFont.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/graphics/SharedImageRecord.h"
#include "duzeze/appframework/resources/ResourceHost.h"
#include "duzeze/appframework/sound/SoundManager.h"

#include "platform/sys/DebugOutput.h"
#include "platform/sys/Excerpt.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace Kit {

namespace detail {

// Null means the attribute is absent, which differs from present but empty. The pointer leads into
// the element's own map, so it must not be used after the same record has been passed to
// ReadNextElement again.
const std::wstring* FindAttribute(const XMLElementRecord& element, const wchar_t* name)
{
    auto it = element.attributes.find(name);
    return it == element.attributes.end() ? nullptr : &it->second;
}

// The tags of a font record: pieces between commas and white space, empty ones dropped.
std::vector<std::string> SplitFontTags(const std::string& tags)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : tags) {
        if (c == ',' || c == ' ' || c == '\r' || c == '\n' || c == '\t') {
            // A separator closes a piece only when one has been collected: in "big, bold" the
            // comma stores "big" and the space after it finds nothing to store.
            if (!piece.empty()) pieces.push_back(piece);
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
    // The last tag has no separator after it, so it is still waiting here.
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

// Only the presence counts, not the value: pal="" and pal="0" both switch the flag on.
bool HasAttribute(const XMLElementRecord& element, const wchar_t* name)
{
    return element.attributes.count(name) != 0;
}

// Decimal: leading white space, an optional sign, digits up to the first other character; no
// digits give 0. Held to 32 bits.
int32_t ReadDecimal(const std::wstring& text, size_t start = 0)
{
    size_t i = start;
    while (i < text.size() && std::iswspace(wint_t(text[i])))
        ++i;
    bool negative = false;
    // Either sign is stepped over, but only '-' makes the value negative. One sign is taken, so
    // "--5" finds no digit next and gives 0.
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        // Held after each digit, so that however long the number is, the next multiplication by
        // ten stays far inside 64 bits. The limit is one above INT32_MAX because "-2147483648" is
        // a valid value; a positive number is cut to INT32_MAX below.
        if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return int32_t(value);
}

// The fallback stands for an absent attribute only. One that is present without digits reads as 0,
// so callers that need a minimum must enforce it themselves, as the rows and columns do.
int32_t ReadDecimalAttribute(const XMLElementRecord& element, const wchar_t* name, int32_t fallback)
{
    const std::wstring* value = FindAttribute(element, name);
    return value ? ReadDecimal(*value) : fallback;
}

// Hexadecimal digits (an optional "0x" first); false when there are none.
bool ReadHex(const std::wstring& text, uint32_t& out)
{
    size_t i = 0;
    while (i < text.size() && std::iswspace(wint_t(text[i])))
        ++i;
    // A bare "0x" is skipped as a prefix and leaves no digits, so it counts as no number.
    if (i + 1 < text.size() && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X')) i += 2;
    uint32_t value = 0;
    bool any = false;
    for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        int digit;
        if (c >= L'0' && c <= L'9')
            digit = c - L'0';
        else if (c >= L'a' && c <= L'f')
            digit = c - L'a' + 10;
        else if (c >= L'A' && c <= L'F')
            digit = c - L'A' + 10;
        else
            break;
        // With more than eight digits the upper ones are shifted out: "123456789" ends as
        // 0x23456789.
        value = (value << 4) | uint32_t(digit);
        any = true;
    }
    // Without digits the caller's value stays as it was, which lets a caller pass a variable that
    // already holds its default.
    if (any) out = value;
    return any;
}

// The integers of a ',' list, each read from just after the previous ','.
std::vector<int32_t> ReadDecimalList(const std::wstring& text)
{
    std::vector<int32_t> values;
    size_t start = 0;
    for (;;) {
        // One value is stored per piece, even an empty one, so positions match the text: "10,,30"
        // gives 10, 0, 30. An empty text gives a single 0, and anything between a number and the
        // next comma is ignored.
        values.push_back(ReadDecimal(text, start));
        const size_t comma = text.find(L',', start);
        if (comma == std::wstring::npos) break;
        start = comma + 1;
    }
    return values;
}

// One separator at most goes: "images//" becomes "images/". The caller can then add its own '/'
// without doubling the usual single one.
std::string RemoveOneTrailingSeparator(std::string text)
{
    if (!text.empty() && (text.back() == '/' || text.back() == '\\')) text.pop_back();
    return text;
}

// The file name part of a path (after the last '\' or '/') without its extension.
std::string BaseNameWithoutExtension(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The dot is looked for after the folder has been cut off, so "v1.2/logo" gives "logo". Only
    // the last extension goes: "a/b.tar.gz" gives "b.tar".
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

// The word matches in any case. An unknown word returns false and leaves the type untouched, so
// the caller decides whether that is an error.
bool ReadAnimType(const std::wstring& text, ImageAnimType& type)
{
    static const struct
    {
        const wchar_t* name;
        ImageAnimType type;
    } kTypes[] = {{L"NONE", AnimType_None}, {L"ONCE", AnimType_Once},     {L"PINGPONG", AnimType_PingPong},
                  {L"LOOP", AnimType_Loop}, {L"MANUAL", AnimType_Manual}, {L"SEQUENCE", AnimType_Sequence}};
    const std::wstring upper = ToUpper(text);
    for (const auto& entry : kTypes) {
        if (upper == entry.name) {
            type = entry.type;
            return true;
        }
    }
    return false;
}

// Each kind has its own mark of being loaded, and the casts rely on mKind naming the record's real
// type. Releasing a sound or a font puts its mark back to -1 or null, so the next load of its
// group takes it up again.
bool IsLoaded(ResourceManager::BaseRes* res)
{
    switch (res->mKind) {
    case ResourceKind_Image:
        return static_cast<ResourceManager::ImageRes*>(res)->mImage.GetSharedImage() != nullptr;
    case ResourceKind_Sound:
        return static_cast<ResourceManager::SoundRes*>(res)->mSoundId.load() != -1;
    case ResourceKind_Font:
        return static_cast<ResourceManager::FontRes*>(res)->mFont.load() != nullptr;
    }
    return false;
}

} // namespace detail

namespace {

// Why the file of a resource that did not load was refused, in brackets after its name ("(it is a
// FIFO, not a regular file)"); else that the content's archive, where it would have come from, was
// left out ("(main.pak was left out: ...)"); empty when it was simply not there or did not decode.
std::string Refused(const std::string& path)
{
    std::string reason = PakOpenRefusal(path);
    if (reason.empty()) reason = ArchiveLeftOut();
    // The leading space lets callers append the result straight to a file name; an empty result
    // adds nothing to the message.
    return reason.empty() ? std::string() : " (" + reason + ")";
}

// The pictures a font descriptor gives its layers ("LayerSetImage layer 'file'"), resolved as that
// command resolves them. Only a hint for the workers: the font reads its descriptor itself.
template <typename Add> void AddFontLayerPictures(const std::string& descriptor, Add add)
{
    PakFileHandle* file = PakOpen(descriptor, "rb");
    // A descriptor that cannot be opened is no error at this point; loading the font reports it.
    if (!file) return;
    std::string text;
    char block[4096];
    // With an element size of 1 the returned count is a number of bytes, which is what append
    // needs.
    for (size_t got; (got = PakRead(block, 1, sizeof block, file)) > 0;)
        text.append(block, got);
    PakClose(file);
    // Lower-casing byte by byte keeps the length, so a position found in this copy is valid in the
    // original text too.
    std::string lower = text; // the command is found in any case, the file name kept as written
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    auto space = [&text](size_t at) {
        return at < text.size() && std::isspace(static_cast<unsigned char>(text[at]));
    };
    const std::string folder = GetFileDirectory(descriptor);
    static const std::string kCommand = "layersetimage";
    // For "LayerSetImage Main 'main.png'" p starts at the space after the command, passes "Main"
    // and the next space, and stops at the quote; the text up to the closing quote is then
    // resolved against the descriptor's folder. The search goes on one character after each find,
    // so a command that was skipped does not end it.
    for (size_t at = lower.find(kCommand); at != std::string::npos; at = lower.find(kCommand, at + 1)) {
        size_t p = at + kCommand.size();
        if (!space(p)) continue; // another command ("LayerSetImageMap")
        while (space(p)) ++p;
        while (p < text.size() && !space(p)) ++p; // the layer
        while (space(p)) ++p;
        // Only a quoted name is taken. Anything else is passed over, since a picture left out here
        // just is not decoded ahead.
        if (p >= text.size() || (text[p] != '\'' && text[p] != '"')) continue;
        // The closing quote must be of the same kind as the opening one, so the other kind may
        // appear inside the name.
        const size_t end = text.find(text[p], p + 1);
        if (end == std::string::npos) continue;
        add(ResolveRelativePath(text.substr(p + 1, end - p - 1), folder));
    }
}

// The picture files the records will decode, in their order: the images, the fonts' strip images
// and the pictures their descriptors name, of the records not loaded yet, each file and colour
// once.
void AddDecodeRequests(const ResourceManager::ResList& records, std::vector<ImageLib::DecodeAhead::Request>& requests,
                       std::set<std::pair<std::string, uint32_t>>& seen)
{
    // The set belongs to the caller and can span several groups. The same file with another colour
    // is a request of its own, because the pair of both is the key.
    auto add = [&](const std::string& fileName, uint32_t colour) {
        if (seen.emplace(fileName, colour).second) requests.push_back({fileName, colour});
    };
    for (ResourceManager::BaseRes* res : records) {
        // The same test as in LoadNextRecord: a record that loading will skip must not cost a
        // decode.
        if (res->mProgramSupplied || detail::IsLoaded(res)) continue;
        if (res->mKind == ResourceKind_Image) {
            const auto* image = static_cast<ResourceManager::ImageRes*>(res);
            // Paths starting with '!' were stored without the default folder (see
            // ParseCommonResource) and are not requested as files.
            if (!image->mPath.empty() && image->mPath[0] != '!')
                add(image->mPath, image->mAlphaColor);
        } else if (res->mKind == ResourceKind_Font) {
            const auto* font = static_cast<ResourceManager::FontRes*>(res);
            // From here the choice follows LoadFont: a strip image comes first, a "!ref:" font is
            // cloned from another font and needs no picture, and what is left is a descriptor that
            // names its own pictures.
            if (font->mSysFont) continue;
            if (!font->mImagePath.empty())
                add(font->mImagePath, ImageLib::kDefaultAlphaComposeColor);
            else if (font->mPath.compare(0, 5, "!ref:") != 0)
                AddFontLayerPictures(font->mPath, [&](const std::string& picture) {
                    add(picture, ImageLib::kDefaultAlphaComposeColor);
                });
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Records

void ResourceManager::SoundRes::ReleaseResource()
{
    // The exchange takes the id and marks the record as unloaded in one step, so a second release
    // finds -1 and does not free the id twice.
    const int32_t id = mSoundId.exchange(-1);
    if (id < 0 || !mApp) return;
    if (SoundManager* sounds = mApp->GetSoundManager()) sounds->ReleaseSound(unsigned(id));
}

void ResourceManager::FontRes::ReleaseResource()
{
    // The field is null before the font is destroyed, so a lookup from then on gets null. The font
    // goes before the strip image it was built on. Deleting null does nothing, so a record that
    // was never loaded can be released as well.
    delete mFont.exchange(nullptr);
    delete mImage;
    mImage = nullptr;
}

// A worker count of 0 turns decoding ahead off; loading then works the same way, only without the
// head start.
ResourceManager::ResourceManager(ResourceHost* app)
    : mApp(app), mDecodeAheadWorkers(ImageLib::DecodeAhead::DefaultWorkers())
{}

// The host must outlive the manager, since releasing a loaded sound asks it for the sound manager.
// The group lists still point to the records after the maps are cleared, so nothing may walk them
// from here on.
ResourceManager::~ResourceManager()
{
    for (ResMap* map : {&mImageMap, &mSoundMap, &mFontMap}) {
        for (auto& entry : *map)
            entry.second->ReleaseResource();
        map->clear();
    }
}

// ---------------------------------------------------------------------------------------------
// Errors

bool ResourceManager::Fail(const std::string& text)
{
    std::string shown;
    {
        // The test and the store happen under one lock, so of two threads failing together just
        // one is first. The other returns false without recording or showing anything. The result
        // is false in each case, which lets callers write "return Fail(...)".
        std::lock_guard<std::mutex> lock(mErrorLock);
        if (mHasFailed.load()) return false;
        mError = text;
        if (mXMLParser) {
            if (mXMLParser->GetLineNumber() > 0)
                mError += " on Line " + std::to_string(mXMLParser->GetLineNumber());
            if (!mXMLParser->GetFileName().empty()) mError += " in File '" + mXMLParser->GetFileName() + "'";
        } else {
            shown = text + "\n";
        }
        mHasFailed.store(true);
    }
    // mErrorLock is released by now, so showing the error may call GetErrorText without locking
    // up. A parse error is only traced, without its position; the caller learns of it from the
    // result of ParseManifestFile and from GetErrorText.
    if (mXMLParser) {
        TraceToFile(text);
        return false;
    }
    // A load or lookup error: shown on the main thread (handed over from another thread); without
    // an application, sent to the debugger output. Never both: a program that sends its debugger
    // output to stderr would say it twice.
    if (mApp) {
        // A default id means that the main thread is not known yet, so there is nobody to hand the
        // error to and it is shown from the current thread.
        const std::thread::id mainThread = mApp->GetMainThreadId();
        if (mainThread == std::thread::id() || mainThread == std::this_thread::get_id())
            mApp->GetImageServices()->ShowFatalError(shown);
        else
            mApp->ReportLoadingError(shown, false);
    } else {
        plat::DebugOutput(shown);
    }
    return false;
}

// The text is returned by value, because StartLoadResources on another thread can clear mError as
// soon as the lock is gone.
std::string ResourceManager::GetErrorText()
{
    std::lock_guard<std::mutex> lock(mErrorLock);
    return mError;
}

// ---------------------------------------------------------------------------------------------
// The manifest

bool ResourceManager::ParseManifestFile(const std::string& fileName)
{
    std::unique_ptr<XMLParser> parser = std::make_unique<XMLParser>();
    // This plain pointer is set only during the parse. Fail takes it as the sign that it is
    // handling a manifest error and not a loading error.
    mXMLParser = parser.get();
    if (!mXMLParser->OpenSourceFile(fileName)) {
        // A file that was refused is reported as its path, with forward slashes, and the reason.
        // Otherwise it counts as not found, and Refused may add that an archive was left out.
        const std::string refused = PakOpenRefusal(fileName);
        std::string shown = fileName;
        std::replace(shown.begin(), shown.end(), '\\', '/');
        Fail(refused.empty() ? "Resource file not found: " + fileName + Refused(fileName)
                             : shown + ": " + refused);
    } else {
        XMLElementRecord element;
        bool haveStart = false;
        // Skips whatever comes before the first start element. A file that ends before one is
        // reported as an error too.
        while (!mXMLParser->HasFailed()) {
            if (!mXMLParser->ReadNextElement(&element)) {
                Fail(ToNarrow(mXMLParser->GetErrorText()));
                break;
            }
            if (element.kind == XMLElementKind::Start) {
                haveStart = true;
                break;
            }
        }
        if (haveStart) {
            if (element.value != L"ResourceManifest") Fail("Expecting ResourceManifest tag");
            ParseResourcesSection();
        }
        // The section parsers just stop when the reader returns false, so a syntax error is turned
        // into a recorded one here. If an error is already recorded, this call changes nothing.
        if (mXMLParser->HasFailed()) Fail(ToNarrow(mXMLParser->GetErrorText()));
    }
    // Must be cleared before the parser goes out of scope. A leftover pointer would dangle, and
    // Fail would treat later loading errors as parse errors.
    mXMLParser = nullptr;
    // Parsing does not reset an error from an earlier call, so one that still stands makes this
    // false as well.
    return !HadError();
}

bool ResourceManager::ParseResourcesSection()
{
    if (mXMLParser->HasFailed()) return !HadError();
    XMLElementRecord element;
    // End elements match neither branch, so the manifest's closing tag is passed over and the loop
    // ends when the reader has nothing more to give.
    while (mXMLParser->ReadNextElement(&element)) {
        if (element.kind == XMLElementKind::Start) {
            if (element.value != L"Resources") {
                Fail("Invalid Section '" + ToNarrow(plat::ExcerptWide(element.value)) + "'");
                break;
            }
            const std::wstring* id = detail::FindAttribute(element, L"id");
            mCurResGroup = id ? ToNarrow(*id) : std::string();
            // The list is created the first time an id is seen and found again afterwards, so
            // several sections with one id add to the same group.
            mCurResGroupList = &mResGroupMap[mCurResGroup];
            if (mCurResGroup.empty()) {
                Fail("No id specified.");
                break;
            }
            // False means that an error was recorded or that the reader stopped; ParseManifestFile
            // tells the two apart by asking the parser.
            if (!ParseResources()) break;
        } else if (element.kind == XMLElementKind::Text) {
            Fail("Element Not Expected '" + ToNarrow(plat::ExcerptWide(element.value)) + "'");
            break;
        }
    }
    return !HadError();
}

bool ResourceManager::ParseResources()
{
    XMLElementRecord element;
    for (;;) {
        // Input that ends inside a section returns false, since the section's own end element was
        // not reached.
        if (!mXMLParser->ReadNextElement(&element)) return false;
        if (element.kind == XMLElementKind::Start) {
            bool ok;
            if (element.value == L"Image")
                ok = ParseImageResource(element);
            else if (element.value == L"Sound")
                ok = ParseSoundResource(element);
            else if (element.value == L"Font")
                ok = ParseFontResource(element);
            else if (element.value == L"SetDefaults")
                ok = ParseSetDefaults(element);
            else
                return Fail("Invalid Section '" + ToNarrow(plat::ExcerptWide(element.value)) + "'");
            if (!ok) return false;
            // Each entry must be closed directly, so text or a nested element inside it is an
            // error. An end element met at the top of the loop is therefore the section's own.
            // This read overwrites the element, which is why the entry has to be parsed completely
            // before it.
            if (!mXMLParser->ReadNextElement(&element)) return false;
            if (element.kind != XMLElementKind::End) return Fail("Unexpected element found.");
        } else if (element.kind == XMLElementKind::Text) {
            return Fail("Element Not Expected '" + ToNarrow(plat::ExcerptWide(element.value)) + "'");
        } else if (element.kind == XMLElementKind::End) {
            return true;
        }
    }
}

// The defaults apply to entries that follow and carry over into later sections until another
// SetDefaults changes them. An attribute that is not given leaves its default as it was.
bool ResourceManager::ParseSetDefaults(const XMLElementRecord& element)
{
    // "images" and "images/" both give "images/", so paths can be appended directly.
    if (const std::wstring* path = detail::FindAttribute(element, L"path"))
        mDefaultPath = detail::RemoveOneTrailingSeparator(ToNarrow(*path)) + "/";
    // No separator is added to the prefix: "IMAGE_" and the id "LOGO" make "IMAGE_LOGO".
    if (const std::wstring* prefix = detail::FindAttribute(element, L"idprefix"))
        mDefaultIdPrefix = detail::RemoveOneTrailingSeparator(ToNarrow(*prefix));
    return true;
}

// Fills in what the three kinds have in common and moves the record into the map, leaving the
// caller's unique_ptr empty. On failure the record stays with the caller and goes away with it.
bool ResourceManager::ParseCommonResource(const XMLElementRecord& element, std::unique_ptr<BaseRes>& res,
                                          ResMap& map)
{
    const std::wstring* path = detail::FindAttribute(element, L"path");
    if (!path || path->empty()) return Fail("No path specified.");

    res->mAttributes = element.attributes;
    res->mProgramSupplied = false;
    const std::string narrowPath = ToNarrow(*path);
    // Special paths keep their first character in front: the tests for "!sys:" and "!ref:" compare
    // from position 0 and would fail behind a default folder.
    if (narrowPath[0] == '!') {
        res->mPath = narrowPath;
        // A record the program supplies itself is skipped by loading and left out of a group's
        // count.
        if (narrowPath == "!program") res->mProgramSupplied = true;
    } else {
        res->mPath = mDefaultPath + narrowPath;
    }

    // Without an id the file name serves: the path "images/logo.png" with the prefix "IMAGE_"
    // gives "IMAGE_logo".
    if (const std::wstring* id = detail::FindAttribute(element, L"id"))
        res->mId = mDefaultIdPrefix + ToNarrow(*id);
    else
        res->mId = mDefaultIdPrefix + detail::BaseNameWithoutExtension(res->mPath);
    res->mGroup = mCurResGroup;

    // Ids are unique within one kind, since each kind has its own map. A duplicate leaves the
    // first record in place and fails; a new slot is empty only until the next line but one fills
    // it.
    auto [it, inserted] = map.try_emplace(res->mId);
    if (!inserted) return Fail("Resource already defined.");
    it->second = std::move(res);
    // The map keeps ownership. The list's pointer stays valid as the map grows, because the record
    // lives in its own heap block. The order of these calls is the order of loading.
    if (mCurResGroupList) mCurResGroupList->push_back(it->second.get());
    return true;
}

bool ResourceManager::ParseImageResource(const XMLElementRecord& element)
{
    auto owned = std::make_unique<ImageRes>();
    // Kept because ownership moves to the map in ParseCommonResource. What follows fills in a
    // record that is already registered, so a later failure here leaves it in the map.
    ImageRes* res = owned.get();
    std::unique_ptr<BaseRes> base(std::move(owned));
    if (!ParseCommonResource(element, base, mImageMap)) return false;

    // The alpha files get the default folder in front, unlike the "image" attribute of a font,
    // which is taken as written.
    if (const std::wstring* alpha = detail::FindAttribute(element, L"alphaimage"))
        res->mAlphaImage = mDefaultPath + ToNarrow(*alpha);
    if (const std::wstring* grid = detail::FindAttribute(element, L"alphagrid"))
        res->mAlphaGridImage = mDefaultPath + ToNarrow(*grid);
    // Text without hexadecimal digits leaves the record's default colour in place.
    if (const std::wstring* color = detail::FindAttribute(element, L"alphacolor"))
        detail::ReadHex(*color, res->mAlphaColor);
    if (const std::wstring* variant = detail::FindAttribute(element, L"variant"))
        res->mVariant = ToNarrow(*variant);

    res->mPalettize = detail::HasAttribute(element, L"pal");
    res->mA4R4G4B4 = detail::HasAttribute(element, L"a4r4g4b4");
    // The 32-bit format is the default when neither of the others is asked for. With "pal" alone
    // neither texture format is set; naming both formats sets both.
    res->mA8R8G8B8 = detail::HasAttribute(element, L"a8r8g8b8") || (!res->mA4R4G4B4 && !res->mPalettize);
    res->mDDSurface = detail::HasAttribute(element, L"ddsurface");
    // Decided once, while parsing, so a later change between 2D and 3D does not alter the record.
    // Without a host it counts as 2D.
    const bool is3D = mApp && mApp->GetImageServices()->Is3DAccelerated();
    res->mPurgeBits = detail::HasAttribute(element, L"nobits") ||
                      (is3D && detail::HasAttribute(element, L"nobits3d")) ||
                      (!is3D && detail::HasAttribute(element, L"nobits2d"));
    res->mMinimizeSubdivisions = detail::HasAttribute(element, L"minsubdivide");

    // Rows and columns below 1 would divide the cel arithmetic by zero: they count as 1.
    res->mRows = std::max(1, detail::ReadDecimalAttribute(element, L"rows", 1));
    res->mCols = std::max(1, detail::ReadDecimalAttribute(element, L"cols", 1));

    if (const std::wstring* mode = detail::FindAttribute(element, L"mode")) {
        const std::wstring upper = ToUpper(*mode);
        // Any word other than the two vertical ones means row by row.
        res->mRowMajor = !(upper == L"VERTICAL" || upper == L"VER");
    }

    ImageAnimType type = AnimType_None;
    if (const std::wstring* anim = detail::FindAttribute(element, L"anim")) {
        // An unknown word fails the manifest instead of quietly giving a still image.
        if (!detail::ReadAnimType(*anim, type)) return Fail("Invalid animation type.");
    }
    res->mAnimInfo.mAnimType = type;
    // The timing attributes are read only for an animated image; on a still one they are ignored.
    if (type != AnimType_None) {
        res->mAnimInfo.mFrameDelay =
            detail::ReadDecimalAttribute(element, L"framedelay", res->mAnimInfo.mFrameDelay);
        const int32_t beginDelay = detail::ReadDecimalAttribute(element, L"begindelay", 0);
        const int32_t endDelay = detail::ReadDecimalAttribute(element, L"enddelay", 0);
        if (const std::wstring* list = detail::FindAttribute(element, L"perframedelay"))
            res->mAnimInfo.mPerFrameDelay = detail::ReadDecimalList(*list);
        if (const std::wstring* list = detail::FindAttribute(element, L"framemap"))
            res->mAnimInfo.mFrameMap = detail::ReadDecimalList(*list);
        res->mAnimInfo.mFramesPerSequence =
            detail::ReadDecimalAttribute(element, L"frames_per_sequence", res->mAnimInfo.mFramesPerSequence);
        // The first argument is the number of cels: 2 rows of 4 columns give 8. It comes after the
        // lists and the frame delay have been filled in.
        res->mAnimInfo.SetUp(res->mRows * res->mCols, beginDelay, endDelay);
    }
    return true;
}

bool ResourceManager::ParseSoundResource(const XMLElementRecord& element)
{
    auto owned = std::make_unique<SoundRes>();
    SoundRes* res = owned.get();
    res->mApp = mApp;
    std::unique_ptr<BaseRes> base(std::move(owned));
    if (!ParseCommonResource(element, base, mSoundMap)) return false;

    if (const std::wstring* volume = detail::FindAttribute(element, L"volume")) {
        wchar_t* end = nullptr;
        const double value = std::wcstod(volume->c_str(), &end);
        // When no number could be read, end still points at the start and the record's default
        // volume stays.
        if (end != volume->c_str()) res->mVolume = value;
    }
    res->mPanning = detail::ReadDecimalAttribute(element, L"pan", 0);
    return true;
}

bool ResourceManager::ParseFontResource(const XMLElementRecord& element)
{
    auto owned = std::make_unique<FontRes>();
    FontRes* res = owned.get();
    std::unique_ptr<BaseRes> base(std::move(owned));
    if (!ParseCommonResource(element, base, mFontMap)) return false;

    // Taken without the default folder, and so are the pictures' requests in AddDecodeRequests,
    // which must name the same file as LoadFont.
    if (const std::wstring* image = detail::FindAttribute(element, L"image"))
        res->mImagePath = ToNarrow(*image);
    if (const std::wstring* tags = detail::FindAttribute(element, L"tags")) res->mTags = ToNarrow(*tags);

    // "!sys:Serif" with size="12" ends as the path "Serif" and the size 12; 5 is the length of the
    // prefix. A system font without a size of at least 1 fails the manifest.
    if (res->mPath.compare(0, 5, "!sys:") == 0) {
        res->mSysFont = true;
        res->mPath = res->mPath.substr(5);
        const std::wstring* size = detail::FindAttribute(element, L"size");
        res->mSize = size ? detail::ReadDecimal(*size) : 0;
        if (!size || res->mSize < 1) return Fail("SysFont needs point size");
        res->mBold = detail::HasAttribute(element, L"bold");
        res->mItalic = detail::HasAttribute(element, L"italic");
        res->mShadow = detail::HasAttribute(element, L"shadow");
        res->mUnderline = detail::HasAttribute(element, L"underline");
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Loading

void ResourceManager::StartLoadResources(const std::string& group)
{
    // LoadResources already holds this lock when it calls here, so CriticalSection has to let the
    // same thread enter again.
    std::lock_guard<CriticalSection> lock(mLoadCrit);
    {
        // An error from an earlier load would make LoadNextRecord stop at once, so each start
        // clears it.
        std::lock_guard<std::mutex> errorLock(mErrorLock);
        mError.clear();
        mHasFailed.store(false);
    }
    mCurResGroup = group;
    // An unknown group gets an empty list here, and loading it then succeeds with nothing to do.
    mCurResGroupList = &mResGroupMap[group];
    // No manifest may be parsed between this and the end of the group: the parser moves
    // mCurResGroupList to another list while this iterator stays on the old one.
    mCurResGroupListItr = mCurResGroupList->begin();
    // Announced with the groups before it: the workers are already at it.
    if (mDecodeAhead && !mAheadGroups.empty() && mAheadGroups.front() == group) return;
    // Any other group ends the announcement, so pictures decoded for groups that are not coming
    // next are dropped.
    mDecodeAhead.reset();
    mAheadGroups.clear();
    // The records are still loaded one by one on this thread, so the progress, the first error and
    // the images are as without.
    if (mDecodeAheadWorkers == 0 || !mApp || !mApp->DecodesPictureFiles()) return;
    std::vector<ImageLib::DecodeAhead::Request> requests;
    std::set<std::pair<std::string, uint32_t>> seen;
    AddDecodeRequests(*mCurResGroupList, requests, seen);
    // A single picture is needed by the first record that decodes anything, so there is nothing to
    // get ahead of.
    if (requests.size() > 1)
        mDecodeAhead = std::make_unique<ImageLib::DecodeAhead>(std::move(requests), mDecodeAheadWorkers);
}

// To be called before the groups are loaded, with the names in loading order. For A and B,
// StartLoadResources("A") keeps the workers running, the end of A takes it off the list, and B is
// then in front for its own start. Starting B first would drop everything.
void ResourceManager::DecodeAheadOfGroups(const std::vector<std::string>& groups)
{
    std::lock_guard<CriticalSection> lock(mLoadCrit);
    mDecodeAhead.reset();
    mAheadGroups.clear();
    if (mDecodeAheadWorkers == 0 || !mApp || !mApp->DecodesPictureFiles() || groups.empty()) return;
    std::vector<ImageLib::DecodeAhead::Request> requests;
    std::set<std::pair<std::string, uint32_t>> seen;
    for (const std::string& group : groups) {
        // Looked up with find, so an unknown name does not create an empty group.
        const auto found = mResGroupMap.find(group);
        if (found != mResGroupMap.end()) AddDecodeRequests(found->second, requests, seen);
    }
    // The list of announced groups stays empty in this case, so each group starts in the ordinary
    // way.
    if (requests.empty()) return;
    mAheadGroups = groups;
    mDecodeAhead = std::make_unique<ImageLib::DecodeAhead>(std::move(requests), mDecodeAheadWorkers);
}

// False means either that the group is finished or that it failed; the caller tells them apart
// with HadError. True means that one record was loaded and there may be more.
bool ResourceManager::LoadNextResource()
{
    const bool loaded = LoadNextRecord();
    if (loaded) return true;
    // The group is done or failed: the workers stop and what they decoded ahead goes, unless the
    // group was announced with further ones and all went well.
    if (!HadError() && !mAheadGroups.empty() && mAheadGroups.front() == mCurResGroup)
        mAheadGroups.erase(mAheadGroups.begin());
    // With A and B announced, the end of A leaves B in the list and the workers go on. After B,
    // after an error, or for a group that was not announced, they are released.
    if (HadError() || mAheadGroups.empty()) {
        mDecodeAhead.reset();
        mAheadGroups.clear();
    }
    return false;
}

bool ResourceManager::LoadNextRecord()
{
    if (HadError() || !mCurResGroupList) return false;
    while (mCurResGroupListItr != mCurResGroupList->end()) {
        // The cursor moves on before the load. After a failure the group has to be started again
        // from its beginning, where the records already loaded are skipped and the failed one is
        // tried anew.
        BaseRes* res = *mCurResGroupListItr++;
        if (res->mProgramSupplied || detail::IsLoaded(res)) continue;
        switch (res->mKind) {
        case ResourceKind_Image:
            return LoadImage(static_cast<ImageRes*>(res));
        case ResourceKind_Sound:
            return LoadSound(static_cast<SoundRes*>(res));
        case ResourceKind_Font:
            return LoadFont(static_cast<FontRes*>(res));
        }
    }
    return false;
}

bool ResourceManager::LoadResources(const std::string& group)
{
    // Held for the whole group, so a second thread's load waits until this one is done instead of
    // moving the shared cursor.
    std::lock_guard<CriticalSection> lock(mLoadCrit);
    StartLoadResources(group);
    while (LoadNextResource())
        std::this_thread::yield();
    return !HadError();
}

int ResourceManager::GetNumResources(const std::string& group)
{
    // The total counts the records supplied by the program too, while the count of a named group
    // leaves them out. Both include records that are already loaded.
    if (group.empty()) return int(mImageMap.size() + mSoundMap.size() + mFontMap.size());
    int count = 0;
    for (const ResMap* map : {&mImageMap, &mSoundMap, &mFontMap})
        for (const auto& entry : *map)
            if (entry.second->mGroup == group && !entry.second->mProgramSupplied) ++count;
    return count;
}

// Does nothing here. It is called once per successful load, after the record holds its image,
// sound id or font.
void ResourceManager::OnResourceLoaded(BaseRes*) {}

// Gives an image that can live on a display surface, where possible. The caller must go on with
// the returned pointer, because the one passed in may have been deleted.
MemoryImage* ResourceManager::MoveToSurfaceImage(ImageRef& ref, MemoryImage* image, bool created)
{
    if (auto* surfaceImage = dynamic_cast<DDImage*>(image)) {
        // The image is already of the right type, so it only needs the wish noted and nothing is
        // replaced.
        surfaceImage->mWantSurface = true;
        return image;
    }
    // Only an image this load made and that no other handle holds yet can be replaced.
    SharedImageRecord* record = ref.GetRecord();
    if (!created || !record || record->mRefCount.load() != 1 || !image->GetPixels()) return image;
    MemoryImage* moved = mApp->NewSurfaceImage();
    auto* surfaceImage = dynamic_cast<DDImage*>(moved);
    if (!surfaceImage) {
        // The host may have given null or an image of another type. Either way the old image stays
        // in use, and deleting null does nothing.
        delete moved;
        return image;
    }
    surfaceImage->mFilePath = image->mFilePath;
    surfaceImage->SetPixels(image->GetPixels(), image->mWidth, image->mHeight, true);
    surfaceImage->mWantSurface = true;
    // The order matters: the new image is filled first, then published in the shared record with
    // release ordering, and only then is the old one deleted. The caller's handle goes through
    // this record, so it finds the new image without being changed.
    record->mImage.store(surfaceImage, std::memory_order_release);
    delete image;
    return surfaceImage;
}

bool ResourceManager::LoadImage(ImageRes* res)
{
    // Tells a freshly decoded image from one that another record or handle had already loaded
    // under the same key.
    bool created = false;
    ImageRef ref = mApp->GetImageServices()->GetSharedImage(res->mPath, res->mVariant, &created, res->mAlphaColor);
    MemoryImage* image = ref.GetSharedImage();
    if (!image)
        return Fail(FormatString("Failed to load image: %s", plat::ExcerptCp1251(res->mPath).c_str()) +
                    Refused(res->mPath));

    // A shared image that already existed is left as it is; merging is done only by the load that
    // created it.
    if (created) {
        if (!res->mAlphaImage.empty() && !MergeAlphaImage(res, image)) return false;
        if (!res->mAlphaGridImage.empty() && !MergeAlphaGrid(res, image)) return false;
    }

    // Merging may have changed the alpha bytes, and the next line decides by mHasAlpha, so the
    // scan has to come between them.
    image->RescanAlpha();
    if (res->mDDSurface && !image->mHasAlpha) image = MoveToSurfaceImage(ref, image, created);
    {
        // GetImage copies this handle on other threads under the same lock.
        std::lock_guard<std::mutex> lock(mRecordLock);
        res->mImage = ref;
    }
    image->mPurgeBits = res->mPurgeBits;

    if (res->mDDSurface) {
        // The image may be the new one from MoveToSurfaceImage by now, so its alpha is scanned
        // afresh before it decides about the pixels.
        image->RescanAlpha();
        // Without partial alpha the image can live as a display surface: its CPU pixels go.
        if (!image->mHasAlpha) image->mPurgeBits = true;
    }
    if (res->mPalettize) {
        // No display surface exists yet for a freshly loaded image: palettise now.
        image->Palettise();
    }
    if (res->mA4R4G4B4) image->mTextureFlags |= MemoryImage::TEXFLAG_A4R4G4B4;
    if (res->mA8R8G8B8) image->mTextureFlags |= MemoryImage::TEXFLAG_A8R8G8B8;
    if (res->mMinimizeSubdivisions) image->mTextureFlags |= MemoryImage::TEXFLAG_MINSUBDIVIDE;
    if (res->mAnimInfo.mAnimType != AnimType_None) {
        // A shared image can still carry the animation of an earlier load. It gets its own copy,
        // so the record keeps its description for the next load.
        delete image->mAnimInfo;
        image->mAnimInfo = KIT_NEW ImageAnimInfo(res->mAnimInfo);
    }
    image->mNumRows = res->mRows;
    image->mNumCols = res->mCols;
    image->mRowMajor = res->mRowMajor;
    // Comes last, because merging, scanning and palettising above all work on the CPU pixels.
    if (image->mPurgeBits) image->DropCpuPixels();

    OnResourceLoaded(res);
    return true;
}

bool ResourceManager::MergeAlphaImage(ImageRes* res, MemoryImage* image)
{
    const ImageLib::Pixels alpha = ImageLib::GetPixels(res->mAlphaImage, true, std::string());
    if (!alpha)
        return Fail(FormatString("Failed to load image: %s", plat::ExcerptCp1251(res->mAlphaImage).c_str()) +
                    Refused(res->mAlphaImage));
    // The loop below uses one index for both pictures, so their sizes must match exactly.
    if (alpha.mWidth != image->mWidth || alpha.mHeight != image->mHeight)
        return Fail(FormatString("AlphaImage size mismatch between %s and %s",
                                 plat::ExcerptCp1251(res->mPath).c_str(),
                                 plat::ExcerptCp1251(res->mAlphaImage).c_str()));
    uint32_t* bits = image->GetPixels();
    const uint32_t* alphaBits = alpha.mBits.get();
    if (bits && alphaBits) {
        const size_t count = image->PixelCount();
        // The alpha comes from the lowest byte of the mask pixel, the colour stays: 0xFF102030
        // with the mask 0xFF808080 gives 0x80102030.
        for (size_t i = 0; i < count; ++i)
            bits[i] = (bits[i] & 0x00FFFFFFu) | ((alphaBits[i] & 0xFFu) << 24);
    }
    // The pixels were written through the plain pointer, so the image has to be told about it.
    image->MarkPixelsChanged();
    return true;
}

bool ResourceManager::MergeAlphaGrid(ImageRes* res, MemoryImage* image)
{
    const ImageLib::Pixels grid = ImageLib::GetPixels(res->mAlphaGridImage, true, std::string());
    if (!grid)
        return Fail(
            FormatString("Failed to load image: %s", plat::ExcerptCp1251(res->mAlphaGridImage).c_str()) +
            Refused(res->mAlphaGridImage));
    // The division rounds down: 100 pixels in 3 columns give cels 33 wide, and the last pixel
    // column keeps its alpha. Rows and columns are at least 1 from parsing, so neither division is
    // by zero.
    const int32_t celWidth = image->mWidth / res->mCols;
    const int32_t celHeight = image->mHeight / res->mRows;
    // The grid picture covers one cel, not the whole image; the loops below stamp it into each cel
    // in turn.
    if (grid.mWidth != celWidth || grid.mHeight != celHeight)
        return Fail(FormatString("GridAlphaImage size mismatch between %s and %s",
                                 plat::ExcerptCp1251(res->mPath).c_str(),
                                 plat::ExcerptCp1251(res->mAlphaGridImage).c_str()));
    uint32_t* bits = image->GetPixels();
    const uint32_t* gridBits = grid.mBits.get();
    if (bits && gridBits) {
        for (int32_t row = 0; row < res->mRows; ++row)
            for (int32_t col = 0; col < res->mCols; ++col)
                for (int32_t y = 0; y < celHeight; ++y) {
                    uint32_t* dst =
                        bits + size_t(row * celHeight + y) * size_t(image->mWidth) + size_t(col * celWidth);
                    const uint32_t* src = gridBits + size_t(y) * size_t(celWidth);
                    for (int32_t x = 0; x < celWidth; ++x)
                        dst[x] = (dst[x] & 0x00FFFFFFu) | ((src[x] & 0xFFu) << 24);
                }
    }
    image->MarkPixelsChanged();
    return true;
}

bool ResourceManager::LoadSound(SoundRes* res)
{
    SoundManager* sounds = mApp ? mApp->GetSoundManager() : nullptr;
    if (!sounds)
        return Fail(FormatString("Failed to load sound: %s", plat::ExcerptCp1251(res->mPath).c_str()));
    const int id = sounds->GetFreeSoundId();
    if (id < 0) return Fail("Out of free sound ids");
    // On failure the id is not stored, so the record still counts as not loaded.
    if (!sounds->LoadSound(unsigned(id), res->mPath))
        return Fail(FormatString("Failed to load sound: %s", plat::ExcerptCp1251(res->mPath).c_str()) +
                    Refused(res->mPath));
    // The manifest's volume applies when it is 0 or more (-1 means none was given).
    if (res->mVolume >= 0.0) sounds->SetBaseVolume(unsigned(id), res->mVolume);
    if (res->mPanning != 0) sounds->SetBasePan(unsigned(id), res->mPanning);
    // Stored after volume and pan are set, so a GetSound on another thread does not get the id of
    // a sound that is half set up.
    res->mSoundId.store(id);
    OnResourceLoaded(res);
    return true;
}

bool ResourceManager::LoadFont(FontRes* res)
{
    Font* font = nullptr;
    Image* fontImage = nullptr;
    if (res->mSysFont) {
        // Windows 9x drew bold system fonts badly: there the boldness is simulated.
        const bool simulateBold = IsWindows9x() && res->mBold;
        auto* sysFont = KIT_NEW SysFont(res->mPath, res->mSize, res->mBold && !simulateBold, res->mItalic,
                                    res->mUnderline);
        sysFont->mDrawShadow = res->mShadow;
        sysFont->mSimulateBold = simulateBold;
        font = sysFont;
    } else {
        if (!res->mImagePath.empty()) {
            MemoryImage* image = mApp->LoadImageFile(res->mImagePath, true);
            if (!image)
                return Fail(
                    FormatString("Failed to load image: %s", plat::ExcerptCp1251(res->mImagePath).c_str()) +
                    Refused(res->mImagePath));
            // Remembered because this load owns the image: it goes to the record below, or is
            // deleted if the font turns out unusable.
            fontImage = image;
            font = KIT_NEW ImageFont(image, res->mPath);
        } else if (res->mPath.compare(0, 5, "!ref:") == 0) {
            const std::string refId = res->mPath.substr(5);
            // The other font must be loaded already, so it has to stand earlier in the manifest's
            // group or belong to a group loaded before. The clone is owned by this record,
            // separately from its source.
            Font* source = GetFont(refId);
            if (!source) return Fail("Ref font not found: " + plat::ExcerptCp1251(refId));
            font = source->Clone();
        } else {
            font = KIT_NEW ImageFont(mApp ? mApp->GetImageServices() : nullptr, res->mPath);
        }

        // A clone of a system font is not an ImageFont and passes without this check; tags apply
        // to image fonts only.
        if (auto* imageFont = dynamic_cast<ImageFont*>(font)) {
            // The constructors return no result, so a descriptor that could not be used shows
            // here, in font data that is absent or not initialized.
            if (!imageFont->mFontData || !imageFont->mFontData->mInitialized) {
                delete font;
                // The font image goes with the font it was loaded for.
                delete fontImage;
                return Fail(FormatString("Failed to load font: %s", plat::ExcerptCp1251(res->mPath).c_str()) +
                            Refused(res->mPath));
            }
            if (!res->mTags.empty()) {
                for (const std::string& tag : detail::SplitFontTags(res->mTags))
                    imageFont->AddTag(tag);
                imageFont->EnsureLayers();
            }
        }
    }

    {
        std::lock_guard<std::mutex> lock(mRecordLock);
        delete res->mImage;
        res->mImage = fontImage;
    }
    // The font is published last, when its image and tags are in place, so a lookup on another
    // thread does not get an unfinished one.
    res->mFont.store(font);
    OnResourceLoaded(res);
    return true;
}

// Only what was loaded goes; the records stay in the map and the group can be loaded again. An
// empty name means every group. The lock is taken per record, so lookups of images can get in
// between.
void ResourceManager::UnloadResourceMap(ResMap& map, const std::string& group)
{
    for (auto& entry : map) {
        if (group.empty() || entry.second->mGroup == group) {
            std::lock_guard<std::mutex> lock(mRecordLock);
            entry.second->ReleaseResource();
        }
    }
}

// Fonts and sounds handed out earlier become invalid with this call, so the program must have
// stopped using them.
void ResourceManager::UnloadGroup(const std::string& group)
{
    UnloadResourceMap(mImageMap, group);
    UnloadResourceMap(mSoundMap, group);
    UnloadResourceMap(mFontMap, group);
}

// ---------------------------------------------------------------------------------------------
// Lookups

ImageRef ResourceManager::GetImage(const std::string& id)
{
    auto it = mImageMap.find(id);
    // An unknown id and a record that is not loaded look alike to the caller: both give a handle
    // without an image.
    if (it == mImageMap.end()) return ImageRef();
    std::lock_guard<std::mutex> lock(mRecordLock);
    return static_cast<ImageRes*>(it->second.get())->mImage;
}

// -1 stands for an unknown id as well as for a sound that is not loaded.
int ResourceManager::GetSound(const std::string& id)
{
    auto it = mSoundMap.find(id);
    return it == mSoundMap.end() ? -1 : static_cast<SoundRes*>(it->second.get())->mSoundId.load();
}

// The record keeps ownership: callers must not delete the font, and the pointer ends with the
// unloading of its group. Null covers both an unknown id and a font that is not loaded.
Font* ResourceManager::GetFont(const std::string& id)
{
    auto it = mFontMap.find(id);
    return it == mFontMap.end() ? nullptr : static_cast<FontRes*>(it->second.get())->mFont.load();
}

ImageRef ResourceManager::GetImageThrow(const std::string& id)
{
    ImageRef ref = GetImage(id);
    if (ref.GetSharedImage()) return ref;
    // If an earlier error still stands, Fail keeps that one, and the exception then carries the
    // earlier text instead of this one.
    Fail(FormatString("Image resource not found: %s", plat::ExcerptCp1251(id).c_str()));
    throw ResourceManagerException(GetErrorText());
}

// For callers that cannot go on without the sound: the result is a loaded id, and -1 does not come
// back.
int ResourceManager::GetSoundThrow(const std::string& id)
{
    const int sound = GetSound(id);
    if (sound != -1) return sound;
    Fail(FormatString("Sound resource not found: %s", plat::ExcerptCp1251(id).c_str()));
    throw ResourceManagerException(GetErrorText());
}

// Goes through Fail like the other two, so the error is also shown or handed to the main thread
// before the exception leaves.
Font* ResourceManager::GetFontThrow(const std::string& id)
{
    if (Font* font = GetFont(id)) return font;
    Fail(FormatString("Font resource not found: %s", plat::ExcerptCp1251(id).c_str()));
    throw ResourceManagerException(GetErrorText());
}

} // namespace Kit
