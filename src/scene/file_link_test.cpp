/*
 * Exercises DS_FileLink3 and the link types built on it: how a link gets its name and stamp from a
 * module id, a resource record or a file's last write time, how keys order, how extensions are
 * taken, and how links go to and from a stream. ReadFileLink replaces a DS_ImageFileLink's key
 * without telling observers or moving its undo snapshot. Change and the undo object's Undo and
 * Redo do notify. Links built from records without an id share the global g_FileLinkCounter, so
 * tests read it first and compare offsets from it.
 */
#include "scene/file_link.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "scene/doc_res_manager.h"
#include "scene/stream.h"
#include "support/counting_observer.h"
#include "support/saved_global.h"

#ifdef _WIN32
#include <sys/utime.h>
#else
#include <utime.h>
#endif

namespace {

TEST(FileLinkTest, KeysFromModulesAndRecords) {
  // With equal names, the lower stamp orders first: 75 before 76.
  DS_FileLink3 a(75, u"basekit.dll"), b(76, u"basekit.dll");
  EXPECT_NE(a.GetKey(), b.GetKey());
  EXPECT_TRUE(a.GetKey() < b.GetKey());
  // A proper prefix sorts first whatever the stamps.
  EXPECT_TRUE(DS_FileLink3(900, u"base").GetKey() < DS_FileLink3(1, u"basekit.dll").GetKey());

  EXPECT_EQ(DS_FileLink3(-2, u"m.dll").GetStamp(), -2);  // an id is sign-extended

  // The blob name is set so the test can show that a record with a module id takes the module
  // name, not the blob name.
  DocResourceRecord moduleRecord(-2, u"m.dll");
  moduleRecord.blob.name = u"ignored";
  DS_FileLink3 fromModule(moduleRecord);
  EXPECT_EQ(fromModule.GetName(), u"m.dll");
  EXPECT_EQ(fromModule.GetStamp(), 0xFFFFFFFELL);  // a record's id is widened without sign

  // A default record has no id, so its link takes the blob name as its path and draws its stamp
  // from g_FileLinkCounter.
  DocResourceRecord fileRecord;
  fileRecord.blob.name = u"C:\\pics\\a.png";
  // Other tests may already have moved the counter, so its value is read here; each link built
  // next takes the following number, and two links move it by two.
  const int n = g_FileLinkCounter;
  DS_FileLink3 first(fileRecord), second(fileRecord);
  EXPECT_EQ(first.GetName(), u"C:\\pics\\a.png");
  EXPECT_EQ(first.GetStamp(), n);
  EXPECT_EQ(second.GetStamp(), n + 1);
  EXPECT_EQ(g_FileLinkCounter, n + 2);
  EXPECT_EQ(DS_FileLink3(moduleRecord).GetStamp(), 0xFFFFFFFELL);
  EXPECT_EQ(g_FileLinkCounter, n + 2);  // records with an id take no number
}

TEST(FileLinkTest, PathKeysCarryTheLastWriteTime) {
  const std::string path = ::testing::TempDir() + "lumi_file_link_stamp.txt";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("x", f);
  std::fclose(f);
  // A fixed modification time lets the stamp be compared exactly; utime also takes the access
  // time.
  struct utimbuf times;
  times.actime = 1000000000;
  times.modtime = 1234567890;
  ASSERT_EQ(utime(path.c_str(), &times), 0);

  // Each char becomes one 16-bit unit, so only an ASCII path carries over unchanged.
  ds_string wide(path.begin(), path.end());
  DS_FileLink3 link(wide);
  EXPECT_EQ(link.GetName(), wide);
  EXPECT_EQ(link.GetStamp(), 1234567890);
  std::remove(path.c_str());

  // Once the file is removed the same path gives stamp 0, and so does an empty name.
  DS_FileLink3 missing(wide);
  EXPECT_EQ(missing.GetStamp(), 0);
  EXPECT_EQ(DS_FileLink3(ds_string()).GetStamp(), 0);
}

TEST(FileLinkTest, ExtensionFromTheLastDotInLowerCase) {
  struct Case {
    const char16_t* name;
    const char16_t* extension;
  } cases[] = {
      {u"basekit.dll", u".dll"},
      {u"BASEKIT.DLL", u".dll"},
      {u"noext", u""},
      {u"", u""},
      {u"C:\\dir.v2\\File", u".v2\\file"},  // the only dot lies in a folder name
      {u"a.b.PnG", u".png"},
      {u"x.\u00C9\u0130\uFFFF", u".\u00C9\u0130\uFFFF"},  // only ASCII letters are lowered
  };
  for (const Case& c : cases) {
    // out starts non-empty, so the cases with an empty extension show that the result replaces its
    // contents rather than adding to them.
    ds_string out = u"stale";
    // Stamp 0 on every key, so only the name decides the extension.
    DS_FileLink3 link(DocFileKey(c.name, 0));
    EXPECT_EQ(*link.GetExtension(&out), ds_string(c.extension));
  }
}

TEST(FileLinkTest, ReadAndWriteNameAndStampWithoutNotifying) {
  DS_IOF_W w;
  DS_IOF_Virtual* ws = &w;
  // A module link, then one with an empty name and a negative stamp, are written in order and read
  // back in that order.
  WriteFileLink(&ws, DS_FileLink3(75, u"basekit.dll"));
  WriteFileLink(&ws, DS_FileLink3(DocFileKey(u"", -7)));

  // The link starts with another key, so both reads visibly replace it.
  DS_ImageFileLink link(DS_FileLink3(DocFileKey(u"old.png", 5)));
  CountingObserver c;
  link.AddObserver(&c);
  // The reader covers exactly the written bytes, so after two links nothing is left and a third
  // read runs past the end.
  ResourceBuffer buf(w.Bytes().data(), w.Bytes().size());
  DS_IOF_R<ResourceBuffer> r(&buf);
  DS_IOF_Virtual* rs = &r;
  ReadFileLink(&rs, &link);
  EXPECT_EQ(link.GetKey(), DocFileKey(u"basekit.dll", 75));
  ReadFileLink(&rs, &link);  // a stored empty name empties the name
  EXPECT_EQ(link.GetKey(), DocFileKey(u"", -7));
  // Neither the counting observer nor the undo snapshot sees the reads: the snapshot still holds
  // old.png with stamp 5.
  EXPECT_EQ(c.calls, 0);
  EXPECT_EQ(link.UndoControl().Snapshot(), DocFileKey(u"old.png", 5));
  EXPECT_EQ(buf.Remaining(), 0u);
  EXPECT_THROW(ReadFileLink(&rs, &link), DocFormatError);
  link.RemoveObserver(&c);
}

TEST(FileLinkTest, WritingALinkKeepsItsDataWithTheDocument) {
  DS_DocResManager manager;
  // WriteFileLink finds the link's data through g_DocResManager, which is pointed at this manager
  // here.
  lumi_test::SavedGlobal<DS_DocResManager*> current(g_DocResManager, &manager);
  DocResourceMaps& maps = manager.Maps();
  const DocFileKey key(u"fx.dll", 9);
  DocResourceRecord record(9, u"fx.dll");
  const BYTE bytes[] = {1, 2, 3};
  record.blob.SetBytes(3, bytes);
  // The record is filed under the very key the link carries, fx.dll with stamp 9, so writing the
  // link can copy it into savedData.
  maps.resourceData[key].push_back(record);

  DS_IOF_W w;
  DS_IOF_Virtual* ws = &w;
  WriteFileLink(&ws, DS_HLSLEffectFile(9, u"fx.dll"));
  ASSERT_EQ(maps.savedData[key].size(), 1u);
  EXPECT_EQ(maps.savedData[key][0].blob.Size(), 3);
  WriteFileLink(&ws, DS_HLSLEffectFile(DocFileKey(u"", 9)));  // an empty link keeps nothing
  EXPECT_EQ(maps.savedData.size(), 1u);
}

TEST(ImageFileLinkTest, UndoControlComesFirstAndFollowsTheKey) {
  DS_ImageFileLink link(75, u"basekit.dll");
  // A fresh link's one observer is its own undo control, and the snapshot starts equal to the key
  // with an empty history.
  ASSERT_EQ(link.Observers().size(), 1u);
  EXPECT_EQ(link.Observers()[0], &link.UndoControl());
  EXPECT_EQ(link.UndoControl().Snapshot(), link.GetKey());
  EXPECT_EQ(link.UndoControl().History().Size(), 0u);

  CountingObserver c;
  link.AddObserver(&c);
  // The copy takes the key but not the outside observer: it has only its own undo control.
  DS_ImageFileLink copy(link);
  EXPECT_EQ(copy.GetKey(), link.GetKey());
  EXPECT_EQ(copy.Observers().size(), 1u);

  DS_ImageFileLink assigned;
  assigned = link;
  // Assignment also moves the target's snapshot to the new key, and neither the copy nor the
  // assignment calls the observer on the source.
  EXPECT_EQ(assigned.UndoControl().Snapshot(), DocFileKey(u"basekit.dll", 75));
  EXPECT_EQ(c.calls, 0);

  // Change with the same key returns false and tells nobody; a different key notifies once and
  // moves the snapshot.
  EXPECT_FALSE(link.Change(DocFileKey(u"basekit.dll", 75)));
  EXPECT_TRUE(link.Change(DocFileKey(u"basekit.dll", 76)));
  EXPECT_EQ(c.calls, 1);
  EXPECT_EQ(link.UndoControl().Snapshot(), DocFileKey(u"basekit.dll", 76));
  link.RemoveObserver(&c);
}

TEST(ImageFileLinkTest, UndoAndRedoAlwaysWriteAndNotify) {
  const DocFileKey k1(u"a.png", 1), k2(u"b.png", 2);
  DS_ImageFileLink link{DS_FileLink3(k1)};
  CountingObserver c;
  link.AddObserver(&c);
  DS_ImageFileLink::UndoImage& u = link.UndoControl();

  // Storing before the change makes k1 the key Undo goes back to.
  u.Store();
  link.Change(k2);
  // Reset so only the undo and redo calls are counted.
  c.calls = 0;
  u.Undo();
  EXPECT_EQ(link.GetKey(), k1);
  EXPECT_EQ(c.calls, 1);
  // The undo control, not the link, is reported as the sender.
  EXPECT_EQ(c.lastSender, &u);
  u.Redo();
  EXPECT_EQ(link.GetKey(), k2);
  EXPECT_EQ(c.calls, 2);
  // Nothing left to redo: the key is written back and announced all the same.
  u.Redo();
  EXPECT_EQ(link.GetKey(), k2);
  EXPECT_EQ(c.calls, 3);

  // The history is bounded like every other.
  for (int i = 0; i < 25; ++i) {
    u.Store();
    link.Change(DocFileKey(u"n.png", i + 10));
  }
  // Twenty-five stores leave 20 entries.
  EXPECT_EQ(u.History().Size(), 20u);
  link.RemoveObserver(&c);
}

TEST(ImageFileLinkTest, DestroyingALinkDetachesItsOtherObservers) {
  // An observer that only counts Detach calls.
  struct Detached : MediaControl {
    int detaches = 0;
    void OnChanged(MediaControl*) override {}
    void Detach() override { ++detaches; }
  } d;
  {
    // Destroying the link at the end of this block calls Detach on the observer added here exactly
    // once.
    DS_ImageFileLink link;
    link.AddObserver(&d);
  }
  EXPECT_EQ(d.detaches, 1);
}

}  // namespace
