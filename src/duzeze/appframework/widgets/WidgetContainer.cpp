// The widget tree's container: z-order, dirty marking and the walks.
#include "duzeze/appframework/widgets/WidgetContainer.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/widgets/Widget.h"
#include "duzeze/appframework/widgets/WidgetManager.h"

#include <algorithm>
#include <iterator>

namespace Kit {

// Keeps a widget's children in a list from bottom to top and does the work that spans the tree:
// updating, drawing, finding the widget under a point and passing on dirty marks. Drawing runs
// forward through the list, so later children cover earlier ones, and FindWidgetAt runs backward.
// Dirty marks climb through the parents to the root, which also marks overlapping neighbours. The
// update walks keep their place in mWalkCursor, and Unlink moves it on when a hook removes the
// child being visited.
Rect WidgetContainer::GetBounds() const
{
    return Rect(mX, mY, mWidth, mHeight);
}

bool WidgetContainer::Overlaps(WidgetContainer* other) const
{
    return GetBounds().Intersects(other->GetBounds());
}

// The position only decides the place among children of equal z-order; the list stays sorted
// whatever is passed. In a list with z-orders 0, 0, 5, 5, a new 5 goes below the other fives when
// inserted from the beginning and above them from the end. A new 3 lands between the groups either
// way.
void WidgetContainer::InsertByZOrder(WidgetList::iterator position, Widget* widget)
{
    // Forward from the position to the first child of higher or equal z-order: insert before it
    // when it is equal or the first child; otherwise search backward from there.
    auto it = position;
    for (; it != mChildren.end(); ++it) {
        Widget* child = *it;
        if (child->mZOrder >= widget->mZOrder) {
            if (it != mChildren.begin() && child->mZOrder > widget->mZOrder)
                break;
            mChildren.insert(it, widget);
            return;
        }
    }
    while (it != mChildren.begin()) {
        --it;
        if ((*it)->mZOrder <= widget->mZOrder) {
            mChildren.insert(std::next(it), widget);
            return;
        }
    }
    // Reached when the list is empty or each child has a higher z-order.
    mChildren.push_front(widget);
}

void WidgetContainer::Unlink(WidgetList::iterator it)
{
    // Erasing would leave the cursor pointing at a removed node, so it steps on first. The flag
    // tells the walk not to step again: if A of A, B, C removes itself, the cursor is already at
    // B, and a second step would skip it.
    if (mWalkCursor == it) {
        ++mWalkCursor;
        mWalkCursorMoved = true;
    }
    mChildren.erase(it);
}

// Adding a child twice does nothing. Only this container's list is checked, so the widget must
// have left any earlier parent first. It goes on top of the children with the same z-order.
void WidgetContainer::AddChild(Widget* widget)
{
    if (HasChild(widget))
        return;
    InsertByZOrder(mChildren.end(), widget);
    // Both links are set before OnAttached, so the hook can use them and the redraw request below
    // finds its way up.
    widget->mManager = mManager;
    widget->mParent = this;
    if (mManager) {
        widget->OnAttached(mManager);
        widget->InvalidateFully();
        mManager->RecheckMouse();
    }
    Invalidate();
}

// Unlinks the widget without deleting it; the caller decides what becomes of it. The detach comes
// first because it needs mParent to mark the uncovered area.
void WidgetContainer::RemoveChild(Widget* widget)
{
    auto it = std::find(mChildren.begin(), mChildren.end(), widget);
    if (it == mChildren.end())
        return;
    widget->DetachFromManager();
    widget->mParent = nullptr;
    // The detach may have changed the list; find the widget again.
    it = std::find(mChildren.begin(), mChildren.end(), widget);
    if (it != mChildren.end())
        Unlink(it);
}

bool WidgetContainer::HasChild(const Widget* widget) const
{
    return std::find(mChildren.begin(), mChildren.end(), widget) != mChildren.end();
}

void WidgetContainer::ForgetWidget(Widget*) {}

void WidgetContainer::RemoveAllChildren(bool deleteChildren, bool recursive)
{
    while (!mChildren.empty()) {
        // The front is fetched anew each time, since the hooks run by a removal may change the
        // list.
        Widget* child = mChildren.front();
        RemoveChild(child);
        if (HasChild(child)) // a child that refuses to leave would loop forever
            mChildren.remove(child);
        // Must come before the delete, while the child still exists.
        if (recursive)
            child->RemoveAllChildren(deleteChildren, recursive);
        if (deleteChildren)
            delete child;
    }
}

void WidgetContainer::SetFocusWidget(Widget*) {}

namespace {

// Pre-order search: 1 when a is met first, 2 when b is, 0 when neither.
int FindFirst(const WidgetContainer* container, const Widget* a, const Widget* b)
{
    if (container == a)
        return 1;
    if (container == b)
        return 2;
    for (const Widget* child : container->mChildren)
        if (int found = FindFirst(child, a, b))
            return found;
    return 0;
}

} // namespace

// Pre-order is also the drawing order, so true means that a is drawn before b. A parent counts as
// lower than its descendants, a widget counts as lower than itself, and the result is false when
// neither is in this subtree.
bool WidgetContainer::IsLowerThan(Widget* a, Widget* b)
{
    return FindFirst(this, a, b) == 1;
}

void WidgetContainer::InvalidateTree()
{
    Invalidate();
    for (Widget* child : mChildren) {
        // Set directly, so that the child's own Invalidate returns early in InvalidateChild and
        // skips the search for overlapping neighbours, which get marked here anyway.
        child->mDirty = true;
        child->InvalidateTree();
    }
}

// Moves the widget to the top of its own z-order only; children with a higher one stay above it.
void WidgetContainer::RaiseChild(Widget* widget)
{
    auto it = std::find(mChildren.begin(), mChildren.end(), widget);
    if (it == mChildren.end())
        return;
    Unlink(it);
    InsertByZOrder(mChildren.end(), widget);
    widget->OnZOrderChanged();
}

void WidgetContainer::LowerChild(Widget* widget)
{
    auto it = std::find(mChildren.begin(), mChildren.end(), widget);
    if (it == mChildren.end())
        return;
    Unlink(it);
    InsertByZOrder(mChildren.begin(), widget);
    widget->OnZOrderChanged();
}

void WidgetContainer::MoveBehind(Widget* widget, Widget* reference)
{
    auto it = std::find(mChildren.begin(), mChildren.end(), widget);
    if (it == mChildren.end())
        return;
    Unlink(it);
    // Looked up after the unlinking, so the position is valid even when reference is the widget
    // itself. A reference that is not a child gives the end, which puts the widget on top of its
    // z-order.
    auto at = std::find(mChildren.begin(), mChildren.end(), reference);
    InsertByZOrder(at, widget);
    widget->OnZOrderChanged();
}

void WidgetContainer::MoveInFront(Widget* widget, Widget* reference)
{
    auto it = std::find(mChildren.begin(), mChildren.end(), widget);
    if (it == mChildren.end())
        return;
    Unlink(it);
    auto at = std::find(mChildren.begin(), mChildren.end(), reference);
    // The place just past the reference is wanted, but the end must not be stepped over. With
    // equal z-orders the widget lands directly above the reference; otherwise z-order decides.
    if (at != mChildren.end())
        ++at;
    InsertByZOrder(at, widget);
    widget->OnZOrderChanged();
}

// Adds up the offsets to the root: a widget at (5, 5) in a parent at (10, 20), itself in a root at
// (0, 0), gives (15, 25).
Point WidgetContainer::GetAbsolutePos() const
{
    if (!mParent)
        return Point(mX, mY);
    return Point(mX, mY) + mParent->GetAbsolutePos();
}

void WidgetContainer::Invalidate()
{
    if (mParent)
        mParent->InvalidateChild(this);
    else
        mDirty = true;
}

void WidgetContainer::InvalidateFully()
{
    if (mParent)
        mParent->InvalidateChildFully(this);
    else
        mDirty = true;
}

// Marks the child and its ancestors. The early return for a dirty child saves repeated work and
// also ends the recursion between widgets that overlap each other.
void WidgetContainer::InvalidateChild(WidgetContainer* child)
{
    if (child->mDirty)
        return;
    Invalidate();
    child->mDirty = true;
    // Neighbours matter only in the root's list. Further down, DrawTree draws each visible child
    // of a container again, dirty or not.
    if (mParent)
        return;
    // What lies beneath shows through a translucent child, so the widgets below must be drawn
    // again too.
    if (child->mTranslucent) {
        InvalidateChildFully(child);
        return;
    }
    auto it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it == mChildren.end())
        return;
    // Starts just above the child: these are drawn after it and would otherwise be painted over.
    for (++it; it != mChildren.end(); ++it) {
        Widget* above = *it;
        if (above->mVisible && above->Overlaps(child))
            InvalidateChild(above);
    }
}

