/*
 * Builds a hidden window and a windowed Direct3D 9 device for tests, and reads render targets back
 * into ARGB pixel arrays. D3DTestDevice::Create registers the window class once, then creates the
 * window, the Direct3D object and the device, and can install the device as g_D3DDevice. On a
 * failure it records a message and undoes what it built through Destroy. Destroy puts the previous
 * g_D3DDevice back before releasing the device. The read functions copy a surface into system
 * memory, convert supported formats to 32-bit ARGB, and can save the copy as a PNG.
 */
#include "support/d3d_fixture_win.h"

#include <d3dx9.h>

#include <map>

#include "dxut/d3d_device.h"

namespace lumi_test {

namespace {

const wchar_t kWindowClass[] = L"LumivaneTestWindow";

// The result is cached in a static; a class already registered in this process also counts as
// success.
bool RegisterTestClass() {
  static bool registered = false;
  if (registered) return true;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kWindowClass;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  registered = RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  return registered;
}

std::string HrText(const char* what, HRESULT hr) {
  char buf[96];
  // The call names used here are short, so the fixed text and eight hex digits fit in 96 bytes.
  wsprintfA(buf, "%s failed: 0x%08lX", what, static_cast<unsigned long>(hr));
  return buf;
}

// Each channel is widened by repeating its top bits in the low bits, so zero stays 0 and full maps
// to 255: red 31 gives 248 | 7 = 255, green 63 gives 252 | 3 = 255.
DWORD Expand565(WORD c) {
  DWORD r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
  r = (r << 3) | (r >> 2);
  g = (g << 2) | (g >> 4);
  b = (b << 3) | (b >> 2);
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Writes a frame a test reads back as a PNG into the frames folder of the build (LUMI_FRAMES_DIR), named
// after the running test and numbered when a test reads several, so that a person can look at what
// was checked. Nothing when no test is running or the folder is not configured.
void KeepFrame(IDirect3DSurface9* copy) {
#ifdef LUMI_FRAMES_DIR
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!test) return;
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  // Separators such as those in parameterized test names would break the file path, so they become
  // underscores.
  for (char& c : name)
    if (c == '/' || c == '\\' || c == ':') c = '_';
  // The counts persist across calls, so a test's second frame gets -2, its third -3, and its first
  // no suffix.
  static std::map<std::string, int> counts;
  int n = ++counts[name];
  if (n > 1) name += "-" + std::to_string(n);
  const std::string dir = LUMI_FRAMES_DIR;
  // This fails when the folder already exists, and the save is tried either way.
  CreateDirectoryA(dir.c_str(), nullptr);
  D3DXSaveSurfaceToFileA((dir + "/" + name + ".png").c_str(), D3DXIFF_PNG, copy, nullptr, nullptr);
#else
  (void)copy;
#endif
}

}  // namespace

HWND CreateTestWindow(UINT width, UINT height, const wchar_t* title) {
  if (!RegisterTestClass()) return nullptr;
  // The rectangle is grown so the client area, not the outer frame, has the requested size.
  RECT r = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  // Never shown: a windowed device presents into it all the same, and tests read pixels back.
  return CreateWindowExW(0, kWindowClass, title, WS_OVERLAPPEDWINDOW, 0, 0, r.right - r.left,
                         r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

HWND CreateTestPopup(UINT width, UINT height) {
  if (!RegisterTestClass()) return nullptr;
  // A borderless tool window of exactly the given size, with no frame adjustment.
  return CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, L"Lumivane test screen", WS_POPUP, 0, 0, static_cast<int>(width),
                         static_cast<int>(height), nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

bool D3DTestDevice::Create(const D3DTestOptions& options) {
  // Create may be called again: it first tears down any earlier window, device and global.
  Destroy();
  error_.clear();
  window_ = CreateTestWindow(options.width, options.height);
  if (!window_) {
    error_ = "CreateWindowExW failed";
    return false;
  }
  d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d_) {
    error_ = "Direct3DCreate9 returned null";
    Destroy();
    return false;
  }
  D3DDISPLAYMODE mode = {};
  // The display format is needed for the depth format checks below.
  d3d_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
  D3DCAPS9 caps = {};
  d3d_->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);

  pp_ = D3DPRESENT_PARAMETERS();
  pp_.Windowed = TRUE;
  pp_.BackBufferWidth = options.width;
  pp_.BackBufferHeight = options.height;
  pp_.BackBufferFormat = options.backBufferFormat;
  pp_.BackBufferCount = 1;
  pp_.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp_.hDeviceWindow = window_;
  pp_.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  if (options.depthStencil) {
    pp_.EnableAutoDepthStencil = TRUE;
    pp_.AutoDepthStencilFormat = D3DFMT_D16;
    // The first of D24S8, D24X8 and D16 that the adapter supports as a depth surface and that
    // matches the back buffer is used; D16 stays if none passes.
    for (D3DFORMAT f : {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D16}) {
      if (SUCCEEDED(d3d_->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, mode.Format,
                                            D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, f)) &&
          SUCCEEDED(d3d_->CheckDepthStencilMatch(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, mode.Format,
                                                 options.backBufferFormat, f))) {
        pp_.AutoDepthStencilFormat = f;
        break;
      }
    }
  }
  // FPU_PRESERVE keeps Direct3D from lowering the thread's floating-point precision; vertices are
  // processed in hardware only when the caps report hardware transform and lighting.
  DWORD flags = D3DCREATE_FPU_PRESERVE | ((caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)
                                              ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                              : D3DCREATE_SOFTWARE_VERTEXPROCESSING);
  HRESULT hr = d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_, flags, &pp_, &device_);
  if (FAILED(hr)) {
    error_ = HrText("CreateDevice", hr);
    // Cleared so Destroy does not release a device that was never created.
    device_ = nullptr;
    Destroy();
    return false;
  }
  if (options.setGlobalDevice) {
    // The previous global is saved so Destroy can put it back.
    savedGlobal_ = g_D3DDevice;
    g_D3DDevice = device_;
    setGlobal_ = true;
  }
  return true;
}

