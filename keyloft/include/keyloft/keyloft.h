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
    // 0: the credentials were accepted and remembered; 1: refused.
    virtual int OnLogin(const char16_t* pszAccount, const char16_t* pszPassword) = 0;
    // A constant name; the caller does not free it.
    virtual const char16_t* GetSkinFile() = 0;
    virtual const char16_t* GetClassName() = 0;
    // The login window was shown or moved (bShow true) or hidden (false).
    virtual int ShowShadow(QWidget* pLoginWindow, int bShow) = 0;
    virtual int GetReserved() = 0;

protected:
    ~IKeyloft() = default;
};

// Shows the login window and returns when it has closed: non-zero once
// OnLogin returned 0, zero when the user gave up. Needs a QApplication.
// pszArchiveName picks the language: "1028.zip" Traditional Chinese,
// "2052.zip" Simplified Chinese, anything else English.
extern "C" KEYLOFT_API int CreateLoginFrm(const char16_t* pszUiFolder, const char16_t* pszArchiveName,
                                          IKeyloft* pKeyloft);
