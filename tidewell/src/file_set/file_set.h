// The record of which remote files have been brought into the account folder,
// kept in memory in list order and on disk in "profile.cfg".
//
// Every operation takes the set's lock for its own duration only, so a pass on
// one thread and record calls from another interleave safely. The lock is never
// held while a client callback runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "file_set/file_name.h"
#include "file_set/sync_file_record.h"

class ITidewellClient;

namespace tidewell {

class CFileSet {
public:
    explicit CFileSet(std::u16string_view folder);
    ~CFileSet();
    CFileSet(const CFileSet&) = delete;
    CFileSet& operator=(const CFileSet&) = delete;

    // Persistence. Save* return 1 written (or nothing needed writing), 0 when the file could not be
    // replaced.
    int LoadRecords();
    int SaveAll();
    int SaveAllIfChanged();  // writes only when the bytes differ from the file's
    // Leaves out records whose local file is missing and that are not marked deleted.
    int SaveExistingIfChanged();
    // Grows whenever a record changes in a way the file shows (seen marks excepted).
    std::uint64_t ChangeCount() const;

    // Record operations, all by the first record with the id.
    int HasRecord(std::int64_t id) const;
    int IsRecordDeleted(std::int64_t id) const;
    int FindOrAddRecord(std::int64_t id, std::u16string_view name);
    int SetRecordTag(std::int64_t id, const char16_t* text, int changed);
    // The remote tag, unless the record's tag was changed locally in the meantime.
    int TakeRemoteTag(std::int64_t id, std::u16string_view tag);
    int RemoveRecord(std::int64_t id);
    int RenameRecord(std::int64_t id, std::u16string_view name);
    int ClearSeenMarks();
    std::uint32_t ReconcileEntry(std::int64_t id, std::u16string_view name, std::u16string& tag,
                                 std::int64_t createdTime);
    // uploadedTag, when given, is the text a successful upload carried: the tag-changed
    // flag is cleared only when the record still holds it.
    int ApplyPassFlags(std::uint32_t flags, std::int64_t id, std::u16string_view name,
                       const std::u16string* uploadedTag = nullptr);
    int PruneUnseen(ITidewellClient* client);

    // The record reads and edits behind ISyncDataSet.
    int GetFileCount() const;
    std::int64_t GetFileAt(int index, std::int64_t* createdTime, char16_t* name,
                           unsigned* capacity) const;
    int GetLocalPath(const char16_t* name, char16_t* path, unsigned* capacity) const;
    bool CopyFileTag(std::int64_t id, std::u16string& tag) const;
    int SetFileTag(std::int64_t id, const char16_t* tag);
    int RemoveLocalFile(std::int64_t id);
    // What the next pass has to carry to the service: records marked deleted, and the others
    // whose tag was changed here.
    void CountPending(int& deletions, int& tagUploads) const;

    // Removes what a killed process left behind: the new files of an unfinished replacement of
    // "profile.cfg", and downloads' temporary files (".NAME.quillory-part-XXXXXXXX") in Data whose
    // NAME is a capture's. Nothing of any other making is touched. Returns how many went.
    // pNamesInData, when given, receives the names of what else Data holds, links and names
    // that are not UTF-8 left out; *pbReadWhole says whether the folder was read to its end.
    int RemoveCrashLeftovers(NameSet* pNamesInData = nullptr, bool* pbReadWhole = nullptr);
    // Why the latest write of "profile.cfg" failed (UTF-8); empty after one that worked.
    std::string LastSaveError() const;

    // The name of a record's own file in Data for a listed name. A record keeps its current
    // name while that still stands for the listed name; otherwise the listed name, unless
    // another record holds it or it does not fit a record or a path in Data; otherwise
    // "STEM (ID).EXT" (the stem shortened to fit), which depends only on the listed name and
    // the id, so it is the same at every pass. Empty when no such name fits a path.
    std::u16string ChooseLocalName(std::int64_t id, std::u16string_view listed) const;
    // The first record's name with the id, if any.
    std::optional<std::u16string> RecordName(std::int64_t id) const;
    // The first record with the id: its name and whether it is marked deleted, in one look-up
    // for a pass that asks both of every listed entry.
    struct RecordGlance {
        std::u16string name;
        bool deleted;
    };
    std::optional<RecordGlance> GlanceAtRecord(std::int64_t id) const;
    // Calls visit with the id and name of the first record of every id, under the records' lock.
    void VisitFirstRecords(
        const std::function<void(std::int64_t id, std::u16string_view name)>& visit) const;
    // Another record than the first with the id has this name.
    bool IsNameHeldByOther(std::int64_t id, std::u16string_view name) const;

    // Data joined with the file name a record's name stands for (LocalFileName).
    std::u16string LocalPathFor(std::u16string_view name) const;
    const std::u16string& DataDir() const { return m_strDataDir; }

protected:
    std::u16string m_strBaseDir;
    std::u16string m_strDataDir;
    std::u16string m_strProfilePath;

private:
    SyncFileRecord* FindLocked(std::int64_t id) const;
    SyncFileRecord* AppendLocked(const SyncFileRecord& record);
    SyncFileRecord* FindOrAddLocked(std::int64_t id, std::u16string_view name);
    void EraseLocked(SyncFileRecord* record);
    void RebuildIndexLocked();
    void RenameLocked(SyncFileRecord* record, std::u16string_view name);
    void CountNameLocked(std::u16string_view name, int delta);
    bool IsNameHeldByOtherLocked(std::int64_t id, std::u16string_view name) const;
    bool FitsRecordAndPath(std::u16string_view name) const;
    std::u16string AlternativeName(std::u16string_view listed, std::int64_t id, int attempt) const;
    bool LocalFileExists(const SyncFileRecord& record) const;
    int Save(bool existingOnly, bool onlyIfChanged);

    mutable std::mutex m_mutex;  // records, index, change count
    std::vector<std::unique_ptr<SyncFileRecord>> m_records;
    // The first record per id: other records with it are rare (older versions made them).
    std::unordered_map<std::int64_t, SyncFileRecord*> m_index;
    using NameCounts = std::unordered_map<std::u16string, int, NameHash, std::equal_to<>>;
    NameCounts m_nameCounts;  // records per name
    int m_nSharedNames = 0;   // names that more than one record holds
    std::uint64_t m_nChanges = 0;

    mutable std::mutex m_saveMutex;  // orders whole writes; taken before m_mutex
    std::string m_strSavedImage;
    std::string m_strSaveError;
    bool m_bSavedImageKnown = false;
    bool m_bSavedImageWhole = false;    // the saved image holds every record
    std::uint64_t m_nSavedChanges = 0;  // change count the saved image shows
};

}  // namespace tidewell
