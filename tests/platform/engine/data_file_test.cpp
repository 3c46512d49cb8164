#include "engine/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/testing.h"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Restores the umask a test widened, so no later test creates files under it.
struct UmaskScope {
    explicit UmaskScope(mode_t mask) : old(::umask(mask)) {}
    ~UmaskScope() { ::umask(old); }
    mode_t old;
};

class DataFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        target = dir.path() + "/outside.txt";
        std::ofstream(target) << "the user's own file\n";
        ::chmod(target.c_str(), 0644);
        ASSERT_EQ(::symlink(target.c_str(), (dir.path() + "/link").c_str()), 0);
        ASSERT_EQ(::mkfifo((dir.path() + "/fifo").c_str(), 0600), 0);
        ASSERT_EQ(::mkdir((dir.path() + "/folder").c_str(), 0700), 0);
    }
    engine::testing::TempDirectory dir{"data-file"};
    std::string target;
};

// Nothing that is not a regular file of ours is read, written, replaced or chmodded, and each
// refusal names the path and what stands there, at once (a FIFO would block an open).
TEST_F(DataFileTest, WhatIsNotARegularFileIsRefusedAndLeftAsItWas) {
    struct Case {
        const char* name;
        const char* kind;
    };
    for (const Case c :
         {Case{"link", "a symbolic link"}, Case{"fifo", "a FIFO"}, Case{"folder", "a folder"}}) {
        const std::string path = dir.path() + "/" + c.name;
        const std::string refusal = path + " is " + c.kind + ", not a regular file";
        std::string error;
        EXPECT_FALSE(engine::readDataFile(path, 1024, error)) << c.name;
        EXPECT_EQ(error, refusal);
        error.clear();
        EXPECT_FALSE(engine::appendDataFile(path, "line\n", error)) << c.name;
        EXPECT_EQ(error, refusal);
        error.clear();
        EXPECT_FALSE(engine::writeFileAtomically(path, "new", error)) << c.name;
        EXPECT_EQ(error, refusal);
        EXPECT_EQ(engine::dataFileKind(path), c.kind);
    }
    std::string error;
    EXPECT_FALSE(engine::readDataFile("/dev/zero", 1024, error));
    EXPECT_EQ(error, "/dev/zero is a device, not a regular file");
    EXPECT_EQ(slurp(target), "the user's own file\n");
    EXPECT_EQ(modeOf(target), 0644u);
    // No temporary file was left beside any of them.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 4);
}

// A backup that links unchanged files (cp -al, rsnapshot) gives each file of the folder a second
// name; the app goes on reading and writing its own files then.
TEST_F(DataFileTest, AFileWithASecondNameIsStillTheAppsOwn) {
    const std::string path = dir.path() + "/analytics.log";
    std::ofstream(path) << "a\n";
    ASSERT_EQ(::link(path.c_str(), (dir.path() + "/backup.log").c_str()), 0);
    std::string error;
    EXPECT_EQ(engine::dataFileKind(path), "a regular file");
    EXPECT_TRUE(engine::appendDataFile(path, "b\n", error)) << error;
    EXPECT_EQ(engine::readDataFile(path, 1024, error).value_or("?"), "a\nb\n");
}

TEST_F(DataFileTest, ReadsUpToTheCapAndTellsAMissingFileFromAnError) {
    const std::string path = dir.path() + "/settings.json";
    std::string error = "stale";
    EXPECT_FALSE(engine::readDataFile(path, 8, error));
    EXPECT_EQ(error, "");
    std::ofstream(path) << "12345678";
    EXPECT_EQ(engine::readDataFile(path, 8, error).value_or("?"), "12345678");
    std::ofstream(path, std::ios::app) << "9";
    EXPECT_FALSE(engine::readDataFile(path, 8, error));
    EXPECT_EQ(error, path + " is larger than 8 bytes");
}

TEST_F(DataFileTest, NewFilesAndFoldersArePrivateWhateverTheUmask) {
    UmaskScope wide(0);
    std::string error;
    const std::string log = dir.path() + "/analytics.log";
    ASSERT_TRUE(engine::appendDataFile(log, "a\n", error)) << error;
    ASSERT_TRUE(engine::appendDataFile(log, "b\n", error)) << error;
    EXPECT_EQ(slurp(log), "a\nb\n");
    EXPECT_EQ(modeOf(log), 0600u);

    const std::string json = dir.path() + "/alarm.json";
    ASSERT_TRUE(engine::writeFileAtomically(json, "{}", error)) << error;
    EXPECT_EQ(modeOf(json), 0600u);
    ASSERT_TRUE(engine::writeFileAtomically(json, "{\"a\":1}", error, 0644)) << error;
    EXPECT_EQ(slurp(json), "{\"a\":1}");
    EXPECT_EQ(modeOf(json), 0644u);

    bool tightened = true;
    const std::string made = dir.path() + "/new/data";
    ASSERT_TRUE(engine::makePrivateFolder(made, tightened, error)) << error;
    EXPECT_FALSE(tightened);
    EXPECT_EQ(modeOf(made), 0700u);
    EXPECT_EQ(modeOf(dir.path() + "/new"), 0700u);

    // A folder of the user's with a looser mode is tightened, and says so once.
    ::chmod(made.c_str(), 0755);
    ASSERT_TRUE(engine::makePrivateFolder(made + "/", tightened, error)) << error;
    EXPECT_TRUE(tightened);
    EXPECT_EQ(modeOf(made), 0700u);
    ASSERT_TRUE(engine::makePrivateFolder(made, tightened, error)) << error;
    EXPECT_FALSE(tightened);

    // An existing file of ours opened for writing loses the rights of others.
    ::chmod(log.c_str(), 0666);
    ASSERT_TRUE(engine::appendDataFile(log, "c\n", error)) << error;
    EXPECT_EQ(modeOf(log), 0600u);

    EXPECT_FALSE(engine::makePrivateFolder(target, tightened, error));
    EXPECT_EQ(error, target + " is a regular file, not a folder");
}

}  // namespace
