// The asset folder reader: a name is resolved inside the folder and nowhere else, only a plain
// file is read, and its size is known before a byte is read. The fixtures are made here: a FIFO
// (which would hang a plain open), a link to /dev/zero (which never ends), a sparse file of
// gigabytes (which takes no disk), links and names that lead out of the folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/backends/files/folder_files.h"

namespace fs = std::filesystem;

namespace {

class FolderFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::path(::testing::TempDir()) / ("tinystage_files_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "assets" / "sub");
        write(root / "outside.png", "outside");
        write(root / "assets" / "a.png", "inside");
        write(root / "assets" / "sub" / "b.png", "deeper");
        write(root / "assets" / "empty.png", "");
        fs::create_symlink("a.png", root / "assets" / "link_inside.png");
        fs::create_symlink("../outside.png", root / "assets" / "link_out.png");
        fs::create_symlink("/dev/zero", root / "assets" / "zero.plist");
        ASSERT_EQ(::mkfifo((root / "assets" / "fifo.png").c_str(), 0600), 0);
        // Ten gigabytes that take no room on the disk.
        std::ofstream(root / "assets" / "huge.plist").close();
        fs::resize_file(root / "assets" / "huge.plist", std::uintmax_t{10} << 30);
    }
    void TearDown() override { fs::remove_all(root); }
    static void write(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    fs::path root;
};

struct ReadCase {
    const char* name;
    bool ok;
    const char* content;  // when ok
    const char* why;      // a part of the reason, when not
};

const ReadCase kReads[] = {
    {"a.png", true, "inside", ""},
    {"sub/b.png", true, "deeper", ""},
    {"empty.png", true, "", ""},
    {"link_inside.png", true, "inside", ""},
    {"missing.png", false, "", "No such file"},
    {"link_out.png", false, "", "outside the asset folder"},
    {"zero.plist", false, "", "outside the asset folder"},
    {"fifo.png", false, "", "not a plain file"},
    {"sub", false, "", "not a plain file"},
    {"huge.plist", false, "", "larger than 1048576 bytes"},
    {"../outside.png", false, "", "not an asset name"},
    {"sub/../../outside.png", false, "", "not an asset name"},
    {"/etc/passwd", false, "", "not an asset name"},
    {"../../../../etc/passwd", false, "", "not an asset name"},
    {"a.png\n", false, "", "not an asset name"},
};

}  // namespace

TEST_F(FolderFiles, ReadsOnlyPlainFilesInsideTheFolderWithinTheCap) {
    engine::FolderFileAccess files((root / "assets").string());
    for (const ReadCase& c : kReads) {
        engine::Bytes out{1, 2, 3};
        std::string why;
        const bool ok = files.read(c.name, std::size_t{1} << 20, out, why);
        EXPECT_EQ(ok, c.ok) << c.name << ": " << why;
        // Asked without reading (a language's folder is asked so for every name), by the same
        // rules but for the size.
        EXPECT_EQ(files.exists(c.name), c.ok || std::string(c.name) == "huge.plist") << c.name;
        if (c.ok) {
            EXPECT_EQ(std::string(out.begin(), out.end()), c.content) << c.name;
        } else {
            EXPECT_TRUE(out.empty()) << c.name;
            EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
        }
    }
}
