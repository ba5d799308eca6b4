// Panel: the container of one dialog's elements. It gives them a common origin, draws them in
// the order they were added and hit-tests them from the last added down. It does not own them.
#pragma once
#include <vector>

#include "ui/element.h"

class DialogBase;

class Panel : public Element {
public:
    struct Child {
        Element* element;
        int tag;        // the caller's value (a control id or 0); nothing reads it
        int childKind;  // CHILD_ELEMENT or CHILD_PANEL
    };

    Panel();

    using Element::Init;
    bool Init(DialogBase* owner, const Rect* rect, const Point* origin);
    // Appends e and makes it follow this panel's origin.
    void AddChild(Element* e, int tag, int childKind = CHILD_ELEMENT);

    void SetRect(int x, int y, int w, int h) override;
    void Move(int x, int y) override;
    bool PtIn(int x, int y) override;
    Element* HitTest(int x, int y) override;
    // Draws the visible children in list order; the panel's own visibility is its drawer's test.
    bool Draw(const DrawTarget& target) override;

    const std::vector<Child>& Children() const { return children_; }
    DialogBase* Owner() const { return owner_; }

private:
    // After the origin changed: a nested panel follows its parent, then the children follow.
    void PlaceChildren();

    std::vector<Child> children_;
    DialogBase* owner_ = nullptr;
};
