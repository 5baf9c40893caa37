// The crash reporter's install record and the strings it points to.
#pragma once

#include <string>

#include <QString>

#include <crashreporter/crashreporter.h>

class CCrashInstallRecord {
public:
    // documentsFolder "" (none): the reports go to "/Quillory/Dump" on its own.
    CCrashInstallRecord(const QString& documentsFolder, const QString& programFolder);
    CCrashInstallRecord(const CCrashInstallRecord&) = delete;
    CCrashInstallRecord& operator=(const CCrashInstallRecord&) = delete;

    const CrashInstallInfo& Info() const { return m_info; }

private:
    std::u16string m_strDumpFolder;
    std::u16string m_strLangFile;
    CrashInstallInfo m_info{};
};

// Calls the reporter as start-up does: install; on failure fetch the
// reason; on success the option call (9, 95). Returns the install result.
struct CrashReporterCalls {
    int (*install)(const CrashInstallInfo*) = &crInstall;
    int (*lastError)(char16_t*, int) = &crGetLastErrorMsg;
    int (*setOption)(int, int) = &crSetOption;
};
int InstallCrashReporter(const CCrashInstallRecord& record, const CrashReporterCalls& calls = {});
