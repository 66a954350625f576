// The platform's layout of a control's children.
//
// A parent places its children whenever its client area changes size (WM_SIZE, or SetBounds
// while it has no window) and whenever a child's Align, Anchors, visibility, parent or bounds
// change: `TWinControl::Realign` takes the client rect, lets `AdjustClientRect` narrow it and
// calls the virtual `AlignControls`, whose base is the layout below.
// - Aligned children fill their side of the rect in the order alTop, alBottom, alLeft, alRight
//   and alClient last; children of one side stack in the order they joined the parent. Each keeps
//   its own height (top, bottom) or width (left, right) and takes the rest of the rect across;
//   the client child takes what is left. Hidden children hold no side.
// - Children without alignment keep their distances to the sides of the client area named in
//   their `Anchors`: anchored left and right they stretch, right only they move with the right
//   side, neither left nor right they keep their centre at the same fraction of the width (and
//   likewise vertically). The distances are those of the child's place when its bounds were last
//   set other than by the layout, when it joined its parent or when its anchors were set, so
//   shrinking and growing the parent again gives the same places. [akLeft, akTop] (the default)
//   never moves a child.
// - A control that places some children itself (the editors' container and its inner control)
//   names them in `PlacesChild`, or overrides `AlignControls` without calling the base (the
//   drop-down popup places its content): the layout leaves those alone.
// - `DisableAlign`/`EnableAlign` hold the layout; a request meanwhile is laid out once at the
//   last EnableAlign. A request made while the layout runs (a child moved by it) is dropped: the
//   running layout places every child.
#include <algorithm>

#include "platform/forms/Forms.h"

namespace {

int Extent(int from, int to) {
    return std::max(0, to - from);
}

// Whether the child is still among the children (a handler of its move may free it or move it).
bool Holds(const std::vector<TControl*>& children, TControl* child) {
    return std::find(children.begin(), children.end(), child) != children.end();
}

// The new place of one side pair (left/right or top/bottom) of an anchored child.
void AnchorAxis(bool nearSide, bool farSide, int origin, int originExtent, int extent, int originParent,
                int parent, int& position, int& size) {
    const int grown = parent - originParent;
    size = extent;
    if (nearSide && farSide) {
        position = origin;
        size = std::max(0, originExtent + grown);
    } else if (farSide) {
        position = origin + grown;
    } else if (nearSide) {
        position = origin;
    } else if (originParent > 0) {
        // The centre stays at the same fraction of the parent.
        position = MulDiv(origin + originExtent / 2, parent, originParent) - extent / 2;
    } else {
        position = origin;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TControl

void TControl::SetAlign(TAlign value) {
    if (value == align_) return;
    align_ = value;
    // Out of alignment, the place the layout gave is the one the anchors keep.
    if (value == alNone) UpdateAnchorRules();
    RequestAlign();
}

void TControl::RequestAlign() {
    if (parent_) parent_->Realign(this);
}

void TControl::SetAnchors(TAnchors value) {
    if (value == anchors_) return;
    anchors_ = value;
    UpdateAnchorRules();
    RequestAlign();
}

void TControl::UpdateAnchorRules() {
    if (!parent_ || anchors_ == TAnchors{akLeft, akTop}) return;
    const TRect client = parent_->GetClientRect();
    anchorOrigin_ = BoundsRect();
    anchorParentSize_ = TSize{client.right - client.left, client.bottom - client.top};
}

TRect TControl::AnchoredBounds(TSize parentSize) const {
    const TRect& o = anchorOrigin_;
    int left, width, top, height;
    AnchorAxis(anchors_.Contains(akLeft), anchors_.Contains(akRight), o.left, o.right - o.left, width_,
               anchorParentSize_.cx, parentSize.cx, left, width);
    AnchorAxis(anchors_.Contains(akTop), anchors_.Contains(akBottom), o.top, o.bottom - o.top, height_,
               anchorParentSize_.cy, parentSize.cy, top, height);
    return Bounds(left, top, width, height);
}

// ---------------------------------------------------------------------------------------------
// TWinControl

void TWinControl::Realign(TControl* control) {
    if (aligning_) return;
    if (alignLevel_ > 0) {
        alignPending_ = true;
        return;
    }
    aligning_ = true;
    try {
        TRect rect = GetClientRect();
        AdjustClientRect(rect);
        AlignControls(control, rect);
    } catch (...) {
        aligning_ = false;
        throw;
    }
    aligning_ = false;
}

void TWinControl::DisableAlign() {
    ++alignLevel_;
}

void TWinControl::EnableAlign() {
    if (alignLevel_ == 0) return;
    if (--alignLevel_ > 0 || !alignPending_) return;
    alignPending_ = false;
    Realign();
}

bool TWinControl::LayoutMove(TControl* child, const TRect& place) {
    child->anchorMove_ = true;
    try {
        child->SetBounds(place.left, place.top, place.right - place.left, place.bottom - place.top);
    } catch (...) {
        if (Holds(controls_, child)) child->anchorMove_ = false;
        throw;
    }
    if (!Holds(controls_, child)) return false;
    child->anchorMove_ = false;
    return true;
}

void TWinControl::PlaceAligned(TControl* child, TRect& rect) {
    const int width = child->width_, height = child->height_;
    const int across = Extent(rect.left, rect.right), down = Extent(rect.top, rect.bottom);
    TRect place;
    switch (child->align_) {
    case alTop:
        place = Bounds(rect.left, rect.top, across, height);
        break;
    case alBottom:
        place = Bounds(rect.left, rect.bottom - height, across, height);
        break;
    case alLeft:
        place = Bounds(rect.left, rect.top, width, down);
        break;
    case alRight:
        place = Bounds(rect.right - width, rect.top, width, down);
        break;
    default:
        place = Bounds(rect.left, rect.top, across, down);
        break;
    }
    if (!LayoutMove(child, place)) return;
    // A child that keeps a size of its own (limits, auto size) still ends at the far side.
    if (child->align_ == alBottom && child->height_ != height &&
        !LayoutMove(child, Bounds(child->left_, rect.bottom - child->height_, child->width_, child->height_)))
        return;
    if (child->align_ == alRight && child->width_ != width &&
        !LayoutMove(child, Bounds(rect.right - child->width_, child->top_, child->width_, child->height_)))
        return;
    switch (child->align_) {
    case alTop:
        rect.top += child->height_;
        break;
    case alBottom:
        rect.bottom -= child->height_;
        break;
    case alLeft:
        rect.left += child->width_;
        break;
    case alRight:
        rect.right -= child->width_;
        break;
    default:
        rect.left = rect.right;
        rect.top = rect.bottom;
        break;
    }
}

void TWinControl::AlignControls(TControl* control, TRect& rect) {
    (void)control;
    // Handlers of the children's moves may add or remove children: the layout walks a copy.
    const std::vector<TControl*> children(controls_);
    for (TAlign side : {alTop, alBottom, alLeft, alRight, alClient})
        for (TControl* child : children)
            if (Holds(controls_, child) && child->align_ == side && child->visible_ && !PlacesChild(child))
                PlaceAligned(child, rect);
    const TRect client = GetClientRect();
    const TSize size{client.right - client.left, client.bottom - client.top};
    for (TControl* child : children) {
        if (!Holds(controls_, child) || child->align_ != alNone || child->anchors_ == TAnchors{akLeft, akTop} ||
            PlacesChild(child))
            continue;
        LayoutMove(child, child->AnchoredBounds(size));
    }
}
