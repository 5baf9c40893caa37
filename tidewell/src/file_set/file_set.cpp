/*
 * Keeps the synced-file records of one account folder. Each record is owned by a unique_ptr in
 * m_records in list order, m_index points at the first record of each id, and m_nameCounts with
 * m_nSharedNames tracks how many records hold each name. Every edit that the saved file shows
 * bumps m_nChanges under m_mutex. Save copies the records into a byte image and hands it to
 * ReplaceProfileFile unless it matches the last written image. Whole writes are ordered by
 * m_saveMutex, which is never taken while m_mutex is held.
 */
#include "file_set/file_set.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <common/part_file.h>
#include <common/profile_file.h>
#include <tidewell/tidewell.h>

#include "file_set/file_name.h"
#include "file_set/folder_lock.h"
#include "text/utf16.h"

namespace tidewell {

using quillory::common::ReadProfileFile;
using quillory::common::RemoveReplacementLeftovers;
using quillory::common::ReplaceProfileFile;

namespace {

// Views the field's text, with its length found by BoundedLength within the kTextCapacity units of
// the array.
std::u16string_view TextOf(const char16_t (&field)[kTextCapacity]) {
    return {field, BoundedLength(field, kTextCapacity)};
}

// Clears the field and copies at most 259 units of the text.
bool StoreText(char16_t (&field)[kTextCapacity], std::u16string_view text) {
    // Returns false, leaving the field as it is, when it already holds the text cut to fit;
    // callers count a change only on true. The zero fill leaves every unit after the text zero, so
    // the last unit always ends the text and equal records save to equal bytes.
    const std::size_t n = std::min(text.size(), kTextCapacity - 1);
    if (TextOf(field) == text.substr(0, n)) return false;
    std::fill(std::begin(field), std::end(field), u'\0');
    std::copy_n(text.data(), n, field);
    return true;
}

bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::u16string JoinPath(const std::u16string& folder, std::u16string_view name) {
    std::u16string path = folder;
    // A slash is added only when the folder lacks one at its end; an empty folder yields the name
    // alone.
    if (!path.empty() && path.back() != u'/') path += u'/';
    path += name;
    return path;
}

}  // namespace

// The initializers run in the order the members are declared, and m_strBaseDir comes first, so
// both paths built from it see it filled.
CFileSet::CFileSet(std::u16string_view folder)
    : m_strBaseDir(folder),
      m_strDataDir(JoinPath(m_strBaseDir, u"Data")),
      m_strProfilePath(JoinPath(m_strBaseDir, u"profile.cfg")) {
    std::error_code ec;
    // Data already existing is not an error here, and any other failure is left in ec; later file
    // calls meet their own failures.
    std::filesystem::create_directory(ToPath(m_strDataDir), ec);
    // What looks left over may be another process's pass in flight; that pass cleans up
    // itself, and the next one here does otherwise.
    if (!CFolderLock::IsHeldElsewhere(m_strBaseDir)) RemoveCrashLeftovers();
    // Runs after the clean-up, so an unfinished replacement's leftovers are already gone when
    // profile.cfg is read.
    LoadRecords();
}

CFileSet::~CFileSet() = default;

int CFileSet::LoadRecords() {
    auto bytes = ReadProfileFile(ToPath(m_strProfilePath));
    // An unreadable or missing profile leaves the set as it was and returns 0.
    if (!bytes) return 0;
    // Whole records only: a file holding 2.5 records' worth of bytes loads two, and the half
    // record is dropped.
    const std::size_t count = bytes->size() / sizeof(SyncFileRecord);
    {
        std::lock_guard lock(m_mutex);
        for (std::size_t i = 0; i < count; ++i) {
            SyncFileRecord record;
            // Copied into a local record, because the string's bytes at this offset need not be
            // aligned for SyncFileRecord.
            std::memcpy(&record, bytes->data() + i * sizeof(SyncFileRecord), sizeof record);
            // AppendLocked does not bump m_nChanges, so the loaded records count as already saved.
            AppendLocked(record);
        }
    }
    // Taken only after m_mutex is released, keeping m_saveMutex from being waited on while m_mutex
    // is held.
    std::lock_guard save(m_saveMutex);
    // Trailing bytes make the file differ from the records, so the next write shortens it.
    m_bSavedImageKnown = bytes->size() == count * sizeof(SyncFileRecord);
    if (m_bSavedImageKnown) m_strSavedImage = std::move(*bytes);
    m_bSavedImageWhole = m_bSavedImageKnown;
    m_nSavedChanges = ChangeCount();
    return 1;
}

int CFileSet::SaveAll() { return Save(false, false); }
int CFileSet::SaveAllIfChanged() { return Save(false, true); }
int CFileSet::SaveExistingIfChanged() { return Save(true, true); }

std::uint64_t CFileSet::ChangeCount() const {
    std::lock_guard lock(m_mutex);
    return m_nChanges;
}

// Unsafe names, paths that would not fit kTextCapacity, and filesystem errors all count as a
// missing file.
bool CFileSet::LocalFileExists(const SyncFileRecord& record) const {
    const std::u16string_view name = TextOf(record.szFileName);
    if (!IsSafeFileName(name)) return false;
    const std::u16string path = LocalPathFor(name);
    if (path.size() >= kTextCapacity) return false;
    std::error_code ec;
    return std::filesystem::exists(ToPath(path), ec);
}

// The image is built under m_mutex and filtered outside it, all under m_saveMutex, so two saves
// never interleave their compare and replace.
int CFileSet::Save(bool existingOnly, bool onlyIfChanged) {
    std::lock_guard save(m_saveMutex);
    std::string image;
    std::uint64_t changes = 0;
    {
        std::lock_guard lock(m_mutex);
        // Read together with the copy, so m_nSavedChanges later names exactly the state that was
        // written, even if edits land during the write.
        changes = m_nChanges;
        // Nothing the file shows has changed since the whole set was written: a pass over
        // thousands of unchanged records need not copy and compare them all. Only seen marks
        // may differ, and they mean nothing between passes.
        if (onlyIfChanged && !existingOnly && m_bSavedImageWhole && changes == m_nSavedChanges)
            return 1;
        image.resize(m_records.size() * sizeof(SyncFileRecord));
        char* out = image.data();
        for (const auto& record : m_records) {
            // Records go out back to back in list order, the layout LoadRecords reads.
            std::memcpy(out, record.get(), sizeof(SyncFileRecord));
            out += sizeof(SyncFileRecord);
        }
    }
    if (existingOnly) {
        // File checks run outside the record lock; the copy keeps list order.
        std::string kept;
        kept.reserve(image.size());
        for (std::size_t at = 0; at < image.size(); at += sizeof(SyncFileRecord)) {
            SyncFileRecord record;
            std::memcpy(&record, image.data() + at, sizeof record);
            // Records marked deleted stay even without a file, so their pending deletion is still
            // in the file.
            if (record.bDeleted == 1 || LocalFileExists(record))
                kept.append(image, at, sizeof record);
        }
        image.swap(kept);
    }
    // A forced write, an unknown saved image or a differing image goes to ReplaceProfileFile; an
    // identical one only updates the bookkeeping below.
    if (!(onlyIfChanged && m_bSavedImageKnown && image == m_strSavedImage)) {
        // On failure the text stays in m_strSaveError, and the saved image and counts keep their
        // old values, so the next call that checks for changes tries again.
        if (!ReplaceProfileFile(ToPath(m_strProfilePath), image, &m_strSaveError)) return 0;
        m_strSaveError.clear();
        m_strSavedImage = std::move(image);
        m_bSavedImageKnown = true;
    }
    // After a filtered write the file may lack records, so the early return stays off until a
    // whole write. SaveExistingIfChanged may drop a record; a following SaveAllIfChanged with no
    // edits then still compares and writes it back.
    m_bSavedImageWhole = !existingOnly;
    m_nSavedChanges = changes;
    return 1;
}

// Returns a non-const pointer from a const method because m_index stores plain pointers; callers
// hold m_mutex.
SyncFileRecord* CFileSet::FindLocked(std::int64_t id) const {
    const auto it = m_index.find(id);
    return it == m_index.end() ? nullptr : it->second;
}

// m_nSharedNames moves only when a count crosses 1: going from 1 to 2 adds one, from 2 to 1 takes
// one away, and from 2 to 3 leaves it. A count at zero or below is erased, so the map lists only
// names some record holds.
void CFileSet::CountNameLocked(std::u16string_view name, int delta) {
    auto it = m_nameCounts.find(name);
    if (it == m_nameCounts.end()) it = m_nameCounts.emplace(std::u16string(name), 0).first;
    const int before = it->second;
    it->second += delta;
    m_nSharedNames += (it->second > 1) - (before > 1);
    if (it->second <= 0) m_nameCounts.erase(it);
}

SyncFileRecord* CFileSet::AppendLocked(const SyncFileRecord& record) {
    // Records live behind unique_ptr, so the pointers in m_index stay valid when the vector grows
    // or shifts.
    m_records.push_back(std::make_unique<SyncFileRecord>(record));
    SyncFileRecord* added = m_records.back().get();
    m_index.try_emplace(added->nFileId, added);  // a later record with the id stays second
    CountNameLocked(TextOf(added->szFileName), +1);
    return added;
}

void CFileSet::EraseLocked(SyncFileRecord* record) {
    // The id, the first-record test and the name's uncounting all come before erase_if destroys
    // the record; after that the pointer must not be read.
    const std::int64_t id = record->nFileId;
    const bool wasFirst = FindLocked(id) == record;
    CountNameLocked(TextOf(record->szFileName), -1);
    std::erase_if(m_records, [record](const auto& owned) { return owned.get() == record; });
    // Only the removal of the first record changes the index. A linear scan in list order finds
    // its successor, so the earliest remaining record with the id takes over.
    if (!wasFirst) return;
    // The next record with the id, if any, becomes the first.
    const auto next = std::find_if(m_records.begin(), m_records.end(),
                                   [id](const auto& owned) { return owned->nFileId == id; });
    if (next == m_records.end()) {
        m_index.erase(id);
    } else {
        m_index[id] = next->get();
    }
}

// Recounts everything from m_records in list order, which keeps the earliest record per id in the
// index; PruneUnseen uses it after a bulk erase.
void CFileSet::RebuildIndexLocked() {
    m_index.clear();
    m_nameCounts.clear();
    m_nSharedNames = 0;
    for (const auto& record : m_records) {
        m_index.try_emplace(record->nFileId, record.get());
        CountNameLocked(TextOf(record->szFileName), +1);
    }
}

void CFileSet::RenameLocked(SyncFileRecord* record, std::u16string_view name) {
    // Copied, because StoreText overwrites the field a view would point into.
    const std::u16string before(TextOf(record->szFileName));
    // An unchanged name leaves the name counts and the change count alone.
    if (!StoreText(record->szFileName, name)) return;
    CountNameLocked(before, -1);
    CountNameLocked(TextOf(record->szFileName), +1);
    ++m_nChanges;
}

bool CFileSet::IsNameHeldByOtherLocked(std::int64_t id, std::u16string_view name) const {
    const SyncFileRecord* own = FindLocked(id);
    // ownHolds covers only the first record with the id; a later record with the same id and name
    // counts as another holder.
    const bool ownHolds = own && TextOf(own->szFileName) == name;
    // Asked for every listed entry at every pass: while no two records share a name, a
    // record's own name needs no look-up.
    if (ownHolds && m_nSharedNames == 0) return false;
    const auto it = m_nameCounts.find(name);
    if (it == m_nameCounts.end()) return false;
    // The first record's own hold is subtracted. A name held twice with own holding gives true,
    // held once by own gives false, and held once by any other record gives true.
    return it->second > (ownHolds ? 1 : 0);
}

bool CFileSet::IsNameHeldByOther(std::int64_t id, std::u16string_view name) const {
    std::lock_guard lock(m_mutex);
    return IsNameHeldByOtherLocked(id, name);
}

std::optional<std::u16string> CFileSet::RecordName(std::int64_t id) const {
    std::optional<RecordGlance> glance = GlanceAtRecord(id);
    if (!glance) return std::nullopt;
    return std::move(glance->name);
}

std::optional<CFileSet::RecordGlance> CFileSet::GlanceAtRecord(std::int64_t id) const {
    std::lock_guard lock(m_mutex);
    const SyncFileRecord* record = FindLocked(id);
    if (!record) return std::nullopt;
    return RecordGlance{std::u16string(TextOf(record->szFileName)), record->bDeleted == 1};
}

void CFileSet::VisitFirstRecords(
    const std::function<void(std::int64_t id, std::u16string_view name)>& visit) const {
    std::lock_guard lock(m_mutex);
    // visit runs with m_mutex held, so it must not call a method of the set that locks it, since
    // std::mutex is not recursive. Ids come in the map's order, not in list order.
    for (const auto& [id, record] : m_index) visit(id, TextOf(record->szFileName));
}

// "STEM (ID).EXT", or "STEM (ID-N).EXT" for a later attempt. The stem gives way (whole
// characters at a time) until the name fits a record, a path in Data and a file name's bytes.
std::u16string CFileSet::AlternativeName(std::u16string_view listed, std::int64_t id,
                                         int attempt) const {
    // Only the text from the last dot counts as the extension; a name starting with its only dot
    // has an empty stem and yields an empty result.
    const std::size_t dot = listed.rfind(u'.');
    const std::u16string_view ext =
        dot == std::u16string_view::npos ? std::u16string_view() : listed.substr(dot);
    std::u16string_view stem = listed.substr(0, listed.size() - ext.size());
    // For id 42, "photo.jpg" gives "photo (42).jpg" at attempt 0 and "photo (42-3).jpg" at attempt
    // 3.
    std::string mark = " (" + std::to_string(id);
    if (attempt > 0) mark += "-" + std::to_string(attempt);
    mark += ")";
    const std::u16string suffix = FromUtf8(mark) + std::u16string(ext);
    // The room left once Data and a slash come before the name, keeping the unit a terminator
    // needs.
    const std::size_t pathRoom = kTextCapacity - 1 - (m_strDataDir.size() + 1);
    const std::size_t maxUnits = std::min(kTextCapacity - 1, pathRoom);
    for (;;) {
        std::u16string name = std::u16string(stem) + suffix;
        if (!stem.empty() && name.size() <= maxUnits &&
            ToUtf8(name).size() <= quillory::common::kFileNameMaxBytes) {
            return name;
        }
        // Gives up with an empty string when the stem is down to one unit and still does not fit.
        if (stem.size() <= 1) return {};
        std::size_t cut = stem.size() - 1;
        // A low surrogate after a high one is dropped together with it, so the stem never ends in
        // half a pair.
        if (cut > 0 && stem[cut] >= 0xDC00 && stem[cut] <= 0xDFFF && stem[cut - 1] >= 0xD800 &&
            stem[cut - 1] <= 0xDBFF)
            --cut;
        stem = stem.substr(0, cut);
    }
}

bool CFileSet::FitsRecordAndPath(std::u16string_view name) const {
    // A record's field needs one unit for its terminator, and the path in Data is measured with
    // the name LocalFileName gives its file.
    if (name.size() >= kTextCapacity) return false;
    const std::size_t fileUnits = FitsFileName(name) ? name.size() : LocalFileName(name).size();
    return m_strDataDir.size() + 1 + fileUnits < kTextCapacity;
}

std::u16string CFileSet::ChooseLocalName(std::int64_t id, std::u16string_view listed) const {
    constexpr int kAttempts = 100;
    // A listed name too long for a record or a path is kept under its shortened "STEM (ID).EXT".
    const bool listedFits = FitsRecordAndPath(listed);
    // listedFits is worked out before this lock, since it reads only m_strDataDir and the name.
    std::lock_guard lock(m_mutex);
    if (const SyncFileRecord* record = FindLocked(id)) {
        const std::u16string_view current = TextOf(record->szFileName);
        // An unsafe current name, or one another record holds, is given up even though it is the
        // record's own.
        if (IsSafeFileName(current) && !IsNameHeldByOtherLocked(id, current)) {
            if (listedFits && current == listed) return std::u16string(current);
            // Any alternative this listed name and id can produce also counts as current. A record
            // placed at "photo (42-3).jpg" therefore keeps that name instead of moving when the
            // listed name frees up.
            for (int attempt = 0; attempt < kAttempts; ++attempt) {
                if (AlternativeName(listed, id, attempt) == current) return std::u16string(current);
            }
        }
    }
    // Another record's hold on the listed name sends this one to the alternatives.
    if (listedFits && !IsNameHeldByOtherLocked(id, listed)) return std::u16string(listed);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::u16string name = AlternativeName(listed, id, attempt);
        // Later attempts only lengthen the mark, so once one cannot fit, none after it can.
        if (name.empty()) return {};
        if (!IsNameHeldByOtherLocked(id, name)) return name;
    }
    // When other records hold all 100 alternatives, the result is empty as well.
    return {};
}

