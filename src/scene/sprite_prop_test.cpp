/*
 * Tests DS_BaseSpriteProp through TestSprites, a subclass that creates no render object.
 * OldSection writes a section in the layout each stored version uses, ReadInto reads it with
 * ReadBase, and Saved writes an item back through Save so round trips can be compared byte for
 * byte. Reading oldest-version data leaves legacy frames, a second image record and durations on
 * the item. ResolveLegacyImages later turns them into links and a texture set through the manager
 * that g_DocResManager points to, which LegacyImagesTest installs. The record list readers are
 * checked separately for appending, reuse of old records and counts longer than the data.
 */
#include "scene/sprite_prop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "scene/doc_res_manager.h"
#include "scene/readers.h"
#include "scene/screen_mapping.h"
#include "scene/stream.h"
#include "support/counting_observer.h"
#include "support/recording_render_device.h"
#include "support/saved_global.h"

namespace {

class TestSprites : public DS_BaseSpriteProp {
 public:
  TestSprites() = default;
  TestSprites(const TestSprites& o) = default;
  DS_ABObj* CreateRenderObject() override { return nullptr; }
};

std::vector<BYTE> Saved(const DS_IOF_Item& item) {
  DS_IOF_W w;
  DS_IOF_Virtual* s = &w;
  // Save takes a non-const item, so the const reference is cast; the result is every byte Save
  // writes.
  const_cast<DS_IOF_Item&>(item).Save(&s);
  return w.TakeBytes();
}

void ReadInto(DS_BaseSpriteProp* item, const std::vector<BYTE>& bytes) {
  ResourceBuffer buf(bytes.data(), bytes.size());
  DS_IOF_R<ResourceBuffer> r(&buf);
  DS_IOF_Virtual* s = &r;
  item->ReadBase(&s);
  // Every test section must be read whole: any leftover byte fails here.
  EXPECT_EQ(buf.Remaining(), 0u);
}

DocResourceRecord Record(INT id, const ds_string& module, const char* bytes, const ds_string& name) {
  DocResourceRecord r(id, module);
  // The length comes from strlen, so the blob stops at the first zero byte and an empty string
  // gives a size-0 blob.
  r.blob.SetBytes(static_cast<INT>(std::char_traits<char>::length(bytes)), bytes);
  r.blob.name = name;
  return r;
}

// A sprite section of any version, laid out as that version stores it, with distinctive values.
std::vector<BYTE> OldSection(DWORD version, UINT clockSpeed, int legacyFrames) {
  DS_IOF_W w;
  DS_IOF_Virtual* s = &w;
  // The class name and version head the section, and the base view control's own section follows
  // before the sprite fields.
  WriteSectionHeader(&s, u"DS_BaseSpriteProp", version);
  TestSprites view;
  view.DS_ViewObjCtrl::SaveBase(&s);
  w.WriteUInt(7);                          // count
  // Only versions below 3 store the clock speed; newer readers leave it at 50.
  if (version < 3) w.WriteUInt(clockSpeed);
  w.WriteUInt(16);                         // size
  w.WriteUInt(40);                         // transparency
  w.WriteInt(1);                           // blend mode
  w.WriteDword(0x000000FF);                // colour
  for (float f : {0.5f, 0.1f, 0.9f, 0.75f, 1.25f}) w.WriteFloat(f);
  // Below version 2 the images are a count of frame records plus one more record; from version 2
  // on they are two name and stamp pairs, basekit.dll with 75, then an empty name with 0.
  if (version < 2) {
    w.WriteDword(static_cast<DWORD>(legacyFrames));
    for (int i = 0; i < legacyFrames; ++i) w.WriteResourceRecord(Record(0, u"", "\x04\x04" "frame", u"frame.png"));
    w.WriteResourceRecord(Record(12, u"basekit.dll", "", u""));
  } else {
    w.WriteString(u"basekit.dll");
    w.WriteInt64(75);
    w.WriteString(u"");
    w.WriteInt64(0);
  }
  w.WriteUInt(2);
  w.WriteFloat(3.5f);
  w.WriteUInt(4);
  w.WriteFloat(12.0f);
  w.WriteBool(true);
  // Version 1 ends with a count of durations and the durations; versions 2 and 3 end here, and
  // each newer version appends one or two ints.
  if (version < 2) {
    w.WriteDword(2);
    w.WriteFloat(0.1f);
    w.WriteFloat(0.2f);
    return w.TakeBytes();
  }
  if (version < 4) return w.TakeBytes();
  w.WriteInt(1);  // module image set
  if (version < 5) return w.TakeBytes();
  w.WriteInt(1);
  w.WriteInt(1);
  if (version < 6) return w.TakeBytes();
  w.WriteInt(1);
  return w.TakeBytes();
}

TEST(SpritePropTest, DefaultsAndDefaultSectionSize) {
  TestSprites item;
  EXPECT_EQ(item.count.GetValue(), 1u);
  EXPECT_EQ(item.transparency.GetResult(), 255);
  EXPECT_EQ(item.colour.GetValue(), 0x00FFFFFFu);
  EXPECT_EQ(item.phaseMax, 1.0f);
  EXPECT_EQ(item.frameCount, 1u);
  // 272 is the byte size Save writes for a default item, so any layout change shows here.
  EXPECT_EQ(Saved(item).size(), 272u);
}

TEST(SpritePropTest, EveryVersionReadsItsOwnLayout) {
  struct Case {
    DWORD version;
    UINT speed;  // the item clock's speed after reading
    int moduleImageSet, flips, refill;
  } cases[] = {
      {2, 25, 0, 0, 0}, {3, 50, 0, 0, 0}, {4, 50, 1, 0, 0},
      {5, 50, 1, 1, 0}, {6, 50, 1, 1, 1}, {9, 50, 1, 1, 1},  // newer versions read as the newest
  };
  // Version 2 keeps the stored speed 25; from version 3 on the speed is not stored and stays 50.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    TestSprites item;
    // Every version is written with speed 25 and no legacy frames, so all the other fields read
    // the same.
    ReadInto(&item, OldSection(c.version, 25, 0));
    EXPECT_EQ(item.speed.GetValue(), c.speed);
    EXPECT_EQ(item.count.GetValue(), 7u);
    EXPECT_EQ(item.size.GetValue(), 16u);
    EXPECT_EQ(item.blendMode.GetValue(), 1);
    EXPECT_EQ(item.colour.GetValue(), 0x000000FFu);
    EXPECT_EQ(item.sizeFactorMax, 1.25f);
    EXPECT_EQ(item.image.GetKey(), DocFileKey(u"basekit.dll", 75));
    EXPECT_EQ(item.frameCount, 4u);
    EXPECT_TRUE(item.animated);
    EXPECT_EQ(item.moduleImageSet, c.moduleImageSet);
    EXPECT_EQ(item.verticalFlip.GetValue(), c.flips);
    EXPECT_EQ(item.horizontalFlip.GetValue(), c.flips);
    EXPECT_EQ(item.refillOnFrameChange.GetValue(), c.refill);
    EXPECT_TRUE(item.legacyFrames.empty());
  }

