// The loading screen: a background, a bar that follows the loading thread and a line asking the
// player to wait; it fades in when shown and to black when loading is done.
#pragma once

#include "duzeze/appframework/widgets/ButtonListener.h"
#include "duzeze/appframework/widgets/Widget.h"
#include "platform/tween/Tweener.h"
#include "platform/tween/TweenerListener.h"
#include "platform/tween/TweenerParam.h"

#include <memory>
#include <string>

namespace Kit {

class AppBase;
class Font;
class Image;
class NProgressBar;

class LoadingScreen : public Widget, public ButtonListener, public tween::TweenerListener
{
public:
    // Black at first (fade value 0); the application adds the clearing tween when it shows it.
    explicit LoadingScreen(AppBase* app);
    ~LoadingScreen() override;

    // The fade from black to the picture (255 in 250 ms).
    void AddClearingTween();
    // The fade to black (0 in 250 ms); its end brings the main menu.
    void AddDarkeningTween();

    void OnAttached(WidgetManager* manager) override;
    void OnUpdate() override;
    void OnDraw(Graphics* g) override;
    // Presses do nothing.
    using Widget::OnMouseDown;
    void OnMouseDown(int32_t x, int32_t y, int32_t clickCode) override;
    void OnTweenComplete(const tween::TweenerParam& param) override;
    // Empty.
    virtual void OnLoadingStep() {}

    AppBase* mApp = nullptr;
    Image* mBackground = nullptr;
    Font* mFont = nullptr;
    std::unique_ptr<NProgressBar> mProgressBar;
    float mFadeValue = 0.0f;
    tween::Tweener mTweener;
    tween::TweenerParam mDarkening;
    tween::TweenerParam mClearing;
    std::wstring mText;
    bool mLoadingDone = false;
};

} // namespace Kit
