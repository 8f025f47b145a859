#include "logic/folder_browser.h"

#include <commctrl.h>
#include <shlobj.h>

#include "core/file.h"
#include "core/handle.h"
#include "core/text.h"
#include "logic/install_folder.h"

namespace logic {
namespace {

const DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
const WPARAM kEditMaxChars = MAX_PATH;
const UINT_PTR kEditSubclassId = 1;
// The tree makes room for the edit line below it.
const int kTreeRaise = 20;
const int kTreeWidth = 290;
const int kTreeHeight = 170;
const int kEditHeight = 18;

std::wstring WindowText(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  if (length <= 0) return std::wstring();
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(window, &text[0], length + 1)));
  return text;
}

// "C:" names the drive's current folder; "C:\" its root.
std::wstring WithRootBackslash(const std::wstring& path) {
  return path.size() == 2 && path[1] == L':' ? path + L"\\" : path;
}

// The child's window rectangle, measured from the dialog's window
// rectangle (caption and border included).
RECT RectInDialog(HWND dialog, HWND child) {
  RECT dialogRect = {};
  RECT childRect = {};
  ::GetWindowRect(dialog, &dialogRect);
  ::GetWindowRect(child, &childRect);
  ::OffsetRect(&childRect, -dialogRect.left, -dialogRect.top);
  return childRect;
}

// The edit line added to the folder dialog. The dialog destroys it before
// SHBrowseForFolderW returns, so its text is copied on the way out.
class CEditInstaller {
 public:
  // Makes the edit line a child of dialog, once; false when it exists
  // already or cannot be made.
  bool Create(HWND dialog);
  HWND Window() const { return window_; }
  // The text the edit line had when it was destroyed.
  const std::wstring& Text() const { return text_; }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                               UINT_PTR id, DWORD_PTR self);

  HWND window_ = nullptr;  // owned by the dialog, which destroys it
  core::CScopedWindowSubclass subclass_;
  std::wstring text_;
};

bool CEditInstaller::Create(HWND dialog) {
  if (window_) return false;
  window_ = ::CreateWindowExW(0, WC_EDITW, L"", kEditStyle, 0, 0, 0, 0, dialog, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
  if (!window_) return false;
  subclass_.Attach(window_, Proc, kEditSubclassId, reinterpret_cast<DWORD_PTR>(this));
  ::SendMessageW(window_, EM_LIMITTEXT, kEditMaxChars, 0);
  ::SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
  return true;
}

LRESULT CALLBACK CEditInstaller::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR self) {
  CEditInstaller* edit = reinterpret_cast<CEditInstaller*>(self);
  if (message == WM_DESTROY) edit->text_ = WindowText(window);
  if (message == WM_NCDESTROY) {
    edit->subclass_.Remove();
    edit->window_ = nullptr;
  }
  return ::DefSubclassProc(window, message, wParam, lParam);
}

// One showing of the dialog: what was asked and the edit line added.
struct BrowseSession {
  const FolderBrowseRequest& request;
  CEditInstaller edit;

  void OnInitialized(HWND dialog);
  void OnSelectionChanged(PCIDLIST_ABSOLUTE selected);
};

// The tree moves up and shrinks; the edit line takes the place below it.
void PlaceEditBelowTree(HWND dialog, HWND edit) {
  HWND tree = ::FindWindowExW(dialog, nullptr, WC_TREEVIEWW, nullptr);
  if (!tree) return;
  const RECT place = RectInDialog(dialog, tree);
  ::MoveWindow(tree, place.left, place.top - kTreeRaise, kTreeWidth, kTreeHeight, TRUE);
  ::SetWindowPos(edit, nullptr, place.left, place.top + kTreeHeight, kTreeWidth, kEditHeight,
                 SWP_NOZORDER | SWP_SHOWWINDOW);
}

void BrowseSession::OnInitialized(HWND dialog) {
  if (!edit.Create(dialog)) return;
  PlaceEditBelowTree(dialog, edit.Window());
  ::SetWindowTextW(edit.Window(), request.initialFolder.c_str());
  if (!request.initialFolder.empty())
    ::SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE,
                   reinterpret_cast<LPARAM>(request.initialFolder.c_str()));
}

void BrowseSession::OnSelectionChanged(PCIDLIST_ABSOLUTE selected) {
  if (!edit.Window()) return;
  wchar_t path[MAX_PATH] = {};
  if (!selected || !::SHGetPathFromIDListW(selected, path)) path[0] = L'\0';
  const std::wstring text =
      SuggestedFolderText(path, request.initialFolder, request.defaultName);
  ::SetWindowTextW(edit.Window(), text.c_str());
}

int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM param, LPARAM data) {
  BrowseSession* session = reinterpret_cast<BrowseSession*>(data);
  switch (message) {
    case BFFM_INITIALIZED:
      session->OnInitialized(dialog);
      return 0;
    case BFFM_SELCHANGED:
      session->OnSelectionChanged(reinterpret_cast<PCIDLIST_ABSOLUTE>(param));
      return 0;
    case BFFM_VALIDATEFAILEDW:
      return 1;  // the dialog stays open
    default:
      return 0;
  }
}

}  // namespace

std::wstring InitialBrowseFolder(const std::wstring& folder) {
  if (core::FolderExists(folder)) return folder;
  std::wstring path = CleanFolder(folder);
  while (!path.empty()) {
    const std::wstring candidate = WithRootBackslash(path);
    if (core::FolderExists(candidate)) return candidate;
    const size_t cut = path.rfind(L'\\');
    path.resize(cut == std::wstring::npos ? 0 : cut);
  }
  return std::wstring();
}

std::wstring SuggestedFolderText(const std::wstring& selectedPath, const std::wstring& initialFolder,
                                 const std::wstring& defaultName) {
  std::wstring text = selectedPath;
  if (!text.empty() && text.back() == L'\\') text.pop_back();
  if (!text.empty() && !defaultName.empty() && !core::SameTextIgnoringCase(text, initialFolder))
    text += L"\\" + defaultName;
  return text;
}

bool BrowseForFolder(const FolderBrowseRequest& request, std::wstring* typed) {
  BrowseSession session{request, {}};
  BROWSEINFOW info = {};
  info.hwndOwner = request.owner;
  info.lpszTitle = request.title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = BrowseCallback;
  info.lParam = reinterpret_cast<LPARAM>(&session);
  core::CScopedCoTaskMemory chosen(::SHBrowseForFolderW(&info));
  if (!chosen) return false;
  // Only a folder of the file system is an answer.
  wchar_t path[MAX_PATH] = {};
  if (!::SHGetPathFromIDListW(static_cast<PCIDLIST_ABSOLUTE>(chosen.Get()), path)) return false;
  *typed = session.edit.Text();
  return true;
}

}  // namespace logic
