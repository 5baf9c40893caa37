#include "sync_pass/sync_pass.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

#include <ferrolink/harbor.h>
#include <tidewell/tidewell.h>

#include "file_set/file_name.h"
#include "file_set/file_set.h"
#include "sync_pass/failure_kind.h"
#include "sync_pass/pass_report.h"
#include "sync_pass/remote_entry.h"
#include "text/utf16.h"

namespace tidewell {

namespace {

constexpr std::int64_t kListAll = 0x0FFFFFFFFFFFFFFF;

bool FileExists(const std::u16string& path) {
    std::error_code ec;
    return std::filesystem::exists(ToPath(path), ec);
}

void RemoveFile(const std::u16string& path) {
    std::error_code ec;
    std::filesystem::remove(ToPath(path), ec);
}

// Whether Data holds a record's file, from one reading of the folder at the start of the pass
// rather than a look-up per record, which a pass over thousands of records feels. While the
// pass holds the folder only the pass puts captures there, and it tells this what it put.
// A link is taken for missing: a download replaces the link, never what it points to. When
// the reading failed, each name is looked up afresh.
class CDataFolder {
public:
    explicit CDataFolder(CFileSet& files) : m_files(files) {
        m_names.reserve(static_cast<std::size_t>(files.GetFileCount()));
        // Read on a thread of its own while the listing is fetched: a Data folder of thousands
        // of captures takes about as long as the listing's reply takes to come.
        try {
            m_reading = std::async(std::launch::async, [this] { Read(); });
        } catch (const std::system_error&) {
            Read();  // no thread to be had: read here
        }
    }
    ~CDataFolder() { Settle(); }
    CDataFolder(const CDataFolder&) = delete;
    CDataFolder& operator=(const CDataFolder&) = delete;

    bool Has(std::u16string_view name) const {
        Settle();
        return InNames(name) || (!m_bReadWhole && FileExists(m_files.LocalPathFor(name)));
    }
    // The record with the id had its file in Data when the pass began, and the pass has not
    // changed Data or a record's name since: then the answer holds now, by id alone, for the
    // record's own name. A pass that changed nothing asks no name of the folder's names.
    bool HadRecordsCopy(std::int64_t id) const {
        Settle();
        return !m_bChanged && m_idsWithCopy.contains(id);
    }
    // The pass gave a record another name.
    void RecordRenamed() { m_bChanged = true; }
    // The pass put the record's file in place: a download or a rename that succeeded says so,
    // and no look-up is needed to know it.
    void Arrived(std::u16string_view name) {
        Settle();
        m_bChanged = true;
        m_names.insert(LocalFileName(name));
    }
    // The pass moved or removed the record's file.
    void Forget(std::u16string_view name) {
        Settle();
        m_bChanged = true;
        if (const auto it = m_names.find(LocalFileName(name)); it != m_names.end())
            m_names.erase(it);
    }
    // Removes the record's file.
    void Remove(std::u16string_view name) {
        RemoveFile(m_files.LocalPathFor(name));
        Forget(name);
    }

private:
    bool InNames(std::u16string_view name) const {
        return FitsFileName(name) ? m_names.contains(name) : m_names.contains(LocalFileName(name));
    }
    // A killed process may have left temporary files; none of this process is in flight now.
    // While the listing is still on its way, the records whose files are there are noted too.
    void Read() {
        m_files.RemoveCrashLeftovers(&m_names, &m_bReadWhole);
        if (!m_bReadWhole) return;
        m_idsWithCopy.reserve(static_cast<std::size_t>(m_files.GetFileCount()));
        m_files.VisitFirstRecords([this](std::int64_t id, std::u16string_view name) {
            if (InNames(name)) m_idsWithCopy.insert(id);
        });
    }
    // The reading is over, and what it wrote is seen here. A reading cut short (no memory)
    // leaves names out, and those are looked up afresh.
    void Settle() const {
        if (!m_reading.valid()) return;
        try {
            m_reading.get();
        } catch (...) {
            m_bReadWhole = false;
        }
    }

