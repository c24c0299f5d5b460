/*
 * Implements the base view: an origin in the owner plus a size, state and option bits, focus and
 * visibility changes passed on to the owning group, coordinate conversion through the owner chain,
 * and a deferred-delete list. Views removed by Close go to that list and are destroyed only when
 * FreeDeferredViews runs.
 */
#include "ui/view.h"

#include <vector>

#include "ui/group.h"

namespace ui {
namespace {
std::vector<std::unique_ptr<TView>>& Trash() {
  static std::vector<std::unique_ptr<TView>> trash;
  return trash;
}
}  // namespace

TView::TView(const TRect& bounds) { ChangeBounds(bounds); }

TView::~TView() = default;

TRect TView::GetBounds() const {
  return TRect(origin.x, origin.y, origin.x + size.x, origin.y + size.y);
}

void TView::ChangeBounds(const TRect& bounds) {
  origin = bounds.a;
  size = {bounds.Width(), bounds.Height()};
}

void TView::Draw(TCanvas& canvas) {
  canvas.Fill(GetExtent(), ' ', Colors().text);
}

void TView::HandleEvent(TEvent& event) {
  if (event.what == evMouseDown && (options & ofSelectable) && !GetState(sfSelected) &&
      !GetState(sfDisabled)) {
    Select();
  }
}

bool TView::Valid(uint16_t) { return true; }

void TView::SetState(uint16_t flags, bool enable) {
  if (enable)
    state |= flags;
  else
    state &= static_cast<uint16_t>(~flags);
}

uint16_t TView::GetHelpCtx() const { return helpCtx; }

TWindowPalette TView::Palette() const { return owner ? owner->Palette() : TWindowPalette::GrayWindow; }

bool TView::Focused() const {
  if (!owner) return true;
  return GetState(sfSelected) && owner->Focused();
}

void TView::Show() {
  if (GetState(sfVisible)) return;
  SetState(sfVisible, true);
  if (owner && (options & ofSelectable) && !owner->current) Select();
}

void TView::Hide() {
  if (!GetState(sfVisible)) return;
  SetState(sfVisible, false);
  if (owner && owner->current == this) owner->ResetCurrent();
}

void TView::Select() {
  if (!owner || !(options & ofSelectable)) return;
  if (options & ofTopSelect) MakeFirst();
  owner->SetCurrent(this);
}

void TView::MakeFirst() {
  if (owner) owner->BringToFront(this);
}

TPoint TView::MakeGlobal(TPoint local) const {
  // Adds every origin up the owner chain; a view at 3,2 in an unowned group at 10,5 maps local 0,0
  // to 13,7.
  for (const TView* v = this; v; v = v->owner) {
    local.x += v->origin.x;
    local.y += v->origin.y;
  }
  return local;
}

TPoint TView::MakeLocal(TPoint global) const {
  TPoint zero = MakeGlobal({0, 0});
  return {global.x - zero.x, global.y - zero.y};
}

bool TView::MouseInView(TPoint global) const { return GetExtent().Contains(MakeLocal(global)); }

// Stops at the nearest view, itself included, with sfModal set and stores the command as that
// group's endState; nothing happens when none is modal.
void TView::EndModal(uint16_t command) {
  for (TView* v = this; v; v = v->owner) {
    if (v->GetState(sfModal)) {
      static_cast<TGroup*>(v)->endState = command;
      return;
    }
  }
}

void TView::Close() {
  if (owner) DeferDelete(owner->Remove(this));
}

void* Message(TView* receiver, uint16_t what, uint16_t command, void* info) {
  if (!receiver) return nullptr;
  TEvent event = TEvent::Command(command, info);
  event.what = what;
  receiver->HandleEvent(event);
  // A receiver that takes the event clears it, and ClearEvent puts the receiver itself in infoPtr,
  // which becomes the answer.
  return event.what == evNothing ? event.infoPtr : nullptr;
}

void DeferDelete(std::unique_ptr<TView> view) {
  if (view) Trash().push_back(std::move(view));
}

void FreeDeferredViews() {
  // Freeing a view may defer others (a window's children); loop until empty.
  while (!Trash().empty()) {
    // Destroying the batch may defer more views into the list, so the list is emptied first and
    // the outer loop repeats until nothing new arrives.
    auto batch = std::move(Trash());
    Trash().clear();
    batch.clear();
  }
}

}  // namespace ui
