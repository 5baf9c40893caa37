// The crash reporter: installed once at start, it writes a text report into
// the report folder when the process dies of a fatal signal. This is the
// library's whole public surface.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(CRASHREPORTER_BUILDING)
#define CRASHREPORTER_API __attribute__((visibility("default")))
#else
#define CRASHREPORTER_API
#endif

// The install record: 100 bytes at 32-bit width, as designed; pointers take
// the platform's width here, so the record is larger on 64-bit and the size
// field says how large. Every field not set is zero. Strings are
// zero-terminated UTF-16.
struct CrashInstallInfo {
    std::uint32_t cb;               // size of this record
    const char16_t* pszAppName;     // "Quillory"
    const char16_t* pszAppVersion;  // "1.0.0"
    const void* reserved1[10];
    std::uint32_t dwFlags;  // 0x89FFF
    const void* reserved2[3];
    const char16_t* pszErrorReportSaveDir;  // <documents>/Quillory/Dump
    const void* reserved3;
    const char16_t* pszLangFilePath;  // <program folder>/UI/crashrpt_lang_ZH-CN.ini
    const void* reserved4[5];
};

extern "C" {
// 0 when installed, non-zero on failure (a record of the wrong size, no
// report folder, handlers that could not be set). The report folder is
// created with its parents. A later install replaces the earlier one; a
// failed one leaves it in place. The language file may be absent.
CRASHREPORTER_API int crInstall(const CrashInstallInfo* pInfo);
// Copies the text of the last install's failure into pszBuffer (nCapacity
// UTF-16 units with the terminator; "" after a successful install or none),
// cut to fit; returns the units written without the terminator.
CRASHREPORTER_API int crGetLastErrorMsg(char16_t* pszBuffer, int nCapacity);
// An option call; the program passes (9, 95). Returns 0.
CRASHREPORTER_API int crSetOption(int nOption, int nValue);
}