    CFileSet& m_files;
    NameSet m_names;
    std::unordered_set<std::int64_t> m_idsWithCopy;
    bool m_bChanged = false;
    mutable bool m_bReadWhole = false;
    mutable std::future<void> m_reading;
};

// Saves while a pass runs only when records changed, and not more often than the interval.
class SaveThrottle {
public:
    SaveThrottle(CFileSet& files, std::chrono::milliseconds interval)
        : m_files(files),
          m_interval(interval),
          m_nSavedChanges(files.ChangeCount()),
          m_lastSave(std::chrono::steady_clock::now()) {}

    void AfterEntry() {
        const std::uint64_t changes = m_files.ChangeCount();
        if (changes == m_nSavedChanges) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - m_lastSave < m_interval) return;
        m_files.SaveExistingIfChanged();
        m_nSavedChanges = changes;
        m_lastSave = now;
    }

private:
    CFileSet& m_files;
    std::chrono::milliseconds m_interval;
    std::uint64_t m_nSavedChanges;
    std::chrono::steady_clock::time_point m_lastSave;
};

// What a pass met that its caller may want to hear about.
class FailureNote {
public:
    FailureNote(const SyncPassOptions& options, CPassReport* pReport)
        : m_options(options), m_pReport(pReport) {}

    // The step, and the I/O layer's reason and kind for the failure it just reported.
    // Returns the reason.
    std::u16string FromIO(std::u16string_view step) {
        const char16_t* reason = m_options.ioFailure ? m_options.ioFailure() : nullptr;
        std::u16string text = reason && *reason ? reason : u"no reason was given";
        Set(step, text,
            KindOfIOFailure(m_options.ioFailureKind ? m_options.ioFailureKind()
                                                    : Harbor::FailureKind::None));
        return text;
    }
    void Set(std::u16string_view step, std::u16string_view reason, TidewellFailureKind kind) {
        if (!m_pReport) return;
        m_pReport->strFailure.assign(step);
        m_pReport->strFailure.append(u" failed: ");
        m_pReport->strFailure.append(reason);
        m_pReport->kind = kind;
    }
    // A pass that completed: its kind says so, and its text may still name a step it went on
    // after unless a text of its own is given.
    void Completed(TidewellFailureKind kind = kTidewellNoFailure, std::u16string text = {}) {
        if (!m_pReport) return;
        m_pReport->kind = kind;
        if (!text.empty()) m_pReport->strFailure = std::move(text);
    }

private:
    const SyncPassOptions& m_options;
    CPassReport* m_pReport;
};

// Free space before each download: below the reserve, downloads pause for the rest of the
// pass, and what is already in Data stays as it is.
class CDownloadRoom {
public:
    CDownloadRoom(const CFileSet& files, const SyncPassOptions& options, CPassReport* pReport)
        : m_files(files),
          m_probe(options.pFreeSpace ? *options.pFreeSpace : DefaultFreeSpaceProbe()),
          m_nReserve(options.nDiskReserveBytes),
          m_pReport(pReport) {}

    bool AllowsDownload() {
        if (m_bPaused) return false;
        // Far above the reserve a look a second is enough: no second of downloads fills a
        // gigabyte, and a first sync of small captures need not ask before each one.
        const auto now = std::chrono::steady_clock::now();
        if (m_nLastFree >= m_nReserve + kFarAboveReserve && now - m_lastProbe < kProbeInterval)
            return true;
        const std::int64_t nFree = m_probe.FreeBytes(m_files.DataDir());
        m_nLastFree = nFree;
        m_lastProbe = now;
        if (m_pReport) m_pReport->SetFreeBytes(nFree);
        if (nFree < 0 || nFree >= m_nReserve) return true;  // unknown: the download says
        m_bPaused = true;
        m_nFreeAtPause = nFree;
        return false;
    }
    bool Paused() const { return m_bPaused; }
    // After a download was allowed: so far above the reserve that a few files in the air
    // beside it cannot matter.
    bool FarAboveReserve() const {
        return !m_bPaused && m_nLastFree >= m_nReserve + kFarAboveReserve;
    }
    std::u16string PauseText() const {
        return u"Disk almost full: downloads paused (" +
               FromUtf8(std::to_string(m_nFreeAtPause >> 20)) + u" MB free)";
    }

private:
    const CFileSet& m_files;
    IFreeSpaceProbe& m_probe;
    std::int64_t m_nReserve;
    CPassReport* m_pReport;
    bool m_bPaused = false;
    std::int64_t m_nFreeAtPause = 0;
    std::int64_t m_nLastFree = -1;
    std::chrono::steady_clock::time_point m_lastProbe;

