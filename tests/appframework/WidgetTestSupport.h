// Helpers for the widget tests: a widget that writes down what reaches it, with a shared log.
#pragma once

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/widgets/Widget.h"
#include "duzeze/appframework/widgets/WidgetManager.h"

#include <string>
#include <vector>

namespace widgettest {

using Log = std::vector<std::string>;

// Logs its events as "<name> <event> <args>" into a log shared by several widgets.
class LogWidget : public Kit::Widget
{
public:
    Log* log;
    // Colour filled over the widget's rectangle when drawn (alpha 0 draws nothing).
    Kit::Color fill = Kit::Color(0, 0, 0, 0);
    int updates = 0;
    int draws = 0;

    LogWidget(const std::string& name, Log* sharedLog) : log(sharedLog) { mName = name; }

    void Note(const std::string& text) { log->push_back(mName + " " + text); }
    static std::string Xy(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

    void OnUpdate() override
    {
        Widget::OnUpdate();
        ++updates;
    }
    void OnDraw(Kit::Graphics* g) override
    {
        ++draws;
        if (fill.mAlpha != 0) {
            g->SetColor(fill);
            g->FillRect(0, 0, mWidth, mHeight);
        }
    }
    void OnMouseEnter() override { Note("enter"); }
    void OnMouseLeave() override { Note("leave"); }
    void OnMouseMove(int x, int y) override { Note("move " + Xy(x, y)); }
    void OnMouseDrag(int x, int y) override { Note("drag " + Xy(x, y)); }
    void OnMouseDown(int x, int y, int button, int count) override
    {
        Note("down " + Xy(x, y) + " b" + std::to_string(button) + " n" + std::to_string(count));
    }
    void OnMouseUp(int x, int y, int button, int count) override
    {
        Note("up " + Xy(x, y) + " b" + std::to_string(button) + " n" + std::to_string(count));
    }
    void OnFocusGained() override
    {
        Widget::OnFocusGained();
        Note("focus");
    }
    void OnFocusLost() override
    {
        Widget::OnFocusLost();
        Note("unfocus");
    }
    void OnKeyDown(int key) override
    {
        Note("keydown " + std::to_string(key));
        Widget::OnKeyDown(key);
    }
    void OnKeyUp(int key) override { Note("keyup " + std::to_string(key)); }
    void OnChar(wchar_t ch) override { Note("char " + std::to_string(int(ch))); }
};

} // namespace widgettest
