// The action pads: their fades, when they hide themselves, and what their
// buttons do to the items and files.
#include <sys/resource.h>

#include <csignal>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "viewers/capture_export.h"
#include "viewers/capture_file.h"
#include "viewers/menu_pad.h"
#include "viewers/more_menu_pad.h"
#include "viewers/pad_fade.h"
#include <uikit/ui_strings.h>

#include "fake_pad_host.h"
#include "skin_test_util.h"

namespace {

constexpr std::int64_t kBigId =
    0x7000000000000001;  // differs from its neighbour only above 32 bits
// Shares its low 32 bits with kBigId, so anything that narrowed ids to 32 bits would mix the two
// items up.
constexpr std::int64_t kBigNeighbour = 0x0000000000000001;

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failing ASSERT in a void helper returns from the helper only; the test itself carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // A missing file reads as "<missing>", so comparisons fail visibly instead of matching empty
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class PadTest : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder with Data and out inside. The clipboard is set to
    // "before", so a copy that puts nothing leaves that text.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkdir("Data");
        QDir(m_dir.path()).mkdir("out");
        QApplication::clipboard()->setText(QStringLiteral("before"));
    }
    QString Data(const QString& name) const { return m_dir.path() + "/Data/" + name; }
    QString Out(const QString& name = {}) const { return m_dir.path() + "/out/" + name; }
    // A chooser that records its calls and returns `answer`.
    FolderChooser Chooser(const QString& answer) {
        // Records the owner, whether the owner was visible at that moment, and the title, then
        // answers with a fixed folder; an empty answer stands for a cancelled chooser.
        return [this, answer](QWidget* owner, const QString& title) {
            m_chooserOwners.push_back(owner);
            m_padVisibleWhenAsked.push_back(owner->isVisible());
            m_chooserTitles.push_back(title);
            return answer;
        };
    }

    QTemporaryDir m_dir;
    FakePadHost m_host;
    std::vector<QWidget*> m_chooserOwners;
    std::vector<QString> m_chooserTitles;
    std::vector<bool> m_padVisibleWhenAsked;
};

// Steps(true) has 34 entries: 0 plus 33 steps of 3, ending at 99. Steps(false) is the same list
// reversed.
TEST(PadFade, ComesInByThreesToNinetyNineAndGoesBackTheSameWay) {
    const std::vector<int> in = CPadFade::Steps(true);
    ASSERT_EQ(in.size(), 34u);
    EXPECT_EQ(in.front(), 0);
    EXPECT_EQ(in[1], 3);
    EXPECT_EQ(in.back(), 99);
    EXPECT_EQ(CPadFade::Steps(false), std::vector<int>(in.rbegin(), in.rend()));
}

