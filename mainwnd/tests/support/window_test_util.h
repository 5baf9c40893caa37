// What the window tests share: the services of a main window on a 1920 × 1040 work area.
#pragma once

#include <QStringList>

#include "mainwnd/quillory_dlg.h"

#include "support/fake_data_set.h"

namespace mainwnd::test {

inline const QRect kWorkArea(0, 0, 1920, 1040);

struct ServiceLog {
    int nLogouts = 0;
    QStringList helpFiles;
};

inline QuilloryDlgServices MakeServices(tidewell::test::FakeDataSet* dataSet, ServiceLog* log,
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

}  // namespace mainwnd::test
