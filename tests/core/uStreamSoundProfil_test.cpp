/*
 * Tests SaveSoundProfil, LoadSoundProfil and EmptySoundProfil on TSoundProfil. The golden bytes
 * fix the little-endian layout: a 32-bit version, a 32-bit count N of UTF-16 units, the name, a
 * 32-bit row count R, then for each row a 32-bit count K and K floats. Load is checked for its
 * messages, for what the record holds after a failure, and for the size of its allocations,
 * measured by the replaced global operator new. Save is checked for whole-file replacement, links,
 * permissions and locks, with the lock call swapped in through FileCalls. ProfileFileTest gives
 * each test a fresh temporary folder.
 */
#include "uStreamSoundProfil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "platform_win.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include "audio_ASCII_Import.h"
#include "editor_errors.h"
#include "file_calls.h"
#include "file_test_fixture.h"
#include "test_support.h"

// The largest single allocation the process asked for since the last reset. The replacement
// pair uses malloc/free on purpose, which GCC cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<std::size_t> largestAllocation{0};

// Records the largest request seen. compare_exchange_weak reloads seen when it fails, so the loop
// ends once the stored value is at least size. A zero-size request still gets its own one-byte
// block, and failure throws bad_alloc as operator new must.
void* operator new(std::size_t size) {
    std::size_t seen = largestAllocation.load();
    while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
// Both deletes free what the malloc above returned; the sized form ignores the size.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

namespace fs = std::filesystem;

// The path as the messages show it, in UTF-8.
std::string Shown(const fs::path& path) {
    // u8string gives UTF-8 on every platform; its char8_t units are copied into a plain string to
    // build the expected messages.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

class ProfileFileTest : public ::testing::Test {
protected:
    // Each test gets its own folder, which is removed afterwards together with everything left in
    // it.
    void SetUp() override { folder_ = MakeTemporaryFolder("ump-test"); }
    void TearDown() override { fs::remove_all(folder_); }

    // Writes the bytes to a file of this name inside the test folder and returns its path.
    fs::path Write(const std::string& name, const Bytes& bytes) {
        const fs::path path = folder_ / name;
        WriteFileBytes(path, bytes);
        return path;
    }

    fs::path folder_;
};

// The bit pattern of every float, so NaN payloads and -0 compare exactly.
std::vector<std::vector<uint32_t>> Bits(const std::vector<std::vector<float>>& rows) {
    std::vector<std::vector<uint32_t>> bits;
    for (const auto& row : rows) {
        bits.emplace_back();
        for (float v : row) {
            bits.back().push_back(std::bit_cast<uint32_t>(v));
        }
    }
    return bits;
}

// A record, together with the exact bytes Save must write for it and Load must read back into it.
struct Golden {
    const char* what;
    TSoundProfil profile;
    Bytes bytes;
};

TEST_F(ProfileFileTest, WritesAndReadsTheDocumentedBytes) {
    const Golden cases[] = {
        {"one point named AB",
         {1, u"AB", {{1000.0f, -3.5f}}},
         {0x01, 0, 0,    0, 0x02, 0, 0, 0, 0x41, 0,    0x42, 0, 0x01, 0,
          0,    0, 0x02, 0, 0,    0, 0, 0, 0x7A, 0x44, 0,    0, 0x60, 0xC0}},
        {"empty name and no rows", {1, u"", {}}, Cat({Int32(1), Int32(0), Int32(0)})},
        {"rows of 0, 1 and 3 values",
         {1, u"x", {{}, {5.0f}, {1.0f, 2.0f, 3.0f}}},
         Cat({Int32(1),
              Int32(1),
              {'x', 0},
              Int32(3),
              Int32(0),
              Int32(1),
              Float(5),
              Int32(3),
              Float(1),
              Float(2),
              Float(3)})},
    };
    // The third case shows an empty row written as K = 0 with no values after it, counted in R
    // like any other row.
    for (const Golden& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = folder_ / "out.ump";
        // Save must write the golden bytes exactly.
        SaveSoundProfil(path, c.profile);
        EXPECT_EQ(ReadFileBytes(path), c.bytes);

        // Reading into a record that already holds a name, a row and version 7 shows that the name
        // and rows are replaced.
        TSoundProfil back{7, u"old", {{9.0f}}};
        LoadSoundProfil(Write("in.ump", c.bytes), back);
        EXPECT_EQ(back.iVers, 7) << "the version is compared, not stored";
        EXPECT_EQ(back.stName, c.profile.stName);
        EXPECT_EQ(Bits(back.xyData), Bits(c.profile.xyData));
    }
}

TEST_F(ProfileFileTest, RoundTripKeepsEveryBit) {
    // A quiet NaN with a payload, a signalling NaN, the smallest subnormal, -0 and both infinities
    // must all come back bit for bit.
    const float quietNan = std::bit_cast<float>(0x7FC00001u);
    const float signallingNan = std::bit_cast<float>(0xFF800123u);
    const float subnormal = std::bit_cast<float>(0x00000001u);
    TSoundProfil profile{
        SoundProfilVersion,
        u"Raum \U0001F3B5 B\u00FC\u00DFe",
        {{quietNan, signallingNan},
         {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()},
         {-0.0f, subnormal},
         {20000.0f, -0.1f}}};
    const fs::path path = folder_ / "p.ump";
    SaveSoundProfil(path, profile);
    const Bytes first = ReadFileBytes(path);
    // 12 bytes for version, N and R; two bytes per UTF-16 unit of the name; and 12 bytes per row
    // of two floats, its K plus 8.
    ASSERT_EQ(first.size(), 12 + 2 * profile.stName.size() + 12 * profile.xyData.size());
    // The name's character outside the basic plane takes two UTF-16 units, and N, read here from
    // its low byte, counts both.
    EXPECT_EQ(first[4], profile.stName.size()) << "N counts both units of a surrogate pair";

    TSoundProfil back;
    LoadSoundProfil(path, back);
    EXPECT_EQ(back.stName, profile.stName);
    EXPECT_EQ(Bits(back.xyData), Bits(profile.xyData));

    // The version is set back because Load leaves it alone. Saving the loaded record must then
    // reproduce the first file byte for byte.
    back.iVers = SoundProfilVersion;
    SaveSoundProfil(path, back);
    EXPECT_EQ(ReadFileBytes(path), first) << "the same record always gives the same file";
}

struct BadFile {
    const char* what;
    Bytes bytes;
    const char* message;
    std::u16string name; // what the record holds afterwards
    std::vector<std::vector<float>> rows;
};

TEST_F(ProfileFileTest, EveryReadFailureHasItsMessageAndKeepsWhatWasRead) {
    // Version 1, N = 1 and the name "N": a valid start for the cases that fail later.
    const Bytes header = Cat({Int32(1), Int32(1), {'N', 0}});
    const BadFile cases[] = {
        {"empty file", {}, "Stream read error", u"", {}},
        {"shorter than the version", {1, 0, 0}, "Stream read error", u"", {}},
        {"version 0", Cat({Int32(0), Int32(0), Int32(0)}), "Falsches Dateiformat", u"", {}},
        {"version 2", Cat({Int32(2), Int32(0), Int32(0)}), "Falsches Dateiformat", u"", {}},
        {"ends inside N", Cat({Int32(1), {5, 0}}), "Stream read error", u"", {}},
        {"ends inside the name", Cat({Int32(1), Int32(3), {'a', 0}}), "Stream read error", u"", {}},
        {"ends before R", header, "Stream read error", u"N", {}},
        {"negative R", Cat({header, Int32(-1)}), "Range check error", u"N", {}},
        {"negative K",
         Cat({header, Int32(2), Int32(1), Float(4), Int32(-2)}),
         "Range check error",
         u"N",
         {{4.0f}, {}}},
        {"negative K with a row after it",
         Cat({header, Int32(3), Int32(1), Float(4), Int32(-2)}),
         "Range check error",
         u"N",
         {{4.0f}, {}, {}}},
        {"ends inside K",
         Cat({header, Int32(2), Int32(1), Float(4), {2, 0}}),
         "Stream read error",
         u"N",
         {{4.0f}, {}}},
        {"ends inside the values",
         Cat({header, Int32(2), Int32(1), Float(4), Int32(2), Float(6), {0, 0}}),
         "Stream read error",
         u"N",
         {{4.0f}, {}}},
        {"more rows than the file holds",
         Cat({header, Int32(3), Int32(1), Float(4)}),
         "Stream read error",
         u"N",
         {}},
    };
    // Read over the storage of old rows too (as Open reads over the profile it replaces): none of
    // their values may show through.
    const std::vector<std::vector<float>> spares[] = {{}, {{9.0f, 9.0f}, {8.0f}, {7.0f, 7.0f}}};
    // Traces. The expectations show the record emptied at the start, so failures before the name
    // leave it empty. A negative R or K is a range check error, while a short file is a read
    // error. With R = 2, the first row reads {4} and a failed second K leaves that row empty. R =
    // 3 needs at least 12 bytes of K fields, but only 8 follow, and no rows result, so that count
    // fails before any row is made.
    for (const BadFile& c : cases) {
        for (const auto& spare : spares) {
            SCOPED_TRACE(std::string(c.what) + (spare.empty() ? "" : ", over old rows"));
            TSoundProfil profile{0, u"before", {{1.0f, 2.0f}}};
            try {
                LoadSoundProfil(Write("bad.ump", c.bytes), profile, spare);
                ADD_FAILURE() << "no error raised";
            } catch (const EditorError& e) {
                EXPECT_STREQ(e.what(), c.message);
            }
            EXPECT_EQ(profile.stName, c.name);
            EXPECT_EQ(Bits(profile.xyData), Bits(c.rows));
        }
    }
}

TEST_F(ProfileFileTest, ToleratedOddities) {
    struct Odd {
        const char* what;
        Bytes bytes;
        std::u16string name;
        std::vector<std::vector<float>> rows;
    } const cases[] = {
        {"negative N reads as an empty name, R at offset 8",
         Cat({Int32(1), Int32(-5), Int32(1), Int32(2), Float(1), Float(2)}),
         u"",
         {{1.0f, 2.0f}}},
        {"bytes after the last row are ignored",
         Cat({Int32(1), Int32(0), Int32(1), Int32(1), Float(7), {1, 2, 3, 4, 5}}),
         u"",
         {{7.0f}}},
    };
    // A negative N counts as zero units, so R follows directly at byte 8. Bytes after the last row
    // are left unread, without error.
    for (const Odd& c : cases) {
        SCOPED_TRACE(c.what);
        TSoundProfil profile;
        LoadSoundProfil(Write("odd.ump", c.bytes), profile);
        EXPECT_EQ(profile.stName, c.name);
        EXPECT_EQ(Bits(profile.xyData), Bits(c.rows));
    }
}

TEST_F(ProfileFileTest, RowsReadOverOldRowsAreTheFilesRowsWhateverTheOldOnesHeld) {
    TSoundProfil written{
        SoundProfilVersion, u"New", {{1.0f, 2.0f}, {3.0f}, {}, {4.0f, 5.0f, 6.0f}}};
    const fs::path path = folder_ / "new.ump";
    SaveSoundProfil(path, written);
    // Old rows both fewer than the file's, and more with other lengths. Either way, after Load the
    // rows must be exactly the file's four, the empty row included.
    const std::vector<std::vector<float>> spares[] = {
        {{9.0f, 9.0f}},                                                 // fewer rows
        {{9.0f}, {9.0f, 9.0f, 9.0f}, {9.0f, 9.0f}, {}, {9.0f}, {9.0f}}, // more, other sizes
    };
    for (const auto& spare : spares) {
        TSoundProfil profile{0, u"Old", {{1.0f}}};
        LoadSoundProfil(path, profile, spare);
        EXPECT_EQ(profile.stName, u"New");
        EXPECT_EQ(Bits(profile.xyData), Bits(written.xyData));
    }
}

TEST_F(ProfileFileTest, OpenErrorsNameTheAbsolutePathAndTheSystemReason) {
    const fs::path previous = fs::current_path();
    // Relative names resolve against the current folder, set here to the test folder and put back
    // at the end. Only EXPECT checks come between, so the restore always runs.
    fs::current_path(folder_);
    fs::create_directory(folder_ / "sub");
    struct {
        fs::path given;
        std::string message;
    } const cases[] = {
        {"missing.ump",
         "Cannot open file \"" + Shown(folder_ / "missing.ump") + "\". " + kNoSuchFile},
        {"sub/../sub", "Cannot open file \"" + Shown(folder_ / "sub") + "\". " + kIsAFolder},
    };
    // The message shows the absolute path, with "sub/../sub" resolved to the folder itself,
    // followed by the system's reason.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        TSoundProfil profile{0, u"keep?", {{1.0f}}};
        try {
            LoadSoundProfil(c.given, profile);
            ADD_FAILURE() << "no error raised";
        } catch (const FileError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        // Even a failed open leaves the record empty, not as it was.
        EXPECT_TRUE(profile.stName.empty() && profile.xyData.empty());
    }
    fs::current_path(previous);
}

TEST_F(ProfileFileTest, HostileCountsFailBeforeAnythingLargeIsReserved) {
    // Each file is only 20 bytes, yet claims up to 2^31 - 1 rows, name units, or values in one
    // row.
    const Bytes cases[] = {
        Cat({Int32(1), Int32(0), Int32(0x7FFFFFFF), Int32(2), Int32(0)}),
        Cat({Int32(1), Int32(0x7FFFFFFF), Int32(0), Int32(0), Int32(0)}),
        Cat({Int32(1), Int32(0), Int32(1), Int32(0x7FFFFFFF), Int32(0)}),
    };
    for (const Bytes& bytes : cases) {
        ASSERT_EQ(bytes.size(), 20u);
        const fs::path path = Write("hostile.ump", bytes);
        TSoundProfil profile;
        // Reset just before Load, so only its own requests count.
        largestAllocation = 0;
        try {
            LoadSoundProfil(path, profile);
            ADD_FAILURE() << "no error raised";
        } catch (const FileError& e) {
            EXPECT_STREQ(e.what(), "Stream read error");
        }
        // Load must fail with no single request above 8 KiB, whatever the counts claimed.
        EXPECT_LE(largestAllocation.load(), 8u * 1024);
    }
}

TEST_F(ProfileFileTest, SavingOverALongerFileLeavesNoTail) {
    // 500 bytes of 0xEE, longer than the 24-byte profile saved over them; none of them may remain
    // after the new bytes.
    const fs::path path = Write("p.ump", Bytes(500, 0xEE));
    SaveSoundProfil(path, {1, u"", {{1.0f, 2.0f}}});
    EXPECT_EQ(ReadFileBytes(path),
              Cat({Int32(1), Int32(0), Int32(1), Int32(2), Float(1), Float(2)}));
}

// FIFOs, devices, descriptors, permission bits, symbolic links and file size limits, as POSIX
// systems have them; tests/windows holds pipes, share modes and file attributes.
#ifndef _WIN32
// Things that are not regular files: a FIFO nobody writes must not hang the editor, an endless
// device is refused by its version field instead of being read up to the stream limit, and a
// pipe that does hold a profile reads like the file.
TEST_F(ProfileFileTest, StreamsAreReadWithoutHangingOnFifosOrEndlessDevices) {
    const fs::path fifo = folder_ / "fifo.ump";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    TSoundProfil profile;
    // A FIFO that no one writes to must end in a read error, not hang and not pass as a format
    // error.
    try {
        LoadSoundProfil(fifo, profile);
        ADD_FAILURE() << "no error raised";
    } catch (const FormatError& e) {
        ADD_FAILURE() << e.what();
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), "Stream read error");
    }

    try {
        // /dev/zero yields version 0, so the version check raises the format error.
        LoadSoundProfil("/dev/zero", profile);
        ADD_FAILURE() << "no error raised";
    } catch (const FormatError& e) {
        EXPECT_EQ(std::string(e.what()), "Falsches Dateiformat");
    }

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const Bytes bytes =
        Cat({Int32(1), Int32(1), {0x41, 0}, Int32(1), Int32(2), Float(50), Float(-1)});
    // The 26 bytes are written first and the write end is closed right after, so the reader gets
    // the whole profile and then the end.
    ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(ends[1]);
    // /dev/fd/N opens the read end by path, as a user might name any file.
    LoadSoundProfil("/dev/fd/" + std::to_string(ends[0]), profile);
    ::close(ends[0]);
    EXPECT_EQ(profile.stName, u"A");
    EXPECT_EQ(profile.xyData, (std::vector<std::vector<float>>{{50, -1}}));
}