TEST_F(PadTest, PadsHaveTheirPicturesButtonsAndTips) {
    CMenuPad single(nullptr, &m_host);
    CMoreMenuPad list(nullptr, &m_host);
    EXPECT_EQ(single.size(), QSize(206, 66));
    EXPECT_EQ(list.size(), QSize(139, 66));
    struct Case {
        CActionPad* pad;
        int id;
        QPoint at;
        const char* tip;
    } cases[] = {
        {&single, CActionPad::IDC_DELETE, {13, 8}, "Delete"},
        {&single, CActionPad::IDC_COPY, {78, 8}, "Copy"},
        {&single, CActionPad::IDC_EXPORT, {143, 8}, "Export"},
        {&list, CActionPad::IDC_DELETE, {12, 8}, "Delete"},
        {&list, CActionPad::IDC_EXPORT, {77, 8}, "Export"},
    };
    // Each case checks the button's place, its 50 × 51 size and its tip; the list pad has no copy
    // button.
    for (const Case& c : cases) {
        CTransButton* button = c.pad->Button(c.id);
        ASSERT_NE(button, nullptr) << c.id;
        EXPECT_EQ(button->pos(), c.at) << c.id;
        EXPECT_EQ(button->size(), QSize(50, 51)) << c.id;
        EXPECT_EQ(button->Tip(), QString::fromLatin1(c.tip)) << c.id;
    }
    EXPECT_EQ(list.Button(CActionPad::IDC_COPY), nullptr);

    // The composed pad: the red strip with the delete button drawn over it.
    single.ShowPad(true, true);
    const QImage& composed = single.Painter().Composed();
    ASSERT_EQ(composed.size(), QSize(206, 66));
    const QImage button = single.Button(CActionPad::IDC_DELETE)
                              ->CurrentImage()
                              ->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The chosen pixel is checked to be fully opaque first, so an equal pixel in the composed pad
    // shows the button was drawn over the strip and not blended with it.
    const QPoint inButton(25, 25);
    ASSERT_EQ(qAlpha(button.pixel(inButton)), 255);
    EXPECT_EQ(composed.pixel(QPoint(13, 8) + inButton), button.pixel(inButton));
    EXPECT_TRUE(single.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(PadTest, ShowingAndHidingFadeAndRecordTheSide) {
    CMenuPad pad(nullptr, &m_host);
    pad.ShowPad(true, false);
    EXPECT_TRUE(pad.isVisible());
    EXPECT_TRUE(pad.IsShown());
    EXPECT_FALSE(pad.IsFromPanel());
    EXPECT_EQ(pad.LastFade(), CPadFade::Steps(true));
    EXPECT_EQ(pad.LayeredAlpha(), GdiPlug::ConstantAlpha(99));
    const QPoint at = pad.pos();
    pad.ShowPad(false, true);
    EXPECT_FALSE(pad.isVisible());
    EXPECT_FALSE(pad.IsShown());
    EXPECT_TRUE(pad.IsFromPanel());
    EXPECT_EQ(pad.LastFade(), CPadFade::Steps(false));
    // Hiding keeps the pad's position for its next showing.
    EXPECT_EQ(pad.pos(), at);
}

TEST_F(PadTest, WithReducedMotionAPadAppearsAndGoesAtOnce) {
    // A reduced-motion setting is made for this scope only, so each fade becomes its single end
    // step.
    skintest::ScopedMotionSetting reduced(QStringLiteral("false\n"));
    CMenuPad pad(nullptr, &m_host);
    pad.ShowPad(true, false);
    EXPECT_TRUE(pad.isVisible());
    EXPECT_EQ(pad.LastFade(), std::vector<int>{99});
    EXPECT_EQ(pad.LayeredAlpha(), GdiPlug::ConstantAlpha(99));
    pad.ShowPad(false, false);
    EXPECT_FALSE(pad.isVisible());
    EXPECT_EQ(pad.LastFade(), std::vector<int>{0});
}

TEST_F(PadTest, BesideAViewerThePadGoesAboutFiveSecondsAfterThePointerLeft) {
    CMenuPad pad(nullptr, &m_host);
    pad.move(500, 500);
    pad.ShowPad(true, false);
    const QPoint inside = pad.frameGeometry().center();
    const QPoint outside(10, 10);
    // A hundred ticks with the pointer inside never hide the pad.
    for (int i = 0; i < 100; ++i) pad.OnIdleTick(inside);
    EXPECT_TRUE(pad.isVisible()) << "the pointer over the pad keeps it";

    int ticks = 0;
    // Capped at 100 ticks, so a pad that never hides fails the count instead of looping forever.
    while (pad.isVisible() && ticks < 100) {
        pad.OnIdleTick(outside);
        ++ticks;
    }
    EXPECT_EQ(ticks, CActionPad::kIdleTicks + 2) << "hidden on the tick after the count passed 24";
    EXPECT_NEAR(ticks * CActionPad::kTickMs, 5000, 250);

    // A viewer asking again restarts the count.
    pad.ShowPad(true, false);
    // After 20 outside ticks the count is reset, so 20 more ticks stay below the limit and the pad
    // remains.
    for (int i = 0; i < 20; ++i) pad.OnIdleTick(outside);
    pad.ResetIdleCount();
    for (int i = 0; i < 20; ++i) pad.OnIdleTick(outside);
    EXPECT_TRUE(pad.isVisible());
}

TEST_F(PadTest, TheIdleTimerRunsOnlyWhileThePadStandsBesideAViewer) {
    CMenuPad pad(nullptr, &m_host);
    EXPECT_FALSE(pad.IsIdleTimerRunning()) << "hidden";
    pad.ShowPad(true, true);
    EXPECT_FALSE(pad.IsIdleTimerRunning()) << "for the panel the tick counts nothing";
    pad.ShowPad(false, true);
    pad.ShowPad(true, false);
    EXPECT_TRUE(pad.IsIdleTimerRunning()) << "beside a viewer";

    // Hidden by its own count, by the panel, or shown again for the panel.
    while (pad.isVisible()) pad.OnIdleTick(QPoint(-50, -50));
    EXPECT_FALSE(pad.IsIdleTimerRunning());
    pad.ShowPad(true, false);
    pad.ShowPad(false, false);
    EXPECT_FALSE(pad.IsIdleTimerRunning());
    pad.ShowPad(true, false);
    pad.ShowPad(true, true);
    EXPECT_FALSE(pad.IsIdleTimerRunning());
    pad.hide();
    pad.ShowPad(true, false);
    pad.hide();
    EXPECT_FALSE(pad.IsIdleTimerRunning()) << "hidden by any other way";
}

TEST_F(PadTest, ForThePanelThePadIgnoresTheIdleCountButGoesOnDeactivationOrWheel) {
    CMenuPad pad(nullptr, &m_host);
    pad.ShowPad(true, true);
    // For the panel, ticks with the pointer far away do not hide the pad.
    for (int i = 0; i < 100; ++i) pad.OnIdleTick(QPoint(-50, -50));
    EXPECT_TRUE(pad.isVisible());

    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&pad, &deactivate);
    EXPECT_FALSE(pad.isVisible());

    pad.ShowPad(true, true);
    // A wheel step of −120 sent straight to the pad, with no buttons or modifiers held.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&pad, &wheel);
    EXPECT_FALSE(pad.isVisible());

    // Beside a viewer neither hides it.
    pad.ShowPad(true, false);
    QApplication::sendEvent(&pad, &deactivate);
    QApplication::sendEvent(&pad, &wheel);
    EXPECT_TRUE(pad.isVisible());
}

// The offscreen platform activates every window it shows, so what is
// checked is what the window system is told: beside a viewer the pad is
// shown without taking the keyboard (the viewer's Escape must reach it);
// for the panel it takes it (its wheel and Escape need it).
TEST_F(PadTest, BesideAViewerThePadLeavesTheKeyboardToTheViewer) {
    CMenuPad pad(nullptr, &m_host);
    // Alternating false, true, false checks that both settings are cleared again when the mode
    // changes, not kept from the previous showing.
    for (const bool fromPanel : {false, true, false}) {
        pad.ShowPad(true, fromPanel);
        EXPECT_EQ(pad.testAttribute(Qt::WA_ShowWithoutActivating), !fromPanel) << fromPanel;
        EXPECT_EQ(pad.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus), !fromPanel)
            << fromPanel;
        EXPECT_TRUE(pad.isVisible());
        pad.ShowPad(false, fromPanel);
    }
}

