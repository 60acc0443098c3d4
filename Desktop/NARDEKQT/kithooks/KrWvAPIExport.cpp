// The Wv API helper's export parameter records.
#include "KrExportParams.h"
#include "KrWvAPIHelperImpl.h"
#include "OdDbSummaryInfo.h"
#include <algorithm>
#include <new>

// Both are defined where the parameter record's full type is included, because destroying the
// owned records needs it.
CKrWvAPIHelperImpl::CKrWvAPIHelperImpl() = default;
CKrWvAPIHelperImpl::~CKrWvAPIHelperImpl() = default;

namespace {
// The field the first true selector names, in the order author, keywords,
// title, subject; null when none is true.
OdString* infoField(CKrExportParams& record, bool author, bool keywords, bool title, bool subject)
{
    // The order of the tests settles a call with several selectors: author and title both true
    // give the author field.
    if (author)
        return &record.author;
    if (keywords)
        return &record.keywords;
    if (title)
        return &record.title;
    if (subject)
        return &record.subject;
    return nullptr;
}
} // namespace

// Makes a record and turns it into the current one, on which the other export methods work. The
// list owns the records and m_exportParams merely points at the latest. Earlier records stay in
// the list, so adding one does not invalidate pointers handed out before. Null means that memory
// ran out.
CKrExportParams* CKrWvAPIHelperImpl::CreateExportParams()
{
    std::unique_ptr<CKrExportParams> record(new (std::nothrow) CKrExportParams);
    // Taken before the move below, which empties the local owner.
    m_exportParams = record.get();
    if (record)
    {
        try
        {
            m_exportRecords.push_back(std::move(record));
        }
        catch (const std::bad_alloc&)
        {
            // When the list can't grow, the local owner frees the record on leaving, so the
            // pointer to it must be dropped.
            m_exportParams = nullptr;
        }
    }
    return m_exportParams;
}

// True when at least one bit of the mask is set, not necessarily the whole mask. A zero mask or a
// missing record gives false.
bool CKrWvAPIHelperImpl::TestExportFlags(OdUInt32 mask) const
{
    return m_exportParams && (m_exportParams->flags & mask) != 0;
}

CKrExportParams* CKrWvAPIHelperImpl::SetExportFlags(bool set, OdUInt32 mask)
{
    if (m_exportParams)
        m_exportParams->flags = set ? (m_exportParams->flags | mask) : (m_exportParams->flags & ~mask);
    return m_exportParams;
}

// The two lowest bits exclude each other, so both are cleared before one is set. With flags 7 and
// kind 2, 7 becomes 4 and then 6. A kind other than 1 or 2 leaves both clear.
CKrExportParams* CKrWvAPIHelperImpl::SetExportTextMode(OdUInt32 kind)
{
    if (m_exportParams)
    {
        std::uint32_t flags = m_exportParams->flags & ~std::uint32_t(3);
        if (kind == 1)
            flags |= 1;
        else if (kind == 2)
            flags |= 2;
        m_exportParams->flags = flags;
    }
    return m_exportParams;
}

// An empty text may mean an empty field, no selector or no record; the result does not tell them
// apart.
QString CKrWvAPIHelperImpl::GetExportInfoText(bool author, bool keywords, bool title, bool subject) const
{
    if (!m_exportParams)
        return QString();
    const OdString* field = infoField(*m_exportParams, author, keywords, title, subject);
    return field ? QString(CKrString(*field)) : QString();
}

// With no selector true, the record comes back unchanged; null is returned just when there is no
// record.
CKrExportParams* CKrWvAPIHelperImpl::SetExportInfoText(QString text, bool author, bool keywords, bool title,
                                                       bool subject)
{
    if (m_exportParams)
    {
        if (OdString* field = infoField(*m_exportParams, author, keywords, title, subject))
            *field = OdString(CKrString(text));
    }
    return m_exportParams;
}

double CKrWvAPIHelperImpl::GetExportImageResolution() const
{
    return m_exportParams ? double(m_exportParams->resolution4) : 0.0;
}

// With resolution 2 at 300, a value of 600 gives 600 for resolution 1, 300 for resolutions 3 and
// 4, and 600 for resolution 2. A value of 50 stays 50 in resolution 1 while the others rise to 72.
CKrExportParams* CKrWvAPIHelperImpl::SetExportResolution(const OdUInt16& value)
{
    if (!m_exportParams)
        return nullptr;
    CKrExportParams& r = *m_exportParams;
    // Resolutions 3 and 4 are bounded by resolution 2 as it was before this
    // call; resolution 2 then follows the value up to 40000.
    const std::uint16_t previous = r.resolution2;
    // Copied first because the argument is a reference and could name a field of this very record,
    // which the lines below overwrite.
    const std::uint16_t v = value;
    r.resolution1 = v;
    r.resolution3 = std::max<std::uint16_t>(72, std::min(v, previous));
    r.resolution4 = r.resolution3;
    r.resolution2 = std::max<std::uint16_t>(72, std::min<std::uint16_t>(v, 40000));
    return m_exportParams;
}

// With no record, or no database when the drawing is asked for, the answer is true, so true does
// not prove that text exists. A drawing without summary information gives false.
bool CKrWvAPIHelperImpl::HasDocumentInfo(OdDbDatabase* database, bool fromDrawing)
{
    if (!fromDrawing)
    {
        if (!m_exportParams)
            return true;
        const CKrExportParams& r = *m_exportParams;
        return !r.author.isEmpty() || !r.keywords.isEmpty() || !r.title.isEmpty() || !r.subject.isEmpty();
    }
    if (!database)
        return true;
    OdDbDatabaseSummaryInfoPtr info = oddbGetSummaryInfo(database);
    if (info.isNull())
        return false;
    return !info->getAuthor().isEmpty() || !info->getKeywords().isEmpty() || !info->getTitle().isEmpty() ||
           !info->getSubject().isEmpty();
}

// The keep argument guards the record's fields only; the drawing's fields are cleared whatever it
// says. The current record is returned in both cases and may be null.
CKrExportParams* CKrWvAPIHelperImpl::ClearDocumentInfo(const bool& keep, OdDbDatabase* database, bool fromDrawing)
{
    if (!fromDrawing)
    {
        if (m_exportParams && !keep)
        {
            m_exportParams->author = OdString();
            m_exportParams->keywords = OdString();
            m_exportParams->title = OdString();
            m_exportParams->subject = OdString();
        }
        return m_exportParams;
    }
    if (database)
    {
        OdDbDatabaseSummaryInfoPtr info = oddbGetSummaryInfo(database);
        if (!info.isNull())
        {
            info->setAuthor(OdString());
            info->setKeywords(OdString());
            info->setTitle(OdString());
            info->setSubject(OdString());
            // The setters change the information object; this call writes it back to the drawing.
            oddbPutSummaryInfo(info.get());
        }
    }
    return m_exportParams;
}
