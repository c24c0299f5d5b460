#pragma once
// The base of everything on the screen: a rectangle of its owner that draws
// itself and handles the events that reach it.
#include <cstdint>
#include <memory>

#include "ui/canvas.h"
#include "ui/colors.h"
#include "ui/commands.h"
#include "ui/event.h"
#include "ui/geometry.h"

namespace ui {

class TGroup;

enum TStateFlag : uint16_t {
  sfVisible = 0x001,
  sfCursorVis = 0x002,
  sfCursorIns = 0x004,  // block cursor (overwrite mode)
  sfShadow = 0x008,
  sfSelected = 0x020,   // the current view of its owner
  sfDisabled = 0x100,
  sfModal = 0x200,
};

enum TOption : uint16_t {
  ofSelectable = 0x001,
  ofTopSelect = 0x002,   // comes to the front of its owner when selected
  ofPreProcess = 0x010,  // sees focused events before the current view
  ofPostProcess = 0x020, // sees focused events after the current view
  ofTileable = 0x080,
  ofCenterX = 0x100,
  ofCenterY = 0x200,
  ofCentered = 0x300,
  ofValidate = 0x400,    // must be valid before the focus may leave it
};

class TView {
 public:
  explicit TView(const TRect& bounds);
  virtual ~TView();
  TView(const TView&) = delete;
  TView& operator=(const TView&) = delete;

  TPoint origin;  // in the owner
  TPoint size;
  uint16_t state = sfVisible;
  uint16_t options = 0;
  uint16_t eventMask = evMouseDown | evKeyDown | evCommand;
  uint16_t helpCtx = hcNoContext;
  TGroup* owner = nullptr;
  TPoint cursor;  // where the text cursor stands when this view is focused

  TRect GetBounds() const;
  TRect GetExtent() const { return TRect(0, 0, size.x, size.y); }
  virtual void ChangeBounds(const TRect& bounds);

  virtual void Draw(TCanvas& canvas);
  virtual void HandleEvent(TEvent& event);
  // May the view be left with this command (cmOK, cmCancel, cmClose,
  // cmReleasedFocus, ...)?
  virtual bool Valid(uint16_t command);
  virtual void SetState(uint16_t flags, bool enable);
  virtual uint16_t GetHelpCtx() const;
  // The palette of the window this view lies in.
  virtual TWindowPalette Palette() const;
  const TColors& Colors() const { return PaletteColors(Palette()); }
  // Runs the view modally; only groups can.
  virtual uint16_t Execute() { return cmCancel; }

  bool GetState(uint16_t flags) const { return (state & flags) == flags; }
  // Selected in its owner, and the owner focused, up to the top.
  bool Focused() const;
  void Show();
  void Hide();
  void Select();
  // Brings the view in front of its siblings.
  void MakeFirst();
  TPoint MakeGlobal(TPoint local) const;
  TPoint MakeLocal(TPoint global) const;
  bool MouseInView(TPoint global) const;
  void ClearEvent(TEvent& event) {
    event.what = evNothing;
    event.infoPtr = this;
  }
  // Ends the modal view that this view is part of.
  void EndModal(uint16_t command);
  void ShowCursor() { SetState(sfCursorVis, true); }
  void HideCursor() { SetState(sfCursorVis, false); }
  void SetCursor(int x, int y) { cursor = {x, y}; }
  // The view takes itself out of its owner; it is freed once the current
  // event has been handled.
  void Close();
};

// Sends an event to receiver; the answer is the receiver's infoPtr when it
// cleared the event, nullptr when nobody took it.
void* Message(TView* receiver, uint16_t what, uint16_t command, void* info);

// Views taken out of the tree while they may still be running; freed by the
// program between events.
void DeferDelete(std::unique_ptr<TView> view);
void FreeDeferredViews();

}  // namespace ui
