/*
 * Tests LoadSceneDocument by embedding byte images of a scene document in fake module resources
 * and loading them. SetUp installs ReadTestRoot and DestroyTestRoot as the scene root reader, and
 * Document writes the layout the loader expects: a header string, a root section of test items,
 * then a resource manager section. TearDown deletes the manager a load left in g_DocResManager and
 * checks that no root and no texture outlived the test. Failure cases compare g_DocResManager with
 * its earlier value to show that a failed load leaves it as it was.
 */
#include "scene/scene_document.h"

#include <gtest/gtest.h>

#include "scene/doc_res_manager.h"
#include "scene/readers.h"
#include "support/fake_module_resources.h"
#include "support/recording_render_device.h"
#include "support/saved_global.h"

namespace {

// A stand-in scene root: its section holds a count and that many scene items of a test class, read by
// name through a registry like the real slide show's.
struct TestItem {
  virtual ~TestItem() {}
  INT value = 0;
  // Reads the single int Document writes after each item's section header; the unique_ptr frees
  // the item if that read throws.
  static TestItem* CreateAndRead(DS_IOF_Virtual** s, DWORD) {
    std::unique_ptr<TestItem> item(new TestItem);
    (*s)->ReadInt(&item->value);
    return item.release();
  }
};

// The static initializer of filled registers TestItem once, on the first call, before any lookup
// uses the registry.
ReaderRegistry<TestItem>& TestItems() {
  static ReaderRegistry<TestItem> registry;
  static bool filled = RegisterClassReader<TestItem>(registry, u"TestItem");
  (void)filled;
  return registry;
}

// Counts live TestRoot objects, so TearDown can check that every loaded or half-loaded root was
// destroyed.
int g_liveRoots = 0;

struct TestRoot {
  TestRoot() { ++g_liveRoots; }
  ~TestRoot() { --g_liveRoots; }
  DWORD version = 0;
  std::vector<std::unique_ptr<TestItem>> items;
};

// Reads the section version, a DWORD count, then that many registry items; if a read throws
// partway, the unique_ptrs free the root and the items already read.
DS_SlideShow_Light* ReadTestRoot(DS_IOF_Virtual** s) {
  std::unique_ptr<TestRoot> root(new TestRoot);
  root->version = ReadSectionHeader(s);
  DWORD n = 0;
  (*s)->ReadDword(&n);
  for (DWORD i = 0; i < n; ++i) root->items.emplace_back(CreateFromRegistry(TestItems(), s));
  // The loader passes roots only as DS_SlideShow_Light pointers, so the TestRoot is cast here and
  // cast back in DestroyTestRoot and AsTest.
  return reinterpret_cast<DS_SlideShow_Light*>(root.release());
}

void DestroyTestRoot(DS_SlideShow_Light* root) { delete reinterpret_cast<TestRoot*>(root); }

TestRoot* AsTest(DS_SlideShow_Light* root) { return reinterpret_cast<TestRoot*>(root); }

// header, a root with the given item class names, a manager section of the given version with one
// stored data entry, then a trailing int.
std::vector<BYTE> Document(const ds_string& header, const std::vector<ds_string>& items, DWORD managerVersion) {
  DS_IOF_W w;
  DS_IOF_Virtual* s = &w;
  w.WriteString(header);
  WriteSectionHeader(&s, u"DS_SlideShow_Light", 1);
  w.WriteDword(static_cast<DWORD>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    WriteSectionHeader(&s, items[i], 1);
    w.WriteInt(static_cast<INT>(i) + 10);
  }
  WriteSectionHeader(&s, u"DS_DocResManager", managerVersion);
  // With version 3 this body yields one savedData entry keyed leaf.x with stamp 0; with version 1
  // the reader stops before that map.
  w.WriteDword(0);
  w.WriteDword(0);
  w.WriteDword(1);
  w.WriteString(u"leaf.x");
  w.WriteInt64(0);
  WriteRecordVector(&s, {DocResourceRecord()});
  w.WriteDword(0);
  // This int lies after the manager section, so a load must succeed without reading it.
  w.WriteInt(0x12345678);
  return w.TakeBytes();
}

class SceneDocumentTest : public testing::Test {
 protected:
  void SetUp() override {
    SetSceneRootReader({ReadTestRoot, DestroyTestRoot});
    // Each test starts with no manager, so a successful load visibly creates one.
    g_DocResManager = nullptr;
  }
  void TearDown() override {
    delete g_DocResManager;
    g_DocResManager = nullptr;
    // Clearing the reader keeps the test root functions out of later tests.
    SetSceneRootReader({nullptr, nullptr});
    EXPECT_EQ(g_liveRoots, 0);
    EXPECT_EQ(device.LiveTextures(), 0);
  }
  void Embed(std::vector<BYTE> bytes) { modules.AddDds(nullptr, kSceneDocumentId, std::move(bytes)); }

