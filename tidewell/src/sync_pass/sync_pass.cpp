#include "sync_pass/sync_pass.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_set>

#include <ferrolink/harbor.h>
#include <tidewell/tidewell.h>

#include "file_set/file_name.h"
#include "file_set/file_set.h"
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
// rather than a look-up per record, which a pass over thousands of records feels. What was
// not there then is looked up afresh (it may have arrived since).
class CDataFolder {
public:
    explicit CDataFolder(CFileSet& files) : m_files(files) {
        // A killed process may have left temporary files; none of this process is in flight now.
        files.RemoveCrashLeftovers(&m_names);
    }

    bool Has(std::u16string_view name) const {
        return m_names.contains(ToUtf8(LocalFileName(name))) ||
               FileExists(m_files.LocalPathFor(name));
    }
    // The pass moved or removed the record's file.
    void Forget(std::u16string_view name) { m_names.erase(ToUtf8(LocalFileName(name))); }
    // Removes the record's file.
    void Remove(std::u16string_view name) {
        RemoveFile(m_files.LocalPathFor(name));
        Forget(name);
    }

private:
    const CFileSet& m_files;
    std::unordered_set<std::string> m_names;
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
    FailureNote(const SyncPassOptions& options, std::u16string* pText)
        : m_options(options), m_pText(pText) {}

    // The step, and the I/O layer's reason for the failure it just reported.
    void FromIO(std::u16string_view step) {
        const char16_t* reason = m_options.ioFailure ? m_options.ioFailure() : nullptr;
        Set(step, reason && *reason ? std::u16string_view(reason)
                                    : std::u16string_view(u"no reason was given"));
    }
    void Set(std::u16string_view step, std::u16string_view reason) {
        if (!m_pText) return;
        m_pText->assign(step);
        m_pText->append(u" failed: ");
        m_pText->append(reason);
    }

private:
    const SyncPassOptions& m_options;
    std::u16string* m_pText;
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
        return true;
    }
    failure.Set(u"renaming " + oldName + u" to " + newName, ErrorText(ec));
    return false;
}

// removedIds: entries removed remotely earlier in this pass.
void HandleEntry(CFileSet& files, CDataFolder& data, Harbor::IVaultIOlayout& io,
                 Harbor::IPage& page, ITidewellClient* client,
                 std::unordered_set<std::int64_t>& removedIds, FailureNote& failure) {
    const auto name = ReadPageName(page);
    // Names come from the server: anything that could leave the Data folder is skipped like an
    // unsupported type.
    if (!name || !HasSupportedExtension(*name) || !IsSafeFileName(*name)) return;
    // So is a capture whose local path would not fit: it could never arrive, yet would be reported
    // ready.
    if (files.LocalPathFor(*name).size() >= kTextCapacity) return;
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
    if (localName.empty()) return;
    const std::u16string localPath = files.LocalPathFor(localName);

    const std::optional<std::u16string> nameBefore = files.RecordName(id);
    bool isNew = !nameBefore;
    std::u16string tag = remoteTag;
    std::uint32_t flags = files.ReconcileEntry(id, localName, tag, createdTime);
    const bool markedDeleted = (flags & SYNC_DELETED) != 0;
    // A new record keeps only what follows a backslash or colon, yet here both are plain name
    // characters: the record must name the very file the listed name stands for.
    if (isNew) files.RenameRecord(id, localName);

    bool downloadFailed = false;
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
            if (MoveLocalCopy(files, data, id, *nameBefore, localName, failure))
                files.RenameRecord(id, localName);
            if (files.IsRecordDeleted(id)) data.Remove(localName);  // deleted by the user meanwhile
            isNew = true;
        }
        if (!data.Has(localName)) {
            isNew = true;
            if (page.Download(localPath.c_str(), 0) == Harbor::kResultOk && data.Has(localName)) {
                flags |= SYNC_DOWNLOADED;
                // The user deleted the capture while it was arriving.
                if (files.IsRecordDeleted(id)) data.Remove(localName);
            } else {
                failure.FromIO(u"download of " + *name);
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

    if (!markedDeleted && isNew && client) {
        const bool pendingDeletion = files.IsRecordDeleted(id) != 0;
        if (!pendingDeletion) {
            client->OnFileAdded(id, localName.c_str(), createdTime);
            if (!downloadFailed) client->OnFileReady(id, localName.c_str(), createdTime);
        }
    }
}

}  // namespace

int RunSyncPass(CFileSet& files, Harbor::IVaultIOlayout* io, ITidewellClient* client,
                const SyncPassOptions& options, std::u16string* pFailure) {
    if (pFailure) pFailure->clear();
    FailureNote failure(options, pFailure);
    CDataFolder data(files);
    // A failed listing is reported as a failure; the records stay as they are.
    if (!io) {
        failure.Set(u"listing", u"not signed in");
        files.SaveAllIfChanged();
        return 0;
    }
    if (io->ListEntries(0, kListAll) != Harbor::kResultOk) {
        failure.FromIO(u"listing");
        files.SaveAllIfChanged();
        return 0;
    }
    files.ClearSeenMarks();
    SaveThrottle throttle(files, options.saveInterval);
    std::unordered_set<std::int64_t> removedIds;
    const int count = io->GetEntryCount();
    for (int index = count - 1; index >= 0; --index) {
        if (const Harbor::PagePtr page{io->GetPage(index)}) {
            HandleEntry(files, data, *io, *page, client, removedIds, failure);
        }
        throttle.AfterEntry();
        // A stop may also reach the I/O manager alone (the data set's own request): its pages
        // then answer nothing, and going on would prune every record not reached.
        if ((client && client->IsStopRequested()) || io->IsStopRequested()) {
            files.SaveExistingIfChanged();
            failure.Set(u"pass", u"stopped on request");
            return 0;
        }
    }
    files.PruneUnseen(client);
    if (!files.SaveAllIfChanged()) {
        failure.Set(u"saving profile.cfg", FromUtf8(files.LastSaveError()));
        return 0;
    }
    return 1;
}

}  // namespace tidewell
