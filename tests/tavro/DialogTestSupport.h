// Helpers for the dialog and control tests: an application whose resources are made in the test,
// a font that records what it draws, a dialog that records what its controls tell it, and control
// descriptions read from XML text.
#pragma once

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/ImageRef.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "duzeze/appframework/widgets/Checkbox.h"
#include "duzeze/appframework/widgets/FlagsState.h"
#include "duzeze/appframework/widgets/Slider.h"
#include "duzeze/appframework/widgets/WidgetFlags.h"
#include "tavro/IDialog.h"
#include "tavro/NControl.h"
#include "tavro/XmlControl.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dialogtest {

// Images, fonts and sounds by id, as the resource manager would give them.
class FakeResources : public Kit::ResourceManager
{
public:
    explicit FakeResources(Kit::AppBase* app) : ResourceManager(app) {}
    std::map<std::string, Kit::Image*> images;
    std::map<std::string, Kit::Font*> fonts;

    Kit::ImageRef GetImageThrow(const std::string& id) override
    {
        auto it = images.find(id);
        if (it == images.end()) throw Kit::ResourceManagerException("Image resource not found: " + id);
        Kit::ImageRef ref;
        ref.AssignUnshared(it->second);
        return ref;
    }
    Kit::Font* GetFontThrow(const std::string& id) override
    {
        auto it = fonts.find(id);
        if (it == fonts.end()) throw Kit::ResourceManagerException("Font resource not found: " + id);
        return it->second;
    }
};

// What a font was asked to draw: the text at its baseline, in the caller's coordinates.
struct DrawnText
{
    std::wstring text;
    int x;
    int y;
    Kit::Color colour;
};

// Every character (control characters 0) `charWidth` wide; records its drawing in a log that its
// clones share.
class RecordingFont : public Kit::Font
{
public:
    std::shared_ptr<std::vector<DrawnText>> drawn = std::make_shared<std::vector<DrawnText>>();
    int charWidth;

    RecordingFont(int height, int ascent, int width) : charWidth(width)
    {
        mHeight = height;
        mAscent = ascent;
    }
    int32_t MeasureChar(wchar_t ch) override { return ch < 0x20 ? 0 : charWidth; }
    int32_t MeasureString(const std::wstring& text) override
    {
        int32_t width = 0;
        for (wchar_t ch : text)
            width += MeasureChar(ch);
        return width;
    }
    void DrawText(Kit::Graphics*, int32_t x, int32_t y, const std::wstring& text, const Kit::Color& colour,
                  const Kit::Rect& clip) override
    {
        // Measuring passes draw on a context without a destination, where everything is clipped.
        if (!text.empty() && clip.mWidth > 0 && clip.mHeight > 0) drawn->push_back({text, x, y, colour});
    }
    Kit::Font* Clone() override { return new RecordingFont(*this); }
};

// An application of 1024 x 768 whose resources the test makes; strings go into its string table.
class TestApp
{
public:
    Kit::AppBase app;
    FakeResources* resources;

    TestApp()
    {
        app.mWidth = 1024;
        app.mHeight = 768;
        delete app.mResourceManager;
        resources = new FakeResources(&app);
        app.mResourceManager = resources;
    }

    // A blank image of w x h in rows x cols cels, each cel filled with its own colour when given.
    Kit::MemoryImage* AddImage(const std::string& id, int w, int h, int rows = 1, int cols = 1,
                               const std::vector<uint32_t>& celColours = {})
    {
        auto image = std::make_unique<Kit::MemoryImage>();
        image->CreateBlank(w, h);
        image->mNumRows = rows;
        image->mNumCols = cols;
        uint32_t* pixels = image->GetPixels();
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const size_t cel = size_t((y / (h / rows)) * cols + x / (w / cols));
                pixels[size_t(y) * size_t(w) + size_t(x)] = cel < celColours.size() ? celColours[cel] : 0xFFFFFFFFu;
            }
        }
        Kit::MemoryImage* raw = image.get();
        images.push_back(std::move(image));
        resources->images[id] = raw;
        return raw;
    }
    RecordingFont* AddFont(const std::string& id, int height = 10, int ascent = 8, int charWidth = 6)
    {
        auto font = std::make_unique<RecordingFont>(height, ascent, charWidth);
        RecordingFont* raw = font.get();
        fonts.push_back(std::move(font));
        resources->fonts[id] = raw;
        return raw;
    }
    void AddString(const std::string& id, const std::wstring& text) { app.SetString(id, text); }