TEST_F(PadTest, WithoutAnItemTheSinglePadDoesNothingAndStays) {
    m_host.items = {{1, Data("a.txt")}};
    // No SetItem was called, so the pad has no item: the actions do nothing, the pad stays up and
    // the chooser is never asked.
    CMenuPad pad(nullptr, &m_host, Chooser(Out()));
    pad.ShowPad(true, true);
    pad.OnDelete();
    pad.OnCopy();
    pad.OnExport();
    EXPECT_TRUE(pad.isVisible());
    EXPECT_TRUE(m_host.deleted.empty());
    EXPECT_TRUE(m_host.copied.empty());
    EXPECT_TRUE(m_chooserTitles.empty());
}

TEST_F(PadTest, DeleteActsOnTheItemItWasShownForEvenAfterAReportMovedIt) {
    m_host.items = {{kBigNeighbour, Data("a.txt")}, {kBigId, Data("b.txt")}};
    CMenuPad pad(nullptr, &m_host);
    // The pad remembers both the index and the id; OnDelete resolves them through ResolveItem
    // before acting.
    pad.SetItem(1, kBigId);
    pad.ShowPad(true, true);
    // A new capture arrives at the top: position 1 is now the neighbour.
    m_host.items.insert(m_host.items.begin(), {42, Data("new.txt")});
    pad.OnDelete();
    EXPECT_EQ(m_host.deleted, std::vector<std::int64_t>{kBigId});
    EXPECT_EQ(m_host.repaints, 1);
    EXPECT_FALSE(pad.isVisible());

    // Gone meanwhile: nothing is deleted, the pad still hides.
    m_host.deleted.clear();
    // Index 2 is kBigId, so its id can no longer be resolved.
    m_host.items.erase(m_host.items.begin() + 2);
    pad.ShowPad(true, true);
    pad.OnDelete();
    EXPECT_TRUE(m_host.deleted.empty());
    EXPECT_FALSE(pad.isVisible());
}