TEST_F(ProfileFileTest, ReplacedFileKeepsItsPermissionsAndLinksStayLinks) {
    const fs::path real = Write("real.ump", Bytes(40, 1));
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    const fs::path link = folder_ / "link.ump";
    // A relative link in the same folder.
    fs::create_symlink("real.ump", link);

    const TSoundProfil profile{1, u"L", {{50.0f, 1.0f}}};
    // Saving through the link must leave the link a link, give the file it names the new bytes
    // while keeping its 0640 mode, and add nothing to the folder.
    SaveSoundProfil(link, profile);

    EXPECT_TRUE(fs::is_symlink(link));
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    TSoundProfil back;
    LoadSoundProfil(real, back);
    EXPECT_EQ(back.stName, u"L");
    EXPECT_EQ(SortedEntries(folder_), (std::vector<std::string>{"link.ump", "real.ump"}));
}

TEST_F(ProfileFileTest, FailedSaveLeavesTheOldFileAndNoTemporary) {
    const Bytes old = Cat({Int32(1), Int32(0), Int32(0)});
    const fs::path path = Write("keep.ump", old);
    // 100 rows of two floats: 12 + 6 + 100 * 12 = 1218 bytes, far beyond the 64-byte limit.
    TSoundProfil big{1, u"big", std::vector<std::vector<float>>(100, {1.0f, 2.0f})};

    // The file size limit makes the system refuse the write itself.
    std::string message;
    {
        const FileSizeLimit limit(64);
        // Set reports whether the limit took effect; the test cannot run without it.
        ASSERT_TRUE(limit.Set());
        try {
            SaveSoundProfil(path, big);
        } catch (const FileError& e) {
            message = e.what();
        }
    }

    // The system's reason follows the stream message, and neither the old file nor the folder's
    // entries change.
    EXPECT_EQ(message, "Stream write error: File too large");
    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_EQ(SortedEntries(folder_), std::vector<std::string>{"keep.ump"});
}

