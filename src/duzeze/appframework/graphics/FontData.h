// The parsed description of an image font: its layers and character map, read from a font
// descriptor script or from an image strip, shared by a font and its copies.
#pragma once

#include "duzeze/appframework/files/DescParser.h"
#include "duzeze/appframework/graphics/FontLayerRecord.h"

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <string>

namespace Kit {

class AppServices;
class Color;
class Image;

class FontData : public DescParser
{
public:
    FontData();
    ~FontData() override;

    // Reference counting of the holders (a plain count: holders copy and delete on one thread).
    void AddRef() { ++mRefCount; }
    // Deletes the object when the last holder lets it go.
    void Release();

    // Runs the descriptor script; nothing when already loaded. Errors are shown through the
    // application's fatal-error box; the first failing command stops the reading.
    bool LoadDescriptor(AppServices* app, const std::string& fileName);
    // A one-layer font from a strip image and its description file (read from disk, not through
    // the pak layer). The image is held, not owned. No error is ever reported.
    bool LoadFromImageStrip(Image* image, const std::string& fileName);

    bool ReportError(const std::string& text) override;
    bool ExecuteCommand(ListDataElement& params) override;

    // The layer a value names (upper-cased); reports "Undefined Layer" when there is none.
    bool GetLayer(const DataElement* value, FontLayerRecord*& layer);
    // A list of four numbers in 0-1, or one integer 0xAARRGGBB.
    bool ReadColorList(const DataElement* value, Color& color);

    // Define-table access for the commands that define names (upper-cased names).
    void EraseDefine(const std::string& upperName);
    void SetDefine(const std::string& upperName, std::unique_ptr<DataElement> value);

    // The text of a define, as DataElementToString gives it; empty when undefined.
    std::string LookUpDefineText(const std::string& name);

    bool mInitialized = false;
    int32_t mRefCount = 0;
    AppServices* mApp = nullptr;
    int32_t mDefaultPointSize = 0;
    std::array<uint8_t, 256> mCharMap{};
    // Never move once created, so pointers to them stay valid.
    std::list<FontLayerRecord> mFontLayerList;
    std::map<std::string, FontLayerRecord*> mFontLayerMap;
    std::string mSourceFile;
    std::string mFontErrorHeader;
};

} // namespace Kit
