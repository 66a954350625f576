/*
 * Unit tests for the launcher's helper routines. They cover blank trimming and backslash handling
 * (including double-byte characters whose second byte is 0x5C), locale-independent date parsing,
 * the case-insensitive TAppList and how it frees objects, byte streams, application and temp
 * paths, global state setup and teardown, the error log, shell file copies and process starts.
 * Several tests use the real file system and child processes: a copy of this test program is run
 * from a folder ending in a double-byte character, and copies of Pemblix leave a record file
 * showing the folder, command line and show mode they were given. Ownership tests compare
 * Tracked::Freed before and after.
 */
#include <gtest/gtest.h>

#include "launcher/AppList.h"
#include "launcher/Globals.h"
#include "launcher/LauncherTestSupport.h"
#include "launcher/Startup.h"
#include "launcher/TextProcs.h"
#include "launcher/Utils.h"
#include "platform/core/Streams.h"
#include "platform/forms/Forms.h"

using namespace launcher_test;

namespace {

// Counts its own destruction, to catch objects freed twice or never.
struct Tracked : TObject {
    // Freed is static and shared by every test, so each test that counts frees sets it to zero
    // before counting.
    static inline int Freed = 0;
    ~Tracked() override { ++Freed; }
};

// Polls the file every 20 ms until its text contains "Time=". Returns that text, or empty text
// when the time runs out (15 s by default).
std::string WaitForFile(const std::string& path, DWORD milliseconds = 15000) {
    DWORD start = GetTickCount();
    // The unsigned DWORD subtraction stays correct even if the tick count wraps around during the
    // wait.
    while (GetTickCount() - start < milliseconds) {
        std::string text = ReadFile(path);
        if (text.find("Time=") != std::string::npos) return text;
        Sleep(20);
    }
    return std::string();
}

} // namespace

TEST(TextProcs, Routines) {
    EXPECT_EQ("a b", TrimSpaces("   a b  "));
    EXPECT_EQ("\ta\t", TrimSpaces(" \ta\t ")); // blanks only, not tabs
    EXPECT_EQ("", TrimSpaces("    "));
    // StripLeading and StripTrailing remove every repeat of the character at that end, not just
    // one; a string made only of that character becomes empty.
    EXPECT_EQ("12300", StripLeading("0012300", '0'));
    EXPECT_EQ("00123", StripTrailing("0012300", '0'));
    EXPECT_EQ("", StripLeading("000", '0'));
    EXPECT_EQ("ab", LeftStr("abc", 2));
    // LeftStr and RightStr with a count beyond the length return the whole text.
    EXPECT_EQ("abc", LeftStr("abc", 5));
    EXPECT_EQ("bc", RightStr("abc", 2));
    EXPECT_EQ("abc", RightStr("abc", 5));
    EXPECT_EQ("abc", RightStr("abc", 3));
    EXPECT_EQ("C:\\a\\", AddBackslash("C:\\a"));
    EXPECT_EQ("C:\\a\\", AddBackslash("C:\\a\\"));
    EXPECT_EQ("C:\\a", RemoveBackslash("C:\\a\\"));
    EXPECT_EQ("C:\\a\\", RemoveBackslash("C:\\a\\\\")); // one only
    EXPECT_EQ("C:\\a", RemoveBackslash("C:\\a"));
    // Latin and Greek letters are upper-cased and the CJK characters are left unchanged.
    EXPECT_EQ("ABC中文ΑΒ", UpperText("abc中文αβ"));
    EXPECT_EQ('c', LastChar("abc"));
    EXPECT_TRUE(IsBlank("   "));
    EXPECT_TRUE(IsBlank(""));
    EXPECT_FALSE(IsBlank(" x "));
}

TEST(TextProcs, BackslashesAreFoundByCharactersNotBytes) {
    // The second bytes of 僜, 錦, 運 and 禱 in code page 936 are 0x5C.
    struct Case {
        const char* Text;
        const char* Added;
        const char* Removed;
    } cases[] = {
        {"C:\\程序僜", "C:\\程序僜\\", "C:\\程序僜"},
        {"C:\\程序僜\\", "C:\\程序僜\\", "C:\\程序僜"},
        {"錦", "錦\\", "錦"},
        {"D:\\運\\禱", "D:\\運\\禱\\", "D:\\運\\禱"},
        {"D:\\禱\\\\", "D:\\禱\\\\", "D:\\禱\\"},
        {"a\\", "a\\", "a"},
        {"\\", "\\", ""},
    };
    // Each case checks both directions. A trailing 0x5C that is the second byte of a character is
    // not a separator, so AddBackslash appends one and RemoveBackslash keeps the text. A real
    // separator is added only once and removed only once, so a lone "\\" becomes empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(c.Added, AddBackslash(c.Text));
        EXPECT_EQ(c.Removed, RemoveBackslash(c.Text));
    }
}