// Puts the system calls back however a test ends.
class ReplacedFileCalls {
public:
    // Copies all of FileCalls, replaces only Lock, and restores the copy on destruction, also when
    // an ASSERT returns early. Copying is deleted so that the restore happens only once.
    explicit ReplacedFileCalls(int (*lock)(int, int)) : saved_(FileCalls) { FileCalls.Lock = lock; }
    ReplacedFileCalls(const ReplacedFileCalls&) = delete;
    ReplacedFileCalls& operator=(const ReplacedFileCalls&) = delete;
    ~ReplacedFileCalls() { FileCalls = saved_; }

private:
    TFileCalls saved_;
};

// flock as the Linux NFS client does it: an fcntl lock over the whole file, which needs a
// descriptor open for writing to be exclusive.
int NfsFlock(int fd, int operation) {
    // Value-initialised, so start and length are 0, which covers the whole file. F_SETLK does not
    // wait, and a write lock fails on a descriptor opened only for reading.
    struct flock lock {};
    lock.l_type = (operation & LOCK_EX) != 0 ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_SETLK, &lock);
}

// The errno that RefusingFlock reports, set by each case before the lock call is replaced.
int lockError = 0;
// Always fails, leaving that errno.
int RefusingFlock(int, int) {
    errno = lockError;
    return -1;
}