bool D3DTestDevice::ResetDevice() {
  D3DPRESENT_PARAMETERS pp = pp_;  // Reset may write into what it is given
  // False when there is no device or Reset returns anything but D3D_OK; pp_ keeps the original
  // parameters for the next reset.
  return device_ && device_->Reset(&pp) == D3D_OK;
}

void D3DTestDevice::Destroy() {
  // The global goes back first, so it never points at a released device.
  if (setGlobal_) {
    g_D3DDevice = savedGlobal_;
    setGlobal_ = false;
  }
  if (device_) device_->Release();
  device_ = nullptr;
  if (d3d_) d3d_->Release();
  d3d_ = nullptr;
  if (window_) DestroyWindow(window_);
  window_ = nullptr;
}

bool ReadRenderTarget(IDirect3DDevice9* device, IDirect3DSurface9* target, Pixels& out, bool keep) {
  // out is cleared first, so every failure path leaves empty pixels.
  out = Pixels();
  if (!device || !target) return false;
  D3DSURFACE_DESC desc = {};
  if (FAILED(target->GetDesc(&desc))) return false;
  IDirect3DSurface9* copy = nullptr;
  // GetRenderTargetData copies only into a system-memory surface of the same size and format.
  if (FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                 D3DPOOL_SYSTEMMEM, &copy, nullptr)))
    return false;
  bool ok = false;
  D3DLOCKED_RECT lr = {};
  if (SUCCEEDED(device->GetRenderTargetData(target, copy)) &&
      SUCCEEDED(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
    ok = true;
    out.width = desc.Width;
    out.height = desc.Height;
    out.argb.resize(static_cast<size_t>(desc.Width) * desc.Height);
    for (UINT y = 0; y < desc.Height && ok; ++y) {
      // Rows are stepped by the lock's pitch, which can be wider than the visible pixels.
      const BYTE* row = static_cast<const BYTE*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch;
      DWORD* dst = &out.argb[static_cast<size_t>(y) * desc.Width];
      for (UINT x = 0; x < desc.Width; ++x) {
        switch (desc.Format) {
          case D3DFMT_A8R8G8B8:
            dst[x] = reinterpret_cast<const DWORD*>(row)[x];
            break;
          case D3DFMT_X8R8G8B8:
            // The top byte of X8R8G8B8 carries no alpha, so it is forced to opaque.
            dst[x] = reinterpret_cast<const DWORD*>(row)[x] | 0xFF000000u;
            break;
          case D3DFMT_R5G6B5:
            dst[x] = Expand565(reinterpret_cast<const WORD*>(row)[x]);
            break;
          default:
            // Any other format fails the read; the outer loop stops after this row and out is
            // cleared below.
            ok = false;
            break;
        }
      }
    }
    copy->UnlockRect();
  }
  // Only a successful read is saved as a PNG.
  if (ok && keep) KeepFrame(copy);
  copy->Release();
  if (!ok) out = Pixels();
  return ok;
}

bool ReadBackBuffer(IDirect3DDevice9* device, Pixels& out, bool keep) {
  out = Pixels();
  if (!device) return false;
  IDirect3DSurface9* back = nullptr;
  // Back buffer 0 of swap chain 0; its reference is released after the read.
  if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) || !back) return false;
  bool ok = ReadRenderTarget(device, back, out, keep);
  back->Release();
  return ok;
}

bool ReadRenderTargetTexture(IDirect3DDevice9* device, IDirect3DTexture9* texture, Pixels& out) {
  out = Pixels();
  if (!device || !texture) return false;
  IDirect3DSurface9* level = nullptr;
  // Only the top mip level is read.
  if (FAILED(texture->GetSurfaceLevel(0, &level)) || !level) return false;
  bool ok = ReadRenderTarget(device, level, out);
  level->Release();
  return ok;
}

void D3DFixture::SetUp() {
  // A failed Create stops the test and shows the device's error text.
  ASSERT_TRUE(test_.Create(Options())) << test_.error();
}

Pixels D3DFixture::BackBuffer() {
  Pixels p;
  // A failed read is reported, but the test goes on with empty pixels.
  EXPECT_TRUE(ReadBackBuffer(device(), p)) << "back buffer could not be read";
  return p;
}

}  // namespace lumi_test
