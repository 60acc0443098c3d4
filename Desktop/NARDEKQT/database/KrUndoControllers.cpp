/*
 * Keeps the undo records of drawings and hands them back newest first. A pushed record is copied
 * from the caller's stream into one buffer, tag first; popping strips the tag, returns it and
 * sends the rest to the destination stream. The budget controller moves what it holds to a spill
 * file when a push would not fit, and reads from that file's end once memory is empty; its
 * failures go through lose(), which clears everything and reports. The numbered controller stays
 * in memory and exchanges its records with a folder on request. A separate clean-up removes spill
 * files that dead sessions left.
 */
#include "KrUndoControllerImpl.h"
#include "KrKitExtensions.h"
#include "KrLogger.h"
#include "KrProfileManager.h"
#include "KrSystemFiles.h"
#include "KrSystemServices.h"
#include "KrUserFolders.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>
#include <unistd.h>

// --- run-time classes ------------------------------------------------------------

KR_RX_DEFINE_MEMBERS_WITH_CONSTRUCTOR(CKrUndoControllerImpl, CKrUndoController, OdString("KRARX"),
                                      &CKrUndoControllerImpl::pseudoConstructor)
KR_RX_DEFINE_MEMBERS_WITH_CONSTRUCTOR(CXeUndoControllerImpl, CKrUndoController, OdString("KRARX"),
                                      &CXeUndoControllerImpl::pseudoConstructor)

OdRxObjectPtr CKrUndoControllerImpl::pseudoConstructor()
{
    return OdRxObjectImpl<CKrUndoControllerImpl>::createObject();
}

OdRxObjectPtr CXeUndoControllerImpl::pseudoConstructor()
{
    return OdRxObjectImpl<CXeUndoControllerImpl>::createObject();
}

CKrUndoControllerPtr CreateKrUndoController()
{
    return OdRxObjectImpl<CKrUndoControllerImpl>::createObject();
}

CKrUndoControllerPtr CreateXeUndoController()
{
    return OdRxObjectImpl<CXeUndoControllerImpl>::createObject();
}

OdDbUndoControllerPtr KrNewUndoController(OdInt32 debugMode)
{
    // Tested as unsigned bits, so other bits of debugMode make no difference: 0x80001 picks the
    // numbered controller, 1 the budget one.
    const bool numbered = (OdUInt32(debugMode) & kKrNumberedUndoDebugBit) != 0;
    CKrUndoControllerPtr controller = numbered ? CreateXeUndoController() : CreateKrUndoController();
    // Called for both kinds, so that the flag is also switched off when a budget controller is
    // made. The flag is not part of the controller: it sits in the core extension that all
    // controllers here share.
    controller->EnablePermanentUndo(numbered);
    return OdDbUndoControllerPtr(controller.get());
}

// --- reports -----------------------------------------------------------------------

