// Not a test: opens a picture, a text capture or a recording in its viewer
// for a person to look at (and listen to). viewers_show FILE [MORE FILES...]:
// ".txt" goes to the text viewer, ".mp3", ".aac" and ".m4a" to the audio
// player, anything else to the image viewer; the last one given is shown on
// top. Ends when every viewer is closed.
#include <QApplication>
#include <QTextStream>
#include <QTimer>

#include "viewers/image_preview.h"
#include "viewers/qt_media_engine.h"
#include "viewers/rec_player.h"
#include "viewers/text_preview.h"
#include <uikit/item_kind.h>

#include "fake_viewer_host.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: viewers_show FILE [MORE FILES...]\n";
        return 2;
    }
    FakeViewerHost host;
    CImagePreview image(&host);
    CTextPreview text(&host);
    CRecPlayer player(&host, CQtMediaEngine::Create);
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        if (ItemKindOf(path) == kKindRecording) {
            player.Open(path, i - 1, i);
        } else if (path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
            text.Open(path, i - 1, i);
            if (!text.LastError().isEmpty()) QTextStream(stderr) << text.LastError() << "\n";
        } else if (!image.Open(path, i - 1, i)) {
            QTextStream(stderr) << image.LastError() << "\n";
        }
    }
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        if (!image.isVisible() && !text.isVisible() && !player.isVisible()) app.quit();
    });
    watch.start(500);
    return app.exec();
}