  FakeModuleResources modules;
  lumi_test::RecordingRenderDevice device;
  lumi_test::SavedGlobal<DS_DocResManager*> savedManager_{g_DocResManager};
};

TEST_F(SceneDocumentTest, LoadsRootThenManagerWhateverTheHeader) {
  // An empty header and unrelated text load like the usual one, so the header string is read but
  // not checked.
  for (const char16_t* header : {u"KTF v 4.0.0", u"something else", u""}) {
    SCOPED_TRACE(testing::PrintToString(ds_string(header)));
    Embed(Document(header, {u"TestItem", u"TestItem"}, 3));
    std::unique_ptr<TestRoot> root(AsTest(LoadSceneDocument()));
    ASSERT_TRUE(root);
    ASSERT_EQ(root->items.size(), 2u);
    // Document numbers items from 10, so the second item reads 11.
    EXPECT_EQ(root->items[1]->value, 11);
    ASSERT_NE(g_DocResManager, nullptr);
    EXPECT_EQ(g_DocResManager->Maps().savedData.size(), 1u);
    // Each load sets a new manager, so the previous one is deleted before the next iteration.
    delete g_DocResManager;
    g_DocResManager = nullptr;
  }
}

TEST_F(SceneDocumentTest, ManagerVersionReachesItsReader) {
  // A version-1 manager section stops after the frame times: its data map is not read.
  Embed(Document(u"KTF v 4.0.0", {}, 1));
  std::unique_ptr<TestRoot> root(AsTest(LoadSceneDocument()));
  ASSERT_NE(g_DocResManager, nullptr);
  EXPECT_TRUE(g_DocResManager->Maps().savedData.empty());
}

TEST_F(SceneDocumentTest, MissingOrEmptyDocumentThrowsTheDocumentError) {
  // The address of modules gives a non-null value that is only compared, to show that a failed
  // load leaves g_DocResManager as it was.
  DS_DocResManager* before = reinterpret_cast<DS_DocResManager*>(&modules);
  lumi_test::SavedGlobal<DS_DocResManager*> standIn(g_DocResManager, before);
  try {
    LoadSceneDocument();
    ADD_FAILURE() << "no document loaded";
  } catch (unsigned int e) {
    EXPECT_EQ(e, kNoSceneDocument);
  }
  Embed({});
  EXPECT_THROW(LoadSceneDocument(), unsigned int);
  EXPECT_EQ(g_DocResManager, before);
}

TEST_F(SceneDocumentTest, DamagedDocumentsFailTheWholeLoad) {
  DS_DocResManager* before = reinterpret_cast<DS_DocResManager*>(&modules);
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
  } cases[] = {
      {"header cut short", {0xFF, 0xFE, 0xFF}},
      {"header only", Document(u"KTF", {}, 3)},
      {"unknown item class", Document(u"KTF", {u"TestItem", u"NoSuchItem"}, 3)},
      {"item class in other letter case", Document(u"KTF", {u"testitem"}, 3)},
  };
  // Only the header string is kept: KTF takes 6 bytes as three 16-bit units, and the 4 bytes come
  // before them in the stream.
  cases[1].bytes.resize(4 + 6);
  {
    lumi_test::SavedGlobal<DS_DocResManager*> standIn(g_DocResManager);
    for (Case& c : cases) {
      SCOPED_TRACE(c.name);
      Embed(c.bytes);
      // Reset ahead of each load, so an unchanged value after the throw shows the load did not
      // replace it.
      g_DocResManager = before;
      EXPECT_THROW(LoadSceneDocument(), DocFormatError);
      EXPECT_EQ(g_DocResManager, before);
      // A root read before the failure must already be destroyed.
      EXPECT_EQ(g_liveRoots, 0);
    }
  }

  // Cut anywhere before the end of the manager section: a format error, nothing kept.
  std::vector<BYTE> full = Document(u"KTF v 4.0.0", {u"TestItem"}, 3);
  // Dropping the trailing int puts every cut below inside the root or manager section.
  full.resize(full.size() - 4);
  // Cuts run from 1 byte to one byte short of the section end; g_DocResManager stays null because
  // SetUp cleared it and no failed load sets it.
  for (size_t cut = 1; cut < full.size(); ++cut) {
    Embed(std::vector<BYTE>(full.begin(), full.begin() + cut));
    EXPECT_THROW(LoadSceneDocument(), DocFormatError) << "cut at " << cut;
    EXPECT_EQ(g_DocResManager, nullptr);
  }
}

TEST_F(SceneDocumentTest, NoRootReaderIsAFormatError) {
  // With no root reader, a complete document still fails as a format error.
  SetSceneRootReader({nullptr, nullptr});
  Embed(Document(u"KTF v 4.0.0", {}, 3));
  EXPECT_THROW(LoadSceneDocument(), DocFormatError);
}

}  // namespace
