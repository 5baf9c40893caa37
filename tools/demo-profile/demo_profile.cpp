// quillory-demo-profile ROOT_FOLDER ACCOUNT: writes "Userprofile.cfg" into
// ROOT_FOLDER (made when missing) for ACCOUNT with the password in
// $QUILLORY_PASSWORD, as the login window does after an accepted sign-in.
#include <cstdio>
#include <cstdlib>

#include <QDir>
#include <QString>

#include "shell/account_profile.h"

int main(int argc, char** argv) {
    const char* password = std::getenv("QUILLORY_PASSWORD");
    if (argc != 3 || password == nullptr) {
        std::fprintf(stderr, "usage: QUILLORY_PASSWORD=... %s ROOT_FOLDER ACCOUNT\n", argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(root)) {
        std::fprintf(stderr, "%s: the folder %s cannot be made\n", argv[0], argv[1]);
        return 1;
    }
    const AccountCredentials account{QString::fromLocal8Bit(argv[2]).toStdU16String(),
                                     QString::fromLocal8Bit(password).toStdU16String()};
    CAccountProfile profile(root);
    if (!profile.Write(account)) {
        std::fprintf(stderr, "%s: %s cannot be written\n", argv[0], qPrintable(profile.Path()));
        return 1;
    }
    return 0;
}
