#include "duzeze/appframework/files/PakInterface.h"
#include "duzeze/appframework/files/PakFile.h"
#include "duzeze/appframework/files/PakArchive.h"

#include "platform/sys/Excerpt.h"

#include "appframework/TestFiles.h"

#include <gtest/gtest.h>

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>

namespace {

using namespace testfiles;
namespace fs = std::filesystem;

class Pak : public testing::Test
{
protected:
    ScratchFolder folder{testing::UnitTest::GetInstance()->current_test_info()->name()};
    PakInterface pak;

    std::string AddPak(const std::string& name, const std::vector<PakEntry>& entries)
    {
        const std::string path = folder / name;
        WritePak(path, entries);
        EXPECT_TRUE(pak.AddPakFile(path));
        return path;
    }

    Bytes ReadAll(PakFileHandle* h)
    {
        Bytes out;
        uint8_t block[7];
        size_t n;
        while ((n = pak.FRead(block, 1, sizeof block, h)) > 0)
            out.insert(out.end(), block, block + n);
        return out;
    }
};

TEST_F(Pak, FindsAPackedFileUnderEveryFormOfItsName)
{
    AddPak("a.pak", {{"res\\images\\a.png", ToBytes("PNGDATA")}});
    const std::string cwd = fs::current_path().string();
    for (const std::string& name : std::vector<std::string>{"res\\images\\a.png", "RES/IMAGES//A.PNG", "res\\sub\\..\\images\\a.png", cwd + "/res/images/a.png"}) {
        PakFileHandle* h = pak.FOpen(name, "rb");
        ASSERT_NE(h, nullptr) << name;
        EXPECT_NE(h->record, nullptr) << name;
        EXPECT_EQ(ReadAll(h), ToBytes("PNGDATA")) << name;
        pak.FClose(h);
    }
}

// An archive whose writer separated folders with '/' is read as one written with '\', and one held
// in memory as one read from disk.
TEST_F(Pak, SlashedNamesAndArchivesInMemory)
{
    AddPak("a.pak", {{"res/sounds/a.ogg", ToBytes("OGG")}});
    ASSERT_TRUE(pak.AddPakData(Scramble(PlainPak({{"res\\fonts/b.txt", ToBytes("FONT")}})), "memory"));
    EXPECT_FALSE(pak.AddPakData(Bytes{1, 2, 3}, "broken"));
    for (const auto& [name, data] : std::vector<std::pair<std::string, std::string>>{
             {"res\\sounds\\a.ogg", "OGG"}, {"res/sounds/A.OGG", "OGG"}, {"res/fonts/b.txt", "FONT"}}) {
        PakFileHandle* h = pak.FOpen(name, "rb");
        ASSERT_NE(h, nullptr) << name;
        EXPECT_NE(h->record, nullptr) << name;
        EXPECT_EQ(ReadAll(h), ToBytes(data)) << name;
        pak.FClose(h);
    }
    PakFindInfo info;
    PakFindData* search = pak.FindFirstFile("res\\sounds\\*.ogg", &info);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(info.fileName, "a.ogg");
    pak.FindClose(search);
}

struct NormalizeCase
{
    std::string path, key;
};

void PrintTo(const NormalizeCase& c, std::ostream* os) { *os << c.path; }

class PakNormalize : public testing::TestWithParam<NormalizeCase>
{};

TEST_P(PakNormalize, FoldsSeparatorsDotDotAndCase)
{
    EXPECT_EQ(PakInterface::NormalizePath(GetParam().path), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(
    Pak, PakNormalize,
    testing::Values(NormalizeCase{"a\\..\\c", "C"}, NormalizeCase{"res//images\\\\a.png", "RES\\IMAGES\\A.PNG"},
                    NormalizeCase{"res\\x\\y\\..\\..\\z", "RES\\Z"}, NormalizeCase{"..\\x", "..\\X"},
                    NormalizeCase{"a\\..\\..\\x", "..\\X"}, NormalizeCase{"a\\..b\\c", "A\\..B\\C"},
                    NormalizeCase{"res\\.\\a", "RES\\.\\A"}, NormalizeCase{"res\\", "RES\\"},
                    NormalizeCase{"a\\..\\", ""}, NormalizeCase{"", ""},
                    NormalizeCase{std::string(300, 'q'), std::string(300, 'Q')}));

TEST_F(Pak, WriteModeOpensTheDiskFile)
{
    const std::string name = folder / "w.txt";
    AddPak("a.pak", {{folder.rel + "\\w.txt", ToBytes("packed")}});
    PakFileHandle* h = pak.FOpen(name, "w");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->record, nullptr);
    fputs("disk", h->file);
    pak.FClose(h);
    EXPECT_EQ(ReadFile(name), ToBytes("disk"));
    // Reading still prefers the packed file.
    h = pak.FOpen(name, "r");
    EXPECT_EQ(ReadAll(h), ToBytes("packed"));
    pak.FClose(h);
}

TEST_F(Pak, PackedLineEndsDropCarriageReturnsOnlyInGetCAndGetS)
{
    AddPak("a.pak", {{"t.txt", ToBytes("ab\r\ncd\r\n")}});
    PakFileHandle* h = pak.FOpen("t.txt", "rt");
    char line[16];
    ASSERT_NE(pak.FGetS(line, sizeof line, h), nullptr);
    EXPECT_STREQ(line, "ab\n");
    ASSERT_NE(pak.FGetS(line, sizeof line, h), nullptr);
    EXPECT_STREQ(line, "cd\n");
    EXPECT_EQ(pak.FGetS(line, sizeof line, h), nullptr);
    EXPECT_TRUE(pak.FEof(h));

    pak.FSeek(h, 0, SEEK_SET);
    std::string got;
    for (int c; (c = pak.FGetC(h)) != -1;)
        got.push_back(static_cast<char>(c));
    EXPECT_EQ(got, "ab\ncd\n");

    pak.FSeek(h, 0, SEEK_SET);
    EXPECT_EQ(ReadAll(h), ToBytes("ab\r\ncd\r\n"));
    pak.FClose(h);
}

TEST_F(Pak, GetSStopsAtItsLimit)
{
    AddPak("a.pak", {{"t.txt", ToBytes("abcdef\n")}});
    PakFileHandle* h = pak.FOpen("t.txt", "r");
    char line[4];
    ASSERT_NE(pak.FGetS(line, sizeof line, h), nullptr);
    EXPECT_STREQ(line, "abc");
    pak.FClose(h);
}

TEST_F(Pak, DiskTextModeFoldsOnlyCarriageReturnLineFeed)
{
    // "a CR LF b CR c", then UTF-16 CR LF (0D 00 0A 00), whose CR is not followed by LF.
    const Bytes raw = {'a', '\r', '\n', 'b', '\r', 'c', 0x0D, 0x00, 0x0A, 0x00};
    WriteFile(folder / "t.txt", raw);
    PakFileHandle* h = pak.FOpen(folder / "t.txt", "r");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(ReadAll(h), (Bytes{'a', '\n', 'b', '\r', 'c', 0x0D, 0x00, 0x0A, 0x00}));
    pak.FClose(h);
    h = pak.FOpen(folder / "t.txt", "rb");
    EXPECT_EQ(ReadAll(h), raw);
    pak.FClose(h);
}

TEST_F(Pak, DiskNamesFoldBackslashesAndCase)
{
    WriteFile(folder / "Sub/File.TXT", ToBytes("x"));
    const std::string name = folder.rel + "\\sub\\file.txt";
    PakFileHandle* h = pak.FOpen(name, "rb");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(ReadAll(h), ToBytes("x"));
    pak.FClose(h);
    EXPECT_EQ(pak.FOpen(folder / "sub/missing.txt", "rb"), nullptr);

    // Program text is code page 1251; the disk holds UTF-8. Cyrillic capital A (C0) on disk is
    // found by its small letter (E0).
    WriteFile(folder / "\xD0\x90.txt", ToBytes("cyr"));
    h = pak.FOpen(folder.rel + "\\\xE0.txt", "rb");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(ReadAll(h), ToBytes("cyr"));
    pak.FClose(h);
}

struct SeekCase
{
    long offset;
    int origin;
    long expected;
};

void PrintTo(const SeekCase& c, std::ostream* os) { *os << c.offset << " from " << c.origin; }

class PakSeek : public Pak, public testing::WithParamInterface<SeekCase>
{};

TEST_P(PakSeek, ClampsToTheFile)
{
    AddPak("a.pak", {{"s.bin", ToBytes("0123456789")}});
    PakFileHandle* h = pak.FOpen("s.bin", "rb");
    pak.FSeek(h, 3, SEEK_SET);
    EXPECT_EQ(pak.FSeek(h, GetParam().offset, GetParam().origin), 0);
    EXPECT_EQ(pak.FTell(h), GetParam().expected);
    pak.FClose(h);
}

INSTANTIATE_TEST_SUITE_P(Pak, PakSeek,
                         testing::Values(SeekCase{-5, SEEK_SET, 0}, SeekCase{20, SEEK_SET, 10},
                                         SeekCase{-4, SEEK_END, 6}, SeekCase{2, SEEK_CUR, 5},
                                         SeekCase{-9, SEEK_CUR, 0}, SeekCase{5, SEEK_END, 10}));

TEST_F(Pak, UnGetCStepsBackAndReadReturnsWholeElements)
{
    AddPak("a.pak", {{"u.bin", ToBytes("xyz12")}});
    PakFileHandle* h = pak.FOpen("u.bin", "rb");
    EXPECT_EQ(pak.FGetC(h), 'x');
    EXPECT_EQ(pak.UnGetC('q', h), 'q');
    EXPECT_EQ(pak.FGetC(h), 'x');
    uint16_t pair[3] = {};
    EXPECT_EQ(pak.FRead(pair, 2, 3, h), 2u); // four bytes left: two whole elements
    EXPECT_EQ(pak.FTell(h), 5);
    EXPECT_EQ(pak.FRead(pair, 0, 3, h), 0u);
    EXPECT_EQ(pak.FGetC(h), -1);
    pak.FClose(h);
}

TEST_F(Pak, LaterArchiveWinsAndEmptyNameIsAnEntry)
{
    AddPak("one.pak", {{"dup.txt", ToBytes("first")}, {"", ToBytes("nameless")}});
    AddPak("two.pak", {{"DUP.TXT", ToBytes("second")}});
    PakFileHandle* h = pak.FOpen("dup.txt", "rb");
    EXPECT_EQ(ReadAll(h), ToBytes("second"));
    pak.FClose(h);
    h = pak.FOpen("", "rb");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(ReadAll(h), ToBytes("nameless"));
    pak.FClose(h);
}

TEST_F(Pak, ArchiveItselfIsNotAPackedFile)
{
    const std::string path = AddPak("a.pak", {{"x", ToBytes("1")}});
    EXPECT_FALSE(pak.HasPackedFile(path));
    PakFileHandle* h = pak.FOpen(path, "rb");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->record, nullptr); // the disk file
    pak.FClose(h);
}

TEST_F(Pak, FindListsPackedNamesThenDiskMatches)
{
    const std::string dir = folder.rel + "\\res";
    AddPak("a.pak", {{dir + "\\b.png", ToBytes("1")}, {dir + "\\a.png", ToBytes("22")},
                     {dir + "\\c.jpg", ToBytes("3")}, {"other\\d.png", ToBytes("4")}});
    WriteFile(folder / "res/disk.png", ToBytes("5"));
    WriteFile(folder / "res/disk.txt", ToBytes("6"));

    PakFindInfo info;
    std::vector<std::string> names;
    PakFindData* search = pak.FindFirstFile(dir + "\\*.png", &info);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(info.fileSizeLow, 2u);
    EXPECT_EQ(info.lastWriteTime, PakEntry{}.fileTime);
    do
        names.push_back(info.fileName);
    while (pak.FindNextFile(search, &info));
    EXPECT_TRUE(pak.FindClose(search));
    EXPECT_EQ(names, (std::vector<std::string>{"a.png", "b.png", "disk.png"}));

    EXPECT_EQ(pak.FindFirstFile(dir + "\\*.gif", &info), nullptr);
}

TEST_F(Pak, ExtractCopiesAPackedFileToDisk)
{
    Bytes big(200000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i * 7 + 3);
    AddPak("a.pak", {{"big.bin", big}});
    ASSERT_TRUE(pak.ExtractFile("big.bin", folder / "out.bin"));
    EXPECT_EQ(ReadFile(folder / "out.bin"), big);
    EXPECT_FALSE(pak.ExtractFile("missing.bin", folder / "never.bin"));
}

// Each damaged archive must be refused without adding any of its files, saying why.
struct DamageCase
{
    const char* label;
    std::function<Bytes(Bytes)> damage;
    std::string reason;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.label; }

class PakDamaged : public Pak, public testing::WithParamInterface<DamageCase>
{};

TEST_P(PakDamaged, IsRejectedWhole)
{
    const Bytes plain = PlainPak({{"good.txt", ToBytes("hello")}, {"next.txt", ToBytes("world!")}});
    const std::string path = folder / "bad.pak";
    const Bytes stored = Scramble(GetParam().damage(plain));
    WriteFile(path, stored);
    EXPECT_FALSE(pak.AddPakFile(path)) << GetParam().label;
    EXPECT_FALSE(pak.HasPackedFile("good.txt")) << GetParam().label;
    EXPECT_EQ(pak.RefusalReason(), GetParam().reason);
    // The same archive held in memory, after a good one (which leaves no reason behind).
    EXPECT_TRUE(pak.AddPakData(Scramble(plain), "good.pak"));
    EXPECT_EQ(pak.RefusalReason(), "");
    PakInterface fresh;
    EXPECT_FALSE(fresh.AddPakData(stored, "bad.pak"));
    EXPECT_EQ(fresh.RefusalReason(), GetParam().reason);
    EXPECT_FALSE(fresh.HasPackedFile("good.txt"));
}

// Header 8 bytes; entry one: flag, length 8, "good.txt", size, time = 22 bytes; entry two 22
// bytes; end mark at 52; data 11 bytes.
INSTANTIATE_TEST_SUITE_P(
    Pak, PakDamaged,
    testing::Values(
        DamageCase{"empty", [](Bytes) { return Bytes{}; },
                   "it is cut short within its header, at 0 of its 8 bytes"},
        DamageCase{"cut inside the header",
                   [](Bytes b) {
                       b.resize(5);
                       return b;
                   },
                   "it is cut short within its header, at 5 of its 8 bytes"},
        DamageCase{"bad magic",
                   [](Bytes b) {
                       b[0] ^= 1;
                       return b;
                   },
                   "it is no pak archive, its header is wrong"},
        DamageCase{"bad version",
                   [](Bytes b) {
                       b[4] = 1;
                       return b;
                   },
                   "it is a pak archive of version 1, which this program does not read"},
        DamageCase{"cut inside the directory",
                   [](Bytes b) {
                       b.resize(40);
                       return b;
                   },
                   "the size of its file 2, 'next.txt', runs past its end"},
        DamageCase{"cut inside a name",
                   [](Bytes b) {
                       b.resize(14);
                       return b;
                   },
                   "the name of its file 1 runs past its end"},
        DamageCase{"cut before a name's length",
                   [](Bytes b) {
                       b.resize(31);
                       return b;
                   },
                   "the name of its file 2 runs past its end"},
        DamageCase{"no end mark",
                   [](Bytes b) {
                       b.resize(52);
                       return b;
                   },
                   "its directory has no end mark"},
        DamageCase{"cut inside the data",
                   [](Bytes b) {
                       b.pop_back();
                       return b;
                   },
                   "it is cut short, its file 'next.txt' of 6 bytes running 1 byte past its end"},
        DamageCase{"cut before the last file",
                   [](Bytes b) {
                       b.resize(58);
                       return b;
                   },
                   "it is cut short, its file 'next.txt' of 6 bytes running 6 bytes past its end"},
        DamageCase{"size beyond the file",
                   [](Bytes b) {
                       b[18] = 0xFF;
                       b[19] = 0xFF;
                       return b;
                   },
                   "it is cut short, its file 'good.txt' of 65535 bytes running 65524 bytes past its end"},
        DamageCase{"name length beyond the file",
                   [](Bytes b) {
                       b[31] = 200;
                       return b;
                   },
                   "the name of its file 2 runs past its end"}));

TEST_F(Pak, MissingArchiveIsRefused)
{
    EXPECT_FALSE(pak.AddPakFile(folder / "none.pak"));
    // Not there is no fault of an archive.
    EXPECT_EQ(pak.RefusalReason(), "");
}

// An archive as stored listing `files` files "res\\f000000.txt", "res\\f000001.txt"... of one byte
// each, the low byte of their number.
Bytes Listing(size_t files)
{
    std::string plain;
    plain.reserve(10 + files * 30);
    const auto put32 = [&plain](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            plain += char(v >> (8 * i));
    };
    put32(PakArchive::kMagic);
    put32(PakArchive::kVersion);
    for (size_t i = 0; i < files; ++i) {
        char name[24];
        const int length = std::snprintf(name, sizeof name, "res\\f%06zu.txt", i);
        plain += '\0';
        plain += char(length);
        plain.append(name, size_t(length));
        put32(1);
        put32(0), put32(0);
    }
    plain += char(PakArchive::kEndOfDirectory);
    for (size_t i = 0; i < files; ++i)
        plain += char(i);
    for (char& c : plain)
        c = char(c ^ PakArchive::kScrambleByte);
    return Bytes(plain.begin(), plain.end());
}

// The most files a directory may list, kMaxArchiveEntries, are read; one more and the archive is
// refused whole (none of its files added), counted before anything is kept for them, with the
// archive, the count and the limit named.
TEST_F(Pak, ADirectoryOfMoreFilesThanTheLimitIsRefusedWithTheCountAndTheLimit)
{
    ASSERT_EQ(PakInterface::kMaxArchiveEntries, 65536u);
    const std::string path = folder / "many.pak";
    const std::string quoted = plat::ExcerptPathCp1251(path); // the folder's name is long
    const struct
    {
        size_t files;
        std::string refusal; // empty: read
    } cases[] = {
        {65536, ""},
        {65537, quoted + ": the archive's directory lists 65537 files, more than an archive may list (65536)"},
        {70000, quoted + ": the archive's directory lists 70000 files, more than an archive may list (65536)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files);
        PakInterface fresh;
        const Bytes stored = Listing(c.files);
        WriteFile(path, stored);
        EXPECT_EQ(fresh.AddPakFile(path), c.refusal.empty());
        EXPECT_EQ(fresh.DirectoryRefusal(), c.refusal);
        // The first and the last file, where the directory puts them; none of a refused archive.
        EXPECT_EQ(fresh.HasPackedFile("res\\f000000.txt"), c.refusal.empty());
        EXPECT_EQ(fresh.HasPackedFile("res\\f065535.txt"), c.refusal.empty());
        if (c.refusal.empty()) {
            PakFileHandle* h = fresh.FOpen("res/f065535.txt", "rb");
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(fresh.FGetC(h), 0xFF);
            EXPECT_EQ(fresh.FGetC(h), EOF);
            fresh.FClose(h);
        }
        // The archive held in memory and the directory alone are counted the same way.
        std::vector<PakDirectoryEntry> entries;
        EXPECT_EQ(PakInterface::ParsePakDirectory(stored.data(), stored.size(), entries), c.refusal.empty());
        EXPECT_EQ(entries.size(), c.refusal.empty() ? c.files : 0u);
        EXPECT_EQ(fresh.AddPakData(stored, "memory.pak"), c.refusal.empty());
        EXPECT_EQ(fresh.DirectoryRefusal().empty(), c.refusal.empty());
    }
    // An archive broken in another way after a refused one leaves no refusal behind.
    PakInterface fresh;
    WriteFile(path, Listing(65537));
    EXPECT_FALSE(fresh.AddPakFile(path));
    EXPECT_FALSE(fresh.AddPakData(Bytes{1, 2, 3}, "broken"));
    EXPECT_EQ(fresh.DirectoryRefusal(), "");
}

// A content file on disk that is no regular file once links are followed, or longer than a content
// file may be, is refused unread in every read mode, at once (an alarm ends the program should an
// open wait), and the refusal names why until the file opens; a missing file is no refusal. An
// archive that is a FIFO is refused the same way.
TEST_F(Pak, DiskFilesThatAreNoRegularFilesOrTooLongAreRefusedWithTheReason)
{
    const std::string fifo = folder / "res/fifo.xml";
    fs::create_directories(folder / "res");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", folder / "res/zero.png");
    fs::create_symlink("self.txt", folder / "res/self.txt");
    fs::create_directories(folder / "res/folder.xml");
    const std::string large = folder / "res/large.png";
    WriteFile(large, ToBytes("x"));
    fs::resize_file(large, PakInterface::kMaxContentFileBytes + 1);
    const struct
    {
        const char* file;
        const char* reason;
    } cases[] = {
        {"res/fifo.xml", "it is a FIFO, not a regular file"},
        {"res/zero.png", "it is a character device, not a regular file"},
        {"res/self.txt", "Too many levels of symbolic links"},
        {"res/folder.xml", "it is a folder, not a regular file"},
        {"res/large.png", "it holds more than 16777216 bytes, the most such a file may hold"},
    };
    ::alarm(20);
    for (const auto& c : cases) {
        for (const char* mode : {"rb", "r"}) {
            SCOPED_TRACE(std::string(c.file) + " " + mode);
            EXPECT_EQ(pak.FOpen(folder / c.file, mode), nullptr);
            EXPECT_EQ(PakOpenRefusal(folder / c.file), c.reason);
        }
    }
    // The name without its extension finds the refusal (a picture is asked for so).
    EXPECT_EQ(PakOpenRefusal(folder / "res/zero"), cases[1].reason);
    EXPECT_EQ(pak.FOpen(folder / "res/none.png", "rb"), nullptr);
    EXPECT_EQ(PakOpenRefusal(folder / "res/none.png"), "");
    EXPECT_FALSE(pak.AddPakFile(fifo));
    EXPECT_EQ(PakOpenRefusal(fifo), cases[0].reason);
    ::alarm(0);
    // A file that opens under the name is no longer refused.
    fs::remove(large);
    WriteFile(large, ToBytes("x"));
    PakFileHandle* h = pak.FOpen(large, "rb");
    ASSERT_NE(h, nullptr);
    pak.FClose(h);
    EXPECT_EQ(PakOpenRefusal(large), "");
}

// ----- the disk's folders, read once -----

// The names DiskPath finds are those a scan of the folder finds at that moment (the first name
// that matches without regard to case), while a folder left unchanged is read only once for any
// number of names looked up in it, missing ones above all (the optional alpha pictures).
class PakFolders : public Pak
{
protected:
    // The scan DiskPath made before it kept the folders' listings.
    std::string Scanned(const std::string& name)
    {
        for (const auto& entry : fs::directory_iterator(folder.rel))
            if (strcasecmp(entry.path().filename().c_str(), name.c_str()) == 0)
                return folder / entry.path().filename().string();
        return folder / name;
    }
    // The folder's stamp put a minute back: a listing read now is kept.
    void Settle() { fs::last_write_time(folder.rel, fs::last_write_time(folder.rel) - std::chrono::minutes(1)); }
};

struct FolderStep
{
    const char* label;
    std::function<void(const ScratchFolder&)> change; // done to the folder first
    const char* name;                                // then looked up
    uint64_t reads;                                  // the folder reads the lookup may make
};

TEST_F(PakFolders, FindWhatAScanFindsAndReadAnUnchangedFolderOnce)
{
    WriteFile(folder / "Alpha.PNG", ToBytes("a"));
    WriteFile(folder / "beta.png", ToBytes("b"));
    const auto add = [](const char* name) {
        return [name](const ScratchFolder& f) { WriteFile(f / name, ToBytes("x")); };
    };
    const auto remove = [](const char* name) { return [name](const ScratchFolder& f) { fs::remove(f / name); }; };
    const auto none = [](const ScratchFolder&) {};
    const FolderStep steps[] = {
        {"a name in another case", none, "alpha.png", 1},
        {"a missing name in the same folder", none, "_alpha.png", 0},
        {"another missing name", none, "alpha.png_", 0},
        {"the missing name added", add("_ALPHA.png"), "_alpha.png", 1},
        {"found again, unchanged", none, "_Alpha.PNG", 0},
        {"two names that match", add("_alpha.PNG"), "_Alpha.png", 1},
        {"the found name removed", remove("Alpha.PNG"), "ALPHA.png", 1},
        {"missing again, unchanged", none, "alpha.PNG", 0},
        {"a name in the exact case needs no listing", none, "beta.png", 0},
    };
    Settle();
    for (const FolderStep& step : steps) {
        const auto stamp = fs::last_write_time(folder.rel);
        step.change(folder);
        if (fs::last_write_time(folder.rel) != stamp) Settle();
        const uint64_t before = PakInterface::gFolderScans.load();
        const std::string found = PakInterface::DiskPath(folder / step.name);
        EXPECT_EQ(found, Scanned(step.name)) << step.label;
        EXPECT_LE(PakInterface::gFolderScans.load() - before, step.reads) << step.label;
        // Opened through the pak layer, the same file.
        PakFileHandle* h = pak.FOpen(folder.rel + "\\" + step.name, "rb");
        EXPECT_EQ(h != nullptr, fs::exists(Scanned(step.name))) << step.label;
        if (h) pak.FClose(h);
    }
}

TEST_F(PakFolders, AFolderJustChangedIsReadAgain)
{
    // Stamps may not move between two changes made close together: a listing read so soon after
    // a change is not kept, and a name added under the same stamp is found.
    const auto stamp = fs::file_time_type::clock::now();
    fs::last_write_time(folder.rel, stamp);
    EXPECT_EQ(PakInterface::DiskPath(folder / "gamma.png"), folder / "gamma.png");
    WriteFile(folder / "GAMMA.png", ToBytes("g"));
    fs::last_write_time(folder.rel, stamp);
    EXPECT_EQ(PakInterface::DiskPath(folder / "gamma.png"), folder / "GAMMA.png");
}

} // namespace