// The locale is set up as day-first with '.' separators, yet dashed and slashed dates with the
// year first are still read as year-month-day.
TEST(ParseDateAuto, ReadsIsoAndSlashDatesWhateverTheLocaleOrder) {
    TFormatSettings dayFirst = TFormatSettingsPin::Invariant();
    dayFirst.DateSeparator = '.';
    dayFirst.ShortDateFormat = "dd.mm.yyyy";
    TFormatSettingsPin pin(dayFirst);
    const TDateTime march1 = EncodeDate(2009, 3, 1);
    EXPECT_EQ(march1, ParseDateAuto("2009-03-01"));
    EXPECT_EQ(march1, ParseDateAuto("2009/03/01"));
    EXPECT_EQ(march1, ParseDateAuto("01.03.2009")); // neither: the locale's own format
    EXPECT_DOUBLE_EQ(march1 + EncodeTime(12, 30, 15, 0), ParseDateAuto("2009-03-01 12:30:15"));
    // Single-digit month, day and hour are accepted, and the seconds may be left out.
    EXPECT_DOUBLE_EQ(march1 + EncodeTime(8, 5, 0, 0), ParseDateAuto("2009/3/1 8:05"));
    // Month 13, a word, empty text and 30 February each raise EConvertError, with a message that
    // quotes the input in single quotes.
    for (const char* bad : {"2009-13-45", "yesterday", "", "2009/02/30"}) {
        SCOPED_TRACE(bad);
        try {
            ParseDateAuto(bad);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& e) {
            EXPECT_EQ("'" + std::string(bad) + "' is not a valid date and time", e.Message());
        }
    }
}

// Names match without regard to case, so the second SetValue replaces the first entry's value
// instead of adding one, and Count stays 1.
TEST(AppList, ValuesByNameIgnoringCase) {
    TAppList list(true);
    list.SetValue("SYSTEM.Url", "first");
    list.SetValue("system.url", "second");
    ASSERT_EQ(1, list.Count());
    EXPECT_EQ("second", list.GetValue("System.URL"));
    EXPECT_EQ("", list.GetValue("missing"));
    // An unknown name returns empty text and a null object rather than raising.
    EXPECT_EQ(nullptr, list.FindObject("missing"));
    // An entry whose object is not a text holder answers empty text.
    list.AddObject("other", new Tracked);
    EXPECT_EQ("", list.GetValue("other"));
    EXPECT_NE(nullptr, list.FindObject("OTHER"));
}

// Traced frees for ClearObjects: shared once (despite entries a and c), the b object, inner once
// (despite x and y), and z, for 4. The entry with no object is skipped.
TEST(AppList, ClearObjectsFreesEachObjectOnceAndNestedListsWithTheirs) {
    Tracked::Freed = 0;
    auto* list = new TAppList(false);
    auto* shared = new Tracked;
    list->AddObject("a", shared);
    list->AddObject("b", new Tracked);
    list->AddObject("c", shared);
    list->Add("no object");
    auto* nested = new TStringList;
    auto* inner = new Tracked;
    nested->AddObject("x", inner);
    nested->AddObject("y", inner);
    nested->AddObject("z", new Tracked);
    list->AddObject("nested", nested);
    list->ClearObjects();
    EXPECT_EQ(4, Tracked::Freed);
    EXPECT_EQ(0, list->Count());

    list->AddObject("again", new Tracked);
    // FreeListAndObjects frees the list and its one object (Freed goes from 4 to 5) and sets the
    // variable itself to null.
    FreeListAndObjects(list);
    EXPECT_EQ(nullptr, list);
    EXPECT_EQ(5, Tracked::Freed);
    FreeListAndObjects(list); // an empty variable is left alone

    {
        // An owning list frees its objects when it is destroyed; the same object under p and q is
        // freed once, so Freed goes from 5 to 6.
        TAppList owning(true);
        owning.AddObject("p", new Tracked);
        owning.AddObject("q", owning.Objects(0));
    }
    EXPECT_EQ(6, Tracked::Freed);
    {
        // A non-owning list frees nothing when it goes out of scope.
        TAppList notOwning(false);
        Tracked kept;
        notOwning.AddObject("p", &kept);
    }
    EXPECT_EQ(7, Tracked::Freed); // only `kept` itself, by its scope
}

