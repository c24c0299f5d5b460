/*
 * Keeps a group's children as owned views in back-to-front order, with one of them, current,
 * marked sfSelected. Insert, Remove and the focus methods keep current and that flag in step.
 * HandleEvent sends keys and commands to pre-processing views, then current, then post-processing
 * views; broadcasts go to every child and a click to the front-most visible child under it.
 * Execute pulls events from the application until a handler sets endState and Valid accepts it;
 * ExecView runs one child that way and gives the focus back.
 */
#include "ui/group.h"

#include <algorithm>

#include "ui/application.h"

namespace ui {

TGroup::TGroup(const TRect& bounds) : TView(bounds) {}

TGroup::~TGroup() {
  // Children may refer to siblings (labels, scroll bars); free from the front.
  current = nullptr;
  while (!children.empty()) children.pop_back();
}

TView* TGroup::Insert(std::unique_ptr<TView> view) {
  TView* raw = view.get();
  raw->owner = this;
  // Centering uses the group's size: a 10-column child in a 40-column group gets origin.x
  // (40-10)/2 = 15.
  if (raw->options & ofCenterX) raw->origin.x = (size.x - raw->size.x) / 2;
  if (raw->options & ofCenterY) raw->origin.y = (size.y - raw->size.y) / 2;
  children.push_back(std::move(view));
  // A first selectable, visible child becomes current; a later one takes over only with
  // ofTopSelect.
  if ((raw->options & ofSelectable) && raw->GetState(sfVisible) &&
      (!current || (raw->options & ofTopSelect)))
    SetCurrent(raw);
  return raw;
}

std::unique_ptr<TView> TGroup::Remove(TView* view) {
  auto it = std::find_if(children.begin(), children.end(),
                         [view](const auto& c) { return c.get() == view; });
  if (it == children.end()) return nullptr;
  std::unique_ptr<TView> taken = std::move(*it);
  children.erase(it);
  taken->owner = nullptr;
  // current is cleared before the removed view loses sfSelected, so ResetCurrent does not touch it
  // again; the front-most selectable, visible, enabled child then takes over, or none.
  if (current == view) {
    current = nullptr;
    taken->SetState(sfSelected, false);
    ResetCurrent();
  }
  return taken;
}

bool TGroup::Contains(const TView* view) const {
  return std::any_of(children.begin(), children.end(),
                     [view](const auto& c) { return c.get() == view; });
}

void TGroup::BringToFront(TView* view) {
  auto it = std::find_if(children.begin(), children.end(),
                         [view](const auto& c) { return c.get() == view; });
  // A view that is absent or already last (front-most) stays where it is.
  if (it == children.end() || it + 1 == children.end()) return;
  std::unique_ptr<TView> taken = std::move(*it);
  children.erase(it);
  children.push_back(std::move(taken));
}

void TGroup::SetCurrent(TView* view) {
  // Setting the same view again changes no flags; an input line would otherwise be deselected and
  // reselected, resetting its selection.
  if (current == view) return;
  if (current) current->SetState(sfSelected, false);
  current = view;
  if (current) current->SetState(sfSelected, true);
}

void TGroup::ResetCurrent() {
  // The front-most visible selectable child takes over.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    TView* v = it->get();
    if ((v->options & ofSelectable) && v->GetState(sfVisible) && !v->GetState(sfDisabled)) {
      SetCurrent(v);
      return;
    }
  }
  SetCurrent(nullptr);
}

bool TGroup::FocusNext(bool backwards) {
  // Leaving a view with ofValidate first asks it Valid(cmReleasedFocus); a refusal keeps the focus
  // where it is.
  if (current && (current->options & ofValidate) && !current->Valid(cmReleasedFocus)) return false;
  const int n = static_cast<int>(children.size());
  if (n == 0) return false;
  int start = 0;
  // start stays 0 when there is no current child, so a forward search then tries index 1 first and
  // index 0 last.
  for (int i = 0; i < n; ++i)
    if (children[static_cast<size_t>(i)].get() == current) start = i;
  for (int step = 1; step <= n; ++step) {
    // Adding n*2 keeps the left operand non-negative, since step is at most n: with n = 4 and
    // start 0, one step backwards gives (0-1+8)%4 = 3, the front-most child.
    int i = backwards ? (start - step + n * 2) % n : (start + step) % n;
    TView* v = children[static_cast<size_t>(i)].get();
    if ((v->options & ofSelectable) && v->GetState(sfVisible) && !v->GetState(sfDisabled)) {
      // BringToFront reorders children, which is harmless because the loop returns right away.
      if (v->options & ofTopSelect) BringToFront(v);
      SetCurrent(v);
      return true;
    }
  }
  return false;
}

