#include "shell/tidewell_client.h"

#include <QMetaObject>

#include "shell/item_kind.h"

namespace {

constexpr unsigned kPathCapacity = 260;

QString LocalPathOf(ISyncDataSet* pDataSet, const char16_t* pszName) {
  char16_t path[kPathCapacity] = {};
  unsigned capacity = kPathCapacity;
  if (pDataSet == nullptr || pszName == nullptr ||
      pDataSet->GetLocalPath(pszName, path, &capacity) == 0)
    return {};
  return QString::fromUtf16(path);
}

}  // namespace

CTidewellClient::CTidewellClient(ISyncDataSet* pDataSet) : m_pDataSet(pDataSet) {}

void CTidewellClient::SetMainWindow(QObject* pContext, IPreviewItems* pItems) {
  m_pMainWnd = pContext;
  m_pItems = pItems;
}

// The path and kind are worked out here, on the worker; only the panel's
// change runs on the window thread.
int CTidewellClient::OnFileAdded(std::int64_t nFileId, const char16_t* pszName,
                                 std::int64_t nCreatedTime) {
  if (m_pMainWnd == nullptr || m_pItems == nullptr) return 1;
  const QString path = LocalPathOf(m_pDataSet, pszName);
  const int kind = ItemKindOf(QString::fromUtf16(pszName ? pszName : u""));
  IPreviewItems* items = m_pItems;
  QMetaObject::invokeMethod(
      m_pMainWnd,
      [items, path, kind, nFileId, nCreatedTime] {
        const int index = items->FindItem(nFileId);
        if (index >= 0) {
          if (items->RefreshCell(index)) items->InvalidateView();
          return;
        }
        items->InsertItem(path, kind, nFileId, nCreatedTime, 0, false);
      },
      Qt::QueuedConnection);
  return 1;
}

int CTidewellClient::Reserved1(std::int64_t nFileId, const char16_t* pszName,
                               std::int64_t nCreatedTime) {
  return OnFileAdded(nFileId, pszName, nCreatedTime);
}

int CTidewellClient::OnFileRemoved(std::int64_t nFileId) {
  if (m_pMainWnd == nullptr || m_pItems == nullptr) return 0;
  IPreviewItems* items = m_pItems;
  QMetaObject::invokeMethod(
      m_pMainWnd,
      [items, nFileId] {
        const int index = items->FindItem(nFileId);
        if (index >= 0) items->MarkItemForRemoval(index, false);
      },
      Qt::QueuedConnection);
  return 0;
}

int CTidewellClient::OnFileReady(std::int64_t nFileId, const char16_t*, std::int64_t) {
  if (m_pMainWnd == nullptr || m_pItems == nullptr) return 1;
  IPreviewItems* items = m_pItems;
  QMetaObject::invokeMethod(
      m_pMainWnd, [items, nFileId] { items->MarkItemLoaded(nFileId); }, Qt::QueuedConnection);
  return 1;
}

int CTidewellClient::IsStopRequested() {
  return m_bExiting.load() || m_nCancel.load() != 0 ? 1 : 0;
}

// The program owns this object for its whole run; the pass never ends it.
int CTidewellClient::Release() { return 1; }
