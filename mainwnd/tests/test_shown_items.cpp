// The panel's view over its list while a search or kind filter is on: which
// captures a query shows (words, case, accents, CJK, titles, text contents,
// kinds), how it follows captures that arrive or go, and what happens to
// the selection when the filter changes.
#include <functional>
#include <map>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "mainwnd/capture_matcher.h"
#include "mainwnd/media_player.h"
#include "mainwnd/preview_item_list.h"
#include "mainwnd/shown_items.h"
#include <uikit/item_kind.h>

namespace {

// A null text means Add stores nothing in texts, so the text source reports the capture as not
// indexed.
struct Capture {
    std::int64_t id;
    const char16_t* name;
    const char16_t* title;
    const char16_t* text;  // null: not indexed yet
};

// Listed as the panel shows them, newest first.
const Capture kCaptures[] = {
    {1, u"Receipt_café.jpg", u"", nullptr},
    {2, u"note1.txt", u"", u"Call Zoë at 555-0100 tomorrow"},
    {3, u"memo.m4a", u"Weekly Standup", nullptr},
    {4, u"clip.txt", u"", u"会议记录：明天下午三点 in Straße 5"},
    {5, u"ＦＵＬＬ.png", u"", nullptr},
    {6, u"note2.txt", u"", nullptr},
    {7, u"がっこう.txt", u"", u"학교에 갑니다"},
};

// Plain ASCII takes a short way; it must end where the full one does.
TEST(NormalizeForSearch, FoldsCaseAndAccentsTheSameWayForAsciiAndForTheRest) {
    const struct {
        const char16_t* text;
        const char16_t* normalized;
    } cases[] = {
        {u"Meeting NOTES 10 Dec.txt", u"meeting notes 10 dec.txt"},
        {u"tab\tand\nline", u"tab\tand\nline"},
        {u"", u""},
        {u"Café RÉSUMÉ", u"cafe resume"},
        {u"Straße", u"strasse"},
        {u"ＦＵＬＬ ﬁle", u"full file"},
        {u"がっこう", u"がっこう"},
        {u"学校 Notes", u"学校 notes"},
    };
    // Every case passes through the same call, so the ASCII and non-ASCII inputs must land on
    // identical results.
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeForSearch(QString::fromUtf16(c.text)), QString::fromUtf16(c.normalized))
            << QString::fromUtf16(c.text).toStdString();
}

// Members are built in declaration order: titles, texts and list exist before shown, whose sources
// capture this. shown exists before the constructor body runs, so every Add goes past a live view.
class ShownItemsTest : public testing::Test {
protected:
    ShownItemsTest() : shown(list, Sources()) {
        // Position -1 appends, so list index is id - 1; the test below confirms "note" maps to
        // indices 1 and 5.
        for (const Capture& c : kCaptures) Add(c, -1);
    }

    CShownItems::Sources Sources() {
        CShownItems::Sources sources;
        // The title is looked up through operator[], so an unknown id yields an empty title.
        sources.title = [this](std::int64_t id) { return titles[id]; };
        sources.text = [this](std::int64_t id) -> std::optional<QByteArray> {
            const auto it = texts.find(id);
            if (it == texts.end()) return std::nullopt;
            // Text is handed over already normalized and in UTF-8. A missing entry yields nullopt,
            // which is different from empty text.
            return NormalizeForSearch(it->second).toUtf8();
        };
        return sources;
    }

    // The kind comes from the file name. Each item gets a cell, and the title is stored even when
    // it is empty.
    void Add(const Capture& c, int position) {
        const QString name = QString::fromUtf16(c.name);
        auto item = std::make_unique<PreviewItem>();
        item->m_nFileId = c.id;
        item->m_nKind = ItemKindOf(name);
        item->m_strLocalPath = QStringLiteral("/data/") + name;
        item->m_pCell =
            std::make_unique<CMediaPlayer>(kKindOther, item->m_strLocalPath, true, false, nullptr);
        titles[c.id] = QString::fromUtf16(c.title);
        if (c.text != nullptr) texts[c.id] = QString::fromUtf16(c.text);
        list.Insert(std::move(item), position);
    }

    std::vector<std::int64_t> ShownIds() const {
        std::vector<std::int64_t> ids;
        // Shown positions are mapped through ListIndex back to list ids, so the result is in panel
        // order.
        for (int i = 0; i < shown.Count(); ++i) ids.push_back(list.FileIdAt(shown.ListIndex(i)));
        return ids;
    }
    std::vector<std::int64_t> SelectedIds() const {
        std::vector<std::int64_t> ids;
        for (const int index : list.Selected()) ids.push_back(list.FileIdAt(index));
        return ids;
    }

