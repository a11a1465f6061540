#include "app/shell_win.h"

#include <commctrl.h>
#include <gdiplus.h>

#include <algorithm>

#include "app/strings.h"
#include "platform/com_ref.h"
#include "resources/resource_ids.h"

namespace {

// Each control of the dialog and the string it shows.
const struct {
  int control;
  UINT text;
} kControlTexts[] = {
    {IDC_MORE_WALLPAPERS, IDS_MORE_WALLPAPERS}, {IDC_OPEN_FAQ, IDS_OPEN_FAQ},     {IDCANCEL, IDS_HIDE_WINDOW},
    {IDC_DONT_SHOW, IDS_DONT_SHOW},             {IDC_AUTORUN, IDS_AUTORUN},       {IDC_PICPOS_LABEL, IDS_PICPOS_LABEL},
    {IDC_SHOW_ICONS, IDS_SHOW_ICONS},           {IDC_ICON_SMOOTHING, IDS_ICON_SMOOTHING},
    {IDC_MUTE, IDS_MUTE},                       {IDC_VOLUME_LABEL, IDS_VOLUME_LABEL},
};

void SetCheck(int control, bool on) {
  if (HWND box = FindSettingsControl(control))
    SendMessageW(box, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool IsTicked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }

void FillCombo(int control, UINT firstText, int selection) {
  HWND combo = FindSettingsControl(control);
  if (!combo) return;
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (UINT id = firstText; id < firstText + 3; ++id)
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(AsWide(LoadResString(id))));
  SendMessageW(combo, CB_SETCURSEL, selection, 0);
}

void FillPriorityCombo() { FillCombo(IDC_PRIORITY, IDS_PRIORITY_HIGH, g_App.settings->GetSleepTime()); }
void FillPicPosCombo() { FillCombo(IDC_PICPOS, IDS_PICPOS_STRETCH, g_App.settings->GetPicPos()); }

void LoadSettingsTexts(HWND dialog) {
  SetWindowTextW(dialog, AsWide(LoadResString(IDS_SETTINGS_CAPTION)));
  for (const auto& c : kControlTexts)
    if (HWND control = FindSettingsControl(c.control)) SetWindowTextW(control, AsWide(LoadResString(c.text)));
  FillPriorityCombo();
  FillPicPosCombo();
}

void ApplyVolume() {
  if (g_App.services) g_App.services->ApplyVolume(g_App.settings->GetSoundVolume(), g_App.settings->GetMute());
}

// The right edge of the dialog's settings group in client pixels, which the dialog's font sets; 0 when the
// dialog has none.
int SettingsGroupRight(HWND dialog) {
  int right = 0;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t kind[16] = {};
    GetClassNameW(child, kind, 16);
    if (lstrcmpiW(kind, L"Button") != 0 || (GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) != BS_GROUPBOX) continue;
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    right = std::max(right, static_cast<int>(r.right));
  }
  return right;
}

typedef UINT(WINAPI* GetDpiForWindowFn)(HWND);
// Windows 10 1607 and later; null before, where every window has the system's dots per inch.
const GetDpiForWindowFn g_GetDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
    reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32"), "GetDpiForWindow")));

// The dots per inch the dialog is laid out for: its monitor's where each monitor has a scale of its own
// (Windows scales a dialog made from a template when it moves to another), else the system's.
int DialogDpi(HWND dialog) {
  if (g_GetDpiForWindow)
    if (UINT dpi = g_GetDpiForWindow(dialog)) return static_cast<int>(dpi);
  HDC dc = GetDC(dialog);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 0;
  if (dc) ReleaseDC(dialog, dc);
  return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

// The banner picture 12 pixels in from the top left (at 100 % scaling; the margin grows with the dialog's
// scale as its controls do), as wide as the dialog's content: from there to the settings group's right
// edge, its height in proportion (its own size when the dialog has no group). The group's place follows the
// dialog's font and scale, the picture's size does not. A missing or unreadable picture draws nothing.
void DrawBanner(HWND dialog) {
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC res = FindResourceW(self, MAKEINTRESOURCEW(IDR_SETTINGS_BANNER), L"DDS");
  HGLOBAL loaded = res ? LoadResource(self, res) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  DWORD size = res ? SizeofResource(self, res) : 0;
  if (!bytes || !size) return;
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!copy) return;
  if (void* p = GlobalLock(copy)) {
    memcpy(p, bytes, size);
    GlobalUnlock(copy);
  }
  ComRef<IStream> stream;
  if (SUCCEEDED(CreateStreamOnHGlobal(copy, FALSE, stream.Out())) && stream) {
    Gdiplus::Image* picture = Gdiplus::Image::FromStream(stream);
    if (picture && picture->GetLastStatus() == Gdiplus::Ok) {
      const int margin = MulDiv(12, DialogDpi(dialog), USER_DEFAULT_SCREEN_DPI);
      const int left = margin, top = margin, right = SettingsGroupRight(dialog);
      const INT width = static_cast<INT>(picture->GetWidth()), height = static_cast<INT>(picture->GetHeight());
      const INT shownWidth = right > left ? right - left : width;
      const INT shownHeight = width > 0 ? static_cast<INT>(static_cast<long long>(height) * shownWidth / width) : height;
      Gdiplus::Graphics graphics(dialog);
      graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
      graphics.DrawImage(picture, left, top, shownWidth, shownHeight);
    }
    delete picture;
  }
  GlobalFree(copy);
}

}  // namespace

