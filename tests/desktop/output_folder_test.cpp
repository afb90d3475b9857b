// Where a received script may write: inside the output folder only, a plain file only, through a
// temporary file renamed into place. The fixtures are made here: a folder and a file beside the
// output folder that a script must not reach, links to them, a FIFO and a folder in the way.
#include "host/headless/output_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// Gives an empty string for a file that cannot be opened, so a missing target fails the comparison
// with the expected text instead of throwing.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lays out root anew for each test. work is the output folder; the rest of root lies outside it
// and must stay untouched.
class OutputFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart, and remove_all clears
        // what an interrupted run with the same id may have left.
        root = fs::path(::testing::TempDir()) / ("tinystage_output_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "work" / "shots");
        fs::create_directories(root / "elsewhere");
        std::ofstream(root / "precious.txt") << "keep me";
        std::ofstream(root / "work" / "old.json") << "old";
        // A relative link is resolved from the folder that holds it, so ../precious.txt leads from
        // work to root/precious.txt.
        fs::create_symlink("../precious.txt", root / "work" / "link.json");
        fs::create_symlink("../elsewhere", root / "work" / "away");
        fs::create_directories(root / "work" / "folder.json");
        ASSERT_EQ(::mkfifo((root / "work" / "fifo.json").c_str(), 0600), 0);
    }
    void TearDown() override { fs::remove_all(root); }
    // Nothing the writer made is left behind but its targets.
    std::size_t leftovers() const {
        // The iterator does not follow links to folders, so work/away is not entered; elsewhere is
        // still searched, being under root itself. The comparison adds 1 for each name holding
        // ".tmp-".
        std::size_t n = 0;
        for (const auto& e : fs::recursive_directory_iterator(root))
            n += e.path().filename().string().find(".tmp-") != std::string::npos;
        return n;
    }
    fs::path root;
};

struct WriteCase {
    const char* name;
    bool ok;
    const char* why;  // a part of the reason, when refused
};

// Order matters: the second new.json replaces what the first one wrote, while old.json stands
// there from SetUp() and must be refused. The test runs the whole table through one OutputFolder.
const WriteCase kWrites[] = {
    {"new.json", true, ""},
    {"new.json", true, ""},  // this run's own file, replaced
    {"old.json", false, "only files this run wrote are replaced"},
    {".bashrc", false, "a name starting with a dot"},
    {"shots/.hidden/x.json", false, "a name starting with a dot"},
    {"shots/main.png", true, ""},
    {"../precious.txt", false, "not a path inside the output folder"},
    {"/tmp/anywhere.json", false, "not a path inside the output folder"},
    {"shots/../../precious.txt", false, "not a path inside the output folder"},
    {"link.json", false, "not a plain file"},
    {"fifo.json", false, "not a plain file"},
    {"folder.json", false, "not a plain file"},
    {"away/planted.json", false, "no folder 'away' inside the output folder"},
    {"missing/x.json", false, "no folder 'missing' inside the output folder"},
};

}  // namespace

TEST_F(OutputFolderTest, WritesOnlyPlainFilesInsideTheFolder) {
    const OutputFolder out((root / "work").string());
    ASSERT_TRUE(out.ok());
    for (const WriteCase& c : kWrites) {
        std::string why;
        EXPECT_EQ(out.write(c.name, "fresh", why), c.ok) << c.name << ": " << why;
        if (c.ok) {
            EXPECT_EQ(readAll(root / "work" / c.name), "fresh") << c.name;
        } else {
            EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
        }
    }
    // What lay outside, or stood in the way, is as it was.
    EXPECT_EQ(readAll(root / "precious.txt"), "keep me");
    EXPECT_EQ(readAll(root / "work" / "old.json"), "old");
    EXPECT_TRUE(fs::is_symlink(root / "work" / "link.json"));
    EXPECT_TRUE(fs::is_fifo(root / "work" / "fifo.json"));
    EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
    EXPECT_EQ(leftovers(), 0u);
}

TEST_F(OutputFolderTest, WritesAHeadAndAFileAndFromACrashHandler) {
    const OutputFolder out((root / "work").string());
    FILE* body = std::tmpfile();
    ASSERT_NE(body, nullptr);
    // The bytes go in through the descriptor, not the FILE, so none wait in a stdio buffer. This
    // leaves the offset at 10, the end of the text, yet the whole line is expected in the target:
    // the body has to be read from its start, whatever the offset.
    ASSERT_EQ(::write(fileno(body), "1 tap 2 3\n", 10), 10);
    std::string why;
    ASSERT_TRUE(out.write("replay.script", "# head\n", fileno(body), why)) << why;
    EXPECT_EQ(readAll(root / "work" / "replay.script"), "# head\n1 tap 2 3\n");

    // Uses the same descriptor a second time, so the earlier copy must not have used the body up.
    EXPECT_TRUE(
        writeFileFromSignal(out.fd(), "crash.script", ".crash.tmp", "# crash\n", fileno(body)));
    EXPECT_EQ(readAll(root / "work" / "crash.script"), "# crash\n1 tap 2 3\n");
    EXPECT_FALSE(writeFileFromSignal(out.fd(), "fifo.json", ".fifo.tmp", "", fileno(body)));
    EXPECT_TRUE(fs::is_fifo(root / "work" / "fifo.json"));
    std::fclose(body);
    EXPECT_EQ(leftovers(), 0u);
    // leftovers() looks for ".tmp-", which ".crash.tmp" does not contain, so that name needs a
    // check of its own.
    EXPECT_FALSE(fs::exists(root / "work" / ".crash.tmp"));
}

TEST_F(OutputFolderTest, TheFolderIsNotALink) {
    fs::create_symlink("work", root / "linked");
    // With a slash at the end the system follows the link while resolving the path, so looking at
    // "linked/" as it stands would show an ordinary folder. Both spellings must be refused.
    for (const char* name : {"linked", "linked/"}) {
        const OutputFolder out((root / name).string());
        EXPECT_FALSE(out.ok()) << name;
        EXPECT_EQ(out.error(), "a link, not a folder") << name;
    }
}

TEST_F(OutputFolderTest, AMissingFolderIsSaidSo) {
    const OutputFolder out((root / "nowhere").string());
    EXPECT_FALSE(out.ok());
    // Writing through a folder that failed to open must fail too, with a reason that names the
    // folder.
    std::string why;
    EXPECT_FALSE(out.write("x.json", "x", why));
    EXPECT_NE(why.find("nowhere"), std::string::npos) << why;
}