    std::map<std::int64_t, QString> titles;
    std::map<std::int64_t, QString> texts;
    CPreviewItemList list;
    CShownItems shown;
};

TEST_F(ShownItemsTest, EveryWordMustBeInTheNameTitleOrTextWhateverCaseAndAccents) {
    using K = CaptureKindFilter;
    struct Case {
        const char16_t* query;
        K kind;
        std::vector<std::int64_t> expected;
    };
    const Case cases[] = {
        {u"", K::kAll, {1, 2, 3, 4, 5, 6, 7}},
        {u"   ", K::kAll, {1, 2, 3, 4, 5, 6, 7}},
        {u"receipt", K::kAll, {1}},
        {u"CAFE", K::kAll, {1}},            // accent and case in the name
        {u"Café  RECEIPT", K::kAll, {1}},   // both words, any order
        {u"receipt zoe", K::kAll, {}},      // each word alone matches, not both
        {u"zoe 555", K::kAll, {2}},         // text contents
        {u"ZOË", K::kAll, {2}},             // accent typed, case folded
        {u"standup weekly", K::kAll, {3}},  // the title
        {u"明天", K::kAll, {4}},            // CJK as typed, no spaces
        {u"会议 三点", K::kAll, {4}},
        {u"明後天", K::kAll, {}},
        {u"strasse", K::kAll, {4}},      // case folding unfolds ß
        {u"full", K::kAll, {5}},         // full-width letters in the name
        {u"ｎｏｔｅ", K::kAll, {2, 6}},  // full-width letters typed
        {u"がっこう", K::kAll, {7}},     // voiced kana kept whole
        {u"かっこう", K::kAll, {}},
        {u"학교", K::kAll, {7}},      // Korean syllables kept whole
        {u"tomorrow", K::kAll, {2}},  // 6 not indexed: name only
        {u"note", K::kAll, {2, 6}},
        {u"", K::kText, {2, 4, 6, 7}},
        {u"", K::kPictures, {1, 5}},
        {u"", K::kRecordings, {3}},
        {u"note", K::kPictures, {}},
        {u"weekly", K::kRecordings, {3}},
        {u"weekly", K::kText, {}},
    };
    // Each case sets both the query and the kind, so nothing carries over from the case before.
    for (const Case& c : cases) {
        const QString query = QString::fromUtf16(c.query);
        shown.SetQuery(query);
        shown.SetKindFilter(c.kind);
        EXPECT_EQ(ShownIds(), c.expected)
            << query.toStdString() << " kind " << static_cast<int>(c.kind);
    }
}

// After every key, the incremental view must equal a view built fresh from the same list and
// sources, however the list or text changed in between.
TEST_F(ShownItemsTest, TypingOnNarrowsToWhatAFreshViewWouldShowWhateverHappensBetweenKeys) {
    // Each step: what is typed, and what happens before the next key.
    struct Step {
        const char16_t* query;
        std::function<void()> meanwhile;
    };
    const std::vector<Step> steps = {
        {u"n", {}},
        {u"no",
         [this] {
             // Inserting id 8 at the front while "no" is typed must show it, since "notebook"
             // matches.
             Add({8, u"notebook.png", u"", nullptr}, 0);
         }},
        {u"not", {}},
        {u"note",
         [this] {
             texts[6] = QStringLiteral("nothing");
             // The changed text of 6 is seen only after Invalidate.
             shown.Invalidate();
         }},
        {u"note z", {}},
        {u"note zo", {}},
        {u"note", {}},   // wider again
        {u"notes", {}},  // nothing
        {u"note",
         [this] {
             // Id 2 matches "note" and is removed between keys, so the shown list must drop it.
             list.MarkForRemoval(list.FindItem(2));
             list.RemoveMarked();
         }},
        {u"note1", {}},
    };
    for (const Step& step : steps) {
        const QString query = QString::fromUtf16(step.query);
        shown.SetQuery(query);
        CShownItems fresh(list, Sources());
        fresh.SetQuery(query);
        std::vector<std::int64_t> expected;
        for (int i = 0; i < fresh.Count(); ++i)
            expected.push_back(list.FileIdAt(fresh.ListIndex(i)));
        EXPECT_EQ(ShownIds(), expected) << query.toStdString();
        if (step.meanwhile) step.meanwhile();
    }
}