TEST(Streams, BytesToStreamAndBack) {
    std::vector<uint8_t> bytes = {0, 1, 2, 250, 0, 9};
    auto stream = BytesToStream(bytes);
    EXPECT_EQ(0, stream->Position());
    EXPECT_EQ(6, stream->Size());
    stream->Seek(0, soEnd);
    EXPECT_EQ(bytes, StreamToBytes(*stream)); // read from the start wherever it stands
    // Zero bytes make an empty stream, which reads back as an empty vector.
    EXPECT_TRUE(StreamToBytes(*BytesToStream({})).empty());
}

TEST(Paths, AppPathTempDirAndTempFiles) {
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string folder(exe);
    // Cutting just after the last backslash keeps the trailing separator, which GetAppPath is
    // expected to return as well.
    folder.erase(folder.rfind('\\') + 1);
    EXPECT_EQ(folder, GetAppPath());
    // Exactly one separator, counted by characters (the folder may end in a double-byte one).
    std::string once = GetAppPath();
    once.pop_back();
    // Only the separator byte was removed, so nothing more may go. In the run from the folder
    // ending in 僜, the last remaining byte is 0x5C inside that character.
    EXPECT_EQ(once, ExcludeTrailingPathDelimiter(once));

    std::string temp = GetTempDir();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ('\\', temp.back());
    // Two calls with the same prefix must give different names. Each name lies in the temp folder
    // with the prefix straight after it, and the file already exists and is empty.
    std::string a = NewTempFileName("vzu"), b = NewTempFileName("vzu");
    EXPECT_NE(a, b);
    EXPECT_EQ(0u, a.rfind(temp, 0));
    EXPECT_EQ("vzu", a.substr(temp.size(), 3));
    EXPECT_TRUE(Exists(a));
    EXPECT_EQ("", ReadFile(a));
    DeleteFileA(a.c_str());
    DeleteFileA(b.c_str());
}

TEST(Paths, AppPathOfAFolderEndingInADoubleByteCharacter) {
    // This very program, copied into "...\\程序僜", runs the test above there.
    TempFolder temp("app path");
    const std::string folder = temp / "程序僜";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    const std::string copy = folder + "\\tests.exe";
    ASSERT_TRUE(CopyFileA(exe, copy.c_str(), FALSE));
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    // The child runs only the path test above, through gtest's filter, with the temp folder as its
    // working folder.
    std::string line = "\"" + copy + "\" --gtest_filter=Paths.AppPathTempDirAndTempFiles";
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessA(copy.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               temp.Path().c_str(), &si, &info));
    // If the child has not ended within 60 s, it is terminated and code stays STILL_ACTIVE, which
    // fails the check. gtest exits with 0 only when the filtered test passed.
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(info.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(info.hProcess, &code);
    else
        TerminateProcess(info.hProcess, 99);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    EXPECT_EQ(0u, code);
}

TEST(Globals, CreatedWithPathsAndEmptyLogin) {
    GlobalsInitialize();
    ASSERT_NE(nullptr, Globals);
    EXPECT_EQ(GetAppPath(), Globals->AppPath);
    EXPECT_EQ(GetTempDir(), Globals->TempPath);
    EXPECT_EQ("", Globals->FileVersion);
    EXPECT_EQ(-1, Globals->LoginType);
    EXPECT_EQ(-1, Globals->LoginState);
    // Checks only that StartTime was set to a recent time.
    EXPECT_GT(Globals->StartTime, EncodeDate(2020, 1, 1));
    Globals->LoginName = "zhang";
    Globals->LoginState = 1;
    // Logout moves LoginName to PreviousLoginName, clears it and sets LoginState back to -1.
    Globals->Logout();
    EXPECT_EQ("zhang", Globals->PreviousLoginName);
    EXPECT_EQ("", Globals->LoginName);
    EXPECT_EQ(-1, Globals->LoginState);

    Tracked::Freed = 0;
    ModuleList->Add(new Tracked);
    ModuleList->Add(new Tracked);
    // GlobalsFinalize frees each object held in ModuleList (the two added here) and sets Globals
    // to null.
    GlobalsFinalize();
    EXPECT_EQ(2, Tracked::Freed);
    EXPECT_EQ(nullptr, Globals);
}

