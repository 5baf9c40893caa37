// What the window tests share: the services of a main window on a
// 1920 × 1040 work area, and waiting for the event loop.
#pragma once

#include <functional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include "fake_data_set.h"
#include "quillory_dlg.h"

namespace mainwnd::test {

inline const QRect kWorkArea(0, 0, 1920, 1040);

struct ServiceLog {
    int nLogouts = 0;
    QStringList helpFiles;
};

inline QuilloryDlgServices MakeServices(FakeDataSet* dataSet, ServiceLog* log,
                                        int languageId = 1033) {
    QuilloryDlgServices services;
    services.pDataSet = dataSet;
    services.strAccountId = QStringLiteral("someone@quillory.example");
    services.nLanguageId = languageId;
    services.logout = [log] { ++log->nLogouts; };
    services.openHelp = [log](const QString& name) { log->helpFiles << name; };
    services.availableGeometry = [] { return kWorkArea; };
    return services;
}

// Runs the event loop until `done` holds or `ms` have passed.
inline bool WaitUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace mainwnd::test
