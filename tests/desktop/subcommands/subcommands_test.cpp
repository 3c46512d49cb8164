#include "subcommands/subcommands.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/store.h"
#include "engine/testing.h"
#include "tests/platform/engine/odd_files.h"

namespace desktop {
namespace {
namespace fs = std::filesystem;
using odd_files::bytesOf;
using odd_files::listing;

constexpr const char* kHeader =
    "date,weekday,state,roster_start,roster_end,clock_out,overtime_minutes\r\n";

struct Outcome {
    int status = -1;
    std::string out, err;
};

Outcome run(const std::vector<std::string>& args) {
    Outcome r;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    r.status = runSubcommand(args).value_or(-1);
    r.err = ::testing::internal::GetCapturedStderr();
    r.out = ::testing::internal::GetCapturedStdout();
    return r;
}

bool oneLine(const std::string& text) {
    return !text.empty() && text.find('\n') == text.size() - 1;
}

class ExportOut : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Store store;
        ASSERT_TRUE(store.openFile(app_).ok);
        store.setInt("Key_Recored_2026_2_5", 3);
    }
    Outcome exportTo(const std::string& out) {
        return run({"export", "--data-dir", app_, "--out", out});
    }
    engine::testing::TempDirectory tmp_{"pomuta-export"};
    std::string app_ = tmp_.path() + "/app";
    fs::path outDir_ = tmp_.path();
    std::string csv_ = std::string(kHeader) + "2026-03-05,Thu,3,,,,\r\n";
};

// The CSV replaces a regular file; whatever else is named as FILE (a link, a FIFO, a device, a
// folder) is refused as a bad command line, in one line, and left exactly as it was: a device is
// not turned into a file, a link's target is not written.
TEST_F(ExportOut, RefusesWhatIsNotARegularFileAndLeavesIt) {
    using odd_files::Kind;
    const fs::path target = outDir_ / "target.csv";
    std::ofstream(target) << "the user's own\n";
    const fs::path odd = outDir_ / "odd";
    fs::create_directories(odd);
    for (const Kind kind :
         {Kind::Link, Kind::DanglingLink, Kind::Fifo, Kind::Device, Kind::Folder}) {
        SCOPED_TRACE(odd_files::name(kind));
        const fs::path planted = odd / "records.csv";
        fs::remove_all(planted);
        if (!odd_files::plant(planted, kind, target)) {
            ASSERT_EQ(kind, Kind::Device);
            continue;  // no right to make a device here
        }
        const mode_t mode = odd_files::modeOf(planted);
        const Outcome r = exportTo(planted);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "pomuta export: " + planted.string() + " " + odd_files::words(kind) +
                             "; it is left as it is\n");
        EXPECT_EQ(odd_files::modeOf(planted), mode);
        EXPECT_EQ(listing(odd), std::vector<std::string>{"records.csv"});
        EXPECT_EQ(bytesOf(target), "the user's own\n");
    }
}

// "-" is standard output, as for most programs; no file of that name is made.
TEST_F(ExportOut, DashIsStandardOutput) {
    const fs::path cwd = fs::current_path();
    fs::current_path(outDir_);
    const Outcome r = exportTo("-");
    fs::current_path(cwd);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, csv_);
    EXPECT_FALSE(fs::exists(outDir_ / "-"));
}

// The file is the user's, outside the data folder: a new one gets what any program's new file
// gets (0666 less the umask), one it replaces keeps its mode.
TEST_F(ExportOut, ANewFileFollowsTheUmaskAndAReplacedOneKeepsItsMode) {
    struct Case {
        mode_t umask;
        mode_t existing;  // 0: no file there yet
        mode_t expected;
    };
    for (const Case& c : {Case{022, 0, 0644}, Case{0, 0, 0666}, Case{077, 0, 0600},
                          Case{0, 0640, 0640}, Case{022, 0604, 0604}}) {
        SCOPED_TRACE(::testing::Message()
                     << std::oct << "umask " << c.umask << ", file " << c.existing);
        const fs::path out = outDir_ / "records.csv";
        fs::remove(out);
        if (c.existing != 0) {
            std::ofstream(out) << "older\n";
            ::chmod(out.c_str(), c.existing);
        }
        const odd_files::UmaskScope mask(c.umask);
        const Outcome r = exportTo(out);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(bytesOf(out), csv_);
        EXPECT_EQ(odd_files::modeOf(out) & 07777, c.expected);
    }
}

// A write that fails (here the file size limit stops it, as a full disk would) leaves the file it
// was to replace as it was and no temporary file beside it, and says why in one line.
TEST_F(ExportOut, AFailedWriteLeavesTheFileAsItWasAndNoTemporaryFile) {
    {
        engine::Store store;
        ASSERT_TRUE(store.openFile(app_).ok);
        for (int year = 2000; year < 2026; ++year)
            for (int month = 0; month < 12; ++month)
                for (int day = 1; day <= 28; ++day)
                    store.setInt(engine::stringFormat("Key_Recored_%d_%d_%d", year, month, day), 2);
    }
    const fs::path dir = outDir_ / "out";
    fs::create_directories(dir);
    const fs::path out = dir / "records.csv";
    std::ofstream(out) << "older\n";

    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old), 0);
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit saved = limit;
    // Room for what reading the store makes beside it (SQLite's -shm is 32 KiB), not for the CSV
    // of almost 200 KB.
    limit.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const Outcome r = exportTo(out);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &old, nullptr);

    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(oneLine(r.err)) << r.err;
    EXPECT_NE(r.err.find("cannot write " + out.string() + " (File too large)"), std::string::npos)
        << r.err;
    EXPECT_EQ(listing(dir), std::vector<std::string>{"records.csv"});
    EXPECT_EQ(bytesOf(out), "older\n");
}

}  // namespace
}  // namespace desktop

namespace desktop {
namespace {

// --help answers whatever else is on the line, on standard output; as an option's value it is
// that value.
TEST(SubcommandHelp, EachSubcommandGivesItsUsage) {
    for (const char* command : {"export", "backup", "restore"}) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{command, "--help"},
              std::vector<std::string>{command, "--frobnicate", "stray", "-h"}}) {
            SCOPED_TRACE(args.back() + " " + command);
            const Outcome r = run(args);
            EXPECT_EQ(r.status, 0);
            EXPECT_TRUE(r.out.starts_with(std::string("usage: pomuta ") + command + " ")) << r.out;
            EXPECT_EQ(r.err, "");
        }
    }
    EXPECT_NE(run({"export", "--help"})
                  .out.find("state              1 clocked in, 2 clocked "
                            "out, 3 day off"),
              std::string::npos);
    const Outcome value = run({"backup", "--data-dir", "--help"});
    EXPECT_EQ(value.status, 2);
    EXPECT_EQ(value.out, "");
    EXPECT_EQ(value.err, "pomuta backup: name the FILE (see --help)\n");
}

}  // namespace
}  // namespace desktop
