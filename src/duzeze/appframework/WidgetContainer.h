// The base of everything in the widget tree: children in z-order, invalidation and the update walk.
#pragma once

#include <list>

namespace Kit {

class Widget;
class WidgetManager;

class WidgetContainer
{
public:
    WidgetContainer() = default;
    virtual ~WidgetContainer();
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;

    // Inserts the widget above the children of equal or lower z-order and becomes its parent; a
    // widget already present is not added twice.
    virtual void AddChild(Widget* widget);
    // Takes the widget out of the tree and detaches it from the manager; it is not deleted.
    virtual void RemoveChild(Widget* widget);
    bool HasChild(const Widget* widget) const;

    // Marks this container and every descendant dirty.
    virtual void InvalidateTree();
    // Marks this container for redraw; its parent records it.
    void Invalidate();

    // One fixed update of this container and its children.
    virtual void Update();
    // A fractional update of this container and its children.
    virtual void UpdateF(float fraction);

    // True when this container or a descendant waits to be drawn.
    bool IsTreeDirty() const;
    // Forgets every dirty mark below and including this container.
    void ClearTreeDirty();

    std::list<Widget*> mWidgets;
    WidgetManager* mWidgetManager = nullptr;
    WidgetContainer* mParent = nullptr;
    int mZOrder = 0;
    bool mDirty = false;
    bool mHasDirtyChildren = false;

protected:
    void MarkChildDirty();
    void SetManagerTree(WidgetManager* manager);
};

} // namespace Kit
