// Shows the main window with a few items and no sync worker, for looking at
// it on a screen: mainwnd_show [--wide] [--card] [--syncing] [--quit-after MS]
#include <cstdio>

#include <QApplication>
#include <QTimer>

#include "mainwnd/logout_dlg.h"
#include "mainwnd/quillory_dlg.h"

#include "support/fake_data_set.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    tidewell::test::FakeDataSet dataSet;
    dataSet.records = {{1, u"note.txt", 1700000000}, {2, u"photo.png", 1700000100}};

    QuilloryDlgServices services;
    services.pDataSet = &dataSet;
    services.strAccountId = QStringLiteral("someone@quillory.example");
    services.logout = [] { std::puts("logout"); };
    services.openHelp = [](const QString& name) { std::printf("help %s\n", qPrintable(name)); };
    CQuilloryDlg dlg(services);
    dlg.OnInitDialog();

    if (args.contains("--wide"))
        QTimer::singleShot(300, &dlg, [&dlg] { dlg.OnCommand(CQuilloryDlg::IDC_DISPLAY_MODE); });
    if (args.contains("--card"))
        QTimer::singleShot(800, &dlg, [&dlg] { dlg.OnCommand(CQuilloryDlg::IDC_ACCOUNT); });
    if (args.contains("--syncing")) {
        // A pass that runs for good: the sync button keeps turning.
        dlg.BeginSyncPass();
    }
    const qsizetype quit = args.indexOf("--quit-after");
    if (quit >= 0 && quit + 1 < args.size())
        QTimer::singleShot(args[quit + 1].toInt(), &dlg,
                           [&dlg] { dlg.OnCommand(CQuilloryDlg::IDC_CLOSE); });
    return dlg.Exec() == CQuilloryDlg::IDOK ? 0 : 1;
}
