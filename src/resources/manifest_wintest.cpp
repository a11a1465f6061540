// The executable's manifest read the way Windows reads it when it starts the program: an activation context
// made from the executable's resource 1, its settings asked back through the platform's own queries.
#include <gtest/gtest.h>

#include <windows.h>

#include <shlwapi.h>

#include <cstdio>
#include <cwctype>
#include <string>
#include <vector>

namespace {

const wchar_t kSettings2005[] = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
const wchar_t kSettings2016[] = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";

// One activation context, released when done.
class ActivationContext {
 public:
  // From a module's manifest resource.
  ActivationContext(const std::wstring& module, WORD resourceId) {
    ACTCTXW request = {};
    request.cbSize = sizeof(request);
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = module.c_str();
    request.lpResourceName = MAKEINTRESOURCEW(resourceId);
    Create(request);
  }
  // From a manifest file.
  explicit ActivationContext(const std::wstring& manifestFile) {
    ACTCTXW request = {};
    request.cbSize = sizeof(request);
    request.lpSource = manifestFile.c_str();
    Create(request);
  }
  ~ActivationContext() {
    if (ok()) ReleaseActCtx(handle_);
  }
  ActivationContext(const ActivationContext&) = delete;
  ActivationContext& operator=(const ActivationContext&) = delete;

  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  DWORD error() const { return error_; }

 private:
  void Create(const ACTCTXW& request) {
    handle_ = CreateActCtxW(&request);
    error_ = ok() ? 0 : GetLastError();
  }
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  DWORD error_ = 0;
};

// A windows setting the manifest declares in the namespace; empty when it declares none there.
std::wstring Setting(HANDLE context, const wchar_t* ns, const wchar_t* name) {
  wchar_t value[128] = {};
  SIZE_T written = 0;
  if (!QueryActCtxSettingsW(0, context, ns, name, value, 128, &written)) return L"";
  return value;
}

// What a program started with the context gets for "comctl32.dll": whether the context itself redirects the
// name (a test program's own manifest would too), the identity of the side-by-side assembly it redirects
// to, whether the library loaded lies in that assembly's folder, and the version the library reports.
struct CommonControls {
  bool fromContext = false;
  std::wstring assembly;
  bool loadedFromAssembly = false;
  DWORD major = 0;
};

CommonControls CommonControlsUnder(HANDLE context) {
  CommonControls found;
  ULONG_PTR cookie = 0;
  if (!ActivateActCtx(context, &cookie)) return found;
  ACTCTX_SECTION_KEYED_DATA data = {};
  data.cbSize = sizeof(data);
  std::wstring folder;
  if (FindActCtxSectionStringW(FIND_ACTCTX_SECTION_KEY_RETURN_HACTCTX, nullptr,
                               ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, L"comctl32.dll", &data)) {
    found.fromContext = data.hActCtx == context;
    DWORD index = data.ulAssemblyRosterIndex;
    SIZE_T size = 0;
    QueryActCtxW(0, context, &index, AssemblyDetailedInformationInActivationContext, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    const auto* info = reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(buffer.data());
    if (size >= sizeof(*info) &&
        QueryActCtxW(0, context, &index, AssemblyDetailedInformationInActivationContext, buffer.data(), size, &size)) {
      if (info->lpAssemblyEncodedAssemblyIdentity) found.assembly = info->lpAssemblyEncodedAssemblyIdentity;
      if (info->lpAssemblyDirectoryName) folder = info->lpAssemblyDirectoryName;
    }
    if (data.hActCtx) ReleaseActCtx(data.hActCtx);
  }
  if (HMODULE library = LoadLibraryW(L"comctl32.dll")) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(library, path, MAX_PATH);
    std::wstring lower(path);
    for (wchar_t& c : lower) c = towlower(c);
    for (wchar_t& c : folder) c = towlower(c);
    found.loadedFromAssembly = !folder.empty() && lower.find(L"\\" + folder + L"\\") != std::wstring::npos;
    auto getVersion = reinterpret_cast<DLLGETVERSIONPROC>(reinterpret_cast<void*>(GetProcAddress(library, "DllGetVersion")));
    DLLVERSIONINFO version = {};
    version.cbSize = sizeof(version);
    if (getVersion && SUCCEEDED(getVersion(&version))) found.major = version.dwMajorVersion;
    FreeLibrary(library);
  }
  DeactivateActCtx(0, cookie);
  return found;
}

// Wine's common controls report version 5.81 whichever role they are loaded in; its version 6 is the same
// library, loaded from the version 6 assembly's folder.
bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// The supported-OS ids of the manifest's compatibility section, in its order.
std::vector<GUID> SupportedOs(HANDLE context) {
  SIZE_T size = 0;
  QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  if (size < sizeof(DWORD) ||
      !QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext, buffer.data(), size, &size))
    return {};
  // Newer systems give each element a tested-version field (32 bytes, after 8-byte alignment) that older
  // headers lack (20 bytes); the answer's size tells which.
  const DWORD count = *reinterpret_cast<const DWORD*>(buffer.data());
  size_t first = 4, stride = 20;
  if (count && size == 8 + 32 * size_t(count)) first = 8, stride = 32;
  std::vector<GUID> ids;
  for (DWORD i = 0; i < count && first + stride * (i + 1) <= size; ++i) {
    const BYTE* element = buffer.data() + first + stride * i;
    const auto type = *reinterpret_cast<const DWORD*>(element + sizeof(GUID));
    if (type == ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS) ids.push_back(*reinterpret_cast<const GUID*>(element));
  }
  return ids;
}

ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION RunLevel(HANDLE context) {
  ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION info = {};
  SIZE_T size = 0;
  QueryActCtxW(0, context, nullptr, RunlevelInformationInActivationContext, &info, sizeof(info), &size);
  return info;
}

