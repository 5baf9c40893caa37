/*
 * Turns sync passes into desktop notifications through an INotificationServer. Captures that
 * arrive become one arrival notice, and three failure states become one failure notice, told when
 * it begins and closed when a later state clears it. AfterPass runs after each pass and keeps the
 * ids the server returns, passing each back to the next Notify of its kind. OnClosed and OnAction,
 * reported back by the server, forget a closed id or run the open, copy or show-in-folder callback
 * on the newest capture of the current arrival notice.
 */
#include "mainwnd/arrival_notifier.h"

#include <algorithm>

#include <uikit/item_kind.h>
#include <uikit/ui_strings.h>
#include <viewers/capture_file.h>

namespace {

// Enough of a clip for its first lines.
constexpr qint64 kExcerptBytes = 4096;

QString Path(const ArrivedCapture& capture) { return QString::fromStdU16String(capture.strPath); }
QString Name(const ArrivedCapture& capture) { return QString::fromStdU16String(capture.strName); }

// A text clip's first lines that hold something, at most kExcerptChars; anything else's name.
QString Excerpt(const ArrivedCapture& capture) {
    // Only text clips are read; any other kind, or a clip that cannot be read, falls back to its
    // name.
    if (ItemKindOf(Name(capture)) != kKindText) return Name(capture);
    const std::optional<CaptureText> text = ReadCaptureText(Path(capture), kExcerptBytes);
    if (!text) return Name(capture);
    QStringList lines;
    // Lines are trimmed and blank ones dropped; the loop stops once kExcerptLines lines are kept.
    for (const QString& line : text->strText.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty()) continue;
        lines << trimmed;
        if (lines.size() == CArrivalNotifier::kExcerptLines) break;
    }
    QString excerpt = lines.join(QLatin1Char('\n'));
    // Longer text keeps kExcerptChars - 1 characters plus an ellipsis, so the result is exactly
    // kExcerptChars long.
    if (excerpt.size() > CArrivalNotifier::kExcerptChars)
        excerpt = excerpt.left(CArrivalNotifier::kExcerptChars - 1) + QChar(0x2026);
    return excerpt;
}

