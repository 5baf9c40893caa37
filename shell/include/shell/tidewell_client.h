// CTidewellClient: receives the sync pass's reports on the worker thread and
// hands each to the window thread, where it changes the item panel.
#pragma once

#include <tidewell/tidewell.h>

#include <QObject>

#include <atomic>

#include "shell/preview_items.h"

class CTidewellClient final : public ITidewellClient {
 public:
  explicit CTidewellClient(ISyncDataSet* pDataSet);

  // The panel and the object whose thread runs its changes (the main
  // window); set before the worker starts, which is stopped before either
  // goes. Reports queued for a context that is gone are dropped by Qt.
  void SetMainWindow(QObject* pContext, IPreviewItems* pItems);

  int OnFileAdded(std::int64_t nFileId, const char16_t* pszName, std::int64_t nCreatedTime) override;
  int Reserved1(std::int64_t nFileId, const char16_t* pszName, std::int64_t nCreatedTime) override;
  int OnFileRemoved(std::int64_t nFileId) override;
  int OnFileReady(std::int64_t nFileId, const char16_t* pszName, std::int64_t nCreatedTime) override;
  int IsStopRequested() override;
  int Release() override;

  void SetCancel(bool bCancel) { m_nCancel.store(bCancel ? 1 : 0); }
  // At exit: every later question answers "stop", whatever the cancel flag.
  void SetExiting() { m_bExiting.store(true); }

 private:
  ISyncDataSet* m_pDataSet;
  QObject* m_pMainWnd = nullptr;
  IPreviewItems* m_pItems = nullptr;
  std::atomic<int> m_nCancel{0};
  std::atomic<bool> m_bExiting{false};
};
