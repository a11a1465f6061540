// The tray menu's commands and the settings dialog, over settings in memory and a recording program.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/memory_registry.h"
#include "app/shell_win.h"
#include "app/strings.h"
#include "resources/resource_ids.h"

#include <commctrl.h>
#include <gdiplus.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "standin_shell/standin_launcher.h"
#include "support/saved_global.h"

namespace {

// Each service call is recorded as one text line in `calls`, so a test checks both which calls
// happened and their order by comparing against an expected vector of strings. `iconsVisible` is
// the only state kept: ToggleIcons flips it and AreIconsVisible reports it.
struct RecordingServices : ShellServices {
  std::vector<std::string> calls;
  bool iconsVisible = true;
  void ApplyPicturePosition(int p) override { calls.push_back("position " + std::to_string(p)); }
  void ApplyIconSmoothing(bool on) override { calls.push_back(on ? "smooth" : "point"); }
  void ApplyVolume(int v, bool mute) override { calls.push_back("volume " + std::to_string(v) + (mute ? " muted" : "")); }
  bool AreIconsVisible() override { return iconsVisible; }
  // The flag flips before the call is logged, so the line names the new state. Starting from true,
  // the first toggle logs "icons hidden", which is what the IDM_SHOW_ICONS menu case expects.
  bool ToggleIcons() override {
    iconsVisible = !iconsVisible;
    calls.push_back(iconsVisible ? "icons shown" : "icons hidden");
    return iconsVisible;
  }
  // Each char16_t of the URL is narrowed to a char by the iterator-range constructor, and the call
  // always reports success.
  bool OpenUrl(const ds_string& url) override {
    calls.push_back("open " + std::string(url.begin(), url.end()));
    return true;
  }
};

// Counts WM_CLOSE messages that reach the manager window. Returning 0 here skips DefWindowProcW,
// which would destroy the window on WM_CLOSE, so the window survives IDM_EXIT and TearDown can
// still destroy it.
int g_Closes;
LRESULT CALLBACK ManagerProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_CLOSE) {
    ++g_Closes;
    return 0;
  }
  return DefWindowProcW(w, m, wp, lp);
}

const RegRoot kUser = RegRoot::CurrentUser;

class ShellControlsTest : public ::testing::Test {
 protected:
  // ICC_BAR_CLASSES registers the trackbar class that the dialog's volume control needs.
  // RegisterClassW fails once the class already exists; that failure is ignored, so later tests
  // reuse the class registered by the first SetUp.
  void SetUp() override {
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ManagerProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"LumivaneTestManager";
    RegisterClassW(&wc);
    g_Closes = 0;
    // g_App is reset to a default AppRecord before its fields are filled, so no dialog handle or
    // flag carries over from a previous test.
    g_App = AppRecord();
    g_App.manager = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                                    nullptr);
    g_App.instance = GetModuleHandleW(nullptr);
    lstrcpyW(g_App.keyPath, AsWide(REGKEY_SETTINGS));
    // These pointers refer to fixture members, which are destroyed only after TearDown has cleared
    // g_App.
    g_App.settings = &settings;
    g_App.registry = &reg;
    g_App.services = &services;
  }
  void TearDown() override {
    // The dialog is destroyed before the manager window that owns it, and g_App is then reset so
    // no later code sees the stale handles.
    if (g_App.settingsDialog) DestroyWindow(g_App.settingsDialog);
    DestroyWindow(g_App.manager);
    g_App = AppRecord();
  }
  // Decodes a stored DWORD little-endian from its low two bytes; for example, bytes {25, 0, 0, 0}
  // give 25. It returns 0xFFFFFFFF when the value is missing or is not four bytes long, which
  // tests use to show that nothing was written.
  DWORD Stored(const char16_t* name) {
    const RegValue* v = reg.Find(kUser, REGKEY_SETTINGS, name);
    return v && v->data.size() == 4 ? v->data[0] | v->data[1] << 8 : 0xFFFFFFFFu;
  }
  HWND Control(int id) { return GetDlgItem(g_App.settingsDialog, id); }
  bool Ticked(int id) { return SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  ds_string Text(HWND w) {
    wchar_t t[260] = {};
    GetWindowTextW(w, t, 260);
    return FromWide(t);
  }
  // Imitates a control's notification: the control id goes in the low word, the notification code
  // in the high word, and the control's handle in lParam. BN_CLICKED is the default code.
  void Command(int control, WORD code = BN_CLICKED) {
    SendMessageW(g_App.settingsDialog, WM_COMMAND, MAKEWPARAM(control, code),
                 reinterpret_cast<LPARAM>(Control(control)));
  }

  // Members are constructed in declaration order, so this member captures g_App first and is
  // destroyed last. `reg` must precede `settings`, which takes it in its initializer.
  lumi_test::SavedGlobal<AppRecord> savedApp_{g_App};
  MemoryRegistry reg;
  SettingsStore settings{reg};
  RecordingServices services;
};