  // The oldest version: clock speed, legacy frames, second image and durations.
  TestSprites old;
  // Version 1 with two legacy frames keeps its stored speed of 25, and the frames, second record
  // and durations stay on the item unresolved.
  ReadInto(&old, OldSection(1, 25, 2));
  EXPECT_EQ(old.speed.GetValue(), 25u);
  // Speed 25 turns 0.1 seconds into a delta of 0.05, so 50 is the speed at which the delta matches
  // real time.
  old.Advance(0.1f);
  EXPECT_NEAR(old.delta, 0.05f, 1e-6);  // half of real time
  EXPECT_EQ(old.legacyFrames.size(), 2u);
  EXPECT_EQ(old.legacyFrames.front().blob.name, u"frame.png");
  EXPECT_EQ(old.legacySecondImage.resourceId, 12);
  EXPECT_EQ(old.legacyDurations, (std::vector<float>{0.1f, 0.2f}));
  // Version 1 stores no name and stamp pair, so the image link stays empty until
  // ResolveLegacyImages.
  EXPECT_TRUE(old.image.GetName().empty());
  EXPECT_EQ(old.moduleImageSet, 0);
}

TEST(SpritePropTest, OnlyTheTransparencyIsAnnouncedOnRead) {
  TestSprites item;
  CountingObserver onAlpha, onImage, onCount;
  item.transparency.AddObserver(&onAlpha);
  item.image.AddObserver(&onImage);
  item.count.AddObserver(&onCount);
  // Version 6 stores transparency 40, which moves the result off the default 255, so its observer
  // hears once; the image and count change too but stay silent.
  ReadInto(&item, OldSection(6, 0, 0));
  EXPECT_EQ(item.transparency.GetResult(), 153);  // 255 - 2.55 * 40
  EXPECT_EQ(onAlpha.calls, 1);
  EXPECT_EQ(onImage.calls, 0);
  EXPECT_EQ(onCount.calls, 0);
  ReadInto(&item, OldSection(6, 0, 0));
  EXPECT_EQ(onAlpha.calls, 1);  // the same value again: nobody told
  item.transparency.RemoveObserver(&onAlpha);
  item.image.RemoveObserver(&onImage);
  item.count.RemoveObserver(&onCount);
}

