// The stored portrait: replaced through a temporary file, so a process killed at any moment of
// the write leaves the old or the new portrait, never a damaged one.
#include <gtest/gtest.h>

#include <csignal>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

#include "../platform/core_temp_dir.h"
#include "profile/picture_loader.h"
#include "profile/portrait_file.h"
#include "profile_test_images.h"

namespace {

std::vector<std::string> FolderNames(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    out.push_back(e.path().filename().string());
  return out;
}

TEST(PortraitFileTest, ReplacesTheFileAndLeavesNothingBeside) {
  CoreTempDir dir;
  const auto file = PortraitFile(dir.path());
  EXPECT_EQ(file.filename(), "playerPhoto");
  ASSERT_TRUE(WritePortrait(file, PatternImage(256, 256, 1)).ok());
  ASSERT_TRUE(WritePortrait(file, PatternImage(256, 256, 2)).ok());
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"playerPhoto"});
  auto back = LoadPicture(file);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->pixels, PatternImage(256, 256, 2).pixels);
}

TEST(PortraitFileTest, AFailedReplaceSaysSoAndLeavesNoTemporary) {
  CoreTempDir dir;
  // A folder where the portrait should be: the rename over it fails.
  const auto file = PortraitFile(dir.path());
  std::filesystem::create_directories(file / "inside");
  auto written = WritePortrait(file, PatternImage(256, 256, 2));
  EXPECT_FALSE(written.ok());
  EXPECT_NE(written.error().find("cannot replace"), std::string::npos) << written.error();
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"playerPhoto"});
  EXPECT_TRUE(std::filesystem::is_directory(file / "inside"));
}

TEST(PortraitFileTest, AWriteIntoAMissingFolderFails) {
  CoreTempDir dir;
  auto written = WriteFileAtomically(dir / "no/such/playerPhoto", std::vector<std::uint8_t>{1});
  EXPECT_FALSE(written.ok());
  EXPECT_FALSE(written.error().empty());
}

TEST(PortraitFileTest, KillDuringTheWriteLeavesTheOldOrTheNewPortrait) {
  CoreTempDir dir;
  const auto file = PortraitFile(dir.path());
  const RgbaImage a = PatternImage(256, 256, 1);
  const RgbaImage b = PatternImage(256, 256, 2);
  ASSERT_TRUE(WritePortrait(file, a).ok());
  // Warm up the encoder here so the child spends its time writing.
  ASSERT_TRUE(EncodePng(b).ok());

  std::mt19937 random(7);
  for (int round = 0; round < 12; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) WritePortrait(file, i % 2 ? a : b);
    }
    usleep(2000 + random() % 20000);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    auto back = LoadPicture(file);
    ASSERT_TRUE(back.ok()) << "round " << round << ": " << back.error();
    EXPECT_TRUE(back->pixels == a.pixels || back->pixels == b.pixels) << "round " << round;
    // What a killed write left beside the portrait goes when it is next read.
    RemoveStaleTemporaries(file);
    EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"playerPhoto"});
  }
}

TEST(PortraitFileTest, TheDefaultPortraitIsAFullOpaqueSquare) {
  const RgbaImage p = DefaultPortrait();
  ASSERT_EQ(p.width, 256);
  ASSERT_EQ(p.height, 256);
  EXPECT_EQ(p.At(0, 0)[3], 255);
  // The gold figure stands out from the dark panel.
  EXPECT_GT(p.At(128, 100)[0], 150);
  EXPECT_LT(p.At(20, 40)[0], 60);
}

}  // namespace
