// The base of every node of the widget tree: children in z-order, dirty marking, and the update,
// draw and point-search walks.
#pragma once

#include "duzeze/appframework/core/Point.h"
#include "duzeze/appframework/core/Rect.h"
#include "duzeze/appframework/widgets/FlagsMod.h"
#include "duzeze/appframework/widgets/FlagsState.h"
#include "duzeze/appframework/widgets/WidgetFlags.h"

#include <cstdint>
#include <list>

namespace Kit {

class Graphics;
class Widget;
class WidgetManager;

class WidgetContainer
{
public:
    using WidgetList = std::list<Widget*>;

    // Children in ascending z-order; the first is drawn first. Not owned.
    WidgetList mChildren;
    // The manager of the tree this container is attached to; null while detached.
    WidgetManager* mManager = nullptr;
    WidgetContainer* mParent = nullptr;
    // Set when an operation moved mWalkCursor on during an update walk.
    bool mWalkCursorMoved = false;
    // The child the update walks are visiting.
    WidgetList::iterator mWalkCursor = mChildren.end();
    // The manager's update count when OnUpdate last ran.
    uint32_t mLastUpdateCount = 0;
    int32_t mUpdateCount = 0;
    bool mDirty = false;
    int32_t mX = 0;
    int32_t mY = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    // What lies below shows through: marking it dirty also marks what lies below.
    bool mTranslucent = false;
    bool mClip = true;
    FlagsMod mFlagsMod;
    int32_t mZOrder = 0;

    WidgetContainer() = default;
    // Frees the child list only: the children are neither detached nor deleted.
    virtual ~WidgetContainer() = default;
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;

    virtual Rect GetBounds() const;
    virtual bool Overlaps(WidgetContainer* other) const;

    // Inserts above every child of lower or equal z-order; attaches it when this container is attached.
    virtual void AddChild(Widget* widget);
    // Detaches the widget and takes it out of the list; it is not deleted.
    virtual void RemoveChild(Widget* widget);
    virtual bool HasChild(const Widget* widget) const;
    // The manager forgets its references to the widget; nothing here.
    virtual void ForgetWidget(Widget* widget);
    virtual void RemoveAllChildren(bool deleteChildren = false, bool recursive = false);
    // The manager gives the widget the keyboard focus; nothing here.
    virtual void SetFocusWidget(Widget* widget);
    // True when a is drawn before b in this subtree.
    virtual bool IsLowerThan(Widget* a, Widget* b);
    virtual void InvalidateTree();
    virtual void RaiseChild(Widget* widget);
    virtual void LowerChild(Widget* widget);
    virtual void MoveBehind(Widget* widget, Widget* reference);
    virtual void MoveInFront(Widget* widget, Widget* reference);
    virtual Point GetAbsolutePos() const;

    // Dirty marking; only the root looks at what overlaps the marked area.
    virtual void InvalidateChild(WidgetContainer* child);
    virtual void Invalidate();
    virtual void InvalidateChildFully(WidgetContainer* child);
    virtual void InvalidateFully();

    virtual void OnAttached(WidgetManager* manager);
    virtual void OnDetached(WidgetManager* manager);

    virtual void OnUpdate();
    virtual void UpdateTree(FlagsState& state);
    virtual void OnUpdateFraction(float fraction);
    virtual void UpdateFractionTree(FlagsState& state, float fraction);
    // Draws the container itself; empty here.
    virtual void OnDraw(Graphics* g);
    // Draws the container and its visible children; the tree must not change meanwhile.
    virtual void DrawTree(FlagsState& state, Graphics* g);
    virtual void SystemColoursChangedTree();
    virtual void OnSystemColoursChanged();

    // Inserts the widget in z-order, searching from position.
    void InsertByZOrder(WidgetList::iterator position, Widget* widget);
    // The topmost widget under (x, y), in this container's coordinates, with flag 0x10 in force;
    // found, localX and localY may be null.
    Widget* FindWidgetAt(int32_t x, int32_t y, uint32_t flags, bool* found, int32_t* localX, int32_t* localY);

protected:
    // Takes the widget out of the list, moving the update walk's cursor past it first.
    void Unlink(WidgetList::iterator it);
};

} // namespace Kit
