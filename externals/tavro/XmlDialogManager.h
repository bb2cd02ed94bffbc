// The reader of the dialog file ("res/xml/dialogs.xml"): named styles and one description per
// dialog, read once and read-only afterwards.
#pragma once

#include "tavro/SharedPtr.h"
#include "tavro/XmlDialogData.h"
#include "tavro/XmlStyle.h"

#include <pugixml.hpp>

#include <map>
#include <string>

namespace Kit {

class AppBase;

class XmlDialogManager
{
public:
    // Reads the file through the pak layer and builds the model. A file that does not parse, or a
    // dialog or control naming a style the file lacks, is fatal. The new manager becomes the
    // instance before anything is read; the instance is published for other threads (release),
    // and goes back to none should the constructor not complete.
    XmlDialogManager(AppBase* app, const std::string& fileName);
    virtual ~XmlDialogManager();
    XmlDialogManager(const XmlDialogManager&) = delete;
    XmlDialogManager& operator=(const XmlDialogManager&) = delete;

    virtual void OnHook(void* argument) { (void)argument; }
    virtual void OnHook() {}

    // The last manager made, or null (read with acquire: safe once loading has ended).
    static XmlDialogManager* Instance();

    bool HasStyle(const std::string& name) const;
    // Empty when there is none; lookups never add entries.
    SharedPtr<XmlStyle> GetStyle(const std::string& name) const;
    SharedPtr<XmlDialogData> GetDialogData(const std::string& id) const;

    const std::map<std::string, SharedPtr<XmlStyle>>& GetStyles() const { return mStyles; }
    const std::map<std::string, SharedPtr<XmlDialogData>>& GetDialogs() const { return mDialogs; }
    AppBase* GetApp() const { return mApp; }

private:
    void Load(const std::string& fileName);
    void ReadStyles();
    void ReadDialogs();

    std::map<std::string, SharedPtr<XmlStyle>> mStyles;
    std::map<std::string, SharedPtr<XmlDialogData>> mDialogs;
    AppBase* mApp;
    // Every attribute entry points into it, so it lives as long as the manager.
    pugi::xml_document mDocument;
};

} // namespace Kit
