// Start-up's surroundings for a test: the documents folder under `documentsParent`/docs, the
// program in `programFolder`, no crash reporter, restarts that start nothing, and the password
// in the file (never the keyring of whoever runs the tests). `base` brings the rest: the real
// companions (QuilloryAppEnv::System()) or none.
#pragma once

#include <QString>

#include "shell/quillory_app.h"

inline QuilloryAppEnv TestAppEnv(const QString& documentsParent, const QString& programFolder,
                                 QuilloryAppEnv base = {}) {
    QuilloryAppEnv env = std::move(base);
    env.strDocumentsFolder = documentsParent + "/docs";
    env.strProgramFolder = programFolder;
    env.strProgramFile = programFolder + "/quillory";
    env.crashReporter.install = [](const CrashInstallInfo*) { return 0; };
    env.crashReporter.lastError = [](char16_t*, int) { return 0; };
    env.crashReporter.setOption = [](int, int) { return 0; };
    env.startProgram = [](const QString&) { return true; };
    env.pPasswordStore = nullptr;
    return env;
}