TEST(SpritePropTest, SectionRoundTripsAndCopiesCarryEveryField) {
  TestSprites item;
  ReadInto(&item, OldSection(6, 0, 0));
  // Raw sets the key directly; the legacy fields are filled by hand so the round trip and the copy
  // cover more than a plain read gives.
  item.secondImage.Raw() = DocFileKey(u"C:\\second.png", 99);
  item.legacyDurations = {0.5f};
  item.legacyFrames.push_back(Record(0, u"", "xy", u"f.png"));
  const std::vector<BYTE> bytes = Saved(item);
  TestSprites back;
  ReadInto(&back, bytes);
  EXPECT_EQ(Saved(back), bytes);

  // The copy carries the values and legacy data but starts with an empty undo history.
  TestSprites copy(item);
  EXPECT_EQ(Saved(copy), bytes);
  EXPECT_EQ(copy.transparency.GetResult(), 153);
  EXPECT_EQ(copy.count.UndoControl().History().Size(), 0u);
  EXPECT_EQ(copy.secondImage.GetKey(), item.secondImage.GetKey());
  ASSERT_EQ(copy.legacyFrames.size(), 1u);
  EXPECT_NE(copy.legacyFrames.front().blob.Data(), item.legacyFrames.front().blob.Data());  // deep
  EXPECT_EQ(copy.legacyDurations, item.legacyDurations);
}

TEST(SpritePropTest, NextFrameWrapsAtTheFrameCount) {
  struct Case {
    UINT frames, i, next;
  } cases[] = {{4, 3, 0}, {4, 1, 2}, {1, 0, 0}, {1, 5, 0}, {0, 7, 0}};
  for (const Case& c : cases) {
    TestSprites item;
    item.frameCount = c.frames;
    EXPECT_EQ(item.NextFrame(c.i), c.next) << c.frames << " " << c.i;
  }
}

TEST(SpritePropTest, RecordListsReadFreshRecordsAndStopAtTheEnd) {
  DS_IOF_W w;
  // The stream holds a one-record list, then a list claiming 0xFFFFFFFF records with just one
  // record behind it.
  w.WriteDword(1);
  w.WriteResourceRecord(Record(3, u"m.dll", "", u"empty"));
  w.WriteDword(0xFFFFFFFFu);  // a count far beyond the bytes that follow
  w.WriteResourceRecord(Record(4, u"m.dll", "abc", u"one"));
  ResourceBuffer buf(w.Bytes().data(), w.Bytes().size());
  DS_IOF_R<ResourceBuffer> r(&buf);
  DS_IOF_Virtual* s = &r;

  std::list<DocResourceRecord> list;
  list.push_back(Record(1, u"kept.dll", "old", u"kept"));
  ReadDocResourceRecordList(&s, &list);
  ASSERT_EQ(list.size(), 2u);  // appended
  // A record read over one that held bytes keeps none of them.
  DocResourceRecord& target = list.front();
  // Skipping the 4-byte DWORD count puts this reader at the first record.
  ResourceBuffer again(w.Bytes().data() + 4, w.Bytes().size() - 4);
  DS_IOF_R<ResourceBuffer> r2(&again);
  DS_IOF_Virtual* s2 = &r2;
  ReadDocResourceRecord(&s2, &target);
  EXPECT_EQ(target.blob.Size(), 0);
  EXPECT_EQ(target.blob.Data(), nullptr);
  EXPECT_EQ(target.blob.name, u"empty");
  EXPECT_EQ(target.resourceId, 3);

  std::list<DocResourceRecord> huge;
  // The oversized count reads the one record present and then throws at the end of the data; that
  // record stays in the list.
  EXPECT_THROW(ReadDocResourceRecordList(&s, &huge), DocFormatError);
  EXPECT_EQ(huge.size(), 1u);
}

