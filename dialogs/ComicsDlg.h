// The comics screen: a chain of comics pages played one after another in a picture window, each
// with its moving layers and its text, with a fade between pages, Next (the page ends early) and
// Skip (the comics is left at once).
#pragma once

#include "dialogs/NDialog.h"

#include "tavro/SharedPtr.h"
#include "tavro/effects/xml/IXmlEffectListener.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Kit {

class ComicsXml;
class NText;
class XmlEffect;

class ComicsDlg : public NDialog, public IXmlEffectListener
{
public:
    // The picture window in the dialog's own coordinates, and the layers' origin at its centre.
    static constexpr int32_t kWindowX = 90;
    static constexpr int32_t kWindowY = 93;
    static constexpr int32_t kWindowWidth = 844;
    static constexpr int32_t kWindowHeight = 418;
    static constexpr float kOriginX = 512.0f;
    static constexpr float kOriginY = 302.0f;

    // comicsName: the script of the first page ("comics_01", "after_episode_comics_N").
    ComicsDlg(AppBase* app, const std::string& comicsName);
    ~ComicsDlg() override;

    // Builds the controls, the page fade and the first page, and loops the comics song.
    void Prepare() override;
    // The comics song stops and the menu song starts; the player has now seen a comics.
    void Release() override;

    void OnUpdate() override;
    void OnDraw(Graphics* g) override;
    // The frame: where its pixels over rows of the picture window are all clear across it, only
    // the part around those rows.
    void DrawBox(Graphics* g) override;
    void OnButtonClicked(ButtonWidget* button) override;
    // The end of the fade-out turns the page.
    void OnEffectComplete(std::string effectName, std::string onComplete, std::string actionId) override;

    // The page's text in the current label (empty without a text id).
    void ShowText();
    // The page ends: the fade-out of a page with a next one, else the comics is left.
    void EndPage();
    void ShowPage();
    void HidePage();
    // The next page's script in place of the current one, when there is a next one.
    void LoadNextScript();

    std::string mComicsName;
    SharedPtr<ComicsXml> mScript;
    int32_t mPageTime = 0;
    bool mPageDone = false;
    bool mFinished = false;
    bool mEnding = false;
    int32_t mFadeTime = 0;
    std::unique_ptr<XmlEffect> mEffect;
    int32_t mTextIndex = 0;
    NText* mTexts[2] = {nullptr, nullptr};

private:
    // Out of the comics: the main menu with its high scores after the last one, else the map.
    void Leave();
    int32_t EffectAlpha() const;
    // The rows of the picture window, [top, end), over which the frame's pixels are all clear
    // across the window as the screen draws them (and so drawing them changes nothing): the
    // longest run of such rows, worked out once for each version of the frame; false when the
    // frame cannot be read.
    bool FrameClearOverWindow(int32_t& top, int32_t& end);
    // The frame content (Image::mContentStamp) the rows were worked out for; 0 for none.
    uint64_t mClearWindowOf = 0;
    int32_t mClearTop = 0, mClearEnd = 0;
};

} // namespace Kit
