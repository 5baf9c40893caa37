#include "preview_dlg.h"

#include <shell/item_kind.h>
#include <tidewell/tidewell.h>

#include <QDir>
#include <QFile>
#include <QPainter>

#include <ctime>

namespace {

constexpr unsigned kNameCapacity = 260;

QString FromU16(const char16_t* text) {
  return QString::fromUtf16(text);
}

// A record read back from a damaged file can name "../x": the path built from
// it then leads out of the data folder. Only a path without "." or ".." parts
// stays where it was built.
bool IsPlainPath(const QString& path) {
  return !path.isEmpty() && QDir::cleanPath(path) == path;
}

}  // namespace

CPreviewDlg::CPreviewDlg(QWidget* parent, ISyncDataSet* pDataSet,
                         std::function<void()> syncRequested)
    : QWidget(parent), m_pDataSet(pDataSet), m_fnSyncRequested(std::move(syncRequested)) {
  // The main window draws what lies under the panel and the panel over it.
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
}

CPreviewDlg::~CPreviewDlg() = default;

int CPreviewDlg::FindItem(std::int64_t nFileId) const {
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i]->m_nFileId == nFileId) return static_cast<int>(i);
  return -1;
}

const PreviewItem* CPreviewDlg::Item(int nIndex) const {
  if (nIndex < 0 || nIndex >= ItemCount()) return nullptr;
  return m_items[static_cast<size_t>(nIndex)].get();
}

std::int64_t CPreviewDlg::FileIdAt(int nIndex) const {
  const PreviewItem* item = Item(nIndex);
  return item != nullptr ? item->m_nFileId : 0;
}

bool CPreviewDlg::RefreshCell(int) {
  // Items get their cells with the panel's drawing; until then there is
  // nothing to refresh.
  return false;
}

void CPreviewDlg::InsertItem(const QString& strLocalPath, int nKind, std::int64_t nFileId,
                             std::int64_t nCreatedTime, int nPosition, bool bLoaded) {
  auto item = std::make_unique<PreviewItem>();
  item->m_strLocalPath = strLocalPath;
  item->m_nKind = nKind;
  item->m_nFileId = nFileId;
  item->m_strTime = TimeLabel(nCreatedTime);
  item->m_bLoaded = bLoaded;
  if (nPosition < 0 || nPosition >= ItemCount())
    m_items.push_back(std::move(item));
  else
    m_items.insert(m_items.begin() + nPosition, std::move(item));
  Redraw();
}

void CPreviewDlg::MarkItemForRemoval(int nIndex, bool bRedraw) {
  if (nIndex < 0 || nIndex >= ItemCount()) return;
  m_items[static_cast<size_t>(nIndex)]->m_nRemove = 1;
  if (bRedraw) Redraw();
}

void CPreviewDlg::MarkItemLoaded(std::int64_t nFileId) {
  const int index = FindItem(nFileId);
  if (index < 0) return;
  RefreshCell(index);
  m_items[static_cast<size_t>(index)]->m_bLoaded = true;
}

void CPreviewDlg::InvalidateView() {
  if (QWidget* main = window(); main != nullptr && main != this) main->update();
}

void CPreviewDlg::LoadItems(ISyncDataSet* pDataSet) {
  if (pDataSet == nullptr) return;
  // The count is asked again each time: records may come and go meanwhile.
  for (int i = 0; i < pDataSet->GetFileCount(); ++i) {
    char16_t name[kNameCapacity] = {};
    unsigned capacity = kNameCapacity;
    std::int64_t created = 0;
    const std::int64_t id = pDataSet->GetFileAt(i, &created, name, &capacity);
    if (id == 0) continue;
    char16_t path[kNameCapacity] = {};
    capacity = kNameCapacity;
    pDataSet->GetLocalPath(name, path, &capacity);
    const QString strName = FromU16(name);
    InsertItem(FromU16(path), ItemKindOf(strName), id, created, -1, true);
  }
}

void CPreviewDlg::SetMode(bool bWide) {
  m_bWide = bWide;
  m_nScrollOffset = 0;
  m_nFirstIndex = 0;
  Redraw();
}

void CPreviewDlg::RenderInto(QPainter&, int, int) {
  RemoveMarkedItems();
}

void CPreviewDlg::RemoveMarkedItems() {
  bool removed = false;
  for (auto it = m_items.begin(); it != m_items.end();) {
    const PreviewItem& item = **it;
    if (item.m_nRemove == 0) {
      ++it;
      continue;
    }
    // Whether the local copy could be deleted is not looked at: the record
    // goes either way, and the next pass deletes the remote copy. A path
    // naming a folder (an odd name) is never removed: unlink only.
    if (IsPlainPath(item.m_strLocalPath)) QFile::remove(item.m_strLocalPath);
    if (m_pDataSet != nullptr) m_pDataSet->RemoveLocalFile(item.m_nFileId);
    it = m_items.erase(it);
    removed = true;
  }
  if (removed && m_fnSyncRequested) m_fnSyncRequested();
}

QString CPreviewDlg::TimeLabel(std::int64_t t) {
  const std::time_t when = static_cast<std::time_t>(t);
  const std::time_t now = std::time(nullptr);
  std::tm tmWhen{};
  std::tm tmNow{};
  if (localtime_r(&when, &tmWhen) == nullptr || localtime_r(&now, &tmNow) == nullptr)
    return QString();
  const char* format = tmWhen.tm_year == tmNow.tm_year ? "%m/%d %H:%M" : "%m/%d/%Y %H:%M";
  char text[64];
  const size_t length = std::strftime(text, sizeof text, format, &tmWhen);
  return QString::fromLatin1(text, static_cast<qsizetype>(length));
}

void CPreviewDlg::Redraw() {
  update();
  if (QWidget* main = parentWidget()) main->update(geometry());
}

void CPreviewDlg::paintEvent(QPaintEvent*) {
  // Drawn by the main window into its own picture.
}
