/*
 * Groups child elements, places them relative to the panel's own origin, and passes hit tests and
 * draws on to them. AddChild makes each child read the panel's origin. SetRect and Move work out
 * that origin again from the parent's and then place every child again; nested panels are placed
 * by Move, so their own children follow. HitTest walks the children from the last added to the
 * first, so the child drawn on top answers first.
 */
#include "ui/panel.h"

Panel::Panel() {
    kind = 10;
    preciseHit = 0;
    ownsImage = 0;
}

bool Panel::Init(DialogBase* owner, const Rect* r, const Point* o) {
    owner_ = owner;
    rect = r ? *r : Rect{};
    origin = o ? *o : Point{};
    return true;
}

void Panel::AddChild(Element* e, int tag, int childKind) {
    if (!e) return;
    children_.push_back(Child{e, tag, childKind});
    e->relative = 1;
    // The child reads the origin through this pointer, so it follows later moves of the panel
    // without being told again.
    e->parentOrigin = &origin;
    e->UpdatePosition();
}

void Panel::PlaceChildren() {
    // The sums are widened to 64 bits and saturated, so a parent x of INT_MAX plus a left edge of
    // 10 stays INT_MAX instead of wrapping.
    if (relative && parentOrigin)
        origin = Point{SaturateInt(static_cast<long long>(parentOrigin->x) + rect.left),
                       SaturateInt(static_cast<long long>(parentOrigin->y) + rect.top)};
    for (const Child& c : children_) {
        if (c.childKind == CHILD_PANEL)
            // A nested panel follows this panel's origin and takes its own children along.
            c.element->Move(SaturateInt(static_cast<long long>(origin.x) + c.element->rect.left),
                            SaturateInt(static_cast<long long>(origin.y) + c.element->rect.top));
        else
            c.element->UpdatePosition();
    }
}

void Panel::SetRect(int x, int y, int w, int h) {
    Element::SetRect(x, y, w, h);
    PlaceChildren();
}

void Panel::Move(int x, int y) {
    Element::Move(x, y);
    PlaceChildren();
}

bool Panel::PtIn(int x, int y) {
    const long long ox = origin.x, oy = origin.y;
    return ox + rect.left <= x && x <= ox + rect.right && oy + rect.top <= y &&
           y <= oy + rect.bottom;
}

Element* Panel::HitTest(int x, int y) {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        Element* e = it->element;
        if (!e->visible || !e->enabled || !e->PtIn(x, y)) continue;
        if (!e->preciseHit) return e;
        // A precise child whose pixels miss lets the walk go on below it.
        if (Element* hit = e->HitTest(x, y)) return hit;
    }
    return nullptr;
}

bool Panel::Draw(const DrawTarget& target) {
    for (const Child& c : children_)
        if (c.element->visible) c.element->Draw(target);
    return true;
}