// The cases run in order against one settings store, so each repeated toggle alternates. Smoothing
// stores 1 and then 0, while mute stores 0 and then 1, which shows the defaults are unmuted
// smoothing off, muted, at volume 100.
TEST_F(ShellControlsTest, MenuCommandsChangeSettingsAtOnce) {
  struct Case {
    WPARAM command;
    const char16_t* value;  // the setting written, or null
    DWORD stored;
    std::vector<std::string> calls;
  } cases[] = {
      {IDM_PICPOS_FIT, REGVAL_PICPOS, 1, {"position 1"}},
      {IDM_PICPOS_STRETCH, REGVAL_PICPOS, 0, {"position 0"}},
      {IDM_PICPOS_FILL, REGVAL_PICPOS, 2, {"position 2"}},
      {IDM_ICON_SMOOTHING, REGVAL_ICON_SMOOTHING, 1, {"smooth"}},
      {IDM_ICON_SMOOTHING, REGVAL_ICON_SMOOTHING, 0, {"point"}},
      {IDM_MUTE, REGVAL_MUTE, 0, {"volume 100"}},
      {IDM_MUTE, REGVAL_MUTE, 1, {"volume 100 muted"}},
      {IDM_SHOW_ICONS, nullptr, 0, {"icons hidden"}},
      {IDM_MORE_WALLPAPERS, nullptr, 0, {"open https://www.lumivane.org/wallpapers/"}},
      {MAKEWPARAM(IDM_PICPOS_FIT, 1), nullptr, 0, {}},  // the whole parameter is the command
      {40007, nullptr, 0, {}},
  };
  // The call log is cleared for each case so that every case's expected calls stand alone. A null
  // `value` means the command writes no setting.
  for (const Case& c : cases) {
    services.calls.clear();
    HandleMenuCommand(c.command);
    EXPECT_EQ(services.calls, c.calls) << c.command;
    if (c.value) {
      EXPECT_EQ(Stored(c.value), c.stored) << c.command;
    }
  }
  // None of the commands in the table close the manager; only IDM_EXIT sends it exactly one
  // WM_CLOSE.
  EXPECT_EQ(g_Closes, 0);
  HandleMenuCommand(IDM_EXIT);
  EXPECT_EQ(g_Closes, 1);
}

TEST_F(ShellControlsTest, TrayMenuTicksFollowTheSettings) {
  HMENU menu = LoadMenuResource(nullptr, IDR_TRAY_MENU);
  ASSERT_NE(menu, nullptr);
  HMENU popup = GetSubMenu(menu, 0);
  // Reports whether item `pos` of submenu `sub` of the popup carries the MF_CHECKED bit.
  auto ticked = [&](int sub, int pos) { return (GetMenuState(GetSubMenu(popup, sub), pos, MF_BYPOSITION) & MF_CHECKED) != 0; };
  // Position 1 ticks only item 1 of submenu 2. The two flags tick items 0 and 1 of submenu 1, and
  // the second call swaps both flags to show that PrepareTrayMenu both sets and clears ticks.
  PrepareTrayMenu(popup, 1, false, true);
  EXPECT_FALSE(ticked(2, 0));
  EXPECT_TRUE(ticked(2, 1));
  EXPECT_FALSE(ticked(2, 2));
  EXPECT_FALSE(ticked(1, 0)) << "hidden icons: no tick at Show desktop icons";
  EXPECT_TRUE(ticked(1, 1));
  PrepareTrayMenu(popup, 2, true, false);
  EXPECT_FALSE(ticked(2, 1));
  EXPECT_TRUE(ticked(2, 2));
  EXPECT_TRUE(ticked(1, 0));
  EXPECT_FALSE(ticked(1, 1));
  DestroyMenu(menu);
}

