/*
 * Loads the dialog file once, at construction, into two maps of styles and dialogs that the
 * getters then search by name. The manager constructed last is also published through an atomic
 * pointer, which Instance() returns and which is null while no manager is registered.
 */
#include "tavro/XmlDialogManager.h"

#include "tavro/FatalDataError.h"
#include "tavro/XmlLoad.h"

#include <atomic>

namespace Kit {

namespace detail {
std::atomic<XmlDialogManager*> gXmlDialogManager{nullptr};
}

XmlDialogManager::XmlDialogManager(AppBase* app, const std::string& fileName) : mApp(app)
{
    // Registered before loading, so Instance() already returns this manager while the file is
    // being read.
    detail::gXmlDialogManager.store(this, std::memory_order_release);
    try {
        Load(fileName);
    } catch (...) {
        // A fatal hook that unwinds (tests, fuzzing) leaves no instance behind.
        XmlDialogManager* self = this;
        // The destructor does not run when a constructor throws, so the pointer is cleared here.
        // The exchange leaves it alone if another manager has registered since.
        detail::gXmlDialogManager.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
        throw;
    }
}

XmlDialogManager::~XmlDialogManager()
{
    XmlDialogManager* self = this;
    detail::gXmlDialogManager.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

XmlDialogManager* XmlDialogManager::Instance()
{
    return detail::gXmlDialogManager.load(std::memory_order_acquire);
}

void XmlDialogManager::Load(const std::string& fileName)
{
    pugi::xml_parse_result result = LoadXmlDocument(mDocument, fileName);
    if (!result) {
        mDocument.reset();
        FatalDataError(std::string("dialogs.xml parse error: '") + result.description() + "'");
    }
    // Styles come first: a dialog naming a style that is not yet in mStyles is a fatal error.
    ReadStyles();
    ReadDialogs();
}

void XmlDialogManager::ReadStyles()
{
    pugi::xml_node styles = mDocument.first_element_by_path("root/styles");
    if (!styles) return;
    for (pugi::xml_node node = styles.child("style"); node; node = node.next_sibling()) {
        SharedPtr<XmlStyle> style = MakeShared<XmlStyle>(this);
        // emplace keeps an entry already present, so the first style of a name wins.
        if (style->Parse(node)) mStyles.emplace(style->GetName(), style);
    }
}

void XmlDialogManager::ReadDialogs()
{
    pugi::xml_node dialogs = mDocument.first_element_by_path("root/dialogs");
    if (!dialogs) return;
    for (pugi::xml_node node = dialogs.child("dialog"); node; node = node.next_sibling()) {
        SharedPtr<XmlDialogData> dialog = MakeShared<XmlDialogData>(this);
        // Parse rejects siblings that are not dialogs or lack an id; for a repeated id the first
        // dialog stays.
        if (dialog->Parse(node)) mDialogs.emplace(dialog->GetId(), dialog);
    }
}

bool XmlDialogManager::HasStyle(const std::string& name) const
{
    return mStyles.count(name) != 0;
}

SharedPtr<XmlStyle> XmlDialogManager::GetStyle(const std::string& name) const
{
    auto it = mStyles.find(name);
    return it == mStyles.end() ? SharedPtr<XmlStyle>() : it->second;
}

SharedPtr<XmlDialogData> XmlDialogManager::GetDialogData(const std::string& id) const
{
    auto it = mDialogs.find(id);
    return it == mDialogs.end() ? SharedPtr<XmlDialogData>() : it->second;
}

} // namespace Kit