void TGroup::Draw(TCanvas& canvas) { DrawChildren(canvas); }

void TGroup::DrawChildren(TCanvas& canvas) {
  for (TView* child : ChildList()) {
    if (!child->GetState(sfVisible)) continue;
    TRect r = child->GetBounds();
    TCanvas sub = canvas.Sub(r);
    child->Draw(sub);
    // The shadow is two cells to the right starting one row down, plus one row below starting two
    // columns in: r = (10,5)-(20,8) shades (20,6)-(22,9) and (12,8)-(20,9). Later children draw
    // over it.
    if (child->GetState(sfShadow)) {
      canvas.Shade(TRect(r.b.x, r.a.y + 1, r.b.x + 2, r.b.y + 1));
      canvas.Shade(TRect(r.a.x + 2, r.b.y, r.b.x, r.b.y + 1));
    }
  }
}

std::vector<TView*> TGroup::ChildList() const {
  std::vector<TView*> list;
  list.reserve(children.size());
  for (const auto& c : children) list.push_back(c.get());
  return list;
}

void TGroup::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (event.what == evNothing) return;
  auto deliver = [&](TView* v) {
    // The list is a snapshot, so the Contains check skips a view that an earlier handler removed.
    // Disabled views get nothing, as do views whose eventMask lacks this kind of event.
    if (!Contains(v) || v->GetState(sfDisabled) || !(v->eventMask & event.what)) return;
    v->HandleEvent(event);
  };
  if (event.what & (evKeyDown | evCommand)) {
    std::vector<TView*> list = FrontToBack();
    for (TView* v : list) {
      if (v != current && (v->options & ofPreProcess)) deliver(v);
      // Each stage stops as soon as a handler clears the event.
      if (event.what == evNothing) return;
    }
    if (current) deliver(current);
    if (event.what == evNothing) return;
    for (TView* v : list) {
      if (v != current && (v->options & ofPostProcess)) deliver(v);
      if (event.what == evNothing) return;
    }
  } else if (event.what == evBroadcast) {
    // Hidden views hear broadcasts too: a hidden window may be asked to show.
    for (TView* v : FrontToBack()) {
      deliver(v);
      if (event.what == evNothing) return;
    }
  } else if (event.what == evMouseDown) {
    for (TView* v : FrontToBack()) {
      // Only the front-most visible child under the point gets the click, and the search ends
      // there whether or not the child handled it.
      if (!v->GetState(sfVisible) || !v->MouseInView(event.where)) continue;
      deliver(v);
      return;
    }
  }
}

std::vector<TView*> TGroup::FrontToBack() const {
  std::vector<TView*> list = ChildList();
  std::reverse(list.begin(), list.end());
  return list;
}

bool TGroup::Valid(uint16_t command) {
  // Losing the focus concerns only the current child; any other command asks every child back to
  // front and fails at the first refusal.
  if (command == cmReleasedFocus) return !current || !(current->options & ofValidate) || current->Valid(command);
  for (TView* v : ChildList())
    if (!v->Valid(command)) return false;
  return true;
}

uint16_t TGroup::GetHelpCtx() const {
  uint16_t h = current ? current->GetHelpCtx() : hcNoContext;
  // The current child's help context wins; the group's own helpCtx is used when it has none.
  return h != hcNoContext ? h : helpCtx;
}

uint16_t TGroup::Execute() {
  TApplication* app = TApplication::application;
  for (;;) {
    // endState is reset on every round, so a refused command does not end the next round at once.
    endState = 0;
    bool inputEnded = false;
    while (endState == 0) {
      TEvent event;
      // Running out of input ends with cmCancel without asking Valid, so a refusing child can not
      // keep the loop waiting for events that never come.
      if (!app || !app->GetEvent(event)) {
        endState = cmCancel;
        inputEnded = true;
        break;
      }
      HandleEvent(event);
    }
    // When Valid refuses endState, the loop starts again and the group stays open.
    if (inputEnded || Valid(endState)) return endState;
  }
}

uint16_t TGroup::ExecView(TView* view) {
  if (!view || !Contains(view)) return cmCancel;
  TView* previous = current;
  // Select makes the view current before it runs; sfModal is set only while its Execute runs.
  view->Select();
  view->SetState(sfModal, true);
  uint16_t result = view->Execute();
  view->SetState(sfModal, false);
  // The earlier focus comes back only if that view is still a visible child; otherwise the run
  // view stays current.
  if (previous && previous != view && Contains(previous) && previous->GetState(sfVisible))
    SetCurrent(previous);
  return result;
}

}  // namespace ui