// For a child whose background must be drawn again, such as one that is hidden, moved or
// translucent. Besides the widgets above, it marks those below.
void WidgetContainer::InvalidateChildFully(WidgetContainer* child)
{
    InvalidateFully();
    child->mDirty = true;
    if (mParent)
        return;
    auto at = std::find(mChildren.begin(), mChildren.end(), child);
    if (at == mChildren.end())
        return;
    // Downward, until an opaque widget covers the child's on-screen rectangle.
    const Rect area = child->GetBounds().Intersection(Rect(0, 0, mWidth, mHeight));
    for (auto it = at; it != mChildren.begin();) {
        --it;
        Widget* below = *it;
        if (!below->mVisible)
            continue;
        if (!below->mHasTransparentParts && !below->mTranslucent &&
            below->ContainsPoint(area.mX, area.mY) &&
            below->ContainsPoint(area.mX + area.mWidth - 1, area.mY + area.mHeight - 1)) {
            // An opaque widget over the whole area hides whatever is lower, so the search can stop
            // here.
            below->Invalidate();
            break;
        }
        if (below->Overlaps(child))
            InvalidateChild(below);
    }
    // Upward, everything drawn over it.
    for (auto it = at; it != mChildren.end(); ++it) {
        Widget* above = *it;
        if (above->mVisible && above->Overlaps(child))
            InvalidateChild(above);
    }
}

