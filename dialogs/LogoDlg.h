// The splash screen: the pictures of "res/splash.xml" one after another, each faded in and out by
// the animation "logo", then the loading screen.
#pragma once

#include "duzeze/appframework/widgets/Widget.h"
#include "tavro/effects/xml/IXmlEffectListener.h"

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kit {

class AppBase;
class Image;
class XmlEffect;

// One picture of the splash list.
struct SplashFrame
{
    std::string imagePath;
    int32_t timeMs = 0;
};

// A full-window widget with no input of its own: clicks and keys do not skip it.
class LogoDlg : public Widget, public IXmlEffectListener
{
public:
    explicit LogoDlg(AppBase* app);
    ~LogoDlg() override;

    // The frames of "res/splash.xml"; none when the file is missing or does not parse.
    void LoadSplash();
    // The frames of a splash document: the first "frame" of "splash" and every later sibling.
    static std::vector<SplashFrame> ReadSplash(const pugi::xml_document& document);
    // Shows the next frame whose picture decodes and is over 50 pixels each way; with none left
    // the screen hides and hands over to the loading screen.
    void NextFrame();

    void OnUpdate() override;
    void OnDraw(Graphics* g) override;
    void OnEffectComplete(std::string effectName, std::string onComplete, std::string actionId) override;

    std::unique_ptr<XmlEffect> mEffect;
    std::vector<SplashFrame> mFrames;
    int32_t mCurrentFrame = -1;
    std::unique_ptr<Image> mCurrentImage;
    AppBase* mApp = nullptr;
    // No frame could be shown by the constructor: the hand-over waits for the first update, when
    // the application has added the screen.
    bool mHandOverPending = false;
    bool mHandedOver = false;
    bool mConstructed = false;

private:
    void HandOver();
};

} // namespace Kit
