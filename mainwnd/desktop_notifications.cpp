/*
 * Speaks the freedesktop notification protocol over the given D-Bus connection. It asks the
 * server's capabilities and caches them until the service changes owner. It sends Notify and
 * CloseNotification calls, and passes the server's NotificationClosed and ActionInvoked signals to
 * the m_onClosed and m_onAction callbacks. With no connected bus, Notify returns 0, Close does
 * nothing and capabilities are empty. ShowInFolder asks a file manager to select a file and
 * otherwise opens its folder.
 */
#include "mainwnd/desktop_notifications.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// The image-data structure as the protocol has it.
struct ImageDataHint {
    // Marshalled in declaration order as one structure: width, height, stride, alpha, bits per
    // sample, channels, bytes. The defaults match the RGBA8888 pixels that ImageData fills in.
    int nWidth = 0;
    int nHeight = 0;
    int nRowStride = 0;
    bool bAlpha = true;
    int nBitsPerSample = 8;
    int nChannels = 4;
    QByteArray data;
};

}  // namespace

// Declared outside the anonymous namespace; together with the registration in the constructor and
// the two operators, this lets a QVariant holding the hint go into the Notify hints.
Q_DECLARE_METATYPE(ImageDataHint)

namespace {

QDBusArgument& operator<<(QDBusArgument& argument, const ImageDataHint& hint) {
    argument.beginStructure();
    argument << hint.nWidth << hint.nHeight << hint.nRowStride << hint.bAlpha << hint.nBitsPerSample
             << hint.nChannels << hint.data;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ImageDataHint& hint) {
    argument.beginStructure();
    argument >> hint.nWidth >> hint.nHeight >> hint.nRowStride >> hint.bAlpha >>
        hint.nBitsPerSample >> hint.nChannels >> hint.data;
    argument.endStructure();
    return argument;
}

}  // namespace

CDesktopNotifications::CDesktopNotifications(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {
    // Registered even without a bus, before any Notify could marshal an image hint.
    qDBusRegisterMetaType<ImageDataHint>();
    if (!m_bus.isConnected()) return;
    // Any server's signals: one that starts later is heard as well.
    m_bus.connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(OnNotificationClosed(uint, uint)));
    m_bus.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(OnActionInvoked(uint, QString)));
    // Another server may do other things.
    auto* watcher =
        new QDBusServiceWatcher(kService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    // Clearing the cache makes the next Capabilities call ask the new owner.
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this] { m_capabilities.reset(); });
}

QStringList CDesktopNotifications::Capabilities() {
    if (!m_bus.isConnected()) return {};
    if (m_capabilities) return *m_capabilities;
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                             QStringLiteral("GetCapabilities"));
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
    // No server (yet): asked again next time.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    m_capabilities = reply.arguments().first().toStringList();
    return *m_capabilities;
}

bool CDesktopNotifications::HasActions() {
    return Capabilities().contains(QStringLiteral("actions"));
}

QVariant CDesktopNotifications::ImageData(const QImage& image) {
    // RGBA8888 gives four 8-bit channels with alpha, as the hint's defaults state. The stride is
    // taken from the image. Example: a 128×96 thumbnail gives stride 512 and 49152 bytes of data.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    ImageDataHint hint;
    hint.nWidth = rgba.width();
    hint.nHeight = rgba.height();
    hint.nRowStride = static_cast<int>(rgba.bytesPerLine());
    hint.data = QByteArray(reinterpret_cast<const char*>(rgba.constBits()),
                           static_cast<qsizetype>(rgba.sizeInBytes()));
    return QVariant::fromValue(hint);
}

std::uint32_t CDesktopNotifications::Notify(std::uint32_t nReplacesId, const Notice& notice) {
    if (!m_bus.isConnected()) return 0;
    // A server that reads markup would take "<" in a clip for a tag.
    const bool bMarkup = Capabilities().contains(QStringLiteral("body-markup"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("quillory"));
    hints.insert(QStringLiteral("category"), QStringLiteral("transfer.complete"));
    if (!notice.image.isNull()) hints.insert(QStringLiteral("image-data"), ImageData(notice.image));
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The arguments go in the protocol's order: app name, id to replace, icon, summary, body,
    // actions, hints, then -1 for the server's own timeout.
    call << QStringLiteral("Quillory") << static_cast<uint>(nReplacesId)
         << QStringLiteral("quillory") << notice.strSummary
         << (bMarkup ? notice.strBody.toHtmlEscaped() : notice.strBody) << notice.actions << hints
         << -1;
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
    // An error, a timeout or an empty reply all give 0, the same as no bus.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return 0;
    return reply.arguments().first().toUInt();
}

void CDesktopNotifications::Close(std::uint32_t nId) {
    if (!m_bus.isConnected() || nId == 0) return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("CloseNotification"));
    call << static_cast<uint>(nId);
    // Not waited for: a failed close goes unnoticed.
    m_bus.call(call, QDBus::NoBlock);
}

// Every closed id is passed on unfiltered; the reason argument is dropped.
void CDesktopNotifications::OnNotificationClosed(uint nId, uint) {
    if (m_onClosed) m_onClosed(nId);
}

void CDesktopNotifications::OnActionInvoked(uint nId, const QString& strKey) {
    if (m_onAction) m_onAction(nId, strKey);
}

void ShowInFolder(const QString& strPath, QDBusConnection bus) {
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        // ShowItems takes the file URIs and a startup id, sent empty here.
        call << QStringList{QUrl::fromLocalFile(strPath).toString()} << QString();
        const QDBusMessage reply =
            bus.call(call, QDBus::Block, CDesktopNotifications::kCallTimeoutMs);
        // Only a successful reply stops here. No bus, no file manager service or an error falls
        // back to opening the containing folder, without selecting the file.
        if (reply.type() == QDBusMessage::ReplyMessage) return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(strPath).absolutePath()));
}