// "note" matches ids 2 and 6, which sit at list indices 1 and 5. Any position outside either
// range, negative or too large, maps to -1.
TEST_F(ShownItemsTest, PositionsMapBothWaysAndALeftOutItemHasNone) {
    shown.SetQuery(QStringLiteral("note"));
    ASSERT_EQ(shown.Count(), 2);
    EXPECT_EQ(shown.ListIndex(0), 1);
    EXPECT_EQ(shown.ListIndex(1), 5);
    EXPECT_EQ(shown.ListIndex(2), -1);
    EXPECT_EQ(shown.ListIndex(-1), -1);
    EXPECT_EQ(shown.ShownIndex(5), 1);
    EXPECT_EQ(shown.ShownIndex(0), -1);
    EXPECT_EQ(shown.ShownIndex(99), -1);
    shown.SetQuery(QString());
    EXPECT_FALSE(shown.IsFiltering());
    // Unfiltered, the mapping is the identity up to Count() - 1, which is 6 for seven items, so 7
    // gives -1.
    EXPECT_EQ(shown.ShownIndex(5), 5);
    EXPECT_EQ(shown.ListIndex(6), 6);
    EXPECT_EQ(shown.ListIndex(7), -1);
}

TEST_F(ShownItemsTest, CapturesArrivingOrGoingWhileFilteredShowOnlyWhenTheyMatch) {
    shown.SetQuery(QStringLiteral("note"));
    ASSERT_EQ(ShownIds(), (std::vector<std::int64_t>{2, 6}));
    Add({8, u"note3.txt", u"", u"x"}, 0);
    Add({9, u"photo.png", u"", nullptr}, 0);
    Add({10, u"Notebook page.jpg", u"", nullptr}, 4);
    // After the inserts the list reads 9, 8, 1, 2, 10, 3, 4, 5, 6, 7, so the matches in order are
    // 8, 2, 10 and 6.
    EXPECT_EQ(ShownIds(), (std::vector<std::int64_t>{8, 2, 10, 6}));
    EXPECT_EQ(list.Count(), 10);

    list.MarkForRemoval(list.FindItem(2));
    list.MarkForRemoval(list.FindItem(9));
    std::vector<std::int64_t> removed;
    ASSERT_TRUE(list.RemoveMarked(&removed));
    // Ids are reported in list order (9 before 2), not in marking order.
    EXPECT_EQ(removed, (std::vector<std::int64_t>{9, 2}));
    EXPECT_EQ(ShownIds(), (std::vector<std::int64_t>{8, 10, 6}));
}

// Id 6 is a .txt capture without text, so the view waits for it. New text or titles count only
// after Invalidate, and a title already read is kept until ForgetNames for that id.
TEST_F(ShownItemsTest, TextIndexedLaterOrATitleStoredLaterMatchesOnceTheViewIsToldSo) {
    shown.SetQuery(QStringLiteral("invoice"));
    EXPECT_TRUE(ShownIds().empty());
    EXPECT_TRUE(shown.AwaitsText()) << "6 is a text capture not indexed yet";
    texts[6] = QStringLiteral("Invoice 42");
    titles[3] = QStringLiteral("Invoice call");
    EXPECT_TRUE(ShownIds().empty()) << "not matched again until told";
    shown.Invalidate();
    EXPECT_EQ(ShownIds(), (std::vector<std::int64_t>{6})) << "a title is read once";
    shown.ForgetNames(3);
    EXPECT_EQ(ShownIds(), (std::vector<std::int64_t>{3, 6}));
    EXPECT_FALSE(shown.AwaitsText());
}

// Ids 1, 2 and 6 are selected. "note" hides 1 and drops its selection, leaving 2 first at shown 0.
// "note2" with kText then drops 2, and widening leaves 6 selected at its list index, 5.
TEST_F(ShownItemsTest, SelectionLeftOutByAFilterIsDroppedAndTheRestKeptAcrossChanges) {
    list.SelectItem(list.FindItem(1), true);
    list.SelectItem(list.FindItem(2), true);
    list.SelectItem(list.FindItem(6), true);
    shown.SetQuery(QStringLiteral("note"));
    EXPECT_EQ(SelectedIds(), (std::vector<std::int64_t>{2, 6}));
    EXPECT_EQ(shown.FirstSelectedShown(), 0);
    shown.SetKindFilter(CaptureKindFilter::kText);
    shown.SetQuery(QStringLiteral("note2"));
    EXPECT_EQ(SelectedIds(), (std::vector<std::int64_t>{6}));
    EXPECT_EQ(shown.FirstSelectedShown(), 0);
    // Widening brings back the cards, not their selection.
    shown.SetQuery(QString());
    shown.SetKindFilter(CaptureKindFilter::kAll);
    EXPECT_EQ(SelectedIds(), (std::vector<std::int64_t>{6}));
    EXPECT_EQ(shown.FirstSelectedShown(), 5);
}

}  // namespace