    static constexpr std::int64_t kFarAboveReserve = std::int64_t(1) << 30;
    static constexpr std::chrono::seconds kProbeInterval{1};
};

// The captures the pass expects to download, in its order, handed to the I/O manager when the
// first one is due, so that it may fetch the next ones while the pass deals with each; what it
// fetched ahead and was not asked for is let go however the pass ends.
class CExpectedDownloads {
public:
    CExpectedDownloads(Harbor::IVaultIOlayout& io, CDownloadRoom& room,
                       std::vector<std::int64_t> ids, const std::u16string& folder)
        : m_io(io), m_room(room), m_ids(std::move(ids)), m_strFolder(folder) {}
    ~CExpectedDownloads() {
        if (m_bHanded) m_io.ExpectDownloads(nullptr, 0, nullptr);
    }
    CExpectedDownloads(const CExpectedDownloads&) = delete;
    CExpectedDownloads& operator=(const CExpectedDownloads&) = delete;

    // The download of id is due: true when the room allows it.
    bool Allows(std::int64_t id) {
        if (!m_room.AllowsDownload()) return false;
        if (!m_bDecided) HandOver(id);
        return true;
    }

private:
    void HandOver(std::int64_t id) {
        m_bDecided = true;
        const auto it = std::find(m_ids.begin(), m_ids.end(), id);
        // Near the reserve every download asks for room first, with none in the air.
        if (!m_room.FarAboveReserve() || m_ids.end() - it < 2) return;
        m_io.ExpectDownloads(&*it, static_cast<int>(m_ids.end() - it), m_strFolder.c_str());
        m_bHanded = true;
    }