int CFileSet::RemoveCrashLeftovers(NameSet* pNamesInData, bool* pbReadWhole) {
    // Set to false first, so every early return reports an unfinished read.
    if (pbReadWhole) *pbReadWhole = false;
    int removed = 0;
    {
        // This process's own replacements run under the same lock, so none is in flight here.
        std::lock_guard save(m_saveMutex);
        removed += RemoveReplacementLeftovers(ToPath(m_strProfilePath));
    }
    // Read with readdir: Data may hold tens of thousands of captures, and only names that
    // begin with a dot can be a download's temporary file.
    const std::filesystem::path dataDir = ToPath(m_strDataDir);
    DIR* pDir = ::opendir(dataDir.c_str());
    // A Data folder that cannot be opened ends the call here, with no names added and the read
    // marked unfinished.
    if (!pDir) return removed;
    for (;;) {
        // readdir returns null both at the end and on an error; clearing errno first tells the two
        // apart.
        errno = 0;
        const dirent* pEntry = ::readdir(pDir);
        if (!pEntry) {
            if (pbReadWhole) *pbReadWhole = errno == 0;
            break;
        }
        const std::string_view fileName(pEntry->d_name);
        // Only dot names are parsed as temporary downloads; any other name is an ordinary entry.
        const auto part =
            fileName[0] == '.' ? quillory::common::ParsePartFileName(fileName) : std::nullopt;
        // Downloads here are only ever of captures; a cut-short NAME may have lost its extension.
        if (!part || !(part->mayBeShortened || HasSupportedExtension(FromUtf8(part->name)))) {
            // Entries reported as links, and the "." and ".." entries, stay out of the names set;
            // an entry whose type readdir does not report is kept.
            if (pNamesInData && pEntry->d_type != DT_LNK && fileName != "." && fileName != "..") {
                std::u16string name = FromUtf8(fileName);
                // A name that is not UTF-8 reads back as another; no record can name it.
                if (IsAscii(fileName) || ToUtf8(name) == fileName)
                    pNamesInData->insert(std::move(name));
            }
            continue;
        }
        struct stat st {};
        // AT_SYMLINK_NOFOLLOW checks the entry itself, so a link or directory with a
        // temporary-file name is neither removed nor listed.
        if (::fstatat(::dirfd(pDir), pEntry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        // Only a successful unlink is counted.
        if (::unlinkat(::dirfd(pDir), pEntry->d_name, 0) == 0) ++removed;
    }
    ::closedir(pDir);
    return removed;
}

std::string CFileSet::LastSaveError() const {
    // Read under m_saveMutex, the lock Save holds while it sets this text.
    std::lock_guard save(m_saveMutex);
    return m_strSaveError;
}

int CFileSet::HasRecord(std::int64_t id) const {
    std::lock_guard lock(m_mutex);
    return FindLocked(id) ? 1 : 0;
}

int CFileSet::IsRecordDeleted(std::int64_t id) const {
    std::lock_guard lock(m_mutex);
    const SyncFileRecord* record = FindLocked(id);
    // Only 1 marks a deletion, as everywhere else; other values come from a damaged file.
    return record && record->bDeleted == 1 ? 1 : 0;
}

SyncFileRecord* CFileSet::FindOrAddLocked(std::int64_t id, std::u16string_view name) {
    // An existing record is returned as it is, even when the name differs.
    if (SyncFileRecord* record = FindLocked(id)) return record;
    SyncFileRecord fresh{};
    fresh.nFileId = id;
    // A new record keeps only the name's last path component, and every other field is zero.
    StoreText(fresh.szFileName, FileNamePart(name));
    ++m_nChanges;
    return AppendLocked(fresh);
}

int CFileSet::FindOrAddRecord(std::int64_t id, std::u16string_view name) {
    std::lock_guard lock(m_mutex);
    FindOrAddLocked(id, name);
    return 1;
}

int CFileSet::SetRecordTag(std::int64_t id, const char16_t* text, int changed) {
    std::lock_guard lock(m_mutex);
    SyncFileRecord* record = FindLocked(id);
    if (!record) return 0;
    bool differs = false;
    // A null text changes only the flag; a text is read to at most kTextCapacity - 1 units.
    if (text) differs = StoreText(record->szTag, {text, BoundedLength(text, kTextCapacity - 1)});
    if (record->bTagChanged != changed) {
        record->bTagChanged = changed;
        differs = true;
    }
    if (differs) ++m_nChanges;
    return 1;
}

int CFileSet::TakeRemoteTag(std::int64_t id, std::u16string_view tag) {
    std::lock_guard lock(m_mutex);
    SyncFileRecord* record = FindLocked(id);
    if (!record) return 0;
    // A pending local edit wins: the remote tag is ignored, yet the call still returns 1.
    if (record->bTagChanged) return 1;
    if (StoreText(record->szTag, tag)) ++m_nChanges;
    return 1;
}

int CFileSet::RemoveRecord(std::int64_t id) {
    std::lock_guard lock(m_mutex);
    SyncFileRecord* record = FindLocked(id);
    if (!record) return 0;
    EraseLocked(record);
    ++m_nChanges;
    return 1;
}

int CFileSet::RenameRecord(std::int64_t id, std::u16string_view name) {
    std::lock_guard lock(m_mutex);
    SyncFileRecord* record = FindLocked(id);
    if (!record) return 0;
    RenameLocked(record, name);
    return 1;
}

int CFileSet::ClearSeenMarks() {
    std::lock_guard lock(m_mutex);
    // Not counted in m_nChanges, so on its own it never makes a save necessary.
    for (auto& record : m_records) record->bSeen = 0;
    return 1;
}

std::uint32_t CFileSet::ReconcileEntry(std::int64_t id, std::u16string_view name,
                                       std::u16string& tag, std::int64_t createdTime) {
    std::lock_guard lock(m_mutex);
    // A record marked deleted is reported at once and left untouched, so its time and tag are not
    // reconciled.
    if (const SyncFileRecord* known = FindLocked(id); known && known->bDeleted == 1)
        return SYNC_DELETED;
    // An unknown id gets a new record here, counted as a change.
    SyncFileRecord* record = FindOrAddLocked(id, name);
    if (record->nCreatedTime != createdTime) {
        record->nCreatedTime = createdTime;
        ++m_nChanges;
    }
    // A record already marked seen returns 0 without offering its tag again.
    if (record->bSeen == 1) return 0;
    if (record->bTagChanged == 1) {
        // The caller gets the local tag to upload; tag is left alone when 0 is returned.
        tag.assign(TextOf(record->szTag));
        return SYNC_TAGCHANGED;
    }
    return 0;
}

int CFileSet::ApplyPassFlags(std::uint32_t flags, std::int64_t id, std::u16string_view name,
                             const std::u16string* uploadedTag) {
    std::lock_guard lock(m_mutex);
    // The deletion runs first, so the look-ups below find the next record with the id, if one
    // remains.
    if (flags & SYNC_DELETED) {
        if (SyncFileRecord* record = FindLocked(id)) {
            EraseLocked(record);
            ++m_nChanges;
        }
    }
    if (flags & SYNC_TAGCHANGED) {
        SyncFileRecord* record = FindLocked(id);
        // If the record's tag was edited again during the upload, the flag stays set and
        // ReconcileEntry offers the newer text again.
        if (record && record->bTagChanged &&
            (!uploadedTag || TextOf(record->szTag) == *uploadedTag)) {
            record->bTagChanged = 0;
            ++m_nChanges;
        }
    }
    if (flags & (SYNC_DOWNLOADED | SYNC_SEEN)) {
        SyncFileRecord* record = FindLocked(id);
        if (!record) return 1;
        // Marking seen is not counted as a change; a download's rename counts only if the name
        // differs.
        if (flags & SYNC_SEEN) record->bSeen = 1;
        if ((flags & SYNC_DOWNLOADED) && !name.empty()) RenameLocked(record, name);
    }
    return 1;
}

int CFileSet::PruneUnseen(ITidewellClient* client) {
    std::vector<std::int64_t> removed;
    {
        std::lock_guard lock(m_mutex);
        // Ids are gathered from the end, so the client hears of later records first.
        for (auto it = m_records.rbegin(); it != m_records.rend(); ++it) {
            if ((*it)->bSeen == 0) removed.push_back((*it)->nFileId);
        }
        if (!removed.empty()) {
            // Every unseen record goes, including ones marked deleted; then the index and name
            // counts are rebuilt in one pass.
            std::erase_if(m_records, [](const auto& record) { return record->bSeen == 0; });
            RebuildIndexLocked();
            ++m_nChanges;
        }
    }
    // Reported after the records left, outside the lock: the client may call back into the set.
    if (client) {
        for (const std::int64_t id : removed) client->OnFileRemoved(id);
    }
    return 1;
}

int CFileSet::GetFileCount() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_records.size());
}