void WidgetContainer::OnAttached(WidgetManager* manager)
{
    for (Widget* child : mChildren) {
        // Set before the hook runs, so that the child's OnAttached and its own children already
        // see the manager.
        child->mManager = manager;
        child->OnAttached(manager);
        Invalidate();
    }
}

// During a DetachFromManager the children have already been through their own detach, so an
// OnDetached override must bear being called again for the same departure.
void WidgetContainer::OnDetached(WidgetManager* manager)
{
    for (Widget* child : mChildren) {
        manager->ForgetWidget(child);
        child->OnDetached(manager);
        child->mManager = nullptr;
    }
    if (manager->mPopupCommandWidget == this)
        manager->mPopupCommandWidget = nullptr;
}

void WidgetContainer::OnUpdate()
{
    ++mUpdateCount;
}

void WidgetContainer::UpdateTree(FlagsState& state)
{
    // Saved because this widget's flag changes hold for its subtree only and must not reach its
    // siblings. mIsAboveModal is not restored: widgets walked after the base modal widget still
    // count as above it.
    const uint32_t flags = state.mFlags, belowFlags = state.mBelowModalFlags;
    state.Apply(mFlagsMod);
    const uint32_t f = state.Current();
    if (f & WIDGETFLAGS_MARK_DIRTY)
        Invalidate();
    if (!mManager) {
        // The early way out has to restore the flags as well, or the siblings would inherit them.
        state.mFlags = flags;
        state.mBelowModalFlags = belowFlags;
        return;
    }
    // Keeps OnUpdate to one call per manager update. A child that raises itself during the walk is
    // put back further along the list and is met a second time.
    if ((f & WIDGETFLAGS_UPDATE) && mLastUpdateCount != uint32_t(mManager->mUpdateCount)) {
        mLastUpdateCount = uint32_t(mManager->mUpdateCount);
        OnUpdate();
    }
    mWalkCursor = mChildren.begin();
    while (mWalkCursor != mChildren.end()) {
        mWalkCursorMoved = false;
        Widget* child = *mWalkCursor;
        // Tested again for each child, since a hook may have detached this container in the
        // meantime.
        if (mManager && child == mManager->mBaseModalWidget)
            state.mIsAboveModal = true;
        child->UpdateTree(state);
        if (!mWalkCursorMoved)
            ++mWalkCursor;
    }
    // If a hook starts another walk over this container, the outer loop finds the cursor at the
    // end and this flag set, so it stops instead of stepping past the end.
    mWalkCursorMoved = true;
    state.mFlags = flags;
    state.mBelowModalFlags = belowFlags;
}

void WidgetContainer::OnUpdateFraction(float) {}