    Harbor::IVaultIOlayout& m_io;
    CDownloadRoom& m_room;
    std::vector<std::int64_t> m_ids;
    std::u16string m_strFolder;
    bool m_bDecided = false;
    bool m_bHanded = false;
};

// What one pass carries from entry to entry.
struct PassState {
    CDataFolder& data;
    FailureNote& failure;
    CExpectedDownloads& downloads;
    CPassReport* pReport;
    std::unordered_set<std::int64_t> removedIds;  // entries removed remotely earlier in the pass
};

std::u16string ErrorText(const std::error_code& ec) { return FromUtf8(ec.message()); }

// Moves a record's file to its new name before the record takes it, so a crash in between
// leaves the file where the next pass looks for it. False when the move failed.
bool MoveLocalCopy(CFileSet& files, CDataFolder& data, std::int64_t id,
                   const std::u16string& oldName, const std::u16string& newName,
                   FailureNote& failure) {
    if (!IsSafeFileName(oldName)) return true;
    const std::u16string oldPath = files.LocalPathFor(oldName);
    std::error_code ec;
    if (oldPath.size() >= kTextCapacity || !std::filesystem::exists(ToPath(oldPath), ec))
        return true;
    if (files.IsNameHeldByOther(id, oldName)) {
        // Two records shared this file (as older versions let them), so whose content it
        // holds is unknown: both fetch their own again.
        data.Remove(oldName);
        return true;
    }
    std::filesystem::rename(ToPath(oldPath), ToPath(files.LocalPathFor(newName)), ec);
    if (!ec) {
        data.Forget(oldName);
        data.Arrived(newName);
        return true;
    }
    failure.Set(u"renaming " + oldName + u" to " + newName, ErrorText(ec), kTidewellLocalError);
    return false;
}

void HandleEntry(CFileSet& files, Harbor::IVaultIOlayout& io, Harbor::IPage& page,
                 ITidewellClient* client, PassState& state) {
    CDataFolder& data = state.data;
    FailureNote& failure = state.failure;
    std::unordered_set<std::int64_t>& removedIds = state.removedIds;
    const auto name = ReadPageName(page);
    // Names come from the server: anything that could leave the Data folder is skipped like an
    // unsupported type.
    if (!name || !HasSupportedExtension(*name) || !IsSafeFileName(*name)) return;
    const std::int64_t id = page.GetId();
    // A second listing of an entry removed in this pass must not bring it back as new.
    if (id == 0 || removedIds.contains(id)) return;
    const std::u16string remoteTag = ReadPageTag(page);
    const std::int64_t createdTime = page.GetCreatedTime();
    // A page read while a stop is requested answers an empty tag and a zero time, which are not
    // the entry's: the record stays exactly as it was.
    if (io.IsStopRequested()) return;
    // Each record has a file of its own, also when two entries are listed under one name.
    const std::u16string localName = files.ChooseLocalName(id, *name);
    if (localName.empty()) {
        // It could never arrive, yet would be reported ready: the user hears of it with the
        // captures not downloaded.
        if (state.pReport)
            state.pReport->AddFailedDownload(
                *name,
                u"this folder's path leaves no room for its name in a record (259 "
                u"characters with the folder's path)");
        return;
    }

    const std::optional<std::u16string> nameBefore = files.RecordName(id);
    bool isNew = !nameBefore;
    std::u16string tag = remoteTag;
    std::uint32_t flags = files.ReconcileEntry(id, localName, tag, createdTime);
    const bool markedDeleted = (flags & SYNC_DELETED) != 0;
    // A new record keeps only what follows a backslash or colon, yet here both are plain name
    // characters: the record must name the very file the listed name stands for.
    if (isNew) files.RenameRecord(id, localName);

    bool downloadFailed = false;
    bool heldBack = false;
    if (markedDeleted) {
        // A failed removal keeps the record marked deleted for the next pass.
        if (page.Remove() != Harbor::kResultOk) {
            flags &= ~SYNC_DELETED;
            failure.FromIO(u"removal of " + *name);
        } else {
            removedIds.insert(id);
        }
    } else {
        if (nameBefore && *nameBefore != localName) {
            // Renamed on the server: the copy follows the record instead of arriving again.
            data.RecordRenamed();
            if (MoveLocalCopy(files, data, id, *nameBefore, localName, failure))
                files.RenameRecord(id, localName);
            if (files.IsRecordDeleted(id)) data.Remove(localName);  // deleted by the user meanwhile
            isNew = true;
        }
        const bool bCopyKept = nameBefore && *nameBefore == localName && data.HadRecordsCopy(id);
        if (!bCopyKept && !data.Has(localName)) {
            isNew = true;
            if (!state.downloads.Allows(id)) {
                // Held back for want of space: nothing arrived, so the client hears of it
                // when it does, at a later pass.
                heldBack = true;
            } else if (page.Download(files.LocalPathFor(localName).c_str(), 0) ==
                       Harbor::kResultOk) {
                data.Arrived(localName);
                flags |= SYNC_DOWNLOADED;
                if (state.pReport) state.pReport->AddNewDone();
                // The user deleted the capture while it was arriving.
                if (files.IsRecordDeleted(id)) data.Remove(localName);
            } else {
                const std::u16string reason = failure.FromIO(u"download of " + *name);
                if (state.pReport) state.pReport->AddFailedDownload(*name, reason);
                // No partial file may pass for a local copy at the next pass.
                data.Remove(localName);
                downloadFailed = true;
            }
        }
    }

    if (flags & SYNC_TAGCHANGED) {
        // The service holds the pending tag already (an earlier upload whose reply was lost,
        // or a pass killed before it saved): the mark goes without a second upload.
        const bool bUploaded = tag == remoteTag || (page.SetTag(tag.c_str()) == Harbor::kResultOk &&
                                                    page.Commit() == Harbor::kResultOk);
        if (!bUploaded) {
            // A failed upload keeps the record's tag change for the next pass.
            flags &= ~SYNC_TAGCHANGED;
            failure.FromIO(u"tag upload of " + *name);
        }
    } else {
        files.TakeRemoteTag(id, tag);
    }

    files.ApplyPassFlags(flags | SYNC_SEEN, id, localName,
                         (flags & SYNC_TAGCHANGED) ? &tag : nullptr);

    if (!markedDeleted && isNew && !heldBack && client) {
        const bool pendingDeletion = files.IsRecordDeleted(id) != 0;
        if (!pendingDeletion) {
            client->OnFileAdded(id, localName.c_str(), createdTime);
            if (!downloadFailed) client->OnFileReady(id, localName.c_str(), createdTime);
        }
    }
}

// The captures the listing holds that the pass will download: supported, not marked deleted,
// with no local copy under their record's name or the listed one, in the pass's order (an id
// listed twice may stand twice). False when a stop came.
bool CollectNewCaptures(const CFileSet& files, const CDataFolder& data, Harbor::IVaultIOlayout& io,
                        std::vector<std::int64_t>& newIds) {
    for (int index = io.GetEntryCount() - 1; index >= 0; --index) {
        // A record whose copy is there keeps it, under its name or moved to a new one: the
        // name choice is asked only of the others.
        const Harbor::PagePtr page{io.GetPage(index)};
        if (page && !data.HadRecordsCopy(page->GetId())) {
            const auto name = ReadPageName(*page);
            const std::int64_t id = name ? page->GetId() : 0;
            const auto record =
                id != 0 ? files.GlanceAtRecord(id) : std::optional<CFileSet::RecordGlance>();
            if (id != 0 && HasSupportedExtension(*name) && IsSafeFileName(*name) &&
                !(record && record->deleted)) {
                if (!(record && data.Has(record->name))) {
                    const std::u16string localName = files.ChooseLocalName(id, *name);
                    if (!localName.empty() && !data.Has(localName)) newIds.push_back(id);
                }
            }
        }
        // Only the pages are read here, nothing is fetched: the client is asked between
        // entries that cost time.
        if (io.IsStopRequested()) return false;
    }
    return true;
}

// An id listed twice counts once.
int CountDistinct(std::vector<std::int64_t> ids) {
    std::sort(ids.begin(), ids.end());
    return static_cast<int>(std::unique(ids.begin(), ids.end()) - ids.begin());
}

}  // namespace