// kNamedA is version 1, name "A" and no rows; kNamedB is the byte form of kRecordB.
const Bytes kNamedA = Cat({Int32(1), Int32(1), {'A', 0}, Int32(0)});
const TSoundProfil kRecordB{1, u"B", {{2.0f, 3.0f}}};
const Bytes kNamedB = Cat({Int32(1), Int32(1), {'B', 0}, Int32(1), Int32(2), Float(2), Float(3)});

TEST_F(ProfileFileTest, OpenAndSaveWorkWhereFlockIsAnFcntlLock) {
    const fs::path path = Write("nfs.ump", kNamedA);
    const ReplacedFileCalls nfs(&NfsFlock);
    TSoundProfil profile;
    // Open and Save must both succeed with locks taken the fcntl way.
    LoadSoundProfil(path, profile);
    EXPECT_EQ(profile.stName, u"A");
    SaveSoundProfil(path, kRecordB);
    EXPECT_EQ(ReadFileBytes(path), kNamedB);
}

TEST_F(ProfileFileTest, FileSystemsWithoutLocksGoUnlockedAndOnlyAHeldLockRefuses) {
    const struct {
        int error;
        std::string reason; // empty: Open and Save work
    } cases[] = {
        {EBADF, ""},
        {ENOLCK, ""},
        {EOPNOTSUPP, ""},
        {EWOULDBLOCK, "Resource temporarily unavailable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // Rewritten in each round, so every case starts from kNamedA.
        const fs::path path = Write("p.ump", kNamedA);
        const fs::path text = Write(
            "p.txt", Bytes{'f', '\n', 'H', 'z', '\n', '1', ';', '2', '\n', '3', ';', '4', '\n'});
        // With EBADF, ENOLCK and EOPNOTSUPP, Open and Save go ahead unlocked. Only EWOULDBLOCK
        // refuses, and the system's text for it ends both messages.
        lockError = c.error;
        const ReplacedFileCalls refusing(&RefusingFlock);
        // The ASCII import shares the file with other readers the same way.
        EXPECT_EQ(DetectDelimiter(text), c.reason.empty() ? u';' : u'-');
        fs::remove(text);
        TSoundProfil profile;
        std::string openMessage, createMessage;
        try {
            LoadSoundProfil(path, profile);
        } catch (const FileError& e) {
            openMessage = e.what();
        }
        try {
            SaveSoundProfil(path, kRecordB);
        } catch (const FileError& e) {
            createMessage = e.what();
        }
        if (c.reason.empty()) {
            EXPECT_EQ(openMessage, "");
            EXPECT_EQ(profile.stName, u"A");
            EXPECT_EQ(createMessage, "");
            EXPECT_EQ(ReadFileBytes(path), kNamedB);
        } else {
            EXPECT_EQ(openMessage, "Cannot open file \"" + Shown(path) + "\". " + c.reason);
            EXPECT_EQ(createMessage, "Cannot create file \"" + Shown(path) + "\". " + c.reason);
            // A refused save leaves the file's old bytes.
            EXPECT_EQ(ReadFileBytes(path), kNamedA);
        }
        // Either way, no extra file is left beside p.ump.
        EXPECT_EQ(SortedEntries(folder_), std::vector<std::string>{"p.ump"});
    }
}

// Another program's lock, made with a descriptor of our own: readers share, a writer is alone.
TEST_F(ProfileFileTest, ReadersShareAFileAndAWriterHasItAlone) {
    const fs::path path = Write("p.ump", kNamedA);
    // A second open file description in this process. flock locks belong to the description, so
    // they conflict with Load and Save just as another program's would.
    const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    const std::string busy = "\". Resource temporarily unavailable";

    ASSERT_EQ(::flock(other, LOCK_SH), 0);
    TSoundProfil profile;
    // A shared lock held elsewhere lets Load read but refuses Save.
    LoadSoundProfil(path, profile);
    EXPECT_EQ(profile.stName, u"A");
    try {
        SaveSoundProfil(path, kRecordB);
        ADD_FAILURE() << "no error raised";
    } catch (const FileError& e) {
        EXPECT_EQ(e.what(), "Cannot create file \"" + Shown(path) + busy);
    }

    // Raised to exclusive, the lock now refuses Load too.
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    try {
        LoadSoundProfil(path, profile);
        ADD_FAILURE() << "no error raised";
    } catch (const FileError& e) {
        EXPECT_EQ(e.what(), "Cannot open file \"" + Shown(path) + busy);
    }
    ::close(other);
    // The refused save never touched the file.
    EXPECT_EQ(ReadFileBytes(path), kNamedA);
}

TEST_F(ProfileFileTest, NamesAsLongAsTheFileSystemAllowsAreSavedAndReplaced) {
    // 251 letters plus ".ump" make a 255-byte name, the longest that common POSIX file systems
    // allow. The test saves a new file and then replaces it under that name.
    const std::string name = std::string(255 - 4, 'n') + ".ump";
    const fs::path path = folder_ / name;
    SaveSoundProfil(path, {1, u"A", {}});
    EXPECT_EQ(ReadFileBytes(path), kNamedA);
    SaveSoundProfil(path, kRecordB);
    EXPECT_EQ(ReadFileBytes(path), kNamedB);
    // No second file is left beside it.
    EXPECT_EQ(SortedEntries(folder_), std::vector<std::string>{name});
}

// A default ACL of rw-rw-r-- in its binary form, as setfacl -d -m u::rw,g::rw,o::r writes it.
Bytes DefaultAclGroupWritable() {
    // Each entry is a 16-bit tag and 16-bit permissions, little-endian, followed by a 32-bit id of
    // -1.
    const auto entry = [](uint16_t tag, uint16_t permissions) {
        return Cat({{static_cast<unsigned char>(tag), static_cast<unsigned char>(tag >> 8),
                     static_cast<unsigned char>(permissions), 0},
                    Int32(-1)});
    };
    // A leading 2, then three entries with permissions 6, 6 and 4: the rw, rw and r of the setfacl
    // line above.
    return Cat({Int32(2), entry(0x01, 6), entry(0x04, 6), entry(0x20, 4)});
}

// The folder's default ACL decides a new file's permissions, not the writer and not the umask;
// a replaced file keeps its own.
TEST_F(ProfileFileTest, NewFilesGetTheFoldersDefaultAclAndReplacedFilesKeepTheirMode) {
    const Bytes acl = DefaultAclGroupWritable();
    // File systems without POSIX ACL support refuse the attribute, and the test is skipped.
    if (::setxattr(folder_.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0) {
        GTEST_SKIP() << "no default ACL here: " << std::strerror(errno);
    }
    // A umask of 077 on its own would leave new files to their owner alone; under a default ACL
    // the umask does not apply.
    const mode_t previous = ::umask(077);
    SaveSoundProfil(folder_ / "new.ump", kRecordB);
    const fs::path old = Write("old.ump", kNamedA);
    ::chmod(old.c_str(), 0604);
    SaveSoundProfil(old, kRecordB);
    // Also checks that Save left the umask as it found it.
    EXPECT_EQ(::umask(previous), 077u);

    struct stat info {};
    ASSERT_EQ(::stat((folder_ / "new.ump").c_str(), &info), 0);
    // Mode 0664: group write comes from the ACL despite the umask.
    EXPECT_EQ(info.st_mode & 07777, 0664u);
    ASSERT_EQ(::stat(old.c_str(), &info), 0);
    // The replaced file keeps its 0604 instead of taking the ACL's mode.
    EXPECT_EQ(info.st_mode & 07777, 0604u);
}

TEST_F(ProfileFileTest, SavesThroughLinksIntoTheFilesTheyName) {
    fs::create_directory(folder_ / "links");
    fs::create_directory(folder_ / "data");
    const struct {
        const char* what;
        std::vector<std::pair<fs::path, fs::path>> links; // link, what it holds
        fs::path written;
    } cases[] = {
        {"dangling, relative to the link's folder",
         {{"links/a.ump", "../data/a.ump"}},
         "data/a.ump"},
        {"dangling, absolute", {{"links/b.ump", folder_ / "data/b.ump"}}, "data/b.ump"},
        {"a link to a link",
         {{"links/c.ump", "d.ump"}, {"links/d.ump", "../data/c.ump"}},
         "data/c.ump"},
        {"to an existing file", {{"links/e.ump", "../data/c.ump"}}, "data/c.ump"},
    };
    // Links build up across cases. Each case saves through its first link and then removes the
    // written file, so the data folder ends empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [link, points] : c.links) {
            fs::create_symlink(points, folder_ / link);
        }
        const fs::path saved = folder_ / c.links.front().first;
        SaveSoundProfil(saved, kRecordB);
        for (const auto& [link, points] : c.links) {
            // Saving must not replace a link with a file or change the path it holds.
            EXPECT_EQ(fs::read_symlink(folder_ / link), points);
        }
        EXPECT_EQ(ReadFileBytes(folder_ / c.written), kNamedB);
        fs::remove(folder_ / c.written);
    }
    EXPECT_EQ(SortedEntries(folder_ / "data"), std::vector<std::string>{});
}

