// CPreviewDlg: the list of captures inside the main window. It never paints
// itself on screen: the main window composes it into its own picture
// (RenderInto), which is also where items marked for removal go.
#pragma once

#include "preview_item.h"

#include <shell/preview_items.h>

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ISyncDataSet;
class QPainter;

class CPreviewDlg : public QWidget, public IPreviewItems {
  Q_OBJECT

 public:
  static constexpr int IDD = 132;

  // pDataSet: where removed items' records go (may be null in tests of the
  // list alone). syncRequested: asked once after removals, so that the next
  // pass deletes the remote copies.
  CPreviewDlg(QWidget* parent, ISyncDataSet* pDataSet, std::function<void()> syncRequested);
  ~CPreviewDlg() override;

  // IPreviewItems
  int FindItem(std::int64_t nFileId) const override;
  bool RefreshCell(int nIndex) override;
  void InsertItem(const QString& strLocalPath, int nKind, std::int64_t nFileId,
                  std::int64_t nCreatedTime, int nPosition, bool bLoaded) override;
  void MarkItemForRemoval(int nIndex, bool bRedraw) override;
  void MarkItemLoaded(std::int64_t nFileId) override;
  void InvalidateView() override;

  // Appends every record of the data set, in its order, as loaded.
  void LoadItems(ISyncDataSet* pDataSet);
  void SetMode(bool bWide);
  bool IsWide() const { return m_bWide; }
  void SetDrawnByParent(bool bDrawnByParent) { m_bDrawnByParent = bDrawnByParent; }

  // Composes the panel into the main window's picture at (x, y); removes
  // the items marked for removal first.
  void RenderInto(QPainter& dc, int x, int y);

  int ItemCount() const { return static_cast<int>(m_items.size()); }
  // Null for an index outside the list.
  const PreviewItem* Item(int nIndex) const;
  // The item's file id; 0 for an index outside the list.
  std::int64_t FileIdAt(int nIndex) const;

  // The created time t (seconds since 1970) as shown under an item, in
  // local time: "%m/%d %H:%M" this year, "%m/%d/%Y %H:%M" other years.
  static QString TimeLabel(std::int64_t t);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Redraw();
  void RemoveMarkedItems();

  std::vector<std::unique_ptr<PreviewItem>> m_items;
  ISyncDataSet* m_pDataSet;
  std::function<void()> m_fnSyncRequested;
  int m_nFirstIndex = 0;
  int m_nScrollOffset = 0;
  bool m_bWide = false;
  bool m_bDrawnByParent = false;
};