TEST_F(ShellControlsTest, DialogStartsHiddenWithTheSettingsShown) {
  // The values are stored before the dialog is created so that the dialog must read them from the
  // registry. With showDialog 0 and no forcing, the dialog is created hidden and owned by the
  // manager window.
  reg.SetValue(kUser, REGKEY_SETTINGS, REGVAL_SOUND_VOLUME, DwordValue(40));
  reg.SetValue(kUser, REGKEY_SETTINGS, REGVAL_ICON_SMOOTHING, DwordValue(1));
  g_App.showDialog = 0;
  services.iconsVisible = false;
  ASSERT_EQ(CreateSettingsDialog(false), 1);
  HWND dlg = g_App.settingsDialog;
  ASSERT_NE(dlg, nullptr);
  EXPECT_FALSE(IsWindowVisible(dlg));
  EXPECT_EQ(GetWindow(dlg, GW_OWNER), g_App.manager);

  EXPECT_EQ(Text(dlg), u"Settings");
  EXPECT_EQ(Text(Control(IDC_DONT_SHOW)), u"Don\u2019t show this at startup");
  EXPECT_EQ(Text(Control(IDCANCEL)), u"Hide this window");
  EXPECT_EQ(Text(Control(IDC_VOLUME_LABEL)), u"Sound volume");
  // Nothing is stored for priority or picture position, so the selections show the defaults: index
  // 1, "Normal", and index 2, "Fill".
  struct Combo {
    int id;
    const char16_t* items[3];
    int selected;
  } combos[] = {{IDC_PRIORITY, {u"High", u"Normal", u"Low"}, 1}, {IDC_PICPOS, {u"Stretch", u"Fit", u"Fill"}, 2}};
  for (const Combo& c : combos) {
    ASSERT_EQ(SendMessageW(Control(c.id), CB_GETCOUNT, 0, 0), 3) << c.id;
    for (int i = 0; i < 3; ++i) {
      wchar_t item[64] = {};
      SendMessageW(Control(c.id), CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
      EXPECT_EQ(FromWide(item), c.items[i]) << c.id;
    }
    EXPECT_EQ(SendMessageW(Control(c.id), CB_GETCURSEL, 0, 0), c.selected) << c.id;
  }
  EXPECT_EQ(SendMessageW(Control(IDC_VOLUME), TBM_GETRANGEMIN, 0, 0), 0);
  EXPECT_EQ(SendMessageW(Control(IDC_VOLUME), TBM_GETRANGEMAX, 0, 0), 100);
  // The trackbar spans 0 to 100 and starts at the stored volume of 40.
  EXPECT_EQ(SendMessageW(Control(IDC_VOLUME), TBM_GETPOS, 0, 0), 40);
  EXPECT_TRUE(Ticked(IDC_MUTE)) << "muted by default";
  EXPECT_TRUE(Ticked(IDC_ICON_SMOOTHING));
  // "Don't show" is ticked because showDialog is 0, and "Show icons" follows
  // services.iconsVisible, which is false.
  EXPECT_TRUE(Ticked(IDC_DONT_SHOW));
  EXPECT_FALSE(Ticked(IDC_SHOW_ICONS));
  EXPECT_FALSE(Ticked(IDC_AUTORUN));

  // The tray's Settings shows the existing dialog; its hide button hides and keeps it.
  HandleMenuCommand(IDM_SETTINGS);
  EXPECT_EQ(g_App.settingsDialog, dlg);
  EXPECT_TRUE(IsWindowVisible(dlg));
  // IDCANCEL only hides the dialog; IsWindow proves the same window remains for the next Settings
  // command.
  Command(IDCANCEL);
  EXPECT_FALSE(IsWindowVisible(dlg));
  EXPECT_TRUE(IsWindow(dlg));
}

TEST_F(ShellControlsTest, DialogShownAtStartOrWhenForced) {
  struct Case {
    DWORD showDialog;
    bool force, visible;
  } cases[] = {{1, false, true}, {0, true, true}, {0, false, false}};
  for (const Case& c : cases) {
    g_App.showDialog = c.showDialog;
    CreateSettingsDialog(c.force);
    EXPECT_EQ(IsWindowVisible(g_App.settingsDialog) != FALSE, c.visible) << c.showDialog << c.force;
    DestroyWindow(g_App.settingsDialog);
    g_App.settingsDialog = nullptr;
  }
  // Without a dialog the tray's Settings creates one, shown.
  g_App.showDialog = 0;
  HandleMenuCommand(IDM_SETTINGS);
  ASSERT_NE(g_App.settingsDialog, nullptr);
  EXPECT_TRUE(IsWindowVisible(g_App.settingsDialog));
}

TEST_F(ShellControlsTest, DialogControlsChangeAndSaveTheSettings) {
  CreateSettingsDialog(false);
  ASSERT_NE(g_App.settingsDialog, nullptr);

  // Each click flips the flag and saves it at once: the first click stores 0 and the second
  // restores 1.
  SendMessageW(Control(IDC_DONT_SHOW), BM_CLICK, 0, 0);
  EXPECT_EQ(g_App.showDialog, 0u);
  EXPECT_EQ(Stored(REGVAL_SHOW_DIALOG), 0u);
  SendMessageW(Control(IDC_DONT_SHOW), BM_CLICK, 0, 0);
  EXPECT_EQ(Stored(REGVAL_SHOW_DIALOG), 1u);

  // The setting starts muted, so one click unmutes and stores 0.
  SendMessageW(Control(IDC_MUTE), BM_CLICK, 0, 0);
  EXPECT_EQ(Stored(REGVAL_MUTE), 0u);
  // TBM_SETPOS moves the thumb without notifying the dialog, so the WM_HSCROLL is sent by hand.
  // The handler reads 25 from the trackbar, saves it and applies "volume 25" unmuted.
  SendMessageW(Control(IDC_VOLUME), TBM_SETPOS, TRUE, 25);
  services.calls.clear();
  SendMessageW(g_App.settingsDialog, WM_HSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(Control(IDC_VOLUME)));
  EXPECT_EQ(Stored(REGVAL_SOUND_VOLUME), 25u);
  EXPECT_EQ(services.calls, std::vector<std::string>{"volume 25"});

  // The toggles change the stored setting from its cached value, not from the box.
  services.calls.clear();
  // Smoothing starts at 0 in a fresh registry, so the first click stores 1 and logs "smooth", and
  // the second stores 0 and logs "point".
  Command(IDC_ICON_SMOOTHING);
  EXPECT_EQ(Stored(REGVAL_ICON_SMOOTHING), 1u);
  Command(IDC_ICON_SMOOTHING);
  EXPECT_EQ(Stored(REGVAL_ICON_SMOOTHING), 0u);
  Command(IDC_SHOW_ICONS);
  EXPECT_EQ(services.calls, (std::vector<std::string>{"smooth", "point", "icons hidden"}));

  // Lists act on the end of a selection only, and an empty selection changes nothing.
  SendMessageW(Control(IDC_PRIORITY), CB_SETCURSEL, 0, 0);
  // A bare CBN_SELCHANGE writes nothing, so Stored still returns its 0xFFFFFFFF sentinel. Only
  // CBN_SELENDOK saves index 0 as a sleep time of 0, which gives a 10 ms frame interval.
  Command(IDC_PRIORITY, CBN_SELCHANGE);
  EXPECT_EQ(Stored(REGVAL_SLEEP_TIME), 0xFFFFFFFFu);
  Command(IDC_PRIORITY, CBN_SELENDOK);
  EXPECT_EQ(Stored(REGVAL_SLEEP_TIME), 0u);
  EXPECT_EQ(settings.GetFrameIntervalMs(), 10u);
  // An index of -1 clears the selection, and the CBN_SELENDOK that follows leaves both the stored
  // value and the interval unchanged.
  SendMessageW(Control(IDC_PRIORITY), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  Command(IDC_PRIORITY, CBN_SELENDOK);
  EXPECT_EQ(Stored(REGVAL_SLEEP_TIME), 0u);
  EXPECT_EQ(settings.GetFrameIntervalMs(), 10u);

  services.calls.clear();
  SendMessageW(Control(IDC_PICPOS), CB_SETCURSEL, 1, 0);
  Command(IDC_PICPOS, CBN_SELENDOK);
  Command(IDC_PICPOS, CBN_SELENDOK);  // the same entry again re-applies it
  EXPECT_EQ(Stored(REGVAL_PICPOS), 1u);
  EXPECT_EQ(services.calls, (std::vector<std::string>{"position 1", "position 1"}));
  // The tray's choice reaches the dialog's list.
  HandleMenuCommand(IDM_PICPOS_STRETCH);
  EXPECT_EQ(SendMessageW(Control(IDC_PICPOS), CB_GETCURSEL, 0, 0), 0);
  // IDM_MUTE toggles mute, and the dialog's checkbox must follow the new setting.
  HandleMenuCommand(IDM_MUTE);
  EXPECT_EQ(Ticked(IDC_MUTE), settings.GetMute());

  // Each click of the autorun box adds or removes the program's autorun entry in the same
  // in-memory registry.
  SendMessageW(Control(IDC_AUTORUN), BM_CLICK, 0, 0);
  EXPECT_TRUE(IsAutorunEnabled(reg, GetProgramPath()));
  SendMessageW(Control(IDC_AUTORUN), BM_CLICK, 0, 0);
  EXPECT_FALSE(IsAutorunEnabled(reg, GetProgramPath()));

  services.calls.clear();
  Command(IDC_MORE_WALLPAPERS);
  Command(IDC_OPEN_FAQ);
  EXPECT_EQ(services.calls, (std::vector<std::string>{"open https://www.lumivane.org/wallpapers/",
                                                      "open https://www.lumivane.org/help/faq.html"}));
}

// The dots per inch the dialog is laid out for, as the platform tells them.
int DpiOf(HWND window) {
  // GetDpiForWindow is looked up at run time rather than linked, so the test still runs where
  // user32 lacks it; in that case the code falls back to 96 dpi. The cast goes through void* to
  // turn the FARPROC into the typed pointer.
  typedef UINT(WINAPI * GetDpiForWindowFn)(HWND);
  auto getDpi = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32"), "GetDpiForWindow")));
  return getDpi ? static_cast<int>(getDpi(window)) : USER_DEFAULT_SCREEN_DPI;
}

// Keeps what the window shows as a PNG in the build's frames folder, named after the running test, so that a
// person can look at it (at other display scales too: run the test in a Wine prefix of that scale).
void KeepWindowPicture(HWND window) {
#ifdef LUMI_FRAMES_DIR
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  RECT r;
  GetClientRect(window, &r);
  HDC dc = GetDC(window);
  HDC copy = CreateCompatibleDC(dc);
  // The client area is copied into a compatible bitmap. The bitmap is deselected before its DC is
  // deleted so that GDI+ can read it.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, r.right, r.bottom);
  HGDIOBJ old = SelectObject(copy, bitmap);
  BitBlt(copy, 0, 0, r.right, r.bottom, dc, 0, 0, SRCCOPY);
  SelectObject(copy, old);
  DeleteDC(copy);
  ReleaseDC(window, dc);
  // The narrow path is widened byte by byte, which preserves only ASCII characters.
  // CreateDirectoryA simply fails when the folder already exists.
  const std::string path = std::string(LUMI_FRAMES_DIR) + "/" + test->test_suite_name() + "." + test->name() + ".png";
  CreateDirectoryA(LUMI_FRAMES_DIR, nullptr);
  const CLSID png = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
  // Saving needs GDI+ to be running; the only caller starts it before calling this function.
  Gdiplus::Bitmap(bitmap, nullptr).Save(std::wstring(path.begin(), path.end()).c_str(), &png, nullptr);
  DeleteObject(bitmap);
#else
  (void)window;
#endif
}

TEST_F(ShellControlsTest, DialogPaintsItsBannerAndShowsEveryControl) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  // GDI+ is started before the dialog is created and is shut down on both exits, including the
  // skip.
  ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
  g_App.showDialog = 1;
  CreateSettingsDialog(false);
  HWND dlg = g_App.settingsDialog;
  ASSERT_NE(dlg, nullptr);
  InvalidateRect(dlg, nullptr, TRUE);
  UpdateWindow(dlg);
  // The settings group as the dialog's font places it (its rectangle in the dialog's template).
  RECT group = {121, 78, 121 + 132, 78 + 102};
  // MapDialogRect turns the template's dialog units into pixels for the dialog's font and scale.
  ASSERT_TRUE(MapDialogRect(dlg, &group));
  // The banner's margin: 12 pixels at 100 % scaling, more as the dialog is scaled up.
  const int dpi = DpiOf(dlg), margin = MulDiv(12, dpi, USER_DEFAULT_SCREEN_DPI);
  // Read the banner back from the window: it spans from the margin to the group's right edge, above the
  // group: the banner's sky inside, the dialog's face beyond its right end and between it and the group.
  HDC dc = GetDC(dlg);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // Samples lie 5 pixels inside the banner's edges, or 4 pixels inside the group's right edge, and
  // 2 to 4 pixels outside the banner on each side where the button face must show.
  const COLORREF left = GetPixel(dc, margin + 5, margin + 5), middle = GetPixel(dc, (margin + group.right) / 2, margin + 5);
  const COLORREF right = GetPixel(dc, group.right - 4, margin + 5), beyond = GetPixel(dc, group.right + 4, margin + 5);
  const COLORREF before = GetPixel(dc, margin - 2, margin + 5), above = GetPixel(dc, (margin + group.right) / 2, margin - 2);
  const COLORREF below = GetPixel(dc, (margin + group.right) / 2, group.top - 2);
  ReleaseDC(dlg, dc);
  KeepWindowPicture(dlg);
  // GetPixel returns CLR_INVALID when the window's pixels cannot be read back, so the colour
  // checks would be meaningless.
  if (middle == CLR_INVALID) {
    Gdiplus::GdiplusShutdown(token);
    GTEST_SKIP() << "the window's pixels cannot be read back here";
  }
  std::printf("[ numbers  ] %d dpi: settings group's right edge at x %ld, top at y %ld\n", dpi, group.right, group.top);
  for (COLORREF inside : {left, middle, right}) {
    EXPECT_NE(inside, face);
    // Blue must outweigh the mean of red and green: for example, (40, 60, 180) passes because 100
    // < 360.
    EXPECT_LT(GetRValue(inside) + GetGValue(inside), 2 * GetBValue(inside)) << "a blue evening sky: " << std::hex << inside;
  }
  EXPECT_EQ(before, face) << "the banner starts at its margin";
  EXPECT_EQ(above, face) << "the banner starts at its margin";
  EXPECT_EQ(beyond, face) << "the banner ends at the group's right edge";
  EXPECT_EQ(below, face) << "the banner ends above the group";

  // Every control of the template shows: visible, whole inside the dialog, none under the banner (all lie
  // in the group's rows or below). Its push buttons are the common controls' version 6 ones (only those
  // tell their ideal size), which the program's manifest brings.
  RECT client;
  GetClientRect(dlg, &client);
  int controls = 0, buttons = 0;
  // The count grows in the loop's step, so every child is counted. MapWindowPoints converts the
  // rectangle's two corners from screen coordinates to the dialog's client coordinates.
  for (HWND child = GetWindow(dlg, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT), ++controls) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
    SCOPED_TRACE(testing::Message() << "control " << controls << ", id " << GetDlgCtrlID(child));
    EXPECT_TRUE(IsWindowVisible(child));
    // Requiring each top to be at or below group.top keeps every control out of the banner's rows.
    EXPECT_TRUE(r.left >= 0 && r.top >= group.top && r.right <= client.right && r.bottom <= client.bottom)
        << r.left << "," << r.top << " to " << r.right << "," << r.bottom << " in " << client.right << " x " << client.bottom;
    wchar_t kind[32] = {};
    GetClassNameW(child, kind, 32);
    // BS_TYPEMASK isolates the button type, so checkboxes and group boxes are not counted as push
    // buttons.
    const LONG type = GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK;
    if (lstrcmpiW(kind, L"Button") == 0 && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)) {
      ++buttons;
      SIZE ideal = {};
      EXPECT_TRUE(SendMessageW(child, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)))
          << "not a common controls 6 button";
    }
  }
  // The dialog's template yields 17 child windows, 3 of them push buttons.
  EXPECT_EQ(controls, 17);
  EXPECT_EQ(buttons, 3);
  Gdiplus::GdiplusShutdown(token);
}