// Like UpdateTree, but it needs no manager and has no guard against a second visit. It shares
// mWalkCursor with it, so removals by hooks are handled the same way.
void WidgetContainer::UpdateFractionTree(FlagsState& state, float fraction)
{
    const uint32_t flags = state.mFlags, belowFlags = state.mBelowModalFlags;
    state.Apply(mFlagsMod);
    if (state.Current() & WIDGETFLAGS_UPDATE)
        OnUpdateFraction(fraction);
    mWalkCursor = mChildren.begin();
    while (mWalkCursor != mChildren.end()) {
        mWalkCursorMoved = false;
        Widget* child = *mWalkCursor;
        if (mManager && child == mManager->mBaseModalWidget)
            state.mIsAboveModal = true;
        child->UpdateFractionTree(state, fraction);
        if (!mWalkCursorMoved)
            ++mWalkCursor;
    }
    mWalkCursorMoved = true;
    state.mFlags = flags;
    state.mBelowModalFlags = belowFlags;
}

void WidgetContainer::OnDraw(Graphics*) {}

// Expects g with its origin at this widget's corner. The child list is walked directly, without
// mWalkCursor, so an OnDraw must not take the child being drawn out of its parent.
void WidgetContainer::DrawTree(FlagsState& state, Graphics* g)
{
    const uint32_t flags = state.mFlags, belowFlags = state.mBelowModalFlags;
    state.Apply(mFlagsMod);
    const uint32_t f = state.Current();
    // Set before PushState, so it also holds for the children.
    if (mClip && (f & WIDGETFLAGS_CLIP))
        g->ClipRect(0, 0, mWidth, mHeight);
    if (mChildren.empty()) {
        if (f & WIDGETFLAGS_DRAW)
            OnDraw(g);
    } else {
        if (f & WIDGETFLAGS_DRAW) {
            // Keeps whatever OnDraw changes in g from affecting the children. A widget without
            // children needs no such care.
            g->PushState();
            OnDraw(g);
            g->PopState();
        }
        for (Widget* child : mChildren) {
            if (!child->mVisible)
                continue;
            if (mManager && child == mManager->mBaseModalWidget)
                state.mIsAboveModal = true;
            // A copy for each child, so that its offset and clips do not carry over to the next
            // one.
            Graphics copy(*g);
            copy.Translate(child->mX, child->mY);
            child->DrawTree(state, &copy);
            child->mDirty = false;
        }
    }
    state.mFlags = flags;
    state.mBelowModalFlags = belowFlags;
}

void WidgetContainer::SystemColoursChangedTree()
{
    OnSystemColoursChanged();
    for (Widget* child : mChildren)
        child->SystemColoursChangedTree();
}

void WidgetContainer::OnSystemColoursChanged() {}

// Returns the topmost widget that accepts the mouse at a point given relative to this container,
// with the point made relative to that widget. *found ends up true exactly when a widget is
// returned.
Widget* WidgetContainer::FindWidgetAt(int32_t x, int32_t y, uint32_t flags, bool* found, int32_t* localX,
                                      int32_t* localY)
{
    flags = mFlagsMod.Apply(flags);
    bool below = false;
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it) {
        Widget* w = *it;
        // A widget's flags build on its container's; those under the base modal widget are then
        // changed by the manager's modifier too.
        uint32_t f = w->mFlagsMod.Apply(flags);
        if (below && mManager)
            f = mManager->mBelowModalFlagsMod.Apply(f);
        if ((f & WIDGETFLAGS_ALLOW_MOUSE) && w->mVisible) {
            // Children come before the widget itself because they are drawn over it. No bounds are
            // tested first, so a child that sticks out of its parent can still be found.
            if (Widget* inner = w->FindWidgetAt(x - w->mX, y - w->mY, f, found, localX, localY)) {
                if (found)
                    *found = true;
                return inner;
            }
            const Rect r = w->GetInnerRect();
            if (w->mMouseVisible && x >= r.mX && y >= r.mY && x < r.mX + r.mWidth && y < r.mY + r.mHeight) {
                if (found)
                    *found = true;
                // A refusal here lets the search go on to the widgets below.
                if (w->HitTestPoint(x - w->mX, y - w->mY)) {
                    if (localX)
                        *localX = x - w->mX;
                    if (localY)
                        *localY = y - w->mY;
                    return w;
                }
            }
        }
        // Set after the modal widget itself has been tried, so the restriction starts with the
        // next one down.
        if (mManager && w == mManager->mBaseModalWidget)
            below = true;
    }
    if (found)
        *found = false;
    return nullptr;
}

} // namespace Kit