void CFileSet::CountPending(int& deletions, int& tagUploads) const {
    std::lock_guard lock(m_mutex);
    deletions = 0;
    tagUploads = 0;
    for (const auto& record : m_records) {
        if (record->bDeleted == 1)
            ++deletions;
        else if (record->bTagChanged == 1)  // a deletion goes first: its tag never travels
            ++tagUploads;
    }
}

std::int64_t CFileSet::GetFileAt(int index, std::int64_t* createdTime, char16_t* name,
                                 unsigned* capacity) const {
    std::lock_guard lock(m_mutex);
    // Indexes run over all records, deleted ones included; an index past the list or a deleted
    // record returns 0.
    if (index < 0 || static_cast<std::size_t>(index) >= m_records.size()) return 0;
    const SyncFileRecord& record = *m_records[static_cast<std::size_t>(index)];
    if (record.bDeleted == 1 || !capacity) return 0;
    const std::u16string_view text = TextOf(record.szFileName);
    // A buffer no longer than the text, or a null name, gets 0 back and the needed length,
    // terminator excluded, in *capacity. For "a.png", capacity 5 returns 0 and leaves 5; capacity
    // 6 copies and returns the id.
    if (*capacity > text.size() && name) {
        std::copy(text.begin(), text.end(), name);
        name[text.size()] = u'\0';
        if (createdTime) *createdTime = record.nCreatedTime;
        return record.nFileId;
    }
    *capacity = static_cast<unsigned>(text.size());
    return 0;
}

