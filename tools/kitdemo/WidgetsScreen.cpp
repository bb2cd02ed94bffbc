// kitdemo's widget screen.
#include "WidgetsScreen.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/display/SysFont.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/widgets/WidgetManager.h"

#include <cstdio>

namespace kitdemo {
namespace {

// An image of one colour with a one-pixel darker border.
void FillImage(Kit::MemoryImage& image, int width, int height, uint32_t fill, uint32_t border)
{
    // The size given here must match the loops: pixels lie row by row, so in a 30 by 8 image the
    // last one is 7 * 30 + 29 = 239.
    image.CreateBlank(width, height);
    uint32_t* pixels = image.GetPixels();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[y * width + x] = (x == 0 || y == 0 || x == width - 1 || y == height - 1) ? border : fill;
}

} // namespace

// Members are initialised in the order the header declares them, so the font exists before mList
// takes its pointer, and both images before mSlider takes their addresses. Keep that order when
// adding members.
WidgetsScreen::WidgetsScreen(Kit::AppBase* app)
    : mApp(app), mFont(new Kit::SysFont(app, "SansSerif", 12, 0, false, false, false)),
      mButton("ID_PRESS", this), mCheckbox(nullptr, nullptr, "ID_CHECK", this),
      mSlider(&mTrackImage, &mThumbImage, "ID_SLIDER", this), mList("ID_LIST", mFont.get(), this),
      mEdit("ID_EDIT", this),
      mDialog(nullptr, nullptr, "Demo", false, L"Framework dialog", L"A dialog with two buttons and a few words.",
              L"", 2)
{
    mName = "WidgetsScreen";
    // The slider already holds the addresses of these images; their pixels are only made here.
    FillImage(mTrackImage, 30, 8, 0xFF606060u, 0xFF303030u);
    FillImage(mThumbImage, 12, 20, 0xFFE0E0E0u, 0xFF202020u);

    mButton.mLabel = L"Press me";
    mButton.SetFont(mFont.get());
    mButton.SetBounds(60, 80, 160, 32);
    mCheckbox.SetBounds(60, 140, 20, 20);
    mSlider.SetBounds(60, 190, 300, 24);
    mList.SetBounds(60, 240, 200, 120);
    for (const wchar_t* line : {L"Food", L"Wood", L"Gold", L"Stones"})
        mList.AddLine(line, false);
    mEdit.SetFont(mFont.get());
    mEdit.SetBounds(60, 390, 300, 24);
    mDialog.SetBounds(480, 80, 400, 240);
    // Without a listener, the dialog's buttons do not report to this screen.
    mDialog.mDialogListener = nullptr;
    SetStatus(L"Ready");
}

WidgetsScreen::~WidgetsScreen()
{
    // Detaches the controls while they still exist, as they are members and the manager holds
    // plain pointers.
    Hide();
}

// The controls become children of the manager, not of this screen, so their bounds are screen
// coordinates. The screen is added first to serve as their background.
void WidgetsScreen::Show()
{
    Kit::WidgetManager* manager = mApp->mWidgetManager;
    SetBounds(0, 0, manager->mWidth, manager->mHeight);
    manager->AddChild(this);
    for (Kit::Widget* control : {static_cast<Kit::Widget*>(&mButton), static_cast<Kit::Widget*>(&mCheckbox),
                                 static_cast<Kit::Widget*>(&mSlider), static_cast<Kit::Widget*>(&mList),
                                 static_cast<Kit::Widget*>(&mEdit), static_cast<Kit::Widget*>(&mDialog)})
        manager->AddChild(control);
}

void WidgetsScreen::Hide()
{
    // Makes Hide harmless for a screen that no manager holds, such as one never shown.
    if (!mManager)
        return;
    Kit::WidgetManager* manager = mManager;
    // The reverse of the order in Show, with the screen itself last.
    for (Kit::Widget* control : {static_cast<Kit::Widget*>(&mDialog), static_cast<Kit::Widget*>(&mEdit),
                                 static_cast<Kit::Widget*>(&mList), static_cast<Kit::Widget*>(&mSlider),
                                 static_cast<Kit::Widget*>(&mCheckbox), static_cast<Kit::Widget*>(&mButton)})
        manager->RemoveChild(control);
    manager->RemoveChild(this);
}

// Every report goes through here, since a changed text shows only after a redraw.
void WidgetsScreen::SetStatus(const std::wstring& status)
{
    mStatus = status;
    Invalidate();
}

void WidgetsScreen::OnDraw(Kit::Graphics* g)
{
    g->SetColor(Kit::Color(32, 48, 72));
    g->FillRect(0, 0, mWidth, mHeight);
    g->SetFont(mFont.get());
    g->SetColor(Kit::Color(255, 255, 255));
    g->DrawString(L"Framework controls", 60, 50);
    // The check box covers x 60 to 80 and its label is drawn here by the screen, 10 to the right.
    g->DrawString(L"Ticked", 90, 155);
    g->DrawString(mStatus, 60, 460);
}

void WidgetsScreen::OnButtonClicked(Kit::ButtonWidget*)
{
    ++mClicks;
    SetStatus(L"Button clicked " + std::to_wstring(mClicks) + (mClicks == 1 ? L" time" : L" times"));
}

void WidgetsScreen::OnCheckboxChecked(Kit::Checkbox*, bool checked)
{
    SetStatus(checked ? L"Check box ticked" : L"Check box cleared");
}

void WidgetsScreen::OnSliderValueChanged(Kit::Slider*, double value)
{
    // Adding 0.5 before the cut to int rounds to the nearest percent: 0.756 gives 76.1 and so 76.
    SetStatus(L"Slider at " + std::to_wstring(int(value * 100.0 + 0.5)) + L"%");
}

void WidgetsScreen::OnListClicked(std::string, int line, int)
{
    // Selects the clicked line here and then reads its text for the status.
    mList.SetSelect(line);
    SetStatus(L"List line " + mList.GetLine(line));
}

void WidgetsScreen::OnEditEnter(std::string, std::wstring& text)
{
    SetStatus(L"Entered: " + text);
}

// Accepts every text; the call serves only to show it in the status line.
bool WidgetsScreen::AcceptText(std::string, std::wstring& text)
{
    SetStatus(L"Text: " + text);
    return true;
}

} // namespace kitdemo
