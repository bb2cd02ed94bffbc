// The widget tree's container.
#include "duzeze/appframework/WidgetContainer.h"

#include "duzeze/appframework/Widget.h"

#include <algorithm>

namespace Kit {

WidgetContainer::~WidgetContainer()
{
    // Children are not deleted here. Clearing mParent keeps a child that outlives its container
    // from notifying a destroyed parent when it is invalidated.
    for (Widget* widget : mWidgets)
        widget->mParent = nullptr;
}

void WidgetContainer::AddChild(Widget* widget)
{
    if (!widget || HasChild(widget))
        return;
    auto it = mWidgets.begin();
    // Passing equal z-orders puts the newcomer above them: added to 0, 0, 5, a widget of order 0
    // lands just before the 5.
    while (it != mWidgets.end() && (*it)->mZOrder <= widget->mZOrder)
        ++it;
    mWidgets.insert(it, widget);
    widget->mParent = this;
    // The widget may already have children of its own, so the manager is handed to its whole
    // subtree.
    widget->SetManagerTree(mWidgetManager);
    widget->Invalidate();
}

void WidgetContainer::RemoveChild(Widget* widget)
{
    auto it = std::find(mWidgets.begin(), mWidgets.end(), widget);
    if (it == mWidgets.end())
        return;
    mWidgets.erase(it);
    widget->mParent = nullptr;
    widget->SetManagerTree(nullptr);
    // The removed widget no longer has a parent to notify, so the container marks itself.
    Invalidate();
}

bool WidgetContainer::HasChild(const Widget* widget) const
{
    return std::find(mWidgets.begin(), mWidgets.end(), widget) != mWidgets.end();
}

void WidgetContainer::InvalidateTree()
{
    Invalidate();
    for (Widget* widget : mWidgets)
        widget->InvalidateTree();
}

void WidgetContainer::Invalidate()
{
    mDirty = true;
    if (mParent)
        mParent->MarkChildDirty();
}

void WidgetContainer::MarkChildDirty()
{
    // The mark climbs to the root, which lets IsTreeDirty read two flags instead of walking the
    // tree.
    mHasDirtyChildren = true;
    if (mParent)
        mParent->MarkChildDirty();
}

void WidgetContainer::SetManagerTree(WidgetManager* manager)
{
    mWidgetManager = manager;
    for (Widget* widget : mWidgets)
        widget->SetManagerTree(manager);
}

void WidgetContainer::Update()
{
    // Children may remove themselves while updating: walk a copy.
    std::list<Widget*> children = mWidgets;
    // Checking HasChild again skips a child that an earlier sibling removed during this walk; the
    // check compares pointers without touching the widget. A child added meanwhile waits for the
    // next update.
    for (Widget* widget : children)
        if (HasChild(widget))
            widget->Update();
}

void WidgetContainer::UpdateF(float fraction)
{
    std::list<Widget*> children = mWidgets;
    for (Widget* widget : children)
        if (HasChild(widget))
            widget->UpdateF(fraction);
}

bool WidgetContainer::IsTreeDirty() const { return mDirty || mHasDirtyChildren; }

void WidgetContainer::ClearTreeDirty()
{
    mDirty = false;
    mHasDirtyChildren = false;
    for (Widget* widget : mWidgets)
        widget->ClearTreeDirty();
}

} // namespace Kit
