// Fuzzes the dialog file reader: any bytes are read as the dialog file; then every rectangle is
// resolved (with and without a parent and a reference image), every description is walked, and
// every dialog's controls are built against an application without resources. Fatal data errors
// (a parse error, a missing style) end the input, as they end the program; unknown images and
// fonts raise the resource manager's error, which ends a control as it ends the program.
#include "FuzzFile.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/files/ResourceManagerException.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "tavro/FatalDataError.h"
#include "tavro/IDialog.h"
#include "tavro/NControl.h"
#include "tavro/XmlDialogManager.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

class Host : public Kit::IDialog
{
public:
    Host() : IDialog("Host", false) { SetBounds(37, 41, 300, 200); }
    Kit::Widget* GetWidget() override { return this; }
    void OnControlSignal(Kit::NControl*, const std::string&, const std::string&) override {}
};

struct Fixture
{
    Kit::AppBase app;
    Kit::MemoryImage cels;
    Fixture()
    {
        app.mWidth = 1024;
        app.mHeight = 768;
        cels.CreateBlank(90, 40);
        cels.mNumRows = 2;
        cels.mNumCols = 3;
    }
};

void Walk(const Kit::XmlControl& control, Kit::Widget* parent, Kit::Image* image, int64_t& sum)
{
    const Kit::SharedPtr<Kit::XmlStyle> set = control.GetAttributes();
    int32_t x, y, w, h;
    set->ResolveControlRect(nullptr, nullptr, x, y, w, h);
    sum += int64_t(x) + y + w + h;
    set->ResolveControlRect(parent, image, x, y, w, h);
    sum += int64_t(x) + y + w + h;
    for (const auto& [name, attribute] : set->GetAttributes())
        sum += attribute->GetInt() + int64_t(attribute->GetUInt()) + attribute->GetBool() + int64_t(name.size());
    for (const auto& [name, attribute] : set->GetFontAttributes())
        sum += int64_t(attribute->GetFloat() > 0.0f) + int64_t(attribute->GetString().size());
    for (const auto& [name, id] : set->GetImages())
        sum += int64_t(id.size());
    sum += int64_t(control.GetId().size() + control.GetType().size() + set->GetName().size());
    for (const auto& child : control.GetChildren())
        Walk(*child, parent, image, sum);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture* fixture = new Fixture();
    Kit::SetFatalDataErrorHook(&Kit::ThrowFatalDataError);
    const std::string file = FuzzInputFile(data, size, ".xml");
    std::unique_ptr<Kit::XmlDialogManager> manager;
    try {
        manager = std::make_unique<Kit::XmlDialogManager>(&fixture->app, file);
    } catch (const Kit::FatalDataException&) {
        return 0;
    }
    Host host;
    int64_t sum = 0;
    for (const auto& [name, style] : manager->GetStyles()) {
        int32_t x, y, w, h;
        style->ResolveControlRect(&host, &fixture->cels, x, y, w, h);
        sum += x;
    }
    for (const auto& [id, dialog] : manager->GetDialogs()) {
        Walk(*dialog, &host, &fixture->cels, sum);
        Kit::NControl owner;
        for (const auto& child : dialog->GetChildren()) {
            try {
                if (Kit::SharedPtr<Kit::NControl> control = Kit::NControl::CreateControl(child, &host))
                    owner.AddChildControl(child->GetId(), control);
            } catch (const Kit::ResourceManagerException&) {
            }
        }
        for (const auto& child : dialog->GetChildren())
            sum += owner.FindControl(child->GetId()) ? 1 : 0;
    }
    return sum == 42 ? 0 : 0;
}