std::wstring GuidText(const GUID& id) {
  wchar_t text[40] = {};
  swprintf(text, 40, L"%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", static_cast<unsigned long>(id.Data1),
           id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5],
           id.Data4[6], id.Data4[7]);
  return text;
}

std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

class ProductManifest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context.ok()) << "no manifest Windows can read in " << Narrow(LUMI_PRODUCT_EXE)
                              << " (resource type 24, id 1): error " << context.error();
  }
  ActivationContext context{LUMI_PRODUCT_EXE, 1};
};

TEST_F(ProductManifest, DeclaresPerMonitorV2WithTheOlderAwarenessAsFallbacks) {
  // Windows 10 1703 and later take the first value they know: per monitor v2, else (1607) per monitor.
  EXPECT_EQ(Narrow(Setting(context.get(), kSettings2016, L"dpiAwareness")), "PerMonitorV2, PerMonitor");
  // Windows before 1607 read only this one: per monitor on 8.1 and 10, system-wide on Vista, 7 and 8.
  EXPECT_EQ(Narrow(Setting(context.get(), kSettings2005, L"dpiAware")), "true/pm");
}

TEST_F(ProductManifest, BringsCommonControls6) {
  const CommonControls comctl = CommonControlsUnder(context.get());
  std::printf("[ numbers  ] comctl32.dll from %s, reporting version %lu\n", Narrow(comctl.assembly).c_str(),
              static_cast<unsigned long>(comctl.major));
  EXPECT_TRUE(comctl.fromContext) << "the manifest does not redirect comctl32.dll to a side-by-side version";
  EXPECT_EQ(comctl.assembly.find(L"Microsoft.Windows.Common-Controls,"), 0u);
  EXPECT_NE(comctl.assembly.find(L"version=\"6."), std::wstring::npos);
  EXPECT_TRUE(comctl.loadedFromAssembly) << "the library loaded is not the assembly's";
  if (!UnderWine()) {
    EXPECT_EQ(comctl.major, 6u);
  }
}

TEST_F(ProductManifest, NamesWindows7To11AndAsksNoElevation) {
  std::vector<std::string> ids;
  for (const GUID& id : SupportedOs(context.get())) ids.push_back(Narrow(GuidText(id)));
  EXPECT_EQ(ids, (std::vector<std::string>{
                     "35138b9a-5d96-4fbd-8e2d-a2440225f93a",  // Windows 7
                     "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",  // Windows 8
                     "1f676c76-80e1-4239-95bb-83d0f6d0da78",  // Windows 8.1
                     "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a",  // Windows 10 and 11
                 }));
  const ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level = RunLevel(context.get());
  EXPECT_EQ(level.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
  EXPECT_EQ(level.UiAccess, 0u);
}

// The read-back above tells a setting in the wrong namespace, or no common-controls dependency, from the
// declarations the program needs: each of these manifests reads back as declaring nothing of the kind.
TEST(ManifestReadBack, TellsMisplacedSettingsFromDeclaredOnes) {
  const char* const head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\n";
  const char* const comctl6 =
      "<dependency><dependentAssembly><assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" "
      "version=\"6.0.0.0\" processorArchitecture=\"*\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/>"
      "</dependentAssembly></dependency>\n";
  struct Case {
    const char* what;
    std::string body;
    const char* awareness;  // read back from the 2016 namespace
    const char* aware;      // read back from the 2005 namespace
    bool comctl6;
  } cases[] = {
      {"both settings in their own namespaces",
       std::string(comctl6) +
           "<application xmlns=\"urn:schemas-microsoft-com:asm.v3\"><windowsSettings>"
           "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>"
           "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2</dpiAwareness>"
           "</windowsSettings></application>\n",
       "PerMonitorV2", "true/pm", true},
      {"the settings' namespaces swapped",
       "<application xmlns=\"urn:schemas-microsoft-com:asm.v3\"><windowsSettings>"
       "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true/pm</dpiAware>"
       "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">PerMonitorV2</dpiAwareness>"
       "</windowsSettings></application>\n",
       "", "", false},
      {"the settings in the manifest's own namespace",
       "<application xmlns=\"urn:schemas-microsoft-com:asm.v3\"><windowsSettings>"
       "<dpiAware xmlns=\"urn:schemas-microsoft-com:asm.v3\">true/pm</dpiAware>"
       "<dpiAwareness xmlns=\"urn:schemas-microsoft-com:asm.v3\">PerMonitorV2</dpiAwareness>"
       "</windowsSettings></application>\n",
       "", "", false},
  };
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  const std::wstring file = std::wstring(folder) + L"lumivane_manifest_readback.manifest";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = head + c.body + "</assembly>\n";
    FILE* out = _wfopen(file.c_str(), L"wb");
    ASSERT_NE(out, nullptr);
    fwrite(text.data(), 1, text.size(), out);
    fclose(out);
    ActivationContext context(file);
    ASSERT_TRUE(context.ok()) << "error " << context.error();
    EXPECT_EQ(Narrow(Setting(context.get(), kSettings2016, L"dpiAwareness")), c.awareness);
    EXPECT_EQ(Narrow(Setting(context.get(), kSettings2005, L"dpiAware")), c.aware);
    EXPECT_EQ(CommonControlsUnder(context.get()).fromContext, c.comctl6);
  }
  DeleteFileW(file.c_str());
}

}  // namespace
