// The three calls the program makes at start, and the install record's checks.
#include "crashreporter/crashreporter.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <system_error>

#include <common/utf_text.h>

#include "crash_handler.h"

namespace {

using crashreporter::CrashSettings;

// Field offsets of the install record for a pointer width, by the usual C
// layout rules; at 4-byte pointers this is the designed 100-byte record.
struct RecordLayout {
    std::size_t nAppName, nAppVersion, nFlags, nReportFolder, nLangFile, nSize;
};

constexpr std::size_t AlignUp(std::size_t n, std::size_t nAlign) {
    return (n + nAlign - 1) / nAlign * nAlign;
}

constexpr RecordLayout LayoutFor(std::size_t p) {
    RecordLayout layout{};
    layout.nAppName = AlignUp(4, p);
    layout.nAppVersion = layout.nAppName + p;
    layout.nFlags = layout.nAppVersion + p + 10 * p;
    layout.nReportFolder = AlignUp(layout.nFlags + 4, p) + 3 * p;
    layout.nLangFile = layout.nReportFolder + p + p;
    layout.nSize = AlignUp(layout.nLangFile + p + 5 * p, p > 4 ? p : 4);
    return layout;
}

constexpr RecordLayout kDesigned = LayoutFor(4);
static_assert(kDesigned.nAppName == 4 && kDesigned.nAppVersion == 8 && kDesigned.nFlags == 52 &&
              kDesigned.nReportFolder == 68 && kDesigned.nLangFile == 76 && kDesigned.nSize == 100);

constexpr RecordLayout kHere = LayoutFor(sizeof(void*));
static_assert(offsetof(CrashInstallInfo, cb) == 0);
static_assert(offsetof(CrashInstallInfo, pszAppName) == kHere.nAppName);
static_assert(offsetof(CrashInstallInfo, pszAppVersion) == kHere.nAppVersion);
static_assert(offsetof(CrashInstallInfo, dwFlags) == kHere.nFlags);
static_assert(offsetof(CrashInstallInfo, pszErrorReportSaveDir) == kHere.nReportFolder);
static_assert(offsetof(CrashInstallInfo, pszLangFilePath) == kHere.nLangFile);
static_assert(sizeof(CrashInstallInfo) == kHere.nSize);

// Longer names are cut; they only label the report.
constexpr std::size_t kMaxTextUnits = 128;
// Bounds the read of a folder path that lacks its terminator.
constexpr std::size_t kMaxFolderUnits = CrashSettings::kFolderBytes;

std::mutex g_mutex;
std::u16string g_strLastError;
std::map<int, int> g_options;
// Recorded so a later install could report them; nothing reads them yet.
std::uint32_t g_dwFlags = 0;
std::string g_strLangFile;

// Copies UTF-8 text into a fixed buffer, cutting only between characters.
void CopyText(const std::string& strText, char* szOut, std::size_t nBytes) {
    std::size_t n = strText.size();
    if (n >= nBytes) {
        n = nBytes - 1;
        while (n > 0 && (static_cast<unsigned char>(strText[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(szOut, strText.data(), n);
    szOut[n] = '\0';
}

std::string TextField(const char16_t* psz) {
    if (!psz) return {};
    std::size_t n = quillory::common::BoundedLength(psz, kMaxTextUnits);
    // Never leave half a surrogate pair at the cut.
    if (n == kMaxTextUnits && psz[n - 1] >= 0xD800 && psz[n - 1] <= 0xDBFF) --n;
    return quillory::common::Utf8FromUtf16(std::u16string_view(psz, n));
}

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

bool PrepareReportFolder(const char16_t* pszFolder, CrashSettings& settings,
                         std::string& strError) {
    if (!pszFolder || !*pszFolder) {
        strError = "the install record names no report folder";
        return false;
    }
    const std::size_t nUnits = quillory::common::BoundedLength(pszFolder, kMaxFolderUnits);
    const std::filesystem::path given =
        quillory::common::ToPath(std::u16string_view(pszFolder, nUnits));
    std::error_code ec;
    // Absolute, so a later change of the working folder cannot move the reports.
    std::filesystem::path folder = std::filesystem::absolute(given, ec).lexically_normal();
    if (ec) {
        strError = "the report folder " + Quoted(given) + " could not be resolved: " + ec.message();
        return false;
    }
    std::string strFolder = folder.string();
    while (strFolder.size() > 1 && strFolder.back() == '/') strFolder.pop_back();
    if (nUnits == kMaxFolderUnits || strFolder.size() >= CrashSettings::kFolderBytes) {
        strError = "the report folder's path is longer than " +
                   std::to_string(CrashSettings::kFolderBytes - 1) + " bytes";
        return false;
    }
    folder = strFolder;

    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec)) {
        strError = "the report folder " + Quoted(folder) + " is not a folder";
        return false;
    }
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        strError = "the report folder " + Quoted(folder) + " could not be created: " + ec.message();
        return false;
    }
    if (::access(strFolder.c_str(), W_OK | X_OK) != 0) {
        strError = "the report folder " + Quoted(folder) +
                   " cannot be written to: " + std::system_category().message(errno);
        return false;
    }
    CopyText(strFolder == "/" ? std::string() : strFolder, settings.szReportFolder,
             sizeof settings.szReportFolder);
    return true;
}

bool Install(const CrashInstallInfo* pInfo, std::string& strError) {
    if (!pInfo) {
        strError = "no install record was given";
        return false;
    }
    if (pInfo->cb != sizeof(CrashInstallInfo)) {
        strError = "the install record's size is " + std::to_string(pInfo->cb) + ", expected " +
                   std::to_string(sizeof(CrashInstallInfo));
        return false;
    }
    // Everything is checked and prepared in spare storage, so a failed
    // install leaves the previous one working.
    CrashSettings& settings = crashreporter::SpareSettings();
    if (!PrepareReportFolder(pInfo->pszErrorReportSaveDir, settings, strError)) return false;
    CopyText(TextField(pInfo->pszAppName), settings.szAppName, sizeof settings.szAppName);
    CopyText(TextField(pInfo->pszAppVersion), settings.szAppVersion, sizeof settings.szAppVersion);
    const ssize_t nExe =
        ::readlink("/proc/self/exe", settings.szExecutable, sizeof settings.szExecutable - 1);
    settings.szExecutable[nExe > 0 ? nExe : 0] = '\0';

    if (!crashreporter::ActivateCrashHandler(settings, strError)) return false;
    g_dwFlags = pInfo->dwFlags;
    g_strLangFile = pInfo->pszLangFilePath
                        ? quillory::common::Utf8FromUtf16(std::u16string_view(
                              pInfo->pszLangFilePath,
                              quillory::common::BoundedLength(pInfo->pszLangFilePath, PATH_MAX)))
                        : std::string();
    return true;
}

}  // namespace

extern "C" {

CRASHREPORTER_API int crInstall(const CrashInstallInfo* pInfo) {
    std::lock_guard lock(g_mutex);
    std::string strError;
    if (!Install(pInfo, strError)) {
        g_strLastError = quillory::common::Utf16FromUtf8(strError);
        return 1;
    }
    g_strLastError.clear();
    return 0;
}

CRASHREPORTER_API int crGetLastErrorMsg(char16_t* pszBuffer, int nCapacity) {
    if (!pszBuffer || nCapacity <= 0) return 0;
    std::lock_guard lock(g_mutex);
    std::size_t n = g_strLastError.size();
    if (n > static_cast<std::size_t>(nCapacity) - 1) {
        n = static_cast<std::size_t>(nCapacity) - 1;
        // A cut between the halves of a surrogate pair would leave half a character.
        if (n > 0 && g_strLastError[n - 1] >= 0xD800 && g_strLastError[n - 1] <= 0xDBFF) --n;
    }
    g_strLastError.copy(pszBuffer, n);
    pszBuffer[n] = u'\0';
    return static_cast<int>(n);
}

// The program calls this with (9, 95) after a successful install. Options
// are kept but change nothing here: the report is always the same text file.
CRASHREPORTER_API int crSetOption(int nOption, int nValue) {
    std::lock_guard lock(g_mutex);
    g_options[nOption] = nValue;
    return 0;
}

}  // extern "C"
