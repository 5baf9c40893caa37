// The library's one export.
#include <QApplication>

#include "keyloft/keyloft.h"

#include "login_frm.h"
#include "login_texts.h"

extern "C" int CreateLoginFrm(const char16_t* pszUiFolder, const char16_t* pszArchiveName,
                              IKeyloft* pKeyloft) {
    // The window's pictures are compiled in: the UI folder is not read.
    (void)pszUiFolder;
    if (pKeyloft == nullptr) return 0;
    // Widgets need the caller's QApplication; without one there is no window to show.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return 0;
    CLoginFrm frm(pKeyloft, CLoginTexts::ForArchive(pszArchiveName));
    return frm.DoModal();
}

extern "C" int CreateLoginFrmFor(const char16_t* pszUiFolder, const char16_t* pszArchiveName,
                                 IKeyloft* pKeyloft, const char16_t* pszAccount) {
    (void)pszUiFolder;
    if (pKeyloft == nullptr) return 0;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return 0;
    CLoginFrm frm(pKeyloft, CLoginTexts::ForArchive(pszArchiveName));
    frm.LockAccount(QString::fromStdU16String(pszAccount ? pszAccount : u""));
    return frm.DoModal();
}