int CreateSettingsDialog(bool force) {
  // The volume slider is a common control: its class is registered, from the common controls the program's
  // manifest names, before the template is made into windows.
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  g_App.settingsDialog = CreateDialogParamW(g_App.instance, MAKEINTRESOURCEW(IDD_SETTINGS), g_App.manager,
                                            SettingsDlgProc, 0);
  if (g_App.settingsDialog && (g_App.showDialog != 0 || force)) ShowWindow(g_App.settingsDialog, SW_SHOW);
  return 1;
}

HWND FindSettingsControl(int id) {
  if (!g_App.settingsDialog) return nullptr;
  if (HWND control = GetDlgItem(g_App.settingsDialog, id)) return control;
  for (HWND page : g_App.pages)
    if (HWND control = page ? GetDlgItem(page, id) : nullptr) return control;
  return nullptr;
}

void SyncPicPosCombo() {
  if (HWND combo = FindSettingsControl(IDC_PICPOS)) SendMessageW(combo, CB_SETCURSEL, g_App.settings->GetPicPos(), 0);
}
void SyncSmoothingCheck() { SetCheck(IDC_ICON_SMOOTHING, g_App.settings->GetIconSmoothing()); }
void SyncShowAtStartCheck() { SetCheck(IDC_DONT_SHOW, g_App.showDialog == 0); }
void SyncShowIconsCheck() { SetCheck(IDC_SHOW_ICONS, g_App.services && g_App.services->AreIconsVisible()); }

INT_PTR CALLBACK SettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      g_App.settingsDialog = dialog;
      SyncSmoothingCheck();
      SyncShowAtStartCheck();
      SetCheck(IDC_MUTE, g_App.settings->GetMute());
      if (HWND volume = FindSettingsControl(IDC_VOLUME)) {
        SendMessageW(volume, TBM_SETTICFREQ, 10, 0);
        SendMessageW(volume, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
        SendMessageW(volume, TBM_SETPOS, TRUE, g_App.settings->GetSoundVolume());
      }
      SyncShowIconsCheck();
      SetCheck(IDC_AUTORUN, IsAutorunEnabled(*g_App.registry, GetProgramPath()));
      LoadSettingsTexts(dialog);
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(dialog, &ps);
      EndPaint(dialog, &ps);
      DrawBanner(dialog);
      return TRUE;
    }
    case WM_DPICHANGED:
      // Moved to a monitor of another scale: Windows scales the dialog and its controls itself (the default
      // handling goes on). The banner follows at the next paint, which must cover the whole dialog so that
      // the face shows again where a larger banner was.
      InvalidateRect(dialog, nullptr, TRUE);
      return FALSE;
    case WM_COMMAND:
      HandleSettingsCommand(wParam, g_App, dialog);
      return TRUE;
    case WM_HSCROLL:
      if (HWND volume = FindSettingsControl(IDC_VOLUME)) {
        g_App.settings->SetSoundVolume(static_cast<int>(SendMessageW(volume, TBM_GETPOS, 0, 0)));
        ApplyVolume();
      }
      return TRUE;
  }
  return FALSE;
}

void HandleSettingsCommand(WPARAM wParam, AppRecord& record, HWND dialog) {
  SettingsStore& s = *record.settings;
  ShellServices* services = record.services;
  auto selection = [&](int combo) { return static_cast<int>(SendDlgItemMessageW(dialog, combo, CB_GETCURSEL, 0, 0)); };
  switch (LOWORD(wParam)) {
    case IDCANCEL:
      ShowWindow(dialog, SW_HIDE);  // a modeless dialog is hidden and kept
      break;
    case IDC_MORE_WALLPAPERS:
      if (services) services->OpenUrl(LoadResString(IDS_URL_MORE_WALLPAPERS));
      break;
    case IDC_OPEN_FAQ:
      if (services) services->OpenUrl(LoadResString(IDS_URL_HELP));
      break;
    case IDC_AUTORUN:
      WriteAutorun(*record.registry, IsTicked(dialog, IDC_AUTORUN), GetProgramPath());
      break;
    case IDC_DONT_SHOW:
      record.showDialog = IsTicked(dialog, IDC_DONT_SHOW) ? 0 : 1;
      SettingsStore(*record.registry, FromWide(record.keyPath)).WriteShowDialog(record.showDialog);
      break;
    case IDC_MUTE:
      s.SetMute(!s.GetMute());
      ApplyVolume();
      break;
    case IDC_SHOW_ICONS:
      if (services) services->ToggleIcons();
      break;
    case IDC_ICON_SMOOTHING:
      s.SetIconSmoothing(!s.GetIconSmoothing());
      if (services) services->ApplyIconSmoothing(s.GetIconSmoothing());
      break;
    case IDC_PRIORITY:
      // No selection (CB_ERR) changes nothing: it would make frames spin without pause.
      if (HIWORD(wParam) == CBN_SELENDOK && selection(IDC_PRIORITY) != CB_ERR) s.SetSleepTime(selection(IDC_PRIORITY));
      break;
    case IDC_PICPOS:
      if (HIWORD(wParam) == CBN_SELENDOK && selection(IDC_PICPOS) != CB_ERR) {
        s.SetPicPos(selection(IDC_PICPOS));
        if (services) services->ApplyPicturePosition(s.GetPicPos());
      }
      break;
  }
}
