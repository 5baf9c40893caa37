// CDesktopNotifications: the desktop's notification server (org.freedesktop.Notifications) on
// the session bus. Without a bus or a server nothing is shown and nothing fails.
#pragma once

#include <functional>
#include <optional>

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

#include "mainwnd/arrival_notifier.h"

class CDesktopNotifications : public QObject, public INotificationServer {
    Q_OBJECT
public:
    static constexpr int kCallTimeoutMs = 2000;

    explicit CDesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus(),
                                   QObject* parent = nullptr);

    // The server's signals, for the notifier.
    void SetOnClosed(std::function<void(std::uint32_t)> onClosed) {
        m_onClosed = std::move(onClosed);
    }
    void SetOnAction(std::function<void(std::uint32_t, const QString&)> onAction) {
        m_onAction = std::move(onAction);
    }

    bool HasActions() override;
    std::uint32_t Notify(std::uint32_t nReplacesId, const Notice& notice) override;
    void Close(std::uint32_t nId) override;

    // The "image-data" hint of a picture: (iiibiiay) width, height, row stride, alpha, 8 bits,
    // 4 channels, RGBA bytes.
    static QVariant ImageData(const QImage& image);

private slots:
    void OnNotificationClosed(uint nId, uint nReason);
    void OnActionInvoked(uint nId, const QString& strKey);

private:
    // Asked once of each server: a blocking call per notification would
    // stall the window while a slow server answers.
    QStringList Capabilities();

    QDBusConnection m_bus;
    std::optional<QStringList> m_capabilities;
    std::function<void(std::uint32_t)> m_onClosed;
    std::function<void(std::uint32_t, const QString&)> m_onAction;
};

// Shows the file selected in the desktop's file manager (org.freedesktop.FileManager1), or
// else opens its folder with the default file manager.
void ShowInFolder(const QString& strPath, QDBusConnection bus = QDBusConnection::sessionBus());