TEST(ErrorLog, AppendsCrLfLinesAndNeverRaises) {
    const std::string log = GetAppPath() + "ErrorLog.txt";
    // The attributes are reset so that a read-only leftover log can be deleted.
    SetFileAttributesA(log.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(log.c_str());
    AppendErrorLog("2009-03-01 调用服务失败");
    EXPECT_EQ("2009-03-01 调用服务失败\r\n", ReadFile(log));
    // The embedded bare line feed is written as CRLF, and every entry ends with CRLF.
    AppendErrorLog("second\nwith a break");
    EXPECT_EQ("2009-03-01 调用服务失败\r\nsecond\r\nwith a break\r\n", ReadFile(log));

    // A log whose last line has no line end still gets one line more.
    WriteFile(log, "one\r\ntwo\r\nthree");
    AppendErrorLog("four");
    EXPECT_EQ("one\r\ntwo\r\nthree\r\nfour\r\n", ReadFile(log));

    // A locked log, and a folder in the log's place: nothing raised, nothing lost.
    {
        // Share mode 0 holds the file exclusively, so the append cannot open it.
        HANDLE lock = CreateFileA(log.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, lock);
        EXPECT_NO_THROW(AppendErrorLog("while locked"));
        CloseHandle(lock);
    }
    // The text appended while the log was locked is dropped: the file is exactly as it was before
    // the lock.
    EXPECT_EQ("one\r\ntwo\r\nthree\r\nfour\r\n", ReadFile(log));
    DeleteFileA(log.c_str());
    // A directory at the log's path makes the file impossible to open as a file.
    ASSERT_TRUE(CreateDirectoryA(log.c_str(), nullptr));
    EXPECT_NO_THROW(AppendErrorLog("cannot be written"));
    RemoveDirectoryA(log.c_str());
}

TEST(ShellCopyFile, CopiesPathsOfAnyLength) {
    TempFolder temp("shell copy");
    std::string deep = temp.Path();
    for (int i = 0; i < 4; ++i) {
        deep += "\\a rather long folder name number " + std::to_string(i);
        CreateDirectoryA(deep.c_str(), nullptr);
    }
    // Four nested folders of about 35 characters each push the path past 160 characters.
    ASSERT_GT(deep.size(), 160u);
    WriteFile(deep + "\\VazEvor.download", "database bytes");
    EXPECT_TRUE(ShellCopyFile(deep + "\\VazEvor.download", temp / "VazEvor.mdb", nullptr));
    EXPECT_EQ("database bytes", ReadFile(temp / "VazEvor.mdb"));
    EXPECT_TRUE(ShellCopyFile(temp / "VazEvor.mdb", deep + "\\copy back.mdb", nullptr));
    EXPECT_EQ("database bytes", ReadFile(deep + "\\copy back.mdb"));
    // A missing source makes ShellCopyFile return false instead of raising.
    EXPECT_FALSE(ShellCopyFile(temp / "missing.mdb", temp / "x.mdb", nullptr));
}

TEST(ShellCopyFile, PathsEndingInADoubleByteCharacterWithABackslashSecondByte) {
    TempFolder temp("shell copy 僜");
    const std::string from = temp / "来源僜", to = temp / "目标僜";
    ASSERT_TRUE(CreateDirectoryA(from.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(to.c_str(), nullptr));
    WriteFile(from + "\\数据僜", "database bytes");
    // A file named with 僜 last, onto a new name and into a folder with and without a separator.
    EXPECT_TRUE(ShellCopyFile(from + "\\数据僜", to + "\\副本錦", nullptr));
    // When the target is a folder, given with or without a trailing separator, the file keeps its
    // own name inside it.
    EXPECT_TRUE(ShellCopyFile(from + "\\数据僜", to, nullptr));
    WriteFile(from + "\\第二.mdb", "second");
    EXPECT_TRUE(ShellCopyFile(from + "\\第二.mdb", to + "\\", nullptr));
    EXPECT_EQ("database bytes", ReadFile(to + "\\副本錦"));
    EXPECT_EQ("database bytes", ReadFile(to + "\\数据僜"));
    EXPECT_EQ("second", ReadFile(to + "\\第二.mdb"));
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((temp.Path() + "\\*").c_str(), &found);
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    int entries = 0;
    do
        ++entries;
    while (FindNextFileA(find, &found));
    FindClose(find);
    EXPECT_EQ(4, entries); // ".", "..", and the two folders: nothing beside them
}

TEST(RunProcess, StartsTheProgramNamedEvenBehindABlank) {
    // "...\run main\my app\Pemblix.exe" unquoted; the decoy "...\run main\my.exe" must not start.
    TempFolder parent("run main");
    const std::string app = parent / "my app";
    CreateDirectoryA(app.c_str(), nullptr);
    const std::string pemblix = WinPath(VZ_PEMBLIX_EXE);
    ASSERT_TRUE(CopyFileA(pemblix.c_str(), (app + "\\Pemblix.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(pemblix.c_str(), (parent / "my.exe").c_str(), FALSE));

    FormsInitialize();
    GlobalsInitialize();
    // AppPath ends with a separator. RunMainApp starts Pemblix.exe from that folder and terminates
    // the Application.
    Globals->AppPath = app + "\\";
    RunMainApp();
    EXPECT_TRUE(Application->Terminated());

    std::string record = WaitForFile(app + "\\Pemblix.started.txt");
    // The record shows the working folder without a trailing separator and the unquoted program
    // path as the command line. ShowMode 1 is SW_SHOWNORMAL.
    EXPECT_NE(std::string::npos, record.find("Folder=" + app + "\r\n")) << record;
    EXPECT_NE(std::string::npos, record.find("CommandLine=" + app + "\\Pemblix.exe\r\n")) << record;
    EXPECT_NE(std::string::npos, record.find("ShowMode=1\r\n")) << record;
    // Gives the decoy, if it was wrongly started, time to write its own record in the parent
    // folder.
    Sleep(300);
    EXPECT_FALSE(Exists(parent / "Pemblix.started.txt")) << "the decoy was started";

    EXPECT_FALSE(RunProcess(app, app + "\\NoSuchProgram.exe", SW_SHOWNORMAL));
    GlobalsFinalize();
    FormsFinalize();
}

TEST(RunProcess, AFailedStartAnswersTheSystemsReason) {
    TempFolder temp("run fails");
    const std::string pemblix = WinPath(VZ_PEMBLIX_EXE);
    ASSERT_TRUE(CopyFileA(pemblix.c_str(), (temp / "Locked.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(pemblix.c_str(), (temp / "Pemblix.exe").c_str(), FALSE));
    WriteFile(temp / "NotAProgram.exe", "not a program\r\n");
    // Open for reading with no sharing, as a scanner or a half-done copy may hold it.
    HANDLE lock =
        CreateFileA((temp / "Locked.exe").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, lock);
    struct Case {
        const char* what;
        std::string folder, program;
        DWORD error;
    } cases[] = {
        {"no such program", temp.Path(), temp / "NoSuchProgram.exe", ERROR_FILE_NOT_FOUND},
        {"not a program", temp.Path(), temp / "NotAProgram.exe", ERROR_BAD_EXE_FORMAT},
        {"locked", temp.Path(), temp / "Locked.exe", ERROR_SHARING_VIOLATION},
        {"no such working folder", temp / "gone", temp / "Pemblix.exe", ERROR_DIRECTORY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from 12345 shows that RunProcess really writes the error on failure.
        DWORD error = 12345;
        EXPECT_FALSE(RunProcess(c.folder, c.program, SW_SHOWNORMAL, &error));
        EXPECT_EQ(c.error, error);
    }
    CloseHandle(lock);
    // A start that succeeds answers no error.
    DWORD error = 12345;
    // Once the lock is closed, the same file starts, and the error is set to ERROR_SUCCESS.
    EXPECT_TRUE(RunProcess(temp.Path(), temp / "Locked.exe", SW_HIDE, &error));
    EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), error);
    // Waited for by name, if it still runs: this process has other children (the desktop's).
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    // Waits up to 60 s for each child of this process named Locked.exe, so the record is complete
    // before it is read.
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (entry.th32ParentProcessID != GetCurrentProcessId() ||
            std::string(entry.szExeFile) != "Locked.exe")
            continue;
        if (HANDLE child = OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID)) {
            EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(child, 60000));
            CloseHandle(child);
        }
    }
    CloseHandle(snapshot);
    // Only the start that succeeded left a record.
    const std::string record = ReadFile(temp / "Pemblix.started.txt");
    EXPECT_NE(std::string::npos, record.find("CommandLine=" + temp / "Locked.exe" + "\r\n")) << record;
    // The first and last "Folder=" are at the same position, so the record holds exactly one
    // start.
    EXPECT_EQ(record.find("Folder="), record.rfind("Folder=")) << record;
}