namespace {
// CRC-32 (the polynomial of zip and PNG, reflected), continued from crc.
OdUInt32 crc32(OdUInt32 crc, const uchar* data, std::size_t size)
{
    // Built once, on the first call. Entry i is what eight single-bit steps make of byte i, so
    // that the loop below needs one lookup for each byte.
    static const auto table = [] {
        std::array<OdUInt32, 256> t{};
        for (OdUInt32 i = 0; i < 256; ++i) {
            OdUInt32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // The complement here undoes the one at the return, so a result can be passed back in as crc:
    // summing A and then B from A's result equals summing A and B in one go. entryChecksum relies
    // on this.
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

// The checksum of a spill entry: its record's bytes, then its length field.
OdUInt32 entryChecksum(const OdArray<OdUInt8>& record, const uchar length[4])
{
    // Including the length field means that a damaged length is caught too, even where it still
    // points inside the file.
    return crc32(crc32(0, record.data(), record.size()), length, 4);
}

// A function-local static exists from its first use, so a reporter can be set or called while
// other files' statics are still being built. Setting and reporting share it through the
// reference.
std::function<void(const CKrString&)>& lossReporter()
{
    static std::function<void(const CKrString&)> reporter;
    return reporter;
}

// One translation context for both controller classes, whichever of them reports.
QString tr(const char* text)
{
    return QCoreApplication::translate("CKrUndoController", text);
}

// Both controller classes answer from here, so they agree at any moment. Without a core extension
// the answer is false, and setPermanentUndo does nothing.
bool permanentUndo()
{
    CKrDbCoreExtension* core = GetKrDbCoreExtension();
    return core && core->IsPermanentUndoEnabled();
}

void setPermanentUndo(bool enable)
{
    if (CKrDbCoreExtension* core = GetKrDbCoreExtension())
        core->EnablePermanentUndo(enable);
}

// The tags of a controller, newest first; each step hands out a new record.
class CKrUndoControllerIterator : public OdRxIterator
{
public:
    // The tags come oldest first, and m_current stands one past the current one. With tags 5, 6, 7
    // it starts at 3, and object() gives 7, then 6, then 5. An empty list is done from the start.
    void init(std::vector<OdUInt32> tags)
    {
        m_tags = std::move(tags);
        m_current = m_tags.size();
    }
    bool done() const override { return m_current == 0; }
    // Answers whether a record is still there after the step, so the step past the oldest one
    // already gives false.
    bool next() override
    {
        if (done())
            return false;
        --m_current;
        return !done();
    }
    OdRxObjectPtr object() const override;

private:
    // A copy, so that the walk stays valid while the controller changes.
    std::vector<OdUInt32> m_tags;
    std::size_t m_current = 0;
};

class CKrUndoControllerRecord : public OdDbUndoControllerRecord
{
public:
    void init(OdUInt32 tag) { m_tag = tag; }
    OdUInt32 tag() const override { return m_tag; }

private:
    OdUInt32 m_tag = 0;
};

// Throws once the walk is done, because m_current - 1 would wrap at zero; callers test done()
// first.
OdRxObjectPtr CKrUndoControllerIterator::object() const
{
    if (done())
        throw OdError(eIteratorDone, OdString("No undo record is left to walk"));
    auto record = OdRxObjectImpl<CKrUndoControllerRecord>::createObject();
    record->init(m_tags[m_current - 1]);
    return OdRxObjectPtr(record.get());
}

OdRxIteratorPtr tagIterator(std::vector<OdUInt32> tags)
{
    auto iterator = OdRxObjectImpl<CKrUndoControllerIterator>::createObject();
    iterator->init(std::move(tags));
    return OdRxIteratorPtr(iterator.get());
}

// A stream that fills a record in place from an offset, never beyond it.
class RecordFiller : public OdStreamBuf
{
public:
    // Holds a reference, so the record must outlive the filler and keep its size meanwhile. The
    // offset must not exceed the record's size: putBytes subtracts it unchecked.
    RecordFiller(OdArray<OdUInt8>& record, OdUInt64 offset) : m_record(record), m_pos(offset) {}
    OdUInt64 length() override { return m_record.size(); }
    OdUInt64 tell() override { return m_pos; }
    // The offset is added to the chosen base, so seeking back from the end takes a negative
    // offset. A target equal to the size is allowed, since that is where a full record leaves the
    // position.
    OdUInt64 seek(OdInt64 offset, OdDb::FilerSeekType whence) override
    {
        const OdInt64 base = whence == OdDb::kSeekFromStart ? 0
                             : whence == OdDb::kSeekFromCurrent ? OdInt64(m_pos)
                                                                : OdInt64(m_record.size());
        const OdInt64 target = base + offset;
        if (target < 0 || OdUInt64(target) > m_record.size())
            throw OdError(eInvalidInput, OdString("Seek outside the undo record"));
        m_pos = OdUInt64(target);
        return m_pos;
    }
    void getBytes(void*, OdUInt32) override { throw OdError(eNotApplicable, OdString("The record is written only")); }
    void putBytes(const void* buffer, OdUInt32 count) override
    {
        // Compared with the room left rather than by adding to the position. m_pos never passes
        // the size, so the subtraction can't wrap: in a 10-byte record at position 4, up to 6
        // bytes are accepted.
        if (count > m_record.size() - m_pos)
            throw OdError(eInvalidInput, OdString("More bytes than the undo record holds"));
        if (count)
            std::memcpy(m_record.data() + m_pos, buffer, count);
        m_pos += count;
    }

private:
    OdArray<OdUInt8>& m_record;
    OdUInt64 m_pos;
};

// A record of size + 4 bytes: the tag, then size bytes of source from its
// position. Throws OdError(eOutOfMemory) when the buffer can't be had.
OdArray<OdUInt8> makeRecord(OdStreamBuf* source, OdUInt32 size, OdUInt32 tag)
{
    OdArray<OdUInt8> record;
    try {
        // Widened before the 4 is added, since a size near the 32-bit limit would wrap in 32-bit
        // arithmetic and give a tiny buffer.
        record.resize(std::size_t(size) + 4);
    } catch (const std::bad_alloc&) {
        throw OdError(eOutOfMemory, OdString("No memory for an undo record of %1 bytes").arg(OdUInt64(size) + 4));
    }
    qToLittleEndian<OdUInt32>(tag, record.data());
    // With size 0 the source is not touched and the record is just its four tag bytes, which
    // popNewest accepts.
    if (size) {
        // Starts at 4 to leave the tag alone. The filler throws if the copy brings more than size
        // bytes, so it can't run past the buffer.
        OdStaticRxObject<RecordFiller> filler(record, 4);
        const OdUInt64 from = source->tell();
        source->copyDataTo(&filler, from, from + size);
    }
    return record;
}

void checkRecordArguments(OdStreamBuf* stream, const char* what)
{
    if (!stream)
        throw OdError(eNullPtr, OdString(what));
}

// Takes the newest of records (non-empty) off: its bytes after the tag go
// to destination, its tag is the answer. A record without a whole tag is
// dropped and throws OdError(eEndOfFile).
template <class Container>
OdUInt32 popNewest(Container& records, std::vector<OdUInt32>& tags, OdStreamBuf* destination, OdUInt64* usedBytes)
{
    // Moved out before pop_back destroys the element, so that the bytes are not copied.
    OdArray<OdUInt8> record = std::move(records.back());
    records.pop_back();
    if (!tags.empty())
        tags.pop_back();
    // Must take off exactly what PushRecord or readBack added for this record: its whole length,
    // tag included, plus the overhead. The numbered controller passes null, as it keeps no count.
    if (usedBytes)
        *usedBytes -= record.size() + CKrUndoControllerImpl::kRecordOverhead;
    // Records made by makeRecord have at least four bytes; a shorter one can come from a numbered
    // file that LoadRecords took in as it was.
    if (record.size() < 4)
        throw OdError(eEndOfFile, OdString("An undo record without its tag"));
    if (record.size() > 4)
        destination->putBytes(record.data() + 4, OdUInt32(record.size() - 4));
    return qFromLittleEndian<OdUInt32>(record.data());
}
} // namespace

void KrSetUndoLossReporter(std::function<void(const CKrString&)> reporter)
{
    lossReporter() = std::move(reporter);
}

void KrReportUndoLoss(const CKrString& message)
{
    // A reporter that is set replaces both the log and the command line; clearing it with an empty
    // function brings these back.
    if (const auto& reporter = lossReporter()) {
        reporter(message);
        return;
    }
    KR_VELM_LOG("KrReportUndoLoss", message);
    if (CKrSystemServices* services = GetKrSystemServices()) {
        try {
            services->WriteMessage(message);
        } catch (const OdError&) {
            // No command line yet: the log has it.
        }
    }
}

// --- the controller with a byte budget ----------------------------------------------

CKrUndoControllerImpl::CKrUndoControllerImpl() = default;

CKrUndoControllerImpl::CKrUndoControllerImpl(const Limits& limits, const QString& spillFolder)
    : m_limits(limits), m_spillFolder(spillFolder)
{
}

CKrUndoControllerImpl::~CKrUndoControllerImpl()
{
    m_hold.release();
    if (m_file)
        m_file->remove();
}

QString CKrUndoControllerImpl::GetSpillFileName() const
{
    return m_file ? m_file->fileName() : QString();
}

// Asked when a spill file is made, not at construction, so a controller follows the profile that
// is current at its first spill.
QString CKrUndoControllerImpl::spillFolder() const
{
    if (!m_spillFolder.isEmpty())
        return m_spillFolder;
    // Without a profile's folder: the private folder.
    const QString folder = KrCurrentProfileTempPath();
    return folder.isEmpty() ? KrPrivateTempFolder() : folder;
}

// ClearRecords drops m_file, so callers must finish with the file's name and error text before
// they call this. Afterwards the controller is empty but usable, and a later spill makes a new
// file.
void CKrUndoControllerImpl::lose(const QString& what)
{
    const OdInt64 lost = OdInt64(m_records.size() + m_pending.size()) + m_spilledCount;
    ClearRecords();
    KrReportUndoLoss(CKrString(tr("%1 The undo history of this drawing (%2 records) was cleared; earlier changes "
                                  "can no longer be undone.")
                                   .arg(what)
                                   .arg(lost)));
}

// Opens the spill file, making it on the first call. On false, lose() has already run: callers
// must return without touching m_file, which is gone, or expecting any records.
bool CKrUndoControllerImpl::openSpillFile(int mode)
{
    if (!m_file) {
        const QString folder = spillFolder();
        auto file = std::make_unique<QTemporaryFile>(QDir(folder).filePath(QStringLiteral("XXXXXX.und")));
        // Held before it is marked: a start that cleans the folder never
        // takes a marked file that is still being made for one in use.
        const bool made = !folder.isEmpty() && file->open();
        if (made)
            m_hold = KrWin::FileHold(file->fileName());
        if (!made || file->write(kSpillMark, kSpillMarkSize) != kSpillMarkSize || !file->flush()) {
            // Read first, since remove() can reset the file's error.
            const QString error = file->errorString();
            m_hold.release();
            file->remove();
            lose(tr("The undo spill file could not be made in \"%1\": %2.")
                     .arg(QDir::toNativeSeparators(folder), error));
            return false;
        }
        // Closed but not deleted: a QTemporaryFile keeps its name while the object lives, so the
        // open() below, and that of later calls, returns to the same file.
        file->close();
        m_file = std::move(file);
    }
    m_mode = mode;
    if (!m_file->open()) {
        lose(tr("The undo spill file \"%1\" could not be opened: %2.")
                 .arg(QDir::toNativeSeparators(m_file->fileName()), m_file->errorString()));
        return false;
    }
    return true;
}

// Empties memory completely rather than moving just enough, which keeps the order simple: whatever
// is in the file is older than whatever is in memory. m_tags stays as it is, because the iterator
// also covers spilled records.
bool CKrUndoControllerImpl::spill()
{
    if (!openSpillFile(0))
        return false;
    for (auto it = m_records.begin(); it != m_records.end();) {
        // Taken before the splice, after which the node belongs to m_pending and stepping on from
        // it would walk the wrong list.
        auto next = std::next(it);
        m_usedBytes -= it->size() + kRecordOverhead;
        ++m_spilledCount;
        m_pending.splice(m_pending.end(), m_records, it);
        it = next;
    }
    // New entries go behind those already there. After a read-back the file has been cut to the
    // entries still unread, so its end is the right place.
    bool ok = m_file->seek(m_file->size());
    for (const Record& record : m_pending) {
        if (!ok)
            break;
        // Bytes 0 to 3 hold the checksum and bytes 4 to 7 the length. The length is written first
        // because the checksum covers it. A 10-byte record thus takes 18 bytes in the file.
        uchar trailer[kEntryTrailer];
        qToLittleEndian<OdUInt32>(OdUInt32(record.size()), trailer + 4);
        qToLittleEndian<OdUInt32>(entryChecksum(record, trailer + 4), trailer);
        ok = m_file->write(reinterpret_cast<const char*>(record.data()), qint64(record.size())) ==
                 qint64(record.size()) &&
             m_file->write(reinterpret_cast<const char*>(trailer), kEntryTrailer) == kEntryTrailer;
    }
    ok = ok && m_file->flush();
    // Kept before close(), which can reset the error that the message needs.
    const QString error = m_file->errorString();
    m_file->close();
    if (!ok) {
        lose(tr("The undo spill file \"%1\" could not be written: %2.")
                 .arg(QDir::toNativeSeparators(m_file->fileName()), error));
        return false;
    }
    m_pending.clear();
    return true;
}

// Walks the file from its end, newest entry first, gathering records in m_pending. Counts,
// m_records and the byte total change only after the file has been checked and cut, so no record
// is both in memory and still in the file.
bool CKrUndoControllerImpl::readBack()
{
    if (!openSpillFile(1))
        return false;
    // The shared way out for a failed check. The name is taken before lose() drops the file, and
    // m_pending is emptied because m_spilledCount still includes those records, which would
    // otherwise be counted twice in the report.
    const auto corrupt = [this](const QString& why) {
        const QString name = QDir::toNativeSeparators(m_file->fileName());
        m_file->close();
        m_pending.clear();
        lose(tr("The undo spill file \"%1\" could not be read back: %2.").arg(name, why));
        return false;
    };
    char mark[kSpillMarkSize];
    if (!m_file->seek(0) || m_file->read(mark, kSpillMarkSize) != kSpillMarkSize ||
        std::memcmp(mark, kSpillMark, kSpillMarkSize) != 0)
        return corrupt(tr("its start was changed"));
    // p is the end of the newest entry not yet read. With one 10-byte record the file has 26
    // bytes: the trailer is read at 18, p drops to 8, the end of the mark, and the loop stops.
    qint64 p = m_file->size();
    OdUInt64 total = 0;
    int read = 0;
    while (p > kSpillMarkSize) {
        uchar trailer[kEntryTrailer];
        if (p < kSpillMarkSize + kEntryTrailer || !m_file->seek(p - kEntryTrailer) ||
            m_file->read(reinterpret_cast<char*>(trailer), kEntryTrailer) != kEntryTrailer)
            return corrupt(tr("an entry's length is missing"));
        const OdUInt32 n = qFromLittleEndian<OdUInt32>(trailer + 4);
        // The length may not exceed the bytes between the mark and this trailer, so p can't fall
        // below the mark: with p at 26, at most 10. This comes before the resize below, so a
        // damaged length can't ask for a huge buffer.
        if (OdUInt64(n) > OdUInt64(p - kEntryTrailer - kSpillMarkSize) || read >= m_spilledCount)
            return corrupt(tr("the file does not hold the records written to it"));
        p -= kEntryTrailer + qint64(n);
        Record record;
        try {
            record.resize(n);
        } catch (const std::bad_alloc&) {
            m_file->close();
            throw OdError(eOutOfMemory, OdString("No memory to read back an undo record of %1 bytes").arg(n));
        }
        if (!m_file->seek(p) || (n && m_file->read(reinterpret_cast<char*>(record.data()), n) != qint64(n)))
            return corrupt(m_file->errorString());
        if (entryChecksum(record, trailer + 4) != qFromLittleEndian<OdUInt32>(trailer))
            return corrupt(tr("a record does not match its checksum"));
        total += OdUInt64(n) + kRecordOverhead;
        // At least one record comes back, however large.
        if (total > m_limits.readBackLimit && !m_pending.empty()) {
            // Puts back the entry just read by cutting behind it, which drops only the newer ones
            // already in m_pending. With a limit of 100 and records of 30 and then 50 bytes, the
            // 50 counts 90 and is taken; the 30 would make 160, so its 38-byte entry stays as the
            // file's last.
            if (!m_file->resize(p + qint64(n) + kEntryTrailer))
                return corrupt(m_file->errorString());
            // Marks a stop before the start of the file, so that the check for a fully read file
            // is passed over.
            p = -1;
            break;
        }
        // Put in front because the file gives the newest first while the lists run oldest first.
        m_pending.push_front(std::move(record));
        ++read;
    }
    if (p == kSpillMarkSize) {
        // With the file used up, the number read must equal the number spilled; whole entries
        // missing would otherwise pass every checksum.
        if (read != m_spilledCount)
            return corrupt(tr("records are missing from it"));
        // The mark stays, so the next spill can append to this same file.
        if (!m_file->resize(kSpillMarkSize))
            return corrupt(m_file->errorString());
    }
    for (const Record& record : m_pending)
        m_usedBytes += record.size() + kRecordOverhead;
    m_spilledCount -= OdInt32(m_pending.size());
    // PopRecord calls this only when m_records is empty, so appending keeps the list oldest first.
    m_records.splice(m_records.end(), m_pending);
    m_file->close();
    return true;
}

// The record is built before anything is spilled, so a source that throws leaves the history as it
// was.
void CKrUndoControllerImpl::PushRecord(OdStreamBuf* source, OdUInt32 size, OdUInt32 tag)
{
    checkRecordArguments(source, "No undo data to keep");
    const OdUInt64 need = OdUInt64(size) + 4;
    // Both limits must be reached. With a budget of 1000 and a read-back limit of 5000, a record
    // of 2000 bytes is accepted: the others are spilled and it stays alone in memory, over the
    // budget, until the next push spills it.
    if (need >= m_limits.byteBudget && need >= m_limits.readBackLimit) {
        lose(tr("An undo record of %1 bytes is too large to keep.").arg(need));
        return;
    }
    Record record = makeRecord(source, size, tag);
    // With a budget of 1000 and records of 300 bytes, tag included, the total goes from 136 to 476
    // and 816. The third would reach 1116, so the first two are spilled, the total falls back to
    // 136, and the new record makes it 476.
    const bool fits = OdUInt64(m_records.size()) + 1 <= m_limits.maxRecords &&
                      m_usedBytes + need <= m_limits.byteBudget;
    if (!fits && !m_records.empty())
        spill(); // on failure the history is cleared and the record starts a new one
    m_records.push_back(std::move(record));
    m_usedBytes += need + kRecordOverhead;
    // Added after spill(), which clears the tags when it fails; the tag list then holds just this
    // record.
    m_tags.push_back(tag);
}

OdUInt32 CKrUndoControllerImpl::PopRecord(OdStreamBuf* destination)
{
    checkRecordArguments(destination, "No stream for the undo data");
    // The result needs no test: a failed read-back leaves no records, and the check below then
    // throws as for an empty history.
    if (m_records.empty() && m_spilledCount != 0)
        readBack();
    if (m_records.empty())
        throw OdError(eEndOfFile, OdString("No undo record is left"));
    return popNewest(m_records, m_tags, destination, &m_usedBytes);
}

OdRxIteratorPtr CKrUndoControllerImpl::NewRecordIterator() const
{
    // Built from the tags alone, so walking the history brings no spilled record back into memory.
    return tagIterator(m_tags);
}

// Brings the controller back to its state when new, apart from its limits and folder. Both lists,
// the tags, the count and the byte total belong together, so a new field that describes records
// must be reset here too.
void CKrUndoControllerImpl::ClearRecords()
{
    m_hold.release();
    if (m_file) {
        m_file->close();
        m_file->remove();
        m_file.reset();
    }
    m_pending.clear();
    m_spilledCount = 0;
    m_tags.clear();
    m_records.clear();
    m_usedBytes = kOwnSize;
}

void CKrUndoControllerImpl::EnablePermanentUndo(bool enable)
{
    setPermanentUndo(enable);
}

bool CKrUndoControllerImpl::IsPermanentUndoEnabled() const
{
    return permanentUndo();
}

// Index 0 is the newest record. Spilled records are not reached, in line with GetRecordCount,
// which counts those in memory. The reference lasts as long as the record stays in the list; an
// index out of range gives a shared empty array.
const OdArray<OdUInt8>& CKrUndoControllerImpl::GetRecordData(OdUInt32 index) const
{
    static const OdArray<OdUInt8> none;
    if (index >= m_records.size())
        return none;
    return *std::next(m_records.rbegin(), index);
}

int KrRemoveStaleUndoSpillFiles(const QString& folder)
{
    if (folder.isEmpty())
        return 0;
    // QTemporaryFile's names for "XXXXXX.und": six letters or digits.
    static const QRegularExpression spillName(QStringLiteral("^[A-Za-z0-9]{6}\\.und$"));
    const QFileInfoList candidates =
        QDir(folder).entryInfoList({QStringLiteral("*.und")}, QDir::Files | QDir::Hidden | QDir::System);
    int removed = 0;
    for (const QFileInfo& info : candidates) {
        // The filter above ignores case and accepts names of any length, so the exact name is
        // tested here. Links and files of other users are passed over before anything is opened.
        if (!spillName.match(info.fileName()).hasMatch() || info.isSymLink() || info.ownerId() != ::getuid())
            continue;
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // A numbered file such as 123456.und fits the name pattern too, so the content has to
        // decide. A file shorter than the mark gives fewer bytes and compares unequal.
        const bool marked = file.read(CKrUndoControllerImpl::kSpillMarkSize) ==
                            QByteArray(CKrUndoControllerImpl::kSpillMark, CKrUndoControllerImpl::kSpillMarkSize);
        file.close();
        if (!marked || KrWin::IsFileHeld(file.fileName()))
            continue;
        if (QFile::remove(file.fileName()))
            ++removed;
    }
    if (removed)
        KR_VELM_LOG("KrRemoveStaleUndoSpillFiles",
                    CKrString(QStringLiteral("Removed %1 undo spill file(s) that an earlier session left in \"%2\"")
                                  .arg(removed)
                                  .arg(QDir::toNativeSeparators(folder))));
    return removed;
}

// --- the controller with numbered files ----------------------------------------------

namespace {
QString numberedFile(const QDir& folder, std::size_t number)
{
    return folder.filePath(QStringLiteral("%1.und").arg(number));
}

// The folder as an absolute, clean path, or empty (with the reason) when
// it must not be written to.
QString checkedSaveFolder(const QString& path, QString& why)
{
    if (path.trimmed().isEmpty() || QDir::isRelativePath(path)) {
        why = QCoreApplication::translate("CKrUndoController", "the path \"%1\" is not absolute").arg(path);
        return QString();
    }
    const QString clean = QDir::cleanPath(path);
    const QFileInfo info(clean);
    // Resolves links, so that a link to the home folder is refused like the folder itself. A path
    // that does not exist yet has no canonical form, so the clean path stands in.
    const QString canonical = info.exists() ? info.canonicalFilePath() : clean;
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    for (const QString& candidate : {clean, canonical}) {
        // An empty home means that the home folder does not exist; the comparison is then left
        // out.
        if (QDir(candidate).isRoot() || candidate == QDir::rootPath() ||
            (!home.isEmpty() && (candidate == home || candidate == QDir::cleanPath(QDir::homePath())))) {
            why = QCoreApplication::translate("CKrUndoController", "\"%1\" is the root or home folder")
                      .arg(QDir::toNativeSeparators(clean));
            return QString();
        }
    }
    if (info.exists() && !info.isDir()) {
        why = QCoreApplication::translate("CKrUndoController", "\"%1\" is not a folder")
                  .arg(QDir::toNativeSeparators(clean));
        return QString();
    }
    return clean;
}
} // namespace

void CXeUndoControllerImpl::PushRecord(OdStreamBuf* source, OdUInt32 size, OdUInt32 tag)
{
    checkRecordArguments(source, "No undo data to keep");
    m_records.push_back(makeRecord(source, size, tag));
}

OdUInt32 CXeUndoControllerImpl::PopRecord(OdStreamBuf* destination)
{
    checkRecordArguments(destination, "No stream for the undo data");
    if (m_records.empty())
        throw OdError(eEndOfFile, OdString("No undo record is left"));
    // Each record carries its tag in its first four bytes, so this controller keeps no tag list,
    // and popNewest leaves an empty one alone.
    std::vector<OdUInt32> noTags;
    return popNewest(m_records, noTags, destination, nullptr);
}

// The numbered controller offers no walk of its records: a null iterator.
OdRxIteratorPtr CXeUndoControllerImpl::NewRecordIterator() const
{
    return OdRxIteratorPtr();
}

void CXeUndoControllerImpl::EnablePermanentUndo(bool enable)
{
    setPermanentUndo(enable);
}

bool CXeUndoControllerImpl::IsPermanentUndoEnabled() const
{
    return permanentUndo();
}

bool CXeUndoControllerImpl::SaveRecords(const CKrString& folderPath)
{
    QString why;
    const QString path = checkedSaveFolder(folderPath, why);
    const auto refuse = [&](const QString& reason) {
        KrReportUndoLoss(CKrString(tr("The undo records were not saved: %1.").arg(reason)));
        return false;
    };
    if (path.isEmpty())
        return refuse(why);
    QDir folder(path);
    if (!folder.mkpath(QStringLiteral(".")))
        return refuse(tr("the folder \"%1\" could not be made").arg(QDir::toNativeSeparators(path)));
    // Only the files of an earlier save go.
    const QFileInfoList old = folder.entryInfoList({QStringLiteral("*.und")}, QDir::Files | QDir::Hidden | QDir::System);
    // Done before writing, because LoadRecords reads on until a number is missing: after a save of
    // five records and then one of three, leftover files 4 and 5 would be loaded as the newest
    // records.
    for (const QFileInfo& file : old) {
        // The name filter ignores case, so this keeps files such as A.UND from being removed.
        if (file.suffix() == QLatin1String("und") && !QFile::remove(file.absoluteFilePath()))
            return refuse(tr("the old file \"%1\" could not be removed")
                              .arg(QDir::toNativeSeparators(file.absoluteFilePath())));
    }
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        QFile file(numberedFile(folder, i + 1));
        const OdArray<OdUInt8>& record = m_records[i];
        const bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                        file.write(reinterpret_cast<const char*>(record.data()), qint64(record.size())) ==
                            qint64(record.size()) &&
                        file.flush();
        file.close();
        // Looked at after close(), so that an error which shows up only there also counts as a
        // failed save.
        if (!ok || file.error() != QFileDevice::NoError)
            return refuse(tr("\"%1\" could not be written: %2")
                              .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
    }
    return true;
}

bool CXeUndoControllerImpl::LoadRecords(const CKrString& folderPath)
{
    const QString path = folderPath;
    if (path.isEmpty() || QDir::isRelativePath(path) || !QFileInfo(path).isDir())
        return false;
    const QDir folder(path);
    for (std::size_t number = 1;; ++number) {
        QFile file(numberedFile(folder, number));
        // The first number that can't be opened ends the load. With files 1 to 3 this happens at 4
        // and answers true; when 1.und itself is missing, nothing was read and the answer is
        // false.
        if (!file.open(QIODevice::ReadOnly))
            return number > 1;
        const qint64 size = file.size();
        // Sizes are handed on as 32-bit numbers when a record is popped, so a larger file can't
        // become a record.
        if (size > qint64(0xFFFFFFFFu)) {
            KrReportUndoLoss(CKrString(tr("The undo record \"%1\" is too large to load.")
                                           .arg(QDir::toNativeSeparators(file.fileName()))));
            return false;
        }
        OdArray<OdUInt8> record;
        try {
            record.resize(std::size_t(size));
        } catch (const std::bad_alloc&) {
            throw OdError(eOutOfMemory, OdString("No memory for an undo record of %1 bytes").arg(size));
        }
        if (size && file.read(reinterpret_cast<char*>(record.data()), size) != size) {
            KrReportUndoLoss(CKrString(tr("The undo record \"%1\" could not be read: %2.")
                                           .arg(QDir::toNativeSeparators(file.fileName()), file.errorString())));
            return false;
        }
        m_records.push_back(std::move(record));
    }
}

const OdArray<OdUInt8>& CXeUndoControllerImpl::GetRecordData(OdUInt32 index) const
{
    static const OdArray<OdUInt8> none;
    if (index >= m_records.size())
        return none;
    // Index 0 is the newest: of three records, index 0 gives element 2 and index 2 gives element
    // 0. The reference is good until the vector changes, since a push may move its elements.
    return m_records[m_records.size() - 1 - index];
}