QImage Thumbnail(const ArrivedCapture& capture) {
    if (ItemKindOf(Name(capture)) != kKindImage) return {};
    const QImage picture = LoadCapturePicture(Path(capture));
    if (picture.isNull()) return {};
    // Scaled to fit a kThumbnailSize square with its aspect ratio kept; a non-picture or an
    // unreadable picture gives a null image, which means no thumbnail.
    return picture.scaled(CArrivalNotifier::kThumbnailSize, CArrivalNotifier::kThumbnailSize,
                          Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Paused, offline or still syncing says nothing about whether the failure is over.
bool ClearsFailure(SyncState state) {
    return state == SyncState::UpToDate || state == SyncState::ServiceError ||
           state == SyncState::Failed;
}

const ArrivedCapture& Newest(const std::vector<ArrivedCapture>& arrived) {
    // The largest nCreatedTime wins, and on a tie max_element keeps the first. Both callers rule
    // out an empty vector first, since end() would be dereferenced.
    return *std::max_element(arrived.begin(), arrived.end(), [](const auto& a, const auto& b) {
        return a.nCreatedTime < b.nCreatedTime;
    });
}

}  // namespace

CArrivalNotifier::CArrivalNotifier(INotificationServer& server, Actions actions, Clock clock)
    : m_server(server), m_actions(std::move(actions)), m_clock(std::move(clock)) {}

bool CArrivalNotifier::IsNotifiedFailure(SyncState state) {
    // These three states are the failures that get a notice.
    return state == SyncState::SignedOut || state == SyncState::CertificateUntrusted ||
           state == SyncState::DiskFull;
}

QString CArrivalNotifier::TimeText(std::int64_t nCreatedTime) const {
    const QDateTime when = QDateTime::fromSecsSinceEpoch(nCreatedTime);
    // Same local day as the clock's now shows only the time; any other day puts month and day
    // first.
    if (when.date() == m_clock().date()) return when.toString(QStringLiteral("HH:mm"));
    return when.toString(QStringLiteral("MM/dd HH:mm"));
}

Notice CArrivalNotifier::ArrivalNotice(const std::vector<ArrivedCapture>& arrived,
                                       bool bWithActions) const {
    Notice notice;
    if (arrived.empty()) return notice;
    const ArrivedCapture& newest = Newest(arrived);
    // One capture: the summary names its kind and time. Text and recording replace the picture
    // default, so any other kind reads as a picture.
    if (arrived.size() == 1) {
        int id = IDS_NOTIFY_PICTURE;
        const int kind = ItemKindOf(Name(newest));
        if (kind == kKindText) id = IDS_NOTIFY_TEXT_CLIP;
        if (kind == kKindRecording) id = IDS_NOTIFY_RECORDING;
        notice.strSummary = UiString(id).arg(TimeText(newest.nCreatedTime));
    } else {
        // Several captures: only the count, while body and image still come from the newest.
        notice.strSummary = UiString(IDS_NOTIFY_N_NEW).arg(arrived.size());
    }
    notice.strBody = Excerpt(newest);
    notice.image = Thumbnail(newest);
    if (bWithActions) {
        // Key and label pairs; the default action and Open share a label, and OnAction treats both
        // as open.
        notice.actions = {
            QString::fromLatin1(kActionDefault),      UiString(IDS_NOTIFY_OPEN),
            QString::fromLatin1(kActionOpen),         UiString(IDS_NOTIFY_OPEN),
            QString::fromLatin1(kActionCopy),         UiString(IDS_COPY),
            QString::fromLatin1(kActionShowInFolder), UiString(IDS_NOTIFY_SHOW_IN_FOLDER)};
    }
    return notice;
}

void CArrivalNotifier::AfterPass(const SyncPassOutcome& outcome, const CSyncStatus& status,
                                 bool bWindowActive) {
    // A failure is told once when it begins, also one the window showed; it goes when it clears.
    const SyncState state = status.State();
    if (IsNotifiedFailure(state)) {
        // Told only on a change of failure state and only while the window is inactive, but
        // m_failure records the state either way, so a failure already seen in the window is not
        // told again later.
        if (state != m_failure && !bWindowActive) {
            Notice notice;
            notice.strSummary = status.ShortText();
            notice.strBody = status.DetailText();
            // The id the server returns is kept and passed to the next failure Notify; it is 0
            // before the first.
            m_nFailureId = m_server.Notify(m_nFailureId, notice);
        }
        m_failure = state;
    } else if (ClearsFailure(state) && IsNotifiedFailure(m_failure)) {
        // An id of 0 means no failure notice is open, because none was shown or the user closed
        // it.
        if (m_nFailureId != 0) m_server.Close(m_nFailureId);
        m_nFailureId = 0;
        m_failure = SyncState::UpToDate;
    }

    // The first pass brings the account's whole history: nothing new to anyone.
    if (outcome.arrived.empty() || outcome.bFirstPass || bWindowActive) return;
    const Notice notice = ArrivalNotice(outcome.arrived, m_server.HasActions());
    // The arrival id is handled like the failure id: the returned value is passed back to the next
    // arrival Notify.
    m_nArrivalId = m_server.Notify(m_nArrivalId, notice);
    // Remembered for OnAction, which acts only on this capture.
    m_newest = Newest(outcome.arrived);
}

void CArrivalNotifier::OnClosed(std::uint32_t nId) {
    if (nId == 0) return;
    if (nId == m_nArrivalId) {
        m_nArrivalId = 0;
        m_newest.reset();
    }
    // The failure stays told: closing it is the user's answer, not a reason to tell it again.
    if (nId == m_nFailureId) m_nFailureId = 0;
}

void CArrivalNotifier::OnAction(std::uint32_t nId, const QString& strKey) {
    // Actions from an old or closed notice, or when no capture is remembered, are dropped.
    if (nId == 0 || nId != m_nArrivalId || !m_newest) return;
    // Copied first, so the callback keeps a valid capture even if it resets m_newest through a
    // re-entrant call.
    const ArrivedCapture capture = *m_newest;
    if (strKey == QLatin1String(kActionOpen) || strKey == QLatin1String(kActionDefault)) {
        // Each callback may be unset, and an unset one does nothing.
        if (m_actions.open) m_actions.open(capture);
    } else if (strKey == QLatin1String(kActionCopy)) {
        if (m_actions.copy) m_actions.copy(capture);
    } else if (strKey == QLatin1String(kActionShowInFolder)) {
        if (m_actions.showInFolder) m_actions.showInFolder(capture);
    }
}
