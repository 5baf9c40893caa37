/*
 * Builds the settings record the crash reporter is installed with and hands it to the install call
 * supplied in `calls`. The dump folder sits under the documents folder and the language file under
 * the program's UI folder.
 */
#include "shell/crash_install.h"

CCrashInstallRecord::CCrashInstallRecord(const QString& documentsFolder,
                                         const QString& programFolder)
    : m_strDumpFolder((documentsFolder + QStringLiteral("/Quillory/Dump")).toStdU16String()),
      m_strLangFile(
          (programFolder + QStringLiteral("/UI/crashrpt_lang_ZH-CN.ini")).toStdU16String()) {
    m_info.cb = sizeof(CrashInstallInfo);
    m_info.pszAppName = u"Quillory";
    m_info.pszAppVersion = u"1.0.0";
    m_info.dwFlags = 0x89FFF;
    // Both pointers point into this record's own member strings, so the info is valid only while
    // this record lives.
    m_info.pszErrorReportSaveDir = m_strDumpFolder.c_str();
    m_info.pszLangFilePath = m_strLangFile.c_str();
}

int InstallCrashReporter(const CCrashInstallRecord& record, const CrashReporterCalls& calls) {
    const int result = calls.install(&record.Info());
    if (result != 0) {
        // Nothing shows it: a program without its reporter still runs.
        char16_t reason[256] = {};
        calls.lastError(reason, 256);
    } else {
        // Runs only after a successful install.
        calls.setOption(9, 95);
    }
    return result;
}
