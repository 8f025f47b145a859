// The window layer: superclassed system controls that reach their objects,
// one class per system class, and notifications reflected to the control.
#include "skin/window/window_object.h"

#include <gtest/gtest.h>

#include <vector>

#include "skin/form/control_ids.h"
#include "skin/window/dialog_base.h"

namespace {

// Records every message its object receives. It answers the reflected WM_DRAWITEM with TRUE and
// returns false for everything else, leaving those messages unhandled by the object.
class RecordingControl : public skin::window::CWindowObject {
 public:
  std::vector<UINT> messages;

 protected:
  bool OnMessage(UINT message, WPARAM, LPARAM, LRESULT* result) override {
    messages.push_back(message);
    if (message == skin::window::kReflectBase + WM_DRAWITEM) {
      *result = TRUE;
      return true;
    }
    return false;
  }
};

// refuse lets a test make OnInitDialog fail. Every message goes to ReflectToChild and counts as
// handled only when it was reflected.
class ReflectingDialog : public skin::window::CDialogBase {
 public:
  bool refuse = false;

 protected:
  bool OnInitDialog(LPARAM) override { return !refuse; }
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    bool reflected = false;
    *result = skin::window::ReflectToChild(Window(), message, wParam, lParam, &reflected);
    return reflected;
  }
};

bool Contains(const std::vector<UINT>& messages, UINT message) {
  for (UINT m : messages)
    if (m == message) return true;
  return false;
}

TEST(WindowObject, OwnerDrawingIsReflectedToTheButtonObject) {
  ReflectingDialog dialog;
  ASSERT_TRUE(dialog.CreateEmpty(::GetModuleHandleW(nullptr), nullptr, 0));
  ::SetWindowPos(dialog.Window(), nullptr, 0, 0, 200, 100, SWP_NOZORDER | SWP_SHOWWINDOW);
  RecordingControl button;
  ASSERT_TRUE(button.CreateChild(L"BUTTON", 0x5001000B, RECT{10, 10, 90, 40}, dialog.Window(),
                                 skin::kCtlNext, ::GetModuleHandleW(nullptr)));
  ::UpdateWindow(button.Window());
  // Either creation message reaching the object shows it was attached from the window's creation
  // on.
  EXPECT_TRUE(Contains(button.messages, WM_NCCREATE) || Contains(button.messages, WM_CREATE));
  EXPECT_TRUE(Contains(button.messages, skin::window::kReflectBase + WM_DRAWITEM));
  // The child id given to CreateChild is the id the dialog finds it by.
  EXPECT_EQ(::GetDlgItem(dialog.Window(), skin::kCtlNext), button.Window());
  button.DestroyWindow();
  EXPECT_EQ(button.Window(), nullptr);
}

TEST(WindowObject, OneSuperclassPerSystemClass) {
  ReflectingDialog dialog;
  ASSERT_TRUE(dialog.CreateEmpty(::GetModuleHandleW(nullptr), nullptr, 0));
  RecordingControl first, second, text;
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  ASSERT_TRUE(first.CreateChild(L"BUTTON", WS_CHILD, RECT{0, 0, 5, 5}, dialog.Window(), 1, instance));
  ASSERT_TRUE(second.CreateChild(L"BUTTON", WS_CHILD, RECT{0, 0, 5, 5}, dialog.Window(), 2, instance));
  ASSERT_TRUE(text.CreateChild(L"STATIC", WS_CHILD, RECT{0, 0, 5, 5}, dialog.Window(), 3, instance));
  // The class atom identifies the registered class. Both buttons share one, and the static control
  // gets another.
  const ULONG_PTR atom = ::GetClassLongPtrW(first.Window(), GCW_ATOM);
  EXPECT_EQ(atom, ::GetClassLongPtrW(second.Window(), GCW_ATOM));
  EXPECT_NE(atom, ::GetClassLongPtrW(text.Window(), GCW_ATOM));
  // The button still behaves as a system button.
  ::SetWindowTextW(first.Window(), L"Go");
  wchar_t buffer[8] = {};
  ::GetWindowTextW(first.Window(), buffer, 8);
  EXPECT_STREQ(buffer, L"Go");
  // A second window for one object is refused.
  EXPECT_FALSE(first.CreateChild(L"BUTTON", WS_CHILD, RECT{0, 0, 5, 5}, dialog.Window(), 4, instance));
}

TEST(DialogBase, RefusedInitialisationLeavesNoWindow) {
  ReflectingDialog dialog;
  dialog.refuse = true;
  // A refused OnInitDialog leaves no window. Creating again while a window exists fails, and
  // Destroy clears the handle.
  EXPECT_FALSE(dialog.CreateEmpty(::GetModuleHandleW(nullptr), nullptr, 0));
  EXPECT_EQ(dialog.Window(), nullptr);
  dialog.refuse = false;
  EXPECT_TRUE(dialog.CreateEmpty(::GetModuleHandleW(nullptr), nullptr, 0));
  EXPECT_FALSE(dialog.CreateEmpty(::GetModuleHandleW(nullptr), nullptr, 0));
  dialog.Destroy();
  EXPECT_EQ(dialog.Window(), nullptr);
}

}  // namespace
