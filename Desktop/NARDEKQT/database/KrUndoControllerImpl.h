#pragma once
// The two undo controllers of the program's drawing databases. A record is
// its 32-bit tag (little-endian) followed by the bytes that the kit gave.
#include "KrDatabase.h"
#include "KrUndoControllers.h"
#include "KrWinProcess.h"
#include <QString>
#include <list>
#include <memory>
#include <vector>

class QTemporaryFile;

// Keeps the records in memory under a byte budget. A record that would take
// the memory over the budget first moves every record in memory to the end
// of a spill file; undo reads them back from the file's end when memory has
// run out of records. Each record in memory counts its length plus 40
// bytes, the empty controller 136.
//
// The spill file starts with an eight-byte mark; each entry is the record's
// bytes, a CRC-32 of those bytes and the length, and the length (unsigned
// 32-bit, little-endian): the file is read from its end. While the
// controller has its file, the process holds it (KrWin::FileHold), so that
// a later start can tell the files of a killed session from those in use.
//
// Undo data is never replayed wrong: when the spill file cannot be made,
// written, read back or cut, a record read back does not match its
// checksum, or a record is too large to keep at all, the loss is reported
// (KrReportUndoLoss) and the whole history is cleared, so that undo stops
// where the data ends instead of replaying a gap or changed bytes.
class CKrUndoControllerImpl : public CKrUndoController
{
    KR_RX_DECLARE_MEMBERS(CKrUndoControllerImpl)

    struct Limits
    {
        OdUInt32 maxRecords = 0xFFFFFFFFu;
        OdUInt32 byteBudget = 0x5FFFFFFu;
        // The most that one read-back brings into memory (length + 40 each);
        // a record this large or larger, and over the budget, is refused.
        OdUInt32 readBackLimit = 0x80000000u;
    };
    static constexpr OdUInt32 kOwnSize = 136;
    static constexpr OdUInt32 kRecordOverhead = 40;
    // The spill file's mark, and what each entry adds to its record's bytes.
    static constexpr char kSpillMark[9] = "KrSpill1";
    static constexpr qint64 kSpillMarkSize = 8;
    static constexpr qint64 kEntryTrailer = 8;

    // The spill file goes to the current profile's temporary folder (the
    // user's private temporary folder when there is no profile).
    CKrUndoControllerImpl();
    // Other limits and spill folder (an empty folder: as above).
    CKrUndoControllerImpl(const Limits& limits, const QString& spillFolder);
    ~CKrUndoControllerImpl() override;
    static OdRxObjectPtr pseudoConstructor();

    void PushRecord(OdStreamBuf* source, OdUInt32 size, OdUInt32 tag) override;
    bool HasRecords() const override { return !m_records.empty() || m_spilledCount != 0; }
    OdUInt32 PopRecord(OdStreamBuf* destination) override;
    OdRxIteratorPtr NewRecordIterator() const override;
    void ClearRecords() override;
    void EnablePermanentUndo(bool enable) override;
    bool IsPermanentUndoEnabled() const override;
    // This controller keeps no numbered files: false, nothing done.
    bool SaveRecords(const CKrString&) override { return false; }
    bool LoadRecords(const CKrString&) override { return false; }
    const OdArray<OdUInt8>& GetRecordData(OdUInt32 index) const override;
    OdUInt32 GetRecordCount() const override { return OdUInt32(m_records.size()); }

    OdUInt64 GetUsedBytes() const { return m_usedBytes; }
    OdInt32 GetSpilledCount() const { return m_spilledCount; }
    // The spill file's path; empty while there is none.
    QString GetSpillFileName() const;

private:
    using Record = OdArray<OdUInt8>;
    // Moves every record in memory to the end of the spill file; false
    // (history cleared, loss reported) when the file failed.
    bool spill();
    // Brings records back from the spill file's end; false likewise.
    bool readBack();
    bool openSpillFile(int mode);
    void lose(const QString& what);
    QString spillFolder() const;

    std::list<Record> m_records; // oldest first
    OdUInt64 m_usedBytes = kOwnSize;
    Limits m_limits;
    QString m_spillFolder;
    std::unique_ptr<QTemporaryFile> m_file;
    KrWin::FileHold m_hold; // on m_file while it exists
    std::list<Record> m_pending;
    int m_mode = 0; // 0 writing to the file, 1 reading back
    OdInt32 m_spilledCount = 0;
    std::vector<OdUInt32> m_tags; // every record's tag, oldest first
};

// Keeps every record in memory, without limit, and can save them to a
// folder as numbered files and load such a folder.
class CXeUndoControllerImpl : public CKrUndoController
{
    KR_RX_DECLARE_MEMBERS(CXeUndoControllerImpl)

    static OdRxObjectPtr pseudoConstructor();

    void PushRecord(OdStreamBuf* source, OdUInt32 size, OdUInt32 tag) override;
    bool HasRecords() const override { return !m_records.empty(); }
    OdUInt32 PopRecord(OdStreamBuf* destination) override;
    OdRxIteratorPtr NewRecordIterator() const override;
    void ClearRecords() override { m_records.clear(); }
    void EnablePermanentUndo(bool enable) override;
    bool IsPermanentUndoEnabled() const override;
    // Writes the records, oldest first, as 1.und, 2.und, ... (each the
    // record's bytes, tag first) into the folder, made when missing, after
    // removing the .und files that it held; nothing else in it is touched.
    // A relative path, the root folder and the home folder (and a path
    // that is a file) are refused. False, with the reason reported, on a
    // refusal or when a file could not be written whole.
    bool SaveRecords(const CKrString& folder) override;
    // Appends the records of 1.und, 2.und, ... of the folder, up to the
    // first number without a file. False when nothing could be read (a
    // missing folder, a relative path) or a file failed (reported; the
    // records before it stay).
    bool LoadRecords(const CKrString& folder) override;
    const OdArray<OdUInt8>& GetRecordData(OdUInt32 index) const override;
    OdUInt32 GetRecordCount() const override { return OdUInt32(m_records.size()); }

private:
    std::vector<OdArray<OdUInt8>> m_records; // oldest first
};
