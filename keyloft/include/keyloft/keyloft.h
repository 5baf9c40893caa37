// Keyloft: the login window the program hands its sign-in to. This is the
// library's whole public surface.
#pragma once

#if defined(KEYLOFT_BUILDING)
#define KEYLOFT_API __attribute__((visibility("default")))
#else
#define KEYLOFT_API
#endif

class QWidget;

// Implemented by the program; the login window calls it on the thread that
// called CreateLoginFrm. Slots in this order.
class IKeyloft {
public:
    // 0: the credentials were accepted and remembered; 1: refused. Not
    // accepted for another reason, so the typed password may well be right:
    // 2 the service could not be reached, 3 its certificate is not trusted,
    // 4 it answered with an error (any other non-zero value reads as 1).
    virtual int OnLogin(const char16_t* pszAccount, const char16_t* pszPassword) = 0;
    // A constant name; the caller does not free it.
    virtual const char16_t* GetSkinFile() = 0;
    virtual const char16_t* GetClassName() = 0;
    // The login window was shown or moved (bShow 1) or hidden (bShow 0); the
    // program keeps its shadow behind it. The result is not used.
    virtual int ShowShadow(QWidget* pLoginWindow, int bShow) = 0;
    virtual int GetReserved() = 0;

protected:
    ~IKeyloft() = default;
};

// Shows the login window modally and returns when it has closed: non-zero
// once OnLogin returned 0, zero when the user gave up (Escape, the close
// button), also when giving up while OnLogin ran and it then refused.
// Needs the caller's QApplication: without one it shows nothing and
// returns 0 (as it does for a null pKeyloft).
// pszArchiveName picks the language: "1028.zip" Traditional Chinese,
// "2052.zip" Simplified Chinese, anything else English. The pictures are
// compiled in, so nothing is read from pszUiFolder (it need not exist), and
// GetSkinFile, GetClassName and GetReserved are not needed.
extern "C" KEYLOFT_API int CreateLoginFrm(const char16_t* pszUiFolder,
                                          const char16_t* pszArchiveName, IKeyloft* pKeyloft);
// The same window for one account only: its id stands in the account field,
// which cannot be changed, and the password field has the focus.
extern "C" KEYLOFT_API int CreateLoginFrmFor(const char16_t* pszUiFolder,
                                             const char16_t* pszArchiveName, IKeyloft* pKeyloft,
                                             const char16_t* pszAccount);
