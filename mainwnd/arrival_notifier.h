// CArrivalNotifier: what the desktop is told after a pass. At most one notification per pass
// for the captures it brought (none for an account's first pass, none while the main window is
// the active window), replacing the previous one while it is still up; and one for a failure
// state that begins (Signed out, Certificate not trusted, Disk full), closed when it clears.
// The server comes in as an interface, so tests need no bus.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QImage>
#include <QStringList>

#include <shell/sync_status.h>

// One notification as the desktop shows it.
struct Notice {
    QString strSummary;
    QString strBody;      // plain text
    QImage image;         // the picture's thumbnail; null: none
    QStringList actions;  // key, label, key, label...; offered only when the server shows buttons
};

// The desktop's notification server.
class INotificationServer {
public:
    virtual ~INotificationServer() = default;
    // The server shows buttons ("actions" among its capabilities).
    virtual bool HasActions() = 0;
    // Shows the notice in place of nReplacesId (0: a new one); the server's id, 0 when nothing
    // was shown (no bus, no server).
    virtual std::uint32_t Notify(std::uint32_t nReplacesId, const Notice& notice) = 0;
    virtual void Close(std::uint32_t nId) = 0;
};

class CArrivalNotifier {
public:
    static constexpr int kExcerptLines = 3;
    static constexpr int kExcerptChars = 200;
    static constexpr int kThumbnailSize = 128;
    // The action keys; "default" is the click on the notification itself (opens, as "open").
    static constexpr const char* kActionDefault = "default";
    static constexpr const char* kActionOpen = "open";
    static constexpr const char* kActionCopy = "copy";
    static constexpr const char* kActionShowInFolder = "show-in-folder";

    // What the buttons do with the capture they name.
    struct Actions {
        std::function<void(const ArrivedCapture&)> open;
        std::function<void(const ArrivedCapture&)> copy;
        std::function<void(const ArrivedCapture&)> showInFolder;
    };
    using Clock = std::function<QDateTime()>;

    CArrivalNotifier(INotificationServer& server, Actions actions,
                     Clock clock = &QDateTime::currentDateTime);

    // After each pass, on the window thread, with the status as the pass left it.
    void AfterPass(const SyncPassOutcome& outcome, const CSyncStatus& status, bool bWindowActive);
    // The server's signals.
    void OnClosed(std::uint32_t nId);
    void OnAction(std::uint32_t nId, const QString& strKey);

    // The notice of what arrived, the newest first in its excerpt and picture.
    Notice ArrivalNotice(const std::vector<ArrivedCapture>& arrived, bool bWithActions) const;
    // The arrival notification up now (0: none) and the capture its buttons act on.
    std::uint32_t ArrivalId() const { return m_nArrivalId; }
    std::uint32_t FailureId() const { return m_nFailureId; }

    // The states worth a notification of their own: the user must act.
    static bool IsNotifiedFailure(SyncState state);

private:
    QString TimeText(std::int64_t nCreatedTime) const;

    INotificationServer& m_server;
    Actions m_actions;
    Clock m_clock;
    std::uint32_t m_nArrivalId = 0;
    std::optional<ArrivedCapture> m_newest;
    std::uint32_t m_nFailureId = 0;
    // The failure state told (or seen on the active window); UpToDate: none.
    SyncState m_failure = SyncState::UpToDate;
};