private:
    std::vector<std::unique_ptr<Kit::MemoryImage>> images;
    std::vector<std::unique_ptr<RecordingFont>> fonts;
};

// A dialog that stands for itself and writes down what its controls tell it.
class RecordingDialog : public Kit::IDialog
{
public:
    std::vector<std::string> calls;

    explicit RecordingDialog(int x = 0, int y = 0, int w = 400, int h = 300) : IDialog("TestDialog", false)
    {
        SetBounds(x, y, w, h);
    }
    Kit::Widget* GetWidget() override { return this; }
    void OnControlSignal(Kit::NControl*, const std::string& signal, const std::string& value) override
    {
        calls.push_back("signal " + signal + " " + value);
    }
    void OnButtonClicked(Kit::ButtonWidget* button) override { calls.push_back("clicked " + button->mName); }
    void OnCheckboxChecked(Kit::Checkbox* box, bool checked) override
    {
        calls.push_back("checked " + box->mName + (checked ? " 1" : " 0"));
    }
    void OnSliderValueChanged(Kit::Slider* slider, double value) override
    {
        calls.push_back("slider " + slider->mName + " " + std::to_string(value));
    }
    void OnEditEnter(std::string name, std::wstring&) override { calls.push_back("enter " + name); }
    void OnListClicked(std::string id, int line, int) override
    {
        calls.push_back("list " + id + " " + std::to_string(line));
    }
};

// One control description read from XML text (a "control" element); the document stays alive
// with it.
struct Described
{
    pugi::xml_document document;
    Kit::SharedPtr<Kit::XmlControl> control;

    explicit Described(const std::string& xml)
    {
        EXPECT_TRUE(document.load_string(xml.c_str())) << xml;
        control = Kit::MakeShared<Kit::XmlControl>(nullptr);
        EXPECT_TRUE(control->Parse(document.first_child())) << xml;
    }
};

// Builds the control of a description and gives it as its concrete class (null when it is not one).
template <class Control>
std::shared_ptr<Control> Build(const Described& described, Kit::IDialog* parent)
{
    Kit::SharedPtr<Kit::NControl> made = Kit::NControl::CreateControl(described.control, parent);
    return std::dynamic_pointer_cast<Control>(made.Std());
}

// Draws the widget's tree into the image with the tree walk's drawing and clipping, the widget's
// top-left corner at (x, y) of the image.
inline void DrawInto(Kit::Widget& widget, Kit::Image* destination, int x, int y)
{
    Kit::FlagsState state;
    state.mFlags = Kit::WIDGETFLAGS_DRAW | Kit::WIDGETFLAGS_CLIP;
    state.mBelowModalFlags = state.mFlags;
    Kit::Graphics g(destination);
    g.Translate(x, y);
    widget.DrawTree(state, &g);
}

// A transparent canvas to draw on.
inline std::unique_ptr<Kit::MemoryImage> Canvas(int w, int h)
{
    auto image = std::make_unique<Kit::MemoryImage>();
    image->CreateBlank(w, h);
    return image;
}

// An opaque colour drawn over a transparent pixel with normal blending: each colour channel
// becomes (c * 255) >> 8, the alpha stays.
inline uint32_t Drawn(uint32_t colour)
{
    const uint32_t a = colour >> 24;
    const uint32_t rb = (((colour & 0x00FF00FFu) * a) >> 8) & 0x00FF00FFu;
    const uint32_t g = (((colour & 0x0000FF00u) * a) >> 8) & 0x0000FF00u;
    return (colour & 0xFF000000u) | rb | g;
}

inline uint32_t PixelAt(Kit::MemoryImage& image, int x, int y)
{
    return image.GetPixels()[size_t(y) * size_t(image.mWidth) + size_t(x)];
}

} // namespace dialogtest