int RunSyncPass(CFileSet& files, Harbor::IVaultIOlayout* io, ITidewellClient* client,
                const SyncPassOptions& options, CPassReport* pReport) {
    if (pReport) pReport->BeginPass();
    FailureNote failure(options, pReport);
    CDataFolder data(files);
    // A failed listing is reported as a failure; the records stay as they are.
    if (!io) {
        failure.Set(u"listing", u"not signed in", kTidewellServiceError);
        files.SaveAllIfChanged();
        return 0;
    }
    if (io->ListEntries(0, kListAll) != Harbor::kResultOk) {
        failure.FromIO(u"listing");
        files.SaveAllIfChanged();
        return 0;
    }
    std::vector<std::int64_t> newIds;
    if (!CollectNewCaptures(files, data, *io, newIds)) {
        failure.Set(u"pass", u"stopped on request", kTidewellStopped);
        return 0;
    }
    if (pReport) pReport->SetNewTotal(CountDistinct(newIds));
    files.ClearSeenMarks();
    SaveThrottle throttle(files, options.saveInterval);
    CDownloadRoom room(files, options, pReport);
    CExpectedDownloads downloads(*io, room, std::move(newIds), files.DataDir());
    PassState state{data, failure, downloads, pReport, {}};
    const int count = io->GetEntryCount();
    for (int index = count - 1; index >= 0; --index) {
        if (const Harbor::PagePtr page{io->GetPage(index)}) {
            HandleEntry(files, *io, *page, client, state);
        }
        throttle.AfterEntry();
        // A stop may also reach the I/O manager alone (the data set's own request): its pages
        // then answer nothing, and going on would prune every record not reached.
        if ((client && client->IsStopRequested()) || io->IsStopRequested()) {
            files.SaveExistingIfChanged();
            failure.Set(u"pass", u"stopped on request", kTidewellStopped);
            return 0;
        }
    }
    files.PruneUnseen(client);
    if (!files.SaveAllIfChanged()) {
        failure.Set(u"saving profile.cfg", FromUtf8(files.LastSaveError()), kTidewellLocalError);
        return 0;
    }
    if (room.Paused()) {
        failure.Completed(kTidewellDiskFull, room.PauseText());
    } else {
        failure.Completed();
    }
    return 1;
}

}  // namespace tidewell