TEST_F(PadTest, CopyPutsTextUpToTheFirstZeroBytePicturesOnWhiteAndNothingForRecordings) {
    // The leading byte-order bytes come back as a QChar 0xFEFF before "hello", as the expected
    // text shows.
    WriteFile(Data("bom.txt"), QByteArray("\xEF\xBB\xBFhello", 8));
    WriteFile(Data("zero.txt"), QByteArray("ab\0cd", 5));
    WriteFile(Data("voice.m4a"), QByteArray("not really audio"));
    WriteFile(Data("fake.jpg"), QByteArray("not a picture"));
    QImage picture(4, 2, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    picture.setPixel(0, 0, qRgba(255, 0, 0, 255));
    ASSERT_TRUE(picture.save(Data("dot.png")));

    struct Case {
        QString file;
        bool copies;
        QString text;  // expected clipboard text when a text is copied
    } cases[] = {
        {"bom.txt", true, QString(QChar(0xFEFF)) + "hello"},
        {"zero.txt", true, "ab"},
        {"voice.m4a", false, {}},
        {"fake.jpg", false, {}},
        {"missing.txt", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QApplication::clipboard()->setText(QStringLiteral("before"));
        m_host.items = {{7, Data(c.file)}};
        m_host.copied.clear();
        CMenuPad pad(nullptr, &m_host);
        pad.SetItem(0, 7);
        pad.ShowPad(true, true);
        pad.OnCopy();
        EXPECT_FALSE(pad.isVisible());
        // The item is marked as copied in every case, even when nothing reached the clipboard.
        EXPECT_EQ(m_host.copied, std::vector<std::int64_t>{7});
        // "before" left on the clipboard means that nothing was put there.
        EXPECT_EQ(QApplication::clipboard()->text(), c.copies ? c.text : QStringLiteral("before"));
    }

    m_host.items = {{8, Data("dot.png")}};
    CMenuPad pad(nullptr, &m_host);
    pad.SetItem(0, 8);
    pad.OnCopy();
    const QImage copied = QApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(4, 2));
    // Only the colour is compared; the mask drops alpha. The transparent pixel at (3, 1) comes out
    // white.
    EXPECT_EQ(copied.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(copied.pixel(3, 1) & 0xFFFFFF, 0xFFFFFFu) << "transparent parts laid on white";
}

TEST_F(PadTest, ExportCopiesIntoTheChosenFolderReplacingASameNamedFile) {
    WriteFile(Data("note.txt"), "new content");
    WriteFile(Out("note.txt"), "what the user had");
    m_host.items = {{3, Data("note.txt")}};
    CMenuPad pad(nullptr, &m_host, Chooser(Out()));
    pad.SetItem(0, 3);
    pad.ShowPad(true, true);
    pad.OnExport();
    ASSERT_EQ(m_chooserTitles.size(), 1u);
    EXPECT_EQ(m_chooserTitles[0], QStringLiteral("Broswer"));
    EXPECT_EQ(m_chooserOwners[0], &pad);
    // The chooser's owner is the pad, which is already hidden when the chooser opens.
    EXPECT_FALSE(m_padVisibleWhenAsked[0]) << "a pad above every window would cover the chooser";
    EXPECT_EQ(ReadFile(Out("note.txt")), "new content");
    // Hidden files are listed too, so a leftover temporary file would show up here.
    EXPECT_EQ(QDir(Out()).entryList(QDir::Files | QDir::Hidden), QStringList{"note.txt"});
    EXPECT_FALSE(pad.isVisible());

    // Cancelled: nothing copied, the pad still hides.
    WriteFile(Data("note.txt"), "newer content");
    // The chooser answers with an empty string, as a cancel does.
    CMenuPad cancelled(nullptr, &m_host, Chooser(QString()));
    cancelled.SetItem(0, 3);
    cancelled.ShowPad(true, true);
    cancelled.OnExport();
    EXPECT_EQ(ReadFile(Out("note.txt")), "new content");
    EXPECT_FALSE(cancelled.isVisible());
}

TEST_F(PadTest, TheListPadActsOnEveryListedItemInTheOrderTheyWereAdded) {
    m_host.items = {{10, Data("a.txt")}, {11, Data("b.jpg")}, {12, Data("c.m4a")}};
    for (const auto& item : m_host.items) WriteFile(item.path, item.path.toUtf8());
    CMoreMenuPad pad(nullptr, &m_host, Chooser(Out()));
    pad.ClearItems();
    // A duplicate index is ignored and the first order is kept: {2, 0, 2, 1} becomes {2, 0, 1}.
    for (int index : {2, 0, 2, 1}) pad.AddItem(index);
    EXPECT_EQ(pad.Items(), (std::vector<int>{2, 0, 1}));

    pad.ShowPad(true, true);
    pad.OnExport();
    EXPECT_EQ(m_host.pathRequests, (std::vector<int>{2, 0, 1}));
    for (const char* name : {"a.txt", "b.jpg", "c.m4a"})
        EXPECT_EQ(ReadFile(Out(name)), Data(name).toUtf8()) << name;
    EXPECT_FALSE(pad.isVisible());

    pad.ShowPad(true, true);
    pad.OnDelete();
    // Ids follow the listed order: index 2 is 12, 0 is 10, and 1 is 11.
    EXPECT_EQ(m_host.deleted, (std::vector<std::int64_t>{12, 10, 11}));
    EXPECT_FALSE(pad.isVisible());
}

TEST_F(PadTest, ExportCopiesTheItemsListedWhenPressedEvenIfTheListChangesMeanwhile) {
    m_host.items = {{20, Data("a.txt")}, {21, Data("b.jpg")}, {22, Data("c.m4a")}};
    for (const auto& item : m_host.items) WriteFile(item.path, item.path.toUtf8());
    CMoreMenuPad* pad = nullptr;
    // While the chooser is open the audio player's timer asks for its pad
    // again, which refills the list pad with the recording alone.
    CMoreMenuPad list(nullptr, &m_host, [&](QWidget*, const QString&) {
        pad->ClearItems();
        pad->AddItem(2);
        return Out();
    });
    pad = &list;
    for (int index : {0, 1, 2}) list.AddItem(index);
    list.ShowPad(true, true);
    list.OnExport();
    // All three paths are requested, so the list taken before the chooser opened is the one
    // exported.
    EXPECT_EQ(m_host.pathRequests, (std::vector<int>{0, 1, 2}));
    for (const char* name : {"a.txt", "b.jpg", "c.m4a"})
        EXPECT_EQ(ReadFile(Out(name)), Data(name).toUtf8()) << name;
}

// A file-size limit makes every write past it fail, as a full disk does.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // The old limit and SIGXFSZ handler are saved for the destructor. With the signal ignored,
        // a write past the limit fails with an error instead of ending the test process.
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit is restored first, then the handler.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
};

TEST_F(PadTest, AnExportThatFailsHalfWayLeavesTheTargetAsItWasAndNoTemporaryFile) {
    // The source is 3 MiB and the limit 1 MiB, so the copy fails partway through.
    WriteFile(Data("big.jpg"), QByteArray(3 << 20, 'x'));
    WriteFile(Out("big.jpg"), "the user's own picture");
    QString error;
    bool exported = true;
    {
        // The limit lives only in this scope, so the checks below read and list files without it.
        FileSizeLimit limit(1 << 20);
        exported = ExportCaptureFile(Data("big.jpg"), Out(), &error);
    }
    EXPECT_FALSE(exported);
    EXPECT_TRUE(error.contains("big.jpg")) << error.toStdString();
    EXPECT_EQ(ReadFile(Out("big.jpg")), "the user's own picture");
    // System entries are listed too, so no leftover of any kind can escape the check.
    EXPECT_EQ(QDir(Out()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{"big.jpg"});

    // A missing source or folder fails in words and writes nothing.
    EXPECT_FALSE(ExportCaptureFile(Data("gone.txt"), Out(), &error));
    EXPECT_TRUE(error.contains("gone.txt")) << error.toStdString();
    EXPECT_FALSE(ExportCaptureFile(Data("big.jpg"), Out("no/such/folder"), &error));
    EXPECT_TRUE(error.contains("cannot be written")) << error.toStdString();
}

TEST_F(PadTest, CopyOfALongClipTakesWhatTheViewerShowsWithItsClosingLine) {
    QByteArray big;
    while (big.size() < kMaxCaptureTextBytes * 3) big += "Another line of a huge note.\n";
    WriteFile(Data("huge.txt"), big);
    m_host.items = {{7, Data("huge.txt")}};
    CMenuPad pad(nullptr, &m_host);
    pad.SetItem(0, 7);
    pad.OnCopy();
    const QString copied = QApplication::clipboard()->text();
    // The expected start is the first kMaxCaptureTextBytes of the file, decoded as UTF-8.
    const QString start = QString::fromUtf8(big.left(kMaxCaptureTextBytes));
    EXPECT_TRUE(copied.startsWith(start));
    // At most 200 characters beyond that start leaves room only for the closing line.
    EXPECT_LT(copied.size(), start.size() + 200);
    // Only the part of IDS_TEXT_CUT before "%1" is compared, so the test does not depend on what
    // is filled in there.
    const QString cut = UiString(IDS_TEXT_CUT).section(QStringLiteral("%1"), 0, 0);
    EXPECT_TRUE(copied.section(QLatin1Char('\n'), -1).startsWith(cut));
}

}  // namespace
