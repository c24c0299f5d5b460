#pragma once
// A view made of views. The children lie in order from back to front; that
// order is also the order in which Tab walks through them. One child, the
// current one, receives the keys and commands.
#include <memory>
#include <vector>

#include "ui/view.h"

namespace ui {

class TGroup : public TView {
 public:
  explicit TGroup(const TRect& bounds);
  ~TGroup() override;

  std::vector<std::unique_ptr<TView>> children;
  TView* current = nullptr;
  uint16_t endState = 0;  // the command that ended a modal run

  // Takes the view in front of the others; a selectable view becomes the
  // current one when there is none yet or when it comes to the top by itself.
  TView* Insert(std::unique_ptr<TView> view);
  template <class T>
  T* Add(std::unique_ptr<T> view) {
    T* raw = view.get();
    Insert(std::move(view));
    return raw;
  }
  std::unique_ptr<TView> Remove(TView* view);
  bool Contains(const TView* view) const;
  void BringToFront(TView* view);

  void SetCurrent(TView* view);
  // Picks a visible selectable child when the current one went away.
  void ResetCurrent();
  // Moves the focus to the next (or previous) selectable child; refused when
  // the current one must be valid first and is not.
  bool FocusNext(bool backwards);

  void Draw(TCanvas& canvas) override;
  void HandleEvent(TEvent& event) override;
  bool Valid(uint16_t command) override;
  uint16_t GetHelpCtx() const override;
  uint16_t Execute() override;
  // Runs one of the children modally; the focus returns to the view that
  // had it before. The caller removes the view when it is done with it.
  uint16_t ExecView(TView* view);

 protected:
  void DrawChildren(TCanvas& canvas);
  // A snapshot of the children, so that a child may leave while the
  // group goes through them.
  std::vector<TView*> ChildList() const;
  // Events go to the front-most views first.
  std::vector<TView*> FrontToBack() const;
};

}  // namespace ui