// Oldest-version image data turns into links through the document's resource manager.
class LegacyImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets a fresh manager, which g_DocResManager points to while it runs.
    manager_.reset(new DS_DocResManager);
    g_DocResManager = manager_.get();
  }
  lumi_test::RecordingRenderDevice device_;
  lumi_test::SavedGlobal<DS_DocResManager*> savedManager_{g_DocResManager};
  std::unique_ptr<DS_DocResManager> manager_;
};

TEST_F(LegacyImagesTest, FramesBecomeOneImageSetAndTheSecondImageItsLink) {
  TestSprites item;
  ReadInto(&item, OldSection(1, 50, 2));
  // The resolved image takes the next counter value as its stamp, so the counter is read first.
  const int n = g_FileLinkCounter;
  item.ResolveLegacyImages();
  // The two frames become one image set keyed by the first frame's name, frame.png, and that
  // stamp; the second record gives basekit.dll with id 12.
  EXPECT_EQ(item.image.GetKey(), DocFileKey(u"frame.png", n));
  EXPECT_EQ(item.secondImage.GetKey(), DocFileKey(u"basekit.dll", 12));
  EXPECT_EQ(manager_->Maps().textureSets[item.image.GetKey()].frames.size(), 2u);
  EXPECT_TRUE(item.legacyFrames.empty());
  EXPECT_TRUE(item.legacyDurations.empty());
  EXPECT_EQ(item.legacySecondImage.resourceId, 12);  // the second image's record stays
}

TEST_F(LegacyImagesTest, NothingToResolveLeavesTheLinks) {
  // An item that names its image keeps it even when legacy data is present.
  TestSprites named;
  ReadInto(&named, OldSection(6, 0, 0));
  named.legacyFrames.push_back(Record(0, u"", "\x04\x04" "x", u"x.png"));
  named.ResolveLegacyImages();
  EXPECT_EQ(named.image.GetKey(), DocFileKey(u"basekit.dll", 75));
  EXPECT_EQ(named.legacyFrames.size(), 1u);

  // An oldest-version item without frames, and a newer one with an empty image name, keep empty links.
  TestSprites noFrames;
  ReadInto(&noFrames, OldSection(1, 50, 0));
  noFrames.ResolveLegacyImages();
  EXPECT_TRUE(noFrames.image.GetName().empty());
  EXPECT_EQ(noFrames.secondImage.GetKey(), DocFileKey(u"basekit.dll", 12));

  TestSprites unnamed;
  unnamed.ResolveLegacyImages();
  EXPECT_TRUE(unnamed.image.GetName().empty());
  EXPECT_TRUE(unnamed.secondImage.GetName().empty());
  // Resolving nothing registers no texture set under the empty key.
  EXPECT_TRUE(manager_->Maps().textureSets.count(DocFileKey()) == 0);
}

TEST_F(LegacyImagesTest, SavingRegistersBothImagesWithTheDocument) {
  TestSprites item;
  item.image.Raw() = DocFileKey(u"basekit.dll", 75);
  item.secondImage.Raw() = DocFileKey(u"basekit.dll", 76);
  // Only the first image has resource data, yet both keys reach savedImages, the first with its
  // one record.
  manager_->Maps().resourceData[item.image.GetKey()].push_back(Record(75, u"basekit.dll", "ab", u""));
  Saved(item);
  const auto& saved = manager_->Maps().savedImages;
  ASSERT_EQ(saved.count(item.image.GetKey()), 1u);
  EXPECT_EQ(saved.at(item.image.GetKey()).size(), 1u);
  EXPECT_EQ(saved.count(item.secondImage.GetKey()), 1u);
}

}  // namespace