TEST_F(ProfileFileTest, SaveRefusesWhatIsNotARegularFile) {
    const fs::path fifo = folder_ / "fifo.ump";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("fifo.ump", folder_ / "to-fifo.ump");
    // Two links that name each other, so resolving either one never ends.
    fs::create_symlink("loop-b.ump", folder_ / "loop-a.ump");
    fs::create_symlink("loop-a.ump", folder_ / "loop-b.ump");
    const struct {
        const char* name;
        std::string reason;
    } cases[] = {
        {"fifo.ump", "Not a regular file"},
        {"to-fifo.ump", "Not a regular file"},
        {"loop-a.ump", "Too many levels of symbolic links"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            SaveSoundProfil(folder_ / c.name, kRecordB);
            ADD_FAILURE() << "no error raised";
        } catch (const FileError& e) {
            EXPECT_EQ(e.what(),
                      "Cannot create file \"" + Shown(folder_ / c.name) + "\". " + c.reason);
        }
    }
    // The FIFO is left in place, and no new entry appears.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(SortedEntries(folder_),
              (std::vector<std::string>{"fifo.ump", "loop-a.ump", "loop-b.ump", "to-fifo.ump"}));
}
#endif

TEST_F(ProfileFileTest, CreateErrorsNameTheTarget) {
    fs::create_directory(folder_ / "dir.ump");
    struct {
        fs::path target;
        std::string message;
    } const cases[] = {
        {folder_ / "missing" / "p.ump",
         "Cannot create file \"" + Shown(folder_ / "missing" / "p.ump") + "\". " + kNoSuchFolder},
        {folder_ / "dir.ump",
         "Cannot create file \"" + Shown(folder_ / "dir.ump") + "\". " + kIsAFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        try {
            SaveSoundProfil(c.target, {1, u"x", {}});
            ADD_FAILURE() << "no error raised";
        } catch (const FileError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
    // The failed creates leave nothing behind.
    EXPECT_EQ(SortedEntries(folder_), std::vector<std::string>{"dir.ump"});
}

TEST(SoundProfilRecord, EmptyingKeepsTheVersion) {
    TSoundProfil profile{1, u"name", {{1.0f, 2.0f}}};
    // EmptySoundProfil clears the name and rows but leaves iVers at 1.
    EmptySoundProfil(profile);
    EXPECT_EQ(profile.iVers, 1);
    EXPECT_TRUE(profile.stName.empty());
    EXPECT_TRUE(profile.xyData.empty());
}

} // namespace