std::u16string CFileSet::LocalPathFor(std::u16string_view name) const {
    return JoinPath(m_strDataDir, LocalFileName(name));
}

int CFileSet::GetLocalPath(const char16_t* name, char16_t* path, unsigned* capacity) const {
    if (!name || !capacity) return 0;
    // name must be null-terminated; the path is built without checking the name's safety.
    const std::u16string full = LocalPathFor({name, std::char_traits<char16_t>::length(name)});
    // Sizing works as in GetFileAt: a buffer that is too small or null gets the length without
    // terminator and 0.
    if (*capacity > full.size() && path) {
        std::copy(full.begin(), full.end(), path);
        path[full.size()] = u'\0';
        return 1;
    }
    *capacity = static_cast<unsigned>(full.size());
    return 0;
}

bool CFileSet::CopyFileTag(std::int64_t id, std::u16string& tag) const {
    std::lock_guard lock(m_mutex);
    const SyncFileRecord* record = FindLocked(id);
    if (!record) return false;
    tag.assign(TextOf(record->szTag));
    return true;
}

int CFileSet::SetFileTag(std::int64_t id, const char16_t* tag) {
    // The tag is marked as changed here and the whole set written; a missing record skips the
    // write, and 1 is returned either way.
    if (SetRecordTag(id, tag, 1)) SaveAll();
    return 1;
}

int CFileSet::RemoveLocalFile(std::int64_t id) {
    {
        // The file is removed under m_mutex, so the name viewed from the record stays valid until
        // the removal is done.
        std::lock_guard lock(m_mutex);
        SyncFileRecord* record = FindLocked(id);
        if (!record) return 0;
        const std::u16string_view name = TextOf(record->szFileName);
        // A name read back from disk that would leave the Data folder deletes nothing.
        if (IsSafeFileName(name)) {
            std::error_code ec;
            std::filesystem::remove(ToPath(LocalPathFor(name)), ec);
        }
        // The record stays, marked deleted, so CountPending and later passes still see the
        // deletion.
        if (record->bDeleted != 1) {
            record->bDeleted = 1;
            ++m_nChanges;
        }
    }
    // Saved after the block, since Save takes m_saveMutex, which must not be taken while m_mutex
    // is held.
    SaveAll();
    return 0;
}

}  // namespace tidewell