TEST_F(ShellControlsTest, DialogRepaintsWhollyWhenMovedToAnotherScale) {
  g_App.showDialog = 1;
  CreateSettingsDialog(false);
  HWND dlg = g_App.settingsDialog;
  ASSERT_NE(dlg, nullptr);
  UpdateWindow(dlg);
  RECT dirty;
  // Nothing is left to paint after UpdateWindow, so any update region found afterwards comes from
  // the DPI handler.
  ASSERT_FALSE(GetUpdateRect(dlg, &dirty, FALSE));
  // What Windows sends a dialog that moves to a monitor of 150 %, with the rectangle it suggests.
  RECT suggested;
  GetWindowRect(dlg, &suggested);
  // A dpi of 144 is the 150 % scale, and reusing the current window rectangle as the suggested one
  // keeps the size change out of the check.
  SendMessageW(dlg, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  RECT client;
  GetClientRect(dlg, &client);
  ASSERT_TRUE(GetUpdateRect(dlg, &dirty, FALSE)) << "nothing left to repaint: the old banner would stay";
  EXPECT_TRUE(EqualRect(&dirty, &client));
}

// Runs inside the menu's modal loop: notes whether a popup menu is open, then closes it.
int g_MenusSeen;
// The popup class is "#32768". EndMenu ends the modal loop, so ShowTrayMenu returns; the timer id
// is not used.
void CALLBACK CloseOpenMenu(HWND, UINT, UINT_PTR id, DWORD) {
  HWND menu = FindWindowW(L"#32768", nullptr);
  if (menu && IsWindowVisible(menu)) ++g_MenusSeen;
  EndMenu();
}

TEST_F(ShellControlsTest, OnlyAButtonReleaseOpensTheTrayMenu) {
  struct Case {
    LPARAM mouse;
    int opened;
  } cases[] = {{WM_MOUSEMOVE, 0}, {WM_LBUTTONDOWN, 0}, {WM_RBUTTONDOWN, 0}, {WM_LBUTTONDBLCLK, 0},
               {WM_LBUTTONUP, 1}, {WM_RBUTTONUP, 1}};
  for (const Case& c : cases) {
    g_MenusSeen = 0;
    // A thread timer, with no window, fires at 300 ms. Messages that open no menu must return from
    // ShowTrayMenu within 250 ms, before the timer could close anything.
    UINT_PTR timer = SetTimer(nullptr, 0, 300, CloseOpenMenu);
    DWORD start = GetTickCount();
    ShowTrayMenu(c.mouse);
    KillTimer(nullptr, timer);
    EXPECT_EQ(g_MenusSeen, c.opened) << c.mouse;
    if (!c.opened) {
      EXPECT_LT(GetTickCount() - start, 250u) << c.mouse;
    }
    // Dispatching leftover messages keeps a pending timer tick or menu message from reaching the
    // next case.
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  }
}

TEST(TrayIcon, AddedAndRemovedAtTheTaskbar) {
  // The test skips when the StandinShell program is absent or when a Shell_TrayWnd found first
  // belongs to another process.
  if (!StandinShell::Available()) GTEST_SKIP() << "stand-in shell not built (shell64 preset)";
  StandinShell shell;
  ASSERT_TRUE(shell.Start(L""));
  HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
  DWORD owner = 0;
  GetWindowThreadProcessId(tray, &owner);
  if (owner != shell.pid()) GTEST_SKIP() << "another taskbar answers first";
  lumi_test::SavedGlobal<AppRecord> savedApp(g_App, AppRecord());
  // The manager here is a message-only window, created with HWND_MESSAGE.
  g_App.manager = CreateWindowExW(0, L"Static", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  EXPECT_EQ(AddTrayIcon(), 1);
  EXPECT_EQ(AddTrayIcon(), 1);  // every add shows the balloon again
  RemoveTrayIcon();
  // Two adds and one remove must reach the shell as exactly two NIM_ADD messages and one
  // NIM_DELETE message.
  EXPECT_EQ(shell.Send(kStandinTrayIconMessages, NIM_ADD), 2);
  EXPECT_EQ(shell.Send(kStandinTrayIconMessages, NIM_DELETE), 1);
  DestroyWindow(g_App.manager);
}

}  // namespace
